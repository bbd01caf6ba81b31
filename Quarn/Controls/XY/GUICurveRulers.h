#pragma once

#include "Quarn/Controls/RulerGraphics.h"
#include "Quarn/DataModel/CurveViewer.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// A ruler that labels one axis of a curve through a viewer of its own, so that it follows the
// curve's axis descriptions and its viewer's axis settings.
class CGUICurveRuler : public GUI::CLightWidget
{
public:
    ~CGUICurveRuler() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &ruler; }
    CGUIRulerGraphics& GetRulerGraphics() { return ruler; }

    Controls::CCurveViewer viewer;

protected:
    // yAxis: the ruler labels the curve's values along the height, else its x axis along the width.
    CGUICurveRuler(Controls::IConstViewedCurve& curve, bool yAxis);

private:
    CGUIRulerGraphics ruler;
};

// Labels a curve's x axis along the width.
class CGUIXCurveRuler : public CGUICurveRuler
{
public:
    explicit CGUIXCurveRuler(Controls::IConstViewedCurve& curve) : CGUICurveRuler(curve, false) {}
};

// Labels a curve's values along the height.
class CGUIYCurveRuler : public CGUICurveRuler
{
public:
    explicit CGUIYCurveRuler(Controls::IConstViewedCurve& curve) : CGUICurveRuler(curve, true) {}
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
