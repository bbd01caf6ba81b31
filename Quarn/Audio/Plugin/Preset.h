#pragma once

#include "Quarn/Containers/Vector.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

class CAudioPluginInternalsBase;

// A factory preset as the editor's menu offers it.
class IPreset
{
public:
    // Never null.
    virtual const char* GetName() const = 0;
    virtual void Apply() = 0;
    virtual ~IPreset() {}
};

// What both kinds of entry keep: the instance they belong to (null in an entry that was never
// set up) and their position in the list.
class CAudioPluginPresetEntry : public virtual IPreset
{
public:
    CAudioPluginPresetEntry() : internals(nullptr), index(0) {}
    ~CAudioPluginPresetEntry() override {}
    CAudioPluginPresetEntry(const CAudioPluginPresetEntry&) = delete;
    CAudioPluginPresetEntry& operator=(const CAudioPluginPresetEntry&) = delete;

    void Set(CAudioPluginInternalsBase* owner, int position)
    {
        internals = owner;
        index = position;
    }

protected:
    CAudioPluginInternalsBase* internals;
    int index;
};

// Entry "Preset<index>" of the factory presets file: a whole plug-in state document.
class CAudioPluginXMLPreset : public CAudioPluginPresetEntry
{
public:
    // The entry's "progName", read anew on every call; the last one read when it is missing.
    const char* GetName() const override;
    // Restores the instance from the entry, as far as the entry holds it.
    void Apply() override;

private:
    mutable Core::CCharString name;
};

// Built-in preset index of the DSP object.
class CAudioPluginLegacyPreset : public CAudioPluginPresetEntry
{
public:
    const char* GetName() const override;
    // Kind 0 sets every input parameter to the preset's values, kind 1 gives the marked ones a
    // random value in their range; the bypass goes off and the program takes the preset's name.
    void Apply() override;
};

typedef Containers::IVector<IPreset> IPresets;

// The entries of the internals' factory presets document: the "Preset<i>" objects the file
// holds with i below its "PresetCount", in the order of i. What the count claims beyond them is
// not offered: a count is a number anyone can write, the presets are what the file is. They are
// found in one walk over the document, however large a count it claims.
class CAudioPluginXMLPresets
    : public CoreUtilities::TDynamicCollection<CAudioPluginXMLPreset, IPreset, IPresets,
                                               Core::TNCDynamicVector<CAudioPluginXMLPreset, Core::CStepGrowthStrategy>>
{
public:
    // The most entries the editor's menu offers, however many the file holds.
    static constexpr int kMaxXMLPresets = 1024;

    explicit CAudioPluginXMLPresets(CAudioPluginInternalsBase* internals);
    ~CAudioPluginXMLPresets() override;

    // What "PresetCount" says (0 when it is missing or not a count) and how many presets the
    // file holds below it, before the menu's limit.
    int GetClaimedCount() const { return claimedCount; }
    int GetHeldCount() const { return heldCount; }

private:
    int claimedCount;
    int heldCount;
};

// One entry per built-in preset of the internals' DSP object.
class CAudioPluginLegacyPresets
    : public CoreUtilities::TDynamicCollection<CAudioPluginLegacyPreset, IPreset, IPresets,
                                               Core::TNCDynamicVector<CAudioPluginLegacyPreset, Core::CStepGrowthStrategy>>
{
public:
    explicit CAudioPluginLegacyPresets(CAudioPluginInternalsBase* internals);
    ~CAudioPluginLegacyPresets() override;
};

// Reads only "progName" of a state document.
class CProgramNameDeSerializer : public virtual Serialization::IDeSerialize
{
public:
    CProgramNameDeSerializer();
    ~CProgramNameDeSerializer() override;
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;
    const char* GetName() const { return name.GetCString(); }

private:
    Core::CCharString name;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
