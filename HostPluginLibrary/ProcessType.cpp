/*
 * Implements the process type: the processes it owns, the settings it stores and forwards, and a
 * ten-slot cache of bundle resources. Creation runs PreloadResources and then the virtual
 * CreateProcessInstance. The DSP form of that builds a process with NewProcess and hands it to
 * AdoptProcess for an id and the stored settings. Deletion finds the process by id, and
 * RemoveProcess frees it. Setters store the value and then Broadcast it, so processes adopted
 * later start from the stored sample rate and host setting. Resource loads make the bundle's
 * resource file current, copy the named resource out, and restore the previous file.
 */
#include "HostPluginLibrary/ProcessType.h"

#include <algorithm>
#include <cstring>

#include "HostPluginLibrary/EntryPoints.h"
#include "HostPluginLibrary/HostFrameworks.h"
#include "HostPluginLibrary/PascalString.h"
#include "HostPluginLibrary/ProcessGroup.h"
#include "Platform/Carbon/Carbon.h"

// One type per cache slot, so a fresh cache can hold all of them at once.
const uint32_t CProcessType::kPreloadTypes[kResourceCacheSize] = {
    FourCharCode("PgTL"), FourCharCode("MkTL"), FourCharCode("PcTL"), FourCharCode("FrTL"), FourCharCode("HgTL"),
    FourCharCode("DgEQ"), FourCharCode("DgCP"), FourCharCode("DgGT"), FourCharCode("BkCS"), FourCharCode("BkSF")};

CProcessType::CProcessType()
{
    CProcessGroup* current = GetProcessGroup();
    // A null group leaves the fixed fallbacks in place of the group's values.
    sampleRate = current ? current->GetSampleRate() : 44100;
    timeCodeFormat = current ? current->GetTimeCodeFormat() : 5;
    timeCodeRate = current ? current->GetTimeCodeRate() : 0;
    uint32_t now = TickCount();
    // Each slot starts with the construction tick.
    for (SCacheEntry& entry : cache)
    {
        entry.tick = now;
    }
}

CProcessType::~CProcessType()
{
    DeleteAllProcesses();
}

void CProcessType::DeleteAllProcesses()
{
    // RemoveProcess erases the front entry on each pass, so the loop ends once the list is empty.
    while (!processes.empty())
    {
        RemoveProcess(processes.front());
    }
}

void CProcessType::SetPosition(int16_t newPosition)
{
    position = newPosition;
    for (CProcess* process : processes)
    {
        process->SetTypeIndex(newPosition);
    }
}

int32_t CProcessType::GetTypeLongInfo(int32_t* out)
{
    if (out)
    {
        *out = 0;
    }
    return 0;
}

int32_t CProcessType::GetTypeName(int32_t /*maxLength*/, char* out)
{
    if (out)
    {
        // Copies the seven letters and their terminator, eight bytes in all.
        std::memcpy(out, "Unnamed", 8);
    }
    return 0;
}

int32_t CProcessType::SetSampleRate(int32_t rate)
{
    // The value is stored before the broadcast so that AdoptProcess also gives it to processes
    // created later.
    sampleRate = rate;
    return Broadcast([rate](CProcess& process) { return process.SetSampleRate(rate); });
}

int32_t CProcessType::SetHostLongSetting(int32_t value)
{
    hostLongSetting = value;
    return Broadcast([value](CProcess& process) { return process.SetHostLongSetting(value); });
}

int32_t CProcessType::SetTimeCodeInfo(SFicTimeCodeInfo* info)
{
    // A null info leaves the stored format and rate unchanged, but it is still passed to every
    // process.
    if (info)
    {
        timeCodeFormat = info->format;
        timeCodeRate = info->rate;
    }
    return Broadcast([info](CProcess& process) { return process.SetTimeCodeInfo(info); });
}

int32_t CProcessType::GetTypeCode(uint32_t* out)
{
    if (out)
    {
        *out = FourCharCode("swCl");
    }
    return 0;
}

int32_t CProcessType::GetStemFormats(SFicPlugInStemFormats* out)
{
    if (out)
    {
        // All three slots get -100 whatever answer follows.
        out->formats[0] = out->formats[1] = out->formats[2] = -100;
    }
    int32_t property = 0;
    // The base QueryTypeProperty always answers 0, so this returns 0. Only an override that
    // returns non-zero for selector 29 makes it report kHostNoStemFormats.
    return QueryTypeProperty(29, &property) != 0 ? kHostNoStemFormats : 0;
}

int32_t CProcessType::CreateProcess(int32_t* outId)
{
    PreloadResources();
    return CreateProcessInstance(outId);
}

int32_t CProcessType::DeleteProcess(int32_t id)
{
    CProcess* process = FindProcess(id);
    if (!process)
    {
        return kHostUnknownProcessID;
    }
    RemoveProcess(process);
    return 0;
}

int32_t CProcessType::GetTypeCodeString(char* out, int32_t* out2)
{
    // Unlike the other getters here, a null output is an error rather than being ignored.
    if (!out || !out2)
    {
        return kHostNullOutput;
    }
    *out = 0;
    *out2 = 0;
    return 0;
}

