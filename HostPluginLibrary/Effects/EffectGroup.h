#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "HostPluginLibrary/Processes/ProcessGroup.h"

class CEffectType;

// The process group of an effect plug-in: the manufacturer and product names and ids the host
// asks for, the effect types the product creates, and the checks that chunks and plug-in records
// handed in by the host belong to this manufacturer.
class CEffectGroup : public CDSPProcessGroup
{
public:
    CEffectGroup() = default;

    void SetManufacturer(const char* names, uint32_t manufacturerID);
    void SetProductNames(const char* names, int32_t productID);
    // Hands a type of the native real-time kind the place of the host context, then adds it (the
    // group owns it from then on).
    void AddEffectType(CEffectType* type);
    // "Plug-Ins/<manufacturer>/<product>/<low byte of the product id>", built once; at most 255
    // characters and a NUL into out (256 bytes).
    void GetPlugInPath(char* out);

    // The product creates its types here.
    virtual void CreateEffectTypes() = 0;
    void CreateProcessTypes() override { CreateEffectTypes(); }

    int32_t GetProductID() override { return productID; }
    int32_t GetManufacturerName(int16_t maxLength, uint8_t* outName) override;
    int32_t GetProductName(unsigned char* out, int32_t maxLength) override;
    // The effect type at a 1-based position: its type code, plug-in id and the manufacturer id;
    // -77 for a type of another kind.
    int32_t GetTypeIDs(int32_t index, uint32_t* outManufacturerID, uint32_t* outPlugInID,
                       uint32_t* outTypeCode) override;
    int32_t GroupUpdate() override { return 3; }
    // GetChunk stamps the product and manufacturer ids; SetChunk and CompareChunk refuse another
    // manufacturer's chunk (-7157).
    int32_t GetChunk(uint32_t t, int32_t p, uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t SetChunk(uint32_t t, int32_t p, uint32_t id, SFicPlugInChunk* chunk) override;
    int32_t CompareChunk(uint32_t t, int32_t p, SFicPlugInChunk* chunk, uint8_t* outEqual) override;
    int32_t MatchPlugInSpec(SFicPlugInSpec* plugInRecord, int32_t inputs, int32_t outputs) override;
    int32_t MatchPlugInSpecStems(SFicPlugInSpec* plugInRecord, int32_t holdCode, int32_t inputs, int32_t outputs,
                                 int32_t inputStem, int32_t outputStem) override;
    int32_t QueryTypeProperty(uint32_t t, int32_t selector, int32_t* inOut) override;

    uint32_t GetManufacturerID() const { return manufacturerID; }
    const std::string& GetManufacturerNames() const { return manufacturerNames; }
    const std::string& GetProductNames() const { return productNames; }

    // The 32-bit fields of a plug-in record that name the manufacturer, plug-in and type.
    static constexpr int kSpecManufacturer = 8;  // byte 32
    static constexpr int kSpecPlugIn = 9;        // byte 36
    static constexpr int kSpecType = 10;         // byte 40

private:
    // The effect type named by the record's type field: CDAEError -7125 without a type, null for a
    // type of another kind.
    CEffectType* FindTypeOfPlugInRecord(const SFicPlugInSpec* plugInRecord);

    std::string manufacturerNames;
    uint32_t manufacturerID = 0;
    std::string productNames;
    int32_t productID = 0;
    std::string plugInPath;
};

// An effect group whose processes open MIDI connections: it hands out the MIDI instance ids of
// its processes, and its selector calls run without the host's critical section.
class CEffectGroupMIDI : public CEffectGroup
{
public:
    CEffectGroupMIDI();

    // Reserves the smallest free id not below the caller's value (1 for 0) and writes it back.
    virtual void AllocateMIDIInstanceID(int32_t* inOutID);
    virtual void ReleaseMIDIInstanceID(int32_t id);
    // A release of `from` and an allocation for *inOutID in one: the id `from` held is reused,
    // so that, when it was held, nothing is allocated and memory running out changes nothing.
    void MoveMIDIInstanceID(int32_t from, int32_t* inOutID);
    bool IsMIDIInstanceIDInUse(int32_t id) const { return midiInstanceIDs.count(id) != 0; }

private:
    std::set<int32_t> midiInstanceIDs;
};
