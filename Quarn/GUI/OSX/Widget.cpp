/*
 * Base of the native widgets. For each widget class a run-time subclass of a Cocoa view is built,
 * whose added methods find the widget through instance variables and forward drawing, display,
 * opacity, window moves and first clicks to it. CreateView makes and installs the view, runs
 * OnCreated and then the frame and size steps, checking a life token wherever a handler may have
 * destroyed the widget. Native events are split into mouse buttons, keys, modifier flags, wheel
 * and tracking and routed to the widget's mouse and keyboard targets. OnDraw draws the graphics
 * straight into the view or through a cache bitmap in drawing mode 2, and DrawOffScreen renders
 * the view into a kept or fresh off-screen context.
 */
#include "Quarn/GUI/OSX/Widget.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <optional>

#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Simple2DRegion.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/WidgetAdapter.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace GUI {

namespace {

const char* const widgetMember = "m_GUIWidgetMember";
const NSUInteger alternateMask = 0x80000;
const NSUInteger shiftMask = 0x20000;

// The type string given with each class_addMethod must match the real signature of the function
// cast here.
template <class F>
IMP Imp(F function)
{
    return reinterpret_cast<IMP>(function);
}

CWidget* WidgetOf(id self)
{
    void* value = nullptr;
    object_getInstanceVariable(self, widgetMember, &value);
    CWidget* widget = static_cast<CWidget*>(value);
    // A view that lost its widget (Destroy while held elsewhere) keeps only a stale pointer here;
    // the base member is the one that is cleared.
    if (widget == nullptr || OSXNative::GetWidgetBase(self) != static_cast<CWidgetBase*>(widget))
        return nullptr;
    return widget;
}

// Only views bound to a widget draw here; an unbound view draws nothing, as the superclass's
// drawRect: is not called.
void DrawRectMethod(id self, SEL cmd, NSRect rect)
{
    if (CWidget* w = WidgetOf(self))
    {
        Private::COSXNativeDrawEvent event(self, cmd, rect);
        static std::atomic<bool> said(false);
        System::RunWithinMemory([&] { w->OnDraw(event); }, said, "Out of memory: a view was not drawn.");
    }
}

// The graphics state saved around a drawing, restored however the drawing ends.
class CGraphicsStateHold
{
public:
    // Saves on construction and restores on destruction, so every return of OnDraw, and an
    // exception, undoes the flip set up there.
    explicit CGraphicsStateHold(id context) : context(context) { ObjCSend(context, "saveGraphicsState"); }
    ~CGraphicsStateHold() { ObjCSend(context, "restoreGraphicsState"); }
    CGraphicsStateHold(const CGraphicsStateHold&) = delete;
    CGraphicsStateHold& operator=(const CGraphicsStateHold&) = delete;

private:
    id context;
};

// A display that reaches the first widget of a tree is one frame: every view below draws within
// it, whichever way the display came (the window's, or a view's own after an invalidation).
void DisplayMethod(id self, SEL cmd)
{
    CWidget* w = WidgetOf(self);
    objc_super super{self, class_getSuperclass(object_getClass(self))};
    if (w == nullptr)
    {
        objc_msgSendSuper(&super, cmd);
        return;
    }
    std::weak_ptr<int> alive = w->GetLifeToken();
    // Only the outermost display opens a frame: a nested one finds Current set and draws within
    // it; the opened frame lives until this method returns.
    std::optional<Graphics::CDrawFrame> opened;
    if (Graphics::CDrawFrame::Current() == nullptr)
        opened.emplace();
    objc_msgSendSuper(&super, cmd);
    // The widget hears of a stopped frame only if it survived the drawing; OnDrawFrameStopped
    // passes the notice on to each CWidget parent.
    if (Graphics::CDrawFrame::IsCurrentStopped() && !alive.expired())
        w->OnDrawFrameStopped();
}

BOOL IsOpaqueMethod(id self, SEL cmd)
{
    // Bound views answer from IsTransparent, so a widget below full opacity or with transparent
    // graphics is reported as not opaque.
    if (CWidget* w = WidgetOf(self))
        return w->IsTransparent() ? NO : YES;
    objc_super super{self, class_getSuperclass(object_getClass(self))};
    return objc_msgSendSuper<BOOL>(&super, cmd);
}

void ViewDidMoveToWindow(id self, SEL cmd)
{
    if (CWidget* w = WidgetOf(self))
    {
        // A view taken out of its window is often going (a widget's removal): what the widget's
        // targets do about it may run out of memory, and the removal goes on without it.
        Private::COSXNativeEvent event(self, cmd);
        static std::atomic<bool> said(false);
        System::RunWithinMemory([&] { w->OnNativeWindowChanged(event); }, said,
                                "Out of memory: a view's move to another window was not told to all that watched it.");
        // The superclass's viewDidMoveToWindow runs only for views without a widget.
        return;
    }
    objc_super super{self, class_getSuperclass(object_getClass(self))};
    objc_msgSendSuper(&super, cmd);
}

// Whether the display under way draws into pixels of DrawOffScreen's.
thread_local bool drawingOffScreen = false;

// The pixels a load's off-screen frame draws into, kept for the next load of a window of the same
// size: made afresh for each load, their new pages cost the editor's open more than the frame
// drawn into them. The process keeps one, for windows of up to kKeptPixels pixels (the factory
// skin's has about 400,000); what was drawn into it is never read. A load on another thread
// meanwhile, or one nested in another's draw, has pixels of its own.
class COffScreenPixels
{
public:
    // 1 << 20 is 1,048,576 pixels: e.g. the pixels of a 1024x1024 window stay after a draw, those
    // of a 1025x1024 one are released.
    static constexpr size_t kKeptPixels = size_t(1) << 20;

