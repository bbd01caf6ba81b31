/*
 * Connects the host to the plug-in library. A group owns the list of process types, forwards each
 * host request by type code (and process id) to a type or one process, sends settings to every
 * type, and keeps state shared by the whole bundle: a use count for the bundle's resource map, the
 * shared data server and object, a cached host interface and a host critical section. Initialize
 * must run before anything else, because it builds the type list that AddProcessType and every
 * lookup need. CreateProcess and DeleteProcess bracket the first and last open process with the
 * shared data connection and the open resource map. CDSPProcessGroup adds DSP entry lists that its
 * DSP types share, attaches chips to new entries and releases entries whose use count falls to
 * zero.
 */
#include "HostPluginLibrary/Processes/ProcessGroup.h"

#include <algorithm>
#include <cstring>

#include "HostPluginLibrary/DSPCard/DSPAccessors.h"
#include "HostPluginLibrary/Processes/DSPProcess.h"
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Utilities/PascalString.h"
#include "HostPluginLibrary/DSPCard/ProcessDSP.h"

namespace {

// Process-wide state of the library, one per bundle.
int16_t resourceMapRef = 0;
// Counts nested UseBundleResourceFile calls. The map is opened when the count is 0 or below, and
// closed when RestoreResourceFile takes it back down from 1 or below.
int16_t resourceMapUses = 0;
// The server and object are nonzero only between ConnectSharedData and DisconnectSharedData.
// CreateProcess tests the server to decide whether FicMain and a new connection are needed.
HostWord sharedDataServer = 0;
HostWord sharedDataObject = 0;
// Cached by GetHostInterface. The fetched flag is set before the query, so a failed query leaves a
// null pointer that is not asked for again until the group's destructor clears both.
IHostPlugInInterface* hostInterface = nullptr;
bool hostInterfaceFetched = false;

// GetTypeName answers this type code itself, with the product name, and never looks for a type
// with it.
const uint32_t kProductTypeCode = FourCharCode("????");
// When inOut holds this value on entry, GetProcessDSPInfo takes its short path.
const int32_t kDSPValueQuery = 0x47892354;
// The standard type number that ConnectSharedData passes to FicFindStandardType.
const int16_t kSharedDataType = 57;

}  // namespace

// The shared data handles are namespace-scope, so each new group starts with neither handle set.
// The resource map count and the host interface cache are left as they are.
CProcessGroup::CProcessGroup()
{
    sharedDataServer = 0;
    sharedDataObject = 0;
}

CProcessGroup::~CProcessGroup()
{
    // Types and their processes are deleted first, while shared data, the lock and the libraries
    // still exist. The host interface cache is cleared last, so a later group queries the host
    // again.
    DeleteProcessTypes();
    DisconnectSharedData();
    DeleteHostLock();
    ReleaseDAELibrary();
    ReleaseDSILibrary();
    ReleaseDSPMgrLibrary();
    hostInterface = nullptr;
    hostInterfaceFetched = false;
}

// The order matters. The library is bound first, then the type list is created so that
// AddProcessType (throws while the list is null) works inside CreateProcessTypes, and only then
// are the types sorted and numbered. The result is CreateHostLock's code.
int32_t CProcessGroup::Initialize()
{
    BindDAELibrary();
    try
    {
        // Only CDAEError is swallowed here; any other exception leaves Initialize before the type
        // list exists.
        SelectDSPAccessors();
    }
    catch (const CDAEError&)
    {
        // A host without the card driver runs native processes only; the chip records are then
        // never read.
    }
    processTypes.reset(new std::vector<CProcessType*>());
    CProcessGroupInterface::Initialize();
    CreateProcessTypes();
    // Sorting also numbers the types, so every type has a position before the host can ask for one
    // by index.
    SortProcessTypes();
    return CreateHostLock();
}

IHostPlugInInterface* CProcessGroup::GetHostInterface()
{
    if (!hostInterfaceFetched)
    {
        hostInterfaceFetched = true;
        HostWord answer = 0;
        // The answer word is reinterpreted as the interface pointer only when FicGestalt returns
        // 0; any other result caches null.
        hostInterface = FicGestalt(FourCharCode("pisi"), &answer) == 0
                            ? reinterpret_cast<IHostPlugInInterface*>(answer)
                            : nullptr;
    }
    return hostInterface;
}

int32_t CProcessGroup::CreateHostLock()
{
    // The depth restarts at 0 whenever a new lock is made, even when creation fails.
    hostLockDepth = 0;
    IHostPlugInInterface* host = GetHostInterface();
    // A host that reports no critical-section support gets an error code and no section. When no
    // host interface is found at all, a section is still created.
    if (host && host->GetCriticalSectionSupport() <= 0)
    {
        return kHostNoCriticalSectionSupport;
    }
    HostWord section = 0;
    FicCreateCriticalSection(&section);
    hostLock = section;
    // FicCreateCriticalSection's own result is not read; success is judged only by a nonzero
    // handle.
    return hostLock == 0 ? kHostCriticalSectionFailed : 0;
}

int32_t CProcessGroup::DeleteHostLock()
{
    // Safe to call twice: a handle that is already 0 returns 0 without a host call.
    if (hostLock == 0)
    {
        return 0;
    }
    int32_t result = FicDeleteCriticalSection(hostLock);
    hostLock = 0;
    return result;
}

int32_t CProcessGroup::ConnectSharedData()
{
    HostWord answer = 0;
    // When the gestalt query fails or FicIsAlive is false, nothing is connected and 0 is still
    // returned. Callers tell the two cases apart through IsSharedDataConnected.
    if (FicGestalt(FourCharCode("hsds"), &answer) != 0 || !FicIsAlive())
    {
        return 0;
    }
    FicNewServer(&sharedDataServer);
    HostWord type = 0;
    FicFindStandardType(sharedDataServer, kSharedDataType, &type);
    FicNewObject(sharedDataServer, type, &sharedDataObject);
    return 0;
}

int32_t CProcessGroup::DisconnectSharedData()
{
    // The object is deleted before the server it was made from. Zeroing each handle makes later
    // calls do nothing.
    if (sharedDataObject)
    {
        FicDelete(sharedDataObject);
        sharedDataObject = 0;
    }
    if (sharedDataServer)
    {
        FicDelete(sharedDataServer);
        sharedDataServer = 0;
    }
    return 0;
}

bool CProcessGroup::IsSharedDataConnected()
{
    return sharedDataServer != 0;
}

HostWord CProcessGroup::GetSharedDataServer()
{
    return sharedDataServer;
}

HostWord CProcessGroup::GetSharedDataObject()
{
    return sharedDataObject;
}

void CProcessGroup::SortProcessTypes()
{
    if (processTypes)
    {
        // stable_partition keeps the relative order inside each half. Types A (held back), B, C
        // become B, C, A, and numbering then gives them positions 1, 2, 3.
        std::stable_partition(processTypes->begin(), processTypes->end(),
                              [](CProcessType* type) { return !type->IsHeldBack(); });
    }
    NumberProcessTypes();
}

// Positions start at 1 and follow list order. Each type also gets its back-pointer to the group
// here, so a type is only wired to the group once it has been numbered.
void CProcessGroup::NumberProcessTypes()
{
    if (!processTypes)
    {
        return;
    }
    int16_t position = 1;
    for (CProcessType* type : *processTypes)
    {
        type->SetGroup(this);
        type->SetPosition(position++);
    }
}

