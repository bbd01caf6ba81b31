/*
 * Declares the abstract base that a bundle's process group derives from: the host reaches the
 * group through virtual slots numbered 0 to 170, and non-virtual entries that take packed
 * specifier records with the process or control fields up front. GetTypeIDs (slot 14) is the one
 * pure virtual, so every concrete group must supply it; every other slot can be left to its
 * default. Static members keep the host version number and the host callback for the whole
 * process, apart from any group instance. The protected fields hold per-group settings, and
 * several of them have the same type as the result of slots 168 to 170.
 */
#pragma once

#include <cstdint>

#include "Platform/Host/HostABI.h"

// The host-facing face of the bundle's one process group: every operation the host reaches
// through a selector entry is one virtual operation here, each with a harmless default (nothing,
// zero, an output cleared, or a fixed error code), so a concrete group implements only what it
// supports. Slot numbers in the comments are the host's numbering of the operations; results are
// host codes (0 success, negative failure) unless stated. Outputs behind null pointers are left
// alone.
class CProcessGroupInterface
{
public:
    // The argument records of the selector entries that pack leading arguments.
    struct SProcessSpecifier
    {
        // Code of the process type being addressed; it is passed on unchanged as the typeCode
        // argument of the matching slot.
        uint32_t typeCode;
        // Identifies one process of that type; the order typeCode then processID matches the first
        // two arguments of the per-process slots.
        int32_t processID;
    };
    struct SControlSpecifier
    {
        uint32_t typeCode;
        int32_t processID;
        // The same field order as SProcessSpecifier, followed by the control, so the record
        // carries the first three arguments of the per-control slots.
        int32_t control;  // 1-based
    };
    struct SParamSpecifier
    {
        uint32_t typeCode;
        int32_t processID;
        // a, b and c match, in count and type, the three int16_t arguments that slots 119 and 120
        // take after processID; slot 120's fourth comes separately as d in ParameterSpecQueryBOf.
        int16_t a;
        int16_t b;
        int16_t c;
    };
    struct SStemSpecifier
    {
        // MatchPlugInSpecStemsOf takes two of these records, which together carry the four stem
        // arguments of slot 104 as two pairs of int32_t.
        int32_t first;
        int32_t second;
    };

    // Sets the process-wide host version number to 99.
    CProcessGroupInterface();
    // Virtual, so deleting a concrete group through a base pointer runs the derived destructor as
    // well.
    virtual ~CProcessGroupInterface();

