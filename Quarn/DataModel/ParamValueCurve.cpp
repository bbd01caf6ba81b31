/*
 * Converts response curves between their enum values, the names stored in settings, the names
 * shown to the user, skin keywords and pairs of math functions. Name lookups index two parallel
 * tables by the curve value and give null outside 0..12. Stored names are found by exact
 * comparison against the same table, while keywords use a separate, shorter table that falls back
 * to linear. Function lookup returns a forward and an inverse function, both obtained from
 * TFunction<F>::GetInstance.
 */
#include "Quarn/DataModel/ParamValueCurve.h"

#include <cstring>

#include "Quarn/Math/Function.h"
#include "Quarn/Math/FunctionsLibrary.h"
#include "Quarn/Math/LibraryFunctions.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

// Indexed by the curve value, so the order must follow EParamValueCurve: "Log0" sits at index 3
// because eParamValueCurveLog0 is 3.
const char* const ParamValueCurveNames[eParamValueCurveCount] = {
    "Log3", "Log2", "Log1", "Log0", "Square Root", "Log", "Linear", "Exp", "Square", "Exp0", "Exp1", "Exp2", "Exp3"};

// Same order as the stored names: index 0 "Fast 5" is Log3, index 6 "Linear" is Linear, index 12
// "Slow 5" is Exp3.
const char* const ParamValueCurveDisplayNames[eParamValueCurveCount] = {
    "Fast 5", "Fast 4", "Fast 3", "Fast 2", "Fast 1", "Fast",  "Linear",
    "Slow",   "Slow 1", "Slow 2", "Slow 3", "Slow 4", "Slow 5"};

namespace {

// Guards every table index: -1 and 13 fail, 0 and 12 pass.
bool IsCurve(int curve)
{
    return curve >= 0 && curve < eParamValueCurveCount;
}

struct Keyword
{
    const char* keyword;
    EParamValueCurve curve;
};

// Log0 and Exp0 have no keyword of their own: they only exist as stored names.
const Keyword keywords[] = {{"log3", eParamValueCurveLog3},     {"log2", eParamValueCurveLog2},
                            {"log1", eParamValueCurveLog1},     {"square_root", eParamValueCurveSquareRoot},
                            {"log", eParamValueCurveLog},       {"exp", eParamValueCurveExp},
                            {"square", eParamValueCurveSquare}, {"exp1", eParamValueCurveExp1},
                            {"exp2", eParamValueCurveExp2},     {"exp3", eParamValueCurveExp3}};

// Each function pointer F gets its own instantiation returning TFunction<F>::GetInstance(), so
// callers receive shared instances that they must not delete.
template <float (*F)(float)>
Math::IFunction* Shared()
{
    return Math::TFunction<F>::GetInstance();
}

}  // namespace

const char* GetParamValueCurveName(int curve)
{
    return IsCurve(curve) ? ParamValueCurveNames[curve] : nullptr;
}

const char* GetParamValueCurveDisplayName(int curve)
{
    return IsCurve(curve) ? ParamValueCurveDisplayNames[curve] : nullptr;
}

bool GetParamValueCurveFromName(const char* name, EParamValueCurve& curve)
{
    if (name == nullptr)
        return false;
    // Exact, case-sensitive comparison: "log3" does not match "Log3". curve is written only on a
    // match.
    for (int i = 0; i < eParamValueCurveCount; ++i)
    {
        if (std::strcmp(name, ParamValueCurveNames[i]) == 0)
        {
            curve = EParamValueCurve(i);
            return true;
        }
    }
    return false;
}

EParamValueCurve GetParamValueCurveFromKeyword(const char* keyword)
{
    if (keyword != nullptr)
    {
        // Keywords are lowercase and matched exactly, so "Log3", "log0" and "exp0" all fall
        // through to linear.
        for (const Keyword& entry : keywords)
            if (std::strcmp(keyword, entry.keyword) == 0)
                return entry.curve;
    }
    return eParamValueCurveLinear;
}

void GetParamValueCurveFunctions(EParamValueCurve curve, Math::IFunction*& first, Math::IFunction*& second)
{
    using namespace Math::FunctionsLibrary;
    // Switching on the int lets any value, in the enum or not, reach the default branch instead of
    // indexing anything.
    switch (int(curve))
    {
    // In each curved case the two functions undo each other: Log3 maps forward with NormLog3 and
    // back with NormExp3, and Exp3 swaps the pair.
    case eParamValueCurveLog3:
        first = Shared<NormLog3>();
        second = Shared<NormExp3>();
        return;
    case eParamValueCurveLog2:
        first = Shared<NormLog2>();
        second = Shared<NormExp2>();
        return;
    case eParamValueCurveLog1:
        first = Shared<NormLog1>();
        second = Shared<NormExp1>();
        return;
    // SquareRoot and Square form the same pair as the Square case below, in the opposite order.
    case eParamValueCurveSquareRoot:
        first = Shared<SquareRoot>();
        second = Shared<Square>();
        return;
    case eParamValueCurveLog:
        first = Shared<NormLog>();
        second = Shared<NormExp>();
        return;
    case eParamValueCurveExp:
        first = Shared<NormExp>();
        second = Shared<NormLog>();
        return;
    case eParamValueCurveSquare:
        first = Shared<Square>();
        second = Shared<SquareRoot>();
        return;
    case eParamValueCurveExp1:
        first = Shared<NormExp1>();
        second = Shared<NormLog1>();
        return;
    case eParamValueCurveExp2:
        first = Shared<NormExp2>();
        second = Shared<NormLog2>();
        return;
    case eParamValueCurveExp3:
        first = Shared<NormExp3>();
        second = Shared<NormLog3>();
        return;
    default:
        // Linear, the two named linear curves and anything outside the table.
        first = Shared<Identity>();
        second = Shared<Identity>();
        return;
    }
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