    ~COffScreenPixels() { Drop(); }
    // Held while it is drawn into.
    std::mutex& GetMutex() { return mutex; }
    // Reused only at exactly the same size: e.g. a kept 800x500 context asked for 800x501 is
    // released and a new one made. A failed creation returns null, and DrawOffScreen then draws
    // nothing.
    CGContextRef Get(size_t width, size_t height)
    {
        if (context != nullptr && (width != this->width || height != this->height))
            Drop();
        if (context == nullptr)
        {
            context = CGWindowContextCreate(width, height);
            this->width = width;
            this->height = height;
        }
        return context;
    }
    // After a draw: the pixels of a larger window go at once.
    void Done()
    {
        if (width * height > kKeptPixels)
            Drop();
    }

private:
    void Drop()
    {
        if (context != nullptr)
            CGContextRelease(context);
        context = nullptr;
    }

    std::mutex mutex;
    CGContextRef context = nullptr;
    size_t width = 0;
    size_t height = 0;
};

// A function-local static: made on first use, and its destructor releases any kept context at
// process exit.
COffScreenPixels& OffScreenPixels()
{
    static COffScreenPixels pixels;
    return pixels;
}

// Any view bound to a widget base accepts the click that activates its window, so that first click
// reaches the widget.
BOOL AcceptsFirstMouse(id self, SEL, id)
{
    return OSXNative::GetWidgetBase(self) != nullptr ? YES : NO;
}

}  // namespace

CWidget::CWidget()
    : eventsHandler(this), nativeMouseTarget(this), nativeKeyboardTarget(this), rightButtonDown(false),
      leftButtonDown(false), otherButtonDown(false), lastModifierFlags(0), cacheBitmap(nullptr), drawingMode(1)
{
    // The arrow cursor is retained before it is given to the CCursor.
    cursor = new CCursor(objc_retain(NSCursor_arrowCursor()));
}

CWidget::~CWidget()
{
    // Clears only the widget variable; WidgetOf also compares it with the base variable before
    // forwarding.
    if (nativeView != nullptr)
        object_setInstanceVariable(static_cast<id>(nativeView), widgetMember, nullptr);
    delete cacheBitmap;
}

