/*
 * Implements the view tree: subviews hang in singly linked sibling lists under a parent. Key,
 * mouse and idle input enter at a view and go down to the deepest enabled subview or to the view
 * being edited. Drawing runs inside BeginFocus/EndFocus, mostly through CViewFocus, which saves
 * and restores the port, origin and clip on a four-slot stack per view. A file-local SViewSystem
 * holds state shared by every view: the port's background pattern saved by PushBackground, and the
 * obscuring rectangle with the redraws skipped under it, which SetObscuringRect replays once it is
 * cleared. Moving a view offsets its whole subtree, then invalidates or redraws the old and the
 * new place.
 */
#include "HostPluginLibrary/Views/PlugInView.h"

#include <algorithm>
#include <cstring>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"

namespace {

// True when inner lies wholly inside outer, shared edges included, so an equal rectangle counts as
// enclosed.
bool Encloses(const Rect& outer, const Rect& inner)
{
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

// Half-open test: the top and left edges belong to the rectangle, the bottom and right do not. A
// rectangle {0,0,10,10} contains (9,9) but not (10,10).
bool Contains(const Rect& rect, Point where)
{
    return where.v >= rect.top && where.v < rect.bottom && where.h >= rect.left && where.h < rect.right;
}

// The shift bit of an EventRecord's modifiers field.
const uint16_t kShiftKey = 1 << 9;
const RGBColor kHighlightColor = {0x0000, 0x6666, 0xFFFF};

// The process-wide drawing state of the views; the host's user-interface thread only.
struct SDeferredRedraw
{
    CPlugInView* view;
    Rect area;
};

// A single instance serves every view. deferred holds at most 128 entries and at most one per
// view, because BeginFocus merges a second skip by the same view into its existing entry.
struct SViewSystem
{
    // Non-null only between a PushBackground that found a pattern and the next PopBackground.
    PixPatHandle savedBackPattern = nullptr;
    CGrafPtr obscuringPort = nullptr;
    Rect obscuringRect = {0, 0, 0, 0};  // global coordinates
    SDeferredRedraw deferred[128] = {};
    int deferredCount = 0;
};

SViewSystem& ViewSystem()
{
    // Function-local static, so it is created on first use.
    static SViewSystem system;
    return system;
}

// The intersection of two rectangles; SectRect yields an empty rectangle when they do not meet.
Rect Sect(const Rect& a, const Rect& b)
{
    Rect out;
    SectRect(&a, &b, &out);
    return out;
}

}  // namespace

void YieldToHost()
{
    if (CProcessGroup* group = GetProcessGroup())
    {
        group->YieldHostLock();
        return;
    }
    EventRecord event;
    // A zero mask matches no event, so nothing is consumed; the call only passes through the event
    // loop.
    EventAvail(0, &event);
}

CViewFocus::~CViewFocus()
{
    // EndFocus throws CDAEError when focusDepth is zero; catching it keeps the destructor from
    // throwing during unwinding.
    try
    {
        view.EndFocus();
    }
    catch (const CDAEError&)
    {
    }
}

CBackgroundScope::CBackgroundScope(CPlugInView& view, const RGBColor* colour) : view(view)
{
    ::GetBackColor(&saved);
    RGBColor back;
    if (colour)
    {
        back = *colour;
    }
    else
    {
        view.GetBackColor(&back);
    }
    RGBBackColor(&back);
    view.PushBackground();
}

CBackgroundScope::~CBackgroundScope()
{
    // Undoes the constructor in reverse order: the pattern first, then the colour.
    view.PopBackground();
    RGBBackColor(&saved);
}

CPlugInView::CPlugInView() = default;

CPlugInView::~CPlugInView()
{
    // A view that goes away must not be redrawn from the deferred list later.
    SViewSystem& system = ViewSystem();
    // Compacts the list in place, and the entries of other views keep their order.
    int kept = 0;
    for (int i = 0; i < system.deferredCount; ++i)
    {
        if (system.deferred[i].view != this)
        {
            system.deferred[kept++] = system.deferred[i];
        }
    }
    system.deferredCount = kept;
    // Ends every focus still open, restoring each saved port, origin and clip.
    while (focusDepth > 0)
    {
        EndFocus();
    }
    // RemoveSubview unlinks the first subview before it is deleted, so the loop moves on; each
    // deleted subview removes and deletes its own subtree the same way.
    while (firstSubview)
    {
        CPlugInView* view = firstSubview;
        RemoveSubview(view);
        delete view;
    }
}

void CPlugInView::Open()
{
    OpenRoot();
}

void CPlugInView::AddSubview(CPlugInView* view, bool nest)
{
    if (!view)
    {
        return;
    }
    // With nest, the view goes down into the first subview, in list order, whose bounds enclose
    // its own, and so on recursively. Without nest, or when no subview encloses it, it is appended
    // to this view's list.
    if (nest)
    {
        for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
        {
            if (Encloses(sub->bounds, view->bounds))
            {
                sub->AddSubview(view, true);
                return;
            }
        }
    }
    if (firstSubview)
    {
        firstSubview->AddSibling(view);
    }
    else
    {
        firstSubview = view;
    }
    // AddSibling has already set the parent to firstSubview's parent, which is this view; this
    // line also covers a view that becomes the first subview.
    view->SetParent(this);
    view->nextSibling = nullptr;
}

void CPlugInView::AddSibling(CPlugInView* view)
{
    // Adding a view as its own sibling is ignored; any other view is appended at the end of the
    // chain and given this view's parent.
    if (!view || view == this)
    {
        return;
    }
    view->SetParent(parent);
    CPlugInView* last = this;
    while (last->nextSibling)
    {
        last = last->nextSibling;
    }
    last->nextSibling = view;
    view->nextSibling = nullptr;
}

CPlugInView* CPlugInView::FindSubviewAt(Point where)
{
    if (!Contains(bounds, where))
    {
        return nullptr;
    }
    // The first subview in list order that contains the point wins, even where a later sibling
    // overlaps it. The recursion then looks for a deeper match and returns that subview itself
    // when none is found.
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        if (Contains(sub->bounds, where))
        {
            return sub->FindSubviewAt(where);
        }
    }
    return this;
}

