#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "HostPluginLibrary/EntryPoints/ProcessGroupInterface.h"
#include "HostPluginLibrary/Processes/ProcessType.h"
#include "HostPluginLibrary/Utilities/Unknown.h"

// The bundle's one process group. It owns the process types, routes the host's per-process
// requests to the right type and process, counts the open processes (keeping the bundle's resource
// map open and the host's shared-data service connected while any exists) and holds the host
// critical section.
//
// The product supplies CreateProcessGroup, its factory of the group, which NewMachOPlugIn calls
// once: a null result means that no group was made; failures leave as exceptions (CDAEError or the
// standard allocation failure). The caller owns the group, runs its Initialize and reports that
// code, and deletes the group through its virtual destructor.
class CProcessGroup : public CProcessGroupInterface
{
public:
    // Thrown by AddProcessType for a null type or before the type list exists.
    class AddProcessTypeEx
    {
    };

    static CProcessGroup* CreateProcessGroup();

    CProcessGroup();
    // Deletes the types (and so every process), disconnects the shared-data service, deletes the
    // host lock and releases the host framework bindings.
    ~CProcessGroup() override;

    // Binds the engine framework, creates the type list, lets the product create its types, sorts
    // and numbers them, and answers CreateHostLock's code.
    int32_t Initialize() override;

    virtual int32_t CreateHostLock();
    virtual int32_t DeleteHostLock();
    virtual void ClearProcessTypes() { DeleteProcessTypes(); }
    virtual int32_t ConnectSharedData();
    virtual int32_t DisconnectSharedData();
    virtual void CreateProcessTypes() {}
    // Held-back types move to the end (both groups keep their order); then NumberProcessTypes.
    virtual void SortProcessTypes();
    virtual void NumberProcessTypes();
    virtual void DeleteProcessTypes();
    // CDAEError -7125 for an unknown code.
    virtual CProcessType* FindProcessType(uint32_t typeCode);
    virtual CProcessType* FindProcessTypeIfAny(uint32_t typeCode);
    // The product name as a Pascal string fitted to maxLength.
    virtual int32_t GetProductName(unsigned char* out, int32_t maxLength) = 0;

    // Takes ownership of the type.
    void AddProcessType(CProcessType* type);
    // CDAEError -7125 when no type has that position.
    CProcessType* FindProcessTypeByIndex(int16_t index);
    const std::vector<CProcessType*>* GetProcessTypes() const { return processTypes.get(); }
    int32_t GetOpenProcessCount() const { return openProcessCount; }
    int32_t GetHostLockDepth() const { return hostLockDepth; }

    // The bundle NewMachOPlugIn keeps.
    static CFBundleRef GetBundleRef();
    // Makes the bundle's resource map current (opening it on the first use) and answers the file
    // that was current; CDAEError -7400 without a bundle or when the map cannot be opened.
    static int16_t UseBundleResourceFile();
    // Gives one use back (closing the map on the last) and makes the file current.
    static void RestoreResourceFile(int16_t file);
    static int32_t GetResourceMapUseCount();
    static bool IsSharedDataConnected();
    // The shared-data server and object through which processes exchange control tokens; 0 while
    // not connected.
    static HostWord GetSharedDataServer();
    static HostWord GetSharedDataObject();
    // The host's interface object behind the gestalt 'pisi', fetched once; null when the gestalt
    // fails.
    static IHostPlugInInterface* GetHostInterface();

