/*
 * Represents bundles as reference-counted objects that a non-owning path map lets later requests
 * reuse while they are alive; each bundle removes itself from that map in its destructor.
 * Registered identifiers own one reference to their bundle. The main bundle is made on first
 * request from a set path or the running executable, and is kept until the path is set again. A
 * folder bundle's executable is a file named after the folder; a file bundle is its own
 * executable, opened with dlopen and searched with dlsym. One global mutex guards the maps and
 * each bundle's mutex guards its identifier and library handle.
 */
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <mutex>

#include "Platform/Carbon/ResourceRegistry.h"
#include "Platform/CoreFoundation/BundleRegistry.h"
#include "Platform/CoreFoundation/Object.h"

struct QCFBundle : public Platform::CCFObject
{
    QCFBundle(std::string path, std::string executable, bool isDirectory)
        : path(std::move(path)), executable(std::move(executable)), isDirectory(isDirectory)
    {}
    ~QCFBundle() override;

    const std::string path;
    const std::string executable;  // empty when a folder holds none
    const bool isDirectory;
    std::mutex lock;  // guards the fields below
    // Owned string, released when replaced or in the destructor.
    CFStringRef identifier = nullptr;
    // The dlopen handle; null while the executable is not loaded.
    void* handle = nullptr;
};

namespace Platform {
namespace {

std::mutex& RegistryLock()
{
    // Never deleted, so bundle destructors run at exit can still take it.
    static std::mutex* lock = new std::mutex();
    return *lock;
}

// Every bundle object alive, by path; not owning (a bundle removes itself when it goes).
std::map<std::string, QCFBundle*>& LiveBundles()
{
    static auto* bundles = new std::map<std::string, QCFBundle*>();
    return *bundles;
}

// Registered identifiers; owning one reference each. Looked up by the identifier's own characters
// (std::less<>), so that a host unregistering as it closes makes no key to find one.
std::map<std::string, QCFBundle*, std::less<>>& Identifiers()
{
    static auto* identifiers = new std::map<std::string, QCFBundle*, std::less<>>();
    return *identifiers;
}

std::string& MainBundlePath()
{
    static auto* path = new std::string();
    return *path;
}

QCFBundle*& MainBundle()
{
    // Holds one reference, released when the main path is set again.
    static QCFBundle* bundle = nullptr;
    return bundle;
}

std::string FindExecutable(const std::string& folder)
{
    // For example, "/x/Foo.bundle" gives "Foo", so it tries "/x/Foo.bundle/Foo.so" and then
    // "/x/Foo.bundle/Foo". A name like ".hidden" is kept whole because the dot must not be first.
    size_t slash = folder.rfind('/');
    std::string name = folder.substr(slash + 1);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
    {
        name = name.substr(0, dot);
    }
    for (const std::string& candidate : {folder + "/" + name + ".so", folder + "/" + name})
    {
        struct stat info;
        if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        {
            return candidate;
        }
    }
    return std::string();
}

// A new reference to the bundle of the path (the existing object when one is alive); null when
// the path names nothing. The registry lock is held by the caller.
QCFBundle* BundleForPath(const std::string& path)
{
    auto found = LiveBundles().find(path);
    // TryRetain fails for an object already being destroyed; a new object then takes the slot, and
    // the dying one's destructor sees it is no longer there.
    if (found != LiveBundles().end() && found->second->TryRetain())
    {
        return found->second;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
    {
        return nullptr;
    }
    bool isDirectory = S_ISDIR(info.st_mode);
    // The place is made first: a bundle that is made is listed (a bundle's end takes the
    // registry's lock, held here), and a bundle memory did not allow leaves no place behind.
    QCFBundle*& slot = LiveBundles()[path];
    try
    {
        // A file is its own executable; a folder may yield an empty executable.
        slot = new QCFBundle(path, isDirectory ? FindExecutable(path) : path, isDirectory);
    }
    catch (...)
    {
        LiveBundles().erase(path);
        throw;
    }
    return slot;
}

std::string CurrentExecutable()
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink does not add a terminator, so the returned length is used; on failure the path is
    // "/".
    return length > 0 ? std::string(path, length) : std::string("/");
}

}  // namespace

bool RegisterBundleIdentifier(const char* identifier, const char* path)
{
    if (!identifier || !path)
    {
        return false;
    }
    // The path goes through a file URL so that it matches the key CFBundleCreate builds from a
    // URL.
    CFURLRef url = NewFileURL(path, false);
    if (!url)
    {
        return false;
    }
    std::string normalised;
    try
    {
        // Copying may throw, so the URL is released before rethrowing.
        normalised = url->path;
    }
    catch (...)
    {
        CFRelease(url);
        throw;
    }
    CFRelease(url);
    QCFBundle* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        QCFBundle* bundle = BundleForPath(normalised);
        if (!bundle)
        {
            return false;
        }
        {
            std::lock_guard<std::mutex> bundleGuard(bundle->lock);
            if (bundle->identifier)
            {
                CFRelease(bundle->identifier);
            }
            bundle->identifier = NewString(identifier);
        }
        // The slot takes the reference from BundleForPath; registering the same bundle again under
        // the same name just swaps one reference for another.
        QCFBundle*& slot = Identifiers()[identifier];
        old = slot;
        slot = bundle;
    }
    if (old)
    {
        // Released after the registry lock is dropped, because a final release runs the
        // destructor, which takes that lock.
        CFRelease(old);
    }
    return true;
}

