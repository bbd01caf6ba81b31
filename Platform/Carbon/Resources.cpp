/*
 * Serves the resource calls from resources registered in memory under string keys. Opening a key
 * gives it a reference number, appends it to the open files and makes it current. A lookup
 * searches either just the current file or the chain of it and every file opened earlier, and
 * takes the first match in the order the resources were added. The match is loaded as a copy of
 * its bytes, marked with the resource bit and recorded by file, type and id, so a repeat lookup
 * returns the same handle. All state sits behind one mutex, and handles are disposed of only after
 * that lock is dropped.
 */
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Carbon/HandleBlock.h"
#include "Platform/Carbon/ResourceRegistry.h"

namespace Platform {
namespace {

// The name is at most 255 characters because AddResource truncates it, so it always fits a Str255.
struct CResource
{
    ResType type;
    ResID id;
    std::string name;
    std::vector<char> data;
};

// Records which open file, type and id a loaded handle came from.
struct CLoaded
{
    int16_t file;
    ResType type;
    ResID id;
};

struct COpenFile
{
    int16_t refNum;
    std::string key;
};

struct CResourceManager
{
    std::mutex lock;
    std::map<std::string, std::vector<CResource>> resources;  // by key, in the order added
    std::vector<COpenFile> files;  // in open order
    // Each handle handed out maps to its origin; GetResInfo, DetachResource and ReleaseResource
    // look handles up here.
    std::map<Handle, CLoaded> loaded;
    // 0 means no file is current.
    int16_t current = 0;
    // The last reference number handed out; the next open starts searching just past it.
    int16_t lastRefNum = 0;

    COpenFile* FindFile(int16_t refNum)
    {
        for (COpenFile& file : files)
        {
            if (file.refNum == refNum)
            {
                return &file;
            }
        }
        return nullptr;
    }

    const std::vector<CResource>* ResourcesOf(int16_t refNum)
    {
        COpenFile* file = FindFile(refNum);
        if (!file)
        {
            return nullptr;
        }
        auto found = resources.find(file->key);
        return found == resources.end() ? nullptr : &found->second;
    }

    // The files a chained look-up searches: the current one, then those opened before it.
    std::vector<int16_t> Chain()
    {
        std::vector<int16_t> chain;
        bool below = false;
        // Walks from newest to oldest and starts collecting at the current file. With files 3, 5,
        // 7 open and 5 current, the chain is 5, 3. If current is 0 or not open, the chain is
        // empty.
        for (auto file = files.rbegin(); file != files.rend(); ++file)
        {
            below = below || file->refNum == current;
            if (below && file->refNum != 0)
            {
                chain.push_back(file->refNum);
            }
        }
        return chain;
    }

    Handle Load(int16_t refNum, const CResource& resource)
    {
        // A record for the same file, type and id returns the existing handle, so a repeated
        // lookup does not copy the bytes again.
        for (auto& entry : loaded)
        {
            if (entry.second.file == refNum && entry.second.type == resource.type && entry.second.id == resource.id)
            {
                return entry.first;
            }
        }
        // NewHandle adds one byte, so a resource with no bytes still gets a valid handle.
        Handle handle = NewHandle(static_cast<Size>(resource.data.size()));
        if (!handle)
        {
            return nullptr;
        }
        if (!resource.data.empty())
        {
            std::memcpy(*handle, resource.data.data(), resource.data.size());
        }
        // The bit makes a caller's DisposeHandle call back into ForgetResourceHandle and drop the
        // record.
        BlockOf(handle)->state |= handleIsResource;
        loaded[handle] = CLoaded{refNum, resource.type, resource.id};
        return handle;
    }

