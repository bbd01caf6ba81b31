#include "Quarn/GUI/BitmapLightWidget.h"

namespace Quarn {
namespace GUI {
namespace LightWidgets {

CBitmapLightWidget::CBitmapLightWidget()
{
    ConnectGraphics();
}

CBitmapLightWidget::~CBitmapLightWidget()
{
    DisconnectGraphics();
}

}  // namespace LightWidgets
}  // namespace GUI
}  // namespace Quarn
