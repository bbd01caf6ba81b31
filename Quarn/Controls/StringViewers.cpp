/*
 * Widgets that show a string's text through a text drawer: one only views it, the other is edited
 * by mouse. Each connects its drawer as its graphics on construction and disconnects it on
 * destruction. The editable viewer's mouse target opens the fine-edit panel on a single or a
 * double click, according to its flag, and resets the string to its default on a right press.
 */
#include "Quarn/Controls/StringViewers.h"

#include "Quarn/Controls/FineEditDialogs.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

CGUIStringViewer::CGUIStringViewer(IViewedString& string, bool transparent) : viewer(string), drawer(viewer)
{
    drawer.SetTransparent(transparent);
    ConnectGraphics();
}

CGUIStringViewer::~CGUIStringViewer()
{
    DisconnectGraphics();
}

CGUIStringEditableViewer::CGUIStringEditableViewer(IEditedString& string, bool transparent)
    : control(string), drawer(control), mouseEvents(*this, CLightWidget::GetOwnMouseTarget())
{
    drawer.SetTransparent(transparent);
    SetMouseSensitive(true);
    ConnectGraphics();
}

CGUIStringEditableViewer::~CGUIStringEditableViewer()
{
    DisconnectGraphics();
}

CGUIStringEditableViewer::CMouseEvents::CMouseEvents(CGUIStringEditableViewer& owner, GUI::IMouseTarget* next)
    : CMouseTarget(next), widget(owner), editOnSingleClick(true)
{}

// The panel goes before the control it edits.
CGUIStringEditableViewer::CMouseEvents::~CMouseEvents() {}

void CGUIStringEditableViewer::CMouseEvents::OnLeftClick(const GUI::IMouseEvent& event)
{
    // Only one of the two click handlers opens the panel, chosen by the flag.
    if (editOnSingleClick)
        OpenStringFineEditDialog(dialog, widget.control, widget, event.GetPosition());
    CMouseTarget::OnLeftClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnLeftDoubleClick(const GUI::IMouseEvent& event)
{
    if (!editOnSingleClick)
        OpenStringFineEditDialog(dialog, widget.control, widget, event.GetPosition());
    CMouseTarget::OnLeftDoubleClick(event);
}

void CGUIStringEditableViewer::CMouseEvents::OnRightButtonDown(const GUI::IMouseEvent&)
{
    // Back to the description's default text, as one edit; the press goes no further.
    Controls::CStringControl& control = widget.control;
    // Begin and end bracket the reset, so it counts as a single edit.
    control.BeginEdit();
    control.SetText(control.GetInfo().GetDefault());
    control.EndEdit();
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
