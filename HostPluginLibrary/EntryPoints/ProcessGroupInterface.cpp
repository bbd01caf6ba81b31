/*
 * Supplies the default behaviour of the process group that the selector entries call: most
 * operations answer 0 or a fixed error code, or zero the caller's output through Clear. A few
 * store settings (sample rate, time code, host context) in members, while the host callback and
 * the host version number live at file scope and so are shared by every instance. The DSP card
 * operations copy their arguments into a locked, zeroed handle built by NewCallbackBlock and pass
 * it to the stored host callback through CallHostWithBlock, which frees it after the call.
 * SetHostCallback must therefore come first, or they return kHostNoCallback. The *Of and *Into
 * methods unpack specifier structs or wrap out-parameters, then forward to the per-field
 * operations of this class.
 */
#include "HostPluginLibrary/EntryPoints/ProcessGroupInterface.h"

#include <algorithm>
#include <cstring>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Utilities/PascalString.h"
#include "Platform/Carbon/Carbon.h"

namespace {

// Shared by all instances and reset to 99 by each constructor. SetHostVersion and
// SetHostVersionNumber write it, and GetHostVersionNumber reads it.
int32_t hostVersionNumber = 99;
// Null until SetHostCallback. DSPCardOperationA and DSPCardOperationB check it directly and the
// other card operations check it through CallHostWithWords. ClearHostCallback returns it to null.
// Because it lives at file scope, one instance's setting is seen by all.
HostComponentCallProc hostCallback = nullptr;
// A length-prefixed string: the first byte, 5, counts the characters that follow, and there is no
// terminating zero.
const unsigned char defaultManufacturerName[] = {5, 'O', 't', 'h', 'e', 'r'};

// Resets *out to a value-initialized T when out is non-null and ignores null pointers. For a char*
// buffer only the first byte is written, which leaves an empty C string. For an out-parameter of
// pointer type it writes null.
template <typename T>
void Clear(T* out)
{
    if (out)
    {
        *out = T();
    }
}

// A relocatable block for the host callback, holding the given bytes at its start; null when it
// cannot be allocated.
Handle NewCallbackBlock(Size size, const void* values, size_t length)
{
    // NewHandleClear zeroes all size bytes, so any bytes past length stay 0.
    Handle block = NewHandleClear(size);
    if (!block)
    {
        return nullptr;
    }
    // Moving the block to the top of the heap before locking it keeps a locked block from
    // splitting the free space below it.
    MoveHHi(block);
    // Locked so *block stays in place during the copy and while the host reads it;
    // CallHostWithBlock later unlocks and frees it. length must not exceed size, and every caller
    // here passes the same value for both.
    HLock(block);
    std::memcpy(*block, values, length);
    return block;
}

// Takes ownership of block: it is unlocked and disposed after the callback returns, whatever the
// result, so the host must not keep it. Requires a non-null hostCallback, which every caller
// checks first. The 16-bit result is widened to int32.
int32_t CallHostWithBlock(int16_t selector, Handle block)
{
    int16_t result = hostCallback(selector, nullptr, block);
    HUnlock(block);
    DisposeHandle(block);
    return result;
}

}  // namespace

// Besides the member defaults, the constructor resets the file-scope host version to 99. This
// overwrites, for every instance, any value an earlier SetHostVersion stored.
CProcessGroupInterface::CProcessGroupInterface()
    : hostLong(0), sampleRate(44100), timeCodeFormat(5), timeCodeRate(0), hostContext(nullptr)
{
    hostVersionNumber = 99;
}

CProcessGroupInterface::~CProcessGroupInterface()
{
}

int32_t CProcessGroupInterface::Initialize()
{
    return 0;
}

int32_t CProcessGroupInterface::IsSelectorSupported(int16_t selector)
{
    // The cast to unsigned turns negative selectors into large values. For example, -3 becomes
    // 0xFFFD and is supported, as are 0 to 173 and -6 to -1. Selector 174, and -7 (0xFFF9), both
    // give 0.
    uint16_t value = static_cast<uint16_t>(selector);
    return value <= 173 || value >= 0xFFFA ? 1 : 0;
}