    void Forget(Handle handle)
    {
        auto found = loaded.find(handle);
        if (found != loaded.end())
        {
            // The bit is cleared so that a later DisposeHandle of this handle no longer calls back
            // here.
            BlockOf(handle)->state &= ~handleIsResource;
            loaded.erase(found);
        }
    }
};

CResourceManager& Manager()
{
    // Never deleted, so lookups and disposals made during static teardown still find it.
    static CResourceManager* manager = new CResourceManager();
    return *manager;
}

thread_local OSErr lastResError = noErr;

bool NameEquals(const std::string& name, ConstStr255Param wanted)
{
    // Compares the Pascal length byte first and then the characters, case-sensitively; a null name
    // never matches.
    return wanted && name.size() == wanted[0] && std::memcmp(name.data(), wanted + 1, wanted[0]) == 0;
}

// Finds one resource of a file: by id, by name or by 1-based index among its type.
template <typename Match>
Handle FindIn(CResourceManager& manager, int16_t refNum, ResType type, Match match)
{
    const std::vector<CResource>* resources = manager.ResourcesOf(refNum);
    if (!resources)
    {
        return nullptr;
    }
    // index counts only resources of the wanted type, from 1, so an index match means the position
    // among that type.
    int index = 0;
    for (const CResource& resource : *resources)
    {
        if (resource.type == type && match(resource, ++index))
        {
            return manager.Load(refNum, resource);
        }
    }
    return nullptr;
}

template <typename Match>
Handle FindOne(ResType type, bool chained, Match match)
{
    CResourceManager& manager = Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    // The unchained form looks only at the current file, and finds nothing when that is 0.
    std::vector<int16_t> files = chained ? manager.Chain() : std::vector<int16_t>{manager.current};
    for (int16_t file : files)
    {
        if (Handle handle = FindIn(manager, file, type, match))
        {
            lastResError = noErr;
            return handle;
        }
    }
    lastResError = resNotFound;
    return nullptr;
}

int16_t CountIn(CResourceManager& manager, int16_t refNum, ResType type)
{
    const std::vector<CResource>* resources = manager.ResourcesOf(refNum);
    int16_t count = 0;
    for (size_t i = 0; resources && i < resources->size(); ++i)
    {
        count += (*resources)[i].type == type ? 1 : 0;
    }
    return count;
}

std::vector<ResType> TypesIn(CResourceManager& manager, int16_t refNum)
{
    std::vector<ResType> types;
    const std::vector<CResource>* resources = manager.ResourcesOf(refNum);
    for (size_t i = 0; resources && i < resources->size(); ++i)
    {
        // Types are listed in first-seen order, which is the order Get1IndType indexes.
        ResType type = (*resources)[i].type;
        bool seen = false;
        for (ResType known : types)
        {
            seen = seen || known == type;
        }
        if (!seen)
        {
            types.push_back(type);
        }
    }
    return types;
}

}  // namespace

void AddResource(const char* key, ResType type, ResID id, const char* name, const void* data, size_t size)
{
    CResourceManager& manager = Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    std::vector<CResource>& resources = manager.resources[key ? key : ""];
    // The name is cut to 255 characters. Null data gives an empty resource whatever size says.
    CResource resource{type, id, name ? std::string(name).substr(0, 255) : std::string(),
                       std::vector<char>(static_cast<const char*>(data), static_cast<const char*>(data) + (data ? size : 0))};
    // The same type and id replaces the entry in place and keeps its position; handles already
    // loaded keep their old copied bytes.
    for (CResource& existing : resources)
    {
        if (existing.type == type && existing.id == id)
        {
            existing = resource;
            return;
        }
    }
    resources.push_back(resource);
}

void ClearResources(const char* key)
{
    CResourceManager& manager = Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    if (key)
    {
        // Files open under the key stay open but find nothing, and handles already loaded are
        // kept.
        manager.resources.erase(key);
    }
    else
    {
        manager.resources.clear();
    }
}

int16_t OpenResourceFile(const char* key)
{
    if (!key)
    {
        return -1;
    }
    CResourceManager& manager = Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    // Reference numbers count up and wrap, skipping 0, negative values and numbers in use.
    int16_t refNum = manager.lastRefNum;
    do
    {
        // For example, after 32767 the next number tried is 1; any number still open is skipped.
        refNum = refNum >= 32767 ? 1 : refNum + 1;
    } while (manager.FindFile(refNum));
    manager.lastRefNum = refNum;
    // The same key may be opened more than once; each opening gets its own number and its own
    // loaded handles.
    manager.files.push_back(COpenFile{refNum, key});
    manager.current = refNum;
    return refNum;
}

void CloseResourceFile(int16_t refNum)
{
    CResourceManager& manager = Manager();
    std::vector<Handle> released;
    {
        std::lock_guard<std::mutex> guard(manager.lock);
        auto file = manager.files.begin();
        while (file != manager.files.end() && file->refNum != refNum)
        {
            ++file;
        }
        if (refNum == 0 || file == manager.files.end())
        {
            return;
        }
        // The file opened just before this one, or 0 when this was the first.
        int16_t before = file == manager.files.begin() ? 0 : (file - 1)->refNum;
        manager.files.erase(file);
        if (manager.current == refNum)
        {
            manager.current = before;
        }
        for (auto entry = manager.loaded.begin(); entry != manager.loaded.end();)
        {
            if (entry->second.file == refNum)
            {
                // The record is erased here, so the bit is cleared to keep DisposeHandle from
                // calling back into the manager.
                BlockOf(entry->first)->state &= ~handleIsResource;
                released.push_back(entry->first);
                entry = manager.loaded.erase(entry);
            }
            else
            {
                ++entry;
            }
        }
    }
    // Disposal waits until after the lock is released.
    for (Handle handle : released)
    {
        DisposeHandle(handle);
    }
}

int CountOpenResourceFiles()
{
    CResourceManager& manager = Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    // Number 0 is never added to files, so this count leaves it out.
    return static_cast<int>(manager.files.size());
}

void ForgetResourceHandle(Handle handle)
{
    CResourceManager& manager = Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    manager.Forget(handle);
}

}  // namespace Platform

