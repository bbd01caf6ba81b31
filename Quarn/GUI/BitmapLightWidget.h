#pragma once

#include "Quarn/Graphics/ImageGraphics.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace GUI {
namespace LightWidgets {

// Shows an image through the image drawer it contains; the owner gives the drawer its image,
// draw mode and size.
class CBitmapLightWidget : public CLightWidget
{
public:
    CBitmapLightWidget();
    ~CBitmapLightWidget() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &imageGraphics; }
    Graphics::CImageGraphics& GetImageGraphics() { return imageGraphics; }

private:
    Graphics::CImageGraphics imageGraphics;
};

}  // namespace LightWidgets
}  // namespace GUI
}  // namespace Quarn