void CProcessGroup::DeleteProcessTypes()
{
    if (!processTypes)
    {
        return;
    }
    for (CProcessType* type : *processTypes)
    {
        // A type's processes are deleted before the type itself. Resetting the list afterwards
        // makes later lookups answer null or throw instead of visiting deleted types.
        type->DeleteAllProcesses();
        delete type;
    }
    processTypes.reset();
}

// The throwing lookup used by most per-type and per-process requests: an unknown code raises
// CDAEError(kHostUnknownTypeCode).
CProcessType* CProcessGroup::FindProcessType(uint32_t typeCode)
{
    CProcessType* type = FindProcessTypeIfAny(typeCode);
    if (!type)
    {
        throw CDAEError(kHostUnknownTypeCode);
    }
    return type;
}

// A linear scan in list order. A type whose GetTypeCode fails is skipped, and when two types share
// a code the first one wins.
CProcessType* CProcessGroup::FindProcessTypeIfAny(uint32_t typeCode)
{
    if (!processTypes)
    {
        return nullptr;
    }
    for (CProcessType* type : *processTypes)
    {
        uint32_t code = 0;
        if (type->GetTypeCode(&code) == 0 && code == typeCode)
        {
            return type;
        }
    }
    return nullptr;
}

void CProcessGroup::AddProcessType(CProcessType* type)
{
    // Rejects a null type, and any addition before Initialize has created the list. OnAdded runs
    // before the type enters the list. No position is assigned here; positions come from
    // NumberProcessTypes.
    if (!type || !processTypes)
    {
        throw AddProcessTypeEx();
    }
    type->OnAdded();
    processTypes->push_back(type);
}

// Matches the position stored by NumberProcessTypes (1-based), not the offset in the vector. It
// throws when nothing matches, including when the list does not exist.
CProcessType* CProcessGroup::FindProcessTypeByIndex(int16_t index)
{
    if (processTypes)
    {
        for (CProcessType* type : *processTypes)
        {
            if (type->GetStoredPosition() == index)
            {
                return type;
            }
        }
    }
    throw CDAEError(kHostUnknownTypeCode);
}

CFBundleRef CProcessGroup::GetBundleRef()
{
    return GetPlugInBundleRef();
}

// Returns the resource file that was current before the call, so the caller can pass it to
// RestoreResourceFile. The first use opens the bundle's map and makes it current. Nested uses only
// reselect the map when some other file has become current. For example, two calls take the count
// to 2, and the map closes only on the second Restore.
int16_t CProcessGroup::UseBundleResourceFile()
{
    int16_t current = CurResFile();
    if (resourceMapUses <= 0)
    {
        CFBundleRef bundle = GetBundleRef();
        if (!bundle)
        {
            // Both failure throws leave the count unchanged, so a failed open does not have to be
            // balanced by a Restore.
            throw CDAEError(kHostConditionFailed);
        }
        int16_t map = CFBundleOpenBundleResourceMap(bundle);
        if (map <= 0)
        {
            throw CDAEError(kHostConditionFailed);
        }
        resourceMapRef = map;
        // Resetting to 0 before the increment makes the count exactly 1 after an open, even if it
        // had gone negative.
        resourceMapUses = 0;
        UseResFile(map);
    }
    else if (CurResFile() != resourceMapRef)
    {
        UseResFile(resourceMapRef);
    }
    ++resourceMapUses;
    return current;
}

void CProcessGroup::RestoreResourceFile(int16_t file)
{
    // Post-decrement: a value of 1 or below before the decrement means this was the last use, or
    // an unbalanced one. The count is clamped to 0 and the map is closed.
    int16_t before = resourceMapUses--;
    if (before <= 1)
    {
        resourceMapUses = 0;
        CFBundleRef bundle = GetBundleRef();
        if (!bundle)
        {
            throw CDAEError(kHostConditionFailed);
        }
        if (resourceMapRef != 0)
        {
            CFBundleCloseBundleResourceMap(bundle, resourceMapRef);
            resourceMapRef = 0;
        }
    }
    // The caller's saved file is selected again whether or not the map was closed.
    UseResFile(file);
}

int32_t CProcessGroup::GetResourceMapUseCount()
{
    return resourceMapUses;
}

// The first process, or the first one after the shared data was disconnected, runs FicMain and
// connects shared data. A nonzero FicMain result is returned as it is, before anything else
// changes.
int32_t CProcessGroup::CreateProcess(uint32_t t, int32_t* outProcessId)
{
    if (!sharedDataServer)
    {
        int16_t result = FicMain();
        if (result != 0)
        {
            return result;
        }
        ConnectSharedData();
    }
    if (openProcessCount == 0)
    {
        // The map is opened once for the life of the open processes. The previous file is selected
        // again straight away, so the map stays open (count 1) without remaining current.
        savedResourceFile = UseBundleResourceFile();
        UseResFile(savedResourceFile);
    }
    // The base records the request before the type does. An unknown code makes FindProcessType
    // throw, and that throw is caught below.
    CProcessGroupInterface::CreateProcess(t, outProcessId);
    int32_t result;
    try
    {
        result = FindProcessType(t)->CreateProcess(outProcessId);
    }
    catch (...)
    {
        // When no other process is open, the connection and the map opened for this call are
        // undone before the exception continues. Existing processes keep both.
        if (openProcessCount == 0)
        {
            DisconnectSharedData();
            RestoreResourceFile(savedResourceFile);
        }
        throw;
    }
    if (result == 0)
    {
        // Only a successful creation counts, so the count matches the processes that DeleteProcess
        // will later remove.
        ++openProcessCount;
        return 0;
    }
    if (openProcessCount == 0)
    {
        DisconnectSharedData();
        RestoreResourceFile(savedResourceFile);
    }
    return result;
}

int32_t CProcessGroup::DeleteProcess(uint32_t t, int32_t p)
{
    // An unknown type code throws here, before the count changes.
    CProcessType* type = FindProcessType(t);
    int32_t result = type->DeleteProcess(p);
    // The count drops even when the type's DeleteProcess reports an error. When it reaches zero,
    // shared data is disconnected and the resource map opened by the first CreateProcess is
    // closed.
    if (--openProcessCount <= 0)
    {
        // A host that deletes more than it created never drives the count below 0.
        openProcessCount = 0;
        DisconnectSharedData();
        RestoreResourceFile(savedResourceFile);
    }
    return result;
}

// Every type with a matching hold code that is not yet enabled gets enabled. The list is sorted
// and numbered again only when something changed. It always returns 0, including when no type
// matches.
int32_t CProcessGroup::EnableProcessType(int32_t holdCode)
{
    bool changed = false;
    if (processTypes)
    {
        for (CProcessType* type : *processTypes)
        {
            if (type->GetHoldCode() == holdCode && !type->IsEnabled())
            {
                type->Enable();
                changed = true;
            }
        }
    }
    if (changed)
    {
        SortProcessTypes();
    }
    return 0;
}

