/*
 * Turns a command-line path or LV2 URI into one loaded plug-in instance. findTypes tells a VST3
 * bundle, an LV2 bundle and a bare URI apart and gathers their descriptions; the constructor then
 * loads the first description found. The format manager is filled VST3 first, then LV2, because
 * findTypes fetches the formats by those indices. Any failure ends the command.
 */
#include "HostedPlugin.h"

#include "CommandArguments.h"
#include "Lv2Bundle.h"

HostedPlugin::HostedPlugin (const juce::String& pathOrUri)
{
    formats.addFormat (new juce::VST3PluginFormat());
    formats.addFormat (new juce::LV2PluginFormat());

    const auto types = findTypes (pathOrUri);

    if (types.isEmpty())
        failCommand ("no plug-in found in " + pathOrUri);

    // When one file yields several types, the first one is loaded.
    description = *types.getFirst();

    // The rate and block size are only a start: the renderer prepares the instance again.
    juce::String error;
    instance = formats.createPluginInstance (description, 44100.0, 512, error);

    if (instance == nullptr)
        failCommand ("could not load " + pathOrUri + ": " + (error.isEmpty() ? juce::String ("unknown error") : error));
}

juce::OwnedArray<juce::PluginDescription> HostedPlugin::findTypes (const juce::String& pathOrUri)
{
    juce::OwnedArray<juce::PluginDescription> types;
    auto& vst3 = *formats.getFormat (0);
    auto& lv2 = *formats.getFormat (1);
    const auto file = CommandArguments::resolvePath (pathOrUri);

    // An existing path is tried as VST3 before LV2; only a path that does not exist may be taken
    // as an LV2 URI.
    if (file.exists())
    {
        if (vst3.fileMightContainThisPluginType (file.getFullPathName()))
        {
            vst3.findAllTypesForFile (types, file.getFullPathName());
        }
        else if (Lv2Bundle::looksLikeBundle (file))
        {
            const auto uris = Lv2Bundle::findPluginUris (file);

            // Loading one of several would leave the caller guessing which one ran.
            if (uris.size() > 1)
                failCommand (pathOrUri + " holds " + juce::String (uris.size()) + " LV2 plug-ins; give the URI of one of them:\n"
                             + uris.joinIntoString ("\n"));

            const auto addBundleTypes = [&]
            {
                for (const auto& uri : uris)
                    lv2.findAllTypesForFile (types, uri);
            };

            // A bundle with no plug-in URIs leaves types empty both here and after the search
            // below, and the constructor then fails with no plug-in found.
            addBundleTypes();

            // The LV2 format knows the installed plug-ins only; a bundle elsewhere
            // is read with the others in its folder.
            if (types.isEmpty())
            {
                // Scanning the bundle's parent folder makes the bundle known to the LV2 format, so
                // the second pass can find its URIs.
                lv2.searchPathsForPlugins (juce::FileSearchPath (file.getParentDirectory().getFullPathName()), false, false);
                addBundleTypes();
            }
        }
        else
        {
            failCommand (pathOrUri + " is neither a VST3 nor an LV2 bundle");
        }
    }
    else if (lv2.fileMightContainThisPluginType (pathOrUri))
    {
        lv2.findAllTypesForFile (types, pathOrUri);
    }
    else
    {
        // The message names the resolved path, so a relative argument shows where it was looked
        // for.
        failCommand ("no such file: " + file.getFullPathName());
    }

    return types;
}
