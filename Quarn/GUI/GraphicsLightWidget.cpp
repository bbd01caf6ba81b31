#include "Quarn/GUI/GraphicsLightWidget.h"

namespace Quarn {
namespace GUI {
namespace LightWidgets {

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::C2DGraphicsBase* drawer, bool owned) : graphics(drawer, owned)
{
    ConnectGraphics();
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
    DisconnectGraphics();
    graphics.Release();
}

}  // namespace LightWidgets
}  // namespace GUI
}  // namespace Quarn