// The two pointer-sized variables are the base one, set through SetWidgetBaseMember, and the
// widget one; WidgetOf needs both to point at the same widget.
Class CWidget::CreateNativeClass(Class cls, const char* className)
{
    Class created = CWidgetBase::CreateNativeClass(cls, className);
    if (created == nullptr)
        return nullptr;
    class_addMethod(created, sel_registerName("drawRect:"), Imp(DrawRectMethod), "v@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}");
    class_addMethod(created, sel_registerName("isOpaque"), Imp(IsOpaqueMethod), "c@:");
    // display and displayIfNeeded both go through DisplayMethod, so either way of displaying opens
    // the draw frame.
    class_addMethod(created, sel_registerName("display"), Imp(DisplayMethod), "v@:");
    class_addMethod(created, sel_registerName("displayIfNeeded"), Imp(DisplayMethod), "v@:");
    class_addMethod(created, sel_registerName("viewDidMoveToWindow"), Imp(ViewDidMoveToWindow), "v@:");
    class_addMethod(created, sel_registerName("acceptsFirstMouse:"), Imp(AcceptsFirstMouse), "c@:@");
    class_addIvar(created, "m_GUIWidgetBaseMember", sizeof(void*), 3, "^v");
    class_addIvar(created, widgetMember, sizeof(void*), 3, "^v");
    return created;
}

bool CWidget::CreateView(void* parentView, Class cls, const char* className)
{
    // Creating again destroys the current view first, so a widget has at most one view.
    if (nativeView != nullptr)
        Destroy();
    const Core::C2DPoint pos = GetPositionInWindow();
    const Core::C2DSize sz = GetSize();
    Class viewClass = GetOrCreateNativeClass(cls, className);
    if (viewClass == nullptr)
        return false;
    id parent = OSXGUIUtils::AsNSView(static_cast<id>(parentView));
    // The frame is the widget's position in its window and its size, converted to the parent
    // view's coordinates.
    const NSRect frame = OSXGUIUtils::ToNSRectInView(parent, Core::C2DRectangle(pos, sz));
    // Only memory running out leaves a view unmade: a shortage, never a widget quietly left
    // without its view (a skin would open with a control missing and nothing said).
    id view = ObjCSend<id>(objc_alloc(viewClass), "initWithFrame:", frame);
    if (view == nullptr)
        throw std::bad_alloc();
    // A view that cannot be set up for want of memory goes, and points at no widget.
    auto drop = [&] {
        OSXNative::SetWidgetBaseMember(view, nullptr);
        object_setInstanceVariable(view, widgetMember, nullptr);
        objc_release(view);
        view = nullptr;
    };
    try
    {
        OSXNative::SetWidgetBaseMember(view, this);
        object_setInstanceVariable(view, widgetMember, this);
        ObjCSend(view, "setHidden:", visible ? NO : YES);
        OSXNative::SetEnabled(view, enabled);
        // Without a parent the view has nowhere to live: it goes at once and the widget stays
        // without one.
        if (parent == nullptr)
            drop();
        else
            ObjCSend(parent, "addSubview:", view);
    }
    catch (...)
    {
        drop();
        throw;
    }
    // After a drop the widget is given a null view, so a widget created without a parent ends up
    // with no view.
    SetNativeView(view);
    // The superview keeps the view; the creator's reference goes however the creation ends, also
    // when the widget's own creation runs out of memory.
    struct CCreatorReference
    {
        id view;
        ~CCreatorReference() { objc_release(view); }
    } creatorReference{view};
    std::weak_ptr<int> alive = GetLifeToken();
    // Opacity and the invoking thread are set only for a view that was made and added to a parent.
    if (view != nullptr)
    {
        SetOpacity(GetOpacity());
        threadInvoker.SetThread(NSThread_currentThread());
    }
    Private::COSXOpenEvent open(Core::C2DRectangle(pos, sz));
    // A refused OnCreated destroys the view unless the handler already destroyed the widget; then
    // nativeView is null and the steps below are skipped.
    if (!OnCreated(open))
    {
        if (alive.expired())
            return false;
        Destroy();
    }
    if (alive.expired())
        return false;
    // Observers, last size and frame handling run once the creation is accepted; sizeChanged is
    // sent only if the frame handling left the widget alive.
    if (nativeView != nullptr)
    {
        RegisterNativeObservers();
        SetLastSize(GetSize());
        HandleFrameChanged();
        if (!alive.expired())
            sizeChanged.Notify();
    }
    // True only for a widget that is still alive and ended with a view; e.g. a null parent gives
    // false.
    return !alive.expired() && nativeView != nullptr;
}

