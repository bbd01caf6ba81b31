#pragma once

#include "Quarn/Controls/InactiveWidgetState.h"
#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/Core/Command.h"
#include "Quarn/DataModel/ParamViewer.h"
#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/MultiFilmStripDrawer.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// The frame of a film strip of frames count frames that shows a position: the nearest frame,
// halves going up, in single precision.
int GetFilmStripFrame(float position, int framesCount);

// One frame of one film strip: the frame follows the viewer's position, the strip the state
// value (one strip per state). The knob, the image parameter button and the film-strip meter
// draw with it.
template <class TState, int StripsCount>
class TParamFilmStripGraphics : public Graphics::C2DGraphicsBase
{
public:
    // The viewer and the state must outlive the drawer.
    TParamFilmStripGraphics(Controls::IParamViewer& viewer, const Core::TIConstValue<TState>& state)
        : viewer(viewer),
          look(state),
          frameUpdate(this, &TParamFilmStripGraphics::UpdateFrame),
          redrawRelay(this, &TParamFilmStripGraphics::RelayRedraw),
          imagesCount(2)
    {
        drawer.GetCatalog().SetCount(StripsCount);
        drawer.SetImagesCount(imagesCount);
        viewer.GetPositionChangedEvent().AddListener(frameUpdate);
        look.GetValueChangedEvent().AddListener(frameUpdate);
        drawer.GetRedrawEvent().AddListener(redrawRelay);
        UpdateFrame();
    }
    ~TParamFilmStripGraphics() override
    {
        drawer.GetRedrawEvent().RemoveListener(&redrawRelay);
        look.GetValueChangedEvent().RemoveListener(&frameUpdate);
        viewer.GetPositionChangedEvent().RemoveListener(&frameUpdate);
    }

    void Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region) override
    {
        drawer.Draw(surface, region);
    }
    bool HitTest(const Core::C2DPoint& point) const override { return drawer.HitTest(point); }
    bool IsTransparent() const override { return drawer.IsTransparent(); }
    // The inner drawer takes the size first, then this drawer.
    void SetSize(const Core::C2DSize& size) override
    {
        drawer.SetSize(size);
        C2DGraphicsBase::SetSize(size);
    }

    // One position per frame; the frame shown is not recomputed until the position or the
    // state changes.
    void SetImagesCount(int count)
    {
        drawer.GetCatalog().SetCount(StripsCount);
        viewer.SetPositionsCount(count);
        imagesCount = count;
        drawer.SetImagesCount(count);
    }
    int GetImagesCount() const { return imagesCount; }
    // True: frames stacked top to bottom; false: left to right.
    void SetImageOrientation(bool vertical) { drawer.SetVertical(vertical); }
    void SetImage(int index, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask)
    {
        drawer.GetCatalog().SetImage(index, image, mask);
    }
    void SetAlphaImage(int index, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask,
                       unsigned char alpha)
    {
        drawer.GetCatalog().SetAlphaImage(index, image, mask, alpha);
    }
    // One frame large.
    void FitSizeToImage()
    {
        drawer.FitToImages();
        SetSize(drawer.GetSize());
    }
    void UpdateFrame()
    {
        drawer.SetCurrentFrame(GetFilmStripFrame(viewer.GetPosition(), imagesCount));
        drawer.SetCurrentImage(static_cast<int>(look.GetValue()));
    }
    const Graphics::CMultiFilmStripDrawer& GetDrawer() const { return drawer; }

private:
    Controls::IParamViewer& viewer;
    const Core::TIConstValue<TState>& look;
    Graphics::CMultiFilmStripDrawer drawer;
    Core::TCommand<TParamFilmStripGraphics> frameUpdate;
    Core::TArgCommand<TParamFilmStripGraphics, const Core::C2DRectangle&> redrawRelay;
    int imagesCount;
};

// The knob's drawer: one strip per look of a pushable widget (disabled, normal, focused, mouse
// over, pushed).
class CParamKnobGraphics : public TParamFilmStripGraphics<PushableWidget::EStateValue, 5>
{
public:
    using TParamFilmStripGraphics::TParamFilmStripGraphics;
};

// The film-strip meter's drawer: a disabled and an enabled strip.
class CGUIImageParamMeterGraphics : public TParamFilmStripGraphics<InactiveWidget::EStateValue, 2>
{
public:
    using TParamFilmStripGraphics::TParamFilmStripGraphics;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
