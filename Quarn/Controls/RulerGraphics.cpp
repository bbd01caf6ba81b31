#include "Quarn/Controls/RulerGraphics.h"

#include "Quarn/Controls/ViewerPixels.h"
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
    const CLabel first = FormatLabel(d, textHeight0);
    DrawLabel(surface, first);
    DrawLabels(surface, d, s, first, textHeight0);
    DrawLabels(surface, d, -s, first, textHeight0);
}

int CGUIRulerGraphics::Anchor(float position) const
{
    const Core::C2DSize size = GetSize();
    const long long m = margin;
    if (orientation == 0)
        return Hold(Round(position * static_cast<float>(size.width - 1 - 2 * m)) + m);
    return Hold((size.height - m) - Round(position * static_cast<float>(size.height - 1 - 2 * m)));
}

CGUIRulerGraphics::CLabel CGUIRulerGraphics::FormatLabel(float position, int textHeight0)
{
    labelValue.SetValue(config->PositionToValue(position));
    const Core::C2DSize text = textDrawer.GetSize();
    const int at = Anchor(position);
    CLabel label;
    if (orientation == 0)
    {
        label.corner = Core::C2DPoint(centered ? at - text.width / 2 : at, 0);
        label.lo = label.corner.x;
        label.hi = label.lo + text.width;
    }
    else
    {
        label.corner = Core::C2DPoint(GetSize().width - 1 - text.width, centered ? at - textHeight0 / 2 : at);
        label.lo = label.corner.y;
        label.hi = label.lo + text.height;
    }
    return label;
}

void CGUIRulerGraphics::DrawLabel(Graphics::IDrawSurface& surface, const CLabel& label)
{
    surface.Translate(label.corner);
    textDrawer.Draw(surface, nullptr);
    surface.Translate(Core::C2DPoint(-label.corner.x, -label.corner.y));
}

void CGUIRulerGraphics::DrawLabels(Graphics::IDrawSurface& surface, float d, float step, const CLabel& first,
                                   int textHeight0)
{
    const float s = step < 0.0f ? -step : step;
    auto inside = [step, s](float p) { return step > 0.0f ? p <= 1.0f + s / 2.0f : p >= -s / 2.0f; };
    // Which way the anchors move as the walk goes on: right or down the scale as positions grow,
    // unless margins wider than the drawer turn the scale round.
    const Core::C2DSize size = GetSize();
    const long long length = orientation == 0 ? size.width - 1 - 2LL * margin : size.height - 1 - 2LL * margin;
    const long long ahead = (step > 0.0f ? 1 : -1) * (length < 0 ? -1 : 1) * (orientation == 0 ? 1 : -1);
    CLabel previous = first;
    long long tried = Anchor(d);
    // An anchor short of this edge (counted along the walk) lies on the label drawn before or on
    // the pixel tried before: its label would overlap, and is neither formatted nor drawn.
    auto blocked = [&](float p) {
        const long long edge = ahead > 0 ? previous.hi : 1 - previous.lo;
        const long long at = ahead * Anchor(p);
        return at < edge || at < ahead * tried + 1;
    };
    // Formatted labels are bounded like the walk's positions once were; the positions skipped
    // on the way cost nothing.
    int labels = 0;
    float p = d + step;
    while (inside(p) && labels < kMaxSamples && p + step != p)
    {
        if (blocked(p))
        {
            // The positions up to the first free pixel are skipped at once: the anchors only move
            // on, so the first free one is found without visiting the rest.
            const long long steps = FirstStepWhere([&](long long k) {
                const float q = p + static_cast<float>(k) * step;
                return !inside(q) || !blocked(q);
            });
            if (steps == 0)
                return;
            p += static_cast<float>(steps) * step;
            continue;
        }
        tried = Anchor(p);
        const CLabel label = FormatLabel(p, textHeight0);
        // An empty label shows nothing, and overlaps nothing.
        const bool shows = label.lo < label.hi;
        if (!shows || previous.hi <= previous.lo || label.hi <= previous.lo || previous.hi <= label.lo)
        {
            DrawLabel(surface, label);
            if (shows)
                previous = label;
        }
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