int32_t CProcessType::GetTypeCodeValue(int32_t* out)
{
    if (!out)
    {
        return kHostNullOutput;
    }
    *out = 0;
    return 0;
}

int32_t CProcessType::QueryTypeCapability(uint32_t, uint32_t, int32_t* out)
{
    // Any pair of codes is answered with 1.
    if (out)
    {
        *out = 1;
    }
    return 0;
}

int32_t CProcessType::BroadcastProcessFlagA(uint8_t flag)
{
    return Broadcast([flag](CProcess& process) { return process.ProcessFlagA(flag); });
}

int32_t CProcessType::BroadcastProcessFlagB(uint8_t flag)
{
    return Broadcast([flag](CProcess& process) { return process.ProcessFlagB(flag); });
}

int32_t CProcessType::GetPosition(int16_t* out)
{
    if (out)
    {
        *out = position;
    }
    return 0;
}

int32_t CProcessType::GetTypeHoldCode(int32_t* out)
{
    if (out)
    {
        *out = holdCode;
    }
    return 0;
}

int32_t CProcessType::QueryTypeProperty(int32_t /*selector*/, int32_t* out)
{
    if (out)
    {
        *out = 0;
    }
    return 0;
}

int32_t CProcessType::SetHostLongPair(int32_t arg, int32_t value)
{
    // Only the value is kept; arg goes to each process but is not stored.
    hostLongPair = value;
    return Broadcast([arg, value](CProcess& process) { return process.SetTypeLongSetting(arg, value); });
}

void CProcessType::PreloadResources()
{
    for (uint32_t type : kPreloadTypes)
    {
        GetCachedResource(type);
    }
}

void CProcessType::GetResourceName(unsigned char* out)
{
    if (!out)
    {
        return;
    }
    uint32_t code = 0;
    // GetTypeCode is virtual, so a derived type's code, such as the DSP type's, names the
    // resource.
    if (GetTypeCode(&code) != 0)
    {
        out[0] = 0;
        return;
    }
    out[0] = 4;
    for (int i = 0; i < 4; ++i)
    {
        // Most significant byte first: a code with bytes b0 b1 b2 b3 from high to low gives {4,
        // b0, b1, b2, b3}.
        out[1 + i] = static_cast<unsigned char>(code >> (24 - 8 * i));
    }
}

namespace {

// The resource with exactly that name, or null; every other resource looked at is released.
Handle FindNamedResource(uint32_t resourceType, const unsigned char* name)
{
    Str255 found;
    ResID id = 0;
    ResType type = 0;
    // The named lookup comes first, and its hit is kept only when GetResInfo reports exactly the
    // same Pascal string.
    Handle resource = Get1NamedResource(resourceType, name);
    if (resource)
    {
        GetResInfo(resource, &id, &type, found);
        if (EqualPStrings(found, name))
        {
            return resource;
        }
        ReleaseResource(resource);
    }
    // Otherwise every resource of the type in the current file is visited from the highest index
    // down, and the first exact match wins.
    for (int16_t index = Count1Resources(resourceType); index >= 1; --index)
    {
        resource = Get1IndResource(resourceType, index);
        if (!resource)
        {
            continue;
        }
        GetResInfo(resource, &id, &type, found);
        if (EqualPStrings(found, name))
        {
            return resource;
        }
        ReleaseResource(resource);
    }
    return nullptr;
}

}  // namespace

std::unique_ptr<uint8_t[]> CProcessType::LoadNamedResource(uint32_t resourceType, size_t* size)
{
    *size = 0;
    // Six bytes: the length, four characters and a spare zero.
    unsigned char name[6] = {0};
    GetResourceName(name);
    // The previous file is restored before either return, so the caller's current resource file is
    // unchanged.
    ResFileRefNum previous = static_cast<ResFileRefNum>(CProcessGroup::UseBundleResourceFile());
    Handle resource = FindNamedResource(resourceType, name);
    if (resource)
    {
        // Detaching frees the handle from the resource file, so DisposeHandle can dispose of it
        // after the switch back.
        DetachResource(resource);
    }
    CProcessGroup::RestoreResourceFile(previous);
    if (!resource)
    {
        return nullptr;
    }
    HLock(resource);
    Size length = GetHandleSize(resource);
    length = length < 0 ? 0 : length;
    // The trailing () zero-fills every byte, including the two past length.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[static_cast<size_t>(length) + 2]());
    if (length > 0)
    {
        std::memcpy(copy.get(), *resource, static_cast<size_t>(length));
    }
    HUnlock(resource);
    DisposeHandle(resource);
    *size = static_cast<size_t>(length);
    return copy;
}

