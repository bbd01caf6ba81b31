/*
 * Publishes a process and its controls on the host's shared-data server and exchanges control
 * tokens with it. Start allocates arrays indexed 1 to controlCount and reserves a process name
 * plus one name per control under it. It then creates three listeners per control, each carrying
 * as task value the address of that control's slot in taskValues. Stop undoes these steps in
 * reverse. Outgoing value and touch tokens are built on the stack and dispatched.
 * ServiceControlTokens drains received tokens on idle, and HandleReceived routes each one to the
 * client. A process-wide set of live services, guarded by one mutex, lets FindTaskTarget accept a
 * task value only when it is a filled slot of a live service.
 */
#include "HostPluginLibrary/Processes/ControlTokenService.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"

namespace {

// The server's standard types of a listener and of the shared-data object.
const int16_t kListenerType = 56;
// Tokens are received for at most this many ticks (1/60 s) per idle call.
const uint32_t kServiceTicks = 2;

// Every live service, so that a task value the host hands back is used only when it is one of
// ours: the host could hand back anything, or a value of a process deleted meanwhile.
std::mutex& LiveLock()
{
    // Function-local statics are built on first use, so the order of static initialisation across
    // files does not matter.
    static std::mutex lock;
    return lock;
}

std::set<const CControlTokenService*>& LiveServices()
{
    static std::set<const CControlTokenService*> services;
    return services;
}

}  // namespace

CControlTokenService::CControlTokenService(IControlTokenClient& client) : client(client)
{
    std::lock_guard<std::mutex> guard(LiveLock());
    // Joining at construction lets FindTaskTarget match this service's slots once its listeners
    // exist.
    LiveServices().insert(this);
}

CControlTokenService::~CControlTokenService()
{
    {
        // The service leaves the set before Stop, so a lookup running during teardown can no
        // longer return it.
        std::lock_guard<std::mutex> guard(LiveLock());
        LiveServices().erase(this);
    }
    // Stop runs only when names or arrays were made.
    if (controlNames || processName != 0)
    {
        Stop();
    }
}

void CControlTokenService::Start(int32_t createdProcessCount)
{
    if (!IsActive())
    {
        return;
    }
    // The arrays come first because the later steps write into them. A non-zero step result ends
    // Start through ThrowIfError and leaves what was made so far for Stop.
    AllocateArrays(client.GetTokenControlCount());
    ThrowIfError(static_cast<int16_t>(ReserveControlNames(0, createdProcessCount)));
    ThrowIfError(static_cast<int16_t>(RegisterControlNames()));
    ThrowIfError(static_cast<int16_t>(CreateControlListeners()));
}

void CControlTokenService::AllocateArrays(int32_t count)
{
    ReleaseArrays();
    // One spare entry keeps index 0 unused: a count of 3 gives 4 entries, for controls 1 to 3. A
    // negative count counts as 0.
    size_t entries = static_cast<size_t>(count < 0 ? 0 : count) + 1;
    controlNames.reset(new (std::nothrow) int32_t[entries]());
    currentValueListeners.reset(new (std::nothrow) HostWord[entries]());
    getValueListeners.reset(new (std::nothrow) HostWord[entries]());
    highlightListeners.reset(new (std::nothrow) HostWord[entries]());
    touchCounts.reset(new (std::nothrow) int32_t[entries]());
    // The nothrow forms let every allocation be attempted and then checked together below.
    STaskValue* values = new (std::nothrow) STaskValue[entries];
    if (values)
    {
        // Zeroed slots name no service, so FindTaskTarget rejects them until
        // CreateControlListeners fills them.
        std::memset(static_cast<void*>(values), 0, sizeof(STaskValue) * entries);
    }
    {
        // These two change under the lock because FindTaskTarget reads them while holding it,
        // possibly on behalf of another service.
        std::lock_guard<std::mutex> guard(LiveLock());
        taskValues.reset(values);
        controlCount = count < 0 ? 0 : count;
    }
    if (!controlNames || !currentValueListeners || !getValueListeners || !highlightListeners || !touchCounts ||
        !taskValues)
    {
        // A partial set is released before the throw, so no arrays remain.
        ReleaseArrays();
        throw CDAEError(kHostNullObject);
    }
}

void CControlTokenService::Stop()
{
    if (!IsActive())
    {
        // An inactive service reserved nothing, so only the arrays are released.
        ReleaseArrays();
        return;
    }
    // Listeners go first because their task values point into taskValues, which ReleaseArrays
    // frees. Control names go before the process name they were reserved under.
    DeleteControlListeners();
    FreeControlNames();
    FreeProcessName();
    ReleaseArrays();
}

