#pragma once

#include "Quarn/Controls/FineEditEntry.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/KeyboardTarget.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/MouseTarget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// 40 pixels of drag (or wheel units) move a pad axis over its whole range.
const float kDefaultPadPixelRange = 40.0f;

// The three axes a pad edits and the travel that moves each over its whole range.
struct CPadAxes
{
    CPadAxes(Controls::IParamControl& x, Controls::IParamControl& y, Controls::IParamControl& z)
        : x(x), y(y), z(z), xRange(kDefaultPadPixelRange), yRange(kDefaultPadPixelRange), zRange(kDefaultPadPixelRange),
          zEnabled(true)
    {}
    Controls::IParamControl& x;
    Controls::IParamControl& y;
    Controls::IParamControl& z;
    float xRange;
    float yRange;
    float zRange;
    // The z axis is connected: only then does the pad offer its fine-edit dialog.
    bool zEnabled;
};

// Mouse rules of a pad: a left drag moves x with the horizontal and y with the vertical motion
// (one edit of x and y from press to release), the wheel moves z (one edit per notch), Option-click
// and the right button reset the three, a double click opens z's fine-edit dialog.
class CScratchPadMouseControl : public GUI::CMouseTarget, public CPadAxes
{
public:
    CScratchPadMouseControl(GUI::IMouseTarget* next, GUI::ILightWidget& widget, Controls::IParamControl& x,
                            Controls::IParamControl& y, Controls::IParamControl& z);
    // A drag or a right press in progress ends its edits: the widget went in the middle of it.
    ~CScratchPadMouseControl() override;

    void OnLeftButtonDown(const GUI::IMouseEvent& event) override;
    void OnLeftButtonUp(const GUI::IMouseEvent& event) override;
    void OnLeftDoubleClick(const GUI::IMouseEvent& event) override;
    void OnRightButtonDown(const GUI::IMouseEvent& event) override;
    void OnRightButtonUp(const GUI::IMouseEvent& event) override;
    void OnMouseDrag(const GUI::IMouseEvent& event) override;
    void OnMouseWheel(const GUI::IMouseWheelEvent& event) override;

    bool IsDragging() const { return dragging; }
    GUI::IWindow* GetFineEditDialog() const { return dialog.Get(); }

private:
    GUI::ILightWidget& widget;
    bool dragging;
    bool rightPressed;
    bool lastFine;
    Core::C2DPoint startPoint;
    Core::C2DPoint lastPoint;
    float startX;
    float startY;
    CFineEditDialogSlot dialog;
};

// Key rules of a pad: the arrows step x and y, Page Up and Page Down step y five times, '+' and
// '-' raise and lower z, 'D' resets the three outside any edit, 'E' opens z's fine-edit dialog at
// the centre of the widget. An edit begun by a key ends when the key is released.
class CScratchPadKeyboardControl : public GUI::CKeyboardTarget, public CPadAxes
{
public:
    CScratchPadKeyboardControl(GUI::IKeyboardTarget* next, GUI::ILightWidget& widget, Controls::IParamControl& x,
                               Controls::IParamControl& y, Controls::IParamControl& z);
    // Edits of a key still held end: the widget went before the key was released.
    ~CScratchPadKeyboardControl() override;

    void OnKeyDown(const GUI::IKeyEvent& event) override;
    void OnKeyUp(const GUI::IKeyEvent& event) override;
    bool WantsKey(const GUI::IKeyEvent& event) override;

    GUI::IWindow* GetFineEditDialog() const { return dialog.Get(); }

private:
    void Step(Controls::IParamControl& axis, float range, float steps);

    GUI::ILightWidget& widget;
    bool editing;
    CFineEditDialogSlot dialog;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
