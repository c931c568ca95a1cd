#pragma once

#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// How a host's stream moves a component state's bytes. The interface lets
// every read and write move fewer bytes than asked, so a host may give or
// take a state in pieces of any size.
struct StreamBehaviour
{
    // The most bytes one call moves (0: as many as asked). With a piece
    // seed, each call moves a size drawn between 1 and that most.
    size_t maxPiece = 0;
    std::uint32_t pieceSeed = 0;

    // Whether the stream also answers ISizeableStream, as most hosts' streams
    // do (the wrapper reads such one by its size, another block by block),
    // and by how many bytes the size it tells overstates its data.
    bool sizeable = true;
    size_t sizeOverstatedBy = 0;

    // Whether a call says how many bytes it moved.
    bool reportsCounts = true;

    // For writes: after this many bytes the stream takes no more, answering
    // that it took none, or failing.
    std::optional<size_t> capacity;
    bool failsWhenFull = false;

    std::string describe() const;
};

// A minimal VST3 host for the component-state tests and fuzzer: it loads a built module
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

    // Hands the bytes to IComponent::setState in a stream that behaves as
    // given, then the same stream to the controller's setComponentState, as a
    // host does when it loads a project. Returns what setState returned.
    Steinberg::tresult setState (const void* data, size_t size, const StreamBehaviour& behaviour = {});

    // What IComponent::getState answers and writes into a stream that
    // behaves as given.
    struct Save
    {
        Steinberg::tresult result;
        std::string bytes;
    };

    Save getState (const StreamBehaviour& behaviour = {});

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
