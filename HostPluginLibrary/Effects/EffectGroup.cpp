/*
 * Implements the effect group: it stores manufacturer and product names and ids, adds effect
 * types, builds a cached plug-in path, and answers the host's name, id, chunk and plug-in-record
 * queries. It does this by finding the matching effect type and falling back to CDSPProcessGroup
 * when there is none. Chunk and record checks compare the manufacturer id first. The MIDI subclass
 * keeps a set of instance ids so that no two of its processes hold the same one.
 */
#include "HostPluginLibrary/Effects/EffectGroup.h"

#include <cstdio>
#include <cstring>

#include "HostPluginLibrary/Effects/EffectType.h"
#include "HostPluginLibrary/Utilities/PascalString.h"

namespace {

std::string FittedName(const std::string& names, int32_t maxLength)
{
    unsigned char fitted[256] = {};
    FitNameToLength(fitted, names.c_str(), maxLength);
    // FitNameToLength fills a length-prefixed buffer, and byte 0 gives how many of the bytes that
    // follow become the std::string.
    return std::string(reinterpret_cast<const char*>(fitted + 1), fitted[0]);
}

// The stem code of a channel count that matching a plug-in record knows; -1 for any other count.
int32_t StemOfChannels(int32_t channels)
{
    // Example: 1 channel gives 0, 2 channels give 1, and 6 give -1.
    return channels == 1 ? 0 : channels == 2 ? 1 : -1;
}

}  // namespace

void CEffectGroup::SetManufacturer(const char* names, uint32_t id)
{
    // A null pointer stores an empty string, so c_str later is never null.
    manufacturerNames = names ? names : "";
    manufacturerID = id;
}

void CEffectGroup::SetProductNames(const char* names, int32_t id)
{
    productNames = names ? names : "";
    productID = id;
}

void CEffectGroup::AddEffectType(CEffectType* type)
{
    CEffectTypeRTAS* native = dynamic_cast<CEffectTypeRTAS*>(type);
    // Only a native real-time type with the native hold code gets the context; any other type is
    // added unchanged.
    if (native && type->GetHoldCode() == CEffectTypeRTAS::kRTASHoldCode)
    {
        native->SetGroupContext(&hostContext);
    }
    AddProcessType(type);
}

void CEffectGroup::GetPlugInPath(char* out)
{
    // The path is built on the first call only, so names or ids set after that do not change it.
    if (plugInPath.empty())
    {
        // Not std::to_string: its digit table is a unique symbol, which would keep the bundle loaded.
        char number[8];
        // Example: product id 0x1234 has the low byte 0x34, written as 52; there are at most three
        // digits, so 8 bytes suffice.
        std::snprintf(number, sizeof number, "%u", static_cast<unsigned>(static_cast<uint32_t>(productID) & 0xFF));
        plugInPath = "Plug-Ins/" + FittedName(manufacturerNames, 127) + "/" + FittedName(productNames, 127) + "/" + number;
    }
    if (out)
    {
        // Longer paths are cut to 255 characters, so out never needs more than 256 bytes.
        size_t length = plugInPath.size() < 255 ? plugInPath.size() : 255;
        std::memcpy(out, plugInPath.data(), length);
        out[length] = 0;
    }
}

int32_t CEffectGroup::GetManufacturerName(int16_t maxLength, uint8_t* outName)
{
    if (outName)
    {
        FitNameToLength(outName, manufacturerNames.c_str(), maxLength);
    }
    return 0;
}

int32_t CEffectGroup::GetProductName(unsigned char* out, int32_t maxLength)
{
    if (out)
    {
        FitNameToLength(out, productNames.c_str(), maxLength);
    }
    return 0;
}

