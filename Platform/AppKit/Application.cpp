/*
 * Keeps the GUI's process-wide bookkeeping in one locked singleton and builds the NSApplication
 * and NSAlert classes on top of it. Windows report their changes through the Application*
 * functions, which maintain the live list, the back-to-front order and the key window. Window
 * modal runs and alert runs both go through ApplicationAnswerModal. It records each request, turns
 * the run loop a few times in the modal mode, then asks the responder set through AppKitDriver.
 * stopModal and its variants only set a flag that the running window session reads when its answer
 * returns, and ResetApplication clears the state between uses.
 */
#include "Platform/AppKit/Application.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "Platform/AppKit/Builtin.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/CoreFoundation/CoreFoundation.h"

namespace {

// The GUI's global state. AppKit is used on the GUI thread only; the lock keeps a test that
// drives a second GUI thread from corrupting it.
struct CApplication
{
    // Recursive, so a function holding the lock can send messages that come back into another
    // function here that takes it again.
    std::recursive_mutex lock;
    std::vector<id> windows;  // every live window, not retained
    // The last element is the frontmost window; each window is listed at most once, because every
    // insertion removes it first.
    std::vector<id> ordered;  // ordered in, back to front
    id keyWindow = nullptr;
    // A stack: the window of the innermost modal run is at the back.
    std::vector<id> modalWindows;
    // Set by stopModalWithCode: during a run and read and cleared by that run when its answer
    // returns; stopCode is the code the run then returns.
    bool stopRequested = false;
    NSInteger stopCode = NSRunStoppedResponse;
    // Filled by postEvent:atStart:; each entry holds one reference, which nextEvent hands to its
    // caller.
    std::deque<id> events;  // retained
    AppKitDriver::ModalResponder responder;
    // Every request asked so far, in order, each with its object cleared; ModalRequests returns a
    // copy.
    std::vector<AppKitDriver::CModalRequest> requests;
    id mainMenu = nullptr;  // retained
};

CApplication& App()
{
    // Allocated on first use and never deleted, so no static destructor runs on it at exit.
    static CApplication* app = new CApplication;
    return *app;
}

void Notify(id name, id window)
{
    // Nothing is posted for a null window, e.g. when there was no previous key window to resign.
    if (window != nullptr)
        ObjCSend(NSNotificationCenter_defaultCenter(), "postNotificationName:object:", name, window);
}

}  // namespace

NSInteger ApplicationAnswerModal(AppKitDriver::CModalRequest request, NSInteger fallback)
{
    CApplication& app = App();
    {
        std::lock_guard<std::recursive_mutex> guard(app.lock);
        app.requests.push_back(request);
        // The logged copy drops the object, which is not retained here and may be gone before the
        // log is read; the responder below still gets the full request.
        app.requests.back().object = nullptr;
    }
    // While the run waits for the user, the thread's run loop turns in the run's mode: what was
    // posted to the thread runs now (posts are queued for the common modes, which hold the modal
    // and tracking modes), timers of the default mode wait.
    const bool tracking = request.kind == AppKitDriver::CModalRequest::eMenu;
    CFStringRef mode = tracking ? CFSTR("NSEventTrackingRunLoopMode") : CFSTR("NSModalPanelRunLoopMode");
    const int rounds = 3;
    // With a zero timeout and returnAfterSourceHandled set, each round returns after at most one
    // source, so at most three sources run before the answer is sought.
    for (int round = 0; round < rounds; ++round)
        CFRunLoopRunInMode(mode, 0, true);
    AppKitDriver::ModalResponder responder;
    {
        std::lock_guard<std::recursive_mutex> guard(app.lock);
        // A window's run that something ended meanwhile never waits for the user's answer.
        if (request.kind == AppKitDriver::CModalRequest::eWindow && app.stopRequested)
            return fallback;
        // The responder is copied under the lock and called after the lock is released. A
        // responder that replaces itself through SetModalResponder then does not destroy the
        // function while it runs, and other threads are not held up meanwhile.
        responder = app.responder;
    }
    // Without a responder the fallback stands: aborted for window runs, the first button for
    // alerts.
    return responder ? responder(request) : fallback;
}