    // Start-up; the group's failures are reported as a host code (0 success).
    virtual int32_t Initialize();  // 0
    // The selector is the host's 16-bit operation number, not a slot index of this class.
    virtual int32_t IsSelectorSupported(int16_t selector);  // 1
    virtual int32_t GetProductID();  // 2
    virtual int32_t AlwaysFalseQuery();  // 3
    // The update rectangle is passed by pointer; under the class rule, a null pointer leaves
    // nothing to read or write.
    virtual int32_t DrawView(uint32_t typeCode, int32_t processID, Rect* update);  // 4
    virtual int32_t ViewMouseDown(uint32_t typeCode, int32_t processID, EventRecord* event);  // 5
    virtual int32_t ViewKeyDown(uint32_t typeCode, int32_t processID, EventRecord* event, uint8_t* handled);  // 6
    virtual int32_t ProcessIdle(uint32_t typeCode, int32_t processID, EventRecord* event);  // 7
    virtual int32_t GetViewRect(uint32_t typeCode, int32_t processID, Rect* out);  // 8
    virtual int32_t SetViewPort(uint32_t typeCode, int32_t processID, GrafPtr port);  // 9
    virtual int32_t SetViewOrigin(uint32_t typeCode, int32_t processID, Point origin);  // 10
    // maxLength is an int16_t here, while GetTypeName (slot 13) takes an int32_t length for a char
    // buffer; outName is a byte buffer.
    virtual int32_t GetManufacturerName(int16_t maxLength, uint8_t* outName);  // 11
    virtual int32_t GetTypeLongInfo(uint32_t typeCode, int32_t* out);  // 12
    virtual int32_t GetTypeName(uint32_t typeCode, int32_t maxLength, char* out);  // 13
    // The only pure virtual slot, so a group cannot be instantiated until it says which
    // manufacturer, type and third identifier belong to each index.
    virtual int32_t GetTypeIDs(int32_t index, uint32_t* outManufacturerId, uint32_t* outTypeId, uint32_t* outThird) = 0;  // 14
    virtual int32_t SetSampleRate(int32_t rate);  // 15
    virtual int32_t SetHostLongSetting(int32_t value);  // 16
    // The host passes a time-code record; slots 168 and 169 are the read side for a format and a
    // rate.
    virtual int32_t SetTimeCodeInfo(SFicTimeCodeInfo* info);  // 17
    virtual int32_t AlwaysZeroQuery();  // 18
    virtual int32_t ActivateView(uint32_t typeCode, int32_t processID);  // 19
    virtual int32_t DeactivateView(uint32_t typeCode, int32_t processID);  // 20
    virtual int32_t GetNumInputs(uint32_t typeCode, int32_t stem, int16_t* out);  // 21
    virtual int32_t GetStemFormats(uint32_t typeCode, int32_t stem, SFicPlugInStemFormats* out);  // 22
    // The callback type is the same one that the static GetHostCallback returns, and
    // CallHostWithWords goes through that process-wide callback.
    virtual int32_t SetHostCallback(HostComponentCallProc callback);  // 23
    virtual int32_t TypeEvent(uint32_t typeCode, int32_t arg1, EventRecord* event);  // 24
    virtual int32_t NotifyTypesA();  // 25
    virtual int32_t GetNumOutputs(uint32_t typeCode, int32_t stem, int16_t* out);  // 26
    virtual int32_t NotifyTypesB();  // 27
    // The new process identifier comes back through outProcessId; the later per-process slots take
    // that value as their processID.
    virtual int32_t CreateProcess(uint32_t typeCode, int32_t* outProcessId);  // 28
    virtual int32_t DeleteProcess(uint32_t typeCode, int32_t processID);  // 29
    virtual int32_t NotifyProcess(uint32_t typeCode, int32_t processID);  // 30
    virtual int32_t AlwaysZeroQuery31();  // 31
    virtual int32_t GetNumProcessTypes(int16_t* out);  // 32
    virtual int32_t SetNumInputs(uint32_t typeCode, int32_t processID, int16_t count);  // 33
    virtual int32_t SetNumOutputs(uint32_t typeCode, int32_t processID, int16_t count);  // 34
    virtual int32_t GetTypeShortInfo(uint32_t typeCode, int16_t* out);  // 35
    virtual int32_t ClearByteQuery(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, uint8_t* out);  // 36
    virtual int32_t FixedErrorQuery();  // 37
    virtual int32_t IsInputConnected(uint32_t typeCode, int32_t processID, int32_t port, uint8_t* out);  // 38
    virtual int32_t CanConnectOutput(uint32_t typeCode, int32_t processID, int32_t port, uint8_t* out);  // 39
    virtual int32_t IsOutputConnected(uint32_t typeCode, int32_t processID, int32_t port, uint8_t* out);  // 40
    // Takes a raw machine word as the buffer, so the slot does not depend on the pointer width of
    // the platform.
    virtual int32_t ConnectInput(uint32_t typeCode, int32_t processID, int32_t port, HostWord buffer);  // 41
    virtual int32_t ConnectOutput(uint32_t typeCode, int32_t processID, int32_t port, HostWord buffer);  // 42
    virtual int32_t DisconnectInput(uint32_t typeCode, int32_t processID, int32_t port);  // 43
    virtual int32_t DisconnectOutput(uint32_t typeCode, int32_t processID, int32_t port);  // 44
    virtual int32_t AlwaysZeroQuery45();  // 45
    // Answers through a pointer to a char pointer and a size, rather than copying into a buffer
    // the caller provides.
    virtual int32_t GetDSPCodeName(int32_t* outSize, char** outName);  // 46
    virtual int32_t GetDSPCodeInfo(int16_t selector, int32_t* out, int32_t arg1, uint32_t* out2);  // 47
    // inOut is read and written; slot 49 has an identical signature.
    virtual int32_t GetProcessDSPInfo(int32_t* out, int32_t* inOut, uint32_t typeCode, int32_t processID, int32_t arg1);  // 48
    virtual int32_t GetProcessDSPInfoAlias(int32_t* out, int32_t* inOut, uint32_t typeCode, int32_t processID, int32_t arg1);  // 49
    // The DSP-card requests to the host callback. Chips and the addresses the host answers
    // through are machine words; the chip's driver value is a host long.
    virtual int32_t DSPCardOperationA(HostWord* outChip, int32_t* outValue, int32_t a, int32_t b, int32_t c, int32_t d);  // 50
    // chip is a value that slot 50 hands back through outChip.
    virtual int32_t DSPCardOperationB(HostWord chip, int32_t value);  // 51
    virtual int32_t DSPCardOperationC(HostWord chip, int32_t value, int16_t* outA, int16_t* outB);  // 52
    virtual int32_t DSPCardOperationD(HostWord chip, int32_t value);  // 53
    virtual int32_t DSPCardOperationE(HostWord chip, int32_t value, int16_t* inOut);  // 54
    virtual int32_t DSPCardOperationF(HostWord chip, int32_t value);  // 55
    virtual int32_t GetNumControls(uint32_t typeCode, int32_t processID, int16_t* out);  // 56
    virtual int32_t GetBypassControlIndex(uint32_t typeCode, int32_t processID, int32_t* out);  // 57
    virtual int32_t IsControlAutomatable(uint32_t typeCode, int32_t processID, int32_t control, int16_t* out);  // 58
    virtual int32_t GetControlNumSteps(uint32_t typeCode, int32_t processID, int32_t control, int32_t* out);  // 59
    virtual int32_t GetControlName(uint32_t typeCode, int32_t processID, int32_t control, char* out);  // 60
    // Slot 111 gives the latency as an int16_t and slot 112 as an int32_t.
    virtual int32_t GetControlNameOfLength(uint32_t typeCode, int32_t processID, int32_t control, char* out, int32_t maxLength, uint32_t arg1, int16_t* outLength);  // 61
    virtual int32_t GetControlValue(uint32_t typeCode, int32_t processID, int32_t control, int32_t* out);  // 62
    virtual int32_t PostControlValue(uint32_t typeCode, int32_t processID, int32_t control, int32_t value);  // 63
    virtual int32_t SetControlTimeRamp(uint32_t typeCode, int32_t processID, int32_t control, SFicAutoTimeRampData* ramp);  // 64
    // Answers through a triple pointer, so the caller receives a handle-style reference;
    // GetTDMAutomationElementsInto narrows it into one HostWord.
    virtual int32_t GetTDMAutomationElements(uint32_t typeCode, int32_t processID, int32_t control, SFicTDMAutoElem*** out);  // 65
    virtual int32_t GetControlAutomationData(uint32_t typeCode, int32_t processID, int32_t control, void** out);  // 66
    // Slots 67, 68 and 69 share the leading arguments resourceType and slotsPerPage; slot 68 also
    // picks a page and a slot within it.
    virtual int32_t GetControlPageCount(uint32_t typeCode, int32_t processID, uint32_t resourceType, int16_t slotsPerPage);  // 67
    virtual int32_t GetControlPageEntry(uint32_t typeCode, int32_t processID, uint32_t resourceType, int16_t slotsPerPage, int16_t page, int16_t slot);  // 68
    virtual int32_t HasControlPageTable(uint32_t typeCode, int32_t processID, uint32_t resourceType, int16_t slotsPerPage);  // 69
    virtual int32_t GetTypeCodeString(uint32_t typeCode, int32_t ignored, char* out, int32_t* out2);  // 70
    virtual int32_t GetTypeCodeValue(uint32_t typeCode, int32_t ignored, int32_t* out);  // 71
    virtual int32_t GroupUpdate();  // 72
    virtual int32_t SetBypass(uint32_t typeCode, int32_t processID, int32_t arg1, uint8_t bypassed);  // 73
    virtual int32_t GetBypass(uint32_t typeCode, int32_t processID, int32_t arg1, uint8_t* out);  // 74
    virtual int32_t SetProcessFlag(uint32_t typeCode, int32_t processID, int32_t arg1, uint8_t arg2);  // 75
    virtual int32_t GetProcessFlag(uint32_t typeCode, int32_t processID, int32_t arg1, uint8_t* out);  // 76
    virtual int32_t QueryTypeCapability(uint32_t typeCode, int32_t processID, uint32_t arg1, uint32_t arg2, int32_t* out);  // 77
    virtual int32_t QueryTypeProperty21(uint32_t typeCode, int32_t processID, uint32_t* out);  // 78
    virtual int32_t GetProcessProperty(uint32_t typeCode, int32_t processID, uint32_t selector, uint32_t* out);  // 79
    virtual int32_t GetNumMeters(uint32_t typeCode, int32_t processID, int32_t* out);  // 80
    virtual int32_t GetMeterValue(uint32_t typeCode, int32_t processID, int32_t meter, int32_t* out);  // 81
    virtual int32_t MeterTextQuery(uint32_t typeCode, int32_t processID, int32_t meter, char* out);  // 82
    virtual int32_t GetMeterType(uint32_t typeCode, int32_t processID, int32_t meter, char* out);  // 83
    virtual int32_t CountMetersOfType(uint32_t typeCode, int32_t processID, char type, int32_t* out);  // 84
    // Takes the control character itself, not a string; slot 85 uses the same character to find
    // the nth meter of that type.
    virtual int32_t FindMeterOfType(uint32_t typeCode, int32_t processID, char type, int32_t n, int32_t* outIndex);  // 85
    virtual int32_t GetClipIndicator(uint32_t typeCode, int32_t processID, uint8_t* out);  // 86
    virtual int32_t ClearClipIndicators(uint32_t typeCode, int32_t processID);  // 87
    virtual int32_t ProcessQueryA(uint32_t typeCode, int32_t processID, int32_t arg1, int32_t arg2, uint8_t arg3);  // 88
    virtual int32_t ProcessQueryB(uint32_t typeCode, int32_t processID, uint8_t* out);  // 89
    virtual int32_t ProcessQueryC(uint32_t typeCode, int32_t processID, int32_t arg1, void* arg2, uint8_t* out);  // 90
    virtual int32_t ProcessQueryD(uint32_t typeCode, int32_t processID);  // 91
    virtual int32_t ProcessQueryE(uint32_t typeCode, int32_t processID, int32_t arg1, int32_t arg2);  // 92
    virtual int32_t GetNumChunks(uint32_t typeCode, int32_t processID, int32_t* out);  // 93
    virtual int32_t GetChunkID(uint32_t typeCode, int32_t processID, int32_t index, uint32_t* outId);  // 94
    virtual int32_t GetChunkName(uint32_t typeCode, int32_t processID, uint32_t id, uint8_t* outName);  // 95
    virtual int32_t GetChunkSize(uint32_t typeCode, int32_t processID, uint32_t id, int32_t* outSize);  // 96
    virtual int32_t GetChunk(uint32_t typeCode, int32_t processID, uint32_t id, SFicPlugInChunk* chunk);  // 97
    virtual int32_t SetChunk(uint32_t typeCode, int32_t processID, uint32_t id, SFicPlugInChunk* chunk);  // 98
    virtual int32_t CompareChunk(uint32_t typeCode, int32_t processID, SFicPlugInChunk* chunk, uint8_t* outEqual);  // 99
    virtual int32_t ProcessTextQuery(uint32_t typeCode, int32_t processID, char* out);  // 100
    virtual int32_t ProcessPointerQuery(uint32_t typeCode, int32_t processID, void* arg1);  // 101
    virtual int32_t GetProcessCount(uint32_t typeCode, int32_t processID, int32_t* out);  // 102
    virtual int32_t MatchPlugInSpec(SFicPlugInSpec* plugInRecord, int32_t inputStem, int32_t outputStem);  // 103
    virtual int32_t MatchPlugInSpecStems(SFicPlugInSpec* plugInRecord, int32_t arg1, int32_t inStemB, int32_t outStemB, int32_t inStemA, int32_t outStemA);  // 104
    virtual int32_t BroadcastProcessFlagA(uint8_t arg1);  // 105
    virtual int32_t SetProcessByte(uint32_t typeCode, int32_t processID, int32_t arg1, uint8_t arg2);  // 106
    virtual int32_t IgnoredByteSetting(uint8_t arg1);  // 107
    virtual int32_t BroadcastProcessFlagB(uint8_t arg1);  // 108
    virtual int32_t DSPCardHostCommand(int32_t value, int32_t* out);  // 109
    virtual int32_t DSPCardQuery(void* chip, int16_t kind, int16_t* out);  // 110
    // Unlike most slots, this one takes no typeCode or processID, so it addresses the whole group.
    virtual int32_t GetLatencyShort(uint32_t typeCode, int32_t processID, int16_t* out);  // 111
    virtual int32_t GetLatency(uint32_t typeCode, int32_t processID, int32_t* out);  // 112
    virtual int32_t EnableProcessType(int32_t typeCode);  // 113
    virtual int32_t GetTypeHoldCode(uint32_t typeCode, int32_t* out);  // 114
    // selector picks the property and inOut both supplies and returns its value.
    virtual int32_t QueryTypeProperty(uint32_t typeCode, int32_t selector, int32_t* inOut);  // 115
    virtual int32_t GetStemName(uint32_t typeCode, int32_t stem, int32_t kind, uint8_t* outName);  // 116
    virtual int32_t GetParameterTextA(uint32_t typeCode, int32_t processID, int16_t arg1, int16_t arg2, char* out);  // 117
    virtual int32_t GetParameterTextB(uint32_t typeCode, int32_t processID, int16_t arg1, int16_t arg2, char* out);  // 118
    virtual int32_t ParameterSpecQueryA(uint32_t typeCode, int32_t processID, int16_t arg1, int16_t arg2, int16_t arg3, int16_t* out);  // 119
    virtual int32_t ParameterSpecQueryB(uint32_t typeCode, int32_t processID, int16_t arg1, int16_t arg2, int16_t arg3, int16_t arg4, char* out);  // 120
    virtual int32_t ProcessErrorQuery(uint32_t typeCode, int32_t processID);  // 121
    virtual int32_t ProcessLongPair(uint32_t typeCode, int32_t processID, int32_t arg1, int32_t arg2);  // 122
    virtual int32_t ProcessShortLongQuery(uint32_t typeCode, int32_t processID, int16_t arg1, int32_t arg2, int32_t* out);  // 123
    virtual int32_t ProcessLongQueryA(uint32_t typeCode, int32_t processID, int32_t* out);  // 124
    virtual int32_t ProcessLongQueryB(uint32_t typeCode, int32_t processID, int32_t* out);  // 125
    virtual int32_t PostControlValueDelta(uint32_t typeCode, int32_t processID, int32_t control, int32_t delta);  // 126
    virtual int32_t GetControlInfoA(uint32_t typeCode, int32_t processID, int32_t control, int32_t* out);  // 127
    virtual int32_t GetProcessPointer(uint32_t typeCode, int32_t processID, void** out);  // 128
    virtual int32_t GetControlPointer(uint32_t typeCode, int32_t processID, int32_t control, void** out);  // 129
    virtual int32_t IsControlContinuous(uint32_t typeCode, int32_t processID, int32_t control, int32_t* out);  // 130
    virtual int32_t GetControlInfoB(uint32_t typeCode, int32_t processID, int32_t control, int32_t* out);  // 131
    virtual int32_t GetControlValueString(uint32_t typeCode, int32_t processID, int32_t control, int32_t value, char* out, int32_t maxLength);  // 132
    virtual int32_t GetControlHighlight(uint32_t typeCode, int32_t processID, int32_t control, int16_t* a, int16_t* b);  // 133
    virtual int32_t SetControlHighlight(uint32_t typeCode, int32_t processID, int32_t control, int16_t a, int16_t b);  // 134
    virtual int32_t SetControlValue(uint32_t typeCode, int32_t processID, int32_t control, int32_t value);  // 135
    virtual int32_t SetControlValueDelta(uint32_t typeCode, int32_t processID, int32_t control, int32_t delta);  // 136
    // Takes a Point by value, in the same form as SetViewOrigin.
    virtual int32_t GetControlAtPoint(uint32_t typeCode, int32_t processID, Point where, int32_t* outControl);  // 137
    virtual int32_t GetControlDefaultValue(uint32_t typeCode, int32_t processID, int32_t control, int32_t* out);  // 138
    virtual int32_t ProcessQueryF(uint32_t typeCode, int32_t processID, int32_t arg1, int32_t arg2, int32_t arg3, int32_t* out);  // 139
    virtual int32_t TypeShortQuery(uint32_t typeCode, int32_t processID, int32_t arg1, int32_t arg2, int16_t* out);  // 140
    virtual int32_t SetHostLongPair(int32_t arg1, int32_t value);  // 141
    virtual int32_t AudioSuiteRegionA(uint32_t typeCode, int32_t processID, int32_t arg1, SASPRegion* arg2);  // 142
    virtual int32_t AudioSuiteRegionB(uint32_t typeCode, int32_t processID, int32_t arg1, SASPRegion* arg2);  // 143
    virtual int32_t SetProcessLong(uint32_t typeCode, int32_t processID, int32_t value);  // 144
    // Slots 145 to 148 take no arguments; which lock they act on lies outside this declaration.
    virtual int32_t EnterHostLock();  // 145
    virtual int32_t TryEnterHostLock();  // 146
    virtual int32_t LeaveHostLock();  // 147
    virtual int32_t YieldHostLock();  // 148
    // The argument is a version number; the static SetHostVersionNumber is the process-wide store
    // that the constructor writes 99 into.
    virtual int32_t SetHostVersion(int32_t version);  // 149
    virtual int32_t SetPlugInSpec(uint32_t typeCode, int32_t processID, SFicPlugInSpec* plugInRecord);  // 150
    virtual int32_t GetPlugInSpec(uint32_t typeCode, int32_t processID, SFicPlugInSpec* out);  // 151
    virtual int32_t PlugInSpecQueryB(uint32_t typeCode, int32_t processID, SFicPlugInSpec* arg1, int32_t arg2, int32_t* out);  // 152
    virtual int32_t PlugInSpecQueryC(uint32_t typeCode, int32_t processID, SFicPlugInSpec* arg1, int32_t arg2, int32_t* out);  // 153
    virtual int32_t ProcessExtA(uint32_t typeCode, int32_t processID, int32_t arg1, uint8_t arg2);  // 154
    virtual int32_t ProcessExtB(uint32_t typeCode, int32_t processID, int32_t arg1, int32_t arg2);  // 155
    virtual int32_t ProcessExtC(uint32_t typeCode, int32_t processID, int32_t arg1, int32_t* out);  // 156
    virtual int32_t ProcessExtD(uint32_t typeCode, int32_t processID, int32_t* out);  // 157
    virtual int32_t ProcessExtE(uint32_t typeCode, int32_t processID, int32_t arg1, int32_t arg2);  // 158
    virtual int32_t ProcessExtF(uint32_t typeCode, int32_t processID, int32_t arg1, int32_t* out);  // 159
    virtual int32_t ProcessExtG(uint32_t typeCode, int32_t processID, int32_t arg1, uint8_t arg2);  // 160
    virtual int32_t GetNumStemInfos(uint32_t typeCode, int32_t processID, int32_t* out);  // 161
    virtual int32_t GetStemInfo(uint32_t typeCode, int32_t processID, int32_t index, SFicPlugInStemInfo* out);  // 162
    virtual int32_t ProcessExtI(uint32_t typeCode, int32_t processID, void* arg1);  // 163
    virtual int32_t FileListOperation(uint32_t typeCode, int32_t processID, SFileList* arg1, SFileList* arg2);  // 164
    virtual int32_t FileListOperationEx(uint32_t typeCode, int32_t processID, SFileList* arg1, SFileList* arg2, uint8_t arg3);  // 165
    virtual int32_t ProcessExtJ(uint32_t typeCode, int32_t processID);  // 166
    virtual int32_t GetProcessInterface(uint32_t typeCode, int32_t processID, IACFUnknown** out);  // 167
    // Returns the value itself as an int8_t, the type of timeCodeFormat, instead of a host code.
    virtual int8_t GetTimeCodeFormat();  // 168
    virtual int32_t GetTimeCodeRate();  // 169
    // Slots 169 and 170 return int32_t values of the same type as timeCodeRate and sampleRate.
    virtual int32_t GetSampleRate();  // 170