void CControlTokenService::ReleaseArrays()
{
    std::lock_guard<std::mutex> guard(LiveLock());
    controlNames.reset();
    currentValueListeners.reset();
    getValueListeners.reset();
    highlightListeners.reset();
    touchCounts.reset();
    taskValues.reset();
    controlCount = 0;
}

int32_t CControlTokenService::ReserveControlNames(HostWord parent, int32_t createdProcessCount)
{
    // An earlier reservation is freed first, so a repeated Start does not leave the old names
    // reserved.
    if (processName != 0)
    {
        FreeControlNames();
        FreeProcessName();
    }
    // Without a server nothing is reserved and processName stays 0, which the later steps take to
    // mean nothing to do.
    if (shared.server == 0)
    {
        return 0;
    }
    char name[256] = {};
    client.GetTokenProcessName(name);
    // Forced termination covers a client that fills all 256 bytes.
    name[255] = 0;
    // Not std::to_string: its digit table is a unique symbol, which would keep the bundle loaded.
    char number[16];
    // For a process name P and a count of 2, the reserved name is P/Inst2.
    std::snprintf(number, sizeof number, "/Inst%d", static_cast<int>(createdProcessCount));
    std::string text = std::string(name) + number;
    HostWord id = 0;
    int16_t result = FicSDSReserveName(parent, text.c_str(), &id);
    if (result != 0)
    {
        return result;
    }
    if (id != static_cast<int32_t>(id))
    {
        // A token carries a name in 32 bits: an id that does not fit could never be addressed.
        FicSDSFreeName(parent, text.c_str());
        return kHostConditionFailed;
    }
    processName = static_cast<int32_t>(id);
    return 0;
}

int32_t CControlTokenService::RegisterControlNames()
{
    if (!IsActive() || shared.server == 0 || !controlNames)
    {
        return 0;
    }
    // Names are reserved in control order. The first failure ends the loop, and the ids already
    // set are later freed by FreeControlNames, which finds them by their non-zero slots.
    for (int32_t i = 1; i <= controlCount; ++i)
    {
        char name[256] = {};
        client.GetTokenControlName(i, name);
        name[255] = 0;
        HostWord id = 0;
        int16_t result = FicSDSReserveName(processName, name, &id);
        if (result != 0)
        {
            return result;
        }
        if (id != static_cast<int32_t>(id))
        {
            FicSDSFreeName(processName, name);
            return kHostConditionFailed;
        }
        controlNames[i] = static_cast<int32_t>(id);
    }
    // Looks up automationName, the name TouchControl sends its automation token to. This lookup's
    // result is the function's result.
    return FicSDSGetNameId(0, "", &automationName);
}

int32_t CControlTokenService::CreateListener(HostWord type, uint32_t tokenType, uint32_t subType, int32_t control,
                                             HostWord* out)
{
    HostWord listener = 0;
    FicNewObject(shared.server, type, &listener);
    // The creation result is not checked; a listener of 0 is what counts as failure.
    if (listener == 0)
    {
        return kHostNullObject;
    }
    *out = listener;
    // ServiceControlTokens gets the task value back with each token, and FindTaskTarget checks it
    // against these slot addresses.
    FicSDSSetListenerName(listener, controlNames[control], 0);
    FicSDSSetListenerType(listener, tokenType);
    FicSDSSetListenerSubType(listener, subType);
    FicSDSSetListenerGoal(listener, 0);
    FicSDSSetListenerCriticalFlag(listener, 0);
    FicSDSSetListenerLatestFlag(listener, 1);
    FicSDSSetListenerTask(listener, shared.object);
    FicSDSSetListenerTaskVal(listener, reinterpret_cast<HostWord>(&taskValues[control]));
    FicSDSSetListenerProtocol(listener, HostToken::kProtocolCode);
    FicSDSSetListenerManufacturer(listener, HostToken::kManufacturerCode);
    return 0;
}

int32_t CControlTokenService::CreateControlListeners()
{
    if (shared.server == 0 || !currentValueListeners || !getValueListeners || !highlightListeners || !taskValues ||
        controlCount < 1)
    {
        return 0;
    }
    HostWord type = 0;
    FicFindStandardType(shared.server, kListenerType, &type);
    for (int32_t i = 1; i <= controlCount; ++i)
    {
        // The slot is filled before its listeners exist, so any token they bring finds a matching
        // service and control.
        taskValues[i] = STaskValue{this, i};
        int32_t result = CreateListener(type, HostToken::kCurrentValue, HostToken::kControlValue, i,
                                        &currentValueListeners[i]);
        if (result == 0)
        {
            result = CreateListener(type, HostToken::kGetValue, HostToken::kControlValue, i, &getValueListeners[i]);
        }
        if (result == 0)
        {
            result = CreateListener(type, HostToken::kSetValue, HostToken::kHighlight, i, &highlightListeners[i]);
        }
        // Listeners created before a failure stay in their slots for DeleteControlListeners.
        if (result != 0)
        {
            return result;
        }
    }
    return 0;
}

