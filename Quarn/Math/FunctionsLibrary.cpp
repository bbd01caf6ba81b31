/*
 * Holds the plain float functions behind the library objects and the range mapping for parameter
 * links. Sign changes work on the bit pattern copied through memcpy, so they never round and apply
 * to zeros and NaNs alike. Comparisons and logic return the floats 1 and 0, and the logic
 * functions read a NaN as false through IsTrue.
 */
#include "Quarn/Math/FunctionsLibrary.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace Quarn {
namespace Math {
namespace FunctionsLibrary {

namespace {

const std::uint32_t kSignBit = 0x80000000u;

std::uint32_t Bits(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

float FromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// A NaN is no truth value: it counts as false in the logic functions.
bool IsTrue(float x)
{
    // -0 equals 0 here, so both zeros are false.
    return !std::isnan(x) && x != 0.0f;
}

float Truth(bool value)
{
    return value ? 1.0f : 0.0f;
}

}  // namespace

float Identity(float x)
{
    return x;
}

float Negate(float x)
{
    // Toggling bit 31 flips every sign: 1.5 gives -1.5 and 0 gives -0.
    return FromBits(Bits(x) ^ kSignBit);
}

float Square(float x)
{
    return x * x;
}

float SquareRoot(float x)
{
    // No negative argument (nor -0) reaches the root; a NaN passes through.
    if (x <= 0.0f)
        return 0.0f;
    return std::sqrt(x);
}

float Exp(float x)
{
    return std::exp(x);
}

float Log(float x)
{
    return std::log(x);
}

float NormLog(float x)
{
    // Keeps both ends fixed, since log2(2) = 1; x = 0.5 gives about 0.585.
    return std::log(x + 1.0f) / std::log(2.0f);
}
float NormLog1(float x)
{
    return std::log(10.0f * x + 1.0f) / std::log(11.0f);
}
float NormLog2(float x)
{
    return std::log(100.0f * x + 1.0f) / std::log(101.0f);
}
float NormLog3(float x)
{
    return std::log(1000.0f * x + 1.0f) / std::log(1001.0f);
}

float NormExp(float x)
{
    // 2^x - 1 undoes NormLog: 0.585 returns to about 0.5.
    return std::exp(x * std::log(2.0f)) - 1.0f;
}
float NormExp1(float x)
{
    return (std::exp(x * std::log(11.0f)) - 1.0f) * 0.1f;
}
float NormExp2(float x)
{
    return (std::exp(x * std::log(101.0f)) - 1.0f) * 0.01f;
}
float NormExp3(float x)
{
    return (std::exp(x * std::log(1001.0f)) - 1.0f) * 0.001f;
}

float TodB(float x)
{
    // 0.5 gives about -6.02; zero gives negative infinity.
    return static_cast<float>(20.0 * std::log10(static_cast<double>(x)));
}

float FromdB(float x)
{
    // 10^(x/20) undoes TodB: -6.02 gives about 0.5.
    return std::pow(10.0f, 0.05f * x);
}

float Not(float x)
{
    return Truth(!IsTrue(x));
}

float Cos(float x)
{
    return std::cos(x);
}
float Sin(float x)
{
    return std::sin(x);
}
float Tan(float x)
{
    return std::tan(x);
}
float Cosh(float x)
{
    return std::cosh(x);
}
float Sinh(float x)
{
    return std::sinh(x);
}
float Tanh(float x)
{
    return std::tanh(x);
}
float Floor(float x)
{
    return std::floor(x);
}
float Ceil(float x)
{
    return std::ceil(x);
}

float Round(float x)
{
    // The half is added in double so that 0.49999997 does not round up to 1.
    const double shifted = (x > 0.0f) ? static_cast<double>(x) + 0.5 : static_cast<double>(x) - 0.5;
    // Truncation toward zero fits a 32-bit integer only strictly inside (-2^31 - 1, 2^31);
    // everything else (NaN included) gives the integer "indefinite" value.
    if (!(shifted > -2147483649.0 && shifted < 2147483648.0))
        return -2147483648.0f;
    // 2.5 shifts to 3.0 and truncates to 3; -2.5 shifts to -3.0 and gives -3.
    return static_cast<float>(static_cast<std::int32_t>(shifted));
}

float Abs(float x)
{
    return FromBits(Bits(x) & ~kSignBit);
}

float Average(float x, float y)
{
    return (x + y) * 0.5f;
}

float Max(float x, float y)
{
    // A NaN makes the comparison false, so Max(NaN, 2) is 2 but Max(2, NaN) is NaN.
    return (x >= y) ? x : y;
}

float Min(float x, float y)
{
    return (y >= x) ? x : y;
}

float Sum(float x, float y)
{
    return x + y;
}
float Difference(float x, float y)
{
    return x - y;
}
float Product(float x, float y)
{
    return x * y;
}
float Power(float x, float y)
{
    return std::pow(x, y);
}
float Division(float x, float y)
{
    return x / y;
}

float Module(float x, float y)
{
    // Module(3, 4) is 5.
    return std::sqrt(x * x + y * y);
}

float Distance(float x, float y)
{
    return std::fabs(x - y);
}

float Equality(float x, float y)
{
    // isunordered is true when either side is NaN; each comparison and its opposite still sum to 1
    // for every pair.
    return Truth(std::isunordered(x, y) || x == y);
}
float NotEqual(float x, float y)
{
    return Truth(!std::isunordered(x, y) && x != y);
}
float LowerThan(float x, float y)
{
    return Truth(std::isunordered(x, y) || x < y);
}
float LowerThanEqual(float x, float y)
{
    return Truth(std::isunordered(x, y) || x <= y);
}
float GreaterThan(float x, float y)
{
    return Truth(!std::isunordered(x, y) && x > y);
}
float GreaterThanEqual(float x, float y)
{
    return Truth(!std::isunordered(x, y) && x >= y);
}

float And(float x, float y)
{
    // And(-2, 0.5) gives 1; And(NaN, 1) gives 0.
    return Truth(IsTrue(x) && IsTrue(y));
}
float Or(float x, float y)
{
    return Truth(IsTrue(x) || IsTrue(y));
}

float X(float x, float)
{
    return x;
}
float Y(float, float y)
{
    return y;
}

}  // namespace FunctionsLibrary

float Normalize(float x, float min, float max)
{
    // An empty range returns the offset instead of dividing by zero: min = max = 2 maps 5 to 3,
    // while min 0, max 4 maps 1 to 0.25.
    if (std::isunordered(min, max) || max == min)
        return x - min;
    return (x - min) / (max - min);
}

float Denormalize(float x, float min, float max)
{
    // With min 0 and max 4, x = 0.25 gives 1, undoing Normalize.
    return (max - min) * x + min;
}

}  // namespace Math
}  // namespace Quarn
