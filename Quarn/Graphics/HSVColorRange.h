#pragma once

#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace Graphics {

// Colours between two end colours, interpolated in hue (0..6, one unit per sextant),
// saturation (0..1) and value (0..255), so that blue to red passes through the hues between.
class CHSVColorRange
{
public:
    CHSVColorRange();

    void SetStartColor(const CColor& rgb);
    void SetEndColor(const CColor& rgb);
    // Positions are meant to lie in 0..1 and are not clamped; outside, a hue beyond the six
    // sextants (and a position that is not a number) leaves the output as it was.
    void GetColor(float position, CColor& out) const;
    void GetColorF(float position, float out[3]) const;

private:
    static void ToHSV(const CColor& rgb, float hsv[3]);
    // False when the hue lies outside the sextants; out is then untouched.
    bool Interpolate(float position, float valueScale, float out[3]) const;

    float start[3];
    float end[3];
};

}  // namespace Graphics
}  // namespace Quarn
