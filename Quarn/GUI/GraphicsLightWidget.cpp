#include "Quarn/GUI/GraphicsLightWidget.h"

namespace Quarn {
namespace GUI {
namespace LightWidgets {

CGraphicsLightWidget::CGraphicsLightWidget(Graphics::C2DGraphicsBase* drawer, bool owned)
try : graphics(drawer, false)
{
    ConnectGraphics();
    // Held unowned until the widget is made, so that a construction that throws (its base's
    // included) deletes an owned drawer once, below.
    graphics.Set(drawer, owned);
}
catch (...)
{
    if (owned)
        delete drawer;
}

CGraphicsLightWidget::~CGraphicsLightWidget()
{
    DisconnectGraphics();
    graphics.Release();
}

}  // namespace LightWidgets
}  // namespace GUI
}  // namespace Quarn
