/*
 * Manages the processes of one plug-in type and keeps per-type settings (sample rate, time code,
 * host values) that it pushes to every listed process and to each new one. New processes get the
 * smallest free positive ID. A small resource cache is filled by name, using the four-character
 * type code, and evicts the least recently used entry. CDSPProcessType adds DSP chip handling
 * through dspGroup: AllocateDSP asks the card for a chip and AttachTypeDSP binds it, ReleaseDSP
 * and ReleaseDSPResources undo this, and sharedListA and sharedListB track chips and manager
 * values shared with the group. The Guarded entry points turn exceptions into status codes for the
 * host.
 */
#include "HostPluginLibrary/Processes/ProcessType.h"

#include <algorithm>
#include <cstring>

#include "HostPluginLibrary/DSPCard/DSPAccessors.h"
#include "HostPluginLibrary/Processes/DSPProcess.h"
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/DSPCard/ProcessDSP.h"
#include "HostPluginLibrary/Utilities/PascalString.h"
#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "Platform/Carbon/Carbon.h"

const uint32_t CProcessType::kPreloadTypes[kResourceCacheSize] = {
    FourCharCode("PgTL"), FourCharCode("MkTL"), FourCharCode("PcTL"), FourCharCode("FrTL"), FourCharCode("HgTL"),
    FourCharCode("DgEQ"), FourCharCode("DgCP"), FourCharCode("DgGT"), FourCharCode("BkCS"), FourCharCode("BkSF")};

CProcessType::CProcessType()
{
    // Settings come from the current group, so processes adopted later start with the group's
    // values; with no group the fixed defaults are used.
    CProcessGroup* current = GetProcessGroup();
    sampleRate = current ? current->GetSampleRate() : 44100;
    timeCodeFormat = current ? current->GetTimeCodeFormat() : 5;
    timeCodeRate = current ? current->GetTimeCodeRate() : 0;
    // Every entry starts with the same tick, so none looks older than another until it is used.
    uint32_t now = TickCount();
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
    // Takes the front each time because RemoveProcess erases it from the list, which would break a
    // range-for; the front is always found, so the loop ends.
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
        // Copies the eight bytes of "Unnamed" including its terminator without consulting
        // maxLength, so out must hold at least 8 bytes.
        std::memcpy(out, "Unnamed", 8);
    }
    return 0;
}

int32_t CProcessType::SetSampleRate(int32_t rate)
{
    // Stored first because AdoptProcess hands sampleRate to processes created later.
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
    // A null info leaves the stored format and rate unchanged, but the null pointer is still
    // broadcast to each process.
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
        // The three formats are set to -100 before the query, so callers see that value whichever
        // code is returned.
        out->formats[0] = out->formats[1] = out->formats[2] = -100;
    }
    int32_t property = 0;
    // Only the return code of the selector-29 query decides the result, not the property value;
    // the base QueryTypeProperty returns 0, giving 0 here.
    return QueryTypeProperty(29, &property) != 0 ? kHostNoStemFormats : 0;
}

int32_t CProcessType::CreateProcess(int32_t* outId)
{
    // The cache is filled with every preload type before the instance is made.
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
    // A failed GetTypeCode yields an empty Pascal string, that is, length byte 0.
    uint32_t code = 0;
    if (GetTypeCode(&code) != 0)
    {
        out[0] = 0;
        return;
    }
    // Builds a Pascal string with the high byte first; for 'swCl' out becomes {4,'s','w','C','l'},
    // so out needs at least five bytes.
    out[0] = 4;
    for (int i = 0; i < 4; ++i)
    {
        out[1 + i] = static_cast<unsigned char>(code >> (24 - 8 * i));
    }
}

