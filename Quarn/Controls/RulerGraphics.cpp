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
    ShowLabel(surface, d, textHeight0);
    // Both ways from the default; a walk whose position stops moving or never ends is cut short.
    int labels = 0;
    for (float p = d + s; p <= 1.0f + s / 2.0f && labels < kMaxSamples && p + s != p; p += s, ++labels)
        ShowLabel(surface, p, textHeight0);
    labels = 0;
    for (float p = d - s; p >= -s / 2.0f && labels < kMaxSamples && p - s != p; p -= s, ++labels)
        ShowLabel(surface, p, textHeight0);
}

void CGUIRulerGraphics::ShowLabel(Graphics::IDrawSurface& surface, float position, int textHeight0)
{
    const Core::C2DSize size = GetSize();
    labelValue.SetValue(config->PositionToValue(position));
    const Core::C2DSize text = textDrawer.GetSize();
    Core::C2DPoint corner;
    const long long m = margin;
    if (orientation == 0)
    {
        const float length = static_cast<float>(size.width - 1 - 2 * m);
        const int x = Hold(Round(position * length) + m);
        corner = Core::C2DPoint(centered ? x - text.width / 2 : x, 0);
    }
    else
    {
        const float length = static_cast<float>(size.height - 1 - 2 * m);
        const int y = Hold((size.height - m) - Round(position * length));
        corner = Core::C2DPoint(size.width - 1 - text.width, centered ? y - textHeight0 / 2 : y);
    }
    surface.Translate(corner);
    textDrawer.Draw(surface, nullptr);
    surface.Translate(Core::C2DPoint(-corner.x, -corner.y));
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
