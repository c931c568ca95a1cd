#pragma once

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstddef>
#include <string>
#include <vector>

// A minimal VST3 host for the component-state fuzzer: it loads a built module
// as a host does (dlopen, ModuleEntry, GetPluginFactory) and makes
// component/controller pairs that take and give component states through an
// IBStream. Nothing of the framework is linked into the host, so the module's
// own copy of it is the only one in the process, as in a host that is not
// built with it.
class Vst3Module
{
public:
    explicit Vst3Module (const std::string& bundlePath);

    Steinberg::IPluginFactory& getFactory() const   { return *factory; }

private:
    void* library = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
};

// One instance of the module's effect: its component and its edit controller,
// initialised and connected to each other the way a host does. Instances are
// never released: they live until the process ends.
class HostedComponent
{
public:
    explicit HostedComponent (Vst3Module& module);

    // Hands the bytes to IComponent::setState, then the same stream to the
    // controller's setComponentState, as a host does when it loads a project.
    // A sizeable stream also answers ISizeableStream, as most hosts' streams
    // do; the other is read block by block (JUCE's own hosting hands such one).
    // Returns what setState returned.
    Steinberg::tresult setState (const void* data, size_t size, bool sizeable);

    // What IComponent::getState writes.
    std::string getState();

    // The controller's parameters in its order, and each one's normalised
    // value; the parameter flagged as bypass comes last in the framework's
    // controller but is found by its flag.
    int getNumParameters() const                        { return (int) infos.size(); }
    const Steinberg::Vst::ParameterInfo& getInfo (int index) const   { return infos[(size_t) index]; }
    int getBypassIndex() const                          { return bypassIndex; }
    double getNormalised (int index) const;

private:
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IEditController* controller = nullptr;
    std::vector<Steinberg::Vst::ParameterInfo> infos;
    int bypassIndex = -1;
};
