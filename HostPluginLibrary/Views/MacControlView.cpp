/*
 * Wraps a Control Manager control in a view. The control is made when a port is bound and disposed
 * of when the port is cleared; the view draws it as its contents and tracks it on clicks.
 * Subclasses choose the definition through GetProcID, or build the control from a 'CNTL' resource
 * by overriding CreateControl.
 */
#include "HostPluginLibrary/Views/MacControlView.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/BundleResourceScope.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

CMacControlView::~CMacControlView()
{
    if (control)
    {
        DisposeControl(control);
    }
}

int16_t CMacControlView::GetProcID()
{
    throw CDAEError(kHostConditionFailed);
}

ControlRef CMacControlView::CreateControl()
{
    Str255 pascal;
    // A Pascal string is a length byte followed by the characters; SetTitle caps the title at 255,
    // so it fits in a Str255.
    pascal[0] = static_cast<unsigned char>(title.size());
    title.copy(reinterpret_cast<char*>(pascal + 1), title.size());
    Rect bounds = GetRect();
    // Created invisible, with this view as the reference constant; the first draw shows it.
    return NewControl(GetWindowFromPort(GetPort()), &bounds, pascal, false, value, minimum, maximum, GetProcID(),
                      reinterpret_cast<intptr_t>(this));
}

void CMacControlView::SetPort(GrafPtr newPort)
{
    // The control is disposed of before the base call clears the port.
    if (!newPort && control)
    {
        DisposeControl(control);
        control = nullptr;
    }
    CCustomView::SetPort(newPort);
    // Created after the base call, so CreateControl's GetPort sees the new port; a null control
    // throws.
    if (newPort && !control)
    {
        control = CreateControl();
        ThrowIfNull(control);
        firstDraw = true;
    }
}

void CMacControlView::Offset(int16_t dh, int16_t dv)
{
    CCustomView::Offset(dh, dv);
    if (control)
    {
        Rect bounds = GetRect();
        // Keeps the control at the view's new top-left.
        MoveControl(control, bounds.left, bounds.top);
    }
}

void CMacControlView::DrawContents(const Rect*)
{
    if (!control)
    {
        return;
    }
    // The first draw shows the invisible control; later draws redraw it.
    if (firstDraw)
    {
        firstDraw = false;
        ShowControl(control);
    }
    else
    {
        Draw1Control(control);
    }
}

void CMacControlView::Click(const EventRecord* event)
{
    if (control && event)
    {
        TrackControl(control, event->where, nullptr);
    }
}

void CMacControlView::ReadDescription(CDescriptionReader& reader)
{
    CCustomView::ReadDescription(reader);
    const SParseNode* node = Expect(reader.NextGroup(), kNodeString);
    std::string newTitle = StringOf(node);
    // After the title come exactly three integers: minimum, maximum and current value.
    const SParseNode* low = Expect(node->next, kNodeInteger);
    const SParseNode* high = Expect(low->next, kNodeInteger);
    const SParseNode* current = Expect(high->next, kNodeInteger);
    ThrowIfFalse(current->next == nullptr);
    SetTitle(newTitle);
    SetControlRange(static_cast<int16_t>(low->value), static_cast<int16_t>(high->value),
                    static_cast<int16_t>(current->value));
}

ControlRef CResControlView::CreateControl()
{
    // Throws when no resource id was set.
    ThrowIfFalse(resID != -1);
    ControlRef made = nullptr;
    {
        CBundleResourceScope scope;
        made = GetNewControl(resID, GetWindowFromPort(GetPort()));
    }
    ThrowIfNull(made);
    // Whatever rectangle the resource holds, the control lands on the view's top-left and the
    // view takes the control's size.
    Rect bounds = GetRect();
    // Whatever rectangle the 'CNTL' holds, the control is moved to the view's top-left, and the
    // view then takes the control's bounds.
    MoveControl(made, bounds.left, bounds.top);
    GetControlBounds(made, &bounds);
    SetBounds(&bounds);
    return made;
}