namespace {

// The application object -------------------------------------------------------------------

id KeyWindow(id, SEL)
{
    return ApplicationKeyWindow();
}

// Runs one modal session: the window is pushed as the modal window, made key, brought to the
// front, and then the answer is asked for. A stopModalWithCode: handled during the run overrides
// that answer. E.g. if posted work sends stopModalWithCode: 5, ApplicationAnswerModal returns its
// fallback and 5 is returned here instead.
NSInteger RunModalForWindow(id, SEL, id window)
{
    CApplication& app = App();
    // The session holds the window: work posted while the run waits may close and release it.
    objc_retain(window);
    {
        std::lock_guard<std::recursive_mutex> guard(app.lock);
        app.modalWindows.push_back(window);
        // A stop requested before this run began does not end it.
        app.stopRequested = false;
    }
    ObjCSend(window, "makeKeyAndOrderFront:", static_cast<id>(nullptr));
    AppKitDriver::CModalRequest request;
    request.kind = AppKitDriver::CModalRequest::eWindow;
    request.object = window;
    NSInteger answer = ApplicationAnswerModal(request, NSRunAbortedResponse);
    {
        std::lock_guard<std::recursive_mutex> guard(app.lock);
        if (app.stopRequested)
            answer = app.stopCode;
        app.stopRequested = false;
        // Checked because removing the window elsewhere may already have emptied the stack.
        if (!app.modalWindows.empty())
            app.modalWindows.pop_back();
    }
    objc_release(window);
    return answer;
}

void StopModalWithCode(id, SEL, NSInteger code)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    // Outside any modal run the call is ignored.
    if (app.modalWindows.empty())
        return;
    app.stopRequested = true;
    app.stopCode = code;
}

void StopModal(id self, SEL selector)
{
    StopModalWithCode(self, selector, NSRunStoppedResponse);
}

void AbortModal(id self, SEL selector)
{
    StopModalWithCode(self, selector, NSRunAbortedResponse);
}

id ModalWindow(id, SEL)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    return app.modalWindows.empty() ? nullptr : app.modalWindows.back();
}

void PostEvent(id, SEL, id event, BOOL atStart)
{
    // A null event is ignored and nothing is queued.
    if (event == nullptr)
        return;
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    // Retained once it is queued: a queueing that runs out of memory takes nothing.
    if (atStart)
        app.events.push_front(event);
    else
        app.events.push_back(event);
    objc_retain(event);
}

id NextEvent(id, SEL)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    if (app.events.empty())
        return nullptr;
    // The queue's reference passes to the caller rather than being released; the result is nil
    // when the queue is empty.
    id event = app.events.front();
    app.events.pop_front();
    return event;
}

void AppSendEvent(id, SEL, id event)
{
    // Delivery goes to the event's own window, not through the key window.
    ObjCSend(ObjCSend<id>(event, "window"), "sendEvent:", event);
}

BOOL SendActionToFrom(id, SEL, SEL action, id target, id sender)
{
    if (action == nullptr)
        return NO;
    // With no target, the search starts at the key window's first responder and follows
    // nextResponder; NO is returned when nothing in the chain answers.
    if (target == nullptr)
    {
        // Up the key window's responder chain to the first that answers.
        for (id r = ObjCSend<id>(ApplicationKeyWindow(), "firstResponder"); r != nullptr;
             r = ObjCSend<id>(r, "nextResponder"))
            if (class_respondsToSelector(object_getClass(r), action))
            {
                target = r;
                break;
            }
    }
    if (target == nullptr || !class_respondsToSelector(object_getClass(target), action))
        return NO;
    // The action gets the sender as its only argument; any return value is ignored.
    objc_msgSend<void, id>(target, action, sender);
    return YES;
}

id MainMenu(id, SEL)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    return app.mainMenu;
}

void SetMainMenu(id, SEL, id menu)
{
    // The new menu is retained before the old one is released, so setting the current menu again
    // does not free it.
    objc_retain(menu);
    id old = nullptr;
    {
        CApplication& app = App();
        std::lock_guard<std::recursive_mutex> guard(app.lock);
        old = app.mainMenu;
        app.mainMenu = menu;
    }
    objc_release(old);
}

// Each entry is a selector, its function and its Objective-C type encoding: return type, then
// self, _cmd and the arguments, where q is a signed 64-bit integer and c a char-sized BOOL.
const ObjCMethodEntry applicationMethods[] = {
    {"sendAction:to:from:", ObjCImp(SendActionToFrom), "c@::@@"},
    {"mainMenu", ObjCImp(MainMenu), "@@:"},
    {"setMainMenu:", ObjCImp(SetMainMenu), "v@:@"},
    {"keyWindow", ObjCImp(KeyWindow), "@@:"},
    {"runModalForWindow:", ObjCImp(RunModalForWindow), "q@:@"},
    {"stopModal", ObjCImp(StopModal), "v@:"},
    {"stopModalWithCode:", ObjCImp(StopModalWithCode), "v@:q"},
    {"abortModal", ObjCImp(AbortModal), "v@:"},
    {"modalWindow", ObjCImp(ModalWindow), "@@:"},
    {"postEvent:atStart:", ObjCImp(PostEvent), "v@:@c"},
    {"nextEvent", ObjCImp(NextEvent), "@@:"},
    {"sendEvent:", ObjCImp(AppSendEvent), "v@:@"},
};