void CPlugInView::Deactivate()
{
    active = false;
    // The whole subtree is deactivated; Activate below mirrors this.
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        sub->Deactivate();
    }
}

void CPlugInView::Activate()
{
    active = true;
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        sub->Activate();
    }
}

void CPlugInView::SetPort(GrafPtr newPort)
{
    port = newPort;
    if (newPort)
    {
        Rect portBounds;
        GetPortBounds(newPort, &portBounds);
        // Point is {v, h}: the port's top-left corner is recorded as the origin that BeginFocus
        // sets.
        portOrigin = Point{portBounds.top, portBounds.left};
    }
    // focusView is cleared before the focused view is called, so its own SetPort(nullptr) finds no
    // focus to end again. EndEdit(false) discards the edit.
    if (!newPort && focusView)
    {
        // Unbinding ends any editing in progress without accepting it.
        CPlugInView* focus = focusView;
        focusView = nullptr;
        if (focus != this)
        {
            focus->SetPort(nullptr);
        }
        focus->EndEdit(false);
    }
    // Every subview gets the same port, and with it its own origin.
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        sub->SetPort(newPort);
    }
}

void CPlugInView::Show()
{
    // A hidden view is parked 16384 pixels (0x4000) to the right, and a left edge of 8192 or more
    // counts as hidden. Show moves it back, so a left edge of 16400 becomes 16.
    if (bounds.left >= 8192)
    {
        MoveBy(-0x4000, 0);
    }
}

void CPlugInView::Hide()
{
    // A left edge of 8191 or less counts as shown, so hiding moves 20 to 16404. A second Hide does
    // nothing.
    if (bounds.left <= 8191)
    {
        MoveBy(0x4000, 0);
    }
}

void CPlugInView::HandleKey(int16_t, bool* handled)
{
    // By default no key is handled.
    if (handled)
    {
        *handled = false;
    }
}

