/*
 * Places a process on a DSP chip, takes it off again and switches its audio connections on the
 * card. StartDSP records the entry's attached value and chip, renumbers the type's processes and
 * takes the entry. Only when the host switches connections does it then reactivate listeners and
 * talkers, inside a prepare-for-connections bracket; StopDSP reverses this and clears the
 * placement. Each conversant walk builds a fresh SConversantInfoFromCDSPProcess, so the plug-in
 * record and ranges are read from the process at that moment. Failures travel as CDAEError inside
 * and leave each IProcess2 entry point as a return code; the control token calls forward to the
 * tokens service.
 */
#include "HostPluginLibrary/Processes/DSPProcess.h"

#include <cstring>
#include <vector>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/DSPCard/ProcessDSP.h"
#include "HostPluginLibrary/Processes/ProcessGroup.h"

namespace {

typedef int16_t (*HostPrecisionHook)();
typedef int16_t (*ConversantOperation)(HostWord plugInRecord, int16_t number);

// A process's connection ranges as the host's connection functions see them: the plug-in record
// that names the process, its inputs (listeners) and outputs (talkers), and the side input.
struct SConversantInfoFromCDSPProcess
{
    // The type ids come from the owning group; without an owner or group all three stay 0. The
    // spec built from them then gets the process id in slot 12 for every process.
    explicit SConversantInfoFromCDSPProcess(CDSPProcess& process) : process(process)
    {
        CProcessType* type = process.GetOwner();
        CProcessGroup* group = type ? type->GetGroup() : nullptr;
        uint32_t manufacturer = 0, plugIn = 0, typeCode = 0;
        if (group)
        {
            group->GetTypeIDs(process.GetTypeIndex(), &manufacturer, &plugIn, &typeCode);
        }
        plugInRecord.values[8] = static_cast<int32_t>(manufacturer);
        plugInRecord.values[9] = static_cast<int32_t>(plugIn);
        plugInRecord.values[10] = static_cast<int32_t>(typeCode);
        // For this one pair of ids, slot 12 holds a fixed value only while FicCreatePlugInSpec
        // runs; the next assignment replaces it.
        if (manufacturer == FourCharCode("Digi") && plugIn == FourCharCode("Mixr"))
        {
            plugInRecord.values[12] = static_cast<int32_t>(0x87654321u);
        }
        FicCreatePlugInSpec(manufacturer, plugIn, typeCode, ToHostWord(&plugInRecord));
        plugInRecord.values[12] = process.GetProcessID();
        int16_t count = 0;
        // A failing count throws out of the constructor, so no walk starts; StartDSP and StopDSP
        // turn the throw into a returned code.
        ThrowIfError(static_cast<int16_t>(process.GetNumInputs(&count)));
        inputCount = count;
        firstInput = process.GetFirstInputNumber();
        count = 0;
        ThrowIfError(static_cast<int16_t>(process.GetNumOutputs(&count)));
        outputCount = count;
        firstOutput = process.GetFirstOutputNumber();
        int32_t side = 0;
        if (group)
        {
            // A positive answer is the side conversant's number; zero, a negative answer or a
            // missing group leaves no side input.
            group->QueryTypeProperty(typeCode, 5, &side);
        }
        hasSide = side > 0;
        sideNumber = side > 0 ? side : 0;
    }

    bool IsConversantConnected(int32_t number)
    {
        // Starting at 0 means an input the query does not report as connected counts as
        // unconnected.
        uint8_t connected = 0;
        process.IsInputConnected(number, &connected);
        return connected != 0;
    }

    // Runs the operation on numbers first, first + 1, ... (count of them, 0 skipped), and on the
    // side conversant when asked; 0 and -7103 go on. Another answer ends the walk: whatever the
    // walk had switched is switched back, and the answer is returned.
    int32_t Walk(int32_t first, int32_t count, ConversantOperation operation, ConversantOperation undo,
                 bool withSide, bool skipConnected)
    {
        // The loop stops on the count of numbers collected, so skipping 0 never shortens the list:
        // first -1 with count 3 gives -1, 1, 2.
        std::vector<int32_t> numbers;
        for (int32_t number = first; static_cast<int32_t>(numbers.size()) < count; ++number)
        {
            if (number != 0)
            {
                numbers.push_back(number);
            }
        }
        if (withSide && hasSide)
        {
            numbers.push_back(sideNumber);
        }
        std::vector<int32_t> switched;
        for (int32_t number : numbers)
        {
            // A skipped number never enters the switched list, so a later undo leaves it alone.
            if (skipConnected && IsConversantConnected(number))
            {
                continue;
            }
            int32_t result = operation(ToHostWord(&plugInRecord), static_cast<int16_t>(number));
            // Out-of-range counts as done, so that number is also undone if a later one fails.
            if (result != 0 && result != kHostIndexOutOfRange)
            {
                // Undo runs in the order the numbers were switched, not in reverse.
                for (int32_t done : switched)
                {
                    undo(ToHostWord(&plugInRecord), static_cast<int16_t>(done));
                }
                return result;
            }
            switched.push_back(number);
        }
        return 0;
    }