int32_t CProcessGroup::GetNumProcessTypes(int16_t* out)
{
    int16_t count = 0;
    if (processTypes)
    {
        for (CProcessType* type : *processTypes)
        {
            // Counts only types that are not held back. After sorting these sit at the front, so
            // positions 1..count are the types counted here.
            count += type->IsHeldBack() ? 0 : 1;
        }
    }
    if (out)
    {
        *out = count;
    }
    return 0;
}

int32_t CProcessGroup::EnterHostLock()
{
    // The depth counts entries even when no lock exists. The new depth is returned, so 1 means the
    // outermost entry.
    if (hostLock)
    {
        FicEnterCriticalSection(hostLock);
    }
    return ++hostLockDepth;
}

int32_t CProcessGroup::TryEnterHostLock()
{
    IHostPlugInInterface* host = GetHostInterface();
    // Answers 1 only when a lock exists, the host supports critical sections and the try succeeds.
    // Any other case answers 0 without touching the depth.
    if (!hostLock || !host || host->GetCriticalSectionSupport() <= 0 || !host->TryEnterCriticalSection(hostLock))
    {
        return 0;
    }
    ++hostLockDepth;
    return 1;
}

int32_t CProcessGroup::LeaveHostLock()
{
    // The depth falls before the section is left. The value returned is the depth after leaving.
    int32_t depth = --hostLockDepth;
    if (hostLock)
    {
        FicLeaveCriticalSection(hostLock);
    }
    return depth;
}

// Per-type requests.

int32_t CProcessGroup::GetTypeLongInfo(uint32_t t, int32_t* out)
{
    return FindProcessType(t)->GetTypeLongInfo(out);
}

int32_t CProcessGroup::GetTypeName(uint32_t t, int32_t maxLength, char* out)
{
    if (t == kProductTypeCode)
    {
        // The product name is written as a length-limited byte string into the caller's char
        // buffer.
        return GetProductName(reinterpret_cast<unsigned char*>(out), maxLength);
    }
    return FindProcessType(t)->GetTypeName(maxLength, out);
}

int32_t CProcessGroup::GetNumInputs(uint32_t t, int32_t stem, int16_t* out)
{
    return FindProcessType(t)->GetNumInputs(stem, out);
}

int32_t CProcessGroup::GetNumOutputs(uint32_t t, int32_t stem, int16_t* out)
{
    return FindProcessType(t)->GetNumOutputs(stem, out);
}

int32_t CProcessGroup::GetStemFormats(uint32_t t, int32_t, SFicPlugInStemFormats* out)
{
    return FindProcessType(t)->GetStemFormats(out);
}

int32_t CProcessGroup::TypeEvent(uint32_t t, int32_t arg, EventRecord* event)
{
    return FindProcessType(t)->TypeEvent(arg, event);
}

int32_t CProcessGroup::GetTypeShortInfo(uint32_t t, int16_t* out)
{
    // Called only for its throw: the base answer is given only for a type code that exists.
    FindProcessType(t);
    return CProcessGroupInterface::GetTypeShortInfo(t, out);
}

int32_t CProcessGroup::GetTypeCodeString(uint32_t t, int32_t, char* out, int32_t* out2)
{
    return FindProcessType(t)->GetTypeCodeString(out, out2);
}

int32_t CProcessGroup::GetTypeCodeValue(uint32_t t, int32_t, int32_t* out)
{
    return FindProcessType(t)->GetTypeCodeValue(out);
}

int32_t CProcessGroup::QueryTypeCapability(uint32_t t, int32_t, uint32_t a, uint32_t b, int32_t* out)
{
    return FindProcessType(t)->QueryTypeCapability(a, b, out);
}

int32_t CProcessGroup::QueryTypeProperty21(uint32_t t, int32_t, uint32_t* out)
{
    return FindProcessType(t)->QueryTypeProperty21(reinterpret_cast<int32_t*>(out));
}

int32_t CProcessGroup::GetTypeHoldCode(uint32_t t, int32_t* out)
{
    return FindProcessType(t)->GetTypeHoldCode(out);
}

int32_t CProcessGroup::QueryTypeProperty(uint32_t t, int32_t selector, int32_t* inOut)
{
    // Unlike the other per-type requests, an unknown code returns kHostUnknownTypeCode instead of
    // throwing.
    CProcessType* type = FindProcessTypeIfAny(t);
    return type ? type->QueryTypeProperty(selector, inOut) : kHostUnknownTypeCode;
}

int32_t CProcessGroup::TypeShortQuery(uint32_t t, int32_t, int32_t a, int32_t b, int16_t* out)
{
    return FindProcessType(t)->TypeShortQuery(a, b, out);
}

int32_t CProcessGroup::GetStemName(uint32_t t, int32_t stem, int32_t kind, uint8_t* outName)
{
    CProcessType* type = FindProcessType(t);
    // The stem number is used as the process id. The process's own answer wins whenever it is 0,
    // or when the request cannot use the fallback below.
    int32_t result = type->WithProcess(stem, [&](CProcess& process) { return process.GetStemName(kind, outName); });
    if (result == 0 || kind != 2 || !outName)
    {
        return result;
    }
    int16_t inputs = 0;
    int16_t outputs = 0;
    // The fallback applies only to kind 2 and to a type whose stem has exactly two inputs and two
    // outputs.
    if (type->GetNumInputs(stem, &inputs) == 0 && type->GetNumOutputs(stem, &outputs) == 0 && inputs == 2 &&
        outputs == 2)
    {
        static const char kStereo[] = "stereo mode";
        // Writes a 32-byte Pascal string. sizeof kStereo is 12 with its terminator, so the length
        // byte is 11, 11 characters follow, and memset clears 32 - 12 = 20 bytes starting at
        // offset 12.
        outName[0] = static_cast<uint8_t>(sizeof kStereo - 1);
        std::memcpy(outName + 1, kStereo, sizeof kStereo - 1);
        std::memset(outName + sizeof kStereo, 0, 32 - sizeof kStereo);
        return 0;
    }
    return result;
}

// Broadcasts.

int32_t CProcessGroup::SetSampleRate(int32_t rate)
{
    // The group's own record is updated before every type is told the new rate.
    CProcessGroupInterface::SetSampleRate(rate);
    return EveryType([rate](CProcessType& type) { return type.SetSampleRate(rate); });
}

int32_t CProcessGroup::SetHostLongSetting(int32_t value)
{
    return EveryType([value](CProcessType& type) { return type.SetHostLongSetting(value); });
}

int32_t CProcessGroup::SetTimeCodeInfo(SFicTimeCodeInfo* info)
{
    // As with the sample rate, the base keeps its copy before the types receive the same pointer.
    CProcessGroupInterface::SetTimeCodeInfo(info);
    return EveryType([info](CProcessType& type) { return type.SetTimeCodeInfo(info); });
}

int32_t CProcessGroup::NotifyTypesA()
{
    return EveryType([](CProcessType& type) { return type.NotifyA(); });
}

int32_t CProcessGroup::NotifyTypesB()
{
    return EveryType([](CProcessType& type) { return type.NotifyB(); });
}

int32_t CProcessGroup::BroadcastProcessFlagA(uint8_t flag)
{
    return EveryType([flag](CProcessType& type) { return type.BroadcastProcessFlagA(flag); });
}

