#pragma once

#include "Quarn/Graphics/DrawAllowance.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CurveViewer.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Draws a curve seen through a curve viewer, as a line or as bars growing from the value
// axis's default. Values are taken unclamped: what leaves the value range is cut off by the
// surface. Samples that are not finite numbers are left out.
class CCurveGraphics : public Graphics::C2DGraphicsBase
{
public:
    enum EGraphStyle
    {
        eCurve = 0,
        eBars = 1,
    };

    // The viewer is not owned and must outlive the drawer.
    explicit CCurveGraphics(Controls::ICurveViewer& viewer);
    ~CCurveGraphics() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    // Near the line for a curve, between the base and the value for bars.
    bool HitTest(const Core::C2DPoint& point) const override;
    bool IsTransparent() const override { return true; }

    void SetColor(const Graphics::CColor& value) { SetAndRedraw(color, value); }
    void SetPenStyle(int value) { SetAndRedraw(penStyle, value); }
    void SetGraphStyle(int value) { SetAndRedraw(graphStyle, value); }
    void SetAntiAlias(bool value) { SetAndRedraw(antiAlias, value); }
    // Samples per pixel along a continuous x axis.
    void SetSampleRate(float value);
    bool GetAntiAlias() const { return antiAlias; }
    const Graphics::CColor& GetColor() const { return color; }
    int GetPenStyle() const { return penStyle; }
    int GetGraphStyle() const { return graphStyle; }
    float GetSampleRate() const { return sampleRate; }
    // How far a zoomed view reaches beyond the drawer, in pixels.
    float GetXExtraPixels() const;
    float GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }
    // What a draw may evaluate: a few samples per pixel along the curve; once opened on a load's
    // account, every size the drawer takes is charged to it.
    Graphics::CDrawAllowance& GetAllowance() { return allowance; }
    // Charges the allowance for the drawer's length now (spending the account when it does not
    // fit, with spend); false when it does not fit.
    bool ChargeAllowance(bool spend);
    // The samples a draw takes at the present size and sample rate, before the allowance holds them.
    double GetAskedSamples() const;

private:
    void OnZoom() { extraPixelsChanged.Notify(); }
    void OnSize();
    void OnChanged() { NotifyRedraw(); }
    void DrawCurve(Graphics::IDrawSurface& surface, int n, float step, bool vertical);
    void DrawBars(Graphics::IDrawSurface& surface, float step, int most, bool vertical);

    Controls::ICurveViewer* viewer;
    Graphics::CColor color;
    int penStyle;
    int graphStyle;
    Core::CEventProvider extraPixelsChanged;
    float sampleRate;
    bool antiAlias;
    Graphics::CDrawAllowance allowance;
    Core::TCommand<CCurveGraphics> zoomListener;
    Core::TCommand<CCurveGraphics> sizeListener;
    Core::TCommand<CCurveGraphics> changeListener;
};

// A window-less widget that shows one curve: its own viewer of the curve and the drawer.
class CGUICurveViewer : public GUI::CLightWidget
{
public:
    // The curve is not owned; the viewer's Connect moves the widget to another one.
    explicit CGUICurveViewer(Controls::IConstViewedCurve& curve);
    ~CGUICurveViewer() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    Controls::CCurveViewer& GetViewer() { return viewer; }
    CCurveGraphics& GetCurveGraphics() { return graphics; }

private:
    Controls::CCurveViewer viewer;
    CCurveGraphics graphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