namespace {

const uint32_t kUnusedEntry = FourCharCode("----");

// The resource with exactly that name, or null; every other resource looked at is released.
Handle FindNamedResource(uint32_t resourceType, const unsigned char* name)
{
    Str255 found;
    ResID id = 0;
    ResType type = 0;
    // A hit from the named lookup is checked again with EqualPStrings; on a mismatch every
    // resource of the type is scanned from the highest index down, and the first exact match is
    // returned.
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
    // Six zeroed bytes hold the length byte, four characters and a spare.
    unsigned char name[6] = {0};
    GetResourceName(name);
    ResFileRefNum previous = static_cast<ResFileRefNum>(CProcessGroup::UseBundleResourceFile());
    Handle resource = FindNamedResource(resourceType, name);
    if (resource)
    {
        // Detached so the handle no longer belongs to the resource file and can be freed with
        // DisposeHandle below.
        DetachResource(resource);
    }
    // The previous resource file is restored before any return, whether or not the resource was
    // found.
    CProcessGroup::RestoreResourceFile(previous);
    if (!resource)
    {
        return nullptr;
    }
    HLock(resource);
    Size length = GetHandleSize(resource);
    // A negative handle size is treated as empty.
    length = length < 0 ? 0 : length;
    // Zero-filled with two extra bytes, so the copy always ends with two zero bytes beyond size.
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
            // A hit refreshes the tick so this entry is the last one evicted.
            entry.tick = TickCount();
            return {entry.data.get(), entry.size};
        }
    }
    // An unused entry first: the ten preloads all fall within one tick, and taking the least
    // recent entry among equal ticks would have each of them replace the one before.
    SCacheEntry* oldest = nullptr;
    for (SCacheEntry& entry : cache)
    {
        if (entry.type == kUnusedEntry)
        {
            oldest = &entry;
            break;
        }
    }
    // When an unused entry was chosen, the condition never replaces it; otherwise the first entry
    // is taken and then replaced by any entry with a smaller tick.
    for (SCacheEntry& entry : cache)
    {
        if (!oldest || (oldest->type != kUnusedEntry && entry.tick < oldest->tick))
        {
            oldest = &entry;
        }
    }
    // Eviction frees the old buffer, so any pointer an earlier call returned for this entry is no
    // longer valid.
    oldest->data.reset();
    oldest->size = 0;
    oldest->data = LoadNamedResource(resourceType, &oldest->size);
    // The type is recorded even when loading failed, so a missing resource is cached as null with
    // size 0 and is not looked up again until the entry is evicted.
    oldest->type = resourceType;
    oldest->tick = TickCount();
    return {oldest->data.get(), oldest->size};
}

CProcess* CProcessType::FindProcess(int32_t id) const
{
    // IDs are positive, so zero or negative never matches.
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
    // The status code becomes an exception; count stays 0 if the call does not set it.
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
    auto found = std::find(processes.begin(), processes.end(), process);
    if (found != processes.end())
    {
        processes.erase(found);
    }
    // Free runs even when the process was not listed; after this call the caller must not use the
    // pointer.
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
    // Restarts the scan after each bump. For IDs {1,2,4}: 1 is taken, then 2 is taken, then 3 is
    // free, so the result is 3.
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
    // Computed before the process is listed, so its own, not yet assigned ID cannot be counted as
    // taken.
    int32_t id = NextProcessID();
    try
    {
        processes.push_back(process);
    }
    catch (...)
    {
        // Not listed, so nothing else would ever delete it.
        delete process;
        throw;
    }
    // The ID is reported before setup; if setup throws, the process has already been removed, so
    // callers must ignore outId on an exception.
    if (outId)
    {
        *outId = id;
    }
    try
    {
        process->SetOwner(this);
        process->SetTypeIndex(position);
        // The ID is narrowed to int16_t here, while outId keeps the full value.
        process->SetProcessID(static_cast<int16_t>(id));
        process->Initialize();
        process->SetSampleRate(sampleRate);
        process->SetHostLongSetting(hostLongSetting);
    }
    catch (...)
    {
        // On a setup failure the process is notified and then freed and unlisted before the
        // exception goes on.
        process->NotifyProcess();
        RemoveProcess(process);
        throw;
    }
}

namespace {

// Operations the host's DSP manager reaches: no exception leaves them.
template <typename Call>
int32_t Guarded(Call call)
{
    try
    {
        return call();
    }
    catch (...)
    {
        // Guarded reports a CDAEError as kHostUnexpectedException too; only GuardedWithCode passes
        // its code through.
        return kHostUnexpectedException;
    }
}

template <typename Call>
int32_t GuardedWithCode(Call call)
{
    try
    {
        return call();
    }
    catch (const CDAEError& error)
    {
        return error.code;
    }
    catch (...)
    {
        return kHostUnexpectedException;
    }
}

template <typename T>
void RemoveFirst(std::vector<T>* list, T value)
{
    // Tolerates a null list and removes only the first match.
    if (list)
    {
        auto found = std::find(list->begin(), list->end(), value);
        if (found != list->end())
        {
            list->erase(found);
        }
    }
}

template <typename T>
void Store(T* out, T value)
{
    if (out)
    {
        *out = value;
    }
}

IHostUnknown* ProcessPart(CProcess* process)
{
    CDSPProcess* dsp = dynamic_cast<CDSPProcess*>(process);
    // Non-DSP processes give null; the cast goes through IProcess2, the same base
    // DeleteRegisteredProcess passes to the manager.
    return dsp ? static_cast<IProcess2*>(dsp) : nullptr;
}

}  // namespace

