#pragma once

namespace Quarn {
namespace Graphics {

// A drawer of a picture. Descriptions that show a picture (actions) only hold one and delete it
// through this interface when they own it; the drawing operations belong to the drawing code.
class I2DGraphics
{
public:
    virtual ~I2DGraphics() {}
};

}  // namespace Graphics
}  // namespace Quarn