void CPlugInView::DoKeyDown(const EventRecord* event, bool* handled)
{
    // Lets callers pass null for handled.
    bool dummy = false;
    bool& result = handled ? *handled : dummy;
    // The focus is on this view, not the editing one, and stays open through the whole dispatch,
    // EndEdit and BeginEdit included.
    CViewFocus focus(*this, nullptr);
    result = false;
    if (!focusView || !event)
    {
        return;
    }
    CPlugInView* editing = focusView;
    // The low byte of message is the character code.
    int16_t character = static_cast<int16_t>(event->message & 0xFF);
    switch (character)
    {
    // Code 3 commits the edit and starts editing the same view again.
    case 3:
        editing->EndEdit(true);
        editing->BeginEdit();
        result = true;
        break;
    // Tab commits the edit and moves the focus to another eligible sibling of the editing view. A
    // view with no parent loses the focus.
    case 9:
    {
        editing->EndEdit(true);
        result = true;
        CPlugInView* owner = editing->parent;
        CPlugInView* candidate = nullptr;
        if (owner)
        {
            auto eligible = [editing](CPlugInView* view) {
                return view != editing && view->WantsFocus() && view->IsEnabled();
            };
            // With siblings A, B, E, C, D, where E is being edited and all are eligible, before
            // ends as B and after as D, so the candidate is B. With nothing eligible before E, it
            // wraps to the last eligible view, D.
            if (event->modifiers & kShiftKey)
            {
                // The nearest eligible sibling before the focus, else the last one after it.
                CPlugInView* before = nullptr;
                CPlugInView* after = nullptr;
                bool passed = false;
                for (CPlugInView* view = owner->firstSubview; view; view = view->nextSibling)
                {
                    if (view == editing)
                    {
                        passed = true;
                    }
                    else if (eligible(view))
                    {
                        (passed ? after : before) = view;
                    }
                }
                candidate = before ? before : after;
            }
            else
            {
                // Forward tab takes the first eligible view after E. Failing that, it takes the
                // first eligible view from the start of the list up to E, so A, B, E gives A.
                for (CPlugInView* view = editing->nextSibling; view && !candidate; view = view->nextSibling)
                {
                    candidate = eligible(view) ? view : nullptr;
                }
                for (CPlugInView* view = owner->firstSubview; view != editing && view && !candidate;
                     view = view->nextSibling)
                {
                    candidate = eligible(view) ? view : nullptr;
                }
            }
        }
        // With no eligible sibling the focus is cleared, and the edit stays committed.
        focusView = candidate;
        if (candidate)
        {
            candidate->BeginEdit();
        }
        break;
    }
    // Return (13) commits and clears the focus; escape (27) below discards and clears it.
    case 13:
        editing->EndEdit(true);
        focusView = nullptr;
        result = true;
        break;
    case 27:
        editing->EndEdit(false);
        focusView = nullptr;
        result = true;
        break;
    default:
        // Other characters go to the editing view, which sets result.
        editing->HandleKey(character, &result);
        break;
    }
}

void CPlugInView::DoMouseDown(const EventRecord* event)
{
    CViewFocus focus(*this, nullptr);
    if (!event)
    {
        return;
    }
    // Null when the point lies outside this view.
    CPlugInView* target = FindSubviewAt(event->where);
    // A click on a disabled view goes to its nearest enabled ancestor, and the climb can go above
    // this view.
    while (target && !target->IsEnabled())
    {
        target = target->parent;
    }
    // Clicking anywhere other than the view being edited discards its edit, without committing it.
    if (focusView && focusView != target)
    {
        focusView->EndEdit(false);
        focusView = nullptr;
    }
    if (target)
    {
        // The focus is taken only while this view is active, but the click is delivered either
        // way.
        if (target->WantsFocus() && active)
        {
            focusView = target;
        }
        EventRecord copy = *event;
        target->Click(&copy);
    }
}

void CPlugInView::Idle(int32_t value)
{
    // Children first, then one yield, so without overrides a tree of n views yields n times per
    // call.
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        sub->Idle(value);
    }
    YieldToHost();
}

void CPlugInView::Click(const EventRecord* event)
{
    if (!event)
    {
        return;
    }
    // A draggable view shows the pressed look while its parent drags it; without a parent it only
    // flashes the highlight.
    if (draggable)
    {
        SetHighlight(true);
        if (parent)
        {
            parent->DragSubview(event, this);
        }
        SetHighlight(false);
    }
    else if (IsEnabled())
    {
        // A click whose message equals kMarkedClick is passed as marked, and TrackClick then
        // returns at once.
        TrackClick(event, event->message == kMarkedClick);
    }
}

