#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

// Identifier and display-name constants, one pair per parameter.
namespace ParameterIds
{
#define PLAUVIX_PARAMETER(id, name, start, end, interval, skew, defaultValue) extern const juce::String id;
#include "ParameterList.def"
#undef PLAUVIX_PARAMETER
} // namespace ParameterIds

namespace ParameterNames
{
#define PLAUVIX_PARAMETER(id, name, start, end, interval, skew, defaultValue) extern const juce::String id;
#include "ParameterList.def"
#undef PLAUVIX_PARAMETER
} // namespace ParameterNames

// A parameter's place in the host order, which is also its snapshot index.
namespace ParameterIndex
{
enum : int
{
#define PLAUVIX_PARAMETER(id, name, start, end, interval, skew, defaultValue) id,
#include "ParameterList.def"
#undef PLAUVIX_PARAMETER
    count
};
} // namespace ParameterIndex

constexpr int numParameters = ParameterIndex::count;
static_assert (numParameters == 76);

struct ParameterSpec
{
    const juce::String& id;
    const juce::String& name;
    float start, end, interval, skew, defaultValue;
};

// Every parameter in host order.
const std::array<ParameterSpec, numParameters>& parameterSpecs();

// Every parameter's default in host order, as a constant the audio thread can
// read without the guarded static behind parameterSpecs().
inline constexpr std::array<float, numParameters> parameterDefaults {{
#define PLAUVIX_PARAMETER(id, name, start, end, interval, skew, defaultValue) defaultValue,
#include "ParameterList.def"
#undef PLAUVIX_PARAMETER
}};

// Snapshot indices of one strip's parameters. The mid strip has no flip switch.
struct StripIndices
{
    int flip, phase, mute, vol, pan, filter;
    std::array<int, 4> freq, q, gain;
    int shelf1, shelf4, distColor, distGain, compressType, compressGain;
};

namespace StripIndex
{
using namespace ParameterIndex;
constexpr int none = -1;

constexpr StripIndices mid { none, midPhase, midMute, midVol, midPan, midFilter,
                             { midFilterFreq1, midFilterFreq2, midFilterFreq3, midFilterFreq4 },
                             { midFilterQ1, midFilterQ2, midFilterQ3, midFilterQ4 },
                             { midFilterGain1, midFilterGain2, midFilterGain3, midFilterGain4 },
                             midFilterShelf1, midFilterShelf4, midDistColor, midDistGain, midCompressType, midCompressGain };

constexpr StripIndices left { leftFlip, leftPhase, leftMute, leftVol, leftPan, leftFilter,
                              { leftFilterFreq1, leftFilterFreq2, leftFilterFreq3, leftFilterFreq4 },
                              { leftFilterQ1, leftFilterQ2, leftFilterQ3, leftFilterQ4 },
                              { leftFilterGain1, leftFilterGain2, leftFilterGain3, leftFilterGain4 },
                              leftFilterShelf1, leftFilterShelf4, leftDistColor, leftDistGain, leftCompressType, leftCompressGain };

constexpr StripIndices right { rightFlip, rightPhase, rightMute, rightVol, rightPan, rightFilter,
                               { rightFilterFreq1, rightFilterFreq2, rightFilterFreq3, rightFilterFreq4 },
                               { rightFilterQ1, rightFilterQ2, rightFilterQ3, rightFilterQ4 },
                               { rightFilterGain1, rightFilterGain2, rightFilterGain3, rightFilterGain4 },
                               rightFilterShelf1, rightFilterShelf4, rightDistColor, rightDistGain, rightCompressType, rightCompressGain };
} // namespace StripIndex
