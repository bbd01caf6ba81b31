#pragma once

#include "Quarn/Containers/Count.h"
#include "Quarn/Core/DynamicVector.h"

namespace Quarn {
namespace Core {

// Straight-line reading between two neighbouring entries.
template <class T, class F>
struct TLinearInterpolator
{
    static T Interpolate(const T& first, const T& second, F fraction) { return first + (second - first) * fraction; }
};

// A function sampled at N evenly spaced points over [minimum, maximum] and read back with the
// interpolator I. One entry more than N holds the function at the maximum, so that a reading at
// the very end has a right-hand neighbour. Reading never allocates.
template <class T, class I>
class TLookupTable : public virtual Containers::ICount
{
public:
    typedef T (*Function)(T);

    // Without a function the entries are 0.
    TLookupTable(int count, Function function, T minimum, T maximum)
        : count(0), minimum(minimum), maximum(maximum), scale(0)
    {
        SetCount(count);
        Fill(function);
    }

    int GetCount() const override { return count; }
    ~TLookupTable() override {}

    // Storage for count + 1 entries, keeping the existing ones up to the smaller size; the
    // entries are not recomputed.
    void SetCount(int newCount) override
    {
        count = newCount > 0 ? newCount : 0;
        entries.SetSize(count + 1);
        if (maximum != minimum)
            scale = T(count - 1) / (maximum - minimum);
    }

    T GetMinimum() const { return minimum; }
    T GetMaximum() const { return maximum; }
    T GetEntry(int index) const { return entries[index]; }

    // x is held within [minimum, maximum] (NaN reads as the minimum) and read between the two
    // entries around it.
    T Lookup(T x) const
    {
        if (x > maximum)
            x = maximum;
        else if (!(x > minimum))
            x = minimum;
        // Fewer than two points make no interval to read in.
        if (count < 2)
            return entries[0];
        const T p = (x - minimum) * scale;
        int i = static_cast<int>(p);
        // Rounding of the scale must not take the reading past the last interval.
        if (i > count - 1)
            i = count - 1;
        else if (i < 0)
            i = 0;
        return I::Interpolate(entries[i], entries[i + 1], p - T(i));
    }

private:
    void Fill(Function function)
    {
        if (function == nullptr)
        {
            for (int j = 0; j <= count; ++j)
                entries[j] = T(0);
            return;
        }
        if (count == 1)
        {
            entries[0] = function(minimum);
        }
        else
        {
            const T step = T(1) / T(count - 1);
            for (int j = 0; j < count; ++j)
                entries[j] = function(minimum + (maximum - minimum) * step * T(j));
        }
        entries[count] = function(maximum);
    }

    int count;
    TDynamicVector<T, CStepGrowthStrategy, TMemoryCopier> entries;
    T minimum;
    T maximum;
    T scale;
};

}  // namespace Core
}  // namespace Quarn
