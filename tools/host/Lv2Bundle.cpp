#include "Lv2Bundle.h"

#include <lilv/lilv.h>

#include <memory>

bool Lv2Bundle::looksLikeBundle (const juce::File& folder)
{
    return folder.isDirectory() && folder.getChildFile ("manifest.ttl").existsAsFile();
}

juce::StringArray Lv2Bundle::findPluginUris (const juce::File& folder)
{
    // A world of its own that has read nothing but this bundle, so that every
    // plug-in in it comes from the bundle.
    const std::unique_ptr<LilvWorld, decltype (&lilv_world_free)> world (lilv_world_new(), lilv_world_free);
    const auto path = juce::File::addTrailingSeparator (folder.getFullPathName());
    const std::unique_ptr<LilvNode, decltype (&lilv_node_free)> bundleUri (
        lilv_new_file_uri (world.get(), nullptr, path.toRawUTF8()), lilv_node_free);

    lilv_world_load_bundle (world.get(), bundleUri.get());

    juce::StringArray uris;
    const auto* plugins = lilv_world_get_all_plugins (world.get());

    LILV_FOREACH (plugins, it, plugins)
        uris.add (lilv_node_as_uri (lilv_plugin_get_uri (lilv_plugins_get (plugins, it))));

    uris.sort (false);
    return uris;
}
