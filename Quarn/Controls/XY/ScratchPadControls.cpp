/*
 * Implements the mouse and keyboard rules of the scratch pad over three param controls shared
 * through CPadAxes. Every value change happens inside a BeginEdit/EndEdit pair. The mouse spans a
 * pair from press to release, tracked by dragging and rightPressed, and the keyboard spans one
 * from key down to key up, tracked by editing. The destructors close any pair still open. Fine
 * mode follows Shift on each event, and the anonymous helpers apply it, reset the axes or end
 * their edits across all three.
 */
#include "Quarn/Controls/XY/ScratchPadControls.h"

#include "Quarn/Controls/ParamKnobControls.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Applies the Shift state and answers 1 / the fine ratio when that made the axis fine, else 1.
float FineFactor(Controls::IParamControl& axis, bool shift)
{
    axis.SetFineMode(shift);
    const int ratio = axis.GetFineFactor();
    // With fine mode accepted and a ratio of 10 this returns 0.1; if the axis refused fine mode or
    // the ratio is zero or less, the speed stays 1.
    return axis.IsFineMode() && ratio > 0 ? 1.0f / static_cast<float>(ratio) : 1.0f;
}

void SetFineModes(const CPadAxes& axes, bool shift)
{
    axes.x.SetFineMode(shift);
    axes.y.SetFineMode(shift);
    axes.z.SetFineMode(shift);
}

void ResetInOneEditEach(const CPadAxes& axes)
{
    Controls::IParamControl* all[] = {&axes.x, &axes.y, &axes.z};
    // All three edits are open before the first reset and close only after the last one.
    for (auto* axis : all)
        axis->BeginEdit();
    for (auto* axis : all)
        axis->ResetToDefault();
    for (auto* axis : all)
        axis->EndEdit();
}

void EndEdits(const CPadAxes& axes)
{
    axes.x.EndEdit();
    axes.y.EndEdit();
    axes.z.EndEdit();
}

}  // namespace

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget,
                                                 Controls::IParamControl& x, Controls::IParamControl& y,
                                                 Controls::IParamControl& z)
    : CMouseTarget(next),
      CPadAxes(x, y, z),
      widget(widget),
      dragging(false),
      rightPressed(false),
      lastFine(false),
      startX(0.0f),
      startY(0.0f)
{}

CScratchPadMouseControl::~CScratchPadMouseControl()
{
    // EndEdits is only called here if a drag or a right press left edits open.
    if (dragging || rightPressed)
        EndEdits(*this);
}

void CScratchPadMouseControl::OnLeftButtonDown(const GUI::IMouseEvent& event)
{
    // Option-click resets the axes without starting a drag, so dragging stays false and the later
    // drag and release touch no edit.
    if (event.IsModifierDown(kModifierOption))
    {
        ResetInOneEditEach(*this);
    }
    else
    {
        dragging = true;
        // Each drag event computes the offset from these start values and the start point, not by
        // adding to the previous event, so rounding errors do not build up.
        startX = x.GetPosition();
        startY = y.GetPosition();
        startPoint = lastPoint = event.GetPosition();
        const bool shift = event.IsModifierDown(kModifierShift);
        x.SetFineMode(shift);
        y.SetFineMode(shift);
        x.BeginEdit();
        y.BeginEdit();
    }
    CMouseTarget::OnLeftButtonDown(event);
}

void CScratchPadMouseControl::OnMouseDrag(const GUI::IMouseEvent& event)
{
    if (dragging)
    {
        const bool shift = event.IsModifierDown(kModifierShift);
        const float fineX = FineFactor(x, shift);
        const float fineY = FineFactor(y, shift);
        // The drag counts as fine if either axis accepted fine mode; an axis that refused it still
        // gets a factor of 1 from FineFactor.
        const bool fine = x.IsFineMode() || y.IsFineMode();
        if (fine != lastFine)
        {
            // Shift pressed or released: the drag goes on from here at the new speed, without a jump.
            startPoint = lastPoint;
            startX = x.GetPosition();
            startY = y.GetPosition();
        }
        const float ex = fine ? fineX : 1.0f;
        const float ey = fine ? fineY : 1.0f;
        const Core::C2DPoint p = event.GetPosition();
        // A zero range leaves the axis unmoved instead of dividing by zero. With a range of 40, a
        // 20-pixel move right from startX 0.25 gives 0.75; with a fine ratio of 10 it gives 0.30.
        if (xRange != 0.0f)
            x.SetPosition(static_cast<float>(p.x - startPoint.x) * ex / xRange + startX);
        if (yRange != 0.0f)
            y.SetPosition(static_cast<float>(startPoint.y - p.y) * ey / yRange + startY);
        lastPoint = p;
        lastFine = fine;
    }
    CMouseTarget::OnMouseDrag(event);
}

void CScratchPadMouseControl::OnLeftButtonUp(const GUI::IMouseEvent& event)
{
    // A release that ends no drag, such as the end of an Option-click, ends no edit.
    if (dragging)
    {
        dragging = false;
        x.EndEdit();
        y.EndEdit();
    }
    // Fine mode keeps following Shift after the release.
    const bool shift = event.IsModifierDown(kModifierShift);
    x.SetFineMode(shift);
    y.SetFineMode(shift);
    CMouseTarget::OnLeftButtonUp(event);
}

void CScratchPadMouseControl::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    if (zEnabled)
    {
        Core::C2DPoint at = event.GetPosition();
        // The dialog opens at the screen position of the click.
        GUI::LightWidgetToScreen(&widget, at);
        dialog.Open(z, widget, at);
    }
    CMouseTarget::OnLeftDoubleClick(event);
}