    CDSPProcess& process;
    SFicPlugInSpec plugInRecord = {};
    int32_t inputCount = 0;
    int32_t firstInput = 1;
    int32_t outputCount = 0;
    int32_t firstOutput = 1;
    bool hasSide = false;
    int32_t sideNumber = 0;
};

// These adapters give the Fic calls the ConversantOperation signature, so a walk can take one as
// its operation and its opposite as its undo.
int16_t ReactivateTalker(HostWord plugInRecord, int16_t number) { return FicReactivateTalker(plugInRecord, number); }
int16_t DeactivateTalker(HostWord plugInRecord, int16_t number) { return FicDeactivateTalker(plugInRecord, number); }
int16_t ReactivateListener(HostWord plugInRecord, int16_t number) { return FicReactivateListener(plugInRecord, number); }
int16_t DeactivateListener(HostWord plugInRecord, int16_t number) { return FicDeactivateListener(plugInRecord, number); }

// Whether the host switches the connections of processes on its cards.
bool HostSwitchesConnections()
{
    HostWord answer = 0;
    return FicGestalt(FourCharCode("cmvc"), &answer) == 0 && answer != 0;
}

}  // namespace

CDSPProcess::CDSPProcess() : tokens(*this)
{
}

CDSPProcess::~CDSPProcess()
{
}

int32_t CDSPProcess::NonDelegatingQueryInterface(const SHostGUID& id, void** out)
{
    // Both ids answer the same IProcess2 pointer; any other id goes to the base object.
    if (DOA::EqualGUIDs(id, kProcessInterfaceID) || DOA::EqualGUIDs(id, kProcess2InterfaceID))
    {
        return AnswerInterface(static_cast<IProcess2*>(this), out);
    }
    return DOA::CUnknown::NonDelegatingQueryInterface(id, out);
}

// IUnknown calls go through the outer unknown, so an aggregating object keeps one reference count
// and one interface set.
int32_t CDSPProcess::QueryInterface(const SHostGUID& id, void** out)
{
    return GetOuterUnknown()->NonDelegatingQueryInterface(id, out);
}

uint32_t CDSPProcess::AddRef()
{
    return GetOuterUnknown()->NonDelegatingAddRef();
}

uint32_t CDSPProcess::Release()
{
    return GetOuterUnknown()->NonDelegatingRelease();
}

int32_t CDSPProcess::SetDSPWord(int32_t word)
{
    dspWord = word;
    return 0;
}

int32_t CDSPProcess::CallHostPrecisionHook()
{
    HostWord hook = 0;
    // Without the gestalt answer or with a zero hook, 0 is returned and nothing is called.
    if (FicGestalt(FourCharCode("prec"), &hook) != 0 || hook == 0)
    {
        return 0;
    }
    return reinterpret_cast<HostPrecisionHook>(hook)();
}

int32_t CDSPProcess::GuardedStartDSP(CProcessDSP* entry)
{
    try
    {
        // StartDSP is virtual; an override that throws still reaches the host only as
        // kHostUnexpectedException.
        return StartDSP(entry);
    }
    catch (...)
    {
        return kHostUnexpectedException;
    }
}

int32_t CDSPProcess::GuardedTypeQuery(int32_t value)
{
    try
    {
        // Without a type, and on any exception, the answer is 0, so a caller cannot tell these
        // apart from a real 0.
        return dspType ? dspType->TypeQuery(value) : 0;
    }
    catch (...)
    {
        return 0;
    }
}

int32_t CDSPProcess::GuardedCardProperty()
{
    try
    {
        return dspType ? dspType->GetCardProperty() : 0;
    }
    catch (...)
    {
        return 0;
    }
}

HostWord CDSPProcess::SetDSPEntry(HostWord value, CProcessDSP* entry)
{
    // A non-null entry gains a use; a null entry lowers the current entry's count. The value is
    // stored as the DSP value and handed back.
    if (entry)
    {
        entry->IncrementUseCount();
    }
    else if (dspEntry)
    {
        dspEntry->DecrementUseCount();
    }
    dspEntry = entry;
    dspValue = value;
    return value;
}

