/*
 * Implements the pop-up behind a parameter drop-down. The action titles each item by setting a
 * scratch parameter, which carries the real parameter's info, to that position's value and reading
 * its text. It checks the current item and moves the real parameter to the chosen position inside
 * one edit. The user control adds reset to default on a key and on a right click.
 */
#include "Quarn/Controls/GUIImageParamDropDownList.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Quarn/Controls/ParamKnobControls.h"
#include "Quarn/GUI/OSX/Menu.h"
#include "Quarn/GUI/OSX/Window.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CDropDownListButtonAction::CDropDownListButtonAction(GUI::ILightWidget* widget,
                                                     TICaptureObject<float, Objects::IConstParamInfo>& param)
    : widget(widget), control(param), textViewer(scratchParam)
{}

CDropDownListButtonAction::~CDropDownListButtonAction() {}

void CDropDownListButtonAction::Execute()
{
    // With no widget or host there is nothing to show, so no edit is begun.
    GUI::IWidget* host = widget != nullptr ? widget->GetHostWidget() : nullptr;
    if (host == nullptr)
        return;
    const int n = std::min(control.GetPositionsCount(), kMaxItems);
    if (n <= 0)
        return;
    std::unique_ptr<GUI::CPopupMenu> menu(new GUI::CPopupMenu());
    // The text viewer formats the scratch parameter, so item titles use the real info without
    // changing the real value.
    scratchParam.GetParamInfo().CopyFrom(control.GetParam().GetInfo());
    // One position alone is position 0; its item then sets position 0 again.
    const float last = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    for (int i = 0; i < n; ++i)
    {
        // Example: with n 5 the items sit at positions 0, 0.25, 0.5, 0.75 and 1.
        const float p = static_cast<float>(i) / last;
        scratchParam.SetValue(control.PositionToValue(p));
        auto* item = new Objects::CAction(nullptr, false);
        item->GetInfo().SetName(textViewer.GetValue());
        menu->AddAction(item, true);
    }
    // Rounds the position to an item index: position 0.6 with 5 items gives trunc(2.4 + 0.5),
    // which is 2.
    menu->SetItemChecked(static_cast<int>(std::trunc(static_cast<double>(control.GetPosition()) * (n - 1) + 0.5)), true);
    control.BeginEdit();
    Core::C2DPoint at = widget->GetAbsolutePosition();
    at.x += widget->GetSize().width;
    at = GUI::WidgetToScreen(*host, at);
    // On -1 the menu was dismissed and the parameter is unchanged; the edit is still ended.
    const int index = menu->Popup(host, at);
    if (index != -1)
        control.SetPosition(static_cast<float>(index) / last);
    control.EndEdit();
}

CSkinParamDropDownUserControl::CSkinParamDropDownUserControl(GUI::IMouseTarget* nextMouse,
                                                             GUI::IKeyboardTarget* nextKeyboard,
                                                             Controls::IParamControl& control)
    : CMouseTarget(nextMouse), CKeyboardTarget(nextKeyboard), control(control)
{}

bool CSkinParamDropDownUserControl::WantsKey(const GUI::IKeyEvent& event)
{
    if (event.GetKeyCode() == kKeyCharacter && (event.GetCharacter() == 'd' || event.GetCharacter() == 'D'))
        return true;
    return CKeyboardTarget::WantsKey(event);
}

void CSkinParamDropDownUserControl::OnKeyDown(const GUI::IKeyEvent& event)
{
    if (event.GetKeyCode() == kKeyCharacter && (event.GetCharacter() == 'd' || event.GetCharacter() == 'D'))
        control.ResetToDefault();
    CKeyboardTarget::OnKeyDown(event);
}

void CSkinParamDropDownUserControl::OnRightClick(const GUI::IMouseEvent& event)
{
    // Forwards first, then resets inside its own edit.
    CMouseTarget::OnRightClick(event);
    control.BeginEdit();
    control.ResetToDefault();
    control.EndEdit();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
