#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CurveViewer.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/DrawAllowance.h"
#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Plots one curve against another: both are sampled at the same x positions, the first's value
// gives the horizontal coordinate, the second's the vertical one (upwards). Nothing is clamped:
// samples outside the axes fall outside the drawer. A drawing samples at most a few positions per
// pixel of the drawer's area, however many the positions count asks.
class CXYCurvesGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle
    {
        eDots = 0,
        eCurve = 1,
    };

    // The viewers are not owned and must outlive the drawer.
    CXYCurvesGraphics(Controls::ICurveViewer& xViewer, Controls::ICurveViewer& yViewer);
    ~CXYCurvesGraphics() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return true; }

    void SetColor(const Graphics::CColor& value) { SetAndRedraw(color, value); }
    const Graphics::CColor& GetColor() const { return color; }
    void SetPenStyle(int value) { SetAndRedraw(penStyle, value); }
    void SetGraphStyle(EGraphStyle value) { SetAndRedraw(graphStyle, value); }
    EGraphStyle GetGraphStyle() const { return graphStyle; }
    void SetAntiAlias(bool value) { SetAndRedraw(antiAlias, value); }
    bool GetAntiAlias() const { return antiAlias; }
    void SetPositionsCount(int value);
    int GetPositionsCount() const { return positionsCount; }
    // What a draw may sample: a few samples per pixel of the drawer's area; once opened on a
    // load's account, every size and positions count the drawer takes is charged to it.
    Graphics::CDrawAllowance& GetAllowance() { return allowance; }
    // Charges the allowance for the positions count over the drawer's area (spending the
    // account when it does not fit, with spend); false when it does not fit.
    bool ChargeAllowance(bool spend);

    // Pixels the zoom of the x curve's value axis adds to the width; likewise vertically.
    float GetXExtraPixels() const;
    float GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }
    void Invalidate() { NotifyRedraw(); }

private:
    void OnExtraPixelsChanged() { extraPixelsChanged.Notify(); }
    void OnSize();

    Controls::ICurveViewer& xViewer;
    Controls::ICurveViewer& yViewer;
    Graphics::CColor color;
    int penStyle;
    EGraphStyle graphStyle;
    Core::CEventProvider extraPixelsChanged;
    bool antiAlias;
    int positionsCount;
    Graphics::CDrawAllowance allowance;
    Core::TCommand<CXYCurvesGraphics> extraPixelsListener;
    Core::TCommand<CXYCurvesGraphics> sizeListener;
    Core::TCommand<CXYCurvesGraphics> changeListener;
};

// A window-less widget that plots two curves against each other, with a viewer of each.
class CXYCurvesViewer : public GUI::CLightWidget
{
public:
    // The curves are not owned; the viewers' Connect moves the widget to others.
    CXYCurvesViewer(Controls::IConstViewedCurve& xCurve, Controls::IConstViewedCurve& yCurve);
    ~CXYCurvesViewer() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    CXYCurvesGraphics& GetXYGraphics() { return graphics; }

    Controls::CCurveViewer xViewer;
    Controls::CCurveViewer yViewer;

private:
    CXYCurvesGraphics graphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
