#pragma once

#include <cstdint>
#include <vector>

#include "Platform/Host/HostABI.h"

// The host's object registry, asked for once through the host callback. Without a callback, or
// once the host refused it, every operation answers 0 and the objects live on as local data.
int16_t RegisterPlugInObject(void* object, EHostObjectKind kind);
int16_t UnregisterPlugInObject(void* object);
int16_t DescribePlugInObject(void* object, const SHostObjectDescription* description);

// The description an object publishes: a list of words (32-bit values sign-extended, pointers
// whole), handed to the registry by Finish.
class ObjectDescription
{
public:
    void AddLong(int32_t value);
    void AddPointer(const void* pointer);
    void AddWord(HostWord word);
    // Copies the words into a block and describes the object with it; throws the 16-bit value -1
    // when the block cannot be allocated. The registry's result.
    int16_t Finish(void* object);

    const std::vector<HostWord>& GetWords() const { return words; }

private:
    std::vector<HostWord> words;
};
