#pragma once

#include <cmath>
#include <vector>

#include "Quarn/Graphics/DrawSurface.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Pixel arithmetic shared by the viewers' drawers.
namespace ViewerPixels {

// Far enough outside any surface to be clipped away, near enough to stay an int.
const float kFarPixel = 1.0e7f;
// The most samples one drawing takes, whatever sample rate a skin asks for.
const int kMaxSamples = 1 << 20;

// The whole pixel of a coordinate: the integer part of a + 0.5, truncated toward zero. Values
// that would not fit an int are held far outside the surface; callers skip non-finite ones (a
// value that is not a number gives 0).
inline int Round(float a)
{
    float shifted = a + 0.5f;
    if (!(shifted == shifted))
        return 0;
    if (shifted > kFarPixel)
        shifted = kFarPixel;
    else if (shifted < -kFarPixel)
        shifted = -kFarPixel;
    return static_cast<int>(shifted);
}

// An integer coordinate worked out in 64 bits (so that skin margins of any size cannot overflow
// it), held inside the same far bounds.
inline int Hold(long long a)
{
    const long long far = static_cast<long long>(kFarPixel);
    return static_cast<int>(a > far ? far : (a < -far ? -far : a));
}

// A float coordinate held inside the same far bounds, so that the surface can convert it.
inline float Far(float a)
{
    return a > kFarPixel ? kFarPixel : (a < -kFarPixel ? -kFarPixel : a);
}

// The whole pixel of a coordinate with the half added in double precision, as the XY drawers
// round; far values are held as in Round and a value that is not a number gives 0.
inline int RoundInDouble(float a)
{
    if (!(a == a))
        return 0;
    return static_cast<int>(static_cast<double>(Far(a)) + 0.5);
}

// A count from a float product, truncated toward zero; a product that is not a number gives 0
// and one beyond the cap the cap, so that no skin setting makes a drawing unbounded.
inline int Count(double value)
{
    if (!(value == value))
        return 0;
    if (value > kMaxSamples)
        return kMaxSamples;
    if (value < -kMaxSamples)
        return -kMaxSamples;
    return static_cast<int>(value);
}

// The first count of steps k >= 1 at which done(k) holds, where done turns true once and stays
// so as k grows: found by doubling, then halving, so that a walk passes a run of positions that
// all come to the same at a cost of its logarithm. 0 when it does not hold within 2^40 steps.
template <class TDone>
long long FirstStepWhere(TDone done)
{
    long long low = 0, high = 1;
    while (!done(high))
    {
        low = high;
        high *= 2;
        if (high > (1LL << 40))
            return 0;
    }
    while (high - low > 1)
    {
        const long long middle = low + (high - low) / 2;
        (done(middle) ? high : low) = middle;
    }
    return high;
}

inline bool IsFinite(float a)
{
    return std::isfinite(a);
}

// The framework's float comparison for setters: only a less-or-greater difference counts.
inline bool Differs(float a, float b)
{
    return a < b || a > b;
}

// Draws one unbroken run of a sampled figure and empties it: a polyline, or a point when the
// run holds one sample. Figures break into runs where a sample has no finite value.
template <class TPoint>
void DrawRun(Graphics::IDrawSurface& surface, std::vector<TPoint>& run)
{
    if (run.size() == 1)
        surface.DrawPoint(run[0]);
    else if (run.size() > 1)
        surface.DrawPolyline(run.data(), static_cast<int>(run.size()));
    run.clear();
}

}  // namespace ViewerPixels

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