bool CWidget::CreateNSView(void* parentView)
{
    return CreateView(parentView, NSViewClass(), "CWidget");
}

bool CWidget::CreateNSViewInWidget(IWidget* parent)
{
    return CreateView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSViewClass(), "CWidget");
}

// The widget is moved by the light widget's absolute position before being created in the host,
// e.g. a widget at (5,5) in a light widget at (100,40) is moved to (105,45).
bool CWidget::DoCreateInLightWidget(ILightWidget& parent)
{
    IWidget* host = parent.GetHostWidget();
    if (host == nullptr)
        return false;
    MoveBy(parent.GetAbsolutePosition());
    return Create(host);
}

// SetContent runs even when no parent widget was found or the creation failed, in which case false
// is returned.
bool CWidget::DoCreateInWindow(IWindow& window)
{
    // The window's content view is the parent: a widget cannot live in the window object itself.
    IWidget* parent = OSXNative::WidgetFromNativeView(ObjCSend<id>(static_cast<id>(window.GetNativeHandle()), "contentView"));
    const bool ok = parent != nullptr ? Create(parent) : false;
    window.SetContent(*this, false);
    return ok;
}

void CWidget::SetSize(const Core::C2DSize& value)
{
    // Before a view exists the graphics is resized as well; with a view only CWidgetRoot::SetSize
    // runs here.
    if (nativeView == nullptr)
        if (Graphics::C2DGraphicsBase* drawer = GetGraphics())
            drawer->SetSize(value);
    CWidgetRoot::SetSize(value);
}

void CWidget::SetDrawingMode(int mode)
{
    if (mode == drawingMode)
        return;
    drawingMode = mode;
    // Only mode 2 draws through the cache bitmap, so leaving it frees the bitmap and its kept
    // state.
    if (mode != 2)
    {
        delete cacheBitmap;
        cacheBitmap = nullptr;
        cacheKept = false;
    }
}

void CWidget::Invalidate()
{
    // Any invalidation marks the cache as not kept, so the next on-screen draw draws into it
    // again.
    cacheKept = false;
    CWidgetBase::Invalidate();
}

void CWidget::InvalidateRectangle(const Core::C2DRectangle& rectangle)
{
    cacheKept = false;
    CWidgetBase::InvalidateRectangle(rectangle);
}

// Checked in order: below full opacity; else the graphics' answer; else with no view or no
// superclass, transparent; else the superclass's own isOpaque, sent to the superclass since the
// view's isOpaque is IsOpaqueMethod, which would come back here.
bool CWidget::IsTransparent()
{
    if (GetOpacity() < 1.0f)
        return true;
    if (Graphics::C2DGraphicsBase* drawer = GetGraphics())
        return drawer->IsTransparent();
    if (nativeView == nullptr || superclass == nullptr)
        return true;
    objc_super super{static_cast<id>(nativeView), superclass};
    return objc_msgSendSuper<BOOL>(&super, sel_registerName("isOpaque")) == NO;
}

// A widget that is not mouse-sensitive takes no point; an opaque one takes every point; a
// transparent one asks its graphics, and takes every point when it has none.
bool CWidget::HitTestContent(const Core::C2DPoint& point)
{
    if (!IsMouseSensitive())
        return false;
    if (!IsTransparent())
        return true;
    Graphics::C2DGraphicsBase* drawer = GetGraphics();
    return drawer == nullptr || drawer->HitTest(point);
}

bool CWidget::OnCreated(IWindowCreateEvent& event)
{
    return GetWidgetEventsTarget()->OnCreated(event);
}

Private::COSXMouseEvent CWidget::MouseEvent(Private::COSXNativeNSEvent& event)
{
    return Private::COSXMouseEvent(&event, leftButtonDown, otherButtonDown, rightButtonDown);
}

