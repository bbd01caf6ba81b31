/*
 * Implements the host-facing calls of a process, most of which answer through optional out
 * pointers and report a status. Control calls check the 1-based index against the control list
 * before touching a control, and view calls do nothing when no view exists. A value sent by
 * PostControlValue goes either straight to SetControlValue and the control's view, or to the
 * control token service. Each SetControlValue bumps changeCount, which GetProcessCount reports.
 * Initialize creates and opens the view and then, when the token service is active, reserves,
 * registers and listens for control names; Free undoes those steps before dropping the view.
 * Page-table calls read a cached resource through CPageTable.
 */
#include "HostPluginLibrary/Processes/Process.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/EntryPoints/GroupFunctors.h"
#include "HostPluginLibrary/Views/PlugInView.h"
#include "HostPluginLibrary/Processes/ProcessType.h"

namespace {

// Writes only when the host passed an out pointer, so every getter built on it accepts a null out.
template <typename T>
void Put(T* out, T value)
{
    if (out)
    {
        *out = value;
    }
}

// A control page table: records of 16-bit values {key, entry count, width, then width values},
// ended by a key of 0 or by the end of the resource. Every read is bounded by the resource.
class CPageTable
{
public:
    // count is in 16-bit values; an odd trailing byte is dropped, e.g. a size of 7 bytes gives 3
    // values, and a null table gives 0.
    explicit CPageTable(const SResourceTable& table)
        : data(table.data), count(table.data ? table.size / 2 : 0)
    {
    }

    bool Exists() const { return data != nullptr; }
    // The value at index i, 0 past the end.
    int16_t At(size_t i) const
    {
        // A read past the table gives 0, which the record walk takes as the end key.
        if (i >= count)
        {
            return 0;
        }
        // Copied bytewise because the resource bytes need not be aligned for int16_t; the bytes
        // are read in the host's order.
        int16_t value;
        std::memcpy(&value, data + 2 * i, 2);
        return value;
    }
    bool IsEmpty() const { return At(0) == 0; }
    // The offset of the first record whose key equals the wanted one; npos when none.
    size_t FindRecord(int16_t key) const
    {
        // Each record spans 3 + width values: {2, 5, 4, a, b, c, d} is key 2, 5 entries, width 4,
        // and the next record starts 7 values on. The at + 2 < count test requires a whole header
        // before it is read.
        for (size_t at = 0; at + 2 < count && At(at) != 0;)
        {
            if (At(at) == key)
            {
                return at;
            }
            int16_t width = At(at + 2);
            // A negative width would move the walk backwards or loop, so it ends the search.
            if (width < 0)
            {
                break;
            }
            at += 3 + static_cast<size_t>(width);
        }
        return kNone;
    }
    // The record for a surface with that many slots: its own, else the one of key 1.
    size_t ChooseRecord(int16_t slots) const
    {
        size_t at = FindRecord(slots);
        // A surface with no record of its own uses the record keyed 1; npos only when that is
        // missing too.
        return at != kNone ? at : FindRecord(1);
    }
    // The value at position i of the record's values; 0 outside them.
    int16_t Value(size_t record, int32_t i) const
    {
        // A position is bounded by this record's own width, so it never reads into the next
        // record.
        int16_t width = At(record + 2);
        return i >= 0 && i < width ? At(record + 3 + static_cast<size_t>(i)) : 0;
    }

    static constexpr size_t kNone = static_cast<size_t>(-1);

private:
    const uint8_t* data;
    size_t count;
};

// The pages of a record for a surface: how many entries of the record one page holds. 0 when the
// surface has fewer slots than the record's key (no whole group fits on a page).
int32_t EntriesPerPage(int16_t slots, int16_t key)
{
    // The quotient is narrowed to 16 bits like the table values, and a negative one becomes 0.
    // Example: 8 slots with key 3 gives 2 entries per page, and 2 slots with key 3 gives 0.
    int32_t per = key != 0 ? static_cast<int16_t>(slots / key) : 0;
    return per > 0 ? per : 0;
}

// Returned to the host whenever there is no usable table or record for the request.
const int32_t kNoPageTable = -1;

}  // namespace