int32_t CDSPProcessType::NonDelegatingQueryInterface(const SHostGUID& id, void** out)
{
    // Both interface IDs are answered with the IProcessType2 pointer; all others go to the base
    // class.
    if (DOA::EqualGUIDs(id, kProcessTypeInterfaceID) || DOA::EqualGUIDs(id, kProcessType2InterfaceID))
    {
        return AnswerInterface(static_cast<IProcessType2*>(this), out);
    }
    return DOA::CUnknown::NonDelegatingQueryInterface(id, out);
}

int32_t CDSPProcessType::QueryInterface(const SHostGUID& id, void** out)
{
    // Forwards to the outer unknown so identity and reference counts follow the aggregating
    // object.
    return GetOuterUnknown()->NonDelegatingQueryInterface(id, out);
}

uint32_t CDSPProcessType::AddRef()
{
    return GetOuterUnknown()->NonDelegatingAddRef();
}

uint32_t CDSPProcessType::Release()
{
    return GetOuterUnknown()->NonDelegatingRelease();
}

int32_t CDSPProcessType::GuardedReleaseDSP(CProcessDSP* entry)
{
    return Guarded([&] { return ReleaseDSP(entry); });
}

int32_t CDSPProcessType::GuardedFindOrAddDSP(CProcessDSP** outEntry, int32_t unused)
{
    // The only wrapper that keeps CDAEError codes, so AllocateDSP's error codes reach the caller.
    return GuardedWithCode([&] { return FindOrAddDSP(outEntry, unused); });
}

int32_t CDSPProcessType::GuardedGetTypeName(int32_t maxLength, char* out)
{
    return Guarded([&] { return GetTypeName(maxLength, out); });
}

int32_t CDSPProcessType::GuardedReleaseUnusedDSP(int32_t value)
{
    // Returns 0 without giving anything back when the group reports the value in use (exactly 1).
    return Guarded([&] { return dspGroup && dspGroup->IsDSPInUse(value) == 1 ? 0 : GiveBackDSP(value); });
}

int32_t CDSPProcessType::GuardedGetDSPWithRoom(int32_t* out)
{
    return Guarded([&] {
        if (sharedListB)
        {
            // Reuses the first listed manager value with output room. If HasCountRoom throws, the
            // result becomes kHostUnexpectedException; if no value has room, AddNewDSP requests
            // and lists a new one.
            for (int32_t value : *sharedListB)
            {
                // A DSP-manager value names no chip record this library could read, so only the
                // output count is checked; the manager keeps its DSPs' instruction budgets.
                if (HasCountRoom(value))
                {
                    Store(out, value);
                    return 0;
                }
            }
        }
        return AddNewDSP(out);
    });
}

IProcessGroup* CDSPProcessType::GetGroupInterface()
{
    return dspGroup ? static_cast<IProcessGroup*>(dspGroup) : nullptr;
}

int32_t CDSPProcessType::GetDefaultTypeCode(uint32_t* out)
{
    Store(out, FourCharCode("swDS"));
    return 0;
}

int32_t CDSPProcessType::GuardedGetDSPCodeName(int32_t* outSize, char** outName)
{
    return Guarded([&] { return dspGroup ? dspGroup->GetDSPCodeName(outSize, outName) : kHostDSPTypeIncomplete; });
}

int32_t CDSPProcessType::GuardedGetDSPCodeInfo(int32_t selector, int32_t* out, int32_t count, uint32_t* out2)
{
    return Guarded([&] {
        return dspGroup ? dspGroup->GetDSPCodeInfo(static_cast<int16_t>(selector), out, count, out2)
                        : kHostDSPTypeIncomplete;
    });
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
    if (CDSPProcess* dsp = dynamic_cast<CDSPProcess*>(process))
    {
        // The DSP type is set before AdoptProcess, so it is in place when Initialize runs.
        dsp->SetDSPType(this);
    }
    AdoptProcess(process, outId);
    return 0;
}