void CWidget::MouseButton(Private::COSXNativeNSEvent& event, NSUInteger type)
{
    id e = event.GetNSEvent();
    const NSInteger clicks = ObjCSend<NSInteger>(e, "clickCount");
    std::weak_ptr<int> alive = GetLifeToken();
    IMouseTarget* target = GetMouseTarget();
    switch (type)
    {
    case NSLeftMouseDown:
    {
        leftButtonDown = true;
        Private::COSXMouseEvent m = MouseEvent(event);
        // A press with clickCount above 1, such as the second press of a double click, sends no
        // button-down; the double click is reported on the matching release.
        if (clicks <= 1)
            target->OnLeftButtonDown(m);
        break;
    }
    case NSLeftMouseUp:
    {
        // Click and double click go out only when this widget saw the press and survived the
        // button-up, so a release after a press elsewhere gives only OnLeftButtonUp.
        const bool was = leftButtonDown;
        leftButtonDown = false;
        Private::COSXMouseEvent m = MouseEvent(event);
        target->OnLeftButtonUp(m);
        if (!was || alive.expired())
            break;
        // A clickCount of 3 or more gives no click event at all.
        if (clicks <= 1)
            target->OnLeftClick(m);
        else if (clicks == 2)
            target->OnLeftDoubleClick(m);
        break;
    }
    case NSRightMouseDown:
    {
        // The event shows the right button as it was before this press.
        Private::COSXMouseEvent m = MouseEvent(event);
        rightButtonDown = true;
        if (clicks <= 1)
            target->OnRightButtonDown(m);
        break;
    }
    case NSRightMouseUp:
    {
        const bool was = rightButtonDown;
        rightButtonDown = false;
        Private::COSXMouseEvent m = MouseEvent(event);
        target->OnRightButtonUp(m);
        if (!was || alive.expired())
            break;
        if (clicks <= 1)
            target->OnRightClick(m);
        else if (clicks == 2)
            target->OnRightDoubleClick(m);
        break;
    }
    // Drags of all three buttons reach OnMouseDrag; OnNativeEvent sends only the listed types
    // here.
    default:
    {
        Private::COSXMouseEvent m = MouseEvent(event);
        target->OnMouseDrag(m);
        break;
    }
    }
}

void CWidget::KeyEvent(Private::COSXNativeNSEvent& event, bool down)
{
    Private::COSXKeyEvent key(&event);
    IKeyboardTarget* target = GetKeyboardTarget();
    // Keys the target does not want get the view's default handling instead.
    if (!target->WantsKey(key))
    {
        DefaultProcessing(event);
        return;
    }
    if (down)
        target->OnKeyDown(key);
    else
        target->OnKeyUp(key);
}

void CWidget::ModifierKey(Private::COSXNativeNSEvent& event, NSUInteger flags, NSUInteger mask, int keyCode)
{
    // Acts only when this modifier's bit differs from the last flags seen: e.g. with Option held,
    // pressing Shift changes only the shift bit, so only one Shift key-down goes out.
    if ((flags & mask) == (lastModifierFlags & mask))
        return;
    Private::COSXModifierKeyEvent key(&event, keyCode);
    IKeyboardTarget* target = GetKeyboardTarget();
    // An unwanted modifier change gets no handling here; FlagsChanged still passes the event to
    // the default handling.
    if (!target->WantsKey(key))
        return;
    if ((flags & mask) != 0)
        target->OnKeyDown(key);
    else
        target->OnKeyUp(key);
}

void CWidget::FlagsChanged(Private::COSXNativeNSEvent& event)
{
    const NSUInteger flags = ObjCSend<NSUInteger>(event.GetNSEvent(), "modifierFlags");
    std::weak_ptr<int> alive = GetLifeToken();
    ModifierKey(event, flags, alternateMask, OSXGUIUtils::eKeyOption);
    if (alive.expired())
        return;
    ModifierKey(event, flags, shiftMask, OSXGUIUtils::eKeyShift);
    if (alive.expired())
        return;
    // Recorded only after both modifiers were reported and the widget survived them; a widget
    // destroyed meanwhile runs nothing more.
    lastModifierFlags = flags;
    DefaultProcessing(event);
}

