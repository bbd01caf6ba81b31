/*
 * Hosts a tree of light widgets in one native view. The adapter hands the root's recursive drawer
 * to the view and keeps the root's size and enabled state in step with the view's in both
 * directions. It routes the view's mouse and keyboard input through CMouseRouter and
 * CKeyboardRouter to single light widgets. CInputManager holds the focused and captured widgets
 * that both routers read, and the mouse router keeps current, the widget the mouse is over. Any
 * handler may remove widgets or destroy the adapter, so each delivery registers a CRouteGuard that
 * ForgetWidget or the destructor clears, and the router checks it before going on.
 */
#include "Quarn/GUI/LightWidgetAdapter.h"

#include "Quarn/GUI/OSX/OSXNativeEvent.h"

namespace Quarn {
namespace GUI {

namespace {

// Clears a stored widget pointer when it is the leaving subtree or lies below it; a null pointer
// is left alone without a walk.
void ForgetIn(ILightWidget*& pointer, ILightWidget* subtree)
{
    if (pointer != nullptr && IsInLightWidgetSubtree(subtree, pointer))
        pointer = nullptr;
}

}  // namespace

// Pushes the guard on the adapter's intrusive stack; guards are locals destroyed in reverse order,
// so the destructor can pop by restoring next.
CLightWidgetAdapter::CRouteGuard::CRouteGuard(CLightWidgetAdapter& owner, ILightWidget* target)
    : adapter(&owner), widget(target), next(owner.guards)
{
    owner.guards = this;
}

CLightWidgetAdapter::CRouteGuard::~CRouteGuard()
{
    // A null adapter means it was destroyed during the delivery and already emptied its list, so
    // its memory must not be written.
    if (adapter != nullptr)
        adapter->guards = next;
}

// Function-try-block: if a member initializer or the body throws, the handler at the end deletes
// an owned root, and the exception then propagates on its own.
CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* rootWidget, bool owned)
try : CWidgetEventsTarget(CWidget::GetWidgetEventsTarget()), root(rootWidget, false), inputManager(*this),
      mouseRouter(*this), keyboardRouter(inputManager), sizeCommand(this, &CLightWidgetAdapter::OnRootSizeChanged),
      enableCommand(this, &CLightWidgetAdapter::OnRootEnabledChanged), guards(nullptr)
{
    SetDrawingMode(2);
    // Without a root the adapter is an empty view: Find returns null for every point and
    // GetGraphics returns null.
    if (rootWidget == nullptr)
        return;
    rootWidget->AttachToHost(this, &inputManager);
    try
    {
        rootWidget->GetEnabledChangedEvent().AddListener(enableCommand);
        if (Graphics::C2DGraphicsBase* drawer = rootWidget->GetGraphics())
            drawer->GetSizeChangedEvent().AddListener(sizeCommand);
        // The view starts with the root's size and enabled state; afterwards the two commands
        // carry root changes to the view, and OnSizeChanged and OnEnabledChanged carry view
        // changes back.
        SetSize(rootWidget->GetSize());
        SetEnabled(rootWidget->IsEnabled());
    }
    catch (...)
    {
        // No destructor runs: the root, deleted below when owned or else living on, points at no
        // member of this adapter and hears nothing from it.
        rootWidget->GetEnabledChangedEvent().RemoveListener(&enableCommand);
        if (Graphics::C2DGraphicsBase* drawer = rootWidget->GetGraphics())
            drawer->GetSizeChangedEvent().RemoveListener(&sizeCommand);
        rootWidget->AttachToHost(nullptr, nullptr);
        throw;
    }
    // Held unowned until the adapter is made, so that a construction that throws deletes an owned
    // root once, below, wherever it stopped.
    root.Set(rootWidget, owned);
}
catch (...)
{
    if (owned)
        delete rootWidget;
}

CLightWidgetAdapter::~CLightWidgetAdapter()
{
    // Events being routed stop where they are.
    for (CRouteGuard* g = guards; g != nullptr; g = g->next)
    {
        // Each guard's HostGone then reports true, so every routing frame still on the stack
        // returns without touching the freed adapter or its routers.
        g->adapter = nullptr;
        g->widget = nullptr;
    }
    guards = nullptr;
    if (ILightWidget* r = root.Get())
    {
        r->GetEnabledChangedEvent().RemoveListener(&enableCommand);
        if (Graphics::C2DGraphicsBase* drawer = r->GetGraphics())
            drawer->GetSizeChangedEvent().RemoveListener(&sizeCommand);
        // A root that outlives the adapter must not keep pointing at it.
        r->AttachToHost(nullptr, nullptr);
    }
    // Comes last, after the root is unhooked from both commands and detached from the adapter.
    root.Release();
}

Graphics::C2DGraphicsBase* CLightWidgetAdapter::GetGraphics()
{
    ILightWidget* r = root.Get();
    // The recursive drawer paints the root and its visible subtree into the view.
    return r != nullptr ? dynamic_cast<Graphics::C2DGraphicsBase*>(r->GetRecursiveGraphics()) : nullptr;
}

bool CLightWidgetAdapter::HitTestContent(const Core::C2DPoint& point)
{
    // The view's hit test succeeds only where some light widget would take the point; an
    // insensitive view takes none.
    return IsMouseSensitive() && FindWidgetAt(root.Get(), point) != nullptr;
}

void CLightWidgetAdapter::SetMouseSensitive(bool value)
{
    if (ILightWidget* r = root.Get())
        r->SetMouseSensitive(value);
    CWidgetRoot::SetMouseSensitive(value);
}

void CLightWidgetAdapter::SetCursor(const ICursor* value)
{
    // Only the root gets the cursor; GetCursor reports the cursor of the widget under the mouse,
    // which may be another one.
    if (ILightWidget* r = root.Get())
        r->SetCursor(value);
}

const ICursor* CLightWidgetAdapter::GetCursor()
{
    return mouseRouter.current != nullptr ? mouseRouter.current->GetCursor() : nullptr;
}

void CLightWidgetAdapter::OnSizeChanged(const ISizeEvent& event)
{
    // The root's size is its drawer's, so the view's new size is given to the drawer.
    if (ILightWidget* r = root.Get())
        if (Graphics::C2DGraphicsBase* drawer = r->GetGraphics())
            drawer->SetSize(event.GetSize());
    CWidgetEventsTarget::OnSizeChanged(event);
}

void CLightWidgetAdapter::OnEnabledChanged(const IEnableEvent& event)
{
    if (ILightWidget* r = root.Get())
        r->SetEnabled(event.IsEnabled());
    CWidgetEventsTarget::OnEnabledChanged(event);
}

void CLightWidgetAdapter::OnRootSizeChanged()
{
    if (ILightWidget* r = root.Get())
        SetSize(r->GetSize());
}

void CLightWidgetAdapter::OnRootEnabledChanged()
{
    if (ILightWidget* r = root.Get())
        SetEnabled(r->IsEnabled());
}

ILightWidget* CLightWidgetAdapter::FindWidgetAt(ILightWidget* widget, const Core::C2DPoint& p)
{
    if (widget == nullptr || !widget->IsShown())
        return nullptr;
    std::unique_ptr<Containers::IIterator<ILightWidget>> it(widget->NewChildIterator());
    // Walked from last to first because later children lie on top; the unique_ptr deletes the
    // iterator as the caller must.
    for (ILightWidget* child = it->Last(); child != nullptr; child = it->Previous())
    {
        if (!child->IsShown())
            continue;
        const Core::C2DPoint at = child->GetPosition();
        const Core::C2DSize size = child->GetSize();
        // The left and top borders are outside.
        const bool inside = p.x > at.x && p.x - at.x < size.width && p.y > at.y && p.y - at.y < size.height;
        if (!inside)
            continue;
        // The recursion works in the child's coordinates; a child whose subtree accepts nothing
        // lets the search go on to the siblings below it.
        if (ILightWidget* found = FindWidgetAt(child, p - at))
            return found;
    }
    // Enablement is tested only on the widget returned, not on its ancestors; the widget itself is
    // tried only after every child missed.
    if (widget->IsEnabled() && widget->IsMouseSensitive() && widget->HitTest(p))
        return widget;
    return nullptr;
}

// Input manager.

ILightWidget* CLightWidgetAdapter::CInputManager::SetFocus(ILightWidget* widget)
{
    // focused changes before any notification, so a nested SetFocus(nullptr) caused by the view
    // losing focus finds nothing left to notify.
    ILightWidget* previous = focused;
    focused = widget;
    // ForgetWidget clears either guard if a handler removes its widget; the destructor clears both
    // if a handler destroys the adapter.
    CRouteGuard wanted(host, widget);
    CRouteGuard before(host, previous);
    if (widget != previous && previous != nullptr)
    {
        Private::CDummyEvent lost;
        previous->GetKeyboardTarget()->OnFocusLost(lost);
        if (wanted.HostGone())
            return nullptr;
    }
    // The newly focused widget may have gone during the old one's notification.
    ILightWidget* w = wanted.widget;
    ILightWidget* result = before.widget;
    const bool hostHasFocus = host.HasFocus();
    const bool want = w != nullptr;
    // Example: focus moves from A to B while the view is unfocused; A gets its loss above, the
    // view is asked to take focus, and B hears the gain only through
    // CKeyboardRouter::OnFocusGained.
    if (hostHasFocus != want)
    {
        // The platform reports the view's focus change, which reaches the focused widget.
        host.SetFocus(want);
        return wanted.HostGone() ? nullptr : before.widget;
    }
    // The view already has focus, so the widget is told directly; this also happens when the
    // widget was already focused.
    if (hostHasFocus && w != nullptr)
    {
        Private::CDummyEvent gained;
        w->GetKeyboardTarget()->OnFocusGained(gained);
    }
    // Null when the adapter went; otherwise the widget focused before, or null if it left the tree
    // meanwhile.
    return wanted.HostGone() ? nullptr : result;
}

void CLightWidgetAdapter::CInputManager::ForgetWidget(ILightWidget* widget)
{
    if (widget == nullptr)
        return;
    // Every stored pointer into the subtree is cleared: focus, capture, the widget under the mouse
    // and each guard of a delivery in progress, which then stops at its next check.
    ForgetIn(focused, widget);
    ForgetIn(captured, widget);
    ForgetIn(host.mouseRouter.current, widget);
    for (CRouteGuard* g = host.guards; g != nullptr; g = g->next)
        ForgetIn(g->widget, widget);
}

// Mouse router.

ILightWidget* CLightWidgetAdapter::CMouseRouter::Find(const IMouseEvent& e)
{
    return FindWidgetAt(Root(), e.GetPosition());
}

ILightWidget* CLightWidgetAdapter::CMouseRouter::CapturedOrFound(const IMouseEvent& e)
{
    ILightWidget* captured = adapter.inputManager.captured;
    return captured != nullptr ? captured : Find(e);
}

bool CLightWidgetAdapter::CMouseRouter::HitsAt(ILightWidget* widget, const IMouseEvent& e)
{
    // Example: a widget at (40,20) in the view is tested with the mouse at (45,25) as the point
    // (5,5).
    return widget->HitTest(e.GetPosition() - widget->GetAbsolutePosition());
}

template <class Call>
bool CLightWidgetAdapter::CMouseRouter::Route(CRouteGuard& guard, const IMouseEvent& e, const Call& call)
{
    // A lost guard means an earlier call in the same routing removed the widget or the adapter, so
    // nothing is sent.
    if (guard.Lost())
        return false;
    ILightWidget* w = guard.widget;
    Private::CTranslatedMouseEvent translated(e);
    // The shift by the widget's position in the view gives the target points in its own
    // coordinates, the same ones HitsAt uses.
    Core::C2DPoint offset = w->GetAbsolutePosition();
    translated.SetOffset(offset.Negate());
    call(*w->GetMouseTarget(), translated);
    // Checked after the call, because the handler may remove the widget or destroy the adapter.
    return !guard.Lost();
}

bool CLightWidgetAdapter::CMouseRouter::Deliver(CRouteGuard& guard, const IMouseEvent& e, Operation operation)
{
    return Route(guard, e, [operation](IMouseTarget& target, const IMouseEvent& translated) {
        (target.*operation)(translated);
    });
}

bool CLightWidgetAdapter::CMouseRouter::Leave(CRouteGuard& guard, const IMouseEvent& e)
{
    return Route(guard, e, [](IMouseTarget& target, const IMouseEvent& translated) { target.OnMouseLeave(translated); });
}

void CLightWidgetAdapter::CMouseRouter::ButtonDown(const IMouseEvent& e, Operation down)
{
    // The captured widget, else the one under the mouse, becomes captured; a press over nothing
    // sets the capture to null.
    ILightWidget* target = CapturedOrFound(e);
    adapter.inputManager.captured = target;
    if (target == nullptr)
        return;
    CRouteGuard guard(adapter, target);
    Deliver(guard, e, down);
}

void CLightWidgetAdapter::CMouseRouter::ButtonUp(const IMouseEvent& e, Operation up, Operation click)
{
    // Read before routing: a click is sent only when a capture existed at the release, which the
    // matching press set up.
    const bool wasCaptured = adapter.inputManager.captured != nullptr;
    ILightWidget* target = CapturedOrFound(e);
    CRouteGuard guard(adapter, target);
    if (target != nullptr)
    {
        // A click follows the release of a press on the same widget, wherever the mouse now is.
        if (Deliver(guard, e, up) && wasCaptured)
            Deliver(guard, e, click);
    }
    // Capture ends only when no button is still down, so with two buttons held the first release
    // keeps it; fields of a destroyed adapter are not written.
    if (!guard.HostGone() && !e.IsAnyButtonDown())
        adapter.inputManager.captured = nullptr;
}

void CLightWidgetAdapter::CMouseRouter::DoubleClick(const IMouseEvent& e, Operation operation)
{
    // Same target rule as a press, but the capture is left unchanged.
    ILightWidget* target = CapturedOrFound(e);
    if (target == nullptr)
        return;
    CRouteGuard guard(adapter, target);
    Deliver(guard, e, operation);
}

void CLightWidgetAdapter::CMouseRouter::OnMouseEnter(const IMouseEvent& e)
{
    // Cleared first so that a miss leaves no widget marked under the mouse; set before delivery so
    // the handler finds its widget recorded.
    current = nullptr;
    ILightWidget* target = Find(e);
    if (target == nullptr)
        return;
    CRouteGuard guard(adapter, target);
    current = target;
    Deliver(guard, e, &IMouseTarget::OnMouseEnter);
}

void CLightWidgetAdapter::CMouseRouter::OnMouseMove(const IMouseEvent& e)
{
    ILightWidget* captured = adapter.inputManager.captured;
    ILightWidget* target = captured != nullptr ? captured : Find(e);
    CRouteGuard guard(adapter, target);
    // The captured widget is left when the mouse goes off what it draws.
    if (target != nullptr && target == captured && target->IsMouseOver() && !HitsAt(target, e))
    {
        // A leave that failed only because the widget left the tree carries on, with target read
        // back from the guard as null.
        if (!Leave(guard, e))
        {
            if (guard.HostGone())
                return;
        }
        current = nullptr;
        target = guard.widget;
    }
    // A move within the same widget is a plain move; a move onto another widget first sends the
    // old one a leave.
    if (current != nullptr)
    {
        if (current == target)
        {
            Deliver(guard, e, &IMouseTarget::OnMouseMove);
            return;
        }
        CRouteGuard left(adapter, current);
        // OnMouseLeave takes a plain event, so it is built from the native event without
        // translation.
        Private::CEvent plain(&const_cast<IMouseEvent&>(e).GetNativeEvent());
        current->GetMouseTarget()->OnMouseLeave(plain);
        if (left.HostGone())
            return;
        current = nullptr;
        // Read back because the leave handler may have removed the target.
        target = guard.widget;
    }
    if (target == nullptr)
    {
        current = nullptr;
        return;
    }
    if (target == adapter.inputManager.captured && !HitsAt(target, e))
    {
        // Outside the captured widget it gets moves but no enter.
        Deliver(guard, e, &IMouseTarget::OnMouseMove);
        return;
    }
    // A widget newly under the mouse gets an enter, not a move, for this event.
    current = target;
    Deliver(guard, e, &IMouseTarget::OnMouseEnter);
}

void CLightWidgetAdapter::CMouseRouter::OnMouseLeave(const IEvent& e)
{
    if (current == nullptr)
        return;
    CRouteGuard guard(adapter, current);
    current->GetMouseTarget()->OnMouseLeave(e);
    // The router is a member of the adapter, so current is written only if the handler did not
    // destroy it.
    if (!guard.HostGone())
        current = nullptr;
}

void CLightWidgetAdapter::CMouseRouter::OnMouseDrag(const IMouseEvent& e)
{
    // Only the captured widget gets drags; without a capture the drag is dropped.
    ILightWidget* k = adapter.inputManager.captured;
    if (k == nullptr)
        return;
    CRouteGuard guard(adapter, k);
    // A drag back onto the captured widget enters it before the drag; a drag off it sends the
    // leave after the drag.
    if (current == nullptr && HitsAt(k, e))
    {
        current = k;
        if (!Deliver(guard, e, &IMouseTarget::OnMouseEnter))
            return;
    }
    if (!Deliver(guard, e, &IMouseTarget::OnMouseDrag))
        return;
    if (current != nullptr && k->IsMouseOver() && !HitsAt(k, e))
    {
        if (!Leave(guard, e) && guard.HostGone())
            return;
        current = nullptr;
    }
}

void CLightWidgetAdapter::CMouseRouter::OnMouseWheel(const IMouseWheelEvent& e)
{
    // The wheel goes untranslated to the focused widget, not to the one under the mouse.
    if (ILightWidget* focused = adapter.inputManager.focused)
        focused->GetMouseTarget()->OnMouseWheel(e);
}

void CLightWidgetAdapter::CMouseRouter::OnMousePosition(const IMouseEvent& e)
{
    ILightWidget* target = Find(e);
    if (target == nullptr)
        return;
    CRouteGuard guard(adapter, target);
    Deliver(guard, e, &IMouseTarget::OnMousePosition);
}

// Keyboard router.

void CLightWidgetAdapter::CKeyboardRouter::OnKeyDown(const IKeyEvent& e)
{
    // Keys go untranslated to the focused widget; without focus they are dropped and WantsKey
    // answers false.
    if (ILightWidget* focused = inputManager.focused)
        focused->GetKeyboardTarget()->OnKeyDown(e);
}

void CLightWidgetAdapter::CKeyboardRouter::OnKeyUp(const IKeyEvent& e)
{
    if (ILightWidget* focused = inputManager.focused)
        focused->GetKeyboardTarget()->OnKeyUp(e);
}

void CLightWidgetAdapter::CKeyboardRouter::OnOtherKeyEvent(const IKeyEvent& e)
{
    if (ILightWidget* focused = inputManager.focused)
        focused->GetKeyboardTarget()->OnOtherKeyEvent(e);
}

bool CLightWidgetAdapter::CKeyboardRouter::WantsKey(const IKeyEvent& e)
{
    ILightWidget* focused = inputManager.focused;
    return focused != nullptr && focused->GetKeyboardTarget()->WantsKey(e);
}

void CLightWidgetAdapter::CKeyboardRouter::OnFocusGained(const IEvent& e)
{
    // Completes a SetFocus made while the view lacked focus: the view's gain reaches the widget
    // already stored as focused.
    if (ILightWidget* focused = inputManager.focused)
        focused->GetKeyboardTarget()->OnFocusGained(e);
}

void CLightWidgetAdapter::CKeyboardRouter::OnFocusLost(const IEvent&)
{
    // The view's loss clears the light focus, and the focused widget hears it through SetFocus;
    // when the view regains focus, no widget is focused until SetFocus is called again.
    inputManager.SetFocus(nullptr);
}

}  // namespace GUI
}  // namespace Quarn
