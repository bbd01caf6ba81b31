#include "Quarn/Controls/RulerGraphics.h"

#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/DrawSurface.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

using namespace ViewerPixels;

CGUIRulerGraphics::CGUIRulerGraphics(Controls::IParamViewerConfig& viewerConfig)
    : orientation(0), config(&viewerConfig), margin(0), centered(true), labelText(labelValue),
      textDrawer(labelText), changeListener(this, &CGUIRulerGraphics::OnChanged)
{
    textDrawer.SetTransparent(true);
    textDrawer.SetAutoSizeBoth(true);
    config->GetConfigChangedEvent().AddListener(changeListener);
}

CGUIRulerGraphics::~CGUIRulerGraphics()
{
    config->GetConfigChangedEvent().RemoveListener(&changeListener);
}

void CGUIRulerGraphics::SetColor(const Graphics::CColor& color)
{
    if (color == textDrawer.GetTextColor())
        return;
    textDrawer.SetTextColor(color);
    NotifyRedraw();
}

void CGUIRulerGraphics::SetFont(const Graphics::IFont& font)
{
    textDrawer.SetFont(font);
    NotifyRedraw();
}

void CGUIRulerGraphics::FitHeightToFont()
{
    textDrawer.UpdateAutoSize();
    const int height = textDrawer.GetSize().height;
    if (height != 0)
        SetSize(Core::C2DSize(GetSize().width, height));
}

void CGUIRulerGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion*)
{
    surface.SetTransparentBackground(true);
    const Core::C2DSize size = GetSize();
    // A fractional count (a zoom that is not a whole factor) keeps the labels on the
    // parameter's own positions, as the grid's lines are.
    float c = config->GetVisiblePositionsCount();
    if (c == -1.0f)
        c = static_cast<float>(size.width);
    if (!(c > 1.0f))
        return;
    const float s = 1.0f / (c - 1.0f);
    const float d = config->GetDefaultPosition(false);
    if (!IsFinite(d) || config->GetParamInfo() == nullptr)
        return;
    labelValue.GetParamInfo().CopyFrom(*config->GetParamInfo());
    // The first label is formatted now: the description may have changed since the last one.
    labelValue.SetValue(config->PositionToValue(d));
    labelText.Update();
    const int textHeight0 = textDrawer.GetSize().height;
    ShowLabel(surface, d, textHeight0);
    DrawLabels(surface, d, s, textHeight0);
    DrawLabels(surface, d, -s, textHeight0);
}

int CGUIRulerGraphics::Anchor(float position) const
{
    const Core::C2DSize size = GetSize();
    const long long m = margin;
    if (orientation == 0)
        return Hold(Round(position * static_cast<float>(size.width - 1 - 2 * m)) + m);
    return Hold((size.height - m) - Round(position * static_cast<float>(size.height - 1 - 2 * m)));
}

void CGUIRulerGraphics::ShowLabel(Graphics::IDrawSurface& surface, float position, int textHeight0)
{
    labelValue.SetValue(config->PositionToValue(position));
    const Core::C2DSize text = textDrawer.GetSize();
    const int at = Anchor(position);
    Core::C2DPoint corner;
    if (orientation == 0)
        corner = Core::C2DPoint(centered ? at - text.width / 2 : at, 0);
    else
        corner = Core::C2DPoint(GetSize().width - 1 - text.width, centered ? at - textHeight0 / 2 : at);
    surface.Translate(corner);
    textDrawer.Draw(surface, nullptr);
    surface.Translate(Core::C2DPoint(-corner.x, -corner.y));
}

void CGUIRulerGraphics::DrawLabels(Graphics::IDrawSurface& surface, float d, float step, int textHeight0)
{
    const float s = step < 0.0f ? -step : step;
    auto inside = [step, s](float p) { return step > 0.0f ? p <= 1.0f + s / 2.0f : p >= -s / 2.0f; };
    // Which way the anchors move as the walk goes on: right or down the scale as positions grow,
    // unless margins wider than the drawer turn the scale round.
    const Core::C2DSize size = GetSize();
    const long long length = orientation == 0 ? size.width - 1 - 2LL * margin : size.height - 1 - 2LL * margin;
    const long long ahead = (step > 0.0f ? 1 : -1) * (length < 0 ? -1 : 1) * (orientation == 0 ? 1 : -1);
    // Every position gets its label, however close its text comes to its neighbours', except one
    // anchored on a pixel that already has one: that is all that keeps a scale of more positions
    // than pixels to one label formatted per pixel. The anchors only move on, so the pixels
    // labelled are those up to the last one labelled, the default's included.
    long long labelled = ahead * Anchor(d);
    auto blocked = [&](float p) { return ahead * Anchor(p) <= labelled; };
    // Labels are bounded like the walk's positions once were; the positions skipped on the way
    // cost nothing.
    int labels = 0;
    float p = d + step;
    // A frame that has drawn all it may ends the walk too: a scale far longer than the ruler (a
    // large negative margin) would otherwise format labels no one sees.
    while (inside(p) && labels < kMaxSamples && p + step != p && !Graphics::CDrawFrame::IsCurrentStopped())
    {
        if (blocked(p))
        {
            // The positions up to the first free pixel are skipped at once, without visiting the
            // rest.
            const long long steps = FirstStepWhere([&](long long k) {
                const float q = p + static_cast<float>(k) * step;
                return !inside(q) || !blocked(q);
            });
            if (steps == 0)
                return;
            p += static_cast<float>(steps) * step;
            continue;
        }
        labelled = ahead * Anchor(p);
        ShowLabel(surface, p, textHeight0);
        p += step;
        ++labels;
    }
}

CGUIRuler::CGUIRuler(const Objects::IConstParamInfo& info) : config(&info), graphics(config)
{
    SetMouseSensitive(false);
    ConnectGraphics();
}

CGUIRuler::~CGUIRuler()
{
    DisconnectGraphics();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
