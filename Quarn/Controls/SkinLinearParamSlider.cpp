/*
 * A skinned linear slider widget that joins a parameter control, a pushable look, slider graphics
 * and the knob's mouse and keyboard handlers. Members are built in declaration order: the graphics
 * take the control and the state value, and the mouse target takes the look, the control and the
 * graphics. The mouse target adds one rule: a press beside the thumb first sets the position under
 * the pointer. The pixel range is recomputed from the track length whenever the bar's size
 * changes.
 */
#include "Quarn/Controls/SkinLinearParamSlider.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CParamSliderMouseTarget::CParamSliderMouseTarget(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
                                                 CPushableWidgetState* look, Controls::IParamControl& control,
                                                 CSkinParamLinearSliderGraphics& graphics)
    : CParamKnobMouseControl(next, widget, look, control), graphics(graphics)
{}

void CParamSliderMouseTarget::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    const Core::C2DPoint pt = event.GetPosition();
    // The thumb's hit test works in its own coordinates, hence the shift by its position; holding
    // the option modifier skips the jump.
    if (!graphics.GetThumb().HitTest(pt - graphics.GetThumbPosition()) && !event.IsModifierDown(kModifierOption))
    {
        CMultiBitmapLinearDrawer& bar = graphics.GetBar();
        const Core::C2DSize size = bar.GetSize();
        const Core::C2DPoint origin = graphics.GetBarOrigin();
        const int mb = bar.GetMarginBefore(), ma = bar.GetMarginAfter();
        GetControl().BeginEdit();
        float x = 0.0f;
        if (bar.IsHorizontal())
        {
            const int d = size.width - mb - ma;
            // A track of zero or negative length leaves x at 0 rather than dividing by it.
            if (d >= 1)
                x = static_cast<float>(pt.x - mb - origin.x) / static_cast<float>(d);
        }
        else
        {
            const int d = size.height - mb - ma;
            if (d >= 1)
                x = 1.0f - static_cast<float>(pt.y - ma - origin.y) / static_cast<float>(d);
        }
        GetControl().SetPosition(x);
    }
    // The base then handles the press, now from the position just set.
    CParamKnobMouseControl::OnLeftButtonDown(event);
}

CSkinLinearParamSlider::CSkinLinearParamSlider(TICaptureObject<float, Objects::IConstParamInfo>& param)
    : control(param),
      look(*this),
      graphics(control, GetStateValue()),
      mouseControl(CLightWidget::GetOwnMouseTarget(), *this, &look, control, graphics),
      keyboardControl(CLightWidget::GetOwnKeyboardTarget(), *this, control),
      pixelRangeCommand(this, &CSkinLinearParamSlider::UpdatePixelRange)
{
    graphics.UpdateImages();
    graphics.UpdatePosition();
    graphics.GetBar().GetSizeChangedEvent().AddListener(pixelRangeCommand);
    SetAutoFocus(true);
    ConnectGraphics();
}

CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
    DisconnectGraphics();
    graphics.GetBar().GetSizeChangedEvent().RemoveListener(&pixelRangeCommand);
}

void CSkinLinearParamSlider::SetPixelRange(int pixels)
{
    mouseControl.SetPixelRange(pixels);
    keyboardControl.SetPixelRange(pixels);
}

void CSkinLinearParamSlider::SetHorizontal(bool horizontal)
{
    graphics.GetBar().SetHorizontal(horizontal);
    // Bar and mouse target are switched together so the drag axis matches the drawn bar.
    mouseControl.SetHorizontal(horizontal);
}

void CSkinLinearParamSlider::UpdatePixelRange()
{
    CMultiBitmapLinearDrawer& bar = graphics.GetBar();
    const int length = bar.IsHorizontal() ? bar.GetSize().width : bar.GetSize().height;
    // A vertical bar 200 high with margins 8 and 12 gives a range of 180 pixels.
    SetPixelRange(length - bar.GetMarginAfter() - bar.GetMarginBefore());
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
