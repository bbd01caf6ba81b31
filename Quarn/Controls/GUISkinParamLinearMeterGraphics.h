#pragma once

#include <algorithm>
#include <memory>

#include "Quarn/Controls/InactiveWidgetState.h"
#include "Quarn/Controls/MultiBitmapLinearDrawer.h"
#include "Quarn/Core/Command.h"
#include "Quarn/DataModel/ParamViewer.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/MultiFilmStripDrawer.h"
#include "Quarn/Graphics/Simple2DRegion.h"
#include "Quarn/GUI/Widget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// The drawer of a slider or a bar meter: a bar filled up to the viewer's position and a thumb
// image at the position, placed relative to each other by their centre points (-1: the middle)
// and by the bar's margins. The images follow a state value through ImageIndex.
template <class TImage, int N, class TState>
class TGUISkinParamLinearMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The viewer and the state must outlive the drawer. The owner runs UpdateImages and
    // UpdatePosition once the drawer is made.
    TGUISkinParamLinearMeterGraphics(Controls::IParamViewer& viewer, const Core::TIConstValue<TState>& state)
        : barCentre(-1, -1),
          thumbCentre(-1, -1),
          viewer(viewer),
          state(state),
          positionCommand(this, &TGUISkinParamLinearMeterGraphics::UpdatePosition),
          imageCommand(this, &TGUISkinParamLinearMeterGraphics::UpdateImages)
    {
        bar.GetNormalImages().SetCount(N);
        bar.GetSelectedImages().SetCount(N);
        thumb.GetCatalog().SetCount(N);
        viewer.GetPositionChangedEvent().AddListener(positionCommand);
        viewer.GetReverseChangedEvent().AddListener(positionCommand);
        state.GetValueChangedEvent().AddListener(imageCommand);
    }
    ~TGUISkinParamLinearMeterGraphics() override
    {
        state.GetValueChangedEvent().RemoveListener(&imageCommand);
        viewer.GetReverseChangedEvent().RemoveListener(&positionCommand);
        viewer.GetPositionChangedEvent().RemoveListener(&positionCommand);
    }

    virtual TImage ImageIndex(TState value) const = 0;

    void UpdateImages()
    {
        const int index = static_cast<int>(ImageIndex(state.GetValue()));
        bar.SetCurrentImage(index);
        thumb.SetCurrentImage(index);
        NotifyRedraw();
    }
    void UpdatePosition()
    {
        bar.SetPosition(viewer.GetPosition());
        bar.SetReverse(viewer.IsReverse());
        NotifyRedraw();
    }

    Core::C2DSize GetThumbSize() const { return Graphics::GetMaxImageSize(thumb.GetCatalog()); }
    Core::C2DPoint GetThumbCentre() const
    {
        const Core::C2DSize t = GetThumbSize();
        return Core::C2DPoint(thumbCentre.x == -1 ? (t.width - 1) / 2 : thumbCentre.x,
                              thumbCentre.y == -1 ? (t.height - 1) / 2 : thumbCentre.y);
    }
    Core::C2DPoint GetBarCentre() const
    {
        const Core::C2DSize b = bar.GetSize();
        return Core::C2DPoint(barCentre.x == -1 ? (b.width - 1) / 2 : barCentre.x,
                              barCentre.y == -1 ? (b.height - 1) / 2 : barCentre.y);
    }
    // The bar's top-left corner in the widget.
    Core::C2DPoint GetBarOrigin() const
    {
        const Core::C2DPoint t = GetThumbCentre(), b = GetBarCentre();
        if (bar.IsHorizontal())
            return Core::C2DPoint(std::max(t.x - bar.GetMarginBefore(), 0), std::max(t.y, b.y) - b.y);
        return Core::C2DPoint(std::max(t.x, b.x) - b.x, std::max(t.y - bar.GetMarginAfter(), 0));
    }
    // The thumb's top-left corner in the widget: its centre runs over the pixels between the
    // margins, the first at position 0 and the last at position 1 (vertical: bottom to top).
    Core::C2DPoint GetThumbPosition() const
    {
        const Core::C2DPoint o = GetBarOrigin(), t = GetThumbCentre(), b = GetBarCentre();
        const Core::C2DSize size = bar.GetSize();
        const int mb = bar.GetMarginBefore(), ma = bar.GetMarginAfter();
        const float p = bar.GetPosition();
        if (bar.IsHorizontal())
            return Core::C2DPoint(o.x + mb - t.x + GetFilledPixels(size.width - ma - mb - 1, p), std::max(t.y, b.y) - t.y);
        return Core::C2DPoint(std::max(t.x, b.x) - t.x,
                              o.y + ma - t.y + GetFilledPixels(size.height - ma - mb - 1, 1.0f - p));
    }
    // The widget size that holds the bar and the thumb.
    Core::C2DSize ComputeSize() const
    {
        const Core::C2DPoint t = GetThumbCentre(), b = GetBarCentre();
        const Core::C2DSize thumbSize = GetThumbSize(), size = bar.GetSize();
        const int e = GetOverhang();
        if (bar.IsHorizontal())
            return Core::C2DSize(size.width - e, std::max(thumbSize.height - t.y, size.height - b.y) + std::max(t.y, b.y));
        return Core::C2DSize(std::max(thumbSize.width - t.x, size.width - b.x) + std::max(t.x, b.x), size.height - e);
    }
    // The bar's length follows the widget's, less what the thumb sticks out beyond the bar.
    void SetSize(const Core::C2DSize& size) override
    {
        C2DGraphicsBase::SetSize(size);
        Core::C2DSize barSize = bar.GetSize();
        if (bar.IsHorizontal())
            barSize.width = std::max(size.width + GetOverhang(), 0);
        else
            barSize.height = std::max(size.height + GetOverhang(), 0);
        bar.SetSize(barSize);
    }
    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override
    {
        const Graphics::CSimple2DRegion whole(Core::C2DRectangle(Core::C2DPoint(0, 0), GetSize()));
        std::unique_ptr<Graphics::ISimple2DRegion> barRegion((region != nullptr ? region : &whole)->Clone());
        const Core::C2DPoint origin = GetBarOrigin();
        surface.Translate(origin);
        barRegion->Offset(Core::C2DPoint(0, 0) - origin);
        bar.Draw(surface, barRegion.get());
        surface.Translate(Core::C2DPoint(0, 0) - origin);
        const Core::C2DPoint at = GetThumbPosition();
        const Graphics::CSimple2DRegion thumbRegion(
            Core::C2DRectangle(Core::C2DPoint(0, 0), thumb.GetCatalog().GetImageSize(thumb.GetCurrentImage())));
        surface.Translate(at);
        thumb.Draw(surface, &thumbRegion);
        surface.Translate(Core::C2DPoint(0, 0) - at);
    }
    bool HitTest(const Core::C2DPoint& point) const override
    {
        return bar.HitTest(point - GetBarOrigin()) || thumb.HitTest(point - GetThumbPosition());
    }
    bool IsTransparent() const override
    {
        const Core::C2DSize needed = ComputeSize(), size = bar.GetSize();
        return bar.IsTransparent() || needed.width > size.width || needed.height > size.height;
    }

    CMultiBitmapLinearDrawer& GetBar() { return bar; }
    Graphics::CMultiImageDrawer& GetThumb() { return thumb; }
    void SetBarCentre(const Core::C2DPoint& value) { barCentre = value; }
    void SetThumbCentre(const Core::C2DPoint& value) { thumbCentre = value; }