CProcess::CProcess()
{
    // Without a current group the time-code format, time-code rate and sample rate fall back to 5,
    // 0 and 44100.
    CProcessGroupInterface* group = GetCurrentGroupInterface();
    timeCodeFormat = group ? group->GetTimeCodeFormat() : 5;
    timeCodeRate = group ? group->GetTimeCodeRate() : 0;
    sampleRate = group ? group->GetSampleRate() : 44100;
}

CProcess::~CProcess() = default;

void CProcess::Initialize()
{
    // If Open throws, the view is dropped before rethrowing, so a failed Initialize leaves no
    // half-opened view behind.
    view.reset(CreateView());
    if (view)
    {
        try
        {
            view->Open();
        }
        catch (...)
        {
            view.reset();
            throw;
        }
    }
    if (IsControlTokenServiceActive())
    {
        // The three token-service steps run in this order, and each status is narrowed to 16 bits
        // before ThrowIfError gets it.
        ThrowIfError(static_cast<int16_t>(ReserveControlNames(0)));
        ThrowIfError(static_cast<int16_t>(RegisterControlNames()));
        ThrowIfError(static_cast<int16_t>(CreateControlListeners()));
    }
}

void CProcess::Free()
{
    // Token-service state is freed before the view is dropped, the reverse of Initialize.
    if (IsControlTokenServiceActive())
    {
        DeleteControlListeners();
        FreeControlNames();
        FreeProcessName();
    }
    view.reset();
}

int32_t CProcess::ProcessIdle(EventRecord*)
{
    return ServiceControlTokens();
}

int32_t CProcess::DrawView(Rect* update)
{
    if (view)
    {
        view->Update(update);
    }
    return 0;
}

int32_t CProcess::ViewMouseDown(EventRecord* event)
{
    if (view)
    {
        view->DoMouseDown(event);
    }
    return 0;
}

int32_t CProcess::ViewKeyDown(EventRecord* event, uint8_t* handled)
{
    if (!view)
    {
        // Without a view the key is reported as not handled.
        Put<uint8_t>(handled, 0);
        return 0;
    }
    bool done = false;
    view->DoKeyDown(event, &done);
    Put<uint8_t>(handled, done ? 1 : 0);
    return 0;
}

int32_t CProcess::GetViewRect(Rect* out)
{
    if (view && out)
    {
        *out = view->GetRect();
    }
    return 0;
}

CPlugInView* CProcess::FindControlView(int32_t control)
{
    uint32_t id = kNoneID;
    // Null when there is no view, when the index has no ID, or when no subview carries that ID.
    if (!view || GetControlID(control, &id) != 0 || id == kNoneID)
    {
        return nullptr;
    }
    return view->FindView(id);
}

int32_t CProcess::SetViewPort(GrafPtr port)
{
    if (!view)
    {
        return 0;
    }
    view->SetPort(port);
    // A null port unbinds each control view (process null, index 0); any other port binds it to
    // this process and its 1-based control index.
    for (int32_t index = 1; index <= GetControlCount(); ++index)
    {
        if (CPlugInView* controlView = FindControlView(index))
        {
            controlView->Bind(port ? this : nullptr, port ? index : 0, true);
        }
    }
    return 0;
}

int32_t CProcess::SetViewOrigin(Point origin)
{
    // The host packs the point as one long: h in the upper half, v in the lower.
    uint32_t word = 0;
    std::memcpy(&word, &origin, sizeof word);
    if (view)
    {
        // With h in the upper half, a word of 0x00100020 moves the view to h 16, v 32.
        view->MoveTo(static_cast<int16_t>(word >> 16), static_cast<int16_t>(word & 0xFFFF));
    }
    return 0;
}

int32_t CProcess::SetSampleRate(int32_t rate)
{
    sampleRate = rate;
    return 0;
}

int32_t CProcess::SetTimeCodeInfo(SFicTimeCodeInfo* info)
{
    if (info)
    {
        timeCodeFormat = info->format;
        timeCodeRate = info->rate;
    }
    return 0;
}

int32_t CProcess::SetNumInputs(int16_t count)
{
    // The count is stored only when CanSetNumInputs agrees; otherwise kHostInputCountRefused is
    // returned and the count is unchanged.
    if (!CanSetNumInputs())
    {
        return kHostInputCountRefused;
    }
    inputCount = count;
    return 0;
}

int32_t CProcess::SetNumOutputs(int16_t count)
{
    if (!CanSetNumOutputs())
    {
        return kHostOutputCountRefused;
    }
    outputCount = count;
    return 0;
}