int32_t CControlTokenService::DeleteControlListeners()
{
    if (!currentValueListeners || !getValueListeners || !highlightListeners)
    {
        return 0;
    }
    for (int32_t i = 1; i <= controlCount; ++i)
    {
        for (HostWord* listener : {&currentValueListeners[i], &getValueListeners[i], &highlightListeners[i]})
        {
            // Slots left at 0 by a failed creation are skipped. Each deleted slot is zeroed, so a
            // second call deletes nothing twice.
            if (*listener != 0)
            {
                FicDelete(*listener);
                *listener = 0;
            }
        }
    }
    return 0;
}

int32_t CControlTokenService::FreeControlNames()
{
    if (!IsActive() || shared.server == 0 || processName == 0 || !controlNames || controlCount < 1)
    {
        return 0;
    }
    int32_t result = 0;
    for (int32_t i = 1; i <= controlCount; ++i)
    {
        if (controlNames[i] != 0)
        {
            char name[256] = {};
            client.GetTokenControlName(i, name);
            name[255] = 0;
            // Names are freed by their text under the process name, and the result of the last
            // free is returned.
            result = FicSDSFreeName(processName, name);
            controlNames[i] = 0;
        }
    }
    return result;
}

int32_t CControlTokenService::FreeProcessName()
{
    if (!IsActive() || shared.server == 0 || processName == 0)
    {
        return 0;
    }
    // The process name is freed by its id alone, with no text.
    int32_t result = FicSDSFreeName(processName, nullptr);
    processName = 0;
    return result;
}

int32_t CControlTokenService::GetControlNameID(int32_t control) const
{
    // Index 0 is accepted and returns the spare slot, which holds 0.
    return controlNames && control >= 0 && control <= controlCount ? controlNames[control] : 0;
}

int32_t CControlTokenService::GetTouchCount(int32_t control) const
{
    return touchCounts && IsControl(control) ? touchCounts[control] : 0;
}

int32_t CControlTokenService::SendValueToken(uint32_t type, int32_t control, int32_t value)
{
    if (!IsActive() || !controlNames || !IsControl(control))
    {
        return 0;
    }
    uint8_t token[HostToken::kMaxSentSize];
    // The header carries the control's name id, the given type and the value subtype; the value
    // follows as 32 bits at the payload.
    HostToken::WriteHeader(token, controlNames[control], type, HostToken::kControlValue, HostToken::kValueSize);
    HostToken::PutLong(token, HostToken::kPayload, static_cast<uint32_t>(value));
    return FicSDSDispatchToken(token);
}

int32_t CControlTokenService::SendCurrentValue(int32_t control, int32_t value)
{
    return SendValueToken(HostToken::kCurrentValue, control, value);
}

int32_t CControlTokenService::SendSetValue(int32_t control, int32_t value)
{
    return SendValueToken(HostToken::kSetValue, control, value);
}

int32_t CControlTokenService::TouchControl(int32_t control)
{
    if (!IsActive() || !touchCounts || !IsControl(control))
    {
        return 0;
    }
    // Touches nest: only the first of a run sends touch-on and the automation token, and later
    // touches only count. Touch, Touch, Release, Release sends on at the first call and off at the
    // last.
    if (touchCounts[control] == 0)
    {
        uint8_t token[HostToken::kMaxSentSize];
        HostToken::WriteHeader(token, controlNames[control], HostToken::kSetValue, HostToken::kTouch,
                               HostToken::kTouchSize);
        HostToken::PutShort(token, HostToken::kPayload, 1);
        HostToken::PutLong(token, HostToken::kPayload + 2, 1);
        FicSDSDispatchToken(token);
        // The same buffer is reused for the automation token, addressed to automationName.
        HostToken::WriteHeader(token, automationName, HostToken::kSetValue, HostToken::kAutomation,
                               HostToken::kAutomationSize);
        FicSDSDispatchToken(token);
    }
    ++touchCounts[control];
    return 0;
}

