#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Host/HostABI.h"

// The chunk kinds a process offers the host, in registration order, with the size given at
// registration.
class CPlugInChunkTypes
{
public:
    static constexpr uint32_t kControlsStateID = FourCharCode("elck");
    static constexpr uint32_t kMIDIConnectionID = FourCharCode("midi");
    // The size the library's kinds register with; each computes its real size itself.
    static constexpr int32_t kComputedSize = -152;

    void AddChunkType(uint32_t id, const char* name, int32_t size);

    int32_t GetCount() const { return static_cast<int32_t>(types.size()); }
    // Set once a kind other than the library's own two was registered.
    bool HasPlugInChunks() const { return plugInChunks; }
    bool IsRegistered(uint32_t id) const { return Find(id) >= 0; }
    // The registered name, or null.
    const char* GetName(uint32_t id) const;
    // True and *out set for a registered id.
    bool GetRegisteredSize(uint32_t id, int32_t* out) const;

    // The kinds offered: all of them, but not the controls state when no control carries state.
    int32_t GetNumChunks(bool offerControlsState) const;
    // The id of the index-th offered kind (from 1); -7157 and four blanks for any other index.
    int32_t GetChunkID(int32_t index, bool offerControlsState, uint32_t* out) const;
    // The registered name as a length-prefixed text of at most 255 characters (out holds 256
    // bytes); out is untouched for an id that is not registered. Answers 0.
    int32_t GetChunkName(uint32_t id, unsigned char* out) const;

private:
    struct SType
    {
        uint32_t id;
        std::string name;
        int32_t size;
    };

    int32_t Find(uint32_t id) const;

    std::vector<SType> types;
    bool plugInChunks = false;
};
