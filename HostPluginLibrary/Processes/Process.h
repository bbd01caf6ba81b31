#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "HostPluginLibrary/Processes/PluginControlList.h"
#include "Platform/Host/HostABI.h"

class CPlugInView;
class CProcessType;

// A cached resource of the process's type: its bytes (two zero bytes follow them) and their
// count; null data when the resource was not found.
struct SResourceTable
{
    const uint8_t* data;
    size_t size;
};

// The base of every plug-in instance the host library serves: the instance's controls (numbered
// from 1), its root view, the host's view of its audio format, and one virtual operation per host
// request that the process type forwards to one process. Results are host codes (0 success)
// unless stated; outputs behind null pointers are left alone.
//
// Every control index the host sends is checked against the control list before anything is
// looked up by it: an index outside 1..count answers the neutral value and never reaches a
// per-control array.
class CProcess
{
public:
    CProcess();
    CProcess(const CProcess&) = delete;
    CProcess& operator=(const CProcess&) = delete;
    // Frees the control list and its controls (and a view that Free did not delete).
    virtual ~CProcess();

    // Creates and opens the view, then reserves the control token service's names when that
    // service is active. Failures throw (CDAEError).
    virtual void Initialize();
    // Releases the token service and deletes the view.
    virtual void Free();
    virtual void SetOwner(CProcessType* type) { owner = type; }
    virtual int32_t ProcessIdle(EventRecord* event);
    virtual int32_t ServiceControlTokens() { return 0; }
    virtual int32_t DrawView(Rect* update);
    virtual int32_t ViewMouseDown(EventRecord* event);
    virtual int32_t ViewKeyDown(EventRecord* event, uint8_t* handled);
    virtual int32_t GetViewRect(Rect* out);
    virtual int32_t SetViewPort(GrafPtr port);
    virtual int32_t SetViewOrigin(Point origin);
    virtual int32_t SetSampleRate(int32_t rate);
    virtual int32_t SetHostLongSetting(int32_t /*value*/) { return 0; }
    virtual int32_t SetBypass(int32_t /*arg*/, bool /*bypassed*/) { return 0; }
    virtual int32_t SetTimeCodeInfo(SFicTimeCodeInfo* info);
    virtual int32_t GetTimeCodeFormat() { return timeCodeFormat; }
    virtual int32_t GetTimeCodeRate() { return timeCodeRate; }
    virtual void SetTypeIndex(int16_t index) { typeIndex = index; }
    virtual int16_t GetTypeIndex() const { return typeIndex; }
    virtual void SetProcessID(int16_t id) { processID = id; }
    virtual int16_t GetProcessID() const { return processID; }
    virtual void SetProcessDSPInfo(int32_t value) { dspInfo = value; }
    virtual int32_t GetProcessDSPInfo() const { return dspInfo; }
    // The chip the process runs on.
    virtual void SetDSPID(HostWord value) { dspID = value; }
    virtual HostWord GetDSPID() const { return dspID; }
    virtual int32_t GetNumInputs(int16_t* out) = 0;
    virtual int32_t GetNumOutputs(int16_t* out) = 0;
    virtual int32_t SetNumInputs(int16_t count);
    virtual int32_t SetNumOutputs(int16_t count);
    virtual int32_t IsInputConnected(int32_t port, uint8_t* out);
    virtual int32_t CanConnectOutput(int32_t port, uint8_t* out);
    virtual int32_t IsOutputConnected(int32_t port, uint8_t* out);
    virtual int32_t ConnectInput(int32_t /*port*/, HostWord /*connection*/) { return 0; }
    virtual int32_t ConnectOutput(int32_t /*port*/, HostWord /*connection*/) { return 0; }
    virtual int32_t DisconnectInput(int32_t /*port*/) { return 0; }
    virtual int32_t DisconnectOutput(int32_t /*port*/) { return 0; }
    virtual int32_t GetNumControls(int16_t* out);
    virtual int32_t GetBypassControlIndex(int32_t* out);
    virtual int32_t IsControlAutomatable(int32_t control, int16_t* out);
    virtual int32_t GetControlNumSteps(int32_t control, int32_t* out);
    virtual int32_t ControlTextToValue(int32_t control, int32_t* out, const char* text);
    virtual int32_t IsControlCharValid(int32_t control, int16_t character, uint8_t* out);
    // out is a length-prefixed text of at most maxLength (and 255) characters.
    virtual int32_t GetControlValueText(int32_t control, int32_t value, unsigned char* out, int32_t maxLength);
    // out is a Pascal string of at most 31 characters (32 bytes).
    virtual int32_t GetControlName(int32_t control, char* out);
    virtual int32_t GetControlNameOfLength(int32_t control, char* out, int32_t maxLength, uint32_t context,
                                           int16_t* outLength);
    virtual int32_t GetControlNameText(int32_t control, unsigned char* out);
    virtual int32_t GetControlValue(int32_t control, int32_t* out);
    virtual int32_t PostControlValue(int32_t control, int32_t value);
    virtual int32_t PostControlValueDelta(int32_t control, int32_t delta);
    virtual int32_t GetControlDefaultValue(int32_t control, int32_t* out);
    virtual int32_t SetControlDefaultValue(int32_t control, int32_t value);
    virtual int32_t ProcessQueryF(int32_t, int32_t, int32_t, int32_t*) { return kUnsupportedQuery; }
    virtual int32_t SetControlTimeRamp(int32_t /*control*/, SFicAutoTimeRampData* /*ramp*/) { return 0; }
    virtual int32_t GetTDMAutomationElements(int32_t /*control*/, SFicTDMAutoElem*** /*out*/) { return 0; }
    virtual int32_t GetControlAutomationData(int32_t /*control*/, void** /*out*/) { return 0; }
    virtual int32_t GetControlPageCount(uint32_t tableId, int16_t slots);
    virtual int32_t GetControlPageEntry(uint32_t tableId, int16_t slots, int16_t page, int16_t position);
    virtual int32_t HasControlPageTable(uint32_t tableId, int16_t slots);
    virtual int32_t GetBypass(int32_t arg, uint8_t* out);
    virtual int32_t SetProcessFlag(int32_t /*arg*/, uint8_t /*flag*/) { return 0; }
    virtual int32_t GetProcessFlag(int32_t arg, uint8_t* out);
    virtual int32_t GetProcessProperty(uint32_t mask, uint32_t* out);
    virtual int32_t GetNumMeters(int32_t* out);
    virtual int32_t GetMeterValue(int32_t meter, int32_t* out);
    virtual int32_t MeterTextQuery(int32_t /*meter*/, char* /*out*/) { return 0; }
    virtual int32_t GetMeterType(int32_t meter, char* out);
    virtual int32_t CountMetersOfType(char type, int32_t* out);
    virtual int32_t FindMeterOfType(char type, int32_t n, int32_t* out);
    virtual int32_t GetClipIndicator(uint8_t* out);
    virtual int32_t ClearClipIndicators() { return 0; }
    virtual void ReadMeters(int32_t* /*values*/, uint8_t* /*clips*/) {}
    virtual int32_t ProcessQueryA(int32_t, int32_t, uint8_t) { return 0; }
    virtual int32_t ProcessQueryB(uint8_t*) { return 0; }
    virtual int32_t ProcessQueryC(int32_t, void*, uint8_t*) { return 0; }
    virtual int32_t ProcessQueryD() { return 0; }
    virtual int32_t ProcessQueryE(int32_t, int32_t) { return 0; }
    virtual int32_t GetNumChunks(int32_t* out);
    virtual int32_t GetChunkID(int32_t index, uint32_t* out);
    virtual int32_t GetChunkName(uint32_t id, unsigned char* out);
    virtual int32_t GetChunkSize(uint32_t id, int32_t* out);
    virtual int32_t GetChunk(uint32_t /*id*/, SFicPlugInChunk* /*chunk*/) { return kNoSuchChunk; }
    virtual int32_t SetChunk(uint32_t /*id*/, SFicPlugInChunk* /*chunk*/) { return kNoSuchChunk; }
    virtual int32_t CompareChunk(SFicPlugInChunk* chunk, uint8_t* outEqual);
    virtual int32_t GetProcessCount(int32_t* out);
    virtual int32_t ProcessTextQuery(char*) { return 0; }
    virtual int32_t ProcessPointerQuery(void*) { return 0; }
    virtual int32_t ProcessFlagA(uint8_t) { return 0; }
    virtual int32_t SetProcessByte(int32_t, uint8_t) { return 0; }
    virtual int32_t ProcessFlagB(uint8_t) { return 0; }
    virtual int32_t GetLatencyShort(int16_t* out);
    virtual int32_t GetLatency(int32_t* out);
    virtual int32_t ActivateView();
    virtual int32_t DeactivateView();
    virtual int32_t GetStreamFormat(int16_t, int16_t, void*) { return 0; }
    virtual int32_t CheckStreamFormat(int16_t, int16_t, const void*) { return 0; }
    virtual int32_t ParameterSpecQueryA(int16_t, int16_t, int16_t, int16_t*) { return 0; }
    virtual int32_t ParameterSpecQueryB(int16_t, int16_t, int16_t, int16_t, char*) { return 0; }
    virtual int32_t ProcessErrorQuery() { return kHostNotSupportedCode; }
    virtual int32_t ProcessLongPair(int32_t, int32_t) { return 0; }
    virtual int32_t ProcessShortLongQuery(int16_t, int32_t, int32_t*) { return 0; }
    virtual int32_t ProcessLongQueryA(int32_t*) { return 0; }
    virtual int32_t ProcessLongQueryB(int32_t*) { return 0; }
    // The control token service (its names, listeners and tokens) lives in a derived layer; here
    // it is never active and its operations answer 0.
    virtual bool IsControlTokenServiceActive() const { return false; }
    virtual int32_t ReserveControlNames(int32_t /*value*/) { return 0; }
    virtual int32_t RegisterControlNames() { return 0; }
    virtual int32_t CreateControlListeners() { return 0; }
    virtual int32_t FreeProcessName() { return 0; }
    virtual int32_t FreeControlNames() { return 0; }
    virtual int32_t DeleteControlListeners() { return 0; }
    // Tokens of a valid control only (the process checks the index first): its current value
    // after a set, and a value the plug-in side posts. 16-bit host results.
    virtual int32_t SendControlValueToken(int32_t /*control*/, int32_t /*value*/) { return 0; }
    virtual int32_t SendSetValueToken(int32_t /*control*/, int32_t /*value*/) { return 0; }
    virtual int32_t SetControlHighlightEx(int32_t control, uint8_t on, int16_t a, int16_t b, void* c);
    virtual int32_t UpdateControlView(int32_t control);
    virtual int32_t SetControlValue(int32_t control, int32_t value);
    virtual void ControlValueChanged(int32_t /*control*/) {}
    virtual int32_t SetControlValueDelta(int32_t control, int32_t delta);
    virtual int32_t GetControlInfoA(int32_t control, int32_t* out);
    virtual int32_t IsControlContinuous(int32_t control, int32_t* out);
    virtual int32_t GetControlInfoB(int32_t control, int32_t* out);
    virtual int32_t GetProcessPointer(void** out);
    virtual int32_t GetControlPointer(int32_t control, void** out);
    virtual int32_t GetControlValueString(int32_t control, int32_t value, char* out, int32_t maxLength);
    virtual int32_t GetControlHighlight(int32_t control, int16_t* a, int16_t* b);
    virtual int32_t SetControlHighlight(int32_t control, int16_t on, int16_t b);
    virtual int32_t TouchControl(int32_t /*control*/) { return 0; }
    virtual int32_t ReleaseControl(int32_t /*control*/) { return 0; }
    virtual int32_t GetControlAtPoint(Point where, int32_t* out);
    virtual int32_t GetProcessName(char* out);
    virtual int32_t GetStemName(int32_t /*kind*/, unsigned char* /*out*/) { return kHostNotSupportedCode; }
    virtual int32_t SetTypeLongSetting(int32_t /*arg*/, int32_t value);
    virtual int32_t GetControlID(int32_t control, uint32_t* out);
    virtual int32_t SetProcessLong(int32_t value);
    virtual int32_t HandleToken(void* /*token*/) { return 0; }
    virtual int32_t GetPlugInSpec(SFicPlugInSpec* out);
    virtual int32_t SetPlugInSpec(SFicPlugInSpec* plugInRecord);
    virtual int32_t PlugInSpecQueryB(SFicPlugInSpec* plugInRecord, int32_t arg, int32_t* out);
    virtual int32_t PlugInSpecQueryC(SFicPlugInSpec* plugInRecord, int32_t arg, int32_t* out);
    virtual int32_t ProcessExtA(int32_t, uint8_t) { return 0; }
    virtual int32_t ProcessExtH(int32_t* /*out*/) { return kHostNotSupportedCode; }
    virtual int32_t GetStemInfo(int32_t /*index*/, SFicPlugInStemInfo* /*out*/) { return kHostNotSupportedCode; }
    virtual int32_t GetProcessInterface(IACFUnknown** out);
    virtual int32_t ProcessExtB(int32_t, int32_t) { return 0; }
    virtual int32_t ProcessExtC(int32_t, int32_t*) { return 0; }
    virtual int32_t ProcessExtD(int32_t*) { return 0; }
    virtual int32_t ProcessExtE(int32_t, int32_t) { return 0; }
    virtual int32_t ProcessExtF(int32_t, int32_t*) { return 0; }
    virtual int32_t ProcessExtG(int32_t, uint8_t) { return 0; }
    virtual int32_t ProcessExtI(void*) { return 0; }
    virtual int32_t FileListOperation(SFileList*, SFileList*) { return 0; }
    virtual int32_t FileListOperationEx(SFileList*, SFileList*, uint8_t) { return 0; }
    virtual int32_t ProcessExtJ() { return 0; }
    virtual int32_t NotifyProcess() { return 0; }
    virtual int32_t SetClipFlag(uint8_t flag);
    // The view factory: the library's default is a plain root view; the product returns its own.
    virtual CPlugInView* CreateView();
    virtual bool CanSetNumInputs() const { return false; }
    virtual bool CanSetNumOutputs() const { return false; }
    // The owner's cached resource for the id; null without an owner or resource.
    virtual SResourceTable GetResourceTable(uint32_t id);