int32_t CProcessGroup::BroadcastProcessFlagB(uint8_t flag)
{
    return EveryType([flag](CProcessType& type) { return type.BroadcastProcessFlagB(flag); });
}

int32_t CProcessGroup::SetHostLongPair(int32_t arg, int32_t value)
{
    CProcessGroupInterface::SetHostLongPair(arg, value);
    // The pair is recorded by the base and then passed unchanged to every type.
    return EveryType([arg, value](CProcessType& type) { return type.SetHostLongPair(arg, value); });
}

// Per-process requests: the type by code, then the process by id.

#define QUARN_ROUTE(call) return Route(t, p, [&](CProcess& process) { return process.call; })

// Each routed request passes the host's arguments unchanged to the CProcess method named in the
// call, picking the process by type code t and process id p through Route.
int32_t CProcessGroup::DrawView(uint32_t t, int32_t p, Rect* update) { QUARN_ROUTE(DrawView(update)); }
int32_t CProcessGroup::ViewMouseDown(uint32_t t, int32_t p, EventRecord* event) { QUARN_ROUTE(ViewMouseDown(event)); }
int32_t CProcessGroup::ViewKeyDown(uint32_t t, int32_t p, EventRecord* event, uint8_t* handled)
{
    QUARN_ROUTE(ViewKeyDown(event, handled));
}
int32_t CProcessGroup::ProcessIdle(uint32_t t, int32_t p, EventRecord* event) { QUARN_ROUTE(ProcessIdle(event)); }
int32_t CProcessGroup::GetViewRect(uint32_t t, int32_t p, Rect* out)
{
    // The base result is discarded; the process's answer is what the host receives.
    CProcessGroupInterface::GetViewRect(t, p, out);
    QUARN_ROUTE(GetViewRect(out));
}
int32_t CProcessGroup::SetViewPort(uint32_t t, int32_t p, GrafPtr port)
{
    CProcessGroupInterface::SetViewPort(t, p, port);
    QUARN_ROUTE(SetViewPort(port));
}
int32_t CProcessGroup::SetViewOrigin(uint32_t t, int32_t p, Point origin)
{
    CProcessGroupInterface::SetViewOrigin(t, p, origin);
    QUARN_ROUTE(SetViewOrigin(origin));
}
int32_t CProcessGroup::ActivateView(uint32_t t, int32_t p) { QUARN_ROUTE(ActivateView()); }
int32_t CProcessGroup::DeactivateView(uint32_t t, int32_t p) { QUARN_ROUTE(DeactivateView()); }
int32_t CProcessGroup::NotifyProcess(uint32_t t, int32_t p) { QUARN_ROUTE(NotifyProcess()); }
int32_t CProcessGroup::SetNumInputs(uint32_t t, int32_t p, int16_t count) { QUARN_ROUTE(SetNumInputs(count)); }
int32_t CProcessGroup::SetNumOutputs(uint32_t t, int32_t p, int16_t count) { QUARN_ROUTE(SetNumOutputs(count)); }
int32_t CProcessGroup::IsInputConnected(uint32_t t, int32_t p, int32_t port, uint8_t* out)
{
    QUARN_ROUTE(IsInputConnected(port, out));
}
int32_t CProcessGroup::CanConnectOutput(uint32_t t, int32_t p, int32_t port, uint8_t* out)
{
    QUARN_ROUTE(CanConnectOutput(port, out));
}
int32_t CProcessGroup::IsOutputConnected(uint32_t t, int32_t p, int32_t port, uint8_t* out)
{
    QUARN_ROUTE(IsOutputConnected(port, out));
}
int32_t CProcessGroup::ConnectInput(uint32_t t, int32_t p, int32_t port, HostWord buffer)
{
    QUARN_ROUTE(ConnectInput(port, buffer));
}
int32_t CProcessGroup::ConnectOutput(uint32_t t, int32_t p, int32_t port, HostWord buffer)
{
    QUARN_ROUTE(ConnectOutput(port, buffer));
}
int32_t CProcessGroup::DisconnectInput(uint32_t t, int32_t p, int32_t port) { QUARN_ROUTE(DisconnectInput(port)); }
int32_t CProcessGroup::DisconnectOutput(uint32_t t, int32_t p, int32_t port) { QUARN_ROUTE(DisconnectOutput(port)); }

// Has two modes. When inOut holds kDSPValueQuery, it is overwritten with the process's DSP info if
// that process exists, left alone if it does not, and 0 is returned in both cases. Otherwise both
// outputs are zeroed first and only out receives the DSP info, so inOut always comes back 0.
int32_t CProcessGroup::GetProcessDSPInfo(int32_t* out, int32_t* inOut, uint32_t t, int32_t p, int32_t)
{
    CProcessType* type = FindProcessType(t);
    // The lookup of the type still throws for an unknown code in both modes.
    if (inOut && *inOut == kDSPValueQuery)
    {
        if (CProcess* process = type->FindProcess(p))
        {
            *inOut = process->GetProcessDSPInfo();
        }
        return 0;
    }
    if (out)
    {
        *out = 0;
    }
    if (inOut)
    {
        *inOut = 0;
    }
    return type->WithProcess(p, [&](CProcess& process) {
        if (out)
        {
            *out = process.GetProcessDSPInfo();
        }
        return 0;
    });
}

int32_t CProcessGroup::GetProcessDSPInfoAlias(int32_t* out, int32_t* inOut, uint32_t t, int32_t p, int32_t arg)
{
    // Forwards every argument, including the unused last one, to the same two-mode logic.
    return GetProcessDSPInfo(out, inOut, t, p, arg);
}

