#pragma once

// The plain float functions behind the library function objects. Every step is single
// precision unless a function says otherwise; results depend on the arguments alone.

namespace Quarn {
namespace Math {
namespace FunctionsLibrary {

// One argument.
float Identity(float x);
float Negate(float x);  // flips the sign bit: 0 gives -0
float Square(float x);
float SquareRoot(float x);  // 0 for x <= 0; NaN stays NaN
float Exp(float x);
float Log(float x);
float NormLog(float x);   // bends [0, 1] onto itself, base 2
float NormLog1(float x);  // base 11
float NormLog2(float x);  // base 101
float NormLog3(float x);  // base 1001
float NormExp(float x);   // inverse of NormLog
float NormExp1(float x);
float NormExp2(float x);
float NormExp3(float x);
float TodB(float x);  // 20 log10(x), computed in double, rounded once
float FromdB(float x);
float Not(float x);  // 1 for 0 (either sign) and NaN, else 0
float Cos(float x);
float Sin(float x);
float Tan(float x);
float Cosh(float x);
float Sinh(float x);
float Tanh(float x);
float Floor(float x);
float Ceil(float x);
float Round(float x);  // halves away from zero; out of range or NaN gives -2147483648
float Abs(float x);    // clears the sign bit

// Two arguments; x is always the first.
float Average(float x, float y);
float Max(float x, float y);  // y whenever either is NaN
float Min(float x, float y);  // y whenever either is NaN
float Sum(float x, float y);
float Difference(float x, float y);
float Product(float x, float y);
float Power(float x, float y);
float Division(float x, float y);
float Module(float x, float y);  // magnitude of the point (x, y)
float Distance(float x, float y);
// Comparisons: an unordered pair (a NaN on either side) counts as equal and lower.
float Equality(float x, float y);
float NotEqual(float x, float y);
float LowerThan(float x, float y);
float LowerThanEqual(float x, float y);
float GreaterThan(float x, float y);
float GreaterThanEqual(float x, float y);
// Logic: a NaN operand counts as false.
float And(float x, float y);
float Or(float x, float y);
float X(float x, float y);
float Y(float x, float y);

}  // namespace FunctionsLibrary

// Range mapping of parameter links: (x - min) / (max - min), without the division when the
// range is empty or unordered.
float Normalize(float x, float min, float max);
// (max - min) * x + min.
float Denormalize(float x, float min, float max);

}  // namespace Math
}  // namespace Quarn
