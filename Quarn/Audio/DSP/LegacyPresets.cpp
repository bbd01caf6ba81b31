/*
 * Copies preset records (a kind, a name, a comment and parameter values) so that each preset owns
 * its own name and comment text and frees it when destroyed. CLegacyPresets deep-copies a caller's
 * array into heap presets and separately counts those of kind 0.
 */
#include "Quarn/Audio/DSP/LegacyPresets.h"

#include <cstring>

namespace Quarn {
namespace Audio {
namespace DSP {

namespace {

// Returns a new[] copy including the terminating zero, which the owner frees with delete[]; null
// input gives null.
char* CopyText(const char* text)
{
    if (text == nullptr)
        return nullptr;
    const size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    return copy;
}

}  // namespace

CLegacyPreset::CLegacyPreset(int kind, const IConstParamsValues& values, const char* name, const char* comment)
    : kind(kind), name(CopyText(name)), comment(CopyText(comment)), values(values)
{}

CLegacyPreset::CLegacyPreset(const CLegacyPreset& source)
    : ILegacyPreset(), kind(source.kind), name(CopyText(source.name)), comment(CopyText(source.comment)),
      values(source.GetValues())
{}

CLegacyPreset::~CLegacyPreset()
{
    delete[] name;
    delete[] comment;
}

int CLegacyPreset::GetKind() const
{
    return kind;
}

const char* CLegacyPreset::GetName() const
{
    return name;
}

const char* CLegacyPreset::GetComment() const
{
    return comment;
}

const IConstParamsValues& CLegacyPreset::GetValues() const
{
    return values;
}

CLegacyPresets::CLegacyPresets(int count, const CLegacyPreset* source)
    : presets(nullptr), count(0), valuesPresetCount(0)
{
    // A null source or a count of zero or less leaves an empty set with count 0, so the destructor
    // frees nothing.
    if (source == nullptr || count <= 0)
        return;
    presets = new CLegacyPreset*[count];
    int randomCount = 0;
    for (int i = 0; i < count; ++i)
    {
        presets[i] = new CLegacyPreset(source[i]);
        // For example, 5 presets with 2 of nonzero kind give a valuesPresetCount of 3.
        if (presets[i]->GetKind() != 0)
            ++randomCount;
    }
    this->count = count;
    valuesPresetCount = count - randomCount;
}

CLegacyPresets::~CLegacyPresets()
{
    for (int i = 0; i < count; ++i)
        delete presets[i];
    delete[] presets;
}

int CLegacyPresets::GetCount() const
{
    return count;
}

int CLegacyPresets::GetValuesPresetCount() const
{
    return valuesPresetCount;
}

const ILegacyPreset* CLegacyPresets::Get(int index) const
{
    // The index is not checked and must be in 0 to count - 1.
    return presets[index];
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