int32_t CProcessGroup::GetNumControls(uint32_t t, int32_t p, int16_t* out) { QUARN_ROUTE(GetNumControls(out)); }
int32_t CProcessGroup::GetBypassControlIndex(uint32_t t, int32_t p, int32_t* out)
{
    QUARN_ROUTE(GetBypassControlIndex(out));
}
int32_t CProcessGroup::IsControlAutomatable(uint32_t t, int32_t p, int32_t control, int16_t* out)
{
    QUARN_ROUTE(IsControlAutomatable(control, out));
}
int32_t CProcessGroup::GetControlNumSteps(uint32_t t, int32_t p, int32_t control, int32_t* out)
{
    QUARN_ROUTE(GetControlNumSteps(control, out));
}
int32_t CProcessGroup::GetControlName(uint32_t t, int32_t p, int32_t control, char* out)
{
    QUARN_ROUTE(GetControlName(control, out));
}
int32_t CProcessGroup::GetControlNameOfLength(uint32_t t, int32_t p, int32_t control, char* out, int32_t maxLength,
                                              uint32_t context, int16_t* outLength)
{
    QUARN_ROUTE(GetControlNameOfLength(control, out, maxLength, context, outLength));
}
int32_t CProcessGroup::GetControlValue(uint32_t t, int32_t p, int32_t control, int32_t* out)
{
    QUARN_ROUTE(GetControlValue(control, out));
}
int32_t CProcessGroup::PostControlValue(uint32_t t, int32_t p, int32_t control, int32_t value)
{
    QUARN_ROUTE(PostControlValue(control, value));
}
int32_t CProcessGroup::SetControlTimeRamp(uint32_t t, int32_t p, int32_t control, SFicAutoTimeRampData* ramp)
{
    QUARN_ROUTE(SetControlTimeRamp(control, ramp));
}
int32_t CProcessGroup::GetTDMAutomationElements(uint32_t t, int32_t p, int32_t control, SFicTDMAutoElem*** out)
{
    QUARN_ROUTE(GetTDMAutomationElements(control, out));
}
int32_t CProcessGroup::GetControlAutomationData(uint32_t t, int32_t p, int32_t control, void** out)
{
    QUARN_ROUTE(GetControlAutomationData(control, out));
}
int32_t CProcessGroup::GetControlPageCount(uint32_t t, int32_t p, uint32_t table, int16_t slots)
{
    QUARN_ROUTE(GetControlPageCount(table, slots));
}
int32_t CProcessGroup::GetControlPageEntry(uint32_t t, int32_t p, uint32_t table, int16_t slots, int16_t page,
                                           int16_t slot)
{
    QUARN_ROUTE(GetControlPageEntry(table, slots, page, slot));
}
int32_t CProcessGroup::HasControlPageTable(uint32_t t, int32_t p, uint32_t table, int16_t slots)
{
    QUARN_ROUTE(HasControlPageTable(table, slots));
}
// The host's byte is reduced to a bool, so any nonzero value means bypassed.
int32_t CProcessGroup::SetBypass(uint32_t t, int32_t p, int32_t arg, uint8_t bypassed)
{
    QUARN_ROUTE(SetBypass(arg, bypassed != 0));
}
int32_t CProcessGroup::GetBypass(uint32_t t, int32_t p, int32_t arg, uint8_t* out) { QUARN_ROUTE(GetBypass(arg, out)); }
int32_t CProcessGroup::SetProcessFlag(uint32_t t, int32_t p, int32_t arg, uint8_t flag)
{
    QUARN_ROUTE(SetProcessFlag(arg, flag));
}
int32_t CProcessGroup::GetProcessFlag(uint32_t t, int32_t p, int32_t arg, uint8_t* out)
{
    QUARN_ROUTE(GetProcessFlag(arg, out));
}
int32_t CProcessGroup::GetProcessProperty(uint32_t t, int32_t p, uint32_t selector, uint32_t* out)
{
    QUARN_ROUTE(GetProcessProperty(selector, out));
}
int32_t CProcessGroup::GetNumMeters(uint32_t t, int32_t p, int32_t* out) { QUARN_ROUTE(GetNumMeters(out)); }
int32_t CProcessGroup::GetMeterValue(uint32_t t, int32_t p, int32_t meter, int32_t* out)
{
    QUARN_ROUTE(GetMeterValue(meter, out));
}
int32_t CProcessGroup::MeterTextQuery(uint32_t t, int32_t p, int32_t meter, char* out)
{
    QUARN_ROUTE(MeterTextQuery(meter, out));
}
int32_t CProcessGroup::GetMeterType(uint32_t t, int32_t p, int32_t meter, char* out)
{
    QUARN_ROUTE(GetMeterType(meter, out));
}
int32_t CProcessGroup::CountMetersOfType(uint32_t t, int32_t p, char type, int32_t* out)
{
    QUARN_ROUTE(CountMetersOfType(type, out));
}
int32_t CProcessGroup::FindMeterOfType(uint32_t t, int32_t p, char type, int32_t n, int32_t* outIndex)
{
    QUARN_ROUTE(FindMeterOfType(type, n, outIndex));
}
int32_t CProcessGroup::GetClipIndicator(uint32_t t, int32_t p, uint8_t* out) { QUARN_ROUTE(GetClipIndicator(out)); }
int32_t CProcessGroup::ClearClipIndicators(uint32_t t, int32_t p) { QUARN_ROUTE(ClearClipIndicators()); }
int32_t CProcessGroup::ProcessQueryA(uint32_t t, int32_t p, int32_t a, int32_t b, uint8_t c)
{
    QUARN_ROUTE(ProcessQueryA(a, b, c));
}
int32_t CProcessGroup::ProcessQueryB(uint32_t t, int32_t p, uint8_t* out) { QUARN_ROUTE(ProcessQueryB(out)); }
int32_t CProcessGroup::ProcessQueryC(uint32_t t, int32_t p, int32_t a, void* b, uint8_t* out)
{
    QUARN_ROUTE(ProcessQueryC(a, b, out));
}
int32_t CProcessGroup::ProcessQueryD(uint32_t t, int32_t p) { QUARN_ROUTE(ProcessQueryD()); }
int32_t CProcessGroup::ProcessQueryE(uint32_t t, int32_t p, int32_t a, int32_t b) { QUARN_ROUTE(ProcessQueryE(a, b)); }
int32_t CProcessGroup::GetNumChunks(uint32_t t, int32_t p, int32_t* out) { QUARN_ROUTE(GetNumChunks(out)); }
int32_t CProcessGroup::GetChunkID(uint32_t t, int32_t p, int32_t index, uint32_t* outId)
{
    QUARN_ROUTE(GetChunkID(index, outId));
}
int32_t CProcessGroup::GetChunkName(uint32_t t, int32_t p, uint32_t id, uint8_t* outName)
{
    QUARN_ROUTE(GetChunkName(id, outName));
}
int32_t CProcessGroup::GetChunkSize(uint32_t t, int32_t p, uint32_t id, int32_t* outSize)
{
    QUARN_ROUTE(GetChunkSize(id, outSize));
}
int32_t CProcessGroup::GetChunk(uint32_t t, int32_t p, uint32_t id, SFicPlugInChunk* chunk)
{
    QUARN_ROUTE(GetChunk(id, chunk));
}
int32_t CProcessGroup::SetChunk(uint32_t t, int32_t p, uint32_t id, SFicPlugInChunk* chunk)
{
    QUARN_ROUTE(SetChunk(id, chunk));
}
int32_t CProcessGroup::CompareChunk(uint32_t t, int32_t p, SFicPlugInChunk* chunk, uint8_t* outEqual)
{
    QUARN_ROUTE(CompareChunk(chunk, outEqual));
}
int32_t CProcessGroup::ProcessTextQuery(uint32_t t, int32_t p, char* out) { QUARN_ROUTE(ProcessTextQuery(out)); }
int32_t CProcessGroup::ProcessPointerQuery(uint32_t t, int32_t p, void* arg) { QUARN_ROUTE(ProcessPointerQuery(arg)); }
int32_t CProcessGroup::GetProcessCount(uint32_t t, int32_t p, int32_t* out) { QUARN_ROUTE(GetProcessCount(out)); }
int32_t CProcessGroup::SetProcessByte(uint32_t t, int32_t p, int32_t arg, uint8_t value)
{
    QUARN_ROUTE(SetProcessByte(arg, value));
}
int32_t CProcessGroup::GetLatencyShort(uint32_t t, int32_t p, int16_t* out) { QUARN_ROUTE(GetLatencyShort(out)); }
int32_t CProcessGroup::GetLatency(uint32_t t, int32_t p, int32_t* out) { QUARN_ROUTE(GetLatency(out)); }
int32_t CProcessGroup::GetParameterTextA(uint32_t t, int32_t p, int16_t a, int16_t b, char* out)
{
    // The text buffer is handed to the process's GetStreamFormat, which the base class answers
    // with 0 without writing.
    QUARN_ROUTE(GetStreamFormat(a, b, out));
}
int32_t CProcessGroup::GetParameterTextB(uint32_t t, int32_t p, int16_t a, int16_t b, char* out)
{
    // The buffer reaches CheckStreamFormat as a read-only pointer.
    QUARN_ROUTE(CheckStreamFormat(a, b, out));
}
int32_t CProcessGroup::ParameterSpecQueryA(uint32_t t, int32_t p, int16_t a, int16_t b, int16_t c, int16_t* out)
{
    QUARN_ROUTE(ParameterSpecQueryA(a, b, c, out));
}
int32_t CProcessGroup::ParameterSpecQueryB(uint32_t t, int32_t p, int16_t a, int16_t b, int16_t c, int16_t d,
                                           char* out)
{
    QUARN_ROUTE(ParameterSpecQueryB(a, b, c, d, out));
}
int32_t CProcessGroup::ProcessErrorQuery(uint32_t t, int32_t p) { QUARN_ROUTE(ProcessErrorQuery()); }
int32_t CProcessGroup::ProcessLongPair(uint32_t t, int32_t p, int32_t a, int32_t b) { QUARN_ROUTE(ProcessLongPair(a, b)); }
int32_t CProcessGroup::ProcessShortLongQuery(uint32_t t, int32_t p, int16_t a, int32_t b, int32_t* out)
{
    QUARN_ROUTE(ProcessShortLongQuery(a, b, out));
}
int32_t CProcessGroup::ProcessLongQueryA(uint32_t t, int32_t p, int32_t* out) { QUARN_ROUTE(ProcessLongQueryA(out)); }
int32_t CProcessGroup::ProcessLongQueryB(uint32_t t, int32_t p, int32_t* out) { QUARN_ROUTE(ProcessLongQueryB(out)); }
int32_t CProcessGroup::PostControlValueDelta(uint32_t t, int32_t p, int32_t control, int32_t delta)
{
    QUARN_ROUTE(PostControlValueDelta(control, delta));
}
int32_t CProcessGroup::GetControlInfoA(uint32_t t, int32_t p, int32_t control, int32_t* out)
{
    QUARN_ROUTE(GetControlInfoA(control, out));
}
int32_t CProcessGroup::GetProcessPointer(uint32_t t, int32_t p, void** out) { QUARN_ROUTE(GetProcessPointer(out)); }
int32_t CProcessGroup::GetControlPointer(uint32_t t, int32_t p, int32_t control, void** out)
{
    QUARN_ROUTE(GetControlPointer(control, out));
}
int32_t CProcessGroup::IsControlContinuous(uint32_t t, int32_t p, int32_t control, int32_t* out)
{
    QUARN_ROUTE(IsControlContinuous(control, out));
}
int32_t CProcessGroup::GetControlInfoB(uint32_t t, int32_t p, int32_t control, int32_t* out)
{
    QUARN_ROUTE(GetControlInfoB(control, out));
}
int32_t CProcessGroup::GetControlValueString(uint32_t t, int32_t p, int32_t control, int32_t value, char* out,
                                             int32_t maxLength)
{
    QUARN_ROUTE(GetControlValueString(control, value, out, maxLength));
}
int32_t CProcessGroup::GetControlHighlight(uint32_t t, int32_t p, int32_t control, int16_t* a, int16_t* b)
{
    QUARN_ROUTE(GetControlHighlight(control, a, b));
}
int32_t CProcessGroup::SetControlHighlight(uint32_t t, int32_t p, int32_t control, int16_t a, int16_t b)
{
    QUARN_ROUTE(SetControlHighlight(control, a, b));
}
int32_t CProcessGroup::SetControlValue(uint32_t t, int32_t p, int32_t control, int32_t value)
{
    QUARN_ROUTE(SetControlValue(control, value));
}
int32_t CProcessGroup::SetControlValueDelta(uint32_t t, int32_t p, int32_t control, int32_t delta)
{
    QUARN_ROUTE(SetControlValueDelta(control, delta));
}
int32_t CProcessGroup::GetControlAtPoint(uint32_t t, int32_t p, Point where, int32_t* outControl)
{
    QUARN_ROUTE(GetControlAtPoint(where, outControl));
}
int32_t CProcessGroup::GetControlDefaultValue(uint32_t t, int32_t p, int32_t control, int32_t* out)
{
    QUARN_ROUTE(GetControlDefaultValue(control, out));
}
int32_t CProcessGroup::ProcessQueryF(uint32_t t, int32_t p, int32_t a, int32_t b, int32_t c, int32_t* out)
{
    QUARN_ROUTE(ProcessQueryF(a, b, c, out));
}
int32_t CProcessGroup::SetProcessLong(uint32_t t, int32_t p, int32_t value) { QUARN_ROUTE(SetProcessLong(value)); }
int32_t CProcessGroup::SetPlugInSpec(uint32_t t, int32_t p, SFicPlugInSpec* plugInRecord) { QUARN_ROUTE(SetPlugInSpec(plugInRecord)); }
int32_t CProcessGroup::GetPlugInSpec(uint32_t t, int32_t p, SFicPlugInSpec* out) { QUARN_ROUTE(GetPlugInSpec(out)); }
int32_t CProcessGroup::PlugInSpecQueryB(uint32_t t, int32_t p, SFicPlugInSpec* plugInRecord, int32_t arg, int32_t* out)
{
    QUARN_ROUTE(PlugInSpecQueryB(plugInRecord, arg, out));
}
int32_t CProcessGroup::PlugInSpecQueryC(uint32_t t, int32_t p, SFicPlugInSpec* plugInRecord, int32_t arg, int32_t* out)
{
    QUARN_ROUTE(PlugInSpecQueryC(plugInRecord, arg, out));
}
int32_t CProcessGroup::ProcessExtA(uint32_t t, int32_t p, int32_t a, uint8_t b) { QUARN_ROUTE(ProcessExtA(a, b)); }
int32_t CProcessGroup::ProcessExtB(uint32_t t, int32_t p, int32_t a, int32_t b) { QUARN_ROUTE(ProcessExtB(a, b)); }
int32_t CProcessGroup::ProcessExtC(uint32_t t, int32_t p, int32_t a, int32_t* out) { QUARN_ROUTE(ProcessExtC(a, out)); }
int32_t CProcessGroup::ProcessExtD(uint32_t t, int32_t p, int32_t* out) { QUARN_ROUTE(ProcessExtD(out)); }
int32_t CProcessGroup::ProcessExtE(uint32_t t, int32_t p, int32_t a, int32_t b) { QUARN_ROUTE(ProcessExtE(a, b)); }
int32_t CProcessGroup::ProcessExtF(uint32_t t, int32_t p, int32_t a, int32_t* out) { QUARN_ROUTE(ProcessExtF(a, out)); }
int32_t CProcessGroup::ProcessExtG(uint32_t t, int32_t p, int32_t a, uint8_t b) { QUARN_ROUTE(ProcessExtG(a, b)); }
// Answered by ProcessExtH, which the base process reports as not supported.
int32_t CProcessGroup::GetNumStemInfos(uint32_t t, int32_t p, int32_t* out) { QUARN_ROUTE(ProcessExtH(out)); }
int32_t CProcessGroup::GetStemInfo(uint32_t t, int32_t p, int32_t index, SFicPlugInStemInfo* out)
{
    QUARN_ROUTE(GetStemInfo(index, out));
}
int32_t CProcessGroup::ProcessExtI(uint32_t t, int32_t p, void* arg) { QUARN_ROUTE(ProcessExtI(arg)); }
int32_t CProcessGroup::FileListOperation(uint32_t t, int32_t p, SFileList* a, SFileList* b)
{
    QUARN_ROUTE(FileListOperation(a, b));
}
int32_t CProcessGroup::FileListOperationEx(uint32_t t, int32_t p, SFileList* a, SFileList* b, uint8_t c)
{
    QUARN_ROUTE(FileListOperationEx(a, b, c));
}
int32_t CProcessGroup::ProcessExtJ(uint32_t t, int32_t p) { QUARN_ROUTE(ProcessExtJ()); }
int32_t CProcessGroup::GetProcessInterface(uint32_t t, int32_t p, IACFUnknown** out)
{
    QUARN_ROUTE(GetProcessInterface(out));
}