int32_t CProcess::IsInputConnected(int32_t, uint8_t* out)
{
    // The base process reports every input as connected and every output as neither connectable
    // nor connected.
    Put<uint8_t>(out, 1);
    return 0;
}

int32_t CProcess::CanConnectOutput(int32_t, uint8_t* out)
{
    Put<uint8_t>(out, 0);
    return 0;
}

int32_t CProcess::IsOutputConnected(int32_t, uint8_t* out)
{
    Put<uint8_t>(out, 0);
    return 0;
}

int32_t CProcess::GetNumControls(int16_t* out)
{
    // The count is narrowed to the host's 16-bit field.
    Put<int16_t>(out, static_cast<int16_t>(GetControlCount()));
    return 0;
}

int32_t CProcess::GetBypassControlIndex(int32_t* out)
{
    // 0 stands for no bypass control here.
    Put<int32_t>(out, 0);
    return 0;
}

int32_t CProcess::IsControlAutomatable(int32_t control, int16_t* out)
{
    // An invalid index reads as not automatable.
    Put<int16_t>(out, IsValidControlIndex(control) && GetControl(control)->IsAutomatable() ? 1 : 0);
    return 0;
}

int32_t CProcess::GetControlNumSteps(int32_t control, int32_t* out)
{
    Put<int32_t>(out, IsValidControlIndex(control) ? GetControl(control)->GetNumSteps() : 0);
    return 0;
}

int32_t CProcess::ControlTextToValue(int32_t control, int32_t* out, const char* text)
{
    if (!IsValidControlIndex(control))
    {
        Put<int32_t>(out, 0);
        return 0;
    }
    // A CDAEError thrown by TextToValue is returned as its code instead of propagating, and out is
    // then left unwritten.
    try
    {
        Put<int32_t>(out, GetControl(control)->TextToValue(text));
    }
    catch (const CDAEError& error)
    {
        return error.code;
    }
    return 0;
}

int32_t CProcess::IsControlCharValid(int32_t control, int16_t character, uint8_t* out)
{
    Put<uint8_t>(out, IsValidControlIndex(control) &&
                              GetControl(control)->IsValidCharacter(static_cast<char>(character))
                          ? 1
                          : 0);
    return 0;
}

int32_t CProcess::GetControlValueText(int32_t control, int32_t value, unsigned char* out, int32_t maxLength)
{
    if (!out)
    {
        return 0;
    }
    // out is length-prefixed: out[0] holds the length, so an invalid index leaves an empty text.
    out[0] = 0;
    if (!IsValidControlIndex(control))
    {
        return 0;
    }
    // The limit is capped at 255 so the length fits out[0]; text has room for 255 characters and a
    // terminator, e.g. a maxLength of 300 becomes 255.
    int32_t limit = std::clamp<int32_t>(maxLength, 0, 255);
    char text[257] = {0};
    GetControl(control)->ValueToText(text, limit, value);
    // strnlen keeps the length within the limit even if ValueToText wrote no terminator in time.
    size_t length = strnlen(text, static_cast<size_t>(limit));
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text, length);
    return 0;
}

int32_t CProcess::GetControlName(int32_t control, char* out)
{
    if (!out)
    {
        return 0;
    }
    out[0] = 0;
    if (IsValidControlIndex(control))
    {
        // Names from this call are limited to 31 characters, with the four-character code 'PcTL'
        // as the resource type.
        GetControl(control)->GetName(out, 31, FourCharCode("PcTL"));
    }
    return 0;
}

int32_t CProcess::GetControlNameOfLength(int32_t control, char* out, int32_t maxLength, uint32_t context,
                                         int16_t* outLength)
{
    Put<int16_t>(outLength, 0);
    if (!out)
    {
        return 0;
    }
    // A valid index has the control write its length-prefixed name into out directly.
    int32_t limit = std::clamp<int32_t>(maxLength, 0, 255);
    if (IsValidControlIndex(control))
    {
        GetControl(control)->GetName(out, limit, context);
        return 0;
    }
    char name[256] = {0};
    // For an invalid index GetControlName leaves name empty, so this path zero-fills the limit + 1
    // bytes of out and returns 0.
    int32_t result = GetControlName(control, name);
    // As strncpy: the name's characters up to the limit, the rest of the limit zeroed.
    const size_t count = std::min(strnlen(name, sizeof(name) - 1), static_cast<size_t>(limit));
    std::memcpy(out, name, count);
    std::memset(out + count, 0, static_cast<size_t>(limit) - count);
    out[limit] = 0;
    return result;
}

