#pragma once

#include "processor/ParameterSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <vector>

// The text a save writes for a parameter's value, and the values whose text
// is the longest. The value-tree state keeps a value as a double in a var,
// which the framework's writer turns into text with var::toString.
namespace savedvaluetexts
{
inline int lengthOf (double value)
{
    return juce::var (value).toString().length();
}

// Every value a parameter can hold: the value-tree state and the parameter
// only ever hold what the range's snapping makes (start + interval * n in
// floats, kept within the range, as NormalisableRange::snapToLegalValue
// computes it). A NaN from a host is written as "nan" or "-nan".
inline std::vector<float> everyValueOf (const ParameterSpec& spec)
{
    std::vector<float> values;
    const auto numSteps = (int) std::ceil ((spec.end - spec.start) / spec.interval) + 2;

    for (int n = 0; n <= numSteps; ++n)
    {
        const auto v = spec.start + spec.interval * (float) n;
        values.push_back ((v <= spec.start || spec.end <= spec.start) ? spec.start : (v >= spec.end ? spec.end : v));
    }

    return values;
}

// The value of the parameter whose saved text is the longest (the first of
// them, counting up from the start of the range).
inline float longestValueOf (const ParameterSpec& spec)
{
    auto longest = spec.start;
    auto longestLength = lengthOf (longest);

    for (const auto v : everyValueOf (spec))
    {
        if (const auto length = lengthOf (v); length > longestLength)
        {
            longest = v;
            longestLength = length;
        }
    }

    return longest;
}

// Every parameter's value of longest text in host order, worked out once.
inline const std::vector<float>& longestValues()
{
    static const auto values = []
    {
        std::vector<float> longest;

        for (const auto& spec : parameterSpecs())
            longest.push_back (longestValueOf (spec));

        return longest;
    }();

    return values;
}

// Moves every parameter to its value of longest text, as a host's automation
// would, and returns how many parameters took exactly that value.
inline int moveToLongestValueTexts (juce::AudioProcessorValueTreeState& apvts)
{
    int numTaken = 0;

    for (size_t i = 0; i < parameterSpecs().size(); ++i)
    {
        const auto& id = parameterSpecs()[i].id;
        auto& parameter = *apvts.getParameter (id);
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (longestValues()[i]));

        if (apvts.getRawParameterValue (id)->load() == longestValues()[i])
            ++numTaken;
    }

    return numTaken;
}
} // namespace savedvaluetexts