int32_t CDSPProcessType::CreateRegisteredProcess(int32_t* outId)
{
    int32_t id = 0;
    // Goes through the base CreateProcess, so resources are preloaded; outId is written even when
    // creation fails.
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
    IHostDSPManager* manager = GetDSPManagerInterface();
    if (!manager)
    {
        return kHostNoDSPManager;
    }
    IHostUnknown* part = ProcessPart(process);
    // Manager results are narrowed to int16_t before they are checked.
    result = static_cast<int16_t>(manager->AddProcess(part));
    if (result != 0)
    {
        return result;
    }
    result = static_cast<int16_t>(manager->StartProcess(part));
    // A failed start is undone in the reverse order: out of the manager, then notified, freed and
    // unlisted.
    if (result != 0 && part)
    {
        manager->RemoveProcess(part);
        process->NotifyProcess();
        RemoveProcess(process);
    }
    return result;
}

int32_t CDSPProcessType::DeleteRegisteredProcess(int32_t id)
{
    CDSPProcess* process = dynamic_cast<CDSPProcess*>(FindProcess(id));
    if (process)
    {
        CProcessDSP* entry = process->GetDSPEntry();
        IHostDSPManager* manager = GetDSPManagerInterface();
        if (!manager)
        {
            throw CDAEError(kHostNoDSPManager);
        }
        // Stopped before removal from the manager, and only then is the chip entry released.
        manager->StopProcess(static_cast<IProcess2*>(process));
        manager->RemoveProcess(static_cast<IProcess2*>(process));
        if (entry)
        {
            // ReleaseDSP does nothing while the entry's use count is above zero, so entries shared
            // with other processes stay.
            ReleaseDSP(entry);
        }
    }
    // Unknown IDs and non-DSP processes skip the manager steps; the base delete returns
    // kHostUnknownProcessID for unknown IDs.
    return CProcessType::DeleteProcess(id);
}

bool CDSPProcessType::IsEntryUnused(CProcessDSP* entry)
{
    return entry && entry->GetUseCount() == 0;
}

int32_t CDSPProcessType::ReleaseDSP(CProcessDSP* entry)
{
    if (!entry || entry->GetUseCount() != 0)
    {
        // An entry still in use counts as success and is left alone.
        return 0;
    }
    if (!dspGroup || !dspEntries || std::find(dspEntries->begin(), dspEntries->end(), entry) == dspEntries->end())
    {
        // Not one of the group's entries: deleting it would free what someone else owns.
        return kHostDSPEntryInError;
    }
    // Chip and value are read first because the entry is deleted before the chip resources are
    // released.
    SHostDSPChip* chip = entry->GetChip();
    const int32_t value = entry->GetAttachedValue();
    const int32_t result = dspGroup->ReleaseDSPEntry(entry);
    RemoveFirst(dspEntries, entry);
    std::unique_ptr<CProcessDSP> owned(entry);
    owned->DetachDSP();
    owned.reset();
    ReleaseDSPResources(chip, value, chip);
    return result;
}

int32_t CDSPProcessType::FindOrAddDSP(CProcessDSP** outEntry, int32_t)
{
    if (dspEntries)
    {
        for (CProcessDSP* entry : *dspEntries)
        {
            // The first entry whose chip has both entry room and instruction room is shared;
            // otherwise a new chip is allocated and the chip and second values are discarded.
            if (HasEntryRoom(entry->GetChip()) && HasInstructionRoom(entry->GetChip()))
            {
                Store(outEntry, entry);
                return 0;
            }
        }
    }
    HostWord chip = 0;
    int32_t second = 0;
    return AllocateDSP(&chip, outEntry, &second);
}

void CDSPProcessType::GetDSPUsage(int16_t* a, int16_t* b, SHostDSPChip*)
{
    Store<int16_t>(a, 0);
    Store<int16_t>(b, 0);
}

void CDSPProcessType::GetOwnUsage(int16_t* a, int16_t* b, SHostDSPChip*)
{
    Store<int16_t>(a, 0);
    Store<int16_t>(b, 0);
}

void CDSPProcessType::GetDSPRequirements(int32_t* r1, int32_t* r2, int32_t* r3, int32_t* r4)
{
    // These four values are passed unchanged to DSPCardOperationA by AllocateDSP.
    Store(r1, 1);
    Store(r2, 1);
    Store(r3, 0);
    Store(r4, 0);
}

void CDSPProcessType::NumberProcessesPerDSP()
{
    int16_t number = 0;
    HostWord previous = 0;
    bool first = true;
    for (CProcess* process : GetProcesses())
    {
        // Numbers runs of equal DSP IDs in list order: IDs [7,7,3,7] give 1,2,1,1. Non-DSP
        // processes still advance the count but get no number.
        number = !first && process->GetDSPID() == previous ? static_cast<int16_t>(number + 1) : 1;
        previous = process->GetDSPID();
        first = false;
        if (CDSPProcess* dsp = dynamic_cast<CDSPProcess*>(process))
        {
            dsp->SetNumberOnDSP(number);
        }
    }
}