int32_t CControlTokenService::ReleaseControl(int32_t control)
{
    if (!IsActive() || !touchCounts || !IsControl(control))
    {
        return 0;
    }
    // Only the release that brings the count back to 0 sends touch-off, with 0 where the touch
    // sent 1.
    if (--touchCounts[control] == 0)
    {
        uint8_t token[HostToken::kMaxSentSize];
        HostToken::WriteHeader(token, controlNames[control], HostToken::kSetValue, HostToken::kTouch,
                               HostToken::kTouchSize);
        HostToken::PutShort(token, HostToken::kPayload, 0);
        HostToken::PutLong(token, HostToken::kPayload + 2, 1);
        FicSDSDispatchToken(token);
    }
    return 0;
}

IControlTokenClient* CControlTokenService::FindTaskTarget(HostWord taskValue, int32_t* outControl)
{
    // The lock is held through the search, so no service leaves the set and no slots are released
    // while they are being checked.
    std::lock_guard<std::mutex> guard(LiveLock());
    uintptr_t address = static_cast<uintptr_t>(taskValue);
    for (const CControlTokenService* service : LiveServices())
    {
        if (!service->taskValues || service->controlCount < 1)
        {
            continue;
        }
        // Only slots 1 to controlCount qualify, and only at a slot's start. If a slot took 16
        // bytes with slot 0 at B, then B+32 passes while B+40 and B+64 fail.
        uintptr_t first = reinterpret_cast<uintptr_t>(&service->taskValues[1]);
        uintptr_t end = reinterpret_cast<uintptr_t>(&service->taskValues[0]) +
                        sizeof(STaskValue) * (static_cast<size_t>(service->controlCount) + 1);
        if (address < first || address >= end || (address - first) % sizeof(STaskValue) != 0)
        {
            continue;
        }
        const STaskValue& value = *reinterpret_cast<const STaskValue*>(address);
        if (value.service != service || !service->IsControl(value.control))
        {
            return nullptr;  // listeners not set up yet
        }
        *outControl = value.control;
        return &service->client;
    }
    return nullptr;
}

void CControlTokenService::HandleReceived(const uint8_t* token, HostWord taskValue)
{
    // The type and subtype pick one of the three listened kinds. Anything else goes to
    // HandleOtherToken without any check of the task value.
    uint32_t type = HostToken::GetLong(token, HostToken::kType);
    uint32_t subType = HostToken::GetLong(token, HostToken::kSubType);
    bool currentValue = type == HostToken::kCurrentValue && subType == HostToken::kControlValue;
    bool getValue = type == HostToken::kGetValue && subType == HostToken::kControlValue;
    bool highlight = type == HostToken::kSetValue && subType == HostToken::kHighlight;
    if (!currentValue && !getValue && !highlight)
    {
        client.HandleOtherToken(token);
        return;
    }
    int32_t control = 0;
    // A task value that is not a filled slot of a live service is dropped here.
    IControlTokenClient* target = FindTaskTarget(taskValue, &control);
    if (!target)
    {
        return;
    }
    if (currentValue)
    {
        target->UpdateTokenControlView(control);
    }
    else if (getValue)
    {
        int32_t value = 0;
        target->GetTokenControlValue(control, &value);
        // The answer goes back as a current-value token through the service whose slot matched in
        // the live set.
        reinterpret_cast<const STaskValue*>(taskValue)->service->SendCurrentValue(control, value);
    }
    else if (static_cast<int16_t>(HostToken::GetShort(token, HostToken::kSize)) >= HostToken::kHighlightSize)
    {
        // The highlight data runs to byte 55; a shorter token is not read past its end.
        target->SetTokenControlHighlight(control, static_cast<uint8_t>(HostToken::GetShort(token, HostToken::kPayload)),
                                         static_cast<int16_t>(HostToken::GetShort(token, 54)),
                                         static_cast<int16_t>(HostToken::GetShort(token, HostToken::kPayload + 2)),
                                         token + HostToken::kPayload + 4);
    }
}

void CControlTokenService::ServiceControlTokens()
{
    if (!IsActive())
    {
        return;
    }
    // Tokens are taken for at most two ticks, about 33 ms, per call.
    uint32_t deadline = TickCount() + kServiceTicks;
    while (TickCount() < deadline)
    {
        HostWord ignored = 0;
        HostWord taskValue = 0;
        HostWord token = 0;
        // An error or an empty token ends the drain early.
        if (FicSDSGetTokenAndTaskVal(shared.object, &ignored, &taskValue, &token) != 0 || token == 0)
        {
            break;
        }
        HandleReceived(reinterpret_cast<const uint8_t*>(token), taskValue);
        // Each token is handed back after it is handled.
        FicSDSDoneWithToken(token);
    }
    // The host's idle call follows every drain, however the drain ended.
    FicPersonalityDoIdle();
}
