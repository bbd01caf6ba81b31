#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/ParamTextViewer.h"
#include "Quarn/DataModel/ParamViewerConfig.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/Graphics/TextDrawer.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Writes a parameter's text at every visible position of its scale along one edge, anchored at
// the default value's position (whose label is always drawn) and spreading both ways. Only a
// position anchored on a pixel that already has its label is skipped, unformatted, so a scale of
// more positions than pixels formats and draws at most one label per pixel.
class CGUIRulerGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The configuration is not owned and must outlive the drawer.
    explicit CGUIRulerGraphics(Controls::IParamViewerConfig& config);
    ~CGUIRulerGraphics() override;

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override;
    bool HitTest(const Core::C2DPoint&) const override { return true; }
    bool IsTransparent() const override { return true; }

    // 0: labels along the width; otherwise along the height, right-aligned.
    void SetVertical(int value) { SetAndRedraw(orientation, value); }
    // Pixels kept free at both ends of the scale.
    void SetMargin(int value) { SetAndRedraw(margin, value); }
    int GetMargin() const { return margin; }
    void SetTextAlign(bool centred) { SetAndRedraw(centered, centred); }
    void SetColor(const Graphics::CColor& color);
    void SetFont(const Graphics::IFont& font);
    // The drawer's height becomes the height of a label in the current font.
    void FitHeightToFont();
    // The formatting of the labels (value format, suffix, significant digits).
    Controls::CParamTextViewer& GetLabelText() { return labelText; }
    Graphics::CTextDrawer& GetTextDrawer() { return textDrawer; }

private:
    void OnChanged() { NotifyRedraw(); }
    // The pixel along the scale that a position's label is placed at.
    int Anchor(float position) const;
    // Formats the label of a position and draws it at its place.
    void ShowLabel(Graphics::IDrawSurface& surface, float position, int textHeight0);
    // The labels from the default's one way, each after the one before, over a step s or -s.
    void DrawLabels(Graphics::IDrawSurface& surface, float d, float step, int textHeight0);

    int orientation;
    Controls::IParamViewerConfig* config;
    Objects::CCaptureParam labelValue;
    int margin;
    bool centered;
    Controls::CParamTextViewer labelText;
    Graphics::CTextDrawer textDrawer;
    Core::TCommand<CGUIRulerGraphics> changeListener;
};

// A ruler on a parameter description of its own configuration.
class CGUIRuler : public GUI::CLightWidget
{
public:
    // The description is not owned; the configuration can be moved to another.
    explicit CGUIRuler(const Objects::IConstParamInfo& info);
    ~CGUIRuler() override;

    Graphics::C2DGraphicsBase* GetGraphics() override { return &graphics; }
    Controls::CParamViewerConfig& GetConfig() { return config; }
    CGUIRulerGraphics& GetRulerGraphics() { return graphics; }

private:
    Controls::CParamViewerConfig config;
    CGUIRulerGraphics graphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
