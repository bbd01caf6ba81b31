#pragma once

#include "Quarn/Core/Ownership.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace GUI {
namespace LightWidgets {

// Shows any drawer given to it, for the widget's whole life.
class CGraphicsLightWidget : public CLightWidget
{
public:
    // Owns the drawer when owned, from the call, also when the construction throws.
    CGraphicsLightWidget(Graphics::C2DGraphicsBase* drawer, bool owned);
    ~CGraphicsLightWidget() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return graphics.Get(); }

private:
    Core::TOwnership<Graphics::C2DGraphicsBase> graphics;
};

}  // namespace LightWidgets
}  // namespace GUI
}  // namespace Quarn
