#pragma once

#include <cstdint>

#include "HostPluginLibrary/Processes/PluginControl.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace QuarnExt {
namespace RTASPlugin {

// The host control of one framework parameter: its identity is its control index, its steps and
// continuity follow the parameter's kind, its texts the parameter's value-to-text conversion.
// Output parameters are named with the prefix "OUT:".
class CRTASPluginControl : public CPluginControl
{
public:
    // info is not owned and outlives the control.
    CRTASPluginControl(const Quarn::DataModel::Objects::IConstParamInfo* info, int32_t controlIndex, bool isOutput);

    uint32_t GetID() const override { return uint32_t(controlIndex); }
    int32_t GetDefaultValue() const override;
    void SetDefaultValue(int32_t /*value*/) override {}
    int32_t GetNumSteps() const override;
    // The number at the start of the text (0 when there is none), clamped to the range.
    int32_t TextToValue(const char* text) const override;
    bool IsValidCharacter(char /*c*/) const override { return true; }
    void GetName(char* out, int32_t maxLength, uint32_t resourceType) const override;
    int32_t GetInfoA() const override { return 0; }
    int32_t GetInfoB() const override { return 0; }
    int32_t IsContinuous() const override;
    void ValueToText(char* out, int32_t maxLength, int32_t value) const override;
    uint8_t IsAutomatable() const override { return 1; }

private:
    double GetMin() const { return double(info->GetMin()); }
    double GetMax() const { return double(info->GetMax()); }

    const Quarn::DataModel::Objects::IConstParamInfo* info;
    int32_t controlIndex;
    bool isOutput;
};

}  // namespace RTASPlugin
}  // namespace QuarnExt
