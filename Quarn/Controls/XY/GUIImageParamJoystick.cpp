/*
 * Draws a joystick thumb at the point two parameter positions give and leaves dragging to
 * scratch-pad mouse and keyboard controls. The drawer repaints only the old and new thumb
 * rectangles when a position or its size changes, and all of itself when the state or a margin
 * changes. Size and margin changes also make the widget give the controls the span between margins
 * that places the thumb.
 */
#include "Quarn/Controls/XY/GUIImageParamJoystick.h"

#include "Quarn/Controls/ViewerPixels.h"
#include "Quarn/Graphics/Simple2DRegion.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace {

// The normal look's image gives the thumb its size and so its centring; without that image the
// thumb is 0 by 0.
const int kNormalLook = PushableWidget::eNormal;

// The pixels between a skin's margins, in 64 bits: margins of any size cannot overflow it.
float Span(int extent, int margin)
{
    // Width 200 with margin 10 gives 180; a margin over half the extent gives a negative span.
    return static_cast<float>(static_cast<long long>(extent) - 2LL * margin);
}

}  // namespace

CImageJoystickGraphics::CImageJoystickGraphics(const Core::TIConstValue<PushableWidget::EStateValue>& state,
                                               const Controls::IParamViewer& x, const Controls::IParamViewer& y)
    : images(5),
      state(state),
      x(x),
      y(y),
      hMargin(0),
      vMargin(0),
      positionListener(this, &CImageJoystickGraphics::OnPositionChanged),
      stateListener(this, &CImageJoystickGraphics::Invalidate)
{
    x.GetPositionChangedEvent().AddListener(positionListener);
    y.GetPositionChangedEvent().AddListener(positionListener);
    // A resize moves the thumb too, so the size event shares the listener that repaints the old
    // and new rectangles.
    GetSizeChangedEvent().AddListener(positionListener);
    state.GetValueChangedEvent().AddListener(stateListener);
    lastThumbPosition = GetThumbPosition();
}

CImageJoystickGraphics::~CImageJoystickGraphics()
{
    // The positions and state outlive the drawer, so each listener is detached here or it would
    // call into a destroyed object.
    x.GetPositionChangedEvent().RemoveListener(&positionListener);
    y.GetPositionChangedEvent().RemoveListener(&positionListener);
    GetSizeChangedEvent().RemoveListener(&positionListener);
    state.GetValueChangedEvent().RemoveListener(&stateListener);
}

Core::C2DSize CImageJoystickGraphics::GetThumbSize() const
{
    return images.IsPresent(kNormalLook) ? images.GetImageSize(kNormalLook) : Core::C2DSize(0, 0);
}

Core::C2DPoint CImageJoystickGraphics::GetThumbPosition() const
{
    const Core::C2DSize size = GetSize();
    const Core::C2DSize thumb = GetThumbSize();
    const int cx = thumb.width / 2;
    const int cy = thumb.height / 2;
    const float px = x.GetPosition();
    const float py = y.GetPosition();
    using ViewerPixels::Hold;
    using ViewerPixels::Round;
    // The centre sits at margin plus position times span, with y counted from the bottom: width
    // 200, hMargin 10, a 20-wide thumb and x 0.5 give 10 + 90 - 10 = 90; height 100, vMargin 5, a
    // 10-high thumb and y 0.25 give 5 + Round(67.5) - 5 = 68.
    return Core::C2DPoint(Hold(static_cast<long long>(Round(px * Span(size.width, hMargin))) + hMargin - cx),
                          Hold(static_cast<long long>(vMargin) + Round((1.0f - py) * Span(size.height, vMargin)) - cy));
}

void CImageJoystickGraphics::OnPositionChanged()
{
    const Core::C2DPoint now = GetThumbPosition();
    const Core::C2DSize thumb = GetThumbSize();
    // The old rectangle is repainted first, then the new one, both at the present thumb size; the
    // new corner is then kept for the next move.
    RelayRedraw(Core::C2DRectangle(lastThumbPosition, thumb));
    RelayRedraw(Core::C2DRectangle(now, thumb));
    lastThumbPosition = now;
}

