/*
 * Implements the effect process type. It keeps the set of capability codes a type declares and
 * answers the host's capability, name, channel-count, stem-format and type-code queries from
 * fields stored on the type. Chunk requests for one process are stamped with, or checked against,
 * the type's plug-in id, then passed to that process through WithProcess. NewProcess builds an
 * instance only through the creator callback set on the type. The real-time variant extends
 * creation: after the base creation it asks the group for the type ids at the stored position, and
 * has the new process build its adaptor from them.
 */
#include "HostPluginLibrary/Effects/EffectType.h"

#include <cstring>

#include "HostPluginLibrary/Effects/EffectProcess.h"
#include "HostPluginLibrary/Utilities/HostUtilities.h"
#include "HostPluginLibrary/Utilities/PascalString.h"
#include "HostPluginLibrary/Processes/ProcessGroup.h"

CEffectType::CEffectType(uint32_t typeCode, uint32_t plugInID, int32_t holdCode, int32_t capability21Value)
    : typeCode(typeCode), plugInID(plugInID), capability21Value(capability21Value)
{
    // The hold code lives in the base part, so it is assigned here rather than in the initialiser
    // list. QueryCapability's answer for code 32 depends on it being non-zero.
    this->holdCode = holdCode;
}

void CEffectType::SetStemFormats(int32_t input, int32_t output, int32_t flag)
{
    // Storing stem formats always declares capability 29, even when both codes are kStemNotSet.
    AddCapability(29);
    inputStem = input;
    outputStem = output;
    stemFlag = flag;
    // A kStemNotSet code keeps the previous count, which is 0 for a new type. For example,
    // SetStemFormats(s, -1, 0) changes only inputChannels.
    if (input != kStemNotSet)
    {
        inputChannels = GetStemChannelCount(input);
    }
    if (output != kStemNotSet)
    {
        outputChannels = GetStemChannelCount(output);
    }
}

void CEffectType::AddCapability(int32_t code)
{
    // The set ignores duplicates, so declaring a code twice changes nothing.
    capabilities.insert(code);
    if (code == 41)
    {
        // CEffectTypeRTAS::AddCapability adds 38 on top of this, so on that type one call with 41
        // declares 41, 30 and 38.
        capabilities.insert(30);
    }
}

int32_t CEffectType::QueryCapability(int32_t code, int32_t* out)
{
    if (!out)
    {
        // A null out pointer writes nothing and still answers 0.
        return 0;
    }
    // Code 21 answers the constructor's value whether or not it was declared. Code 5 answers the
    // input count plus one when declared (2 inputs give 3), else 0. Every other code answers 1 or
    // 0 by membership of the set.
    if (code == 21)
    {
        *out = capability21Value;
    }
    else if (code == 32)
    {
        // A type of the host's native kind names its category; the host-feature questions behind
        // the other kind are not asked here, so its answer stays as the caller set it.
        if (GetHoldCode() != 0)
        {
            *out = categoryCode;
        }
    }
    else if (code == 5)
    {
        *out = HasCapability(5) ? inputChannels + 1 : 0;
    }
    else
    {
        *out = HasCapability(code) ? 1 : 0;
    }
    // The status is 0 on every path; only *out carries the answer.
    return 0;
}

int32_t CEffectType::GetTypeName(int32_t maxLength, char* out)
{
    if (out)
    {
        // A null out writes nothing; otherwise the stored name is fitted to maxLength before being
        // copied out.
        FitNameToLength(reinterpret_cast<unsigned char*>(out), name.c_str(), maxLength);
    }
    return 0;
}

int32_t CEffectType::GetNumInputs(int32_t, int16_t* out)
{
    // The stem argument is ignored: every stem answers the same stored count, narrowed to 16 bits.
    if (out)
    {
        *out = static_cast<int16_t>(inputChannels);
    }
    return 0;
}

int32_t CEffectType::GetNumOutputs(int32_t, int16_t* out)
{
    if (out)
    {
        *out = static_cast<int16_t>(outputChannels);
    }
    return 0;
}

int32_t CEffectType::GetStemFormats(SFicPlugInStemFormats* out)
{
    if (out)
    {
        // The three slots hold the input code, the output code and the flag, in that order, as
        // SetStemFormats stored them.
        out->formats[0] = inputStem;
        out->formats[1] = outputStem;
        out->formats[2] = stemFlag;
    }
    return 0;
}