SResourceTable CProcessType::GetCachedResource(uint32_t resourceType)
{
    for (SCacheEntry& entry : cache)
    {
        if (entry.type == resourceType)
        {
            // A hit refreshes the tick, which marks the slot most recently used.
            entry.tick = TickCount();
            return {entry.data.get(), entry.size};
        }
    }
    // On a miss the slot with the smallest tick is replaced. With ticks 100 to 109, the slot
    // holding 100 goes.
    SCacheEntry* oldest = &cache[0];
    for (SCacheEntry& entry : cache)
    {
        if (entry.tick < oldest->tick)
        {
            oldest = &entry;
        }
    }
    oldest->data.reset();
    oldest->size = 0;
    // A failed load is cached as null with size 0, so later requests for that type return null
    // without loading again.
    oldest->data = LoadNamedResource(resourceType, &oldest->size);
    oldest->type = resourceType;
    oldest->tick = TickCount();
    // The table points into the slot and stays valid only until that slot is replaced or the type
    // is destroyed.
    return {oldest->data.get(), oldest->size};
}

CProcess* CProcessType::FindProcess(int32_t id) const
{
    // Ids are handed out from 1, so 0 and negative ids never match.
    if (id <= 0)
    {
        return nullptr;
    }
    for (CProcess* process : processes)
    {
        if (process->GetProcessID() == id)
        {
            return process;
        }
    }
    return nullptr;
}

int16_t CProcessType::GetNumInputsOrThrow()
{
    int16_t count = 0;
    ThrowIfError(static_cast<int16_t>(GetNumInputs(-1, &count)));
    return count;
}

int16_t CProcessType::GetNumOutputsOrThrow()
{
    int16_t count = 0;
    ThrowIfError(static_cast<int16_t>(GetNumOutputs(-1, &count)));
    return count;
}

void CProcessType::RemoveProcess(CProcess* process)
{
    // A process that is not in the list is still freed and released.
    auto found = std::find(processes.begin(), processes.end(), process);
    if (found != processes.end())
    {
        processes.erase(found);
    }
    process->Free();
    IACFUnknown* object = nullptr;
    process->GetProcessInterface(&object);
    if (object)
    {
        // A process published as a host object is released through it (its creator's reference
        // and the one the query added), never deleted here.
        IHostUnknown* unknown = reinterpret_cast<IHostUnknown*>(object);
        unknown->Release();
        unknown->Release();
        return;
    }
    delete process;
}

int32_t CProcessType::NextProcessID() const
{
    // The scan restarts after each hit. With ids 1, 2 and 4 the candidate goes 1, 2, 3, and 3 is
    // returned.
    int32_t candidate = 1;
    for (bool found = true; found;)
    {
        found = false;
        for (CProcess* process : processes)
        {
            if (process->GetProcessID() == candidate)
            {
                ++candidate;
                found = true;
                break;
            }
        }
    }
    return candidate;
}

void CProcessType::AdoptProcess(CProcess* process, int32_t* outId)
{
    int32_t id = NextProcessID();
    // The process joins the list before initialisation, so the failure path's RemoveProcess finds
    // it there.
    processes.push_back(process);
    if (outId)
    {
        *outId = id;
    }
    try
    {
        process->SetOwner(this);
        process->SetTypeIndex(position);
        // The id is narrowed to int16_t.
        process->SetProcessID(static_cast<int16_t>(id));
        process->Initialize();
        process->SetSampleRate(sampleRate);
        process->SetHostLongSetting(hostLongSetting);
    }
    catch (...)
    {
        process->NotifyProcess();
        RemoveProcess(process);
        throw;
    }
}

int32_t CDSPProcessType::GetTypeCode(uint32_t* out)
{
    if (out)
    {
        *out = FourCharCode("swDS");
    }
    return 0;
}

int32_t CDSPProcessType::CreateProcessObject(int32_t* outId)
{
    CProcess* process = NewProcess();
    if (!process)
    {
        return kHostNullObject;
    }
    AdoptProcess(process, outId);
    return 0;
}

int32_t CDSPProcessType::CreateRegisteredProcess(int32_t* outId)
{
    int32_t id = 0;
    // Calls the base directly, because this type's CreateProcess override leads back here. The
    // base preloads and then runs CreateProcessInstance, which here is CreateProcessObject.
    int32_t result = CProcessType::CreateProcess(&id);
    if (outId)
    {
        *outId = id;
    }
    if (result != 0)
    {
        return result;
    }
    CProcess* process = FindProcess(id);
    if (!GetDSPManagerInterface())
    {
        return kHostNoDSPManager;
    }
    // If creation left no findable process, for example an id still 0, nothing is registered and 0
    // is returned.
    result = process ? RegisterProcess(process) : 0;
    if (result != 0 && process)
    {
        // A failed registration undoes the creation, but outId still holds the removed id.
        process->NotifyProcess();
        RemoveProcess(process);
    }
    return result;
}

int32_t CDSPProcessType::DeleteRegisteredProcess(int32_t id)
{
    // An unknown id skips unregistering, and the base deletion then answers kHostUnknownProcessID.
    if (CProcess* process = FindProcess(id))
    {
        if (!GetDSPManagerInterface())
        {
            throw CDAEError(kHostNoDSPManager);
        }
        UnregisterProcess(process);
    }
    return CProcessType::DeleteProcess(id);
}
