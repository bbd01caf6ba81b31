#pragma once

#include "Quarn/Containers/ValueVector.h"

// Parameter values handed to and published by DSP blocks, one float per parameter in the order of
// the block's parameter descriptions, in the parameter's own unit.

namespace Quarn {
namespace Audio {
namespace DSP {

using IConstParamsValues = Containers::IConstValueVector<float>;
using IParamsValues = Containers::IValueVector<float>;

// A fixed-size value vector that guards its index range.
class CParamsValues : public IParamsValues
{
public:
    // count values copied from source, or all 0.0 without a source.
    explicit CParamsValues(int count = 0, const float* source = nullptr);
    CParamsValues(const CParamsValues& source);
    explicit CParamsValues(const IConstParamsValues& source);
    CParamsValues& operator=(const CParamsValues& source);
    ~CParamsValues() override;

    int GetCount() const override;
    // 0.0 outside 0 .. count - 1.
    float GetValue(int index) const override;
    // Ignored outside 0 .. count - 1.
    void SetValue(int index, float value) override;

private:
    float* values;
    int count;
};

// A read-only view joining two value vectors end to end, without copying them.
class CConstParamsValuesMux : public IConstParamsValues
{
public:
    CConstParamsValuesMux(const IConstParamsValues& first, const IConstParamsValues& second);
    void SetSources(const IConstParamsValues& first, const IConstParamsValues& second);

    int GetCount() const override;
    // Indexes from the first source's count on go to the second source, which applies its own
    // range rule.
    float GetValue(int index) const override;

private:
    const IConstParamsValues* first;
    const IConstParamsValues* second;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
