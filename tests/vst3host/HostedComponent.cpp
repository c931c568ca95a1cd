/*
 * Hosts one VST3 module for tests: Vst3Module loads the bundle's shared library and gets its
 * factory, and HostedComponent makes the first audio effect's component and controller from that
 * factory, connects them, and reads the controller's parameter list. State goes in and out through
 * a ByteStream on the caller's stack, built from a StreamBehaviour that sets how many bytes each
 * call moves, what size it reports and when writes stop. Any host-side failure prints to stderr
 * and aborts the process, so a test never goes on with a half-built instance.
 */
#include "HostedComponent.h"

#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>

using namespace Steinberg;

namespace
{
// Aborts rather than throws, so the failure stops even a fuzzer run at once.
[[noreturn]] void hostFailed (const std::string& what)
{
    std::cerr << "component host: " << what << std::endl;
    std::abort();
}

// A stream over bytes the host owns, or over bytes it collects from the
// plug-in's writes, that moves them as the behaviour says. It lives on the
// caller's stack: the plug-in may take and drop references while it is
// called, but never keeps one (a host's stream is gone after the call too),
// which the destructor checks.
class ByteStream final : public IBStream, public ISizeableStream
{
public:
    ByteStream (const void* data, size_t size, const StreamBehaviour& behaviourToUse)
        : bytes (static_cast<const char*> (data), size), behaviour (behaviourToUse), random (behaviourToUse.pieceSeed)
    {
    }

    explicit ByteStream (const StreamBehaviour& behaviourToUse)
        : behaviour (behaviourToUse), random (behaviourToUse.pieceSeed)
    {
    }

    // The count starts at 1 for the stack owner, so any other value means the plug-in's addRef and
    // release calls did not balance during the call.
    ~ByteStream()
    {
        if (references != 1)
            hostFailed ("the plug-in kept a reference to a state stream");
    }

    const std::string& getBytes() const   { return bytes; }

    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        *object = nullptr;

        // ISizeableStream is only offered when the behaviour asks for it, so the plug-in must fall
        // back to block-by-block reading without it.
        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IBStream::iid))
            *object = static_cast<IBStream*> (this);
        else if (behaviour.sizeable && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
            *object = static_cast<ISizeableStream*> (this);

        if (*object == nullptr)
            return kNoInterface;

        addRef();
        return kResultOk;
    }

    uint32 PLUGIN_API addRef() override    { return ++references; }
    uint32 PLUGIN_API release() override   { return --references; }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        // The position can be past the end after a seek, so the min keeps the available count at
        // zero instead of wrapping round.
        const auto available = bytes.size() - std::min (bytes.size(), position);
        // A zero or negative request moves nothing but still reports success.
        const auto count = numBytes <= 0 ? size_t {} : pieceOf (std::min (available, (size_t) numBytes));
        std::memcpy (buffer, bytes.data() + position, count);
        position += count;
        report (numBytesRead, count);
        return kResultTrue;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        auto count = pieceOf ((size_t) numBytes);

        if (behaviour.capacity.has_value())
        {
            // Example: capacity 100 with the position at 96 leaves room 4, so a 10-byte write
            // stores 4; at 100 or beyond the room is 0.
            const auto room = *behaviour.capacity - std::min (*behaviour.capacity, position);

            // With no room and failsWhenFull unset, the call instead succeeds with a count of 0.
            if (room == 0 && behaviour.failsWhenFull)
                return kResultFalse;

            count = std::min (count, room);
        }

        // Writing past the end after a seek fills the gap with zero bytes.
        bytes.resize (std::max (bytes.size(), position + count));
        std::memcpy (bytes.data() + position, buffer, count);
        position += count;
        report (numBytesWritten, count);
        return kResultTrue;
    }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        // Any mode other than set or current counts from the end of the data.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.size();

        if (base + offset < 0)
            return kInvalidArgument;

        position = (size_t) (base + offset);

        if (result != nullptr)
            *result = (int64) position;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* result) override
    {
        if (result == nullptr)
            return kInvalidArgument;

        *result = (int64) position;
        return kResultTrue;
    }

    tresult PLUGIN_API getStreamSize (int64& size) override
    {
        // The reported size can exceed the real bytes by sizeOverstatedBy, while read still stops
        // at the real end.
        size = (int64) (bytes.size() + behaviour.sizeOverstatedBy);
        return kResultTrue;
    }

    // The stream's size is never changed by the plug-in.
    tresult PLUGIN_API setStreamSize (int64) override   { return kNotImplemented; }

private:
    std::string bytes;
    size_t position = 0;
    StreamBehaviour behaviour;
    std::minstd_rand random;
    // Starts at 1 for the owner on the stack; queryInterface and addRef raise it.
    uint32 references = 1;

    // How many of the bytes asked for one call moves.
    size_t pieceOf (size_t asked)
    {
        if (behaviour.maxPiece == 0)
            return asked;

        // Example: maxPiece 3 with seed 0 moves at most 3 every call; with a nonzero seed each
        // call draws a limit from 1 to 3.
        const auto most = behaviour.pieceSeed == 0 ? behaviour.maxPiece : 1 + (size_t) random() % behaviour.maxPiece;
        return std::min (asked, most);
    }

    void report (int32* count, size_t moved) const
    {
        // With reportsCounts unset the caller's count stays as it was.
        if (count != nullptr && behaviour.reportsCounts)
            *count = (int32) moved;
    }
};