int32_t CEffectGroup::GetTypeIDs(int32_t index, uint32_t* outManufacturerID, uint32_t* outPlugInID,
                                 uint32_t* outTypeCode)
{
    // The index is narrowed to 16 bits for the lookup.
    CEffectType* type = dynamic_cast<CEffectType*>(FindProcessTypeByIndex(static_cast<int16_t>(index)));
    if (!type)
    {
        return kHostNoEffectTypeAtIndex;
    }
    int32_t result = type->GetDefaultTypeCode(outTypeCode);
    // The ids are written only when the type code was found; on failure the outputs keep their old
    // values.
    if (result == 0)
    {
        if (outPlugInID)
        {
            *outPlugInID = type->GetPlugInID();
        }
        if (outManufacturerID)
        {
            *outManufacturerID = manufacturerID;
        }
    }
    return result;
}

int32_t CEffectGroup::GetChunk(uint32_t t, int32_t p, uint32_t id, SFicPlugInChunk* chunk)
{
    if (!chunk)
    {
        return kHostChunkNotSupported;
    }
    // The ids are stamped before the lookup, so even a chunk filled by the base class carries this
    // product and manufacturer.
    chunk->fProductID = productID;
    chunk->fManufacturerID = manufacturerID;
    CEffectType* type = dynamic_cast<CEffectType*>(FindProcessType(t));
    return type ? type->GetChunk(p, id, chunk) : CDSPProcessGroup::GetChunk(t, p, id, chunk);
}

int32_t CEffectGroup::SetChunk(uint32_t t, int32_t p, uint32_t id, SFicPlugInChunk* chunk)
{
    // This check runs before the type lookup, so neither an effect type nor the base class sees
    // such a chunk.
    if (!chunk || chunk->fManufacturerID != manufacturerID)
    {
        return kHostChunkNotSupported;
    }
    CEffectType* type = dynamic_cast<CEffectType*>(FindProcessType(t));
    return type ? type->SetChunk(p, id, chunk) : CDSPProcessGroup::SetChunk(t, p, id, chunk);
}

int32_t CEffectGroup::CompareChunk(uint32_t t, int32_t p, SFicPlugInChunk* chunk, uint8_t* outEqual)
{
    if (!chunk || chunk->fManufacturerID != manufacturerID)
    {
        return kHostChunkNotSupported;
    }
    CEffectType* type = dynamic_cast<CEffectType*>(FindProcessType(t));
    return type ? type->CompareChunk(p, chunk, outEqual) : CDSPProcessGroup::CompareChunk(t, p, chunk, outEqual);
}

CEffectType* CEffectGroup::FindTypeOfPlugInRecord(const SFicPlugInSpec* plugInRecord)
{
    // The type field is read as an unsigned code. The record must not be null here, and both
    // callers check that first.
    return dynamic_cast<CEffectType*>(FindProcessType(static_cast<uint32_t>(plugInRecord->values[kSpecType])));
}

int32_t CEffectGroup::MatchPlugInSpec(SFicPlugInSpec* plugInRecord, int32_t inputs, int32_t outputs)
{
    if (!plugInRecord)
    {
        return kHostSpecNotAccepted;
    }
    CEffectType* type = FindTypeOfPlugInRecord(plugInRecord);
    if (!type)
    {
        return kHostSpecNotAccepted;
    }
    int32_t holdCode = type->GetHoldCode();
    // An input count of -3 marks a different call form: outputs then carries the hold code, and
    // the channel counts come from the named type itself.
    if (inputs == -3)
    {
        holdCode = outputs;
        inputs = type->GetInputChannels();
        outputs = type->GetOutputChannels();
    }
    int32_t inputStem = StemOfChannels(inputs);
    int32_t outputStem = StemOfChannels(outputs);
    // Channel counts other than 1 or 2 return 0 here without any type being compared.
    if (inputStem < 0 || outputStem < 0)
    {
        return 0;
    }
    return MatchPlugInSpecStems(plugInRecord, holdCode, inputs, outputs, inputStem, outputStem);
}

