#pragma once

#include <juce_core/juce_core.h>

// An LV2 bundle on disk: a folder whose manifest names one or more plug-ins.
namespace Lv2Bundle
{
bool looksLikeBundle (const juce::File& folder);

// The URIs of the plug-ins that the bundle's own manifest declares, whatever
// else is installed with the same URIs elsewhere, in alphabetical order.
juce::StringArray findPluginUris (const juce::File& folder);
} // namespace Lv2Bundle