void CWidget::OnNativeEvent(Private::COSXNativeNSEvent& event)
{
    const NSUInteger type = ObjCSend<NSUInteger>(event.GetNSEvent(), "type");
    switch (type)
    {
    case NSLeftMouseDown:
    case NSLeftMouseUp:
    case NSRightMouseDown:
    case NSRightMouseUp:
    case NSLeftMouseDragged:
    case NSRightMouseDragged:
    case NSOtherMouseDragged:
        MouseButton(event, type);
        break;
    case NSKeyDown:
    case NSKeyUp:
        KeyEvent(event, type == NSKeyDown);
        break;
    case NSFlagsChanged:
        FlagsChanged(event);
        break;
    case NSScrollWheel:
    {
        Private::COSXMouseWheelEvent wheel(&event);
        GetMouseTarget()->OnMouseWheel(wheel);
        break;
    }
    // Other event types get default handling only while there is a view.
    default:
        if (nativeView != nullptr)
            DefaultProcessing(event);
        break;
    }
}

void CWidget::OnMouseTracking(Private::COSXNativeNSEvent& event)
{
    const NSUInteger type = ObjCSend<NSUInteger>(event.GetNSEvent(), "type");
    std::weak_ptr<int> alive = GetLifeToken();
    // mouseOver follows the content hit test, not the view bounds: moving onto a part the content
    // refuses reports a leave even inside the view.
    if (type == NSMouseMoved)
    {
        Private::COSXMouseEvent m = MouseEvent(event);
        if (HitTestContent(m.GetPosition()))
        {
            if (!mouseOver)
            {
                mouseOver = true;
                GetMouseTarget()->OnMouseEnter(m);
                if (alive.expired())
                    return;
                mouseOverChanged.Notify();
                if (alive.expired())
                    return;
            }
            // Each move inside the content gives OnMouseMove, the one that entered included.
            GetMouseTarget()->OnMouseMove(m);
        }
        else if (mouseOver)
        {
            mouseOver = false;
            GetMouseTarget()->OnMouseLeave(m);
            if (!alive.expired())
                mouseOverChanged.Notify();
        }
    }
    else if (type == NSMouseExited && mouseOver)
    {
        // Leaving the tracking area reports a leave only after an enter was reported.
        mouseOver = false;
        Private::CEvent leave(&event);
        GetMouseTarget()->OnMouseLeave(leave);
        if (!alive.expired())
            mouseOverChanged.Notify();
    }
}

// A widget is interactive when either target has been replaced; with both built-in targets the
// view's own first-responder answers stand.
bool CWidget::IsInteractive()
{
    return GetKeyboardTarget() != &nativeKeyboardTarget || GetMouseTarget() != &nativeMouseTarget;
}

void CWidget::OnAcceptsFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
    if (IsInteractive())
        event.SetResult(YES);
    else
        DefaultProcessing(event);
}

// The target hears of the focus in any case; the result is set to YES only for a live, interactive
// widget.
void CWidget::OnBecomeFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
    std::weak_ptr<int> alive = GetLifeToken();
    GetKeyboardTarget()->OnFocusGained(event);
    if (!alive.expired() && IsInteractive())
        event.SetResult(YES);
}

void CWidget::OnResignFirstResponder(Private::COSXNativeBoolReturnEvent& event)
{
    std::weak_ptr<int> alive = GetLifeToken();
    GetKeyboardTarget()->OnFocusLost(event);
    if (!alive.expired() && IsInteractive())
        event.SetResult(YES);
}

// Refines only a hit the default test gave to this view: the point comes in superview coordinates,
// is converted to the view and then to widget coordinates, and a point the content refuses sets
// the result to nil.
void CWidget::OnHitTest(Private::COSXNativeHitTestEvent& event)
{
    DefaultProcessing(event);
    id view = static_cast<id>(nativeView);
    if (view == nullptr || event.GetResult() != view)
        return;
    const NSPoint inSuperview = *static_cast<NSPoint*>(event.GetArgumentData());
    id superview = ObjCSend<id>(view, "superview");
    const NSPoint local = ObjCSend<NSPoint>(view, "convertPoint:fromView:", inSuperview, superview);
    if (!HitTestContent(OSXGUIUtils::FromNSPointInView(view, local)))
        event.SetResult(nullptr);
}

// Size first, then position; the position step is skipped if the size handler destroyed the widget
// or its view. The frame origin is truncated to int.
void CWidget::OnFrameChanged()
{
    Private::COSXSizeEvent sizeEvent(GetSize());
    std::weak_ptr<int> alive = GetLifeToken();
    GetWidgetEventsTarget()->OnSizeChanged(sizeEvent);
    if (alive.expired() || nativeView == nullptr)
        return;
    const NSRect frame = ObjCSend<NSRect>(static_cast<id>(nativeView), "frame");
    Private::COSXPositionEvent positionEvent(Core::C2DPoint(int(frame.origin.x), int(frame.origin.y)));
    GetWidgetEventsTarget()->OnFrameChanged(positionEvent);
}

