#pragma once

#include "Quarn/Audio/DSP/ParamsValues.h"

// Presets built into a filter's code: named sets of input parameter values.

namespace Quarn {
namespace Audio {
namespace DSP {

class ILegacyPreset
{
public:
    // 0: the values are parameter values. 1: a non-zero value marks a parameter that takes a
    // random value when the preset is applied. Other kinds carry no meaning for their values.
    virtual int GetKind() const = 0;
    virtual const char* GetName() const = 0;     // may be null
    virtual const char* GetComment() const = 0;  // may be null
    // One value per input parameter of the filter, in the order of its descriptions.
    virtual const IConstParamsValues& GetValues() const = 0;
    virtual ~ILegacyPreset() {}
};

class CLegacyPreset : public ILegacyPreset
{
public:
    enum
    {
        eKindValues = 0,
        eKindRandom = 1
    };

    // Copies the values and each non-null text; a null text stays null.
    CLegacyPreset(int kind, const IConstParamsValues& values, const char* name, const char* comment);
    CLegacyPreset(const CLegacyPreset& source);
    CLegacyPreset& operator=(const CLegacyPreset&) = delete;
    ~CLegacyPreset() override;

    int GetKind() const override;
    const char* GetName() const override;
    const char* GetComment() const override;
    const IConstParamsValues& GetValues() const override;

private:
    int kind;
    char* name;
    char* comment;
    CParamsValues values;
};

class ILegacyPresets
{
public:
    virtual int GetCount() const = 0;
    // The number of presets of kind 0.
    virtual int GetValuesPresetCount() const = 0;
    // No range check.
    virtual const ILegacyPreset* Get(int index) const = 0;
    virtual ~ILegacyPresets() {}
};

class CLegacyPresets : public ILegacyPresets
{
public:
    // Copies count presets of the array; empty for a null array or a count of 0 or less.
    CLegacyPresets(int count = 0, const CLegacyPreset* presets = nullptr);
    CLegacyPresets(const CLegacyPresets&) = delete;
    CLegacyPresets& operator=(const CLegacyPresets&) = delete;
    ~CLegacyPresets() override;

    int GetCount() const override;
    int GetValuesPresetCount() const override;
    const ILegacyPreset* Get(int index) const override;

private:
    CLegacyPreset** presets;
    int count;
    int valuesPresetCount;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
