#pragma once

namespace Quarn {
namespace Math {
class IFunction;
}

namespace DataModel {
namespace Objects {

// Response curves that bend the travel of a control or the transfer of a link.
enum EParamValueCurve
{
    eParamValueCurveLog3 = 0,
    eParamValueCurveLog2 = 1,
    eParamValueCurveLog1 = 2,
    eParamValueCurveLog0 = 3,  // named, behaves as linear
    eParamValueCurveSquareRoot = 4,
    eParamValueCurveLog = 5,
    eParamValueCurveLinear = 6,
    eParamValueCurveExp = 7,
    eParamValueCurveSquare = 8,
    eParamValueCurveExp0 = 9,  // named, behaves as linear
    eParamValueCurveExp1 = 10,
    eParamValueCurveExp2 = 11,
    eParamValueCurveExp3 = 12,
    eParamValueCurveCount = 13
};

// Names stored in settings ("Log3" .. "Exp3") and names shown to the user ("Fast 5" ..
// "Slow 5"), indexed by the curve.
extern const char* const ParamValueCurveNames[eParamValueCurveCount];
extern const char* const ParamValueCurveDisplayNames[eParamValueCurveCount];

// The stored or shown name of a curve; null outside 0..12.
const char* GetParamValueCurveName(int curve);
const char* GetParamValueCurveDisplayName(int curve);
// The curve stored under name; false (and curve untouched) for an unknown or null name.
bool GetParamValueCurveFromName(const char* name, EParamValueCurve& curve);
// The curve of a skin "response_curve" keyword: "log3", "log2", "log1", "square_root", "log",
// "exp", "square", "exp1", "exp2", "exp3"; any other keyword, or none, is linear.
EParamValueCurve GetParamValueCurveFromKeyword(const char* keyword);

// first maps a normalized position to a normalized value, second maps it back. Both are shared
// library singletons: never delete them. A value outside 0..12 gives the identity pair.
void GetParamValueCurveFunctions(EParamValueCurve curve, Math::IFunction*& first, Math::IFunction*& second);

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