void CPlugInView::TrackClick(const EventRecord* event, bool marked)
{
    // Returns at once unless the button is still down.
    if (!event || marked || !Button())
    {
        return;
    }
    while (StillDown())
    {
        Point mouse;
        GetMouse(&mouse);
        // The highlight follows whether the mouse, in the current port's local coordinates, lies
        // inside bounds. It is cleared on release wherever the mouse is.
        SetHighlight(PtInRect(mouse, &bounds) != 0);
        YieldToHost();
    }
    SetHighlight(false);
}

void CPlugInView::DragSubview(const EventRecord* event, CPlugInView* subview)
{
    if (!event || !subview)
    {
        return;
    }
    // The mouse may move only so far that the subview stays inside this view less its edge.
    Point last = event->where;
    const Rect& sub = subview->bounds;
    // The limits keep the grab offset. With bounds.left 0, sub.left 10 and the press at h 15, minH
    // is 0 + 1 + 5 = 6, which puts sub.left at 1.
    int minH = bounds.left + 1 + (last.h - sub.left);
    // With bounds.right 100, sub.right 30 and the press at h 15, maxH is 100 - 1 - 15 = 84, which
    // puts sub.right at 99.
    int maxH = bounds.right - 1 - (sub.right - last.h);
    int minV = bounds.top + 1 + (last.v - sub.top);
    int maxV = bounds.bottom - 1 - (sub.bottom - last.v);
    subview->dragging = true;
    while (StillDown())
    {
        Point mouse;
        GetMouse(&mouse);
        int h = mouse.h < minH ? minH : (mouse.h > maxH ? maxH : mouse.h);
        int v = mouse.v < minV ? minV : (mouse.v > maxV ? maxV : mouse.v);
        // A subview as wide as the view, or wider, gives minH > maxH, so it stays where it is on
        // that axis.
        if (minH > maxH)
        {
            h = last.h;
        }
        if (minV > maxV)
        {
            v = last.v;
        }
        // The subview moves only when the clamped position changes. last tracks the clamped
        // position, so each delta is exact and the moves add up to it.
        if (h != last.h || v != last.v)
        {
            subview->MoveAndRedraw(static_cast<int16_t>(h - last.h), static_cast<int16_t>(v - last.v));
            SubviewDragged(subview);
            last = Point{static_cast<int16_t>(v), static_cast<int16_t>(h)};
        }
        YieldToHost();
    }
    subview->dragging = false;
}

void CPlugInView::Draw(const Rect* area)
{
    if (!area)
    {
        return;
    }
    // Own contents first, then subviews in list order, so later siblings paint over earlier ones;
    // each one gets only its part of the area.
    DrawContents(area);
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        Rect part;
        if (SectRect(&sub->bounds, area, &part))
        {
            sub->Draw(&part);
        }
    }
}

void CPlugInView::Update(const Rect* area)
{
    // Nothing is drawn without a port.
    if (!port)
    {
        return;
    }
    Rect drawArea;
    GetVisibleRect(&drawArea);
    if (area)
    {
        drawArea = Sect(drawArea, *area);
    }
    // An empty area returns before any focus is opened.
    if (EmptyRect(&drawArea))
    {
        return;
    }
    CViewFocus focus(*this, &drawArea);
    Draw(&drawArea);
}

void CPlugInView::GetForeColor(RGBColor* out) const
{
    // While highlighted, the fixed highlight colour replaces foreColor.
    if (out)
    {
        *out = highlighted ? kHighlightColor : foreColor;
    }
}

void CPlugInView::GetBackColor(RGBColor* out) const
{
    // Only the root's backColor is returned; a subview's own backColor is ignored while it has a
    // parent.
    if (parent)
    {
        parent->GetBackColor(out);
    }
    else if (out)
    {
        *out = backColor;
    }
}

void CPlugInView::SetForeColor(const RGBColor* in)
{
    if (in)
    {
        foreColor = *in;
    }
}

void CPlugInView::SetBackColor(const RGBColor* in)
{
    if (in)
    {
        backColor = *in;
    }
}

PixPatHandle CPlugInView::GetBackPattern() const
{
    // The root returns null here, so unless a view up the chain overrides this, no view has a
    // pattern.
    return parent ? parent->GetBackPattern() : nullptr;
}

