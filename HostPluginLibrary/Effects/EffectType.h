#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "HostPluginLibrary/Processes/ProcessType.h"

class CEffectType;

// Makes the plug-in instance of a type; null when it cannot.
typedef CProcess* (*EffectProcessCreator)(CEffectType* type);

// The process type of an effect plug-in: its names, type code and plug-in id, its stem formats
// and channel counts, the capability codes it declares, and the callback that makes its
// instances. Types with equal group codes are alternatives of one plug-in.
class CEffectType : public CDSPProcessType
{
public:
    static constexpr uint32_t kDefaultGroupCode = FourCharCode("grID");
    static constexpr int32_t kStemNotSet = -1;

    CEffectType(uint32_t typeCode, uint32_t plugInID, int32_t holdCode, int32_t capability21Value);

    void SetName(const char* names) { name = names ? names : ""; }
    void SetCategoryCode(int32_t code) { categoryCode = code; }
    void SetCreateProcessCallback(EffectProcessCreator callback) { createProcess = callback; }
    void SetGroupCode(uint32_t code) { groupCode = code; }
    // Declares capability 29, stores the codes, then sets the channel count of each code that is
    // not -1 (CDAEError -7401 for a code outside the stem table, after the codes were stored).
    void SetStemFormats(int32_t inputStem, int32_t outputStem, int32_t flag);

    // Code 41 also declares 30.
    virtual void AddCapability(int32_t code);
    // Codes 5, 21 and 32 are computed; others answer whether they were declared. Answers 0.
    virtual int32_t QueryCapability(int32_t code, int32_t* out);
    // The host's type property queries are answered by the capabilities.
    int32_t QueryTypeProperty(int32_t selector, int32_t* out) override { return QueryCapability(selector, out); }
    bool HasCapability(int32_t code) const { return capabilities.count(code) != 0; }

    int32_t GetTypeName(int32_t maxLength, char* out) override;
    int32_t GetNumInputs(int32_t stem, int16_t* out) override;
    int32_t GetNumOutputs(int32_t stem, int16_t* out) override;
    int32_t GetStemFormats(SFicPlugInStemFormats* out) override;
    int32_t GetTypeCode(uint32_t* out) override { return GetDefaultTypeCode(out); }
    int32_t GetDefaultTypeCode(uint32_t* out) override;
    CProcess* NewProcess() override;
    // Passes the event to the effect process with that id; -7126 when there is none.
    int32_t TypeEvent(int32_t processID, EventRecord* event) override;

    // Chunks of one process: GetChunk stamps the plug-in id, type code, chunk kind and an empty
    // name; SetChunk and CompareChunk refuse a chunk of another plug-in (-7157).
    virtual int32_t GetChunk(int32_t processID, uint32_t chunkID, SFicPlugInChunk* chunk);
    virtual int32_t SetChunk(int32_t processID, uint32_t chunkID, SFicPlugInChunk* chunk);
    virtual int32_t CompareChunk(int32_t processID, SFicPlugInChunk* chunk, uint8_t* outEqual);

    uint32_t GetPlugInID() const { return plugInID; }
    uint32_t GetGroupCode() const { return groupCode; }
    uint32_t GetEffectTypeCode() const { return typeCode; }
    int32_t GetInputChannels() const { return inputChannels; }
    int32_t GetOutputChannels() const { return outputChannels; }
    int32_t GetInputStem() const { return inputStem; }
    int32_t GetOutputStem() const { return outputStem; }
    const std::string& GetNames() const { return name; }

private:
    std::set<int32_t> capabilities{7};
    std::string name;
    uint32_t typeCode;
    uint32_t plugInID;
    uint32_t groupCode = kDefaultGroupCode;
    int32_t capability21Value;
    int32_t inputChannels = 0;
    int32_t outputChannels = 0;
    int32_t inputStem = kStemNotSet;
    int32_t outputStem = kStemNotSet;
    int32_t stemFlag = 0;
    EffectProcessCreator createProcess = nullptr;
    int32_t categoryCode = 1;
};

// An effect type whose processes run under the host's real-time engine: after creating a process
// it has the process publish its host adaptor object. Hold code 3.
class CEffectTypeRTAS : public CEffectType
{
public:
    static constexpr int32_t kRTASHoldCode = 3;

    CEffectTypeRTAS(uint32_t typeCode, uint32_t plugInID, int32_t capability21Value);

    // Code 41 also declares 30 and 38.
    void AddCapability(int32_t code) override;
    // No DSP manager step: the base creation, then the adaptor.
    int32_t CreateProcess(int32_t* outProcessID) override;
    int32_t DeleteProcess(int32_t processID) override { return CProcessType::DeleteProcess(processID); }

    // Where the group keeps its host context (set when the type joins the group).
    void SetGroupContext(void* const* context) { groupContext = context; }

private:
    void* const* groupContext = nullptr;
};
