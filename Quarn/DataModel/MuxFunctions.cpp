/*
 * Provides the mux functions and looks them up by name. Extreme folds the values into the one a
 * comparator prefers, and Chain checks a relation between each neighbouring pair. The negated
 * forms negate the plain result, so an empty list gives -0. GetMuxFunction maps the skin's text to
 * a function through a fixed table.
 */
#include "Quarn/DataModel/MuxFunctions.h"

#include <cstring>

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {

// Seeds with the first value and replaces it only on a strict win, so ties keep the earlier value;
// a NaN never wins, but one in first place stays.
template <class Better>
float Extreme(IConstValuesIterator& values, Better better)
{
    values.First();
    if (values.IsDone())
        return 0.0f;
    // Example for max over 3, 7, 5: the seed is 3, then 7 replaces it and 5 does not, giving 7.
    float result = values.Current()->GetValue();
    for (values.Next(); !values.IsDone(); values.Next())
    {
        const float value = values.Current()->GetValue();
        if (better(value, result))
            result = value;
    }
    return result;
}

// Stops at the first pair that breaks the relation.
template <class Holds>
float Chain(IConstValuesIterator& values, Holds holds)
{
    values.First();
    if (values.IsDone())
        return 0.0f;
    float previous = values.Current()->GetValue();
    for (values.Next(); !values.IsDone(); values.Next())
    {
        const float value = values.Current()->GetValue();
        // Example for "<" over 1, 2, 2: 1<2 holds but 2<2 fails, giving 0, while "<=" gives 1.
        if (!holds(previous, value))
            return 0.0f;
        previous = value;
    }
    return 1.0f;
}

}  // namespace

float MuxMax(IConstValuesIterator& values)
{
    return Extreme(values, [](float value, float best) { return value > best; });
}

float MuxMin(IConstValuesIterator& values)
{
    return Extreme(values, [](float value, float best) { return value < best; });
}

float MuxMean(IConstValuesIterator& values)
{
    float sum = 0.0f;
    int count = 0;
    for (values.First(); !values.IsDone(); values.Next())
    {
        sum += values.Current()->GetValue();
        ++count;
    }
    // An empty list gives 0 rather than dividing by zero; for 1, 2 and 4 the mean is 7/3.
    return count == 0 ? 0.0f : sum / static_cast<float>(count);
}

float MuxNegMax(IConstValuesIterator& values)
{
    return -MuxMax(values);
}
float MuxNegMin(IConstValuesIterator& values)
{
    return -MuxMin(values);
}
float MuxNegMean(IConstValuesIterator& values)
{
    return -MuxMean(values);
}

float MuxIncreasing(IConstValuesIterator& values)
{
    return Chain(values, [](float a, float b) { return a < b; });
}

float MuxNonDecreasing(IConstValuesIterator& values)
{
    return Chain(values, [](float a, float b) { return a <= b; });
}

float MuxDecreasing(IConstValuesIterator& values)
{
    return Chain(values, [](float a, float b) { return a > b; });
}

float MuxNonIncreasing(IConstValuesIterator& values)
{
    return Chain(values, [](float a, float b) { return a >= b; });
}

float MuxEqual(IConstValuesIterator& values)
{
    // Exact float comparison: 0.1+0.2 and 0.3 may differ, and any NaN gives 0.
    return Chain(values, [](float a, float b) { return a == b; });
}

MuxFunction GetMuxFunction(const char* name)
{
    if (name == nullptr)
        return nullptr;
    static const struct
    {
        const char* name;
        MuxFunction function;
    } table[] = {
        {"max", &MuxMax},      {"min", &MuxMin},          {"mean", &MuxMean},    {"-max", &MuxNegMax},
        {"-min", &MuxNegMin},  {"-mean", &MuxNegMean},    {"<", &MuxIncreasing}, {"<=", &MuxNonDecreasing},
        {">", &MuxDecreasing}, {">=", &MuxNonIncreasing}, {"=", &MuxEqual},
    };
    // A linear search for an exact, case-sensitive match; the first entry that matches wins.
    for (const auto& entry : table)
        if (std::strcmp(entry.name, name) == 0)
            return entry.function;
    return nullptr;
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