// Alerts ------------------------------------------------------------------------------------

class CAlertState : public CObjCState
{
public:
    std::string messageText;
    std::string informativeText;
    NSUInteger style = NSWarningAlertStyle;
    std::vector<std::string> buttons;
    // The same texts as retained strings, which the getters return; the std::string copies above
    // go into modal requests.
    id messageString = nullptr;
    id informativeString = nullptr;
    ~CAlertState() override
    {
        objc_release(messageString);
        objc_release(informativeString);
    }
};

void SetText(id& slot, std::string& text, id value)
{
    // Retaining before releasing keeps the value alive when it is already in the slot.
    objc_retain(value);
    objc_release(slot);
    slot = value;
    text = NSStringToStd(value);
}

void SetMessageText(id self, SEL, id text)
{
    if (CAlertState* a = ObjCStateOf<CAlertState>(self))
        SetText(a->messageString, a->messageText, text);
}

void SetInformativeText(id self, SEL, id text)
{
    if (CAlertState* a = ObjCStateOf<CAlertState>(self))
        SetText(a->informativeString, a->informativeText, text);
}

id MessageText(id self, SEL)
{
    CAlertState* a = ObjCStateOf<CAlertState>(self);
    return a != nullptr ? a->messageString : nullptr;
}

id InformativeText(id self, SEL)
{
    CAlertState* a = ObjCStateOf<CAlertState>(self);
    return a != nullptr ? a->informativeString : nullptr;
}

void SetAlertStyle(id self, SEL, NSUInteger style)
{
    if (CAlertState* a = ObjCStateOf<CAlertState>(self))
        a->style = style;
}

NSUInteger AlertStyle(id self, SEL)
{
    CAlertState* a = ObjCStateOf<CAlertState>(self);
    return a != nullptr ? a->style : 0;
}

// No button object is made: the titles only feed the modal request, and the call returns nil.
id AddButtonWithTitle(id self, SEL, id title)
{
    if (CAlertState* a = ObjCStateOf<CAlertState>(self))
        a->buttons.push_back(NSStringToStd(title));
    return nullptr;
}

NSInteger AlertRunModal(id self, SEL)
{
    CAlertState* a = ObjCStateOf<CAlertState>(self);
    if (a == nullptr)
        return NSRunAbortedResponse;
    AppKitDriver::CModalRequest request;
    request.kind = AppKitDriver::CModalRequest::eAlert;
    request.object = self;
    request.messageText = a->messageText;
    request.informativeText = a->informativeText;
    request.alertStyle = a->style;
    request.buttons = a->buttons;
    // Without a responder, the first button is reported as chosen.
    return ApplicationAnswerModal(request, NSAlertFirstButtonReturn);
}

const ObjCMethodEntry alertMethods[] = {
    {"setMessageText:", ObjCImp(SetMessageText), "v@:@"},
    {"setInformativeText:", ObjCImp(SetInformativeText), "v@:@"},
    {"messageText", ObjCImp(MessageText), "@@:"},
    {"informativeText", ObjCImp(InformativeText), "@@:"},
    {"setAlertStyle:", ObjCImp(SetAlertStyle), "v@:Q"},
    {"alertStyle", ObjCImp(AlertStyle), "Q@:"},
    {"addButtonWithTitle:", ObjCImp(AddButtonWithTitle), "@@:@"},
    {"runModal", ObjCImp(AlertRunModal), "q@:"},
};

}  // namespace

void ApplicationAddWindow(id window)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    app.windows.push_back(window);
}

void ApplicationRemoveWindow(id window)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    // A closing window leaves every list; losing the key window this way sends no resign message
    // or notification.
    app.windows.erase(std::remove(app.windows.begin(), app.windows.end(), window), app.windows.end());
    app.ordered.erase(std::remove(app.ordered.begin(), app.ordered.end(), window), app.ordered.end());
    app.modalWindows.erase(std::remove(app.modalWindows.begin(), app.modalWindows.end(), window),
                           app.modalWindows.end());
    if (app.keyWindow == window)
        app.keyWindow = nullptr;
}

void ApplicationOrderFront(id window)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    // The window is taken out first and then appended at the end, which is the front.
    app.ordered.erase(std::remove(app.ordered.begin(), app.ordered.end(), window), app.ordered.end());
    app.ordered.push_back(window);
}