void CDSPProcess::ClearPlacement()
{
    // The steps of StartDSP in the same order, with zeros; SetDSPEntry(0, nullptr) lowers the
    // entry's use count.
    SetProcessDSPInfo(0);
    SetDSPID(0);
    if (dspType)
    {
        dspType->NumberProcessesPerDSP();
    }
    SetDSPEntry(0, nullptr);
}

int32_t CDSPProcess::StartDSP(CProcessDSP* entry)
{
    // Tracks whether this call opened the bracket, so each exit closes it exactly once.
    bool prepared = false;
    try
    {
        SetProcessDSPInfo(entry ? entry->GetAttachedValue() : 0);
        SetDSPID(entry ? ToHostWord(entry->GetChip()) : 0);
        if (dspType)
        {
            dspType->NumberProcessesPerDSP();
        }
        // The chip word just set becomes the DSP value that GetDSPValue reports.
        SetDSPEntry(GetDSPID(), entry);
        if (!HostSwitchesConnections())
        {
            dspStarted = 1;
            return 0;
        }
        // The bracket opens only when its status answers 0; otherwise connections switch without
        // one and nothing must be closed.
        if (FicPrepareForConnectionsStatus(nullptr) == 0)
        {
            ThrowIfError(FicPrepareForConnections(nullptr, 1));
            prepared = true;
        }
        // A failed listener walk has already undone its own switches, so only the placement is
        // cleared. A failed talker walk also deactivates the listeners, whose walk succeeded.
        if (int32_t result = ReactivateListeners())
        {
            ClearPlacement();
            throw CDAEError(result);
        }
        if (int32_t result = ReactivateTalkers())
        {
            DeactivateListeners();
            ClearPlacement();
            throw CDAEError(result);
        }
        if (prepared)
        {
            // Cleared first, so a failure while closing does not close the bracket a second time
            // in the catch.
            prepared = false;
            ThrowIfError(FicPrepareForConnections(nullptr, 0));
        }
        dspStarted = 1;
        return 0;
    }
    catch (const CDAEError& error)
    {
        if (prepared)
        {
            FicPrepareForConnections(nullptr, 0);
        }
        return error.code;
    }
    catch (...)
    {
        if (prepared)
        {
            FicPrepareForConnections(nullptr, 0);
        }
        return kHostUnexpectedException;
    }
}