private:
    // The thumb's overhang beyond the range along the bar's axis (0 or negative).
    int GetOverhang() const
    {
        const bool horizontal = bar.IsHorizontal();
        const Core::C2DSize thumbSize = GetThumbSize();
        const int T = horizontal ? thumbSize.width : thumbSize.height;
        if (T == 0)
            return 0;
        const int c = horizontal ? GetThumbCentre().x : GetThumbCentre().y;
        return std::min(bar.GetMarginBefore() - c, 0) + std::min(bar.GetMarginAfter() + 1 - T + c, 0);
    }

    Core::C2DPoint barCentre;
    Core::C2DPoint thumbCentre;
    CMultiBitmapLinearDrawer bar;
    Graphics::CMultiImageDrawer thumb;
    Controls::IParamViewer& viewer;
    const Core::TIConstValue<TState>& state;
    Core::TCommand<TGUISkinParamLinearMeterGraphics> positionCommand;
    Core::TCommand<TGUISkinParamLinearMeterGraphics> imageCommand;
};

// The slider's drawer: one image per widget state (disabled, normal, focused, mouse over).
class CSkinParamLinearSliderGraphics
    : public TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4, GUI::IWidgetBase::EWidgetState>
{
public:
    using TGUISkinParamLinearMeterGraphics::TGUISkinParamLinearMeterGraphics;
    GUI::IWidgetBase::EWidgetState ImageIndex(GUI::IWidgetBase::EWidgetState value) const override { return value; }
};

// The bar meter's drawer: a disabled image and one for every other state.
class CGUIImageParamLinearMeterGraphics
    : public TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2, GUI::IWidgetBase::EWidgetState>
{
public:
    using TGUISkinParamLinearMeterGraphics::TGUISkinParamLinearMeterGraphics;
    InactiveWidget::EStateValue ImageIndex(GUI::IWidgetBase::EWidgetState value) const override
    {
        return value == GUI::IWidgetBase::eStateDisabled ? InactiveWidget::eDisabled : InactiveWidget::eEnabled;
    }
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
