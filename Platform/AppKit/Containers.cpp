/*
 * Builds the tab-view, tab-item, clip-view and scroll-view classes, each keeping its data in a
 * per-object state found through ObjCStateOf. A tab view retains its items and shows only the
 * selected item's view, as a subview sized to its bounds. Each item points back, unretained, to
 * the tab view that lists it. A clip view moves its document subview so the clamped scroll point
 * sits at its origin. A scroll view owns one clip view that fills its frame and forwards document
 * calls and wheel deltas to it. Clip and scroll states check on each access that their document or
 * clip is still a subview.
 */
#include <algorithm>

#include "Platform/AppKit/ControlState.h"

namespace {

// Shorthand for the object's state as T, or null when it has none of that type.
template <class T>
T* S(id object)
{
    return ObjCStateOf<T>(object);
}

// Tab views ----------------------------------------------------------------------------------

class CTabItemState : public CObjCState
{
public:
    ~CTabItemState() override
    {
        objc_release(identifier);
        objc_release(view);
    }

    id identifier = nullptr;  // retained
    CStringSlot label;
    id view = nullptr;     // retained
    id tabView = nullptr;  // not retained: the tab view holds its items
};

class CTabViewState : public CViewState
{
public:
    ~CTabViewState() override
    {
        // Each item's back pointer is cleared before its reference is given up, so an item that
        // outlives the tab view does not point at it and can be added to another.
        for (id item : items)
        {
            if (CTabItemState* i = ObjCStateOf<CTabItemState>(item))
                i->tabView = nullptr;
            objc_release(item);
        }
    }

