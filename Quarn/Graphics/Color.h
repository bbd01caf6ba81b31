#pragma once

namespace Quarn {
namespace Graphics {

// The colour of the whole user interface; opacity is given separately where it applies.
class CColor
{
public:
    CColor() : red(0), green(0), blue(0) {}
    CColor(unsigned char red, unsigned char green, unsigned char blue) : red(red), green(green), blue(blue) {}

    bool operator==(const CColor& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
    bool operator!=(const CColor& other) const { return !(*this == other); }

    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

}  // namespace Graphics
}  // namespace Quarn
