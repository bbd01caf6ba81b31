#include "Platform/Host/TestHost.h"

#include <map>
#include <mutex>

#include "Platform/CoreFoundation/BundleRegistry.h"
#include "Platform/Host/HostFrameworkFunctions.h"

namespace Platform {
namespace {

// How many test hosts hold each loaded bundle.
std::mutex usersLock;
std::map<CFBundleRef, int> users;

template <typename T>
T Symbol(CFBundleRef bundle, const char* name, bool data = false)
{
    CFStringRef string = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
    void* address = data ? CFBundleGetDataPointerForName(bundle, string) : CFBundleGetFunctionPointerForName(bundle, string);
    CFRelease(string);
    return reinterpret_cast<T>(address);
}

}  // namespace

CTestHost::CTestHost() : bundle(nullptr), descriptor(nullptr)
{
}

CTestHost::~CTestHost()
{
    Unload();
}

int32_t CTestHost::Load(const std::string& bundlePath)
{
    if (bundle)
    {
        return kAlreadyLoaded;
    }
    CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, bundlePath.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = path ? CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, false) : nullptr;
    CFBundleRef loaded = url ? CFBundleCreate(kCFAllocatorDefault, url) : nullptr;
    if (url)
    {
        CFRelease(url);
    }
    if (path)
    {
        CFRelease(path);
    }
    if (!loaded)
    {
        return kNotLoadable;
    }
    std::lock_guard<std::mutex> guard(usersLock);
    bool first = users[loaded] == 0;
    auto newPlugIn = first && CFBundleLoadExecutable(loaded) ? Symbol<NewMachOPlugInProc>(loaded, "NewMachOPlugIn") : nullptr;
    auto variable = Symbol<GetRoutineDescriptorProc*>(loaded, "_PI_GetRoutineDescriptor", true);
    bool complete = variable && *variable && Symbol<CloseMachOPlugInProc>(loaded, "CloseMachOPlugIn");
    if ((first && !newPlugIn) || !complete)
    {
        if (first)
        {
            users.erase(loaded);
            CFBundleUnloadExecutable(loaded);
        }
        CFRelease(loaded);
        return kNotLoadable;
    }
    bundle = loaded;
    descriptor = *variable;
    ++users[loaded];
    return first ? newPlugIn(bundle) : 0;
}

void CTestHost::Unload()
{
    if (!bundle)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(usersLock);
    if (--users[bundle] == 0)
    {
        users.erase(bundle);
        if (auto close = Symbol<CloseMachOPlugInProc>(bundle, "CloseMachOPlugIn"))
        {
            close();
        }
        CFBundleUnloadExecutable(bundle);
    }
    CFRelease(bundle);
    bundle = nullptr;
    descriptor = nullptr;
}

int32_t CTestHost::GetEntry(uint32_t selector, HostSelectorEntry& entry) const
{
    entry = nullptr;
    return descriptor ? descriptor(selector, &entry) : kNotLoadable;
}

std::string GetStandInFrameworksFolder()
{
    return QUARN_HOST_FRAMEWORKS_DIR;
}

void RegisterStandInFrameworks(bool partialDAE)
{
    std::string folder = GetStandInFrameworksFolder();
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
