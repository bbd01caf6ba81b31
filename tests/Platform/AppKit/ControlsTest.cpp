/*
 * Tests the AppKit layer as driven by AppKitDriver: a text field's editing session, Escape sent up
 * the responder chain, menu key equivalents, the open panel's check of the chosen file, and lookup
 * of control classes by name. Recorder classes built at run time route each selector they receive
 * to Record, which appends its name to the shared sent list. Each fixture test starts from a reset
 * driver, an empty list, an autorelease pool and a key 200 x 100 window that keys are sent to.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"

namespace {

// Selector names received by the recorder classes, in order; shared by every test and cleared in
// SetUp.
std::vector<std::string> sent;

// Serves as the implementation of every recorded selector, so it ignores the receiver and the
// argument and keeps only the selector's name.
void Record(id, SEL selector, id)
{
    sent.push_back(sel_getName(selector));
}

// A target that records the actions it gets, and a field that records its text messages.
Class RecorderClass()
{
    // Built once per process, because a class name can be registered with the runtime only once.
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSObjectClass(), "AppKitControlsTestRecorder", 0);
        class_addMethod(c, sel_registerName("fire:"), reinterpret_cast<IMP>(&Record), "v@:@");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

Class RecordingFieldClass()
{
    static Class cls = [] {
        Class c = objc_allocateClassPair(NSTextFieldClass(), "AppKitControlsTestField", 0);
        // All three text notifications go to Record, so a single list shows the session's begin,
        // each change and its end.
        for (const char* selector : {"textDidBeginEditing:", "textDidChange:", "textDidEndEditing:"})
            class_addMethod(c, sel_registerName(selector), reinterpret_cast<IMP>(&Record), "v@:@");
        objc_registerClassPair(c);
        return c;
    }();
    return cls;
}

class ControlsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        AppKitDriver::Reset();
        sent.clear();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
        // Style mask 0 and backing 2; with setReleasedWhenClosed NO, the release in TearDown is
        // what frees the window.
        window = ObjCSend<id>(objc_alloc(NSWindowClass()), "initWithContentRect:styleMask:backing:defer:",
                              NSMakeRect(0, 0, 200, 100), NSUInteger(0), NSUInteger(2), NO);
        ObjCSend(window, "setReleasedWhenClosed:", NO);
        // Making the window key lets SendKey deliver keys to its first responder.
        ObjCSend(window, "makeKeyAndOrderFront:", static_cast<id>(nullptr));
    }
    void TearDown() override
    {
        objc_release(window);
        objc_release(pool);
        AppKitDriver::Reset();
    }
    static std::string Text(id field) { return NSStringToStd(ObjCSend<id>(field, "stringValue")); }

    id pool = nullptr;
    id window = nullptr;
};

TEST_F(ControlsFixture, FieldEditsAsItsOwnEditorInOneSession)
{
    id field = ObjCSend<id>(objc_alloc(RecordingFieldClass()), "initWithFrame:", NSMakeRect(0, 0, 100, 20));
    ObjCSend(ObjCSend<id>(window, "contentView"), "addSubview:", field);
    // The content view keeps the field alive after this release, so field stays usable below.
    objc_release(field);
    ObjCSend(field, "setStringValue:", NSString_stringWithUTF8String("ab"));
    // Selecting the text makes the field first responder without sending any notification.
    ObjCSend(field, "selectText:", static_cast<id>(nullptr));
    EXPECT_EQ(field, ObjCSend<id>(window, "firstResponder"));
    EXPECT_TRUE(sent.empty());  // selecting is no change
    AppKitDriver::SendKey(window, NSKeyDown, "\xC3\xA9");  // é replaces the selection
    // Command-Q is not typed into the field: the expected list has four changes, for é, x and the
    // two deletes.
    AppKitDriver::SendKey(window, NSKeyDown, "q", NSCommandKeyMask);
    AppKitDriver::SendKey(window, NSKeyDown, "x");
    AppKitDriver::SendKey(window, NSKeyDown, "\x7f");
    AppKitDriver::SendKey(window, NSKeyDown, "\x7f");
    // The two deletes remove x and then é, leaving the field empty.
    EXPECT_EQ("", Text(field));
    AppKitDriver::SendKey(window, NSKeyDown, "\x7f");  // nothing left to delete
    // Tab ends the session: one begin, four changes and one end are recorded, and the field no
    // longer has an editor.
    AppKitDriver::SendKey(window, NSKeyDown, "\t");
    EXPECT_EQ((std::vector<std::string>{"textDidBeginEditing:", "textDidChange:", "textDidChange:", "textDidChange:",
                                        "textDidChange:", "textDidEndEditing:"}),
              sent);
    EXPECT_EQ(nullptr, ObjCSend<id>(field, "currentEditor"));
}

// Escape is the field editor's cancel command: it goes up the field's responder chain to the
// first that answers cancelOperation:, here the window, and types nothing.
TEST_F(ControlsFixture, EscapeInAFieldSendsCancelUpTheResponderChain)
{
    // Registered once per process for the same reason as the recorder classes.
    static Class cancelling = [] {
        Class c = objc_allocateClassPair(NSWindowClass(), "AppKitControlsTestCancellingWindow", 0);
        class_addMethod(c, sel_registerName("cancelOperation:"), reinterpret_cast<IMP>(&Record), "v@:@");
        objc_registerClassPair(c);
        return c;
    }();
    id panel = ObjCSend<id>(objc_alloc(cancelling), "initWithContentRect:styleMask:backing:defer:",
                            NSMakeRect(0, 0, 200, 100), NSUInteger(0), NSUInteger(2), NO);
    ObjCSend(panel, "setReleasedWhenClosed:", NO);
    ObjCSend(panel, "makeKeyAndOrderFront:", static_cast<id>(nullptr));
    id field = ObjCSend<id>(objc_alloc(NSTextFieldClass()), "initWithFrame:", NSMakeRect(0, 0, 100, 20));
    ObjCSend(ObjCSend<id>(panel, "contentView"), "addSubview:", field);
    objc_release(field);
    ObjCSend(field, "setStringValue:", NSString_stringWithUTF8String("ab"));
    ObjCSend(field, "selectText:", static_cast<id>(nullptr));
    AppKitDriver::SendKey(panel, NSKeyDown, "\x1b");
    EXPECT_EQ(std::vector<std::string>{"cancelOperation:"}, sent);
    EXPECT_EQ("ab", Text(field));
    // A chain where nobody answers drops it.
    sent.clear();
    // This field is in the fixture window, whose class has no cancelOperation:, and its text was
    // never set.
    id plain = ObjCSend<id>(objc_alloc(NSTextFieldClass()), "initWithFrame:", NSMakeRect(0, 0, 100, 20));
    ObjCSend(ObjCSend<id>(window, "contentView"), "addSubview:", plain);
    objc_release(plain);
    ObjCSend(plain, "selectText:", static_cast<id>(nullptr));
    AppKitDriver::SendKey(window, NSKeyDown, "\x1b");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ("", Text(plain));
    // The panel is not released when closed, so it still needs its own release.
    ObjCSend(panel, "close");
    objc_release(panel);
}

TEST_F(ControlsFixture, KeyEquivalentsMatchTheirModifiersExactly)
{
    id target = objc_alloc_init(RecorderClass());
    id menu = objc_alloc_init(NSMenuClass());
    id sub = objc_alloc_init(NSMenuClass());
    // The holder item has no action; the Fire item with key f sits in its submenu.
    id holder = ObjCSend<id>(menu, "addItemWithTitle:action:keyEquivalent:", NSString_stringWithUTF8String("Sub"),
                             static_cast<SEL>(nullptr), NSString_stringWithUTF8String(""));
    ObjCSend(menu, "setSubmenu:forItem:", sub, holder);
    id item = ObjCSend<id>(sub, "addItemWithTitle:action:keyEquivalent:", NSString_stringWithUTF8String("Fire"),
                           sel_registerName("fire:"), NSString_stringWithUTF8String("f"));
    ObjCSend(item, "setTarget:", target);
    ObjCSend(NSApp_shared(), "setMainMenu:", menu);
    // Command-Option-F carries an extra modifier and Command-G has no item, so neither fires.
    AppKitDriver::SendKey(window, NSKeyDown, "f", NSCommandKeyMask | NSAlternateKeyMask);
    AppKitDriver::SendKey(window, NSKeyDown, "g", NSCommandKeyMask);
    EXPECT_TRUE(sent.empty());
    AppKitDriver::SendKey(window, NSKeyDown, "f", NSCommandKeyMask);
    // Once disabled, the item ignores Command-F, so only the one earlier press is recorded.
    ObjCSend(item, "setEnabled:", NO);
    AppKitDriver::SendKey(window, NSKeyDown, "f", NSCommandKeyMask);
    EXPECT_EQ(std::vector<std::string>{"fire:"}, sent);
    // setSubmenu:forItem: links the submenu back to its menu.
    EXPECT_EQ(menu, ObjCSend<id>(sub, "supermenu"));
    objc_release(sub);
    objc_release(menu);
    objc_release(target);
}

TEST_F(ControlsFixture, PanelsConfirmOnlyWithAFileTheyAccept)
{
    id panel = objc_alloc_init(NSOpenPanelClass());
    id types = NSArray_arrayWithObjects({NSString_stringWithUTF8String("xml")});
    const char* pick = nullptr;
    // The responder always answers OK; whether that stands depends on the filename it gives the
    // panel, if any.
    AppKitDriver::SetModalResponder([&pick](const AppKitDriver::CModalRequest& request) -> NSInteger {
        if (pick != nullptr)
            AppKitDriver::SetPanelFilename(request.object, pick);
        return NSOKButton;
    });
    // Each case pairs a chosen path with the expected result: no file, a wrong extension, xml only
    // in a folder name and an upper-case XML all give 0; only /a/skin.xml gives 1.
    const char* const cases[][2] = {
        {nullptr, "0"}, {"/a/skin.xml", "1"}, {"/a/skin.wav", "0"}, {"/a.xml/skin", "0"}, {"/a/skin.XML", "0"}};
    for (const auto& c : cases)
    {
        pick = c[0];
        const NSInteger result = ObjCSend<NSInteger>(panel, "runModalForDirectory:file:types:",
                                                     NSString_stringWithUTF8String(""),
                                                     NSString_stringWithUTF8String(""), types);
        // The expected result is stored as text and converted with std::stol; the streamed tail
        // names the case on failure.
        EXPECT_EQ(std::stol(c[1]), result) << (pick != nullptr ? pick : "none");
        // The panel has a filename exactly when the run returns OK.
        EXPECT_EQ(result == NSOKButton, ObjCSend<id>(panel, "filename") != nullptr);
    }
    objc_release(panel);
}

}  // namespace

namespace {

TEST(ControlClasses, AreFoundByName)
{
    // Each class must be registered under its AppKit name so that lookup by name finds it.
    for (const char* name : {"NSButton", "NSPopUpButton", "NSTextField", "NSTabView", "NSScrollView", "NSClipView",
                             "NSMenu", "NSMenuItem", "NSPopUpButtonCell", "NSOpenPanel", "NSSavePanel"})
        EXPECT_NE(nullptr, objc_getClass(name)) << name;
}

}  // namespace