// Succeeds only when the interface is found, and the reference it adds is never released.
template <typename Interface>
Interface* queryOrFail (FUnknown* object, const char* what)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk || result == nullptr)
        hostFailed (std::string ("no ") + what);

    return static_cast<Interface*> (result);
}
} // namespace

Vst3Module::Vst3Module (const std::string& bundlePath)
{
    // A bundle "Name.vst3" holds its library as Contents/<machine>-linux/Name.so.
    utsname machine {};
    // Example: "/p/Foo.vst3" on x86_64 gives "/p/Foo.vst3/Contents/x86_64-linux/Foo.so".
    uname (&machine);
    auto name = bundlePath.substr (bundlePath.find_last_of ('/') + 1);
    // The last path element is taken to end in ".vst3", whose five characters are cut off here.
    name.resize (name.size() - std::strlen (".vst3"));
    const auto libraryPath = bundlePath + "/Contents/" + machine.machine + "-linux/" + name + ".so";

    // RTLD_NOW makes unresolved symbols fail here rather than at first use.
    library = dlopen (libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        hostFailed (std::string ("cannot load ") + libraryPath + ": " + dlerror());

    using EntryFunction = bool (*) (void*);
    auto* entry = reinterpret_cast<EntryFunction> (dlsym (library, "ModuleEntry"));
    auto* getFactory = reinterpret_cast<GetFactoryProc> (dlsym (library, "GetPluginFactory"));

    // ModuleEntry gets the library handle and must return true before the factory is asked for.
    if (entry == nullptr || getFactory == nullptr || ! entry (library))
        hostFailed ("the module does not start");

    factory = getFactory();

    if (factory == nullptr)
        hostFailed ("the module has no factory");
}

HostedComponent::HostedComponent (Vst3Module& module)
{
    auto& factory = module.getFactory();
    PClassInfo info {};

    // Only the first class in the audio effect category is tried; if creating it fails, the search
    // still stops.
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            if (factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) != kResultOk)
                component = nullptr;

            break;
        }
    }

    // The component is initialised with no host context.
    if (component == nullptr || component->initialize (nullptr) != kResultOk)
        hostFailed ("no audio effect component");

    TUID controllerId {};

    if (component->getControllerClassId (controllerId) != kResultOk
        || factory.createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr || controller->initialize (nullptr) != kResultOk)
        hostFailed ("no edit controller");

    auto* componentPoint = queryOrFail<Vst::IConnectionPoint> (component, "component connection point");
    auto* controllerPoint = queryOrFail<Vst::IConnectionPoint> (controller, "controller connection point");
    // Each side is connected to the other, so messages can go both ways.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo parameter {};

        if (controller->getParameterInfo (i, parameter) != kResultOk)
            hostFailed ("a parameter without information");

        // If several parameters carry the bypass flag, the last one wins.
        if ((parameter.flags & Vst::ParameterInfo::kIsBypass) != 0)
            bypassIndex = (int) i;

        infos.push_back (parameter);
    }

    if (bypassIndex < 0)
        hostFailed ("no bypass parameter");
}

tresult HostedComponent::setState (const void* data, size_t size, const StreamBehaviour& behaviour)
{
    ByteStream stream (data, size, behaviour);
    const auto result = component->setState (&stream);

    // The controller must read from the start of the same bytes the component just read.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    // The controller's answer is ignored; only the component's decides the result.
    controller->setComponentState (&stream);
    return result;
}

HostedComponent::Save HostedComponent::getState (const StreamBehaviour& behaviour)
{
    ByteStream stream (behaviour);
    // The bytes are returned even when getState fails, so a test sees whatever was written before
    // the failure.
    const auto result = component->getState (&stream);
    return { result, stream.getBytes() };
}

double HostedComponent::getNormalised (int index) const
{
    // The index must lie between 0 and getNumParameters() - 1; it is not checked.
    return controller->getParamNormalized (infos[(size_t) index].id);
}

std::string StreamBehaviour::describe() const
{
    // Example: maxPiece 4, seed 7, sizeable, capacity 100 that fails when full gives "pieces of 1
    // to 4, sizeable, fails after 100".
    std::string text = maxPiece == 0 ? std::string ("whole") : "pieces of " + std::string (pieceSeed != 0 ? "1 to " : "") + std::to_string (maxPiece);
    text += sizeable ? ", sizeable" : ", not sizeable";

    if (sizeOverstatedBy != 0)
        text += ", size overstated by " + std::to_string (sizeOverstatedBy);

    if (! reportsCounts)
        text += ", no counts";

    if (capacity.has_value())
        text += (failsWhenFull ? ", fails after " : ", stops after ") + std::to_string (*capacity);

    return text;
}