    // Takes ownership; CDAEError -7053 for null. The order of addition fixes the indices.
    void AddControl(CPluginControl* control);
    // CDAEError -7300 for an index outside 1..count.
    CPluginControl* GetControl(int32_t index) const;
    int32_t GetControlCount() const { return controls.GetControlCount(); }
    bool IsValidControlIndex(int32_t index) const { return controls.IsValidControlIndex(index); }
    const CPluginControlList& GetControlList() const { return controls; }
    CPlugInView* GetView() const { return view.get(); }
    CProcessType* GetOwner() const { return owner; }
    int32_t GetSampleRate() const { return sampleRate; }
    int32_t GetChangeCount() const { return changeCount.load(std::memory_order_relaxed); }
    int32_t GetTypeSetting() const { return typeSetting; }
    int32_t GetProcessLong() const { return processLong; }
    uint8_t GetClipFlag() const { return clipFlag; }
    bool GetRenderedFlag() const { return rendered != 0; }
    void SetRenderedFlag(bool on) { rendered = on ? 1 : 0; }

    static constexpr uint32_t kNoneID = FourCharCode("NONE");
    static constexpr int32_t kUnsupportedQuery = -7304;
    static constexpr int32_t kNoSuchChunk = -7157;
    static constexpr int32_t kHostNotSupportedCode = -7000;

protected:
    int16_t inputCount = 0;
    int16_t outputCount = 0;

private:
    // The saturating sum of a control's current value and a delta.
    int32_t AddDelta(int32_t control, int32_t delta);
    CPlugInView* FindControlView(int32_t control);

    CProcessType* owner = nullptr;
    int16_t typeIndex = -1;
    int16_t processID = -1;
    int32_t dspInfo = 0;
    HostWord dspID = 0;
    std::unique_ptr<CPlugInView> view;
    int32_t sampleRate;
    int32_t typeSetting = 0;
    // Counted by every control write: host automation on the audio thread, the plug-in's own
    // writes (output controls on the audio thread, restored chunks on the host's main thread).
    std::atomic<int32_t> changeCount{0};
    uint8_t clipFlag = 0;
    int8_t timeCodeFormat;
    int32_t timeCodeRate;
    uint8_t rendered = 1;
    int32_t processLong = 0;
    // Kept for the audio path of the adapter, which sets it when the DSP starts.
    [[maybe_unused]] uint8_t dspStarted = 0;
    SFicPlugInSpec plugInSpec = {};
    CPluginControlList controls;
};