void CPlugInView::PushBackground()
{
    PixPatHandle pattern = GetBackPattern();
    // With no pattern the background is set to plain white and nothing is saved, so the matching
    // PopBackground restores nothing.
    if (!pattern)
    {
        Pattern white;
        BackPat(GetQDGlobalsWhite(&white));
        return;
    }
    SViewSystem& system = ViewSystem();
    // A second push before the pop keeps the pattern saved first, which is the port's own.
    if (!system.savedBackPattern)
    {
        system.savedBackPattern = NewPixPat();
        // Throws when the allocation fails.
        ThrowIfNull(system.savedBackPattern);
        GrafPtr current = nullptr;
        ::GetPort(&current);
        GetPortBackPixPat(current, system.savedBackPattern);
    }
    BackPixPat(pattern);
}

void CPlugInView::PopBackground()
{
    SViewSystem& system = ViewSystem();
    // Restores and frees the saved pattern. A second pop, or a pop after a push that found no
    // pattern, does nothing.
    if (system.savedBackPattern)
    {
        BackPixPat(system.savedBackPattern);
        DisposePixPat(system.savedBackPattern);
        system.savedBackPattern = nullptr;
    }
}

PixPatHandle CPlugInView::LoadPixPat(int16_t resourceID)
{
    // Get1Resource searches only the current resource file, so the check limits the result to that
    // file; the probe handle is released before GetPixPat loads the pattern.
    Handle resource = Get1Resource(FourCharCode("ppat"), resourceID);
    if (!resource)
    {
        return nullptr;
    }
    ReleaseResource(resource);
    return GetPixPat(resourceID);
}

void CPlugInView::EraseBackground(const Rect* area)
{
    // Only the root erases; subviews draw over what it erased.
    if (parent || !area)
    {
        return;
    }
    CBackgroundScope background(*this);
    // Erases area ∩ bounds with the view's back colour and pattern installed.
    Rect erase = Sect(*area, bounds);
    EraseRect(&erase);
}

void CPlugInView::DrawContents(const Rect* area)
{
    EraseBackground(area);
}

void CPlugInView::SetHighlight(bool on)
{
    // Redraws the whole view only when the state changes, so TrackClick's loop costs nothing while
    // the state holds.
    if (highlighted != on)
    {
        highlighted = on;
        Update(nullptr);
    }
}

void CPlugInView::Offset(int16_t dh, int16_t dv)
{
    bounds.left = static_cast<int16_t>(bounds.left + dh);
    bounds.right = static_cast<int16_t>(bounds.right + dh);
    bounds.top = static_cast<int16_t>(bounds.top + dv);
    bounds.bottom = static_cast<int16_t>(bounds.bottom + dv);
    // Subviews shift by the same amount, so they keep their place relative to this view.
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        sub->Offset(dh, dv);
    }
}

void CPlugInView::GetControlIndex(int32_t* out) const
{
    if (out)
    {
        *out = 0;
    }
}

bool CPlugInView::IsControlHighlighted() const
{
    return parent ? parent->IsControlHighlighted() : false;
}

void CPlugInView::GetControlHighlight(int16_t* colour, int16_t* extra, char* text) const
{
    // The root answers: extra and text are cleared, and colour is left untouched.
    if (parent)
    {
        parent->GetControlHighlight(colour, extra, text);
        return;
    }
    if (extra)
    {
        *extra = 0;
    }
    if (text)
    {
        text[0] = 0;
    }
}

void CPlugInView::OpenRoot()
{
    // Only a root starts the Attach walk, which reaches every view in the tree.
    if (!parent)
    {
        Attach();
    }
}

void CPlugInView::Attach()
{
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        sub->Attach();
    }
}

void CPlugInView::Detach()
{
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        sub->Detach();
    }
}

void CPlugInView::GetBounds(Rect* out) const
{
    if (out)
    {
        *out = bounds;
    }
}

void CPlugInView::SetBounds(const Rect* in)
{
    if (in)
    {
        bounds = *in;
    }
}

void CPlugInView::SetLimitRect(const Rect* in)
{
    if (in)
    {
        limit = *in;
    }
}

