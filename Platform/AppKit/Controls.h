#pragma once

// The controls, menus and panels of the headless AppKit: buttons, pop-up buttons, text fields
// with their edit actions and the pasteboard, tab views, scroll and clip views, menus and menu
// items, open and save panels. Included by AppKit.h; listed per class as there.

#include <string>
#include <vector>

#include "Platform/AppKit/AppKit.h"

// NSNumber: numberWithInt: · intValue → int · integerValue → NSInteger
id NSNumber_numberWithInt(int value);  // autoreleased

// NSNotification made for a direct call (textDidChange: and the like); autoreleased.
id NSNotification_create(id name, id object);
id NSControlTextDidBeginEditingNotification();
id NSControlTextDidChangeNotification();
id NSControlTextDidEndEditingNotification();

// NSPasteboard: clearContents · setString:forType: (id, id) → BOOL · stringForType: (id) → id
Class NSPasteboardClass();
id NSPasteboard_generalPasteboard();
id NSStringPboardType();

// NSCell: controlView · setScrollable: (BOOL) · isScrollable → BOOL. NSButtonCell (NSCell),
// NSTextFieldCell (NSCell). A control's cell lives as long as its control.
Class NSCellClass();

// NSView also answers performKeyEquivalent: (id event) → BOOL: passed to the subviews until one
// answers YES. A window offers a key-down with Command held to its views that way, then to the
// application's main menu, before its first responder sees it.

// NSControl also answers setFont: (CTFontRef: the headless font is the text layer's font,
// retained) · font · setStringValue: (id) · stringValue · setObjectValue: (id) · objectValue ·
// cell.

enum
{
    NSMomentaryLightButton = 0,
    NSPushOnPushOffButton = 1,
    NSToggleButton = 2,
    NSSwitchButton = 3,
    NSRoundedBezelStyle = 1,
    NSOffState = 0,
    NSOnState = 1
};

// NSButton (NSControl): setTitle: (id) · title · setButtonType: (NSUInteger) · buttonType →
// NSUInteger · setBezelStyle: (NSUInteger) · bezelStyle → NSUInteger · setAllowsMixedState: (BOOL)
// · allowsMixedState → BOOL · setState: (NSInteger) · state → NSInteger · performClick: (id): a
// push-on/push-off, toggle or switch button changes its state, then an enabled button sends its
// action to its target. A left mouse down performs a click.
// NSWindow answers setDefaultButtonCell: (id, retained) · defaultButtonCell.
Class NSButtonClass();

// NSPopUpButton (NSButton): setPullsDown: (BOOL) · pullsDown → BOOL · setAutoenablesItems: (BOOL)
// · menu · setMenu: (id) · addItemWithTitle: (id) · numberOfItems → NSInteger · itemAtIndex:
// (NSInteger) → id · selectItemAtIndex: (NSInteger) · indexOfSelectedItem → NSInteger ·
// titleOfSelectedItem · synchronizeTitleAndSelectedItem · setObjectValue: (an NSNumber: selects
// that index). A left mouse down runs the menu modally (the scripted responder chooses); a chosen
// item of its own menu becomes the selected one, then its action is sent.
Class NSPopUpButtonClass();

// NSTextField (NSControl): setStringValue: (id) · stringValue · setBordered: (BOOL) · isBordered
// · setEditable: (BOOL) · isEditable · setTextColor: / setBackgroundColor: (id, retained) ·
// textColor · backgroundColor · selectText: (id) · currentEditor (the field while it edits, else
// nil). The field is its own editor: a key down it gets as first responder inserts the typed
// characters in place of the selection (Delete removes one before the caret), and the first
// change of an editing session sends textDidBeginEditing: before textDidChange:; Return or Tab,
// losing the first responder, or being taken out of its window ends the session with
// textDidEndEditing:. While it edits it answers the edit actions cut: copy: paste: selectAll:
// (the pasteboard's string type). Each text message gets a notification whose object is the
// field.
Class NSTextFieldClass();
// NSApplication answers sendAction:to:from: (SEL, id, id) → BOOL: with a nil target the action
// goes to the key window's first responder and up its responder chain to the first that answers.