void CWidget::OnEnable(Private::COSXNativeBoolEvent& event)
{
    CWidgetBase::OnEnable(event);
    Private::COSXEnableEvent enableEvent(&event);
    GetWidgetEventsTarget()->OnEnabledChanged(enableEvent);
}

void CWidget::OnNativeClose(Private::COSXNativeEvent& event)
{
    // What the events target does as the view goes is its own: running out of memory there
    // leaves the widget's calls still to be cancelled.
    static std::atomic<bool> said(false);
    Private::CEvent closing(&event);
    std::weak_ptr<int> alive = GetLifeToken();
    System::RunWithinMemory([&] { GetWidgetEventsTarget()->OnDestroying(closing); }, said,
                            "Out of memory: a view's closing was not told to all that watched it.");
    if (!alive.expired())
        CWidgetBase::OnNativeClose(event);
}

void CWidget::OnNativeWindowChanged(Private::COSXNativeEvent& event)
{
    Private::CEvent changed(&event);
    GetWidgetEventsTarget()->OnNativeWindowChanged(changed);
}

// Kept while its size matches the widget's; any other size replaces it, and a width or height of 0
// or less leaves none. A new bitmap is marked cacheClear so the next draw skips clearing it once.
Graphics::IBitmap* CWidget::GetCacheBitmap()
{
    const Core::C2DSize sz = GetSize();
    if (cacheBitmap != nullptr && cacheBitmap->GetSize() == sz)
        return cacheBitmap;
    delete cacheBitmap;
    cacheBitmap = nullptr;
    cacheKept = false;
    if (sz.width <= 0 || sz.height <= 0)
        return nullptr;
    cacheBitmap = new Graphics::CDIBBitmap(sz, 24);
    cacheClear = true;
    return cacheBitmap;
}

// The notice climbs through parents that are CWidgets and stops at the first parent that is not
// one.
void CWidget::OnDrawFrameStopped()
{
    if (auto* parent = dynamic_cast<CWidget*>(GetParent()))
        parent->OnDrawFrameStopped();
}

void CWidget::DrawOffScreen()
{
    const Core::C2DSize size = GetSize();
    if (nativeView == nullptr || size.width <= 0 || size.height <= 0)
        return;
    const bool outer = drawingOffScreen;
    COffScreenPixels& kept = OffScreenPixels();
    std::unique_lock<std::mutex> hold(kept.GetMutex(), std::defer_lock);
    // try_lock never waits: only the outermost off-screen draw that finds the lock free uses the
    // kept pixels; a nested draw, or one on another thread meanwhile, gets a fresh context
    // released at the end.
    if (!outer)
        hold.try_lock();
    CGContextRef context = hold.owns_lock() ? kept.Get(size_t(size.width), size_t(size.height))
                                            : CGWindowContextCreate(size_t(size.width), size_t(size.height));
    if (context == nullptr)
        return;
    // However the drawing ends (it may run out of memory), the context goes back.
    struct CFinish
    {
        bool outer;
        std::unique_lock<std::mutex>& hold;
        COffScreenPixels& kept;
        CGContextRef context;
        ~CFinish()
        {
            // Restores the enclosing draw's flag, so it is false again after the outermost draw.
            drawingOffScreen = outer;
            if (hold.owns_lock())
                kept.Done();
            else
                CGContextRelease(context);
        }
    } finish{outer, hold, kept, context};
    drawingOffScreen = true;
    // Any drawing reached through this call sees drawingOffScreen set.
    NSView_displayInContext(static_cast<id>(nativeView), context);
}