int32_t CDSPProcessType::GetCardProperty()
{
    int32_t scratch[10] = {};
    uint32_t second = 0;
    // The first word stays 0 when the query fails, because Guarded discards the error.
    GuardedGetDSPCodeInfo(HasDSP321() ? 29 : 21, scratch, 10, &second);
    return scratch[0];
}

int32_t CDSPProcessType::AllocateDSP(HostWord* outChip, CProcessDSP** outEntry, int32_t* outSecond)
{
    // Outputs are cleared first, so early errors and throws leave them zero or null.
    Store<HostWord>(outChip, 0);
    Store<CProcessDSP*>(outEntry, nullptr);
    Store(outSecond, 0);
    if (!dspGroup)
    {
        throw CDAEError(kHostDSPTypeIncomplete);
    }
    int32_t r[4] = {};
    GetDSPRequirements(&r[0], &r[1], &r[2], &r[3]);
    HostWord chip = 0;
    int32_t second = 0;
    try
    {
        int16_t answer = static_cast<int16_t>(dspGroup->DSPCardOperationA(&chip, &second, r[0], r[1], r[2], r[3]));
        Store(outChip, chip);
        Store(outSecond, second);
        // A nonzero answer is returned as-is, with the chip and second value already reported.
        if (answer != 0)
        {
            return answer;
        }
        if (chip == 0)
        {
            return kHostNoDSPChip;
        }
        // Cleared before the attach, so the catch below can tell whether AttachTypeDSP already
        // gave the chip back.
        chipGivenBack = false;
        return AttachTypeDSP(reinterpret_cast<SHostDSPChip*>(chip), outEntry);
    }
    catch (...)
    {
        // A failed attach gives its chip back itself; the chip goes back once.
        if (chip != 0 && second != 0 && !chipGivenBack)
        {
            dspGroup->DSPCardOperationB(chip, second);
        }
        throw;
    }
}

int32_t CDSPProcessType::AttachTypeDSP(SHostDSPChip* chip, CProcessDSP** outEntry)
{
    CProcessDSP* local = nullptr;
    // A null outEntry is redirected to a local, so the writes below need no checks.
    CProcessDSP** out = outEntry ? outEntry : &local;
    if (!dspGroup || !dspEntries || !sharedListA)
    {
        throw CDAEError(kHostDSPTypeIncomplete);
    }
    for (CProcessDSP* entry : *dspEntries)
    {
        // A chip already bound returns its existing entry and is not added to sharedListA again.
        if (entry->GetChip() == chip)
        {
            *out = entry;
            return 0;
        }
    }
    // Listed before the attach so the group sees the chip while attaching; the catch removes it
    // again.
    sharedListA->push_back(chip);
    CProcessDSP* entry = nullptr;
    try
    {
        const int32_t value = GetChipDriverValue(chip);
        ThrowIfError(static_cast<int16_t>(dspGroup->AttachDSPProcess(chip, &entry, ToHostWord(chip), value)));
        *out = entry;
        ThrowIfError(static_cast<int16_t>(OnDSPAttached(chip, entry)));
        if (const int32_t kind = GetDSPKind())
        {
            // Both addresses start at -1024 for kind 2 and at -1 for other nonzero kinds; kind 0
            // skips this step.
            int16_t first = kind == 2 ? -1024 : -1;
            int16_t second = first;
            ThrowIfError(static_cast<int16_t>(dspGroup->DSPCardOperationC(ToHostWord(chip), value, &first, &second)));
            entry->SetConnectionAddresses(first, second);
        }
        int32_t property = 0;
        QueryTypeProperty(35, &property);
        if (property != 0)
        {
            // Property 1 starts the address at -1024, and other nonzero values start it at 0.
            int16_t address = property == 1 ? -1024 : 0;
            dspGroup->DSPCardOperationE(ToHostWord(chip), value, &address);
            entry->SetConnectionAddress(address);
        }
        return 0;
    }
    catch (...)
    {
        // Rollback order: unlist the chip, unlist the entry (tolerated if never listed), detach
        // ignoring errors, release, delete and clear the output, then give the chip back.
        RemoveFirst(sharedListA, chip);
        if (entry)
        {
            RemoveFirst(dspEntries, entry);
            try
            {
                entry->DetachDSP();
            }
            catch (...)
            {
            }
            dspGroup->ReleaseDSPEntry(entry);
            delete entry;
            *out = nullptr;
        }
        try
        {
            dspGroup->DSPCardOperationB(ToHostWord(chip), GetChipDriverValue(chip));
            // Set only if the give-back did not throw, so AllocateDSP's catch hands the chip back
            // at most once.
            chipGivenBack = true;
        }
        catch (...)
        {
        }
        // Rethrows the original exception, because the inner handlers have finished.
        throw;
    }
}