// NSTabViewItem: initWithIdentifier: (id) · identifier · setLabel: (id) · label · setView: (id,
// retained) · view · tabView
Class NSTabViewItemClass();
// NSTabView (NSView): setDelegate: (id, not retained) · delegate · numberOfTabViewItems →
// NSInteger · tabViewItemAtIndex: (NSInteger) · indexOfTabViewItem: (id) → NSInteger (-1 when
// absent) · addTabViewItem: (id, retained) · removeTabViewItem: (id) · selectTabViewItem: (id) ·
// selectTabViewItemAtIndex: (NSInteger) · selectedTabViewItem. The selected item's view is the
// tab view's only item subview, filling it. A new selection is told to the delegate
// (tabView:didSelectTabViewItem:); removing the selected item selects the first one left.
Class NSTabViewClass();

// NSClipView (NSView): documentView · setDocumentView: (id) · scrollToPoint: (NSPoint, in the
// document's coordinates) · documentVisibleRect → NSRect. Scrolling moves the document view.
Class NSClipViewClass();
// NSScrollView (NSView): contentView (the clip view, made with the scroll view and filling it) ·
// setContentView: (id) · documentView · setDocumentView: (id) · setHasHorizontalScroller: /
// setHasVerticalScroller: / setAutohidesScrollers: (BOOL) and their queries ·
// setHorizontalLineScroll: / setVerticalLineScroll: (float) and their queries. A scroll wheel
// event scrolls by its deltas times the line steps.
Class NSScrollViewClass();

// NSMenuItem: initWithTitle:action:keyEquivalent: (id, SEL, id) · title · setTitle: · action ·
// setAction: · target · setTarget: (not retained) · keyEquivalent · setKeyEquivalent: ·
// keyEquivalentModifierMask → NSUInteger · setKeyEquivalentModifierMask: (NSUInteger, Command by
// default) · isEnabled · setEnabled: · state · setState: (NSInteger) · submenu · setSubmenu: ·
// hasSubmenu · isSeparatorItem · menu
Class NSMenuItemClass();
id NSMenuItem_separatorItem();  // autoreleased
// NSMenu: init · initWithTitle: (id) · title · setTitle: · setAutoenablesItems: (BOOL) ·
// autoenablesItems · addItem: (id) · addItemWithTitle:action:keyEquivalent: (id, SEL, id) → id ·
// insertItem:atIndex: · removeItemAtIndex: (NSInteger) · numberOfItems · itemAtIndex: ·
// indexOfItem: (id) → NSInteger (-1 when absent) · setSubmenu:forItem: (id, id) · supermenu ·
// performKeyEquivalent: (id event) → BOOL: the enabled item whose key equivalent and modifiers
// match sends its action (submenus are searched too).
Class NSMenuClass();
// NSApplication answers mainMenu · setMainMenu: (id, retained).

// NSPopUpButtonCell: initTextCell:pullsDown: (id, BOOL) · setAltersStateOfSelectedItem: (BOOL) ·
// setAutoenablesItems: (BOOL) · menu · setMenu: (id) · selectItemAtIndex: (NSInteger) ·
// indexOfSelectedItem · performClickWithFrame:inView: (NSRect, id): runs the menu modally and
// returns when it closes, the chosen item's action sent.
Class NSPopUpButtonCellClass();

enum
{
    NSCancelButton = 0,
    NSOKButton = 1
};
// NSSavePanel: init · setTitle: (id) · title · setAllowedFileTypes: (id NSArray or nil) ·
// setTreatsFilePackagesAsDirectories: (BOOL) · runModalForDirectory:file: (id, id) → NSInteger ·
// filename (the chosen path, nil before one is chosen). NSOpenPanel (NSSavePanel):
// runModalForDirectory:file:types: (id, id, id) → NSInteger. A run is answered by the scripted
// responder; an open panel refuses a file whose extension is not among the allowed ones.
Class NSSavePanelClass();
Class NSOpenPanelClass();

namespace AppKitDriver {

// The path a panel's user picks, called by the responder before it answers OK.
void SetPanelFilename(id panel, const char* path);
// The general pasteboard's string ("" when it holds none).
std::string PasteboardString();
void SetPasteboardString(const char* text);
// The selection of a text field as UTF-8 byte offsets.
void GetTextSelection(id field, NSUInteger& start, NSUInteger& length);

}  // namespace AppKitDriver