int32_t CDSPProcess::StopDSP()
{
    bool switching = false;
    bool prepared = false;
    int32_t result = 0;
    try
    {
        if (HostSwitchesConnections())
        {
            switching = true;
            // A failed prepare leaves result nonzero but the walks still run: the process ends
            // stopped, unplaced and returning that code.
            if (FicPrepareForConnectionsStatus(nullptr) == 0)
            {
                result = FicPrepareForConnections(nullptr, 1);
                prepared = result == 0;
            }
            // Talkers go off before listeners, the reverse of StartDSP.
            ThrowIfError(static_cast<int16_t>(DeactivateTalkers()));
            ThrowIfError(static_cast<int16_t>(DeactivateListeners()));
        }
        dspStarted = 0;
        if (prepared)
        {
            prepared = false;
            ThrowIfError(FicPrepareForConnections(nullptr, 0));
        }
        ClearPlacement();
        return result;
    }
    catch (...)
    {
        // A failing walk leaves dspStarted and the placement as they were, with the talkers
        // switched back on.
        if (switching)
        {
            ReactivateTalkers();
        }
        if (prepared)
        {
            FicPrepareForConnections(nullptr, 0);
        }
        try
        {
            // Rethrown only to turn the caught type into a code once the shared clean-up is done.
            throw;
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
}

int32_t CDSPProcess::DeactivateTalkers()
{
    SConversantInfoFromCDSPProcess info(*this);
    // Talker walks never include the side input; listener walks do, and only reactivating
    // listeners skips inputs already connected.
    return info.Walk(info.firstOutput, info.outputCount, &DeactivateTalker, &ReactivateTalker, false, false);
}

int32_t CDSPProcess::DeactivateListeners()
{
    SConversantInfoFromCDSPProcess info(*this);
    return info.Walk(info.firstInput, info.inputCount, &DeactivateListener, &ReactivateListener, true, false);
}

int32_t CDSPProcess::ReactivateTalkers()
{
    SConversantInfoFromCDSPProcess info(*this);
    return info.Walk(info.firstOutput, info.outputCount, &ReactivateTalker, &DeactivateTalker, false, false);
}

int32_t CDSPProcess::ReactivateListeners()
{
    SConversantInfoFromCDSPProcess info(*this);
    return info.Walk(info.firstInput, info.inputCount, &ReactivateListener, &DeactivateListener, true, true);
}

int32_t CDSPProcess::ConnectInput(int32_t port, HostWord connection)
{
    // Without an entry these connection calls do nothing and still answer 0; numberOnDSP stays -1
    // until SetNumberOnDSP sets it.
    if (dspEntry)
    {
        dspEntry->ConnectInput(GetTypeIndex(), numberOnDSP, static_cast<int16_t>(port), static_cast<int32_t>(connection));
    }
    return 0;
}

int32_t CDSPProcess::ConnectOutput(int32_t port, HostWord connection)
{
    if (dspEntry)
    {
        dspEntry->ConnectOutput(GetTypeIndex(), numberOnDSP, static_cast<int16_t>(port), static_cast<int32_t>(connection));
    }
    return 0;
}

int32_t CDSPProcess::DisconnectInput(int32_t port)
{
    if (dspEntry)
    {
        dspEntry->DisconnectInput(GetTypeIndex(), numberOnDSP, static_cast<int16_t>(port));
    }
    return 0;
}

int32_t CDSPProcess::DisconnectOutput(int32_t port)
{
    if (dspEntry)
    {
        dspEntry->DisconnectOutput(GetTypeIndex(), numberOnDSP, static_cast<int16_t>(port));
    }
    return 0;
}

void CDSPProcess::Initialize()
{
    // The group's service is the one of this process for its whole life: the group keeps it
    // connected while any process exists.
    tokens.SetSharedData(SSharedDataHandles{CProcessGroup::GetSharedDataServer(), CProcessGroup::GetSharedDataObject()});
    // The handles are set first, so the service is already active when the base class's set-up
    // runs.
    CProcess::Initialize();
}

void CDSPProcess::Free()
{
    // The pointer is cleared directly, not through SetDSPEntry, so the use count drops exactly
    // once here.
    if (dspEntry)
    {
        dspEntry->DecrementUseCount();
        if (dspEntry->GetUseCount() == 0)
        {
            dspEntry->InitShell();
        }
        dspEntry = nullptr;
    }
    CProcess::Free();
    // The token arrays are released only after the base class's Free has run.
    tokens.ReleaseArrays();
}

int32_t CDSPProcess::ReserveControlNames(int32_t parent)
{
    if (!tokens.IsActive())
    {
        return 0;
    }
    if (!tokens.HasArrays())
    {
        // The arrays are sized from the control count at the first reservation and are not resized
        // later.
        tokens.AllocateArrays(GetControlCount());
    }
    CProcessType* type = GetOwner();
    CProcessGroup* group = type ? type->GetGroup() : nullptr;
    // Without an owner or group the open process count passed on is 0.
    return tokens.ReserveControlNames(parent, group ? group->GetOpenProcessCount() : 0);
}

int32_t CDSPProcess::ServiceControlTokens()
{
    tokens.ServiceControlTokens();
    return 0;
}

int32_t CDSPProcess::SendControlValueToken(int32_t control, int32_t value)
{
    return tokens.SendCurrentValue(control, value);
}

int32_t CDSPProcess::SendSetValueToken(int32_t control, int32_t value)
{
    return tokens.SendSetValue(control, value);
}

int32_t CDSPProcess::GetProcessPointer(void** out)
{
    if (out)
    {
        *out = reinterpret_cast<void*>(static_cast<intptr_t>(tokens.GetProcessNameID()));
    }
    return 0;
}

int32_t CDSPProcess::GetControlPointer(int32_t control, void** out)
{
    if (out)
    {
        *out = reinterpret_cast<void*>(static_cast<intptr_t>(tokens.GetControlNameID(control)));
    }
    // Index 0 counts as in range; outside 0 to the control count, out gets 0 and the call answers
    // kHostControlIndexOutOfRange.
    return control >= 0 && control <= GetControlCount() ? 0 : static_cast<int32_t>(kHostControlIndexOutOfRange);
}

void CDSPProcess::GetTokenControlName(int32_t control, char* out)
{
    // The text arrives length-prefixed, at most 255 characters: a first byte of 4 with "Gain"
    // copies four bytes and puts the NUL at out[4].
    unsigned char name[256] = {};
    GetControlNameText(control, name);
    std::memcpy(out, name + 1, name[0]);
    out[name[0]] = 0;
}

void CDSPProcess::SetTokenControlHighlight(int32_t control, uint8_t on, int16_t a, int16_t b, const uint8_t* data)
{
    // The process's highlight call takes a non-const pointer, so the const is cast away.
    SetControlHighlightEx(control, on, a, b, const_cast<uint8_t*>(data));
}
