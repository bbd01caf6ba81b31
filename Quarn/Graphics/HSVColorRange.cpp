/*
 * Converts the two RGB end colours to hue, saturation and value once, when they are set, and
 * blends the stored triples linearly for each position before turning the blend back into RGB.
 * GetColor and GetColorF share Interpolate and differ only in the value scale and output type;
 * both leave their output untouched when Interpolate returns false.
 */
#include "Quarn/Graphics/HSVColorRange.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Quarn {
namespace Graphics {

// The default range runs from black to white: both ends have saturation 0, so every position gives
// a grey.
CHSVColorRange::CHSVColorRange() : start{0, 0, 0}, end{0, 0, 255} {}

void CHSVColorRange::ToHSV(const CColor& rgb, float hsv[3])
{
    const float r = rgb.red, g = rgb.green, b = rgb.blue;
    // Example: (255, 128, 0) gives max 255, min 0 and d 255, so value 255, saturation 1 and hue
    // 128/255 ≈ 0.502, in sextant 0.
    const float max = std::max(r, std::max(g, b)), min = std::min(r, std::min(g, b));
    // Black returns here, before saturation divides by max.
    if (max == 0)
    {
        hsv[0] = hsv[1] = hsv[2] = 0;
        return;
    }
    const float d = max - min;
    hsv[2] = max;
    hsv[1] = d / max;
    float hue = 0;
    if (d != 0)
    {
        if (max == r)
            hue = (g - b) / d;
        else if (max == g)
            hue = (b - r) / d + 2;
        else
            hue = (r - g) / d + 4;
        if (hue < 0)
            hue += 6;
    }
    hsv[0] = hue;
}

void CHSVColorRange::SetStartColor(const CColor& rgb) { ToHSV(rgb, start); }

void CHSVColorRange::SetEndColor(const CColor& rgb) { ToHSV(rgb, end); }

bool CHSVColorRange::Interpolate(float t, float valueScale, float out[3]) const
{
    const float hue = (end[0] - start[0]) * t + start[0];
    const float saturation = (end[1] - start[1]) * t + start[1];
    const float v = ((end[2] - start[2]) * t + start[2]) * valueScale;
    // Hues far outside the range (or not numbers) have no sextant.
    if (!(hue > -256 && hue < 256) || !std::isfinite(saturation) || !std::isfinite(v))
        return false;
    if (saturation == 0)
    {
        out[0] = out[1] = out[2] = v;
        return true;
    }
    // p is the lowest channel and delta the span above it; in each sextant one channel sits at v,
    // one at p, and one moves linearly with the hue. Tracing hue 0.502, saturation 1, value 255: p
    // is 0 and case 0 gives (255, 128, 0).
    const float p = (1 - saturation) * v;
    const float delta = v - p;
    switch ((unsigned char)int(hue))
    {
    case 0: out[0] = v, out[1] = delta * hue + p, out[2] = p; return true;
    case 1: out[0] = delta * (2 - hue) + p, out[1] = v, out[2] = p; return true;
    case 2: out[0] = p, out[1] = v, out[2] = delta * (hue - 2) + p; return true;
    case 3: out[0] = p, out[1] = delta * (4 - hue) + p, out[2] = v; return true;
    case 4: out[0] = delta * (hue - 4) + p, out[1] = p, out[2] = v; return true;
    case 5: out[0] = v, out[1] = p, out[2] = delta * (6 - hue) + p; return true;
    default: return false;
    }
}

void CHSVColorRange::GetColor(float position, CColor& out) const
{
    float rgb[3];
    if (!Interpolate(position, 1, rgb))
        return;
    // Truncated to an integer, low byte kept; values beyond an int count as 0.
    auto toByte = [](float v) { return (unsigned char)(v > -2147483648.0f && v < 2147483648.0f ? int64_t(v) : 0); };
    out = CColor(toByte(rgb[0]), toByte(rgb[1]), toByte(rgb[2]));
}

void CHSVColorRange::GetColorF(float position, float out[3]) const
{
    float rgb[3];
    // With the 1/255 scale the channels come out in 0..1; a value of 128 becomes about 0.502.
    if (Interpolate(position, 1.0f / 255.0f, rgb))
        out[0] = rgb[0], out[1] = rgb[1], out[2] = rgb[2];
}

}  // namespace Graphics
}  // namespace Quarn