    // Non-virtual members that selector entries name instead of a slot.
    int32_t SetHostContext(void* context);  // returns 0
    // Reads the field directly, so it makes no host call and answers null or stale data if
    // hostContext was never set.
    void* GetHostContext() const { return hostContext; }
    // The process record stands in for the typeCode and processID of slot 68; the remaining
    // parameters are slot 68's others, in the same order.
    int32_t GetControlPageEntryOf(SProcessSpecifier* process, uint32_t resourceType, int16_t slotsPerPage, int16_t page,
                                  int16_t slot);
    // The control record carries slot 132's typeCode, processID and control; value, out and
    // maxLength follow as in slot 132.
    int32_t GetControlValueStringOf(SControlSpecifier* control, int32_t value, char* out, int32_t maxLength);
    // The control record carries slot 61's first three arguments; the rest follow in slot 61's
    // order.
    int32_t GetControlNameOfLengthOf(SControlSpecifier* control, char* out, int32_t maxLength, uint32_t arg,
                                     int16_t* outLength);
    // The three shorts of the record match slot 119's arg1 to arg3.
    int32_t ParameterSpecQueryAOf(SParamSpecifier* param, int16_t* out);
    // The record gives slot 120's first three shorts and d supplies the fourth.
    int32_t ParameterSpecQueryBOf(SParamSpecifier* param, int16_t d, char* out);
    // Packs the four stems of slot 104 into two records; plugInRecord and arg are passed in the
    // positions they have there.
    int32_t MatchPlugInSpecStemsOf(SFicPlugInSpec* plugInRecord, int32_t arg, SStemSpecifier* a, SStemSpecifier* b);
    // Call slots 65 and 66 and store their answer through the entry's own result cell.
    int32_t GetTDMAutomationElementsInto(uint32_t typeCode, int32_t processID, int32_t control, HostWord* out);
    // HostWord is one machine word, so the answer fits whatever the pointer width of the platform
    // is.
    int32_t GetControlAutomationDataInto(uint32_t typeCode, int32_t processID, int32_t control, HostWord* out);

    // Process-wide values kept beside the group (one per bundle).
    static int32_t GetHostVersionNumber();
    static void SetHostVersionNumber(int32_t version);
    static HostComponentCallProc GetHostCallback();
    // Clears the process-wide callback; after this, CallHostWithWords answers -7175.
    static void ClearHostCallback();
    // Hands the host callback a locked block of the words under the selector: its answer; -7175
    // without a callback, -7176 when the block cannot be allocated.
    static int32_t CallHostWithWords(int16_t selector, const HostWord* words, size_t count);
    static const unsigned char* GetDefaultManufacturerName();  // Pascal "Other"

protected:
    // Per-instance settings, unlike the static version number and callback.
    int32_t hostLong;
    int32_t sampleRate;
    int8_t timeCodeFormat;
    int32_t timeCodeRate;
    // Opaque to this class and exposed only through GetHostContext.
    void* hostContext;
};
