/*
 * Keeps a tree of view rectangles: each view holds its parent, its first subview and its next
 * sibling, so children form a singly linked list in insertion order, and a parent deletes its
 * whole subtree. Mouse and key events enter at a view that holds the keyboard focus in focusView.
 * DoMouseDown picks the deepest enabled view under the point and may give it the focus. DoKeyDown
 * sends Enter, Tab, Return and Escape to the focused view's editing hooks and any other key to its
 * HandleKey. Port binding, activation, offsets, attach and detach walk the subtree recursively.
 */
#include "HostPluginLibrary/PlugInView.h"

#include <cstring>

#include "HostPluginLibrary/DAEError.h"

namespace {

// Edges count as inside, so a rectangle equal to the outer one is enclosed.
bool Encloses(const Rect& outer, const Rect& inner)
{
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

// Half-open: for bounds {0,0,10,10}, (9,9) is inside and (10,10) is not.
bool Contains(const Rect& rect, Point where)
{
    return where.v >= rect.top && where.v < rect.bottom && where.h >= rect.left && where.h < rect.right;
}

// Bit 9 of the event modifiers, read as Shift when Tab reverses direction.
const uint16_t kShiftKey = 1 << 9;

}  // namespace

CPlugInView::CPlugInView() = default;

// RemoveSubview moves firstSubview on to the next child, so the loop ends once every child is
// unlinked and deleted, each deleting its own subtree.
CPlugInView::~CPlugInView()
{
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

// With nest, the view sinks into the first direct subview that encloses it, recursively; otherwise
// it is appended after the last child, which fixes its Tab order.
void CPlugInView::AddSubview(CPlugInView* view, bool nest)
{
    if (!view)
    {
        return;
    }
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
    view->SetParent(this);
    view->nextSibling = nullptr;
}

void CPlugInView::AddSibling(CPlugInView* view)
{
    // Refusing the view itself keeps the sibling list from looping onto itself.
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

// Among overlapping children, the earliest in the list wins, and a child's area outside this
// view's bounds is never reached.
CPlugInView* CPlugInView::FindSubviewAt(Point where)
{
    if (!Contains(bounds, where))
    {
        return nullptr;
    }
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

// The focus is cleared before recursing so the nested SetPort(nullptr) calls cannot end the same
// edit again. The focused view loses its port before EndEdit runs.
void CPlugInView::SetPort(GrafPtr newPort)
{
    port = newPort;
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
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        sub->SetPort(newPort);
    }
}

// A hidden view is parked 0x4000 to the right: left 100 becomes 16484 on Hide, and Show brings it
// back to 100. A left edge of 8192 or more counts as hidden.
void CPlugInView::Show()
{
    if (bounds.left >= 8192)
    {
        MoveBy(-0x4000, 0);
    }
}

void CPlugInView::Hide()
{
    if (bounds.left <= 8191)
    {
        MoveBy(0x4000, 0);
    }
}

// Reports the key as unhandled, so DoKeyDown's result stays false.
void CPlugInView::HandleKey(int16_t, bool* handled)
{
    if (handled)
    {
        *handled = false;
    }
}

void CPlugInView::DoKeyDown(const EventRecord* event, bool* handled)
{
    // With no handled pointer, results are written to a local instead.
    bool dummy = false;
    bool& result = handled ? *handled : dummy;
    ThrowIfNull(port);
    result = false;
    if (!focusView || !event)
    {
        return;
    }
    CPlugInView* focus = focusView;
    int16_t character = static_cast<int16_t>(event->message & 0xFF);
    switch (character)
    {
    // Enter (3) commits the edit and reopens editing on the same view.
    case 3:
        focus->EndEdit(true);
        focus->BeginEdit();
        result = true;
        break;
    // Tab (9) commits, then moves the focus among the focused view's siblings. If none qualifies,
    // or the focus has no parent, the focus is cleared.
    case 9:
    {
        focus->EndEdit(true);
        result = true;
        CPlugInView* owner = focus->parent;
        CPlugInView* candidate = nullptr;
        if (owner)
        {
            auto eligible = [focus](CPlugInView* view) {
                return view != focus && view->WantsFocus() && view->IsEnabled();
            };
            if (event->modifiers & kShiftKey)
            {
                // The nearest eligible sibling before the focus, else the last one after it.
                CPlugInView* before = nullptr;
                CPlugInView* after = nullptr;
                bool passed = false;
                for (CPlugInView* view = owner->firstSubview; view; view = view->nextSibling)
                {
                    if (view == focus)
                    {
                        passed = true;
                    }
                    else if (eligible(view))
                    {
                        (passed ? after : before) = view;
                    }
                }
                // For siblings A, B, focus, C, D, all eligible, Shift-Tab picks B. When the focus
                // comes first, it picks D.
                candidate = before ? before : after;
            }
            else
            {
                // Forward: the first eligible sibling after the focus, else wrapping from the
                // list's start up to the focus. For A, focus, C with C disabled, this picks A.
                for (CPlugInView* view = focus->nextSibling; view && !candidate; view = view->nextSibling)
                {
                    candidate = eligible(view) ? view : nullptr;
                }
                for (CPlugInView* view = owner->firstSubview; view != focus && view && !candidate;
                     view = view->nextSibling)
                {
                    candidate = eligible(view) ? view : nullptr;
                }
            }
        }
        focusView = candidate;
        if (candidate)
        {
            candidate->BeginEdit();
        }
        break;
    }
    // Return (13) commits and drops the focus. Escape (27) discards and drops it.
    case 13:
        focus->EndEdit(true);
        focusView = nullptr;
        result = true;
        break;
    case 27:
        focus->EndEdit(false);
        focusView = nullptr;
        result = true;
        break;
    default:
        focus->HandleKey(character, &result);
        break;
    }
}

void CPlugInView::DoMouseDown(const EventRecord* event)
{
    ThrowIfNull(port);
    if (!event)
    {
        return;
    }
    CPlugInView* target = FindSubviewAt(event->where);
    // A click on a disabled view goes to its nearest enabled ancestor, or to nobody.
    while (target && !target->IsEnabled())
    {
        target = target->parent;
    }
    if (focusView && focusView != target)
    {
        focusView->EndEdit(false);
        focusView = nullptr;
    }
    if (target)
    {
        // The focus is only recorded here; BeginEdit is not called on a click.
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
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        sub->Idle(value);
    }
}

void CPlugInView::SetHighlight(bool on)
{
    // Redraws only when the state changes.
    if (highlighted != on)
    {
        highlighted = on;
        Update(nullptr);
    }
}

// The whole subtree shifts by the same delta, with coordinates kept to 16 bits.
void CPlugInView::Offset(int16_t dh, int16_t dv)
{
    bounds.left = static_cast<int16_t>(bounds.left + dh);
    bounds.right = static_cast<int16_t>(bounds.right + dh);
    bounds.top = static_cast<int16_t>(bounds.top + dv);
    bounds.bottom = static_cast<int16_t>(bounds.bottom + dv);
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

// Control views ask up the tree; the root answers false.
bool CPlugInView::IsControlHighlighted() const
{
    return parent ? parent->IsControlHighlighted() : false;
}

void CPlugInView::GetControlHighlight(int16_t* colour, int16_t* extra, char* text) const
{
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
    // Only a root view starts the Attach walk over its subtree.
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

// After removal the caller owns the view, because this view's destructor no longer reaches it.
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
    // A removed focus view must not stay reachable through focusView.
    if (focusView == view)
    {
        focusView = nullptr;
    }
    view->nextSibling = nullptr;
    view->SetParent(nullptr);
}

// A direct child with the id wins over deeper matches found later.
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
    for (CPlugInView* sub = firstSubview; sub; sub = sub->nextSibling)
    {
        if (CPlugInView* found = sub->FindView(wanted))
        {
            return found;
        }
    }
    return nullptr;
}

void CPlugInView::MoveTo(int16_t h, int16_t v)
{
    // For bounds left 10, top 20, MoveTo(50, 20) becomes MoveBy(40, 0).
    MoveBy(static_cast<int16_t>(h - bounds.left), static_cast<int16_t>(v - bounds.top));
}

void CPlugInView::MoveBy(int16_t dh, int16_t dv)
{
    // Nothing is drawn on this layer, so there is nothing to invalidate around the move.
    if (dh != 0 || dv != 0)
    {
        Offset(dh, dv);
    }
}