int32_t CEffectType::GetDefaultTypeCode(uint32_t* out)
{
    if (out)
    {
        *out = typeCode;
    }
    return 0;
}

CProcess* CEffectType::NewProcess()
{
    // Without a creator callback no process is made and null is returned.
    return createProcess ? createProcess(this) : nullptr;
}

int32_t CEffectType::TypeEvent(int32_t processID, EventRecord* event)
{
    // The cast yields null both for an unknown id and for a process that is not a CEffectProcess,
    // and both answer kHostUnknownProcessID.
    CEffectProcess* process = dynamic_cast<CEffectProcess*>(FindProcess(processID));
    return process ? process->HandleEvent(event) : kHostUnknownProcessID;
}

int32_t CEffectType::GetChunk(int32_t processID, uint32_t chunkID, SFicPlugInChunk* chunk)
{
    // A null chunk is refused with the same code as a chunk of another plug-in.
    if (!chunk)
    {
        return kHostChunkNotSupported;
    }
    // The header is stamped before the process is looked up, so the chunk carries these ids even
    // when the process lookup then fails.
    chunk->fPlugInID = plugInID;
    chunk->fTypeID = typeCode;
    chunk->fChunkID = chunkID;
    chunk->fName[0] = 0;
    return WithProcess(processID, [&](CProcess& process) { return process.GetChunk(chunkID, chunk); });
}

int32_t CEffectType::SetChunk(int32_t processID, uint32_t chunkID, SFicPlugInChunk* chunk)
{
    // The plug-in id is checked before the process is found, so a foreign chunk never reaches the
    // process.
    if (!chunk || chunk->fPlugInID != plugInID)
    {
        return kHostChunkNotSupported;
    }
    return WithProcess(processID, [&](CProcess& process) { return process.SetChunk(chunkID, chunk); });
}

int32_t CEffectType::CompareChunk(int32_t processID, SFicPlugInChunk* chunk, uint8_t* outEqual)
{
    if (!chunk || chunk->fPlugInID != plugInID)
    {
        return kHostChunkNotSupported;
    }
    return WithProcess(processID, [&](CProcess& process) { return process.CompareChunk(chunk, outEqual); });
}

CEffectTypeRTAS::CEffectTypeRTAS(uint32_t typeCode, uint32_t plugInID, int32_t capability21Value)
    : CEffectType(typeCode, plugInID, kRTASHoldCode, capability21Value)
{
}

void CEffectTypeRTAS::AddCapability(int32_t code)
{
    CEffectType::AddCapability(code);
    // This adds 38 after the base call has already added 41 and 30.
    if (code == 41)
    {
        CEffectType::AddCapability(38);
    }
}

int32_t CEffectTypeRTAS::CreateProcess(int32_t* outProcessID)
{
    int32_t id = 0;
    // The base creation reports the new id through a local, which is copied out even when creation
    // failed.
    int32_t result = CProcessType::CreateProcess(&id);
    if (outProcessID)
    {
        *outProcessID = id;
    }
    if (result != 0)
    {
        return result;
    }
    // All three ids stay zero when there is no group, when the group answers non-zero, or when it
    // throws a CDAEError. Other exception types pass through.
    uint32_t ids[3] = {0, 0, 0};
    CProcessGroup* group = GetGroup();
    try
    {
        if (!group || group->GetTypeIDs(GetStoredPosition(), &ids[0], &ids[1], &ids[2]) != 0)
        {
            ids[0] = ids[1] = ids[2] = 0;
        }
    }
    catch (const CDAEError&)
    {
        ids[0] = ids[1] = ids[2] = 0;
    }
    // The context the group keeps is read now, so the value current at creation goes into the
    // identity.
    void* context = groupContext ? *groupContext : nullptr;
    CEffectProcessRTAS* process = dynamic_cast<CEffectProcessRTAS*>(FindProcess(id));
    if (!process)
    {
        // A created process that is not the real-time variant answers kHostNoEffectTypeAtIndex,
        // although the base creation succeeded.
        return kHostNoEffectTypeAtIndex;
    }
    // The identity carries the three type ids, the group context and the new process id.
    return process->CreateAdaptor(
        SPlugInIdentity{ids[0], ids[1], ids[2], reinterpret_cast<HostWord>(context), static_cast<HostWord>(id)});
}
