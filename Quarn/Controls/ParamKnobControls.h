#pragma once

#include "Quarn/Controls/FineEditEntry.h"
#include "Quarn/Controls/PushableWidgetState.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/KeyboardTarget.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/MouseTarget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// Key codes and modifier kinds of the input events the value widgets read.
enum
{
    kKeyCharacter = 0,
    kKeyReturn = 1,
    kKeySpace = 2,
    kKeyShift = 5,
    kKeyUp = 7,
    kKeyDown = 8,
    kKeyLeft = 9,
    kKeyRight = 10,
    kKeyPageUp = 11,
    kKeyPageDown = 12,
    kModifierOption = 0,
    kModifierShift = 1,
};

// 60 pixels of drag move a value widget over its whole range.
const float kDefaultPixelRange = 60.0f;

// The position change of one step of a control: one visible position when the mapping has
// positions, else one pixel of the pixel range (a fine ratio's part of it in fine mode); 0 with a
// pixel range of 0.
float GetParamStep(const Controls::IParamControl& control, float pixelRange);

// Drag, wheel and reset rules of a value widget: a vertical (or horizontal) drag over the pixel
// range covers the whole range, Shift divides by the fine ratio, Option-click or a right-click
// resets to the default, a double-click opens the fine-edit dialog. Each gesture is one edit.
class CParamKnobMouseControl : public GUI::CMouseTarget
{
public:
    // look may be null (a widget without a pushed look); none of the objects is owned.
    CParamKnobMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget, CPushableWidgetState* look,
                           Controls::IParamControl& control);
    // A drag or a right press in progress ends its edit: the widget went in the middle of it.
    ~CParamKnobMouseControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

    void SetPixelRange(int pixels) { pixelRange = static_cast<float>(pixels); }
    float GetPixelRange() const { return pixelRange; }
    void SetHorizontal(bool value) { horizontal = value; }
    bool IsHorizontal() const { return horizontal; }
    bool IsDragging() const { return dragging; }
    GUI::IWindow* GetFineEditDialog() const { return dialog.Get(); }

protected:
    Controls::IParamControl& GetControl() { return control; }

private:
    GUI::ILightWidget& widget;
    Controls::IParamControl& control;
    CPushableWidgetState* look;
    bool dragging;
    bool rightPressed;
    bool lastFineMode;
    Core::C2DPoint dragStart;
    Core::C2DPoint lastPoint;
    float startPosition;
    float pixelRange;
    bool horizontal;
    // A dialog opened by the press in progress carries its edit on past the release.
    bool dialogHoldsEdit;
    CFineEditDialogSlot dialog;
};

// Key rules of a value widget: arrows and '+'/'-' step, Page Up and Page Down step five times,
// 'D' resets to the default (outside any edit), 'E' opens the fine-edit dialog. An edit begun by
// a key press ends when the key is released.
class CParamKnobKeyboardControl : public GUI::CKeyboardTarget
{
public:
    CParamKnobKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget, Controls::IParamControl& control);
    // An edit of a key still held ends: the widget went before the key was released.
    ~CParamKnobKeyboardControl() override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool WantsKey(const GUI::IKeyEvent& event) override;

    void SetPixelRange(int pixels) { pixelRange = static_cast<float>(pixels); }
    float GetPixelRange() const { return pixelRange; }
    float GetStep() const { return GetParamStep(control, pixelRange); }
    GUI::IWindow* GetFineEditDialog() const { return dialog.Get(); }

private:
    void Step(float steps);

    Controls::IParamControl& control;
    float pixelRange;
    CFineEditDialogSlot dialog;
    GUI::ILightWidget& widget;
    bool editing;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
