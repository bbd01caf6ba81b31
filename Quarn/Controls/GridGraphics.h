#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CurveViewer.h"
#include "Quarn/DataModel/ParamViewerConfig.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// The lines of a graph's scale: a main line at every visible position of each axis, counted
// from the position of the axis's default value both ways, subdivisions between them and an
// origin line at the default value. However many positions and subdivisions the axes ask, each
// way draws at most about one line per pixel across: where more would fall on the same pixels,
// each pixel gets the line that would have been drawn there last.
class CGridGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The configurations are not owned and must outlive the drawer.
    CGridGraphics(Controls::IParamViewerConfig& xConfig, Controls::IParamViewerConfig& yConfig);
    ~CGridGraphics() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return true; }

    void SetXGridEnabled(bool value) { SetAndRedraw(xGridEnabled, value); }
    void SetYGridEnabled(bool value) { SetAndRedraw(yGridEnabled, value); }
    void SetColor(const Graphics::CColor& value) { SetAndRedraw(color, value); }
    void SetPenStyle(int value) { SetAndRedraw(penStyle, value); }
    void SetOriginColor(const Graphics::CColor& value) { SetAndRedraw(originColor, value); }
    void SetOriginPenStyle(int value) { SetAndRedraw(originPenStyle, value); }
    void SetSubdivColor(const Graphics::CColor& value) { SetAndRedraw(subdivColor, value); }
    void SetSubdivPenStyle(int value) { SetAndRedraw(subdivPenStyle, value); }
    void SetXSubdivCount(int value) { SetAndRedraw(xSubdivCount, value); }
    void SetYSubdivCount(int value) { SetAndRedraw(ySubdivCount, value); }
    const Graphics::CColor& GetSubdivColor() const { return subdivColor; }
    float GetXExtraPixels() const;
    float GetYExtraPixels() const;
    Core::IEventProvider& GetExtraPixelsChangedEvent() { return extraPixelsChanged; }

private:
    class CPens;
    class CLines;

    void OnExtraPixels() { extraPixelsChanged.Notify(); }
    void OnChanged() { NotifyRedraw(); }
    void DrawVerticalLines(CPens& pens, float cx);
    void DrawHorizontalLines(CPens& pens, float cy);

    Controls::IParamViewerConfig* xConfig;
    Controls::IParamViewerConfig* yConfig;
    bool xGridEnabled;
    bool yGridEnabled;
    Graphics::CColor color;
    int penStyle;
    Graphics::CColor originColor;
    int originPenStyle;
    Graphics::CColor subdivColor;
    int subdivPenStyle;
    Core::CEventProvider extraPixelsChanged;
    int xSubdivCount;
    int ySubdivCount;
    Core::TCommand<CGridGraphics> sizeListener;
    Core::TCommand<CGridGraphics> xZoomListener;
    Core::TCommand<CGridGraphics> yZoomListener;
    Core::TCommand<CGridGraphics> xChangeListener;
    Core::TCommand<CGridGraphics> yChangeListener;
};

// A grid on two parameter descriptions of its own.
class CGUIGrid : public GUI::CLightWidget
{
public:
    // The descriptions are not owned; the configurations can be moved to others.
    CGUIGrid(const Objects::IConstParamInfo& xInfo, const Objects::IConstParamInfo& yInfo);
    ~CGUIGrid() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    Controls::CParamViewerConfig& GetXConfig() { return xConfig; }
    Controls::CParamViewerConfig& GetYConfig() { return yConfig; }
    CGridGraphics& GetGridGraphics() { return graphics; }

private:
    Controls::CParamViewerConfig xConfig;
    Controls::CParamViewerConfig yConfig;
    CGridGraphics graphics;
};

// The grid of a curve's axes, laid out as a curve graph of the same curve is. Vertical lines
// always follow the x axis, whatever the viewer's orientation.
class CGUICurveGridViewer : public GUI::CLightWidget
{
public:
    explicit CGUICurveGridViewer(Controls::IConstViewedCurve& curve);
    ~CGUICurveGridViewer() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    Controls::CCurveViewer& GetViewer() { return viewer; }
    CGridGraphics& GetGridGraphics() { return graphics; }

private:
    Controls::CCurveViewer viewer;
    CGridGraphics graphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