    // Routed host requests.
    int32_t DrawView(uint32_t t, int32_t p, Rect* update) override;
    int32_t ViewMouseDown(uint32_t t, int32_t p, EventRecord* event) override;
    int32_t ViewKeyDown(uint32_t t, int32_t p, EventRecord* event, uint8_t* handled) override;
    int32_t ProcessIdle(uint32_t t, int32_t p, EventRecord* event) override;
    int32_t GetViewRect(uint32_t t, int32_t p, Rect* out) override;
    int32_t SetViewPort(uint32_t t, int32_t p, GrafPtr port) override;
    int32_t SetViewOrigin(uint32_t t, int32_t p, Point origin) override;
    int32_t GetTypeLongInfo(uint32_t t, int32_t* out) override;
    int32_t GetTypeName(uint32_t t, int32_t maxLength, char* out) override;
    int32_t SetSampleRate(int32_t rate) override;
    int32_t SetHostLongSetting(int32_t value) override;
    int32_t SetTimeCodeInfo(SFicTimeCodeInfo* info) override;
    int32_t ActivateView(uint32_t t, int32_t p) override;
    int32_t DeactivateView(uint32_t t, int32_t p) override;
    int32_t GetNumInputs(uint32_t t, int32_t stem, int16_t* out) override;
    int32_t GetStemFormats(uint32_t t, int32_t stem, SFicPlugInStemFormats* out) override;
    int32_t TypeEvent(uint32_t t, int32_t arg, EventRecord* event) override;
    int32_t NotifyTypesA() override;
    int32_t GetNumOutputs(uint32_t t, int32_t stem, int16_t* out) override;
    int32_t NotifyTypesB() override;
    int32_t CreateProcess(uint32_t t, int32_t* outProcessId) override;
    int32_t DeleteProcess(uint32_t t, int32_t p) override;
    int32_t NotifyProcess(uint32_t t, int32_t p) override;
    int32_t GetNumProcessTypes(int16_t* out) override;
    int32_t SetNumInputs(uint32_t t, int32_t p, int16_t count) override;
    int32_t SetNumOutputs(uint32_t t, int32_t p, int16_t count) override;
    int32_t GetTypeShortInfo(uint32_t t, int16_t* out) override;
    int32_t IsInputConnected(uint32_t t, int32_t p, int32_t port, uint8_t* out) override;
    int32_t CanConnectOutput(uint32_t t, int32_t p, int32_t port, uint8_t* out) override;
    int32_t IsOutputConnected(uint32_t t, int32_t p, int32_t port, uint8_t* out) override;
    int32_t ConnectInput(uint32_t t, int32_t p, int32_t port, HostWord buffer) override;
    int32_t ConnectOutput(uint32_t t, int32_t p, int32_t port, HostWord buffer) override;
    int32_t DisconnectInput(uint32_t t, int32_t p, int32_t port) override;
    int32_t DisconnectOutput(uint32_t t, int32_t p, int32_t port) override;
    int32_t GetProcessDSPInfo(int32_t* out, int32_t* inOut, uint32_t t, int32_t p, int32_t arg) override;
    int32_t GetProcessDSPInfoAlias(int32_t* out, int32_t* inOut, uint32_t t, int32_t p, int32_t arg) override;
    int32_t GetNumControls(uint32_t t, int32_t p, int16_t* out) override;
    int32_t GetBypassControlIndex(uint32_t t, int32_t p, int32_t* out) override;
    int32_t IsControlAutomatable(uint32_t t, int32_t p, int32_t control, int16_t* out) override;
    int32_t GetControlNumSteps(uint32_t t, int32_t p, int32_t control, int32_t* out) override;
    int32_t GetControlName(uint32_t t, int32_t p, int32_t control, char* out) override;
    int32_t GetControlNameOfLength(uint32_t t, int32_t p, int32_t control, char* out, int32_t maxLength,
                                   uint32_t context, int16_t* outLength) override;
    int32_t GetControlValue(uint32_t t, int32_t p, int32_t control, int32_t* out) override;
    int32_t PostControlValue(uint32_t t, int32_t p, int32_t control, int32_t value) override;
    int32_t SetControlTimeRamp(uint32_t t, int32_t p, int32_t control, SFicAutoTimeRampData* ramp) override;
    int32_t GetTDMAutomationElements(uint32_t t, int32_t p, int32_t control, SFicTDMAutoElem*** out) override;
    int32_t GetControlAutomationData(uint32_t t, int32_t p, int32_t control, void** out) override;
    int32_t GetControlPageCount(uint32_t t, int32_t p, uint32_t table, int16_t slots) override;
    int32_t GetControlPageEntry(uint32_t t, int32_t p, uint32_t table, int16_t slots, int16_t page,
                                int16_t slot) override;
    int32_t HasControlPageTable(uint32_t t, int32_t p, uint32_t table, int16_t slots) override;
    int32_t GetTypeCodeString(uint32_t t, int32_t ignored, char* out, int32_t* out2) override;
    int32_t GetTypeCodeValue(uint32_t t, int32_t ignored, int32_t* out) override;
    int32_t SetBypass(uint32_t t, int32_t p, int32_t arg, uint8_t bypassed) override;
    int32_t GetBypass(uint32_t t, int32_t p, int32_t arg, uint8_t* out) override;
    int32_t SetProcessFlag(uint32_t t, int32_t p, int32_t arg, uint8_t flag) override;
    int32_t GetProcessFlag(uint32_t t, int32_t p, int32_t arg, uint8_t* out) override;
    int32_t QueryTypeCapability(uint32_t t, int32_t p, uint32_t a, uint32_t b, int32_t* out) override;
    int32_t QueryTypeProperty21(uint32_t t, int32_t p, uint32_t* out) override;
    int32_t GetProcessProperty(uint32_t t, int32_t p, uint32_t selector, uint32_t* out) override;
    int32_t GetNumMeters(uint32_t t, int32_t p, int32_t* out) override;
    int32_t GetMeterValue(uint32_t t, int32_t p, int32_t meter, int32_t* out) override;
    int32_t MeterTextQuery(uint32_t t, int32_t p, int32_t meter, char* out) override;
    int32_t GetMeterType(uint32_t t, int32_t p, int32_t meter, char* out) override;
    int32_t CountMetersOfType(uint32_t t, int32_t p, char type, int32_t* out) override;
    int32_t FindMeterOfType(uint32_t t, int32_t p, char type, int32_t n, int32_t* outIndex) override;
    int32_t GetClipIndicator(uint32_t t, int32_t p, uint8_t* out) override;
    int32_t ClearClipIndicators(uint32_t t, int32_t p) override;
    int32_t ProcessQueryA(uint32_t t, int32_t p, int32_t a, int32_t b, uint8_t c) override;
    int32_t ProcessQueryB(uint32_t t, int32_t p, uint8_t* out) override;
    int32_t ProcessQueryC(uint32_t t, int32_t p, int32_t a, void* b, uint8_t* out) override;
    int32_t ProcessQueryD(uint32_t t, int32_t p) override;
    int32_t ProcessQueryE(uint32_t t, int32_t p, int32_t a, int32_t b) override;
    int32_t GetNumChunks(uint32_t t, int32_t p, int32_t* out) override;
    int32_t GetChunkID(uint32_t t, int32_t p, int32_t index, uint32_t* outId) override;
    int32_t GetChunkName(uint32_t t, int32_t p, uint32_t id, uint8_t* outName) override;
    int32_t GetChunkSize(uint32_t t, int32_t p, uint32_t id, int32_t* outSize) override;
    int32_t GetChunk(uint32_t t, int32_t p, uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t SetChunk(uint32_t t, int32_t p, uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t CompareChunk(uint32_t t, int32_t p, SFicPlugInChunk* chunk, uint8_t* outEqual) override;
    int32_t ProcessTextQuery(uint32_t t, int32_t p, char* out) override;
    int32_t ProcessPointerQuery(uint32_t t, int32_t p, void* arg) override;
    int32_t GetProcessCount(uint32_t t, int32_t p, int32_t* out) override;
    int32_t BroadcastProcessFlagA(uint8_t flag) override;
    int32_t SetProcessByte(uint32_t t, int32_t p, int32_t arg, uint8_t value) override;
    int32_t BroadcastProcessFlagB(uint8_t flag) override;
    int32_t GetLatencyShort(uint32_t t, int32_t p, int16_t* out) override;
    int32_t GetLatency(uint32_t t, int32_t p, int32_t* out) override;
    int32_t EnableProcessType(int32_t holdCode) override;
    int32_t GetTypeHoldCode(uint32_t t, int32_t* out) override;
    int32_t QueryTypeProperty(uint32_t t, int32_t selector, int32_t* inOut) override;
    int32_t GetStemName(uint32_t t, int32_t stem, int32_t kind, uint8_t* outName) override;
    int32_t GetParameterTextA(uint32_t t, int32_t p, int16_t a, int16_t b, char* out) override;
    int32_t GetParameterTextB(uint32_t t, int32_t p, int16_t a, int16_t b, char* out) override;
    int32_t ParameterSpecQueryA(uint32_t t, int32_t p, int16_t a, int16_t b, int16_t c, int16_t* out) override;
    int32_t ParameterSpecQueryB(uint32_t t, int32_t p, int16_t a, int16_t b, int16_t c, int16_t d, char* out) override;
    int32_t ProcessErrorQuery(uint32_t t, int32_t p) override;
    int32_t ProcessLongPair(uint32_t t, int32_t p, int32_t a, int32_t b) override;
    int32_t ProcessShortLongQuery(uint32_t t, int32_t p, int16_t a, int32_t b, int32_t* out) override;
    int32_t ProcessLongQueryA(uint32_t t, int32_t p, int32_t* out) override;
    int32_t ProcessLongQueryB(uint32_t t, int32_t p, int32_t* out) override;
    int32_t PostControlValueDelta(uint32_t t, int32_t p, int32_t control, int32_t delta) override;
    int32_t GetControlInfoA(uint32_t t, int32_t p, int32_t control, int32_t* out) override;
    int32_t GetProcessPointer(uint32_t t, int32_t p, void** out) override;
    int32_t GetControlPointer(uint32_t t, int32_t p, int32_t control, void** out) override;
    int32_t IsControlContinuous(uint32_t t, int32_t p, int32_t control, int32_t* out) override;
    int32_t GetControlInfoB(uint32_t t, int32_t p, int32_t control, int32_t* out) override;
    int32_t GetControlValueString(uint32_t t, int32_t p, int32_t control, int32_t value, char* out,
                                  int32_t maxLength) override;
    int32_t GetControlHighlight(uint32_t t, int32_t p, int32_t control, int16_t* a, int16_t* b) override;
    int32_t SetControlHighlight(uint32_t t, int32_t p, int32_t control, int16_t a, int16_t b) override;
    int32_t SetControlValue(uint32_t t, int32_t p, int32_t control, int32_t value) override;
    int32_t SetControlValueDelta(uint32_t t, int32_t p, int32_t control, int32_t delta) override;
    int32_t GetControlAtPoint(uint32_t t, int32_t p, Point where, int32_t* outControl) override;
    int32_t GetControlDefaultValue(uint32_t t, int32_t p, int32_t control, int32_t* out) override;
    int32_t ProcessQueryF(uint32_t t, int32_t p, int32_t a, int32_t b, int32_t c, int32_t* out) override;
    int32_t TypeShortQuery(uint32_t t, int32_t p, int32_t a, int32_t b, int16_t* out) override;
    int32_t SetHostLongPair(int32_t arg, int32_t value) override;
    int32_t SetProcessLong(uint32_t t, int32_t p, int32_t value) override;
    int32_t EnterHostLock() override;
    int32_t TryEnterHostLock() override;
    int32_t LeaveHostLock() override;
    int32_t SetPlugInSpec(uint32_t t, int32_t p, SFicPlugInSpec* plugInRecord) override;
    int32_t GetPlugInSpec(uint32_t t, int32_t p, SFicPlugInSpec* out) override;
    int32_t PlugInSpecQueryB(uint32_t t, int32_t p, SFicPlugInSpec* plugInRecord, int32_t arg, int32_t* out) override;
    int32_t PlugInSpecQueryC(uint32_t t, int32_t p, SFicPlugInSpec* plugInRecord, int32_t arg, int32_t* out) override;
    int32_t ProcessExtA(uint32_t t, int32_t p, int32_t a, uint8_t b) override;
    int32_t ProcessExtB(uint32_t t, int32_t p, int32_t a, int32_t b) override;
    int32_t ProcessExtC(uint32_t t, int32_t p, int32_t a, int32_t* out) override;
    int32_t ProcessExtD(uint32_t t, int32_t p, int32_t* out) override;
    int32_t ProcessExtE(uint32_t t, int32_t p, int32_t a, int32_t b) override;
    int32_t ProcessExtF(uint32_t t, int32_t p, int32_t a, int32_t* out) override;
    int32_t ProcessExtG(uint32_t t, int32_t p, int32_t a, uint8_t b) override;
    int32_t GetNumStemInfos(uint32_t t, int32_t p, int32_t* out) override;
    int32_t GetStemInfo(uint32_t t, int32_t p, int32_t index, SFicPlugInStemInfo* out) override;
    int32_t ProcessExtI(uint32_t t, int32_t p, void* arg) override;
    int32_t FileListOperation(uint32_t t, int32_t p, SFileList* a, SFileList* b) override;
    int32_t FileListOperationEx(uint32_t t, int32_t p, SFileList* a, SFileList* b, uint8_t c) override;
    int32_t ProcessExtJ(uint32_t t, int32_t p) override;
    int32_t GetProcessInterface(uint32_t t, int32_t p, IACFUnknown** out) override;

protected:
    // The type's answer for the process (CDAEError -7125 for an unknown type, -7126 for an unknown
    // process).
    template <typename Operation>
    int32_t Route(uint32_t t, int32_t p, Operation operation)
    {
        return FindProcessType(t)->WithProcess(p, operation);
    }
    // Every type in list order (all are told); the first non-zero answer.
    template <typename Operation>
    int32_t EveryType(Operation operation)
    {
        int32_t result = 0;
        if (processTypes)
        {
            for (CProcessType* type : *processTypes)
            {
                int32_t answer = operation(*type);
                result = result != 0 ? result : answer;
            }
        }
        return result;
    }

private:

    std::unique_ptr<std::vector<CProcessType*>> processTypes;
    int32_t openProcessCount = 0;
    HostWord hostLock = 0;
    int32_t hostLockDepth = 0;
    int16_t savedResourceFile = 0;
};

// The group interface of the host's object model: the DSP-card figures and services a DSP
// process type or the DSP manager asks of the group.
class IProcessGroup : public DOA::IUnknown
{
public:
    virtual int16_t GetDSPInstructionsPerSample(SHostDSPChip* chip) = 0;
    virtual void GetDSPUsageTotals(int16_t* a, int16_t* b, SHostDSPChip* chip) = 0;
    virtual int32_t GetDSPCodeResourceID(int16_t cardType) = 0;
    virtual int16_t QueryDSPCodeResourceID(int16_t cardType) = 0;
    virtual CProcessDSP* CreateProcessDSP(int32_t cardType, int32_t coreType, SHostDSPChip* chip) = 0;
    virtual int32_t AttachDSPProcess(SHostDSPChip* chip, CProcessDSP** outEntry, HostWord a, int32_t b) = 0;
    virtual int32_t DSPHostCommand(HostWord a, int32_t b, HostWord c) = 0;
    virtual int16_t GetDSPUsagePercent(SHostDSPChip* chip) = 0;
    virtual int32_t GetDSPManagerValue(int32_t* out) = 0;
    virtual int32_t SetDSPManagerValue(int32_t value) = 0;
    virtual int32_t IsDSPInUse(int32_t value) = 0;
    virtual int32_t ReleaseDSPEntry(CProcessDSP* entry) = 0;
    virtual int32_t GetDSPOutputCapacity(int32_t value) = 0;
};

// {E01FF6A0-3865-11D2-B4BE-B87E918E1B5A}
constexpr SHostGUID kProcessGroupInterfaceID = DOA::MakeGUID(0xE01FF6A0, 0x3865, 0x11D2, 0xB4, 0xBE, 0xB8, 0x7E, 0x91,
                                                             0x8E, 0x1B, 0x5A);

// The group whose types place their processes through the host's DSP manager and DSP cards: it
// keeps the lists its DSP types share (the chips the host handed out, the DSP-manager values and
// the DSP entries, which it owns), creates and attaches the entries and answers the DSP-card
// queries.
class CDSPProcessGroup : public CProcessGroup, public IProcessGroup, public DOA::CUnknown
{
public:
    CDSPProcessGroup() = default;
    // The processes go first, while their entries still exist; then the lists and the entries.
    ~CDSPProcessGroup() override;

    // Object model: the group interface id answers the IProcessGroup part.
    int32_t NonDelegatingQueryInterface(const SHostGUID& id, void** out) override;
    int32_t QueryInterface(const SHostGUID& id, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    // Creates the shared lists, initialises the card driver (its code is thrown), runs the base
    // Initialize, and hands the lists to every DSP type; anything thrown frees the lists again.
    int32_t Initialize() override;
    // The base deletion; then entries no process uses any more are detached and deleted (-7150
    // for an entry in error).
    int32_t DeleteProcess(uint32_t t, int32_t p) override;
    // Detaches and deletes the entries no process uses; -7150 (and nothing released) when an entry
    // is in error.
    int32_t ReleaseUnusedEntries();
    void ClearProcessTypes() override;
    int32_t GetDSPCodeName(int32_t* outSize, char** outName) override;
    int32_t GetDSPCodeInfo(int16_t selector, int32_t* out, int32_t count, uint32_t* out2) override;
    // Kind 1: the product name (16 characters); kind 4: the chip's usage percent; else -1.
    int32_t DSPCardQuery(void* chip, int16_t kind, int16_t* out) override;

    // The chip's clock halved, per sample at the group's rate (0 at rate 0).
    int16_t GetDSPInstructionsPerSample(SHostDSPChip* chip) override;
    void GetDSPUsageTotals(int16_t* a, int16_t* b, SHostDSPChip* chip) override;
    int32_t GetDSPCodeResourceID(int16_t) override { return 0; }
    int16_t QueryDSPCodeResourceID(int16_t cardType) override;
    CProcessDSP* CreateProcessDSP(int32_t cardType, int32_t coreType, SHostDSPChip* chip) override;
    // Creates the chip's entry, attaches it, tells the host (DSPHostCommand) and loads the DSP code;
    // on any failure the entry is taken back and the exception passes on.
    int32_t AttachDSPProcess(SHostDSPChip* chip, CProcessDSP** outEntry, HostWord a, int32_t b) override;
    int32_t DSPHostCommand(HostWord a, int32_t b, HostWord c) override;
    // The load of the processes on the chip, capped at 100, rounded.
    int16_t GetDSPUsagePercent(SHostDSPChip* chip) override;
    int32_t GetDSPManagerValue(int32_t* out) override;
    int32_t SetDSPManagerValue(int32_t value) override;
    // 1 when a process holds the DSP-manager value.
    int32_t IsDSPInUse(int32_t value) override;
    int32_t ReleaseDSPEntry(CProcessDSP*) override { return 0; }
    int32_t GetDSPOutputCapacity(int32_t) override { return 1; }

    // Detaches and deletes every entry, then frees the three shared lists.
    void ClearDSPLists();
    bool HasDSPLists() const { return dspEntries != nullptr; }
    std::vector<CProcessDSP*>* GetDSPEntries() const { return dspEntries.get(); }
    std::vector<SHostDSPChip*>* GetSharedListA() const { return sharedListA.get(); }
    std::vector<int32_t>* GetSharedListB() const { return sharedListB.get(); }

private:
    // Every DSP process of every type.
    template <typename Visit>
    void ForEachDSPProcess(Visit visit);

    std::unique_ptr<std::vector<SHostDSPChip*>> sharedListA;
    std::unique_ptr<std::vector<CProcessDSP*>> dspEntries;
    std::unique_ptr<std::vector<int32_t>> sharedListB;
};