// Draws the widget's graphics into the current context; a widget without graphics gets the view's
// default drawing.
void CWidget::OnDraw(Private::COSXNativeDrawEvent& event)
{
    Graphics::C2DGraphicsBase* drawer = GetGraphics();
    if (drawer == nullptr)
    {
        DefaultProcessing(event);
        return;
    }
    // The frame has drawn all it may: the drawer's own work would be refused call by call.
    if (Graphics::CDrawFrame::IsCurrentStopped())
        return;
    id view = static_cast<id>(nativeView);
    id context = NSGraphicsContext_currentContext();
    CGContextRef port = static_cast<CGContextRef>(ObjCSend<void*>(context, "graphicsPort"));
    if (view == nullptr || port == nullptr)
        return;
    const CGraphicsStateHold hold(context);
    // An unflipped view gets a flipped context so the graphics draw top-down: y becomes height -
    // y, e.g. y 10 in a 100-high view lands at 90; the text matrix is inverted as well so text
    // stays upright.
    if (!ObjCSend<BOOL>(view, "isFlipped"))
    {
        const NSRect bounds = ObjCSend<NSRect>(view, "bounds");
        CGContextSetTextMatrix(port, CGAffineTransform{1, 0, 0, -1, 0, 0});
        CGContextTranslateCTM(port, 0, bounds.size.height);
        CGContextScaleCTM(port, 1, -1);
    }
    // The surface gets a retained reference to the port; an adapted surface hands it back at the
    // end and it is released there.
    std::unique_ptr<Graphics::IDrawSurface> surface(Graphics::CreateDrawSurface(CGContextRetain(port)));
    if (surface == nullptr)
        return;
    const NSRect* rects = nullptr;
    NSInteger count = 0;
    // The rectangles Cocoa is redrawing become a region that limits the drawer; with none the
    // region is one empty rectangle.
    ObjCSend(view, "getRectsBeingDrawn:count:", &rects, &count);
    std::vector<Core::C2DRectangle> drawn;
    for (NSInteger i = 0; i < count; ++i)
        drawn.push_back(OSXGUIUtils::FromNSRectInView(view, rects[i]));
    std::unique_ptr<Graphics::CSimple2DRegion> region(
        new Graphics::CSimple2DRegion(drawn.empty() ? Core::C2DRectangle() : drawn.front()));
    for (size_t i = 1; i < drawn.size(); ++i)
        region->AddRectangle(drawn[i]);
    Graphics::IBitmap* bitmap = drawingMode == 2 ? GetCacheBitmap() : nullptr;
    if (bitmap != nullptr)
    {
        // What a load drew off-screen is shown as drawn: its first frame is drawn once.
        const bool kept = cacheKept && !drawingOffScreen;
        cacheKept = false;
        // The cache is drawn again unless the last off-screen draw filled it; a transparent widget
        // clears it first, except just after the bitmap was made.
        if (!kept)
        {
            if (IsTransparent() && !cacheClear)
                bitmap->Clear();
            cacheClear = false;
            std::unique_ptr<Graphics::IDrawSurface> bitmapSurface(bitmap->GetDrawSurface(0));
            if (bitmapSurface != nullptr)
                drawer->Draw(*bitmapSurface, region.get());
        }
        const Core::C2DRectangle bounds(Core::C2DPoint(0, 0), GetSize());
        for (const Core::C2DRectangle& r : drawn)
        {
            // Off-screen pixels are never shown: the copy is weighed as made, not made.
            if (drawingOffScreen)
                Graphics::CDrawFrame::Weigh(Graphics::CDrawFrame::WeightOf(r, bounds));
            else
                surface->DrawBitmap(*bitmap, r.position, r.position, r.size, 255);
        }
        // Kept only after an off-screen draw that was not stopped and covered the whole bounds in
        // one rectangle; e.g. a redraw of only 0,0,10,10 leaves it not kept.
        cacheKept = drawingOffScreen && !Graphics::CDrawFrame::IsCurrentStopped() && drawn.size() == 1 &&
                    drawn.front() == bounds;
    }
    else if (drawingMode != 2)
    {
        // In mode 2 without a bitmap (an empty size) nothing is drawn.
        drawer->Draw(*surface, region.get());
    }
    // The surface is dropped before hold restores the graphics state.
    if (auto* adapted = dynamic_cast<Graphics::IAdaptedDrawSurface*>(surface.get()))
        CGContextRelease(adapted->DetachNativeContext());
    surface.reset();
}

}  // namespace GUI
}  // namespace Quarn
