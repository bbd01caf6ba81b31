#include "Quarn/Controls/FineEditDialogs.h"

#include "Platform/ObjC/Object.h"
#include "Quarn/System/ThreadInvoker.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CFineEditDialogBase::CFineEditDialogBase(GUI::Widgets::CTextEditBoxBase& valueField)
    : CWidgetEventsTarget(CWindow::GetEventsTarget()), field(valueField),
      windowFocusCommand(this, &CFineEditDialogBase::OnWindowFocus),
      closeCommand(this, &CFineEditDialogBase::OnFieldFocusOrReturn), editing(false)
{
    // Escape that reaches the panel, or that its field reads as the cancel command, closes it
    // without applying what was typed.
    SetCloseOnEscape(true);
}

// The field is a member of the derived dialog, gone by now: Shut left its events.
CFineEditDialogBase::~CFineEditDialogBase() {}

void CFineEditDialogBase::Shut()
{
    LeaveEvents();
    Destroy();
    // A panel whose native window never came still ends the edit it began.
    if (editing)
    {
        editing = false;
        EndEdit();
    }
}

void CFineEditDialogBase::LeaveFocusEvents()
{
    field.GetFocusChangedEvent().RemoveListener(&closeCommand);
    GetFocusChangedEvent().RemoveListener(&windowFocusCommand);
}

void CFineEditDialogBase::LeaveEvents()
{
    LeaveFocusEvents();
    field.GetReturnKeyEvent().RemoveListener(&closeCommand);
}

bool CFineEditDialogBase::CreateNative(void* parentWindow)
{
    if (!CreatePanel(parentWindow))
        return false;
    // Made visible from the start: it is on screen now (unless its content could not be built).
    if (IsCreated() && IsVisible())
        TakeKeyboard();
    return IsCreated();
}

void CFineEditDialogBase::SetVisible(bool value)
{
    // Hidden by its owner, the panel gives the keyboard up without closing.
    if (!value)
        LeaveFocusEvents();
    const bool shown = value && !IsVisible();
    CWindow::SetVisible(value);
    if (shown && IsCreated())
        TakeKeyboard();
}

void CFineEditDialogBase::TakeKeyboard()
{
    LeaveFocusEvents();
    field.SelectAll();
    field.SetFocus(true);
    // The field starts focused: the next change of its focus is the loss.
    field.GetFocusChangedEvent().AddListener(closeCommand);
    GetFocusChangedEvent().AddListener(windowFocusCommand);
}

bool CFineEditDialogBase::OnCreated(GUI::IWindowCreateEvent& event)
{
    if (!editing)
    {
        editing = true;
        BeginEdit();
    }
    if (!CWidgetEventsTarget::OnCreated(event))
        return false;
    // A second creation must not subscribe twice.
    LeaveEvents();
    SetTitle(GetTitleText());
    GUI::IWidget* content = GetContent();
    if (content == nullptr || !BuildContent(*content))
        return false;
    // The keyboard comes when the panel is shown (the window orders it in or out after this).
    field.GetReturnKeyEvent().AddListener(closeCommand);
    return true;
}

void CFineEditDialogBase::OnDestroying(GUI::IEvent& event)
{
    LeaveEvents();
    if (editing)
    {
        editing = false;
        EndEdit();
    }
    CWidgetEventsTarget::OnDestroying(event);
}

void CFineEditDialogBase::OnFieldFocusOrReturn()
{
    CloseNow();
}

void CFineEditDialogBase::CloseNow()
{
    // The close may come from inside the native window's own handling (the field giving up the
    // first responder): the native window outlives the call until the autorelease pool drains.
    if (id native = static_cast<id>(GetNativeHandle()))
        objc_autorelease(objc_retain(native));
    Destroy();
}

void CFineEditDialogBase::OnWindowFocus()
{
    // Not from inside the window's own focus notification: once the current event is handled.
    if (!HasFocus())
        GetThreadInvoker()->Post(new Core::TCommand<CFineEditDialogBase>(this, &CFineEditDialogBase::CloseNow), true);
}