int32_t CProcess::GetControlNameText(int32_t control, unsigned char* out)
{
    // The status of GetControlName is dropped; this call always returns 0.
    GetControlName(control, reinterpret_cast<char*>(out));
    return 0;
}

int32_t CProcess::GetControlValue(int32_t control, int32_t* out)
{
    Put<int32_t>(out, IsValidControlIndex(control) ? GetControl(control)->GetValue() : 0);
    return 0;
}

int32_t CProcess::PostControlValue(int32_t control, int32_t value)
{
    // Without the token service the value is stored and the control's view is refreshed at once;
    // an invalid index is ignored.
    if (!IsControlTokenServiceActive())
    {
        if (IsValidControlIndex(control))
        {
            SetControlValue(control, value);
            UpdateControlView(control);
        }
        return 0;
    }
    // The token service keeps its per-control state only for the process's controls.
    if (!IsValidControlIndex(control))
    {
        return kHostControlIndexOutOfRange;
    }
    // The token send is bracketed by TouchControl and ReleaseControl, and its status, narrowed to
    // 16 bits, is returned.
    TouchControl(control);
    int32_t result = static_cast<int16_t>(SendSetValueToken(control, value));
    ReleaseControl(control);
    return result;
}

int32_t CProcess::AddDelta(int32_t control, int32_t delta)
{
    // An invalid index reads as 0, so the delta becomes the whole value. The sum is taken in 64
    // bits and clamped: 2147483600 plus 100 gives 2147483647 instead of wrapping.
    int32_t current = 0;
    GetControlValue(control, &current);
    int64_t sum = static_cast<int64_t>(current) + delta;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

int32_t CProcess::PostControlValueDelta(int32_t control, int32_t delta)
{
    PostControlValue(control, AddDelta(control, delta));
    return 0;
}

int32_t CProcess::GetControlDefaultValue(int32_t control, int32_t* out)
{
    if (!IsValidControlIndex(control))
    {
        // For an invalid index the default is whatever GetControlValue reports, which is 0.
        return GetControlValue(control, out);
    }
    Put<int32_t>(out, GetControl(control)->GetDefaultValue());
    return 0;
}

int32_t CProcess::SetControlDefaultValue(int32_t control, int32_t value)
{
    if (IsValidControlIndex(control))
    {
        GetControl(control)->SetDefaultValue(value);
    }
    return 0;
}

int32_t CProcess::GetControlPageCount(uint32_t tableId, int16_t slots)
{
    CPageTable table(GetResourceTable(tableId));
    if (!table.Exists() || table.IsEmpty())
    {
        return kNoPageTable;
    }
    // slots -1 asks for the table's own page count, its second value.
    if (slots == -1)
    {
        return table.At(1);
    }
    size_t record = table.ChooseRecord(slots);
    if (record == CPageTable::kNone)
    {
        return kNoPageTable;
    }
    // A record {2, 5, ...} on an 8-slot surface holds 4 entries per page, so its 5 entries need 2
    // pages.
    int32_t per = EntriesPerPage(slots, table.At(record));
    if (per == 0)
    {
        return kNoPageTable;
    }
    int32_t entries = table.At(record + 1);
    // Only positive counts are rounded up; 0 entries give 0 pages.
    int32_t pages = entries > 0 ? (entries + per - 1) / per : entries / per;
    return static_cast<int16_t>(pages);
}

int32_t CProcess::GetControlPageEntry(uint32_t tableId, int16_t slots, int16_t page, int16_t position)
{
    CPageTable table(GetResourceTable(tableId));
    if (!table.Exists())
    {
        return kNoPageTable;
    }
    if (slots == -1)
    {
        // For slots -1 the first record is read as rows of key positions, one row per page, e.g.
        // key 4, page 1, position 2 reads value 6; pages from the second value on give 0.
        int16_t key = table.At(0);
        if (page >= table.At(1) || position >= key || page < 0 || position < 0)
        {
            return 0;
        }
        return table.Value(0, static_cast<int32_t>(page) * key + position);
    }
    if (table.IsEmpty())
    {
        return kNoPageTable;
    }
    size_t record = table.ChooseRecord(slots);
    if (record == CPageTable::kNone)
    {
        return kNoPageTable;
    }
    int32_t key = table.At(record);
    int32_t per = EntriesPerPage(slots, static_cast<int16_t>(key));
    if (per == 0)
    {
        return kNoPageTable;
    }
    // left counts the entries from this page on, so the last page may hold fewer than per. With
    // key 2, per 4 and 5 entries, page 1 has 1 entry, so only positions 0 and 1 are valid and they
    // read values 8 and 9.
    int32_t left = table.At(record + 1) - page * per;
    if (left <= 0 || position >= key * std::min(per, left) || page < 0 || position < 0)
    {
        return 0;
    }
    return table.Value(record, key * page * per + position);
}

int32_t CProcess::HasControlPageTable(uint32_t tableId, int16_t slots)
{
    CPageTable table(GetResourceTable(tableId));
    // Unlike the count and entry calls, this needs a record keyed exactly with slots and does not
    // fall back to the record of key 1.
    return table.Exists() && (slots == -1 || table.FindRecord(slots) != CPageTable::kNone) ? 1 : 0;
}

int32_t CProcess::GetBypass(int32_t, uint8_t* out)
{
    Put<uint8_t>(out, 0);
    return 0;
}

int32_t CProcess::GetProcessFlag(int32_t, uint8_t* out)
{
    Put<uint8_t>(out, 0);
    return 0;
}

int32_t CProcess::GetProcessProperty(uint32_t mask, uint32_t* out)
{
    Put<uint32_t>(out, 0);
    // Without an owner the property reads as 0.
    if (!owner)
    {
        return 0;
    }
    int32_t flags = 0;
    int32_t result = owner->GetTypeLongInfo(&flags);
    // When the mask shares a bit with the type's flags, the bypass control index is reported; the
    // owner's status is returned either way.
    if ((mask & static_cast<uint32_t>(flags)) != 0)
    {
        int32_t index = 0;
        GetBypassControlIndex(&index);
        Put<uint32_t>(out, static_cast<uint32_t>(index));
    }
    return result;
}

int32_t CProcess::GetNumMeters(int32_t* out)
{
    Put<int32_t>(out, 0);
    return 0;
}

int32_t CProcess::GetMeterValue(int32_t, int32_t* out)
{
    Put<int32_t>(out, 0);
    return 0;
}

int32_t CProcess::GetMeterType(int32_t, char* out)
{
    Put<char>(out, 0);
    return 0;
}

int32_t CProcess::CountMetersOfType(char, int32_t* out)
{
    Put<int32_t>(out, 0);
    return 0;
}

int32_t CProcess::FindMeterOfType(char, int32_t, int32_t* out)
{
    Put<int32_t>(out, 0);
    return 0;
}

int32_t CProcess::GetClipIndicator(uint8_t* out)
{
    Put<uint8_t>(out, 0);
    return 0;
}

int32_t CProcess::GetNumChunks(int32_t* out)
{
    Put<int32_t>(out, 0);
    return 0;
}

int32_t CProcess::GetChunkID(int32_t, uint32_t* out)
{
    Put<uint32_t>(out, 0x20202020u);
    // The base process has no chunks, so each chunk lookup returns kNoSuchChunk.
    return kNoSuchChunk;
}

int32_t CProcess::GetChunkName(uint32_t, unsigned char* out)
{
    Put<unsigned char>(out, 0);
    return kNoSuchChunk;
}

int32_t CProcess::GetChunkSize(uint32_t, int32_t* out)
{
    Put<int32_t>(out, 0);
    return kNoSuchChunk;
}

int32_t CProcess::CompareChunk(SFicPlugInChunk*, uint8_t* outEqual)
{
    Put<uint8_t>(outEqual, 0);
    return 0;
}

int32_t CProcess::GetProcessCount(int32_t* out)
{
    // A negative count leaves out unwritten.
    const int32_t count = changeCount.load(std::memory_order_relaxed);
    if (count >= 0)
    {
        Put<int32_t>(out, count);
    }
    return 0;
}

int32_t CProcess::GetLatencyShort(int16_t* out)
{
    Put<int16_t>(out, 0);
    return 0;
}

int32_t CProcess::GetLatency(int32_t* out)
{
    int16_t latency = 0;
    // The 16-bit latency is widened; a subclass that overrides GetLatencyShort changes both calls.
    int32_t result = GetLatencyShort(&latency);
    Put<int32_t>(out, latency);
    return result;
}

int32_t CProcess::ActivateView()
{
    if (view)
    {
        view->Activate();
    }
    return 0;
}

int32_t CProcess::DeactivateView()
{
    if (view)
    {
        view->Deactivate();
    }
    return 0;
}

int32_t CProcess::SetControlHighlightEx(int32_t control, uint8_t on, int16_t a, int16_t b, void* c)
{
    if (CPlugInView* controlView = FindControlView(control))
    {
        // The highlight flag is set first, then the info; c is passed on as text.
        controlView->SetControlHighlight(on != 0);
        controlView->SetControlHighlightInfo(a, b, static_cast<const char*>(c));
    }
    return 0;
}

int32_t CProcess::UpdateControlView(int32_t control)
{
    if (CPlugInView* controlView = FindControlView(control))
    {
        controlView->RefreshEditors();
    }
    return 0;
}

int32_t CProcess::SetControlValue(int32_t control, int32_t value)
{
    int32_t result = 0;
    // The value is stored and ControlValueChanged runs only for a valid index, yet changeCount is
    // bumped for every call.
    bool valid = IsValidControlIndex(control);
    if (valid)
    {
        GetControl(control)->SetValue(value);
        ControlValueChanged(control);
    }
    if (IsControlTokenServiceActive())
    {
        // The token service keeps its per-control state only for the process's controls.
        result = valid ? static_cast<int16_t>(SendControlValueToken(control, value)) : static_cast<int16_t>(kHostControlIndexOutOfRange);
    }
    changeCount.fetch_add(1, std::memory_order_relaxed);
    return result;
}

int32_t CProcess::SetControlValueDelta(int32_t control, int32_t delta)
{
    // The status of SetControlValue is dropped, so token-service errors do not reach the host
    // here.
    SetControlValue(control, AddDelta(control, delta));
    return 0;
}

int32_t CProcess::GetControlInfoA(int32_t control, int32_t* out)
{
    Put<int32_t>(out, IsValidControlIndex(control) ? GetControl(control)->GetInfoA() : 0);
    return 0;
}

int32_t CProcess::IsControlContinuous(int32_t control, int32_t* out)
{
    // An invalid index reads as continuous (1), unlike the other info queries, which give 0.
    Put<int32_t>(out, IsValidControlIndex(control) ? GetControl(control)->IsContinuous() : 1);
    return 0;
}

int32_t CProcess::GetControlInfoB(int32_t control, int32_t* out)
{
    Put<int32_t>(out, IsValidControlIndex(control) ? GetControl(control)->GetInfoB() : 0);
    return 0;
}

int32_t CProcess::GetProcessPointer(void** out)
{
    Put<void*>(out, nullptr);
    return 0;
}

int32_t CProcess::GetControlPointer(int32_t control, void** out)
{
    Put<void*>(out, nullptr);
    // out is cleared before the check, so the host gets null either way.
    return IsValidControlIndex(control) ? 0 : static_cast<int32_t>(kHostControlIndexOutOfRange);
}

int32_t CProcess::GetControlValueString(int32_t control, int32_t value, char* out, int32_t maxLength)
{
    if (!out)
    {
        return 0;
    }
    // A maxLength above 99 has 100 taken off before the clamp: 131 becomes 31, while 80 stays 80.
    int32_t limit = maxLength > 99 ? maxLength - 100 : maxLength;
    limit = std::clamp<int32_t>(limit, 0, 255);
    if (IsValidControlIndex(control))
    {
        GetControl(control)->ValueToText(out, limit, value);
        return 0;
    }
    // For an invalid index GetControlValueText gives an empty text, so out ends up as an empty
    // string.
    unsigned char text[256] = {0};
    GetControlValueText(control, value, text, limit);
    size_t length = std::min<size_t>(text[0], static_cast<size_t>(limit));
    std::memcpy(out, text + 1, length);
    out[length] = 0;
    return 0;
}

int32_t CProcess::GetControlHighlight(int32_t control, int16_t* a, int16_t* b)
{
    Put<int16_t>(a, 0);
    Put<int16_t>(b, 0);
    if (CPlugInView* controlView = FindControlView(control))
    {
        int16_t colour = 0;
        int16_t extra = 0;
        char text[256] = {0};
        // Of the view's highlight info only the colour is reported; extra and the text are read
        // and dropped.
        controlView->GetControlHighlight(&colour, &extra, text);
        Put<int16_t>(a, controlView->IsControlHighlighted() ? 1 : 0);
        Put<int16_t>(b, colour);
    }
    return 0;
}

int32_t CProcess::SetControlHighlight(int32_t control, int16_t on, int16_t b)
{
    if (CPlugInView* controlView = FindControlView(control))
    {
        // Only the low byte of on counts, and the view's current extra and text are kept while b
        // replaces the colour.
        controlView->SetControlHighlight((on & 0xFF) != 0);
        int16_t colour = 0;
        int16_t extra = 0;
        char text[256] = {0};
        controlView->GetControlHighlight(&colour, &extra, text);
        controlView->SetControlHighlightInfo(b, extra, text);
    }
    return 0;
}

int32_t CProcess::GetControlAtPoint(Point where, int32_t* out)
{
    Put<int32_t>(out, 0);
    if (!view)
    {
        return 0;
    }
    CPlugInView* target = view->FindSubviewAt(where);
    // Disabled subviews pass the hit to the nearest enabled ancestor; if none is enabled, out
    // stays 0.
    while (target && !target->IsEnabled())
    {
        target = target->GetParent();
    }
    if (target)
    {
        target->GetControlIndex(out);
    }
    return 0;
}

int32_t CProcess::GetProcessName(char* out)
{
    if (out)
    {
        std::strcpy(out, "Plug-Ins/Undefined BaseName");
    }
    return 0;
}

int32_t CProcess::SetTypeLongSetting(int32_t, int32_t value)
{
    typeSetting = value;
    return 0;
}

int32_t CProcess::GetControlID(int32_t control, uint32_t* out)
{
    // kNoneID is written first so every failed lookup leaves it in out.
    Put<uint32_t>(out, kNoneID);
    if (IsValidControlIndex(control))
    {
        Put<uint32_t>(out, GetControl(control)->GetID());
        return 0;
    }
    // Indices outside the list are matched against the view's direct subviews that report
    // themselves as process controls.
    if (view)
    {
        for (CPlugInView* sub = view->GetFirstSubview(); sub; sub = sub->GetNextSibling())
        {
            int32_t index = 0;
            sub->GetControlIndex(&index);
            if (sub->IsProcessControl() && index == control)
            {
                Put<uint32_t>(out, sub->GetID());
                return 0;
            }
        }
    }
    return kHostControlIndexOutOfRange;
}

int32_t CProcess::SetProcessLong(int32_t value)
{
    processLong = value;
    return 0;
}

int32_t CProcess::GetPlugInSpec(SFicPlugInSpec* out)
{
    Put<SFicPlugInSpec>(out, plugInSpec);
    return 0;
}

int32_t CProcess::SetPlugInSpec(SFicPlugInSpec* plugInRecord)
{
    if (plugInRecord)
    {
        plugInSpec = *plugInRecord;
    }
    return 0;
}

int32_t CProcess::PlugInSpecQueryB(SFicPlugInSpec*, int32_t, int32_t* out)
{
    Put<int32_t>(out, 0);
    return 0;
}

int32_t CProcess::PlugInSpecQueryC(SFicPlugInSpec*, int32_t, int32_t* out)
{
    Put<int32_t>(out, 0);
    return 0;
}

int32_t CProcess::GetProcessInterface(IACFUnknown** out)
{
    Put<IACFUnknown*>(out, nullptr);
    return 0;
}

int32_t CProcess::SetClipFlag(uint8_t flag)
{
    clipFlag = flag;
    return 0;
}

CPlugInView* CProcess::CreateView()
{
    // The default view is a plain CPlugInView with no subviews of its own.
    return new CPlugInView();
}

SResourceTable CProcess::GetResourceTable(uint32_t id)
{
    // Without an owner the table is null, which CPageTable treats as absent.
    return owner ? owner->GetCachedResource(id) : SResourceTable{nullptr, 0};
}

void CProcess::AddControl(CPluginControl* control)
{
    controls.AddControl(control);
}

CPluginControl* CProcess::GetControl(int32_t index) const
{
    return controls.GetControl(index);
}