int32_t CDSPProcessType::AddNewDSP(int32_t* out)
{
    int32_t local = 0;
    int32_t* value = out ? out : &local;
    if (!dspGroup)
    {
        throw CDAEError(kHostDSPTypeIncomplete);
    }
    int32_t result = dspGroup->GetDSPManagerValue(value);
    if (result != 0)
    {
        return result;
    }
    // A zero value from the manager means no chip was available.
    if (*value == 0)
    {
        return kHostNoDSPChip;
    }
    try
    {
        if (!sharedListB)
        {
            throw CDAEError(kHostDSPTypeIncomplete);
        }
        sharedListB->push_back(*value);
        return 0;
    }
    catch (...)
    {
        // If the value cannot be listed, it is handed back to the manager.
        dspGroup->SetDSPManagerValue(*value);
        RemoveFirst(sharedListB, *value);
        throw;
    }
}

bool CDSPProcessType::HasCountRoom(int32_t value)
{
    if (!dspGroup)
    {
        return false;
    }
    int32_t outputs = 0;
    if (const std::vector<CProcessType*>* types = dspGroup->GetProcessTypes())
    {
        for (CProcessType* type : *types)
        {
            // Sums the outputs of every DSP process in every type of the group on this value, then
            // adds this type's own outputs for the process about to join. With capacity 8 and 6 in
            // use, 2 more fit but 3 do not.
            for (CProcess* process : type->GetProcesses())
            {
                CDSPProcess* dsp = dynamic_cast<CDSPProcess*>(process);
                if (dsp && dsp->GetDSPWord() == value)
                {
                    int16_t count = 0;
                    ThrowIfError(static_cast<int16_t>(process->GetNumOutputs(&count)));
                    outputs += count;
                }
            }
        }
    }
    outputs += GetNumOutputsOrThrow();
    return outputs <= dspGroup->GetDSPOutputCapacity(value);
}

bool CDSPProcessType::HasInstructionRoom(SHostDSPChip* chip)
{
    if (!dspGroup)
    {
        return false;
    }
    int16_t a = 0, b = 0, c = 0, d = 0;
    dspGroup->GetDSPUsageTotals(&a, &b, chip);
    GetOwnUsage(&c, &d, chip);
    // The comparison is strict: with 100 instructions per sample, a total of 99 leaves room and
    // 100 does not. This class reports its own usage as zero.
    return dspGroup->GetDSPInstructionsPerSample(chip) > a + b + c + d;
}

int32_t CDSPProcessType::ReleaseDSPResources(SHostDSPChip* chip, int32_t value, SHostDSPChip* chip2)
{
    if (!dspGroup)
    {
        return kHostDSPTypeIncomplete;
    }
    // Runs under the same conditions, a nonzero DSP kind and a nonzero property 35, as the
    // connection-address steps in AttachTypeDSP.
    if (GetDSPKind() != 0)
    {
        // Any failure here returns at once, before the chip is given back.
        if (int32_t result = dspGroup->DSPCardOperationD(ToHostWord(chip), value))
        {
            return result;
        }
    }
    int32_t property = 0;
    QueryTypeProperty(35, &property);
    if (property != 0)
    {
        if (int32_t result = dspGroup->DSPCardOperationF(ToHostWord(chip), value))
        {
            return result;
        }
    }
    int32_t result = dspGroup->DSPCardOperationB(ToHostWord(chip), value);
    SetDSPClientValue(chip2, 0);
    RemoveFirst(sharedListA, chip2);
    return result;
}

int32_t CDSPProcessType::GiveBackDSP(int32_t value)
{
    if (!dspGroup)
    {
        return kHostDSPTypeIncomplete;
    }
    int32_t result = dspGroup->SetDSPManagerValue(value);
    // The value leaves sharedListB only if the group accepted it, so a failed give-back keeps it
    // listed.
    if (result == 0)
    {
        RemoveFirst(sharedListB, value);
    }
    return result;
}