int32_t CEffectGroup::MatchPlugInSpecStems(SFicPlugInSpec* plugInRecord, int32_t holdCode, int32_t inputs,
                                           int32_t outputs, int32_t inputStem, int32_t outputStem)
{
    // The record's manufacturer field must equal this group's id.
    if (!plugInRecord || static_cast<uint32_t>(plugInRecord->values[kSpecManufacturer]) != manufacturerID)
    {
        return kHostSpecNotAccepted;
    }
    CEffectType* named = FindTypeOfPlugInRecord(plugInRecord);
    if (!named)
    {
        return kHostSpecNotAccepted;
    }
    // The named type supplies only the group code; the search then runs over every type in the
    // group.
    uint32_t groupCode = named->GetGroupCode();
    int16_t count = 0;
    GetNumProcessTypes(&count);
    // Positions are 1-based, up to the count that GetNumProcessTypes reports.
    for (int16_t position = 1; position <= count; ++position)
    {
        CEffectType* type = dynamic_cast<CEffectType*>(FindProcessTypeByIndex(position));
        if (!type)
        {
            continue;
        }
        // Each candidate's type and plug-in ids are written into the record before it is tested. A
        // match leaves the record naming the matched type, and no match leaves it naming the last
        // effect type tried.
        plugInRecord->values[kSpecType] = static_cast<int32_t>(type->GetEffectTypeCode());
        plugInRecord->values[kSpecPlugIn] = static_cast<int32_t>(type->GetPlugInID());
        // Example: inputs 1 and outputs 2 give stems 0 and 1; a type passes with the same hold
        // code, the named type's group code and those two stems.
        bool matches = type->GetHoldCode() == holdCode && type->GetGroupCode() == groupCode &&
                       type->GetInputStem() == inputStem && type->GetOutputStem() == outputStem;
        // A stem of -1 stands for any other count, so the exact channel counts decide.
        // MatchPlugInSpec never passes -1, but a direct caller may.
        if (matches && (inputStem == -1 || outputStem == -1))
        {
            matches = type->GetInputChannels() == inputs && type->GetOutputChannels() == outputs;
        }
        if (matches)
        {
            return 0;
        }
    }
    return kHostSpecNotAccepted;
}

int32_t CEffectGroup::QueryTypeProperty(uint32_t t, int32_t selector, int32_t* inOut)
{
    // For selector 28 the value in *inOut is both question and answer: the code 'midi' turns it
    // into 2, anything else into 0, and the base class is not asked.
    if (selector == 28)
    {
        if (inOut)
        {
            *inOut = static_cast<uint32_t>(*inOut) == FourCharCode("midi") ? 2 : 0;
        }
        return 0;
    }
    // Other selectors clear the value before the base class answers.
    if (inOut)
    {
        *inOut = 0;
    }
    return CDSPProcessGroup::QueryTypeProperty(t, selector, inOut);
}

CEffectGroupMIDI::CEffectGroupMIDI()
{
    SetHostVersion(0);
}

void CEffectGroupMIDI::AllocateMIDIInstanceID(int32_t* inOutID)
{
    if (!inOutID)
    {
        return;
    }
    // Example: with ids 1, 2 and 4 taken and *inOutID at 0, the search starts at 1, skips 1 and 2,
    // and reserves 3.
    int32_t candidate = *inOutID == 0 ? 1 : *inOutID;
    while (midiInstanceIDs.count(candidate) != 0)
    {
        ++candidate;
    }
    midiInstanceIDs.insert(candidate);
    *inOutID = candidate;
}

void CEffectGroupMIDI::ReleaseMIDIInstanceID(int32_t id)
{
    // Releasing an id that is not held does nothing.
    midiInstanceIDs.erase(id);
}

void CEffectGroupMIDI::MoveMIDIInstanceID(int32_t from, int32_t* inOutID)
{
    if (!inOutID)
    {
        return;
    }
    // from is taken out first, so it counts as free in the search: moving 3 with *inOutID at 3
    // keeps 3.
    auto held = midiInstanceIDs.extract(from);
    int32_t candidate = *inOutID == 0 ? 1 : *inOutID;
    while (midiInstanceIDs.count(candidate) != 0)
    {
        ++candidate;
    }
    if (held)
    {
        // The extracted node is reused by changing its value, which needs no new allocation.
        held.value() = candidate;
        midiInstanceIDs.insert(std::move(held));
    }
    else
    {
        // When from was not held, this is a plain allocation.
        midiInstanceIDs.insert(candidate);
    }
    *inOutID = candidate;
}
