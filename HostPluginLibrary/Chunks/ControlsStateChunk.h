#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

#include "HostPluginLibrary/Chunks/ChunkDataParser.h"
#include "HostPluginLibrary/Processes/PluginControlList.h"

// The 'elck' chunk "Complete Controls State": the step of every discrete control that carries
// state, keyed by its four-character id. Controls of other classes enter no state.
class CControlsStateChunk
{
public:
    static constexpr const char* kName = "Complete Controls State";

    // The four characters of an id, most significant first, and a 0 byte.
    static void ControlIDToKey(uint32_t id, char key[5]);

    // A control whose id carries no state (the bypass).
    void ExcludeControl(uint32_t id) { excluded.insert(id); }
    bool IsExcluded(uint32_t id) const { return excluded.count(id) != 0; }
    int32_t GetExcludedCount() const { return static_cast<int32_t>(excluded.size()); }

    // Fills the parser with the controls' state.
    void Build(const CPluginControlList& controls);
    // The total chunk size, computed once: it depends only on the keys, fixed after start-up.
    int32_t GetChunkSize(const CPluginControlList& controls);
    // Builds and writes; -7157 when the chunk holds fewer than capacity bytes.
    int32_t GetChunk(const CPluginControlList& controls, SFicPlugInChunk* chunk, size_t capacity = SIZE_MAX);
    // Reads a chunk into the parser; false for a damaged chunk, which leaves the parser empty.
    bool ReadControlsState(const SFicPlugInChunk* chunk, size_t bytesHandedOver = SIZE_MAX);
    // The value the read state holds for a control: 0 with *found set when it has one, 0 with
    // *found clear when its key is missing or of another kind, -7401 for a control that is not
    // discrete. The value goes through the control's own conversion, so any stored step lands
    // inside its range.
    int32_t GetStoredValue(const CPluginControl* control, int32_t* outValue, bool* found);
    // Compares an 'elck' chunk with the controls (all but the one at bypassIndex): *outEqual is 1
    // when every control the chunk holds has the same value, and for chunks of other kinds. A
    // damaged chunk compares unequal and answers -7157.
    int32_t CompareChunk(const CPluginControlList& controls, int32_t bypassIndex, const SFicPlugInChunk* chunk,
                         uint8_t* outEqual, size_t bytesHandedOver = SIZE_MAX);

    ChunkDataParser& GetParser() { return parser; }

private:
    ChunkDataParser parser;
    std::set<uint32_t> excluded;
    int32_t cachedSize = 0;
};