#undef QUARN_ROUTE

// The DSP group.

CDSPProcessGroup::~CDSPProcessGroup()
{
    // The types are deleted before the DSP lists, because Initialize handed each DSP type raw
    // pointers to those lists. The base destructor's second DeleteProcessTypes then finds no list
    // and returns.
    DeleteProcessTypes();
    ClearDSPLists();
}

int32_t CDSPProcessGroup::NonDelegatingQueryInterface(const SHostGUID& id, void** out)
{
    // Only the process group interface id is answered here. Every other id falls through to the
    // base unknown.
    if (DOA::EqualGUIDs(id, kProcessGroupInterfaceID))
    {
        return AnswerInterface(static_cast<IProcessGroup*>(this), out);
    }
    return DOA::CUnknown::NonDelegatingQueryInterface(id, out);
}

int32_t CDSPProcessGroup::QueryInterface(const SHostGUID& id, void** out)
{
    // All three IUnknown calls go to the outer unknown, so an aggregated group shares its owner's
    // identity and reference count.
    return GetOuterUnknown()->NonDelegatingQueryInterface(id, out);
}

uint32_t CDSPProcessGroup::AddRef()
{
    return GetOuterUnknown()->NonDelegatingAddRef();
}

uint32_t CDSPProcessGroup::Release()
{
    return GetOuterUnknown()->NonDelegatingRelease();
}