void CPlugInView::RemoveSubview(CPlugInView* view)
{
    if (!view)
    {
        return;
    }
    if (firstSubview == view)
    {
        firstSubview = view->nextSibling;
    }
    else
    {
        for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
        {
            if (sub->nextSibling == view)
            {
                sub->nextSibling = view->nextSibling;
                break;
            }
        }
    }
    // The focus is cleared without calling EndEdit.
    if (focusView == view)
    {
        focusView = nullptr;
    }
    view->nextSibling = nullptr;
    view->SetParent(nullptr);
}

CPlugInView* CPlugInView::FindView(uint32_t wanted) const
{
    if (wanted == kNoID || !firstSubview)
    {
        return nullptr;
    }
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        if (sub->id == wanted)
        {
            return sub;
        }
    }
    // Subtrees are searched only after every direct subview has been compared.
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        if (CPlugInView* found = sub->FindView(wanted))
        {
            return found;
        }
    }
    return nullptr;
}

void CPlugInView::GetVisibleRect(Rect* out) const
{
    if (!out)
    {
        return;
    }
    // limit defaults to ±32000, so by default this is bounds ∩ every ancestor's visible rectangle.
    Rect visible = Sect(limit, bounds);
    if (parent)
    {
        Rect outer;
        parent->GetVisibleRect(&outer);
        visible = Sect(visible, outer);
    }
    *out = visible;
}