    std::vector<id> items;  // retained
    // Either an item listed in items or null; it holds no reference of its own.
    id selected = nullptr;
    id delegate = nullptr;  // not retained
};

id ItemInitWithIdentifier(id self, SEL, id identifier)
{
    if (CTabItemState* i = S<CTabItemState>(self))
        i->identifier = objc_retain(identifier);
    return self;
}

id ItemIdentifier(id self, SEL)
{
    CTabItemState* i = S<CTabItemState>(self);
    return i != nullptr ? i->identifier : nullptr;
}

void ItemSetLabel(id self, SEL, id label)
{
    if (CTabItemState* i = S<CTabItemState>(self))
        i->label.Set(label);
}

id ItemLabel(id self, SEL)
{
    CTabItemState* i = S<CTabItemState>(self);
    return i != nullptr ? i->label.Get() : nullptr;
}

void ItemSetView(id self, SEL, id view)
{
    CTabItemState* i = S<CTabItemState>(self);
    if (i == nullptr || i->view == view)
        return;
    objc_retain(view);
    objc_release(i->view);
    i->view = view;
}

id ItemView(id self, SEL)
{
    CTabItemState* i = S<CTabItemState>(self);
    return i != nullptr ? i->view : nullptr;
}

id ItemTabView(id self, SEL)
{
    CTabItemState* i = S<CTabItemState>(self);
    return i != nullptr ? i->tabView : nullptr;
}

const ObjCMethodEntry tabItemMethods[] = {
    {"initWithIdentifier:", ObjCImp(ItemInitWithIdentifier), "@@:@"},
    {"identifier", ObjCImp(ItemIdentifier), "@@:"},
    {"setLabel:", ObjCImp(ItemSetLabel), "v@:@"},
    {"label", ObjCImp(ItemLabel), "@@:"},
    {"setView:", ObjCImp(ItemSetView), "v@:@"},
    {"view", ObjCImp(ItemView), "@@:"},
    {"tabView", ObjCImp(ItemTabView), "@@:"},
};

CTabViewState* Tabs(id self)
{
    return S<CTabViewState>(self);
}

void SetDelegate(id self, SEL, id delegate)
{
    if (CTabViewState* t = Tabs(self))
        t->delegate = delegate;
}

id Delegate(id self, SEL)
{
    CTabViewState* t = Tabs(self);
    return t != nullptr ? t->delegate : nullptr;
}

NSInteger NumberOfItems(id self, SEL)
{
    CTabViewState* t = Tabs(self);
    return t != nullptr ? static_cast<NSInteger>(t->items.size()) : 0;
}

id ItemAtIndex(id self, SEL, NSInteger index)
{
    CTabViewState* t = Tabs(self);
    // Indexes out of range, including negative ones, give nil.
    if (t == nullptr || index < 0 || static_cast<size_t>(index) >= t->items.size())
        return nullptr;
    return t->items[index];
}

NSInteger IndexOfItem(id self, SEL, id item)
{
    CTabViewState* t = Tabs(self);
    // -1 means not found, and is also returned when self has no tab state.
    if (t == nullptr)
        return -1;
    auto found = std::find(t->items.begin(), t->items.end(), item);
    return found != t->items.end() ? static_cast<NSInteger>(found - t->items.begin()) : -1;
}

void SelectItem(id self, SEL, id item)
{
    CTabViewState* t = Tabs(self);
    // Reselecting the current item, or selecting an item not listed here, does nothing.
    if (t == nullptr || item == t->selected || std::find(t->items.begin(), t->items.end(), item) == t->items.end())
        return;
    // Self is held across the messages below, which run other code such as the delegate's, so it
    // stays alive until the end.
    objc_retain(self);
    if (CTabItemState* old = S<CTabItemState>(t->selected))
        ObjCSend(old->view, "removeFromSuperview");
    // The old item's view leaves before the new one's is added and sized to the bounds, so at most
    // one item's view is shown.
    t->selected = item;
    if (id view = S<CTabItemState>(item)->view)
    {
        ObjCSend(self, "addSubview:", view);
        ObjCSend(view, "setFrame:", ObjCSend<NSRect>(self, "bounds"));
    }
    id delegate = t->delegate;
    SEL told = sel_registerName("tabView:didSelectTabViewItem:");
    // The delegate hears of the change last, and only when it implements
    // tabView:didSelectTabViewItem:.
    if (delegate != nullptr && class_respondsToSelector(object_getClass(delegate), told))
        objc_msgSend<void, id, id>(delegate, told, self, item);
    objc_release(self);
}

void SelectItemAtIndex(id self, SEL selector, NSInteger index)
{
    // Indexes out of range are ignored through ItemAtIndex's nil.
    if (id item = ItemAtIndex(self, selector, index))
        SelectItem(self, selector, item);
}

id SelectedItem(id self, SEL)
{
    CTabViewState* t = Tabs(self);
    return t != nullptr ? t->selected : nullptr;
}

void AddItem(id self, SEL, id item)
{
    CTabViewState* t = Tabs(self);
    CTabItemState* i = S<CTabItemState>(item);
    // An item already in a tab view, including this one, is refused, so an item is listed at most
    // once; adding an item leaves the selection unchanged.
    if (t == nullptr || i == nullptr || i->tabView != nullptr)
        return;
    // Retained once it is listed: a listing that runs out of memory takes nothing.
    t->items.push_back(item);
    objc_retain(item);
    i->tabView = self;
}

void RemoveItem(id self, SEL selector, id item)
{
    CTabViewState* t = Tabs(self);
    if (t == nullptr)
        return;
    auto found = std::find(t->items.begin(), t->items.end(), item);
    if (found == t->items.end())
        return;
    objc_retain(self);
    // When the removed item is selected, its view leaves first and the selection is cleared. The
    // SelectItem call below then neither finds the item current nor removes its view again.
    // Selection moves to the first remaining item; e.g. removing selected B from A, B, C selects
    // A.
    const bool wasSelected = t->selected == item;
    if (wasSelected)
    {
        ObjCSend(S<CTabItemState>(item)->view, "removeFromSuperview");
        t->selected = nullptr;
    }
    t->items.erase(found);
    S<CTabItemState>(item)->tabView = nullptr;
    objc_release(item);
    if (wasSelected && !t->items.empty())
        SelectItem(self, selector, t->items.front());
    objc_release(self);
}

const ObjCMethodEntry tabViewMethods[] = {
    {"setDelegate:", ObjCImp(SetDelegate), "v@:@"},
    {"delegate", ObjCImp(Delegate), "@@:"},
    {"numberOfTabViewItems", ObjCImp(NumberOfItems), "q@:"},
    {"tabViewItemAtIndex:", ObjCImp(ItemAtIndex), "@@:q"},
    {"indexOfTabViewItem:", ObjCImp(IndexOfItem), "q@:@"},
    {"addTabViewItem:", ObjCImp(AddItem), "v@:@"},
    {"removeTabViewItem:", ObjCImp(RemoveItem), "v@:@"},
    {"selectTabViewItem:", ObjCImp(SelectItem), "v@:@"},
    {"selectTabViewItemAtIndex:", ObjCImp(SelectItemAtIndex), "v@:q"},
    {"selectedTabViewItem", ObjCImp(SelectedItem), "@@:"},
};

// Clip views ---------------------------------------------------------------------------------

class CClipState : public CViewState
{
public:
    // No reference of its own; Clip forgets it once it is no longer a subview.
    id document = nullptr;  // one of the subviews
    // The document point shown at the clip view's origin; PlaceDocument keeps it within the
    // document's extent.
    NSPoint scroll = {0, 0};
};

// The view is still a subview of the container: a view taken out elsewhere is forgotten.
id StillInside(CViewState* container, id& view)
{
    // A null container leaves the view untouched.
    if (container != nullptr && view != nullptr &&
        std::find(container->subviews.begin(), container->subviews.end(), view) == container->subviews.end())
        view = nullptr;
    return view;
}

CClipState* Clip(id self)
{
    CClipState* c = S<CClipState>(self);
    if (c != nullptr)
        StillInside(c, c->document);
    return c;
}

// Moves the document so that the scroll point is at the clip view's origin.
void PlaceDocument(id self)
{
    CClipState* c = Clip(self);
    if (c == nullptr || c->document == nullptr)
        return;
    const NSSize document = ObjCSend<NSRect>(c->document, "frame").size;
    // The largest scroll still keeps the document covering the view. E.g. a 300×500 document in a
    // 200×200 clip view gives maxX 100 and maxY 300, so a scroll of (150, -20) becomes (100, 0)
    // and the document's origin (-100, 0). A document smaller than the view pins the scroll at 0.
    const float maxX = std::max(0.0f, document.width - c->frame.size.width);
    const float maxY = std::max(0.0f, document.height - c->frame.size.height);
    c->scroll.x = std::min(std::max(c->scroll.x, 0.0f), maxX);
    c->scroll.y = std::min(std::max(c->scroll.y, 0.0f), maxY);
    ObjCSend(c->document, "setFrameOrigin:", NSMakePoint(-c->scroll.x, -c->scroll.y));
}

id ClipDocument(id self, SEL)
{
    CClipState* c = Clip(self);
    return c != nullptr ? c->document : nullptr;
}

void ClipSetDocument(id self, SEL, id document)
{
    CClipState* c = Clip(self);
    if (c == nullptr || c->document == document)
        return;
    id old = c->document;
    // The old document is forgotten before it is taken out of the subviews.
    c->document = nullptr;
    ObjCSend(old, "removeFromSuperview");
    if (document != nullptr)
        ObjCSend(self, "addSubview:", document);
    // The state is found again after the messages, and the new document is recorded only now that
    // it is a subview, since Clip forgets any document that is not one.
    if ((c = Clip(self)) == nullptr)
        return;
    c->document = document;
    // A new document starts scrolled to its origin.
    c->scroll = NSMakePoint(0, 0);
    PlaceDocument(self);
}

void ClipScrollToPoint(id self, SEL, NSPoint point)
{
    if (CClipState* c = Clip(self))
    {
        // Any point is accepted; PlaceDocument clamps it.
        c->scroll = point;
        PlaceDocument(self);
    }
}

NSRect ClipVisibleRect(id self, SEL)
{
    CClipState* c = Clip(self);
    // The visible part in document coordinates: its origin is the scroll point and its size is the
    // clip view's.
    return c != nullptr ? NSRect{c->scroll, c->frame.size} : NSRect{};
}

// Geometry structs are encoded with float fields, matching the float NSPoint and NSSize used here.
const ObjCMethodEntry clipMethods[] = {
    {"documentView", ObjCImp(ClipDocument), "@@:"},
    {"setDocumentView:", ObjCImp(ClipSetDocument), "v@:@"},
    {"scrollToPoint:", ObjCImp(ClipScrollToPoint), "v@:{_NSPoint=ff}"},
    {"documentVisibleRect", ObjCImp(ClipVisibleRect), "{_NSRect={_NSPoint=ff}{_NSSize=ff}}@:"},
};

// Scroll views -------------------------------------------------------------------------------

class CScrollState : public CViewState
{
public:
    // Made by initWithFrame:, with no reference of its own; Scroll forgets it once it is no longer
    // a subview.
    id clip = nullptr;  // one of the subviews
    // The scroller flags are only stored and returned by their accessors.
    bool hasHorizontal = false;
    bool hasVertical = false;
    bool autohides = false;
    // Points scrolled per unit of wheel delta.
    float horizontalLine = 10;
    float verticalLine = 10;
};

CScrollState* Scroll(id self)
{
    CScrollState* s = S<CScrollState>(self);
    if (s != nullptr)
        StillInside(s, s->clip);
    return s;
}

void FillWithClip(id self)
{
    // Gives the clip view the scroll view's frame size, placed at (0, 0).
    if (CScrollState* s = Scroll(self))
        ObjCSend(s->clip, "setFrame:", NSMakeRect(0, 0, s->frame.size.width, s->frame.size.height));
}

id ScrollInitWithFrame(id self, SEL selector, NSRect frame)
{
    // The superclass init runs first and may return another object, so the state is looked up on
    // what it returns.
    objc_super super{self, NSViewClass()};
    self = objc_msgSendSuper<id, NSRect>(&super, selector, frame);
    CScrollState* s = Scroll(self);
    if (s == nullptr)
        return self;
    id clip = ObjCSend<id>(objc_alloc(NSClipViewClass()), "initWithFrame:",
                           NSMakeRect(0, 0, frame.size.width, frame.size.height));
    ObjCSend(self, "addSubview:", clip);
    s->clip = clip;
    // The alloc's reference is given up once the clip is a subview of self.
    objc_release(clip);
    return self;
}

void ScrollSetFrameSize(id self, SEL selector, NSSize size)
{
    objc_super super{self, NSViewClass()};
    objc_msgSendSuper<void, NSSize>(&super, selector, size);
    // The clip follows the new size, and the document is clamped again, since a larger view lowers
    // the largest allowed scroll.
    FillWithClip(self);
    if (CScrollState* s = Scroll(self))
        PlaceDocument(s->clip);
}

id ScrollContentView(id self, SEL)
{
    CScrollState* s = Scroll(self);
    return s != nullptr ? s->clip : nullptr;
}

void ScrollSetContentView(id self, SEL, id clip)
{
    CScrollState* s = Scroll(self);
    // Views without clip state are refused, as is the current clip.
    if (s == nullptr || clip == s->clip || Clip(clip) == nullptr)
        return;
    // The document is held while it moves, since detaching it from the old clip may drop its last
    // other reference.
    id document = objc_retain(ObjCSend<id>(s->clip, "documentView"));
    ObjCSend(s->clip, "setDocumentView:", static_cast<id>(nullptr));
    ObjCSend(s->clip, "removeFromSuperview");
    ObjCSend(self, "addSubview:", clip);
    // The state is looked up again after addSubview:, and the clip is recorded only now that it is
    // a subview.
    if ((s = Scroll(self)) != nullptr)
    {
        s->clip = clip;
        FillWithClip(self);
        ObjCSend(clip, "setDocumentView:", document);
    }
    objc_release(document);
}

id ScrollDocument(id self, SEL)
{
    CScrollState* s = Scroll(self);
    // Document calls are forwarded to the clip view.
    return s != nullptr ? ObjCSend<id>(s->clip, "documentView") : nullptr;
}

void ScrollSetDocument(id self, SEL, id document)
{
    if (CScrollState* s = Scroll(self))
        ObjCSend(s->clip, "setDocumentView:", document);
}

template <bool CScrollState::*flag>
void SetFlag(id self, SEL, BOOL value)
{
    // The pointer-to-member parameter picks which flag this one function serves; the BOOL is
    // stored as true or false.
    if (CScrollState* s = Scroll(self))
        s->*flag = value != NO;
}

template <bool CScrollState::*flag>
BOOL GetFlag(id self, SEL)
{
    CScrollState* s = Scroll(self);
    return s != nullptr && s->*flag ? YES : NO;
}

template <float CScrollState::*step>
void SetStep(id self, SEL, float value)
{
    if (CScrollState* s = Scroll(self))
        s->*step = value;
}

template <float CScrollState::*step>
float GetStep(id self, SEL)
{
    CScrollState* s = Scroll(self);
    return s != nullptr ? s->*step : 0;
}

void ScrollWheel(id self, SEL, id event)
{
    CScrollState* s = Scroll(self);
    CClipState* c = s != nullptr ? Clip(s->clip) : nullptr;
    if (c == nullptr)
        return;
    // A positive delta moves towards the top (the document's start in a flipped clip view).
    const float up = ObjCSend<float>(event, "deltaY") * s->verticalLine;
    c->scroll.x -= ObjCSend<float>(event, "deltaX") * s->horizontalLine;
    c->scroll.y += ObjCSend<BOOL>(s->clip, "isFlipped") ? -up : up;
    PlaceDocument(s->clip);
}

const ObjCMethodEntry scrollMethods[] = {
    {"initWithFrame:", ObjCImp(ScrollInitWithFrame), "@@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}"},
    {"setFrameSize:", ObjCImp(ScrollSetFrameSize), "v@:{_NSSize=ff}"},
    {"contentView", ObjCImp(ScrollContentView), "@@:"},
    {"setContentView:", ObjCImp(ScrollSetContentView), "v@:@"},
    {"documentView", ObjCImp(ScrollDocument), "@@:"},
    {"setDocumentView:", ObjCImp(ScrollSetDocument), "v@:@"},
    {"setHasHorizontalScroller:", ObjCImp(SetFlag<&CScrollState::hasHorizontal>), "v@:c"},
    {"hasHorizontalScroller", ObjCImp(GetFlag<&CScrollState::hasHorizontal>), "c@:"},
    {"setHasVerticalScroller:", ObjCImp(SetFlag<&CScrollState::hasVertical>), "v@:c"},
    {"hasVerticalScroller", ObjCImp(GetFlag<&CScrollState::hasVertical>), "c@:"},
    {"setAutohidesScrollers:", ObjCImp(SetFlag<&CScrollState::autohides>), "v@:c"},
    {"autohidesScrollers", ObjCImp(GetFlag<&CScrollState::autohides>), "c@:"},
    {"setHorizontalLineScroll:", ObjCImp(SetStep<&CScrollState::horizontalLine>), "v@:f"},
    {"horizontalLineScroll", ObjCImp(GetStep<&CScrollState::horizontalLine>), "f@:"},
    {"setVerticalLineScroll:", ObjCImp(SetStep<&CScrollState::verticalLine>), "v@:f"},
    {"verticalLineScroll", ObjCImp(GetStep<&CScrollState::verticalLine>), "f@:"},
    {"scrollWheel:", ObjCImp(ScrollWheel), "v@:@"},
};

}  // namespace

Class NSTabViewItemClass()
{
    // Each getter builds its class once, on first call, through its function-local static.
    static Class cls = MakeBuiltin<CTabItemState>("NSTabViewItem", NSObjectClass(), tabItemMethods);
    return cls;
}

Class NSTabViewClass()
{
    static Class cls = MakeBuiltin<CTabViewState>("NSTabView", NSViewClass(), tabViewMethods);
    return cls;
}

Class NSClipViewClass()
{
    static Class cls = MakeBuiltin<CClipState>("NSClipView", NSViewClass(), clipMethods);
    return cls;
}

Class NSScrollViewClass()
{
    static Class cls = MakeBuiltin<CScrollState>("NSScrollView", NSViewClass(), scrollMethods);
    return cls;
}