int32_t CDSPProcessGroup::Initialize()
{
    try
    {
        // The lists exist before the driver and the base Initialize run, so types created during
        // base initialization can be given them below.
        sharedListA.reset(new std::vector<SHostDSPChip*>());
        dspEntries.reset(new std::vector<CProcessDSP*>());
        sharedListB.reset(new std::vector<int32_t>());
        ThrowIfError(InitSADriver());
        int32_t result = CProcessGroup::Initialize();
        if (const std::vector<CProcessType*>* types = GetProcessTypes())
        {
            for (CProcessType* type : *types)
            {
                // Only types that are CDSPProcessType receive the shared lists and the group
                // pointer. Native types are left as they are.
                if (CDSPProcessType* dspType = dynamic_cast<CDSPProcessType*>(type))
                {
                    dspType->SetSharedListA(sharedListA.get());
                    dspType->SetSharedListB(sharedListB.get());
                    dspType->SetDSPEntries(dspEntries.get());
                    dspType->SetDSPGroup(this);
                }
            }
        }
        return result;
    }
    catch (...)
    {
        // Any failure drops the lists and any entries already attached before the exception
        // continues.
        ClearDSPLists();
        throw;
    }
}

int32_t CDSPProcessGroup::DeleteProcess(uint32_t t, int32_t p)
{
    int32_t result = CProcessGroup::DeleteProcess(t, p);
    // Unused DSP entries are released only after a successful deletion; an error code is returned
    // without touching them.
    return result != 0 ? result : ReleaseUnusedEntries();
}

int32_t CDSPProcessGroup::ReleaseUnusedEntries()
{
    if (!dspEntries)
    {
        return 0;
    }
    std::vector<CProcessDSP*> unused;
    // The first pass only collects entries. A negative use count anywhere stops with
    // kHostDSPEntryInError before any entry is released, and collecting first keeps the erases
    // below from disturbing this loop.
    for (CProcessDSP* entry : *dspEntries)
    {
        if (entry->GetUseCount() < 0)
        {
            return kHostDSPEntryInError;
        }
        if (entry->GetUseCount() == 0)
        {
            unused.push_back(entry);
        }
    }
    int32_t result = 0;
    for (CProcessDSP* entry : unused)
    {
        dspEntries->erase(std::find(dspEntries->begin(), dspEntries->end(), entry));
        // Taking ownership means the entry is deleted at the end of each iteration, after it has
        // been detached and released. The result is the last ReleaseDSPEntry's code, or 0 when
        // nothing was unused.
        std::unique_ptr<CProcessDSP> owned(entry);
        owned->DetachDSP();
        result = ReleaseDSPEntry(entry);
    }
    return result;
}

void CDSPProcessGroup::ClearProcessTypes()
{
    // For the DSP group, clearing the process types only empties the DSP lists.
    ClearDSPLists();
}

void CDSPProcessGroup::ClearDSPLists()
{
    if (dspEntries)
    {
        for (CProcessDSP* entry : *dspEntries)
        {
            // The chips go back to the driver's shell even when one of them fails to.
            try
            {
                entry->DetachDSP();
            }
            catch (...)
            {
            }
            // Each entry is deleted whether or not its detach threw, and the list then owns
            // nothing.
            delete entry;
        }
    }
    dspEntries.reset();
    sharedListA.reset();
    sharedListB.reset();
}

int32_t CDSPProcessGroup::GetDSPCodeName(int32_t* outSize, char** outName)
{
    try
    {
        // Any exception from the base becomes kHostUnexpectedException, so nothing is thrown back
        // to the host.
        return CProcessGroupInterface::GetDSPCodeName(outSize, outName);
    }
    catch (...)
    {
        return kHostUnexpectedException;
    }
}

int32_t CDSPProcessGroup::GetDSPCodeInfo(int16_t selector, int32_t* out, int32_t count, uint32_t* out2)
{
    try
    {
        return CProcessGroupInterface::GetDSPCodeInfo(selector, out, count, out2);
    }
    catch (...)
    {
        return kHostUnexpectedException;
    }
}

int32_t CDSPProcessGroup::DSPCardQuery(void* chip, int16_t kind, int16_t* out)
{
    // Kind 1 writes the product name, up to 16 characters, into the output reinterpreted as bytes.
    // Kind 4 writes the usage percent for the chip. Every other kind answers -1. A null output
    // still answers 0 for the two known kinds.
    if (kind == 1)
    {
        if (out)
        {
            GetProductName(reinterpret_cast<unsigned char*>(out), 16);
        }
        return 0;
    }
    if (kind == 4)
    {
        if (out)
        {
            *out = GetDSPUsagePercent(static_cast<SHostDSPChip*>(chip));
        }
        return 0;
    }
    return -1;
}

