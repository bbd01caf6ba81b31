#pragma once

#include <memory>

#include "Quarn/Controls/NativeParamControls.h"
#include "Quarn/Controls/NativeStringControls.h"
#include "Quarn/Controls/ParamTextWidget.h"
#include "Quarn/Core/Command.h"
#include "Quarn/DataModel/ParamControl.h"
#include "Quarn/GUI/LightWidgetAdapter.h"
#include "Quarn/GUI/OSX/Window.h"
#include "Quarn/GUI/WidgetEventsTarget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

// A small floating panel with one text field in which the user types a value: the whole life of
// its native panel is one edit of what it edits. Return and the field losing the keyboard focus
// close it at once, so does Escape when it reaches the panel; the panel losing the focus closes it
// once the current event is done. The panel takes the keyboard and starts watching the focus only
// while it is on screen: a panel made hidden is ordered out as it is created, and what that does
// to the key window is no loss of focus the user made.
class CFineEditDialogBase : public GUI::CWindow, protected GUI::CWidgetEventsTarget
{
public:
    ~CFineEditDialogBase() override;

    bool CreateNative(void* parentWindow) override;
    GUI::IWidgetEventsTarget* GetEventsTarget() override { return this; }
    void SetVisible(bool value) override;

protected:
    explicit CFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& field);

    virtual void BeginEdit() = 0;
    virtual void EndEdit() = 0;
    virtual const char* GetTitleText() = 0;
    // Creates the native views of the content in the content widget; false when one fails.
    virtual bool BuildContent(GUI::IWidget& content) = 0;
    // Closes the panel (ending the edit) and leaves every event; a derived dialog calls it first
    // in its destructor, while what it edits is still reachable through it.
    void Shut();
    // Lays widgets out in a row, 2 pixels apart, centred across, and sizes the panel to them.
    void LayOutRow(GUI::IWidgetBase* const* widgets, int count);

private:
    bool OnCreated(GUI::IWindowCreateEvent& event) override;
    void OnDestroying(GUI::IEvent& event) override;
    void OnFieldFocusOrReturn();
    void OnWindowFocus();
    void CloseNow();
    // Gives the field the keyboard (making the panel key) and from then on closes on its loss.
    void TakeKeyboard();
    void LeaveFocusEvents();
    void LeaveEvents();

    GUI::Widgets::CTextEditBoxBase& field;
    Core::TCommand<CFineEditDialogBase> windowFocusCommand;
    Core::TCommand<CFineEditDialogBase> closeCommand;
    bool editing;
};

// The fine-edit panel of a parameter: its name as title, the value's number in the field and
// its unit beside it. The control it is opened on is not owned and must outlive it.
class CGUISysParamFineEditDialog : public CFineEditDialogBase
{
public:
    explicit CGUISysParamFineEditDialog(Controls::IParamControl& control);
    ~CGUISysParamFineEditDialog() override;

    CGUISysParamTextEditBox& GetValueField() { return valueField; }
    CGUIParamTextWidget& GetUnitLabel() { return unitLabel; }

protected:
    void BeginEdit() override { control->BeginEdit(); }
    void EndEdit() override { control->EndEdit(); }
    const char* GetTitleText() override;
    bool BuildContent(GUI::IWidget& content) override;

private:
    void OnRebind();

    CGUISysParamTextEditBox valueField;
    CGUIParamTextWidget unitLabel;
    GUI::CLightWidgetAdapter labelHost;
    Core::TCommand<CGUISysParamFineEditDialog> rebindCommand;
    Controls::IParamControl* control;
};

// The fine-edit panel of a string: its name as title and the text, written into the string on
// every keystroke. The string is not owned and must outlive the panel.
class CGUISysStringFineEditDialog : public CFineEditDialogBase
{
public:
    explicit CGUISysStringFineEditDialog(IEditedString& string);
    ~CGUISysStringFineEditDialog() override;

    CGUISysStringEditBox& GetValueField() { return valueField; }

protected:
    void BeginEdit() override { string->BeginCapture(); }
    void EndEdit() override { string->EndCapture(); }
    const char* GetTitleText() override;
    bool BuildContent(GUI::IWidget& content) override;

private:
    CGUISysStringEditBox valueField;
    IEditedString* string;
};

// How every widget opens its fine-edit panel: the panel it opened before goes, the new one is
// made hidden as a panel of the widget's window, moved to the point (in the widget's
// coordinates) on screen, made the key window and shown. The opener owns the panel.
void OpenParamFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl& control,
                             GUI::ILightWidget& widget, const Core::C2DPoint& point);
void OpenStringFineEditDialog(std::unique_ptr<CGUISysStringFineEditDialog>& dialog, IEditedString& string,
                              GUI::ILightWidget& widget, const Core::C2DPoint& point);

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