int32_t CProcessGroupInterface::GetManufacturerName(int16_t maxLength, uint8_t* outName)
{
    // A null buffer returns 0 without writing anything.
    if (!outName)
    {
        return 0;
    }
    // Emptying the length byte first makes AppendPString build a fresh string from the default
    // name instead of appending to whatever out held; maxLength is passed through as its limit.
    outName[0] = 0;
    AppendPString(maxLength, defaultManufacturerName, outName);
    return 0;
}

int32_t CProcessGroupInterface::SetSampleRate(int32_t rate)
{
    // Stored as given, with no range check. GetSampleRate returns it, and it is 44100 until set.
    sampleRate = rate;
    return 0;
}

int32_t CProcessGroupInterface::SetTimeCodeInfo(SFicTimeCodeInfo* info)
{
    // A null info keeps the current format and rate.
    if (info)
    {
        timeCodeFormat = info->format;
        timeCodeRate = info->rate;
    }
    return 0;
}

int32_t CProcessGroupInterface::GetStemFormats(uint32_t, int32_t, SFicPlugInStemFormats* out)
{
    if (out)
    {
        // All three format slots are set to -100, even though the call reports kHostNoStemFormats.
        out->formats[0] = out->formats[1] = out->formats[2] = -100;
    }
    return kHostNoStemFormats;
}

int32_t CProcessGroupInterface::SetHostCallback(HostComponentCallProc callback)
{
    // Writes the file-scope callback, so the change also applies to every other instance.
    hostCallback = callback;
    return 0;
}