// Visits every CDSPProcess of every type, in type order and then process order. Processes of other
// classes are skipped.
template <typename Visit>
void CDSPProcessGroup::ForEachDSPProcess(Visit visit)
{
    if (const std::vector<CProcessType*>* types = GetProcessTypes())
    {
        for (CProcessType* type : *types)
        {
            for (CProcess* process : type->GetProcesses())
            {
                if (CDSPProcess* dsp = dynamic_cast<CDSPProcess*>(process))
                {
                    visit(*dsp);
                }
            }
        }
    }
}

int16_t CDSPProcessGroup::GetDSPInstructionsPerSample(SHostDSPChip* chip)
{
    uint8_t info[78] = {};
    GetDSPInfoRecord(chip, info);
    int32_t clock = 0;
    // Copies the 32-bit value at byte offset 68 of the record instead of reading it in place, so
    // alignment does not matter.
    std::memcpy(&clock, info + 68, sizeof clock);
    const int32_t rate = GetSampleRate();
    // Integer division truncates. A clock of 100000000 at a rate of 48000 gives 100000000 / 2 /
    // 48000 = 1041. A rate of 0 gives 0 instead of dividing by zero.
    return rate == 0 ? 0 : static_cast<int16_t>(clock / 2 / rate);
}

void CDSPProcessGroup::GetDSPUsageTotals(int16_t* a, int16_t* b, SHostDSPChip* chip)
{
    int16_t totalA = 0, totalB = 0;
    if (const std::vector<CProcessType*>* types = GetProcessTypes())
    {
        for (CProcessType* type : *types)
        {
            if (CDSPProcessType* dspType = dynamic_cast<CDSPProcessType*>(type))
            {
                int16_t usageA = 0, usageB = 0;
                dspType->GetDSPUsage(&usageA, &usageB, chip);
                // Sums are kept in 16 bits, so a total past 32767 wraps. With no DSP types, both
                // outputs receive 0.
                totalA = static_cast<int16_t>(totalA + usageA);
                totalB = static_cast<int16_t>(totalB + usageB);
            }
        }
    }
    if (a)
    {
        *a = totalA;
    }
    if (b)
    {
        *b = totalB;
    }
}

int16_t CDSPProcessGroup::QueryDSPCodeResourceID(int16_t cardType)
{
    return static_cast<int16_t>(GetDSPCodeResourceID(cardType));
}

CProcessDSP* CDSPProcessGroup::CreateProcessDSP(int32_t, int32_t, SHostDSPChip* chip)
{
    return GetNewCProcessDSP(chip);
}

int32_t CDSPProcessGroup::AttachDSPProcess(SHostDSPChip* chip, CProcessDSP** outEntry, HostWord a, int32_t b)
{
    if (outEntry)
    {
        *outEntry = nullptr;
    }
    // cardType stays -1 if the lookup does not write it. The resource id is worked out before the
    // entry exists, so a failed lookup creates nothing.
    int32_t cardType = -1, coreType = 0;
    GetCardTypeFromDSP(chip, &cardType);
    GetDSPCoreType(chip, &coreType);
    const int16_t id = QueryDSPCodeResourceID(static_cast<int16_t>(cardType));
    std::unique_ptr<CProcessDSP> entry(CreateProcessDSP(cardType, coreType, chip));
    if (!entry || !dspEntries)
    {
        throw CDAEError(kHostNullObject);
    }
    CProcessDSP* raw = entry.get();
    // The entry joins the shared list before it is attached; every failure path below removes it
    // again.
    dspEntries->push_back(raw);
    bool attached = false;
    try
    {
        raw->AttachDSP(chip);
        raw->SetAttachedValue(b);
        attached = true;
        // The host command's result is cut to 16 bits before ThrowIfError judges it.
        ThrowIfError(static_cast<int16_t>(DSPHostCommand(a, b, ToHostWord(raw->GetShell()))));
        CFBundleRef bundle = GetBundleRef();
        raw->LoadDSPCode(&bundle, id);
    }
    catch (...)
    {
        // The entry is detached only once both AttachDSP and SetAttachedValue have succeeded. A
        // detach that throws is ignored, so the original exception is the one that continues.
        if (attached)
        {
            try
            {
                raw->DetachDSP();
            }
            catch (...)
            {
            }
        }
        dspEntries->erase(std::find(dspEntries->begin(), dspEntries->end(), raw));
        throw;
    }
    // On success the list becomes the owner. On failure the unique_ptr deletes the entry after it
    // has been erased.
    entry.release();
    if (outEntry)
    {
        *outEntry = raw;
    }
    return 0;
}

int32_t CDSPProcessGroup::DSPHostCommand(HostWord a, int32_t b, HostWord c)
{
    const HostWord words[3] = {a, b, c};
    // The three words go to host command 13, in argument order.
    return CallHostWithWords(13, words, 3);
}

int16_t CDSPProcessGroup::GetDSPUsagePercent(SHostDSPChip* chip)
{
    double load = 0.0;
    ForEachDSPProcess([&](CDSPProcess& process) {
        if (process.GetDSPValue() == ToHostWord(chip))
        {
            load += process.GetDSPLoad();
        }
    });
    // Loads of every DSP process on the chip are summed, capped at 100 and rounded half up. 37.4 +
    // 20.3 gives 58, and 120 gives 100.
    return static_cast<int16_t>(std::min(load, 100.0) + 0.5);
}

int32_t CDSPProcessGroup::GetDSPManagerValue(int32_t* out)
{
    // Zeroed first, so a host without a DSP manager leaves 0 in out and returns 0.
    if (out)
    {
        *out = 0;
    }
    IHostDSPManager* manager = GetDSPManagerInterface();
    return manager ? manager->GetDSPManagerValue(static_cast<IProcessGroup*>(this), out) : 0;
}

int32_t CDSPProcessGroup::SetDSPManagerValue(int32_t value)
{
    IHostDSPManager* manager = GetDSPManagerInterface();
    // The manager's result is cut to 16 bits; without a manager the answer is 0.
    return manager ? static_cast<int16_t>(manager->SetDSPManagerValue(value)) : 0;
}

int32_t CDSPProcessGroup::IsDSPInUse(int32_t value)
{
    bool used = false;
    // Once a match is found, the rest of the walk keeps the answer at 1. The walk still visits
    // every process.
    ForEachDSPProcess([&](CDSPProcess& process) { used = used || process.GetDSPWord() == value; });
    return used ? 1 : 0;
}

// Exported to the host: bundle and resource access.

QUARN_HOST_EXPORT CFBundleRef CProcessGroupGetBundleRef()
{
    return CProcessGroup::GetBundleRef();
}

// Exceptions cannot cross into the host. A failed open returns 0 instead of the previous file, and
// the use count is left unchanged.
QUARN_HOST_EXPORT int16_t CProcessGroupUseResourceFile()
{
    try
    {
        return CProcessGroup::UseBundleResourceFile();
    }
    catch (...)
    {
        return 0;
    }
}

// A throw from a missing bundle is swallowed. The use count has already been lowered by then.
QUARN_HOST_EXPORT void CProcessGroupRestoreResourceFile(int16_t file)
{
    try
    {
        CProcessGroup::RestoreResourceFile(file);
    }
    catch (...)
    {
    }
}