void ApplicationOrderRelative(id window, NSInteger place, NSInteger otherNumber)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    // The window is taken out before the search so it cannot match itself or be listed twice. E.g.
    // with A, B, C ordered and B's number, NSWindowAbove gives A, B, W, C and NSWindowBelow gives
    // A, W, B, C.
    app.ordered.erase(std::remove(app.ordered.begin(), app.ordered.end(), window), app.ordered.end());
    auto other = std::find_if(app.ordered.begin(), app.ordered.end(),
                              [otherNumber](id w) { return ObjCSend<NSInteger>(w, "windowNumber") == otherNumber; });
    if (other == app.ordered.end())
        app.ordered.push_back(window);
    else
        app.ordered.insert(place == NSWindowBelow ? other : other + 1, window);
}

void ApplicationOrderOut(id window)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    app.ordered.erase(std::remove(app.ordered.begin(), app.ordered.end(), window), app.ordered.end());
}

id ApplicationKeyWindow()
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    return app.keyWindow;
}

void ApplicationSetKeyWindow(id window)
{
    id old = nullptr;
    {
        CApplication& app = App();
        std::lock_guard<std::recursive_mutex> guard(app.lock);
        // Making the current key window key again sends nothing.
        if (app.keyWindow == window)
            return;
        old = app.keyWindow;
        app.keyWindow = window;
    }
    // Messages and notifications go out after the lock is dropped, with the old window resigning
    // before the new one becomes key.
    ObjCSend(old, "resignKeyWindow");
    Notify(NSWindowDidResignKeyNotification(), old);
    ObjCSend(window, "becomeKeyWindow");
    Notify(NSWindowDidBecomeKeyNotification(), window);
}

std::vector<id> NSApp_orderedWindows()
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    // A copy, back to front, so callers can iterate over it while windows reorder.
    return app.ordered;
}

void ObjCLoadBuiltinClasses();
void ObjCLoadBuiltinClasses()
{
    // Each getter builds its class on its first call, so this loop only forces creation.
    for (Class cls : {NSAutoreleasePoolClass(), NSStringClass(), NSArrayClass(), NSViewClass(), NSControlClass(),
                      NSTrackingAreaClass(), NSWindowClass(), NSPanelClass(), NSEventClass(), NSScreenClass(),
                      NSColorClass(), NSCursorClass(), NSAlertClass(), NSApplicationClass(), NSThreadClass(),
                      NSCellClass(), NSButtonClass(), NSPopUpButtonClass(), NSTextFieldClass(), NSPasteboardClass(),
                      NSTabViewItemClass(), NSTabViewClass(), NSClipViewClass(), NSScrollViewClass(),
                      NSMenuItemClass(), NSMenuClass(), NSPopUpButtonCellClass(), NSSavePanelClass(),
                      NSOpenPanelClass()})
        (void)cls;
    // Also creates the default notification center ahead of first use.
    NSNotificationCenter_defaultCenter();
}

Class NSApplicationClass()
{
    // Has no per-object state: the application's data lives in CApplication.
    static Class cls = MakeBuiltinStateless("NSApplication", NSResponderClass(), applicationMethods);
    return cls;
}

Class NSAlertClass()
{
    static Class cls = MakeBuiltin<CAlertState>("NSAlert", NSObjectClass(), alertMethods);
    return cls;
}

id NSApp_shared()
{
    // Allocated once; no init message is sent.
    static id app = KeptOnce(objc_alloc(NSApplicationClass()));
    return app;
}

BOOL NSApplicationLoad()
{
    // YES once the shared application object exists.
    return NSApp_shared() != nullptr ? YES : NO;
}

namespace AppKitDriver {

void SetModalResponder(ModalResponder responder)
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    app.responder = std::move(responder);
}

std::vector<CModalRequest> ModalRequests()
{
    CApplication& app = App();
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    // A copy of the log, so it can be read while new requests arrive.
    return app.requests;
}

void ResetApplication();
void ResetApplication()
{
    CApplication& app = App();
    // The menu held through setMainMenu: is released; then the modal, key-window and event fields
    // are cleared, while the window lists and their order are left as they are.
    objc_release(ObjCSend<id>(NSApp_shared(), "mainMenu"));
    std::lock_guard<std::recursive_mutex> guard(app.lock);
    app.mainMenu = nullptr;
    app.responder = nullptr;
    app.requests.clear();
    app.keyWindow = nullptr;
    app.modalWindows.clear();
    app.stopRequested = false;
    // Each queued event gives back the reference its posting took.
    for (id event : app.events)
        objc_release(event);
    app.events.clear();
}

}  // namespace AppKitDriver
