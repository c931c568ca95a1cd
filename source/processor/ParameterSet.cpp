#include "ParameterSet.h"

// Each identifier is defined right before its display name, so the constants
// come to life in pairs in host order and die in the reverse order at unload.
#define PLAUVIX_PARAMETER(id, name, start, end, interval, skew, defaultValue) \
    namespace ParameterIds   { const juce::String id (#id); }                 \
    namespace ParameterNames { const juce::String id (name); }
#include "ParameterList.def"
#undef PLAUVIX_PARAMETER

const std::array<ParameterSpec, numParameters>& parameterSpecs()
{
    static const std::array<ParameterSpec, numParameters> specs {{
#define PLAUVIX_PARAMETER(id, name, start, end, interval, skew, defaultValue) \
    { ParameterIds::id, ParameterNames::id, start, end, interval, skew, defaultValue },
#include "ParameterList.def"
#undef PLAUVIX_PARAMETER
    }};
    return specs;
}