void CImageJoystickGraphics::SetMargin(int& field, int margin)
{
    // An unchanged margin notifies nothing; a change lets the widget refit its drag ranges, then
    // repaints the whole drawer because the thumb moves.
    if (field == margin)
        return;
    field = margin;
    marginsChanged.Notify();
    NotifyRedraw();
}

void CImageJoystickGraphics::SetHMargin(int margin) { SetMargin(hMargin, margin); }

void CImageJoystickGraphics::SetVMargin(int margin) { SetMargin(vMargin, margin); }

void CImageJoystickGraphics::SetImage(int look, const Graphics::ISharedImage& image, const Graphics::ISharedBitmap* mask)
{
    images.SetImage(look, image, mask);
    lastThumbPosition = GetThumbPosition();  // the normal image sets the thumb's centre
    NotifyRedraw();
}

void CImageJoystickGraphics::SetAlphaImage(int look, const Graphics::ISharedImage& image,
                                           const Graphics::ISharedBitmap* mask, unsigned char alpha)
{
    images.SetAlphaImage(look, image, mask, alpha);
    lastThumbPosition = GetThumbPosition();
    NotifyRedraw();
}

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface, const Graphics::ISimple2DRegion* region)
{
    const Core::C2DPoint at = GetThumbPosition();
    // A thumb at (90, 68) sized 20 by 10, clipped by the region to x from 95, draws r at (95, 68),
    // 15 by 10, from source (5, 0) of the image.
    Core::C2DRectangle r(at, GetThumbSize());
    if (region != nullptr)
        r = region->GetIntersectionBounds(r);
    if (r.IsEmpty())
        return;
    Core::C2DRectangle source = r;
    source.Offset(Core::C2DPoint(-at.x, -at.y));
    images.DrawImage(state.GetValue(), surface, source, r.position);
}

bool CImageJoystickGraphics::HitTest(const Core::C2DPoint& point) const
{
    // Hits count only where the current state's image, placed at the thumb corner, passes the mask
    // threshold.
    return images.HitTest(state.GetValue(), point, Graphics::kMaskHitThreshold, GetThumbPosition());
}

CGUIImageParamJoystick::CGUIImageParamJoystick(TICaptureObject<float, Objects::IConstParamInfo>& x,
                                               TICaptureObject<float, Objects::IConstParamInfo>& y,
                                               TICaptureObject<float, Objects::IConstParamInfo>& z)
    : xControl(x),
      yControl(y),
      zControl(z),
      look(*this),
      graphics(look, xControl, yControl),
      mouseControl(CLightWidget::GetOwnMouseTarget(), *this, xControl, yControl, zControl),
      keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, xControl, yControl, zControl),
      sizeListener(this, &CGUIImageParamJoystick::OnSizeOrMarginsChanged)
{
    ConnectGraphics();
    graphics.GetSizeChangedEvent().AddListener(sizeListener);
    graphics.GetMarginsChangedEvent().AddListener(sizeListener);
    SetAutoFocus(true);
}

CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
    DisconnectGraphics();
    graphics.GetSizeChangedEvent().RemoveListener(&sizeListener);
    graphics.GetMarginsChangedEvent().RemoveListener(&sizeListener);
}

void CGUIImageParamJoystick::SetZEnabled(bool enabled) { mouseControl.zEnabled = keyboardControl.zEnabled = enabled; }

void CGUIImageParamJoystick::OnSizeOrMarginsChanged()
{
    const Core::C2DSize size = graphics.GetSize();
    // This is the same Span that places the thumb, so the controls' ranges equal its travel in
    // pixels.
    const float xRange = Span(size.width, graphics.GetHMargin());
    const float yRange = Span(size.height, graphics.GetVMargin());
    mouseControl.xRange = keyboardControl.xRange = xRange;
    mouseControl.yRange = keyboardControl.yRange = yRange;
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