void CPlugInView::BeginFocus(const Rect* clip)
{
    ThrowIfNull(port);
    // Checked before the region is allocated, so this throw leaks nothing.
    ThrowIfFalse(focusDepth < 4);
    RgnHandle savedClip = NewRgn();
    ThrowIfNull(savedClip);
    // focusDepth is raised only after the port, origin and clip are saved, so EndFocus always pops
    // a complete entry.
    SFocusEntry& entry = focusStack[focusDepth];
    ::GetPort(&entry.savedPort);
    ::SetPort(port);
    PenMode(patCopy);
    TextMode(patCopy);
    GetClip(savedClip);
    entry.savedClip = savedClip;
    Rect portBounds;
    GetPortBounds(port, &portBounds);
    entry.savedOrigin = Point{portBounds.top, portBounds.left};
    // Drawing uses the origin the port had when SetPort ran.
    SetOrigin(portOrigin.h, portOrigin.v);
    ++focusDepth;

    Rect area;
    GetVisibleRect(&area);
    if (clip)
    {
        area = Sect(area, *clip);
    }
    SViewSystem& system = ViewSystem();
    // Only views drawing into a port other than the obscuring one are clipped against it.
    if (system.obscuringPort && system.obscuringPort != port)
    {
        Point topLeft = {system.obscuringRect.top, system.obscuringRect.left};
        Point bottomRight = {system.obscuringRect.bottom, system.obscuringRect.right};
        // GlobalToLocal uses the current port, just set to this view's, so the rectangle becomes
        // local to it.
        GlobalToLocal(&topLeft);
        GlobalToLocal(&bottomRight);
        Rect obscured = {topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
        if (SectRect(&obscured, &area, nullptr))
        {
            RgnHandle visible = NewRgn();
            RgnHandle hidden = NewRgn();
            if (!visible || !hidden)
            {
                DisposeRgn(visible);
                DisposeRgn(hidden);
                // The focus just opened is ended before the throw, because a CViewFocus whose
                // constructor throws never runs its destructor.
                EndFocus();
                ThrowIfNull(nullptr);
            }
            RectRgn(visible, &area);
            RectRgn(hidden, &obscured);
            // The clip becomes the visible area minus the obscured rectangle.
            DiffRgn(visible, hidden, visible);
            SetClip(visible);
            DisposeRgn(visible);
            DisposeRgn(hidden);
            int found = 0;
            while (found < system.deferredCount && system.deferred[found].view != this)
            {
                ++found;
            }
            if (found < system.deferredCount)
            {
                // A later skipped draw by the same view widens its entry by union.
                UnionRect(&system.deferred[found].area, &area, &system.deferred[found].area);
            }
            else if (system.deferredCount < 128)
            {
                system.deferred[system.deferredCount++] = SDeferredRedraw{this, area};
            }
            else
            {
                // When the list is full, the focus is ended and CDAEError thrown.
                EndFocus();
                ThrowIfFalse(false);
            }
            // Returns with the reduced clip; ClipRect below would overwrite it.
            return;
        }
    }
    ClipRect(&area);
}

void CPlugInView::EndFocus()
{
    ThrowIfFalse(focusDepth > 0);
    SFocusEntry& entry = focusStack[--focusDepth];
    // Origin and clip are restored on the view's port before the previous port becomes current
    // again.
    SetOrigin(entry.savedOrigin.h, entry.savedOrigin.v);
    SetClip(entry.savedClip);
    DisposeRgn(entry.savedClip);
    entry.savedClip = nullptr;
    ::SetPort(entry.savedPort);
}

void CPlugInView::Invalidate()
{
    if (!port)
    {
        return;
    }
    // The focus makes bounds refer to the view's port and origin.
    CViewFocus focus(*this, nullptr);
    InvalWindowRect(GetWindowFromPort(port), &bounds);
}

void CPlugInView::MoveTo(int16_t h, int16_t v)
{
    // Converts the target into a delta, so a left edge of 10 moved to h 30 gives dh 20.
    MoveBy(static_cast<int16_t>(h - bounds.left), static_cast<int16_t>(v - bounds.top));
}

void CPlugInView::MoveBy(int16_t dh, int16_t dv)
{
    if (dh == 0 && dv == 0)
    {
        return;
    }
    // Invalidates the old place, shifts, then invalidates the new place; Invalidate does nothing
    // without a port.
    Invalidate();
    Offset(dh, dv);
    Invalidate();
}

void CPlugInView::MoveAndRedraw(int16_t dh, int16_t dv)
{
    if (!port)
    {
        // Without a port only the bounds move, and nothing is drawn.
        Offset(dh, dv);
        return;
    }
    if (dh == 0 && dv == 0)
    {
        return;
    }
    CViewFocus focus(*this, nullptr);
    Rect old = bounds;
    Offset(dh, dv);
    Update(nullptr);
    // The uncovered strips are redrawn from the root, so whatever lay beneath repaints.
    CPlugInView* root = this;
    while (root->parent)
    {
        root = root->parent;
    }
    // The strips of the old place that the new place does not cover, one per side at most.
    Rect pieces[4];
    int count = 0;
    // Moving {0,0,10,10} by dh 4 gives {0,4,10,14}, and only the left strip {0,0,10,4} is added. A
    // diagonal move adds two strips that overlap at a corner.
    if (old.top < bounds.top)
    {
        pieces[count++] = Rect{old.top, old.left, std::min(old.bottom, bounds.top), old.right};
    }
    if (old.bottom > bounds.bottom)
    {
        pieces[count++] = Rect{std::max(old.top, bounds.bottom), old.left, old.bottom, old.right};
    }
    if (old.left < bounds.left)
    {
        pieces[count++] = Rect{old.top, old.left, old.bottom, std::min(old.right, bounds.left)};
    }
    if (old.right > bounds.right)
    {
        pieces[count++] = Rect{old.top, std::max(old.left, bounds.right), old.bottom, old.right};
    }
    for (int i = 0; i < count; ++i)
    {
        root->Update(&pieces[i]);
    }
}

void CPlugInView::SetObscuringRect(CGrafPtr obscuringPort, const Rect* rect)
{
    SViewSystem& system = ViewSystem();
    system.obscuringPort = obscuringPort;
    // A null rect keeps the previous obscuring rectangle.
    if (rect)
    {
        Point topLeft = {rect->top, rect->left};
        Point bottomRight = {rect->bottom, rect->right};
        // LocalToGlobal uses the current port, so rect must be in that port's coordinates.
        LocalToGlobal(&topLeft);
        LocalToGlobal(&bottomRight);
        system.obscuringRect = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    }
    if (!obscuringPort)
    {
        // Redraw what was skipped, the latest first; the list is emptied before, so that a view
        // that draws again is not recorded again.
        SDeferredRedraw pending[128];
        int count = system.deferredCount;
        for (int i = 0; i < count; ++i)
        {
            pending[i] = system.deferred[i];
        }
        system.deferredCount = 0;
        for (int i = count - 1; i >= 0; --i)
        {
            // obscuringPort is now null, so BeginFocus takes its plain ClipRect path.
            pending[i].view->Update(&pending[i].area);
        }
    }
}

int CPlugInView::CountDeferredRedraws()
{
    return ViewSystem().deferredCount;
}