extern "C" {

ResFileRefNum CurResFile(void)
{
    Platform::CResourceManager& manager = Platform::Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    return manager.current;
}

void UseResFile(ResFileRefNum refNum)
{
    Platform::CResourceManager& manager = Platform::Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    // 0 is accepted as meaning no current file.
    if (refNum == 0 || manager.FindFile(refNum))
    {
        manager.current = refNum;
        Platform::lastResError = noErr;
    }
    else
    {
        Platform::lastResError = resFNotFound;
    }
}

void CloseResFile(ResFileRefNum refNum)
{
    Platform::CloseResourceFile(refNum);
}

OSErr ResError(void)
{
    return Platform::lastResError;
}

Handle Get1Resource(ResType type, ResID id)
{
    return Platform::FindOne(type, false, [id](const Platform::CResource& r, int) { return r.id == id; });
}

Handle Get1NamedResource(ResType type, ConstStr255Param name)
{
    return Platform::FindOne(type, false,
                             [name](const Platform::CResource& r, int) { return Platform::NameEquals(r.name, name); });
}

Handle Get1IndResource(ResType type, int16_t index)
{
    // index is 1-based; 0 or a value past the last resource of the type gives resNotFound.
    return Platform::FindOne(type, false, [index](const Platform::CResource&, int i) { return i == index; });
}

int16_t Count1Resources(ResType type)
{
    Platform::CResourceManager& manager = Platform::Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    return Platform::CountIn(manager, manager.current, type);
}

int16_t Count1Types(void)
{
    Platform::CResourceManager& manager = Platform::Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    return static_cast<int16_t>(Platform::TypesIn(manager, manager.current).size());
}

void Get1IndType(ResType* type, int16_t index)
{
    Platform::CResourceManager& manager = Platform::Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    std::vector<ResType> types = Platform::TypesIn(manager, manager.current);
    if (type)
    {
        *type = index >= 1 && index <= static_cast<int16_t>(types.size()) ? types[index - 1] : 0;
    }
}

Handle GetResource(ResType type, ResID id)
{
    return Platform::FindOne(type, true, [id](const Platform::CResource& r, int) { return r.id == id; });
}

Handle GetNamedResource(ResType type, ConstStr255Param name)
{
    return Platform::FindOne(type, true,
                             [name](const Platform::CResource& r, int) { return Platform::NameEquals(r.name, name); });
}

Handle GetIndResource(ResType type, int16_t index)
{
    // Indexes run over the chain's files one after another.
    Platform::CResourceManager& manager = Platform::Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    // With chain 7, 3 holding 2 and 4 resources of the type, index 5 passes file 7 (left becomes
    // 3) and takes the third of that type in file 3.
    int16_t left = index;
    for (int16_t file : manager.Chain())
    {
        int16_t count = Platform::CountIn(manager, file, type);
        if (left >= 1 && left <= count)
        {
            Handle handle = Platform::FindIn(manager, file, type,
                                             [left](const Platform::CResource&, int i) { return i == left; });
            Platform::lastResError = handle ? noErr : resNotFound;
            return handle;
        }
        left -= count;
    }
    Platform::lastResError = resNotFound;
    return nullptr;
}

int16_t CountResources(ResType type)
{
    Platform::CResourceManager& manager = Platform::Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    int16_t count = 0;
    for (int16_t file : manager.Chain())
    {
        count += Platform::CountIn(manager, file, type);
    }
    return count;
}

void GetResInfo(Handle resource, ResID* id, ResType* type, Str255 name)
{
    Platform::CResourceManager& manager = Platform::Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    auto found = manager.loaded.find(resource);
    if (found == manager.loaded.end())
    {
        Platform::lastResError = resNotFound;
        return;
    }
    const Platform::CLoaded& loaded = found->second;
    if (id)
    {
        *id = loaded.id;
    }
    if (type)
    {
        *type = loaded.type;
    }
    if (name)
    {
        name[0] = 0;
        // The name is read from the registry as it stands now under the file's key; if the entry
        // was cleared, the name comes out empty. The id and type come from the load record.
        const std::vector<Platform::CResource>* resources = manager.ResourcesOf(loaded.file);
        for (size_t i = 0; resources && i < resources->size(); ++i)
        {
            const Platform::CResource& r = (*resources)[i];
            if (r.type == loaded.type && r.id == loaded.id)
            {
                name[0] = static_cast<unsigned char>(r.name.size());
                std::memcpy(name + 1, r.name.data(), r.name.size());
            }
        }
    }
    Platform::lastResError = noErr;
}

void DetachResource(Handle resource)
{
    Platform::CResourceManager& manager = Platform::Manager();
    std::lock_guard<std::mutex> guard(manager.lock);
    bool known = manager.loaded.count(resource) != 0;
    // Forget clears the resource bit, so the caller owns the handle and a later DisposeHandle does
    // not touch the manager.
    manager.Forget(resource);
    Platform::lastResError = known ? noErr : resNotFound;
}

void ReleaseResource(Handle resource)
{
    Platform::CResourceManager& manager = Platform::Manager();
    {
        std::lock_guard<std::mutex> guard(manager.lock);
        if (!manager.loaded.count(resource))
        {
            Platform::lastResError = resNotFound;
            return;
        }
        manager.Forget(resource);
        Platform::lastResError = noErr;
    }
    // The record is already gone and the bit cleared, so disposal outside the lock does not call
    // back.
    DisposeHandle(resource);
}

}  // extern "C"
