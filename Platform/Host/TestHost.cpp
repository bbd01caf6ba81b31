/*
 * Loads a plug-in bundle through CoreFoundation, finds its open, descriptor and close entry
 * points, and reaches its operations by passing selectors to the descriptor. A mutex-guarded,
 * process-wide count per bundle ref lets several CTestHost objects share one loaded bundle: only
 * the first load runs the open entry and only the last unload runs close and unloads the
 * executable. CHostPlugInInstance reads the word-list descriptions that the host object registry
 * keeps for a published plug-in and its first worker. From them it takes the process routine, the
 * custom data and the port counts, then builds an instance record and calls the routine with it.
 */
#include "Platform/Host/TestHost.h"

#include <map>
#include <mutex>

#include "Platform/CoreFoundation/BundleRegistry.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/HostFrameworkFunctions.h"

namespace Platform {
namespace {

// How many test hosts hold each loaded bundle.
std::mutex usersLock;
// Keyed by bundle ref, so hosts whose loads return the same ref share one count; an entry is
// erased when its count reaches zero or a first load fails.
std::map<CFBundleRef, int> users;

template <typename T>
T Symbol(CFBundleRef bundle, const char* name, bool data = false)
{
    // The temporary name string is released before returning; a name the bundle lacks yields a
    // null result of type T.
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    void* address =
        data ? CFBundleGetDataPointerForName(bundle, string) : CFBundleGetFunctionPointerForName(bundle, string);
    CFRelease(string);
    return reinterpret_cast<T>(address);
}

}  // namespace

CTestHost::CTestHost() : bundle(nullptr), descriptor(nullptr), close(nullptr) {}

CTestHost::~CTestHost()
{
    Unload();
}

// Returns without touching anything when this host already holds a bundle.
int32_t CTestHost::Load(const std::string& bundlePath)
{
    if (bundle)
    {
        return kAlreadyLoaded;
    }
    // What the load made goes however it ends, memory running out on the way included.
    struct CReleased
    {
        CFTypeRef object;
        // Runs on every way out of Load, including an exception, so the path, URL and an unclaimed
        // bundle ref are released.
        ~CReleased()
        {
            if (object)
            {
                CFRelease(object);
            }
        }
    };
    CReleased path{CFStringCreateWithCString(kCFAllocatorDefault, bundlePath.c_str(), kCFStringEncodingUTF8)};
    // The URL is made only when the path string was, so a failure at either step reaches
    // kNotLoadable through a null bundle.
    CReleased url{path.object ? CFURLCreateWithFileSystemPath(kCFAllocatorDefault, static_cast<CFStringRef>(path.object),
                                                              kCFURLPOSIXPathStyle, false)
                              : nullptr};
    CFBundleRef loaded = url.object ? CFBundleCreate(kCFAllocatorDefault, static_cast<CFURLRef>(url.object)) : nullptr;
    if (!loaded)
    {
        return kNotLoadable;
    }
    // Owns the new bundle ref until the host takes it; clearing held.object hands it to the bundle
    // member, which Unload releases.
    CReleased held{loaded};
    // The lock covers both the count read and the update, so two hosts loading at once cannot both
    // see themselves as first.
    std::lock_guard<std::mutex> guard(usersLock);
    // operator[] inserts a zero count for a bundle not yet loaded, which is why the failure paths
    // below erase it.
    bool first = users[loaded] == 0;
    try
    {
        auto newPlugIn =
            first && CFBundleLoadExecutable(loaded) ? Symbol<NewMachOPlugInProc>(loaded, "NewMachOPlugIn") : nullptr;
        // Looked up as data: a variable holding a function pointer, so both the variable and its
        // content must be non-null.
        auto variable = Symbol<GetRoutineDescriptorProc*>(loaded, "_PI_GetRoutineDescriptor", true);
        auto closePlugIn = Symbol<CloseMachOPlugInProc>(loaded, "CloseMachOPlugIn");
        bool complete = variable && *variable && closePlugIn;
        // A later user that fails leaves the shared load in place for the hosts already holding
        // it.
        if ((first && !newPlugIn) || !complete)
        {
            if (first)
            {
                users.erase(loaded);
                CFBundleUnloadExecutable(loaded);
            }
            return kNotLoadable;
        }
        bundle = loaded;
        held.object = nullptr;
        descriptor = *variable;
        close = closePlugIn;
        ++users[loaded];
        // Once bundle is set, the host counts as loaded even if the open entry returns an error,
        // so Unload still has to run.
        return first ? newPlugIn(bundle) : 0;
    }
    catch (...)
    {
        // An exception thrown after bundle is set is left to Unload; only an earlier one undoes
        // the first user's load here.
        if (first && !bundle)
        {
            users.erase(loaded);
            CFBundleUnloadExecutable(loaded);
        }
        throw;
    }
}

void CTestHost::Unload()
{
    if (!bundle)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(usersLock);
    // Close runs before the executable is unloaded because close points into that executable.
    if (--users[bundle] == 0)
    {
        users.erase(bundle);
        if (close)
        {
            close();
        }
        CFBundleUnloadExecutable(bundle);
    }
    // Every host drops its own ref, while only the last one closes the plug-in.
    CFRelease(bundle);
    bundle = nullptr;
    descriptor = nullptr;
    close = nullptr;
}

int32_t CTestHost::GetEntry(uint32_t selector, HostSelectorEntry& entry) const
{
    // Clearing the entry first means a failed look-up never leaves a stale entry behind.
    entry = nullptr;
    return descriptor ? descriptor(selector, &entry) : kNotLoadable;
}

int32_t CTestHost::InstallHostCallback() const
{
    return static_cast<int32_t>(Call(14, &HostComponentCall));
}

void* CHostPlugInInstance::FindPlugIn(HostWord processID, uint32_t typeCode)
{
    CHostObjectRegistry& registry = CHostObjectRegistry::Get();
    // Returns the first match in the order the registry lists its objects.
    for (void* object : registry.GetObjects(kHostObjectPlugIn))
    {
        // {1, manufacturer, plug-in id, type code, context, process id, ...}
        std::vector<HostWord> words = registry.GetDescription(object);
        // Size above 5 is needed to read the process id at index 5; a typeCode of 0 matches any
        // type.
        if (words.size() > 5 && words[0] == 1 && words[5] == processID &&
            (typeCode == 0 || static_cast<uint32_t>(words[3]) == typeCode))
        {
            return object;
        }
    }
    return nullptr;
}

namespace {

// The count at position at and the objects after it; false when the words end too early.
bool ReadList(const std::vector<HostWord>& words, size_t& at, std::vector<HostWord>& out)
{
    // Example: with 10 words and at = 6, a count of 3 copies words 7 to 9 and moves at to 10,
    // while a count of 4 fails. The at < size test comes first, so the subtraction cannot wrap.
    if (at >= words.size() || words[at] < 0 || static_cast<size_t>(words[at]) > words.size() - at - 1)
    {
        return false;
    }
    out.assign(words.begin() + at + 1, words.begin() + at + 1 + words[at]);
    at += 1 + words[at];
    return true;
}

}  // namespace

bool CHostPlugInInstance::Attach(void* plugIn)
{
    CHostObjectRegistry& registry = CHostObjectRegistry::Get();
    // Cleared first so that a failed attach leaves Render doing nothing.
    routine = nullptr;
    customData = nullptr;
    // {1, three ids, two pointers, inputs, outputs, workers}
    std::vector<HostWord> words = registry.GetDescription(plugIn);
    std::vector<HostWord> inputs, outputs, workers;
    // Lists start after the six fixed words; only the first worker is used, so at least one is
    // required.
    size_t at = 6;
    if (registry.GetKind(plugIn) != kHostObjectPlugIn || words.size() < 6 || words[0] != 1 ||
        !ReadList(words, at, inputs) || !ReadList(words, at, outputs) || !ReadList(words, at, workers) ||
        workers.empty())
    {
        return false;
    }
    // {6, routine, 4, data blocks, inputs, outputs, a fourth list, name, long}
    void* worker = reinterpret_cast<void*>(workers[0]);
    words = registry.GetDescription(worker);
    std::vector<HostWord> blocks, workerInputs, workerOutputs, fourth;
    at = 3;
    // The routine word must be non-zero, and the worker's lists start after its three fixed words.
    if (words.size() < 3 || words[0] != 6 || words[1] == 0 || !ReadList(words, at, blocks) ||
        !ReadList(words, at, workerInputs) || !ReadList(words, at, workerOutputs) || !ReadList(words, at, fourth) ||
        blocks.empty())
    {
        return false;
    }
    customData = registry.GetSharedBuffer(reinterpret_cast<void*>(blocks[0]));
    if (!customData)
    {
        return false;
    }
    routine = reinterpret_cast<HostProcessRoutine>(words[1]);
    // Port counts come from the worker's lists, and every port buffer is reset to null.
    inputCount = static_cast<int32_t>(workerInputs.size());
    outputCount = static_cast<int32_t>(workerOutputs.size());
    buffers.assign(inputCount + outputCount, nullptr);
    return true;
}

void CHostPlugInInstance::SetPortBuffer(int32_t port, float* buffer)
{
    if (port >= 0 && static_cast<size_t>(port) < buffers.size())
    {
        buffers[port] = buffer;
    }
}

float* CHostPlugInInstance::GetPortBuffer(int32_t port) const
{
    return port >= 0 && static_cast<size_t>(port) < buffers.size() ? buffers[port] : nullptr;
}

void CHostPlugInInstance::Render(int32_t blockLength, float* fallback, int32_t blockArgument)
{
    if (!routine)
    {
        return;
    }
    // The record's head, then one entry per port pointing to its buffer pointer.
    const size_t head = sizeof(SHostPlugInInstance) / sizeof(HostWord);
    // Rebuilt on each call, zero-filled, with one word-sized slot per port after the head.
    record.assign(head + buffers.size(), 0);
    SHostPlugInInstance* instance = reinterpret_cast<SHostPlugInInstance*>(record.data());
    instance->fCustomData = customData;
    float*** ports = GetHostInstancePorts(instance);
    for (size_t i = 0; i < buffers.size(); ++i)
    {
        // Each slot points at the buffer pointer rather than the buffer, so the routine can read
        // and replace it.
        ports[i] = &buffers[i];
    }
    // Zero-initialized so any context field not set here reaches the routine as zero.
    SHostRenderContext context = {};
    context.fFallbackBuffer = fallback;
    context.fBlockLength = blockLength;
    context.fBlockArgument = blockArgument;
    routine(instance, &context);
}

std::string GetStandInFrameworksFolder()
{
    return QUARN_HOST_FRAMEWORKS_DIR;
}

void RegisterStandInFrameworks(bool partialDAE)
{
    std::string folder = GetStandInFrameworksFolder();
    // The partial library is registered in place of the full one under the same identifier.
    RegisterBundleIdentifier(QUARN_DAE_IDENTIFIER, (folder + (partialDAE ? "/PartialDAE.so" : "/DAE.so")).c_str());
    RegisterBundleIdentifier(QUARN_DSI_IDENTIFIER, (folder + "/DSI.so").c_str());
    RegisterBundleIdentifier(QUARN_DSPMGR_IDENTIFIER, (folder + "/DSPManager.so").c_str());
}

void UnregisterStandInFrameworks()
{
    UnregisterBundleIdentifier(QUARN_DAE_IDENTIFIER);
    UnregisterBundleIdentifier(QUARN_DSI_IDENTIFIER);
    UnregisterBundleIdentifier(QUARN_DSPMGR_IDENTIFIER);
}

}  // namespace Platform