void CFineEditDialogBase::LayOutRow(GUI::IWidgetBase* const* widgets, int count)
{
    const int spacing = 2;
    Core::C2DSize total;
    for (int i = 0; i < count; ++i)
    {
        const Core::C2DSize size = widgets[i]->GetSize();
        total.width += size.width + (i > 0 ? spacing : 0);
        if (size.height > total.height)
            total.height = size.height;
    }
    int x = 0;
    for (int i = 0; i < count; ++i)
    {
        const Core::C2DSize size = widgets[i]->GetSize();
        widgets[i]->SetPosition(Core::C2DPoint(x, (total.height - size.height) / 2));
        x += size.width + spacing;
    }
    SetSize(total);
    if (GUI::IWidget* content = GetContent())
        content->SetSize(total);
}

CGUISysParamFineEditDialog::CGUISysParamFineEditDialog(Controls::IParamControl& paramControl)
    : CFineEditDialogBase(valueField), valueField(paramControl.GetParam()), unitLabel(paramControl.GetParam()),
      labelHost(&unitLabel, false), rebindCommand(this, &CGUISysParamFineEditDialog::OnRebind),
      control(&paramControl)
{
    control->GetParamInfoChangedEvent().AddListener(rebindCommand);
}

CGUISysParamFineEditDialog::~CGUISysParamFineEditDialog()
{
    Shut();
    control->GetParamInfoChangedEvent().RemoveListener(&rebindCommand);
}

const char* CGUISysParamFineEditDialog::GetTitleText()
{
    return control->GetParam().GetInfo().GetName();
}

bool CGUISysParamFineEditDialog::BuildContent(GUI::IWidget& content)
{
    unitLabel.GetTextDrawer().SetTransparent(true);
    if (!valueField.Create(&content))
        return false;
    // The number alone, with every decimal a float can show; whole numbers for the others.
    Objects::CParamDataToText& format = valueField.GetParamTextControl().GetFormatter();
    format.SetContent("{value}");
    if (control->GetParam().GetInfo().GetType() == Objects::eParamTypeFloat)
        format.SetValueFormat("%f");
    unitLabel.GetViewer().GetFormatter().SetContent("{unit}");
    unitLabel.GetTextDrawer().SetAutoSizeBoth(true);
    labelHost.SetSize(unitLabel.GetSize());
    if (!labelHost.Create(&content))
        return false;
    GUI::IWidgetBase* row[] = {&valueField, &labelHost};
    LayOutRow(row, 2);
    return true;
}

void CGUISysParamFineEditDialog::OnRebind()
{
    IEditedParam& param = control->GetParam();
    unitLabel.GetViewer().SetParam(param);
    valueField.GetParamTextControl().Connect(param);
    labelHost.SetSize(unitLabel.GetSize());
}

CGUISysStringFineEditDialog::CGUISysStringFineEditDialog(IEditedString& editedString)
    : CFineEditDialogBase(valueField), valueField(editedString), string(&editedString)
{}

CGUISysStringFineEditDialog::~CGUISysStringFineEditDialog()
{
    Shut();
}

const char* CGUISysStringFineEditDialog::GetTitleText()
{
    return string->GetInfo().GetName();
}

bool CGUISysStringFineEditDialog::BuildContent(GUI::IWidget& content)
{
    if (!valueField.Create(&content))
        return false;
    GUI::IWidgetBase* row[] = {&valueField};
    LayOutRow(row, 1);
    return true;
}

namespace {

void Show(GUI::CWindow& dialog, GUI::ILightWidget& widget, const Core::C2DPoint& point)
{
    dialog.SetVisible(false);
    dialog.CreateWithParent(widget.GetNativeWindow());
    Core::C2DPoint onScreen = point;
    GUI::LightWidgetToScreen(&widget, onScreen);
    dialog.SetPosition(onScreen);
    dialog.BringToFront();
    dialog.SetVisible(true);
}

}  // namespace

void OpenParamFineEditDialog(std::unique_ptr<CGUISysParamFineEditDialog>& dialog, Controls::IParamControl& control,
                             GUI::ILightWidget& widget, const Core::C2DPoint& point)
{
    dialog.reset();
    dialog.reset(new CGUISysParamFineEditDialog(control));
    Show(*dialog, widget, point);
}

void OpenStringFineEditDialog(std::unique_ptr<CGUISysStringFineEditDialog>& dialog, IEditedString& string,
                              GUI::ILightWidget& widget, const Core::C2DPoint& point)
{
    dialog.reset();
    dialog.reset(new CGUISysStringFineEditDialog(string));
    Show(*dialog, widget, point);
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
