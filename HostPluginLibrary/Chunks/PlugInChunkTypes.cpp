/*
 * Holds the registered chunk kinds in a vector searched linearly by id. With a duplicate id, the
 * first registration is the one found for name and size, but both copies are counted and offered.
 */
#include "HostPluginLibrary/Chunks/PlugInChunkTypes.h"

#include <cstring>

#include "HostPluginLibrary/Utilities/DAEError.h"

void CPlugInChunkTypes::AddChunkType(uint32_t id, const char* name, int32_t size)
{
    types.push_back({id, name != nullptr ? name : "", size});
    // Registering the library's own two kinds never sets the flag.
    if (id != kControlsStateID && id != kMIDIConnectionID)
        plugInChunks = true;
}

int32_t CPlugInChunkTypes::Find(uint32_t id) const
{
    for (size_t i = 0; i < types.size(); ++i)
    {
        if (types[i].id == id)
            return static_cast<int32_t>(i);
    }
    return -1;
}

const char* CPlugInChunkTypes::GetName(uint32_t id) const
{
    const int32_t i = Find(id);
    // The pointer refers to the stored string and may not outlive a later AddChunkType.
    return i < 0 ? nullptr : types[static_cast<size_t>(i)].name.c_str();
}

bool CPlugInChunkTypes::GetRegisteredSize(uint32_t id, int32_t* out) const
{
    const int32_t i = Find(id);
    if (i < 0 || out == nullptr)
        return false;
    *out = types[static_cast<size_t>(i)].size;
    return true;
}

int32_t CPlugInChunkTypes::GetNumChunks(bool offerControlsState) const
{
    // One is taken off only when the controls state is actually registered.
    return GetCount() - (!offerControlsState && IsRegistered(kControlsStateID) ? 1 : 0);
}

int32_t CPlugInChunkTypes::GetChunkID(int32_t index, bool offerControlsState, uint32_t* out) const
{
    int32_t n = 0;
    for (const SType& type : types)
    {
        if (!offerControlsState && type.id == kControlsStateID)
            continue;
        // Counting starts at 1: with elck, midi and a third kind registered and the controls state
        // not offered, index 1 is midi and index 2 the third kind.
        if (++n == index)
        {
            if (out != nullptr)
                *out = type.id;
            return 0;
        }
    }
    if (out != nullptr)
        *out = FourCharCode("    ");
    return kHostChunkNotSupported;
}

int32_t CPlugInChunkTypes::GetChunkName(uint32_t id, unsigned char* out) const
{
    const char* name = GetName(id);
    if (name == nullptr || out == nullptr)
        return 0;
    const size_t length = std::strlen(name);
    // Names longer than 255 characters are cut, so the length fits the single prefix byte; no 0
    // byte is appended.
    const size_t count = length < 255 ? length : 255;
    out[0] = static_cast<unsigned char>(count);
    std::memcpy(out + 1, name, count);
    return 0;
}