int32_t CProcessGroupInterface::ClearByteQuery(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t* out)
{
    // Only the single byte at out is zeroed; the six integer arguments are ignored.
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetDSPCodeName(int32_t* outSize, char** /*outName*/)
{
    // Only the size is zeroed; the name pointer is left as the caller set it.
    Clear(outSize);
    return 0;
}

int32_t CProcessGroupInterface::GetDSPCodeInfo(int16_t selector, int32_t* out, int32_t count, uint32_t* out2)
{
    // out is zeroed first, so it reads 0 unless the selector-21 case below replaces it; out2 is
    // written only in that case.
    Clear(out);
    // Example: selector 21 with count 1 yields *out 1 and *out2 27. Selector 21 with count 0, or
    // any other selector, leaves *out at 0 and out2 unwritten.
    if (selector == 21 && count > 0)
    {
        if (out)
        {
            *out = 1;
        }
        if (out2)
        {
            *out2 = 27;
        }
    }
    return 0;
}

int32_t CProcessGroupInterface::GetProcessDSPInfo(int32_t* out, int32_t* inOut, uint32_t, int32_t, int32_t)
{
    Clear(out);
    Clear(inOut);
    return 0;
}

// Gives the same result as GetProcessDSPInfo: both outputs zeroed and 0 returned.
int32_t CProcessGroupInterface::GetProcessDSPInfoAlias(int32_t* out, int32_t* inOut, uint32_t, int32_t, int32_t)
{
    Clear(out);
    Clear(inOut);
    return 0;
}

int32_t CProcessGroupInterface::DSPCardOperationA(HostWord* outChip, int32_t* outValue, int32_t a, int32_t b,
                                                  int32_t c, int32_t d)
{
    // The outputs are zeroed before any early return, so they read 0 when the callback is missing
    // or allocation fails.
    Clear(outChip);
    Clear(outValue);
    if (!hostCallback)
    {
        return kHostNoCallback;
    }
    // The block carries the addresses of outChip and outValue, not their values, so the host
    // answers by writing through them. The values array starts all zero.
    SHostDSPCardAnswerBlock fields{ToHostWord(outChip), ToHostWord(outValue), ToHostWord(hostContext), {}};
    HostWord answer = 0;
    // The gestalt answer picks the form of the call. A zero call result with a non-zero answer
    // fills values and uses host selector 17; anything else leaves values zero and uses selector
    // 10.
    const bool withValues = FicGestalt(FourCharCode("fshw"), &answer) == 0 && answer != 0;
    if (withValues)
    {
        // The arguments go in reverse order, d first and a last, each truncated to 16 bits.
        fields.values[0] = static_cast<int16_t>(d);
        fields.values[1] = static_cast<int16_t>(c);
        fields.values[2] = static_cast<int16_t>(b);
        fields.values[3] = static_cast<int16_t>(a);
    }
    // The block is exactly the size of fields and holds a copy of it.
    Handle block = NewCallbackBlock(sizeof fields, &fields, sizeof fields);
    if (!block)
    {
        return kHostCallbackMemory;
    }
    // The selector chosen above travels with the block, and CallHostWithBlock frees the block
    // before the result comes back.
    return CallHostWithBlock(withValues ? 17 : 10, block);
}

int32_t CProcessGroupInterface::DSPCardOperationB(HostWord chip, int32_t value)
{
    if (!hostCallback)
    {
        return kHostNoCallback;
    }
    // The third field is always 0; chip and value pass through unchanged.
    const SHostDSPCardPairBlock fields{chip, value, 0, ToHostWord(hostContext)};
    Handle block = NewCallbackBlock(sizeof fields, &fields, sizeof fields);
    // A failed allocation returns kHostCallbackMemory without calling the host.
    return block ? CallHostWithBlock(11, block) : kHostCallbackMemory;
}

int32_t CProcessGroupInterface::DSPCardOperationC(HostWord chip, int32_t value, int16_t* outA, int16_t* outB)
{
    // The last two words are the addresses of outA and outB, so the host can write into them.
    const HostWord words[4] = {chip, value, ToHostWord(outA), ToHostWord(outB)};
    return CallHostWithWords(12, words, 4);
}

int32_t CProcessGroupInterface::DSPCardOperationD(HostWord chip, int32_t value)
{
    // The block is four words, and the last two are 0.
    const HostWord words[4] = {chip, value, 0, 0};
    return CallHostWithWords(14, words, 4);
}

int32_t CProcessGroupInterface::DSPCardOperationE(HostWord chip, int32_t value, int16_t* inOut)
{
    // inOut is passed by address so the host can both read and write it; the fourth word is 0.
    const HostWord words[4] = {chip, value, ToHostWord(inOut), 0};
    return CallHostWithWords(19, words, 4);
}

int32_t CProcessGroupInterface::DSPCardOperationF(HostWord chip, int32_t value)
{
    const HostWord words[4] = {chip, value, 0, 0};
    return CallHostWithWords(20, words, 4);
}

int32_t CProcessGroupInterface::DSPCardHostCommand(int32_t value, int32_t* out)
{
    // Only two words are sent here: the value and the address of out.
    const HostWord words[2] = {value, ToHostWord(out)};
    return CallHostWithWords(15, words, 2);
}

int32_t CProcessGroupInterface::CallHostWithWords(int16_t selector, const HostWord* words, size_t count)
{
    // This is checked before allocating, so a missing callback costs no handle.
    if (!hostCallback)
    {
        return kHostNoCallback;
    }
    // Example: count 4 gives a block of 4 * sizeof(HostWord) bytes, and the copy fills it
    // completely.
    const Size size = static_cast<Size>(count * sizeof(HostWord));
    Handle block = NewCallbackBlock(size, words, count * sizeof(HostWord));
    return block ? CallHostWithBlock(selector, block) : kHostCallbackMemory;
}

int32_t CProcessGroupInterface::CompareChunk(uint32_t, int32_t, SFicPlugInChunk*, uint8_t* outEqual)
{
    // outEqual is zeroed, but the call still reports kHostNotAvailable.
    Clear(outEqual);
    return kHostNotAvailable;
}

int32_t CProcessGroupInterface::GetControlHighlight(uint32_t, int32_t, int32_t, int16_t* a, int16_t* b)
{
    Clear(a);
    Clear(b);
    return 0;
}

int32_t CProcessGroupInterface::SetHostLongPair(int32_t, int32_t value)
{
    // Only the second argument is kept; the first is ignored.
    hostLong = value;
    return 0;
}

// The lock operations do nothing here and always return 0, which YieldHostLock reads as a depth of
// zero.
int32_t CProcessGroupInterface::EnterHostLock()
{
    return 0;
}

int32_t CProcessGroupInterface::TryEnterHostLock()
{
    return 0;
}

int32_t CProcessGroupInterface::LeaveHostLock()
{
    return 0;
}

int32_t CProcessGroupInterface::YieldHostLock()
{
    // Enter and leave once to learn the caller's depth, free the lock completely while pending
    // events are handled, then take it again to the same depth.
    EnterHostLock();
    // Since the LeaveHostLock in this file returns 0, depth is 0 here and both loops are skipped.
    int32_t depth = LeaveHostLock();
    for (int32_t i = 0; i < depth; ++i)
    {
        LeaveHostLock();
    }
    EventRecord event;
    // EventAvail only looks at the event queue and removes nothing; a mask of 0 matches no event
    // type.
    EventAvail(0, &event);
    for (int32_t i = 0; i < depth; ++i)
    {
        EnterHostLock();
    }
    return 0;
}

int32_t CProcessGroupInterface::SetHostVersion(int32_t version)
{
    // Unlike the other setters, it returns the stored version instead of 0. Like
    // SetHostVersionNumber, it changes the value seen by all instances.
    hostVersionNumber = version;
    return version;
}

int8_t CProcessGroupInterface::GetTimeCodeFormat()
{
    // This is 5 until SetTimeCodeInfo is called with a non-null info.
    return timeCodeFormat;
}

int32_t CProcessGroupInterface::GetTimeCodeRate()
{
    return timeCodeRate;
}

int32_t CProcessGroupInterface::GetSampleRate()
{
    return sampleRate;
}

int32_t CProcessGroupInterface::SetHostContext(void* context)
{
    // Kept only so it can be copied into the blocks of DSPCardOperationA and DSPCardOperationB.
    hostContext = context;
    return 0;
}

int32_t CProcessGroupInterface::GetControlPageEntryOf(SProcessSpecifier* process, uint32_t resourceType,
                                                      int16_t slotsPerPage, int16_t page, int16_t slot)
{
    // process is dereferenced without a check and must point to a valid specifier. The result is
    // whatever GetControlPageEntry returns, which is 0 here.
    return GetControlPageEntry(process->typeCode, process->processID, resourceType, slotsPerPage, page, slot);
}

int32_t CProcessGroupInterface::GetControlValueStringOf(SControlSpecifier* control, int32_t value, char* out,
                                                        int32_t maxLength)
{
    // control must be non-null; its three fields are spread into the arguments of
    // GetControlValueString.
    return GetControlValueString(control->typeCode, control->processID, control->control, value, out, maxLength);
}

int32_t CProcessGroupInterface::GetControlNameOfLengthOf(SControlSpecifier* control, char* out, int32_t maxLength,
                                                         uint32_t arg, int16_t* outLength)
{
    return GetControlNameOfLength(control->typeCode, control->processID, control->control, out, maxLength, arg,
                                  outLength);
}

int32_t CProcessGroupInterface::ParameterSpecQueryAOf(SParamSpecifier* param, int16_t* out)
{
    // Forwards the specifier's five fields; with the ParameterSpecQueryA in this file, the answer
    // is -7000.
    return ParameterSpecQueryA(param->typeCode, param->processID, param->a, param->b, param->c, out);
}

int32_t CProcessGroupInterface::ParameterSpecQueryBOf(SParamSpecifier* param, int16_t d, char* out)
{
    return ParameterSpecQueryB(param->typeCode, param->processID, param->a, param->b, param->c, d, out);
}

int32_t CProcessGroupInterface::MatchPlugInSpecStemsOf(SFicPlugInSpec* plugInRecord, int32_t arg, SStemSpecifier* a,
                                                       SStemSpecifier* b)
{
    // The second members of a and b fill the B stem pair and the first members fill the A pair,
    // matching the parameter order of MatchPlugInSpecStems.
    return MatchPlugInSpecStems(plugInRecord, arg, a->second, b->second, a->first, b->first);
}

int32_t CProcessGroupInterface::GetTDMAutomationElementsInto(uint32_t typeCode, int32_t processID, int32_t control,
                                                             HostWord* out)
{
    // Because elements starts null, out receives 0 when the callee does not set it, and the
    // GetTDMAutomationElements here never does. out itself must be non-null, and it is written
    // whatever the result.
    SFicTDMAutoElem** elements = nullptr;
    int32_t result = GetTDMAutomationElements(typeCode, processID, control, &elements);
    *out = reinterpret_cast<HostWord>(elements);
    return result;
}

int32_t CProcessGroupInterface::GetControlAutomationDataInto(uint32_t typeCode, int32_t processID, int32_t control,
                                                             HostWord* out)
{
    // Same pattern as above: when the callee does not set data, the preset null reaches out as 0.
    void* data = nullptr;
    int32_t result = GetControlAutomationData(typeCode, processID, control, &data);
    *out = reinterpret_cast<HostWord>(data);
    return result;
}

int32_t CProcessGroupInterface::GetHostVersionNumber()
{
    return hostVersionNumber;
}

void CProcessGroupInterface::SetHostVersionNumber(int32_t version)
{
    hostVersionNumber = version;
}

HostComponentCallProc CProcessGroupInterface::GetHostCallback()
{
    return hostCallback;
}

void CProcessGroupInterface::ClearHostCallback()
{
    hostCallback = nullptr;
}

const unsigned char* CProcessGroupInterface::GetDefaultManufacturerName()
{
    // Points at the static table, which stays valid for the whole run and is read-only.
    return defaultManufacturerName;
}

// The harmless defaults of the other operations.

int32_t CProcessGroupInterface::GetProductID()
{
    // Answers 1; the other defaults below answer 0 or a negative code.
    return 1;
}

int32_t CProcessGroupInterface::AlwaysFalseQuery()
{
    return 0;
}

// The view operations ignore every argument and report success.
int32_t CProcessGroupInterface::DrawView(uint32_t /*typeCode*/, int32_t /*processID*/, Rect* /*update*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ViewMouseDown(uint32_t /*typeCode*/, int32_t /*processID*/, EventRecord* /*event*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ViewKeyDown(uint32_t /*typeCode*/, int32_t /*processID*/, EventRecord* /*event*/, uint8_t* /*handled*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessIdle(uint32_t /*typeCode*/, int32_t /*processID*/, EventRecord* /*event*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetViewRect(uint32_t /*typeCode*/, int32_t /*processID*/, Rect* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetViewPort(uint32_t /*typeCode*/, int32_t /*processID*/, GrafPtr /*port*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetViewOrigin(uint32_t /*typeCode*/, int32_t /*processID*/, Point /*origin*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetTypeLongInfo(uint32_t /*typeCode*/, int32_t* out)
{
    // Defaults that have an out-parameter zero it through Clear, so the caller reads 0 or an empty
    // string.
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetTypeName(uint32_t /*typeCode*/, int32_t /*maxLength*/, char* out)
{
    // Clear on a char buffer writes only its first byte, which leaves an empty string.
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::SetHostLongSetting(int32_t /*value*/)
{
    return 0;
}

int32_t CProcessGroupInterface::AlwaysZeroQuery()
{
    return 0;
}

int32_t CProcessGroupInterface::ActivateView(uint32_t /*typeCode*/, int32_t /*processID*/)
{
    return 0;
}

int32_t CProcessGroupInterface::DeactivateView(uint32_t /*typeCode*/, int32_t /*processID*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetNumInputs(uint32_t /*typeCode*/, int32_t /*stem*/, int16_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::TypeEvent(uint32_t /*typeCode*/, int32_t /*arg1*/, EventRecord* /*event*/)
{
    return 0;
}

int32_t CProcessGroupInterface::NotifyTypesA()
{
    return 0;
}

int32_t CProcessGroupInterface::GetNumOutputs(uint32_t /*typeCode*/, int32_t /*stem*/, int16_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::NotifyTypesB()
{
    return 0;
}

// outProcessId is left unwritten even though 0 is returned.
int32_t CProcessGroupInterface::CreateProcess(uint32_t /*typeCode*/, int32_t* /*outProcessId*/)
{
    return 0;
}

int32_t CProcessGroupInterface::DeleteProcess(uint32_t /*typeCode*/, int32_t /*processID*/)
{
    return 0;
}

int32_t CProcessGroupInterface::NotifyProcess(uint32_t /*typeCode*/, int32_t /*processID*/)
{
    return 0;
}

int32_t CProcessGroupInterface::AlwaysZeroQuery31()
{
    return 0;
}

int32_t CProcessGroupInterface::GetNumProcessTypes(int16_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::SetNumInputs(uint32_t /*typeCode*/, int32_t /*processID*/, int16_t /*count*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetNumOutputs(uint32_t /*typeCode*/, int32_t /*processID*/, int16_t /*count*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetTypeShortInfo(uint32_t /*typeCode*/, int16_t* out)
{
    Clear(out);
    return 0;
}

// Returns this fixed error code whatever the state.
int32_t CProcessGroupInterface::FixedErrorQuery()
{
    return -7102;
}

int32_t CProcessGroupInterface::IsInputConnected(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*port*/, uint8_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::CanConnectOutput(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*port*/, uint8_t* out)
{
    // Unlike the neighbouring connection queries, this one reports 1 rather than 0.
    if (out)
    {
        *out = 1;
    }
    return 0;
}

int32_t CProcessGroupInterface::IsOutputConnected(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*port*/, uint8_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::ConnectInput(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*port*/, HostWord /*buffer*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ConnectOutput(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*port*/, HostWord /*buffer*/)
{
    return 0;
}

int32_t CProcessGroupInterface::DisconnectInput(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*port*/)
{
    return 0;
}

int32_t CProcessGroupInterface::DisconnectOutput(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*port*/)
{
    return 0;
}

int32_t CProcessGroupInterface::AlwaysZeroQuery45()
{
    return 0;
}

int32_t CProcessGroupInterface::GetNumControls(uint32_t /*typeCode*/, int32_t /*processID*/, int16_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetBypassControlIndex(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::IsControlAutomatable(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int16_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetControlNumSteps(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetControlName(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, char* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetControlNameOfLength(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, char* out, int32_t /*maxLength*/, uint32_t /*arg1*/, int16_t* outLength)
{
    Clear(out);
    Clear(outLength);
    return 0;
}

int32_t CProcessGroupInterface::GetControlValue(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::PostControlValue(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t /*value*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetControlTimeRamp(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, SFicAutoTimeRampData* /*ramp*/)
{
    return 0;
}

// Writes nothing through out, so GetTDMAutomationElementsInto passes on its own preset null.
int32_t CProcessGroupInterface::GetTDMAutomationElements(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, SFicTDMAutoElem*** /*out*/)
{
    return 0;
}

// Leaves out unwritten, so GetControlAutomationDataInto hands on its preset null.
int32_t CProcessGroupInterface::GetControlAutomationData(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, void** /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetControlPageCount(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t /*resourceType*/, int16_t /*slotsPerPage*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetControlPageEntry(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t /*resourceType*/, int16_t /*slotsPerPage*/, int16_t /*page*/, int16_t /*slot*/)
{
    return 0;
}

int32_t CProcessGroupInterface::HasControlPageTable(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t /*resourceType*/, int16_t /*slotsPerPage*/)
{
    return 0;
}

// The outputs are left unwritten on this error return, so callers must not read them.
int32_t CProcessGroupInterface::GetTypeCodeString(uint32_t /*typeCode*/, int32_t /*ignored*/, char* /*out*/, int32_t* /*out2*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::GetTypeCodeValue(uint32_t /*typeCode*/, int32_t /*ignored*/, int32_t* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::GroupUpdate()
{
    return 0;
}

int32_t CProcessGroupInterface::SetBypass(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, uint8_t /*bypassed*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetBypass(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, uint8_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::SetProcessFlag(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, uint8_t /*arg2*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetProcessFlag(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, uint8_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::QueryTypeCapability(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t /*arg1*/, uint32_t /*arg2*/, int32_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::QueryTypeProperty21(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetProcessProperty(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t /*selector*/, uint32_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetNumMeters(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetMeterValue(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*meter*/, int32_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::MeterTextQuery(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*meter*/, char* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetMeterType(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*meter*/, char* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::CountMetersOfType(uint32_t /*typeCode*/, int32_t /*processID*/, char /*type*/, int32_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::FindMeterOfType(uint32_t /*typeCode*/, int32_t /*processID*/, char /*type*/, int32_t /*n*/, int32_t* outIndex)
{
    Clear(outIndex);
    return 0;
}

int32_t CProcessGroupInterface::GetClipIndicator(uint32_t /*typeCode*/, int32_t /*processID*/, uint8_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::ClearClipIndicators(uint32_t /*typeCode*/, int32_t /*processID*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessQueryA(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, int32_t /*arg2*/, uint8_t /*arg3*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessQueryB(uint32_t /*typeCode*/, int32_t /*processID*/, uint8_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessQueryC(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, void* /*arg2*/, uint8_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessQueryD(uint32_t /*typeCode*/, int32_t /*processID*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessQueryE(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, int32_t /*arg2*/)
{
    return 0;
}

// These chunk queries return 0 but write nothing through their out-parameters, so the caller's
// values stay as they were.
int32_t CProcessGroupInterface::GetNumChunks(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetChunkID(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*index*/, uint32_t* /*outId*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetChunkName(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t /*id*/, uint8_t* /*outName*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetChunkSize(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t /*id*/, int32_t* /*outSize*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetChunk(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t /*id*/, SFicPlugInChunk* /*chunk*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetChunk(uint32_t /*typeCode*/, int32_t /*processID*/, uint32_t /*id*/, SFicPlugInChunk* /*chunk*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessTextQuery(uint32_t /*typeCode*/, int32_t /*processID*/, char* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessPointerQuery(uint32_t /*typeCode*/, int32_t /*processID*/, void* /*arg1*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetProcessCount(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t* /*out*/)
{
    return 0;
}

// Both spec matchers answer -7055, whatever the record and stems.
int32_t CProcessGroupInterface::MatchPlugInSpec(SFicPlugInSpec* /*plugInRecord*/, int32_t /*inputStem*/, int32_t /*outputStem*/)
{
    return -7055;
}

int32_t CProcessGroupInterface::MatchPlugInSpecStems(SFicPlugInSpec* /*plugInRecord*/, int32_t /*arg1*/, int32_t /*inStemB*/, int32_t /*outStemB*/, int32_t /*inStemA*/, int32_t /*outStemA*/)
{
    return -7055;
}

int32_t CProcessGroupInterface::BroadcastProcessFlagA(uint8_t /*arg1*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetProcessByte(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, uint8_t /*arg2*/)
{
    return 0;
}

int32_t CProcessGroupInterface::IgnoredByteSetting(uint8_t /*arg1*/)
{
    return 0;
}

int32_t CProcessGroupInterface::BroadcastProcessFlagB(uint8_t /*arg1*/)
{
    return 0;
}

int32_t CProcessGroupInterface::DSPCardQuery(void* /*chip*/, int16_t /*kind*/, int16_t* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::GetLatencyShort(uint32_t /*typeCode*/, int32_t /*processID*/, int16_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetLatency(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t* out)
{
    Clear(out);
    return 0;
}

// The type-level queries from here on answer -7000 and leave their outputs as they were.
int32_t CProcessGroupInterface::EnableProcessType(int32_t /*typeCode*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::GetTypeHoldCode(uint32_t /*typeCode*/, int32_t* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::QueryTypeProperty(uint32_t /*typeCode*/, int32_t /*selector*/, int32_t* /*inOut*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::GetStemName(uint32_t /*typeCode*/, int32_t /*stem*/, int32_t /*kind*/, uint8_t* /*outName*/)
{
    return -7000;
}

// The parameter text and spec queries all answer -7000 and write no output, including when they
// are reached through ParameterSpecQueryAOf and ParameterSpecQueryBOf.
int32_t CProcessGroupInterface::GetParameterTextA(uint32_t /*typeCode*/, int32_t /*processID*/, int16_t /*arg1*/, int16_t /*arg2*/, char* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::GetParameterTextB(uint32_t /*typeCode*/, int32_t /*processID*/, int16_t /*arg1*/, int16_t /*arg2*/, char* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::ParameterSpecQueryA(uint32_t /*typeCode*/, int32_t /*processID*/, int16_t /*arg1*/, int16_t /*arg2*/, int16_t /*arg3*/, int16_t* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::ParameterSpecQueryB(uint32_t /*typeCode*/, int32_t /*processID*/, int16_t /*arg1*/, int16_t /*arg2*/, int16_t /*arg3*/, int16_t /*arg4*/, char* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::ProcessErrorQuery(uint32_t /*typeCode*/, int32_t /*processID*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::ProcessLongPair(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, int32_t /*arg2*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::ProcessShortLongQuery(uint32_t /*typeCode*/, int32_t /*processID*/, int16_t /*arg1*/, int32_t /*arg2*/, int32_t* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::ProcessLongQueryA(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::ProcessLongQueryB(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::PostControlValueDelta(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t /*delta*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetControlInfoA(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetProcessPointer(uint32_t /*typeCode*/, int32_t /*processID*/, void** out)
{
    // Pointer out-parameters receive null through Clear.
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetControlPointer(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, void** out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::IsControlContinuous(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t* out)
{
    // Reports 1 when out is given; it is the only control query here that does not answer 0.
    if (out)
    {
        *out = 1;
    }
    return 0;
}

int32_t CProcessGroupInterface::GetControlInfoB(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::GetControlValueString(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t /*value*/, char* out, int32_t /*maxLength*/)
{
    // Only the first byte of out is cleared; maxLength plays no part.
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::SetControlHighlight(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int16_t /*a*/, int16_t /*b*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetControlValue(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t /*value*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetControlValueDelta(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t /*delta*/)
{
    return 0;
}

// outControl is left unwritten, even though 0 is returned.
int32_t CProcessGroupInterface::GetControlAtPoint(uint32_t /*typeCode*/, int32_t /*processID*/, Point /*where*/, int32_t* /*outControl*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetControlDefaultValue(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*control*/, int32_t* out)
{
    Clear(out);
    return 0;
}

int32_t CProcessGroupInterface::ProcessQueryF(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, int32_t /*arg2*/, int32_t /*arg3*/, int32_t* /*out*/)
{
    // Answers -7304 without writing out.
    return -7304;
}

int32_t CProcessGroupInterface::TypeShortQuery(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, int32_t /*arg2*/, int16_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::AudioSuiteRegionA(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, SASPRegion* /*arg2*/)
{
    return 0;
}

int32_t CProcessGroupInterface::AudioSuiteRegionB(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, SASPRegion* /*arg2*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetProcessLong(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*value*/)
{
    return 0;
}

int32_t CProcessGroupInterface::SetPlugInSpec(uint32_t /*typeCode*/, int32_t /*processID*/, SFicPlugInSpec* /*plugInRecord*/)
{
    return 0;
}

int32_t CProcessGroupInterface::GetPlugInSpec(uint32_t /*typeCode*/, int32_t /*processID*/, SFicPlugInSpec* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::PlugInSpecQueryB(uint32_t /*typeCode*/, int32_t /*processID*/, SFicPlugInSpec* /*arg1*/, int32_t /*arg2*/, int32_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::PlugInSpecQueryC(uint32_t /*typeCode*/, int32_t /*processID*/, SFicPlugInSpec* /*arg1*/, int32_t /*arg2*/, int32_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessExtA(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, uint8_t /*arg2*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessExtB(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, int32_t /*arg2*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessExtC(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, int32_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessExtD(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessExtE(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, int32_t /*arg2*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessExtF(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, int32_t* /*out*/)
{
    return 0;
}

int32_t CProcessGroupInterface::ProcessExtG(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*arg1*/, uint8_t /*arg2*/)
{
    return 0;
}

// The stem info, file list and remaining extension queries report -7000 and leave their outputs
// untouched.
int32_t CProcessGroupInterface::GetNumStemInfos(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::GetStemInfo(uint32_t /*typeCode*/, int32_t /*processID*/, int32_t /*index*/, SFicPlugInStemInfo* /*out*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::ProcessExtI(uint32_t /*typeCode*/, int32_t /*processID*/, void* /*arg1*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::FileListOperation(uint32_t /*typeCode*/, int32_t /*processID*/, SFileList* /*arg1*/, SFileList* /*arg2*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::FileListOperationEx(uint32_t /*typeCode*/, int32_t /*processID*/, SFileList* /*arg1*/, SFileList* /*arg2*/, uint8_t /*arg3*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::ProcessExtJ(uint32_t /*typeCode*/, int32_t /*processID*/)
{
    return -7000;
}

int32_t CProcessGroupInterface::GetProcessInterface(uint32_t /*typeCode*/, int32_t /*processID*/, IACFUnknown** out)
{
    // out receives a null interface pointer; no object is created.
    Clear(out);
    return 0;
}

