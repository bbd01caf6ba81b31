/*
 * Saves and restores the steps of discrete controls through one ChunkDataParser. Build fills the
 * parser from the control list (indices 1 to the count) and feeds GetChunkSize and GetChunk.
 * ReadControlsState and CompareChunk replace the parser's content with a chunk's entries, and
 * GetStoredValue answers from whatever the parser last held. A call that builds therefore discards
 * previously read state, and a comparison discards both.
 */
#include "HostPluginLibrary/Chunks/ControlsStateChunk.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Chunks/PlugInChunkTypes.h"

// For example the id 0x41424344 gives the key "ABCD".
void CControlsStateChunk::ControlIDToKey(uint32_t id, char key[5])
{
    key[0] = static_cast<char>(id >> 24);
    key[1] = static_cast<char>(id >> 16);
    key[2] = static_cast<char>(id >> 8);
    key[3] = static_cast<char>(id);
    key[4] = 0;
}

void CControlsStateChunk::Build(const CPluginControlList& controls)
{
    parser.Clear();
    // Controls are numbered from 1, so the last index is the count itself.
    for (int32_t i = 1; i <= controls.GetControlCount(); ++i)
    {
        const auto* discrete = dynamic_cast<const CPluginControl_Discrete*>(controls.GetControl(i));
        if (discrete == nullptr || IsExcluded(discrete->GetID()))
            continue;
        char key[5];
        ControlIDToKey(discrete->GetID(), key);
        parser.AddLong(key, discrete->GetStep());
    }
}

int32_t CControlsStateChunk::GetChunkSize(const CPluginControlList& controls)
{
    // A size of 0 marks "not yet computed"; a computed size is never 0 because the header alone
    // adds 56 bytes.
    if (cachedSize == 0)
    {
        Build(controls);
        cachedSize = parser.GetDataSize() + kChunkHeaderSize;
    }
    return cachedSize;
}

int32_t CControlsStateChunk::GetChunk(const CPluginControlList& controls, SFicPlugInChunk* chunk, size_t capacity)
{
    // Rebuilt on every call so the chunk carries the current steps, whatever GetChunkSize cached.
    Build(controls);
    return parser.Write(chunk, capacity);
}

bool CControlsStateChunk::ReadControlsState(const SFicPlugInChunk* chunk, size_t bytesHandedOver)
{
    return parser.Read(chunk, bytesHandedOver);
}

int32_t CControlsStateChunk::GetStoredValue(const CPluginControl* control, int32_t* outValue, bool* found)
{
    *found = false;
    const auto* discrete = dynamic_cast<const CPluginControl_Discrete*>(control);
    if (discrete == nullptr)
        return kHostUnexpectedException;
    char key[5];
    ControlIDToKey(discrete->GetID(), key);
    int32_t step = 0;
    if (!parser.GetLong(key, &step))
        return 0;
    *outValue = discrete->StepToValue(step);
    *found = true;
    return 0;
}

int32_t CControlsStateChunk::CompareChunk(const CPluginControlList& controls, int32_t bypassIndex,
                                          const SFicPlugInChunk* chunk, uint8_t* outEqual, size_t bytesHandedOver)
{
    *outEqual = 0;
    if (chunk == nullptr || bytesHandedOver < static_cast<size_t>(kChunkHeaderSize))
        return kHostChunkNotSupported;
    // A chunk of another kind holds no control state, so it counts as equal.
    if (chunk->fChunkID != CPlugInChunkTypes::kControlsStateID)
    {
        *outEqual = 1;
        return 0;
    }
    if (!parser.Read(chunk, bytesHandedOver))
        return kHostChunkNotSupported;
    for (int32_t i = 1; i <= controls.GetControlCount(); ++i)
    {
        // Unlike Build, which skips excluded ids, the comparison skips the bypass by its index.
        if (i == bypassIndex)
            continue;
        const auto* discrete = dynamic_cast<const CPluginControl_Discrete*>(controls.GetControl(i));
        if (discrete == nullptr)
            continue;
        char key[5];
        ControlIDToKey(discrete->GetID(), key);
        int32_t step = 0;
        // Steps are compared after conversion to values, so two steps that map to the same value
        // count as equal. Controls missing from the chunk are not compared.
        if (parser.GetLong(key, &step) && discrete->StepToValue(step) != discrete->StepToValue(discrete->GetStep()))
            return 0;
    }
    *outEqual = 1;
    return 0;
}