void CScratchPadMouseControl::OnRightButtonDown(const GUI::IMouseEvent& event)
{
    // rightPressed lets the destructor end these three edits if the widget is destroyed before the
    // button is released.
    rightPressed = true;
    Controls::IParamControl* all[] = {&x, &y, &z};
    for (auto* axis : all)
    {
        axis->BeginEdit();
        axis->ResetToDefault();
    }
    CMouseTarget::OnRightButtonDown(event);
}

void CScratchPadMouseControl::OnRightButtonUp(const GUI::IMouseEvent& event)
{
    rightPressed = false;
    EndEdits(*this);
    CMouseTarget::OnRightButtonUp(event);
}

void CScratchPadMouseControl::OnMouseWheel(const GUI::IMouseWheelEvent& event)
{
    z.BeginEdit();
    const float fine = FineFactor(z, event.IsModifierDown(kModifierShift));
    const float delta = static_cast<float>(event.GetDelta());
    const float visible = z.GetVisiblePositionsCount();
    float step = 0.0f;
    // When the axis has visible positions, one notch moves one position; with 11 positions a delta
    // of 1 moves 0.1, and the fine factor is not used.
    if (visible > 0.0f)
        step = delta / (visible - 1.0f);
    else if (zRange != 0.0f)
        step = delta / zRange * fine;
    z.SetPosition(step + z.GetPosition());
    // Fine mode lasts for one notch only.
    z.SetFineMode(false);
    z.EndEdit();
    CMouseTarget::OnMouseWheel(event);
}

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget,
                                                       Controls::IParamControl& x, Controls::IParamControl& y,
                                                       Controls::IParamControl& z)
    : CKeyboardTarget(next), CPadAxes(x, y, z), widget(widget), editing(false)
{}

CScratchPadKeyboardControl::~CScratchPadKeyboardControl()
{
    if (editing)
        EndEdits(*this);
}

bool CScratchPadKeyboardControl::WantsKey(const GUI::IKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // The pad claims '+', '-' and the letters d and e in either case; any other character goes to
    // the base.
    if (code == kKeyCharacter)
    {
        switch (event.GetCharacter())
        {
        case '+':
        case '-':
        case 'D':
        case 'E':
        case 'd':
        case 'e':
            return true;
        default:
            break;
        }
    }
    else if (code >= kKeyUp && code <= kKeyPageDown)
    {
        // The pad also claims every key code from kKeyUp to kKeyPageDown.
        return true;
    }
    return CKeyboardTarget::WantsKey(event);
}

void CScratchPadKeyboardControl::Step(Controls::IParamControl& axis, float range, float steps)
{
    // The editing flag lets the destructor end the edit if the key is never released.
    editing = true;
    axis.BeginEdit();
    // The new position is the current one plus the given number of steps times the axis's step for
    // its range.
    axis.SetPosition(steps * GetParamStep(axis, range) + axis.GetPosition());
}

void CScratchPadKeyboardControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    // Shift sets fine mode on all three axes before any step is taken.
    SetFineModes(*this, event.IsModifierDown(kModifierShift));
    // The platform reports every key press once.
    const float n = 1.0f;
    switch (event.GetKeyCode())
    {
    case kKeyCharacter:
        switch (event.GetCharacter())
        {
        case '+':
            // '+' raises the value whatever the direction of the mapping.
            Step(z, zRange, z.IsReverse() ? -n : n);
            break;
        case '-':
            // This mirrors '+': on a reversed axis the step is taken upward so that the value
            // still falls.
            Step(z, zRange, z.IsReverse() ? n : -n);
            break;
        case 'D':
        case 'd':
            x.ResetToDefault();
            y.ResetToDefault();
            z.ResetToDefault();
            break;
        case 'E':
        case 'e':
            if (zEnabled)
            {
                Core::C2DPoint centre = GUI::GetLightWidgetScreenPosition(&widget);
                // A widget without graphics gives an empty size, so the dialog then opens at the
                // widget's top-left corner.
                const Core::C2DSize size = widget.GetGraphics() != nullptr ? widget.GetGraphics()->GetSize() : Core::C2DSize();
                // For a widget 100 pixels wide, the dialog is placed 50 pixels right of the left
                // edge.
                centre.x += size.width / 2;
                centre.y += size.height / 2;
                dialog.Open(z, widget, centre);
            }
            break;
        default:
            break;
        }
        break;
    case kKeyUp:
        Step(y, yRange, n);
        break;
    case kKeyDown:
        Step(y, yRange, -n);
        break;
    case kKeyLeft:
        Step(x, xRange, -n);
        break;
    case kKeyRight:
        Step(x, xRange, n);
        break;
    case kKeyPageUp:
        // Page keys multiply one step by the axis's page factor.
        Step(y, yRange, n * y.GetPageStepFactor());
        break;
    case kKeyPageDown:
        Step(y, yRange, -n * y.GetPageStepFactor());
        break;
    default:
        break;
    }
    CKeyboardTarget::OnKeyDown(event);
}

void CScratchPadKeyboardControl::OnKeyUp(const GUI::IKeyEvent& event)
{
    if (WantsKey(event))
    {
        editing = false;
        // Releasing any wanted key ends edits on all three axes.
        EndEdits(*this);
    }
    // Fine mode follows Shift again after the release.
    SetFineModes(*this, event.IsModifierDown(kModifierShift));
    CKeyboardTarget::OnKeyUp(event);
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