void UnregisterBundleIdentifier(const char* identifier)
{
    QCFBundle* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        // std::less<> compares the C string directly, so the lookup builds no std::string.
        auto found = Identifiers().find(identifier ? identifier : static_cast<const char*>(""));
        if (found == Identifiers().end())
        {
            return;
        }
        old = found->second;
        Identifiers().erase(found);
    }
    CFRelease(old);
}

void ClearBundleIdentifiers()
{
    std::map<std::string, QCFBundle*, std::less<>> old;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        // The map is emptied under the lock and its references released after it.
        old.swap(Identifiers());
    }
    for (auto& entry : old)
    {
        CFRelease(entry.second);
    }
}

void SetMainBundlePath(const char* path)
{
    QCFBundle* old = nullptr;
    {
        std::lock_guard<std::mutex> guard(RegistryLock());
        MainBundlePath() = path ? path : "";
        old = MainBundle();
        // The next CFBundleGetMainBundle rebuilds the main bundle from the new path.
        MainBundle() = nullptr;
    }
    if (old)
    {
        CFRelease(old);
    }
}

}  // namespace Platform

QCFBundle::~QCFBundle()
{
    {
        std::lock_guard<std::mutex> guard(Platform::RegistryLock());
        auto found = Platform::LiveBundles().find(path);
        // The entry is erased only if it still points at this object, so a replacement made while
        // this one was dying keeps its place.
        if (found != Platform::LiveBundles().end() && found->second == this)
        {
            Platform::LiveBundles().erase(found);
        }
    }
    if (handle)
    {
        dlclose(handle);
    }
    if (identifier)
    {
        CFRelease(identifier);
    }
}

extern "C" {

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    if (!bundleURL)
    {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(Platform::RegistryLock());
    // Returns a new reference that the caller releases, or null.
    return Platform::BundleForPath(bundleURL->path);
}

CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef identifier)
{
    if (!identifier)
    {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(Platform::RegistryLock());
    auto found = Platform::Identifiers().find(identifier->text);
    // No retain: the caller gets the reference the registry holds.
    return found == Platform::Identifiers().end() ? nullptr : found->second;
}

CFBundleRef CFBundleGetMainBundle(void)
{
    std::lock_guard<std::mutex> guard(Platform::RegistryLock());
    QCFBundle*& main = Platform::MainBundle();
    if (!main)
    {
        // A set path wins; otherwise the running executable is used.
        std::string path =
            Platform::MainBundlePath().empty() ? Platform::CurrentExecutable() : Platform::MainBundlePath();
        CFURLRef url = Platform::NewFileURL(path, false);
        main = Platform::BundleForPath(url->path);
        if (!main)
        {
            // The main bundle always exists, even when its path names nothing yet.
            main = new QCFBundle(url->path, url->path, false);
            Platform::LiveBundles()[url->path] = main;
        }
        CFRelease(url);
    }
    return main;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    return bundle ? Platform::NewFileURL(bundle->path, bundle->isDirectory) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    return bundle && !bundle->executable.empty() ? Platform::NewFileURL(bundle->executable, false) : nullptr;
}

CFStringRef CFBundleGetIdentifier(CFBundleRef bundle)
{
    if (!bundle)
    {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(bundle->lock);
    return bundle->identifier;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
    if (!bundle)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(bundle->lock);
    if (!bundle->handle && !bundle->executable.empty())
    {
        // Opened only once per load; RTLD_NOW resolves all symbols here, so a failure shows up as
        // a null handle.
        bundle->handle = dlopen(bundle->executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return bundle->handle != nullptr;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle)
{
    if (!bundle)
    {
        return false;
    }
    std::lock_guard<std::mutex> guard(bundle->lock);
    return bundle->handle != nullptr;
}

void CFBundleUnloadExecutable(CFBundleRef bundle)
{
    if (!bundle)
    {
        return;
    }
    std::lock_guard<std::mutex> guard(bundle->lock);
    if (bundle->handle)
    {
        dlclose(bundle->handle);
        bundle->handle = nullptr;
    }
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
    // Loads on demand; CFBundleLoadExecutable takes and releases the bundle lock before it is
    // taken again here.
    if (!bundle || !functionName || !CFBundleLoadExecutable(bundle))
    {
        return nullptr;
    }
    std::lock_guard<std::mutex> guard(bundle->lock);
    return bundle->handle ? dlsym(bundle->handle, functionName->text.c_str()) : nullptr;
}

void* CFBundleGetDataPointerForName(CFBundleRef bundle, CFStringRef symbolName)
{
    return CFBundleGetFunctionPointerForName(bundle, symbolName);
}

int16_t CFBundleOpenBundleResourceMap(CFBundleRef bundle)
{
    // The bundle's path is the resource key, so resources added under that path are what the file
    // holds.
    return bundle ? Platform::OpenResourceFile(bundle->path.c_str()) : -1;
}

void CFBundleCloseBundleResourceMap(CFBundleRef bundle, int16_t refNum)
{
    if (bundle)
    {
        // Closes refNum whatever bundle opened it.
        Platform::CloseResourceFile(refNum);
    }
}

}  // extern "C"
