/*
 * Loads a VST3 bundle's library on Linux, makes its audio effect component and edit controller,
 * connects them and passes state to and from them through an in-memory stream. Vst3Module opens
 * the library, runs its entry function and keeps the factory. HostedComponent takes the first
 * audio effect class from that factory and the controller class it names, and records each
 * parameter's information, marking the bypass one. setState gives the same bytes to the component
 * and then, rewound, to the controller; getState collects what the component writes. Any failure
 * while setting up aborts the process.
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

using namespace Steinberg;

namespace
{
// The message is written to standard error before the abort, so the reason shows in the fuzzer's
// output.
[[noreturn]] void hostFailed (const std::string& what)
{
    std::cerr << "component host: " << what << std::endl;
    std::abort();
}

// A stream over bytes the host owns, or over bytes it collects from the
// plug-in's writes. It lives on the caller's stack: the plug-in may take and
// drop references while it is called, but never keeps one (a host's stream is
// gone after the call too), which the destructor checks.
class ByteStream final : public IBStream, public ISizeableStream
{
public:
    // answersSize decides whether queryInterface offers ISizeableStream, so a reader can meet a
    // stream whose size it cannot ask for.
    ByteStream (const void* data, size_t size, bool answersSize)
        : bytes (static_cast<const char*> (data), size), sizeable (answersSize)
    {
    }

    // An empty stream for the plug-in to write into; writes start at position 0.
    ByteStream() = default;

    ~ByteStream()
    {
        // The count starts at 1 for the stack owner, so every addRef the plug-in makes must be
        // released before the call returns.
        if (references != 1)
            hostFailed ("the plug-in kept a reference to a state stream");
    }

    const std::string& getBytes() const   { return bytes; }

    // An interface that is not offered gives a null object and kNoInterface, and takes no
    // reference.
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        *object = nullptr;

        if (FUnknownPrivate::iidEqual (iid, FUnknown::iid) || FUnknownPrivate::iidEqual (iid, IBStream::iid))
            *object = static_cast<IBStream*> (this);
        else if (sizeable && FUnknownPrivate::iidEqual (iid, ISizeableStream::iid))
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
        // A seek may leave position past the end; the min makes available 0 there instead of
        // wrapping. Example: 10 bytes at position 15 gives 10 - 10 = 0.
        const auto available = bytes.size() - std::min (bytes.size(), position);
        // A zero or negative request copies nothing and still answers kResultTrue with a count of
        // 0.
        const auto count = numBytes <= 0 ? size_t {} : std::min (available, (size_t) numBytes);
        std::memcpy (buffer, bytes.data() + position, count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (int32) count;

        return kResultTrue;
    }

    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;

        // The buffer grows only when a write reaches past its end, so a write after seeking back
        // overwrites in place; a gap left by seeking past the end fills with zero bytes.
        bytes.resize (std::max (bytes.size(), position + (size_t) numBytes));
        std::memcpy (bytes.data() + position, buffer, (size_t) numBytes);
        position += (size_t) numBytes;

        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;

        return kResultTrue;
    }

    tresult PLUGIN_API seek (int64 offset, int32 mode, int64* result) override
    {
        // Any mode other than set or current counts from the end. Example: with 100 bytes, seek
        // (-8, end) gives position 92.
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.size();

        // Only a negative position is refused; one beyond the end is kept, and reads there return
        // nothing.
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
        size = (int64) bytes.size();
        return kResultTrue;
    }

    // The size is only ever changed by writes.
    tresult PLUGIN_API setStreamSize (int64) override   { return kNotImplemented; }

private:
    std::string bytes;
    size_t position = 0;
    bool sizeable = true;
    uint32 references = 1;
};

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
    uname (&machine);
    // The library name is the bundle's last path part less ".vst3": "/x/Comp.vst3" on x86_64 gives
    // "/x/Comp.vst3/Contents/x86_64-linux/Comp.so".
    auto name = bundlePath.substr (bundlePath.find_last_of ('/') + 1);
    name.resize (name.size() - std::strlen (".vst3"));
    const auto libraryPath = bundlePath + "/Contents/" + machine.machine + "-linux/" + name + ".so";

    // RTLD_NOW resolves every symbol at load, so a missing one fails here; RTLD_LOCAL keeps the
    // module's symbols to itself.
    library = dlopen (libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        hostFailed (std::string ("cannot load ") + libraryPath + ": " + dlerror());

    using EntryFunction = bool (*) (void*);
    auto* entry = reinterpret_cast<EntryFunction> (dlsym (library, "ModuleEntry"));
    auto* getFactory = reinterpret_cast<GetFactoryProc> (dlsym (library, "GetPluginFactory"));

    // ModuleEntry must run, and return true, before the factory is asked for.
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

    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        // Only the first class in the audio effect category is tried; later ones are never looked
        // at.
        if (factory.getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            if (factory.createInstance (info.cid, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) != kResultOk)
                component = nullptr;

            break;
        }
    }

    if (component == nullptr || component->initialize (nullptr) != kResultOk)
        hostFailed ("no audio effect component");

    TUID controllerId {};

    if (component->getControllerClassId (controllerId) != kResultOk
        || factory.createInstance (controllerId, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk
        || controller == nullptr || controller->initialize (nullptr) != kResultOk)
        hostFailed ("no edit controller");

    auto* componentPoint = queryOrFail<Vst::IConnectionPoint> (component, "component connection point");
    auto* controllerPoint = queryOrFail<Vst::IConnectionPoint> (controller, "controller connection point");
    // Both directions are connected so messages can pass from component to controller and back.
    componentPoint->connect (controllerPoint);
    controllerPoint->connect (componentPoint);

    for (int32 i = 0; i < controller->getParameterCount(); ++i)
    {
        Vst::ParameterInfo parameter {};

        if (controller->getParameterInfo (i, parameter) != kResultOk)
            hostFailed ("a parameter without information");

        // Should several parameters carry the bypass flag, the last one's index is kept.
        if ((parameter.flags & Vst::ParameterInfo::kIsBypass) != 0)
            bypassIndex = (int) i;

        infos.push_back (parameter);
    }

    if (bypassIndex < 0)
        hostFailed ("no bypass parameter");
}

tresult HostedComponent::setState (const void* data, size_t size, bool sizeable)
{
    ByteStream stream (data, size, sizeable);
    const auto result = component->setState (&stream);

    // The controller reads the same bytes from the start; only the component's result is returned.
    stream.seek (0, IBStream::kIBSeekSet, nullptr);
    controller->setComponentState (&stream);
    return result;
}

std::string HostedComponent::getState()
{
    ByteStream stream;

    if (component->getState (&stream) != kResultOk)
        hostFailed ("getState failed");

    return stream.getBytes();
}

double HostedComponent::getNormalised (int index) const
{
    // index is a position in the controller's parameter order, turned into that parameter's id.
    return controller->getParamNormalized (infos[(size_t) index].id);
}
