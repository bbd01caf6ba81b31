/*
 * Native check box, drop-down list, text field and tooltip bound to one float parameter. The check
 * box and the list each hold a parameter control and listen to its position-changed event, so
 * Invalidate can resync what they show. A nested events handler turns each user action into a
 * BeginEdit, SetPosition and EndEdit capture. The text field and the tooltip keep their control or
 * viewer in a reference-holder base and hand it to the native base.
 */
#include "Quarn/Controls/NativeParamControls.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CGUISysParamCheckBox::CGUISysParamCheckBox(IEditedParam& param)
    : control(param), refreshCommand(this, &CGUISysParamCheckBox::Invalidate), eventsHandler(*this)
{
    // Registered once the control is built, and removed in the destructor, so a position change
    // never reaches a destroyed box.
    control.GetPositionChangedEvent().AddListener(refreshCommand);
}

CGUISysParamCheckBox::~CGUISysParamCheckBox()
{
    control.GetPositionChangedEvent().RemoveListener(&refreshCommand);
}

void CGUISysParamCheckBox::Invalidate()
{
    // A position of exactly 0.5 counts as unchecked.
    const bool wanted = control.GetPosition() > 0.5f;
    if (IsChecked() != wanted)
        SetChecked(wanted);
    CCheckBoxBase::Invalidate();
}

void CGUISysParamCheckBox::CGUISysParamCheckBoxEventsHandler::OnClick()
{
    Controls::CParamControl& control = box.control;
    control.BeginEdit();
    control.SetPosition(control.GetPosition());
    control.SetPosition(box.IsChecked() ? 1.0f : 0.0f);
    control.EndEdit();
}

CGUISysParamDropDownList::CGUISysParamDropDownList(IEditedParam& param)
    : control(param), eventsHandler(*this), refreshCommand(this, &CGUISysParamDropDownList::Invalidate)
{
    control.GetPositionChangedEvent().AddListener(refreshCommand);
}

CGUISysParamDropDownList::~CGUISysParamDropDownList()
{
    control.GetPositionChangedEvent().RemoveListener(&refreshCommand);
}

void CGUISysParamDropDownList::Invalidate()
{
    // Example: 5 items at position 0.625 give 4 * 0.625 + 0.5 = 3.0, which is item 3. At position
    // 0.6 the sum is 2.9, which truncates to item 2.
    const int n = GetItemsCount();
    if (n != 0)
    {
        // The product in single precision, the half added in double, as the lists always did.
        const float product = static_cast<float>(n - 1) * control.GetPosition();
        SelectItem(static_cast<int>(static_cast<double>(product) + 0.5));
    }
    CDropDownListWidgetBase::Invalidate();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnBeginChange()
{
    list.control.BeginEdit();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnSelectionChanged(int index)
{
    // Example: index 3 of 5 items becomes position 3 / 4 = 0.75, the inverse of the mapping in
    // Invalidate.
    const int n = list.GetItemsCount();
    // A single item stands at position 0, where the display puts it too.
    if (n > 1)
        list.control.SetPosition(static_cast<float>(index) / static_cast<float>(n - 1));
    else if (n == 1)
        list.control.SetPosition(0.0f);
    list.control.EndEdit();
}

void CGUISysParamDropDownList::CGUISysParamDropDownListEventsHandler::OnEndChange(int)
{
    list.control.EndEdit();
}

// The reference-holder base is listed first, so held exists before its address reaches the text
// edit base.
CGUISysParamTextEditBox::CGUISysParamTextEditBox(IEditedParam& param)
    : TRefHolder<Controls::CParamTextControl, 0>(param), CTextEditBoxBase(&held)
{
    SetUpdateWhileTyping(false);
}

// The native base goes first and closes an edit it opened, while the text control still exists.
CGUISysParamTextEditBox::~CGUISysParamTextEditBox() {}

CGUISysParamTooltip::CGUISysParamTooltip(IViewedParam& param, bool)
    : TRefHolder<Controls::CParamTextViewer, 0>(param), CTooltipBase(held)
{}

CGUISysParamTooltip::~CGUISysParamTooltip() {}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
