/*
 * Implements NSMenuItem, NSMenu, NSPopUpButton and NSPopUpButtonCell as builtin classes whose
 * fields live in C++ state objects fetched from each instance. A menu retains its items in order,
 * and each item points back at its menu without retaining it; an item retains its submenu, which
 * points up to the item's menu as its supermenu. Tracking turns a menu into a modal request of
 * item titles, takes the answered index from the application and descends into submenus. Both
 * pop-up classes share CPopUp, which creates its menu on first use and keeps the selected index.
 * Accessors answer nil, 0 or NO and setters do nothing on an object that lacks the expected state.
 */
#include <algorithm>

#include "Platform/AppKit/Application.h"
#include "Platform/AppKit/ControlState.h"

namespace {

// Fetches the state of type T attached to the object; every caller treats a null answer as an
// object without that state.
template <class T>
T* S(id object)
{
    return ObjCStateOf<T>(object);
}

class CMenuItemState : public CObjCState
{
public:
    // Releases the submenu, the only object this state retains.
    ~CMenuItemState() override { objc_release(submenu); }

    CStringSlot title;
    SEL action = nullptr;
    id target = nullptr;  // not retained
    CStringSlot keyEquivalent;
    // Defaults to Command, so a key equivalent set without a mask matches only with Command held
    // and no other modifier.
    NSUInteger keyMask = NSCommandKeyMask;
    bool enabled = true;
    NSInteger state = 0;
    id submenu = nullptr;  // retained
    // Set only by NSMenu_separatorItem; tracking lists a separator as "-" and never lets it be
    // chosen.
    bool separator = false;
    // Set by insertion and cleared by DetachItem; while it is set, the item cannot be inserted
    // into any menu.
    id menu = nullptr;  // not retained: the menu holds its items
};

class CMenuState : public CObjCState
{
public:
    // Defined after the namespace, where it detaches and releases each item.
    ~CMenuState() override;

    CStringSlot title;
    bool autoenables = true;
    // Each entry holds one retain taken on insertion and given back by DetachItem.
    std::vector<id> items;  // retained
    // The menu of the item that holds this menu as its submenu; nil while that item belongs to no
    // menu.
    id supermenu = nullptr;  // not retained
};

CMenuItemState* Item(id item)
{
    return S<CMenuItemState>(item);
}

CMenuState* Menu(id menu)
{
    return S<CMenuState>(menu);
}

// Menu items ---------------------------------------------------------------------------------

id ItemInit(id self, SEL, id title, SEL action, id keyEquivalent)
{
    // Target, mask, enabled flag and state keep their defaults.
    if (CMenuItemState* i = Item(self))
    {
        i->title.Set(title);
        i->action = action;
        i->keyEquivalent.Set(keyEquivalent);
    }
    return self;
}

id ItemTitle(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr ? i->title.Get() : nullptr;
}

void ItemSetTitle(id self, SEL, id title)
{
    if (CMenuItemState* i = Item(self))
        i->title.Set(title);
}

SEL ItemAction(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr ? i->action : nullptr;
}

void ItemSetAction(id self, SEL, SEL action)
{
    if (CMenuItemState* i = Item(self))
        i->action = action;
}

id ItemTarget(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr ? i->target : nullptr;
}

void ItemSetTarget(id self, SEL, id target)
{
    if (CMenuItemState* i = Item(self))
        i->target = target;
}

id ItemKeyEquivalent(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr ? i->keyEquivalent.Get() : nullptr;
}

void ItemSetKeyEquivalent(id self, SEL, id key)
{
    if (CMenuItemState* i = Item(self))
        i->keyEquivalent.Set(key);
}

NSUInteger ItemKeyMask(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr ? i->keyMask : 0;
}

void ItemSetKeyMask(id self, SEL, NSUInteger mask)
{
    if (CMenuItemState* i = Item(self))
        i->keyMask = mask;
}

BOOL ItemIsEnabled(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr && i->enabled ? YES : NO;
}

void ItemSetEnabled(id self, SEL, BOOL enabled)
{
    if (CMenuItemState* i = Item(self))
        i->enabled = enabled != NO;
}

NSInteger ItemState(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr ? i->state : 0;
}

void ItemSetState(id self, SEL, NSInteger state)
{
    if (CMenuItemState* i = Item(self))
        i->state = state;
}

id ItemSubmenu(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr ? i->submenu : nullptr;
}

void ItemSetSubmenu(id self, SEL, id submenu)
{
    CMenuItemState* i = Item(self);
    if (i == nullptr || i->submenu == submenu)
        return;
    // The new submenu is retained before the old one is released.
    objc_retain(submenu);
    // The old submenu's back pointer is cleared before release, while it is surely still alive.
    if (CMenuState* old = Menu(i->submenu))
        old->supermenu = nullptr;
    objc_release(i->submenu);
    i->submenu = submenu;
    // An item not yet in a menu gives nil here; MenuInsertItem sets the supermenu once the item is
    // inserted.
    if (CMenuState* m = Menu(submenu))
        m->supermenu = i->menu;
}

BOOL ItemHasSubmenu(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr && i->submenu != nullptr ? YES : NO;
}

BOOL ItemIsSeparator(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr && i->separator ? YES : NO;
}

id ItemMenu(id self, SEL)
{
    CMenuItemState* i = Item(self);
    return i != nullptr ? i->menu : nullptr;
}

// Type strings use the Objective-C encodings: @ object, : selector, c BOOL, q and Q signed and
// unsigned 64-bit integers, v void.
const ObjCMethodEntry itemMethods[] = {
    {"initWithTitle:action:keyEquivalent:", ObjCImp(ItemInit), "@@:@:@"},
    {"title", ObjCImp(ItemTitle), "@@:"},
    {"setTitle:", ObjCImp(ItemSetTitle), "v@:@"},
    {"action", ObjCImp(ItemAction), ":@:"},
    {"setAction:", ObjCImp(ItemSetAction), "v@::"},
    {"target", ObjCImp(ItemTarget), "@@:"},
    {"setTarget:", ObjCImp(ItemSetTarget), "v@:@"},
    {"keyEquivalent", ObjCImp(ItemKeyEquivalent), "@@:"},
    {"setKeyEquivalent:", ObjCImp(ItemSetKeyEquivalent), "v@:@"},
    {"keyEquivalentModifierMask", ObjCImp(ItemKeyMask), "Q@:"},
    {"setKeyEquivalentModifierMask:", ObjCImp(ItemSetKeyMask), "v@:Q"},
    {"isEnabled", ObjCImp(ItemIsEnabled), "c@:"},
    {"setEnabled:", ObjCImp(ItemSetEnabled), "v@:c"},
    {"state", ObjCImp(ItemState), "q@:"},
    {"setState:", ObjCImp(ItemSetState), "v@:q"},
    {"submenu", ObjCImp(ItemSubmenu), "@@:"},
    {"setSubmenu:", ObjCImp(ItemSetSubmenu), "v@:@"},
    {"hasSubmenu", ObjCImp(ItemHasSubmenu), "c@:"},
    {"isSeparatorItem", ObjCImp(ItemIsSeparator), "c@:"},
    {"menu", ObjCImp(ItemMenu), "@@:"},
};

// Menus --------------------------------------------------------------------------------------

id MenuInitWithTitle(id self, SEL, id title)
{
    if (CMenuState* m = Menu(self))
        m->title.Set(title);
    return self;
}

// The defaults of CMenuState need no setup.
id MenuInit(id self, SEL)
{
    return self;
}

id MenuTitle(id self, SEL)
{
    CMenuState* m = Menu(self);
    return m != nullptr ? m->title.Get() : nullptr;
}

void MenuSetTitle(id self, SEL, id title)
{
    if (CMenuState* m = Menu(self))
        m->title.Set(title);
}

BOOL MenuAutoenables(id self, SEL)
{
    CMenuState* m = Menu(self);
    return m != nullptr && m->autoenables ? YES : NO;
}

void MenuSetAutoenables(id self, SEL, BOOL value)
{
    if (CMenuState* m = Menu(self))
        m->autoenables = value != NO;
}

void MenuInsertItem(id self, SEL, id item, NSInteger index)
{
    // Valid indexes run from 0 to the item count inclusive: with two items, 2 appends and 3 is
    // ignored. An item already in a menu, this one included, is silently refused, so no menu holds
    // an item twice.
    CMenuState* m = Menu(self);
    CMenuItemState* i = Item(item);
    // An item belongs to one menu at a time.
    if (m == nullptr || i == nullptr || i->menu != nullptr || index < 0 ||
        static_cast<size_t>(index) > m->items.size())
        return;
    m->items.insert(m->items.begin() + index, objc_retain(item));
    i->menu = self;
    // The item may have got its submenu before it had a menu, so the link is set here.
    if (CMenuState* sub = Menu(i->submenu))
        sub->supermenu = self;
}

// Appends through insertItem:atIndex:, so the same refusals apply.
void MenuAddItem(id self, SEL selector, id item)
{
    CMenuState* m = Menu(self);
    if (m != nullptr)
        MenuInsertItem(self, selector, item, static_cast<NSInteger>(m->items.size()));
}

id MenuAddItemWithTitle(id self, SEL, id title, SEL action, id keyEquivalent)
{
    // Built through the class and sent addItem: as messages rather than by direct calls.
    id item = ObjCSend<id>(objc_alloc(NSMenuItemClass()), "initWithTitle:action:keyEquivalent:", title, action,
                           keyEquivalent);
    ObjCSend(self, "addItem:", item);
    // After addItem:, the menu's own retain keeps the item, so the allocation's reference is given
    // back.
    objc_release(item);
    return item;
}

// Undoes insertion: clears the item's menu and its submenu's supermenu, then drops the menu's
// retain.
void DetachItem(id item)
{
    if (CMenuItemState* i = Item(item))
    {
        i->menu = nullptr;
        if (CMenuState* sub = Menu(i->submenu))
            sub->supermenu = nullptr;
    }
    objc_release(item);
}

void MenuRemoveItemAtIndex(id self, SEL, NSInteger index)
{
    CMenuState* m = Menu(self);
    if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->items.size())
        return;
    id item = m->items[index];
    // The entry leaves the vector before the release that may free the item.
    m->items.erase(m->items.begin() + index);
    DetachItem(item);
}

NSInteger MenuNumberOfItems(id self, SEL)
{
    CMenuState* m = Menu(self);
    return m != nullptr ? static_cast<NSInteger>(m->items.size()) : 0;
}

id MenuItemAtIndex(id self, SEL, NSInteger index)
{
    CMenuState* m = Menu(self);
    if (m == nullptr || index < 0 || static_cast<size_t>(index) >= m->items.size())
        return nullptr;
    return m->items[index];
}

// Finds the item by identity in a linear search; -1 when the item is absent or the receiver has no
// state.
NSInteger MenuIndexOfItem(id self, SEL, id item)
{
    CMenuState* m = Menu(self);
    if (m == nullptr)
        return -1;
    auto found = std::find(m->items.begin(), m->items.end(), item);
    return found != m->items.end() ? static_cast<NSInteger>(found - m->items.begin()) : -1;
}

// The receiver is ignored: the item's own menu, not this one, becomes the submenu's supermenu.
void MenuSetSubmenuForItem(id, SEL, id submenu, id item)
{
    ObjCSend(item, "setSubmenu:", submenu);
}

id MenuSupermenu(id self, SEL)
{
    CMenuState* m = Menu(self);
    return m != nullptr ? m->supermenu : nullptr;
}

// Only key-down events count. Items are tried in order, and a submenu is searched depth first
// instead of matching its item. The match needs the key text and the four modifier bits to be
// exact: with key "s" and mask Command, Command+Shift+s gives Shift|Command, which differs from
// Command, so nothing fires.
BOOL MenuPerformKeyEquivalent(id self, SEL, id event)
{
    CMenuState* m = Menu(self);
    if (m == nullptr || event == nullptr || ObjCSend<NSUInteger>(event, "type") != NSKeyDown)
        return NO;
    const std::string key = NSStringToStd(ObjCSend<id>(event, "charactersIgnoringModifiers"));
    const NSUInteger relevant = NSShiftKeyMask | NSControlKeyMask | NSAlternateKeyMask | NSCommandKeyMask;
    const NSUInteger flags = ObjCSend<NSUInteger>(event, "modifierFlags") & relevant;
    // Walks a copy, so an action or nested call that adds or removes items does not change the
    // sequence being iterated.
    const std::vector<id> items = m->items;
    for (id item : items)
    {
        CMenuItemState* i = Item(item);
        if (i == nullptr)
            continue;
        if (i->submenu != nullptr)
        {
            if (ObjCSend<BOOL>(i->submenu, "performKeyEquivalent:", event))
                return YES;
            continue;
        }
        // An empty key never matches, so items without a key equivalent are never fired by keys;
        // disabled items are skipped.
        if (!i->enabled || key.empty() || i->keyEquivalent.text != key || (i->keyMask & relevant) != flags)
            continue;
        MenuItemPerform(item);
        return YES;
    }
    return NO;
}

// The methods installed on NSMenu by NSMenuClass.
const ObjCMethodEntry menuMethods[] = {
    {"init", ObjCImp(MenuInit), "@@:"},
    {"initWithTitle:", ObjCImp(MenuInitWithTitle), "@@:@"},
    {"title", ObjCImp(MenuTitle), "@@:"},
    {"setTitle:", ObjCImp(MenuSetTitle), "v@:@"},
    {"autoenablesItems", ObjCImp(MenuAutoenables), "c@:"},
    {"setAutoenablesItems:", ObjCImp(MenuSetAutoenables), "v@:c"},
    {"addItem:", ObjCImp(MenuAddItem), "v@:@"},
    {"insertItem:atIndex:", ObjCImp(MenuInsertItem), "v@:@q"},
    {"addItemWithTitle:action:keyEquivalent:", ObjCImp(MenuAddItemWithTitle), "@@:@:@"},
    {"removeItemAtIndex:", ObjCImp(MenuRemoveItemAtIndex), "v@:q"},
    {"numberOfItems", ObjCImp(MenuNumberOfItems), "q@:"},
    {"itemAtIndex:", ObjCImp(MenuItemAtIndex), "@@:q"},
    {"indexOfItem:", ObjCImp(MenuIndexOfItem), "q@:@"},
    {"setSubmenu:forItem:", ObjCImp(MenuSetSubmenuForItem), "v@:@@"},
    {"supermenu", ObjCImp(MenuSupermenu), "@@:"},
    {"performKeyEquivalent:", ObjCImp(MenuPerformKeyEquivalent), "c@:@"},
};

// Pop-ups ------------------------------------------------------------------------------------

// The part a pop-up button and a pop-up button cell share.
struct CPopUp
{
    // Releases the menu, whether made by Menu() or retained by SetMenu.
    ~CPopUp() { objc_release(menu); }

    // Creates an empty menu on first use; the alloc_init reference is the one the destructor
    // releases.
    id Menu()
    {
        if (menu == nullptr)
            menu = objc_alloc_init(NSMenuClass());
        return menu;
    }
    void SetMenu(id value)
    {
        // Retaining before releasing keeps a repeated set of the same menu alive.
        objc_retain(value);
        objc_release(menu);
        menu = value;
        // A new menu selects its first item, or none when empty.
        selected = ObjCSend<NSInteger>(menu, "numberOfItems") > 0 ? 0 : -1;
    }
    void Select(NSInteger index)
    {
        // Out-of-range indexes select nothing: with three items, Select(5) gives -1.
        selected = index >= 0 && index < ObjCSend<NSInteger>(Menu(), "numberOfItems") ? index : -1;
        // When state is altered, the selected item gets state 1 and every other item 0; with -1,
        // every item ends at 0.
        if (altersState)
            for (NSInteger i = 0; i < ObjCSend<NSInteger>(menu, "numberOfItems"); ++i)
                ObjCSend(ObjCSend<id>(menu, "itemAtIndex:", i), "setState:", NSInteger(i == selected ? 1 : 0));
    }
    // Runs the menu; answers the chosen item, selected when it is one of this menu's own.
    id Run()
    {
        // The extra retain keeps this menu alive through tracking even if the pop-up's menu is
        // replaced meanwhile.
        id own = objc_retain(Menu());
        id item = MenuTrack(own);
        if (item != nullptr && ObjCSend<id>(item, "menu") == own)
            Select(ObjCSend<NSInteger>(own, "indexOfItem:", item));
        objc_release(own);
        return item;
    }

    // Released by the destructor.
    id menu = nullptr;  // retained
    // The index of the selected item in the menu, or -1 for none.
    NSInteger selected = -1;
    // Only stored and reported here; no code in this file reads it otherwise.
    bool pullsDown = false;
    bool altersState = true;
};

class CPopUpButtonState : public CButtonState
{
public:
    // The button part supplies the enabled flag, action and target read by mouseDown:.
    CPopUp popUp;
};

class CPopUpCellState : public CObjCState
{
public:
    CPopUp popUp;
};

// The button state is tried first, then the cell state, so one set of functions serves both
// classes.
CPopUp* PopUp(id self)
{
    if (CPopUpButtonState* b = S<CPopUpButtonState>(self))
        return &b->popUp;
    if (CPopUpCellState* c = S<CPopUpCellState>(self))
        return &c->popUp;
    return nullptr;
}

void PopUpSetPullsDown(id self, SEL, BOOL value)
{
    if (CPopUp* p = PopUp(self))
        p->pullsDown = value != NO;
}

BOOL PopUpPullsDown(id self, SEL)
{
    CPopUp* p = PopUp(self);
    return p != nullptr && p->pullsDown ? YES : NO;
}

// Forwards to the menu, creating the menu if it has none yet.
void PopUpSetAutoenables(id self, SEL, BOOL value)
{
    if (CPopUp* p = PopUp(self))
        ObjCSend(p->Menu(), "setAutoenablesItems:", value);
}

id PopUpMenu(id self, SEL)
{
    CPopUp* p = PopUp(self);
    return p != nullptr ? p->Menu() : nullptr;
}

void PopUpSetMenu(id self, SEL, id menu)
{
    if (CPopUp* p = PopUp(self))
        p->SetMenu(menu);
}

void PopUpAddItemWithTitle(id self, SEL, id title)
{
    CPopUp* p = PopUp(self);
    if (p == nullptr)
        return;
    // The item gets no action and an empty key equivalent.
    ObjCSend<id>(p->Menu(), "addItemWithTitle:action:keyEquivalent:", title, static_cast<SEL>(nullptr),
                 NSString_stringWithUTF8String(""));
    // The first item added to an unselected pop-up becomes selected: after adding "A" then "B" to
    // an empty pop-up, the selection stays at 0.
    if (p->selected < 0)
        p->Select(0);
}

NSInteger PopUpNumberOfItems(id self, SEL)
{
    CPopUp* p = PopUp(self);
    return p != nullptr ? ObjCSend<NSInteger>(p->Menu(), "numberOfItems") : 0;
}

id PopUpItemAtIndex(id self, SEL, NSInteger index)
{
    CPopUp* p = PopUp(self);
    return p != nullptr ? ObjCSend<id>(p->Menu(), "itemAtIndex:", index) : nullptr;
}

void PopUpSelectItemAtIndex(id self, SEL, NSInteger index)
{
    if (CPopUp* p = PopUp(self))
        p->Select(index);
}

NSInteger PopUpIndexOfSelectedItem(id self, SEL)
{
    CPopUp* p = PopUp(self);
    return p != nullptr ? p->selected : -1;
}

id PopUpTitleOfSelectedItem(id self, SEL)
{
    CPopUp* p = PopUp(self);
    return p != nullptr ? ObjCSend<id>(ObjCSend<id>(p->Menu(), "itemAtIndex:", p->selected), "title") : nullptr;
}

void PopUpSetObjectValue(id self, SEL, id value)
{
    // The value's intValue is taken as an index; nil clears the selection.
    if (CPopUp* p = PopUp(self))
        p->Select(value != nullptr ? ObjCSend<int>(value, "intValue") : -1);
}

id PopUpObjectValue(id self, SEL)
{
    CPopUp* p = PopUp(self);
    // The selected index, boxed as an NSNumber; -1 for none.
    return p != nullptr ? NSNumber_numberWithInt(static_cast<int>(p->selected)) : nullptr;
}

// Stands in for synchronizeTitleAndSelectedItem: the title is always read from the current
// selection, so there is nothing to synchronize.
void PopUpNothing(id, SEL)
{
}

void PopUpMouseDown(id self, SEL, id)
{
    // A disabled button ignores the click.
    CPopUpButtonState* b = S<CPopUpButtonState>(self);
    if (b == nullptr || !b->enabled)
        return;
    // Self and the chosen item are retained so both survive whatever runs during tracking and the
    // action.
    objc_retain(self);
    id item = objc_retain(b->popUp.Run());
    // An item without an action of its own reports through the button's.
    if (ObjCSend<SEL>(item, "action") != nullptr)
        MenuItemPerform(item);
    else if (item != nullptr && (b = S<CPopUpButtonState>(self)) != nullptr)
        ObjCSend<BOOL>(self, "sendAction:to:", b->action, b->target);
    objc_release(item);
    objc_release(self);
}

// The text is ignored; only the pull-down flag is kept.
id CellInitTextCell(id self, SEL, id, BOOL pullsDown)
{
    if (CPopUp* p = PopUp(self))
        p->pullsDown = pullsDown != NO;
    return self;
}

void CellSetAltersState(id self, SEL, BOOL value)
{
    if (CPopUp* p = PopUp(self))
        p->altersState = value != NO;
}

// The frame and view are unused; an item without an action sends nothing.
void CellPerformClick(id self, SEL, NSRect, id)
{
    CPopUp* p = PopUp(self);
    if (p == nullptr)
        return;
    objc_retain(self);
    id item = objc_retain(p->Run());
    MenuItemPerform(item);
    objc_release(item);
    objc_release(self);
}

const ObjCMethodEntry popUpButtonMethods[] = {
    {"setPullsDown:", ObjCImp(PopUpSetPullsDown), "v@:c"},
    {"pullsDown", ObjCImp(PopUpPullsDown), "c@:"},
    {"setAutoenablesItems:", ObjCImp(PopUpSetAutoenables), "v@:c"},
    {"menu", ObjCImp(PopUpMenu), "@@:"},
    {"setMenu:", ObjCImp(PopUpSetMenu), "v@:@"},
    {"addItemWithTitle:", ObjCImp(PopUpAddItemWithTitle), "v@:@"},
    {"numberOfItems", ObjCImp(PopUpNumberOfItems), "q@:"},
    {"itemAtIndex:", ObjCImp(PopUpItemAtIndex), "@@:q"},
    {"selectItemAtIndex:", ObjCImp(PopUpSelectItemAtIndex), "v@:q"},
    {"indexOfSelectedItem", ObjCImp(PopUpIndexOfSelectedItem), "q@:"},
    {"titleOfSelectedItem", ObjCImp(PopUpTitleOfSelectedItem), "@@:"},
    {"synchronizeTitleAndSelectedItem", ObjCImp(PopUpNothing), "v@:"},
    {"setObjectValue:", ObjCImp(PopUpSetObjectValue), "v@:@"},
    {"objectValue", ObjCImp(PopUpObjectValue), "@@:"},
    {"mouseDown:", ObjCImp(PopUpMouseDown), "v@:@"},
};

const ObjCMethodEntry popUpCellMethods[] = {
    {"initTextCell:pullsDown:", ObjCImp(CellInitTextCell), "@@:@c"},
    {"setAltersStateOfSelectedItem:", ObjCImp(CellSetAltersState), "v@:c"},
    {"setAutoenablesItems:", ObjCImp(PopUpSetAutoenables), "v@:c"},
    {"menu", ObjCImp(PopUpMenu), "@@:"},
    {"setMenu:", ObjCImp(PopUpSetMenu), "v@:@"},
    {"selectItemAtIndex:", ObjCImp(PopUpSelectItemAtIndex), "v@:q"},
    {"indexOfSelectedItem", ObjCImp(PopUpIndexOfSelectedItem), "q@:"},
    {"performClickWithFrame:inView:", ObjCImp(CellPerformClick), "v@:{_NSRect={_NSPoint=ff}{_NSSize=ff}}@"},
};

}  // namespace

CMenuState::~CMenuState()
{
    // Each item loses its back pointer and the menu's retain.
    for (id item : items)
        DetachItem(item);
}

// Lists the titles in a menu request, with "-" for separators and items without state, and passes
// -1 as the fallback answer. The state is fetched again after the answer. An out-of-range answer,
// a separator or a disabled item yields nil, and an item with a submenu tracks that submenu
// instead: with [Open, -, Recent], answer 2 tracks Recent's menu, and answer 1 gives nil.
id MenuTrack(id menu)
{
    CMenuState* m = Menu(menu);
    if (m == nullptr)
        return nullptr;
    AppKitDriver::CModalRequest request;
    request.kind = AppKitDriver::CModalRequest::eMenu;
    request.object = menu;
    request.messageText = m->title.text;
    for (id item : m->items)
    {
        CMenuItemState* i = Item(item);
        request.items.push_back(i == nullptr || i->separator ? "-" : i->title.text);
    }
    // Keeps the menu alive while the modal request is answered.
    objc_retain(menu);
    const NSInteger answer = ApplicationAnswerModal(request, -1);
    id chosen = nullptr;
    if ((m = Menu(menu)) != nullptr && answer >= 0 && static_cast<size_t>(answer) < m->items.size())
    {
        id item = m->items[answer];
        CMenuItemState* i = Item(item);
        if (i != nullptr && !i->separator && i->enabled)
            chosen = i->submenu != nullptr ? MenuTrack(i->submenu) : item;
    }
    objc_release(menu);
    return chosen;
}

void MenuItemPerform(id item)
{
    // Sent through the shared application with the item's target, and the item as sender; no
    // action means nothing is sent.
    SEL action = ObjCSend<SEL>(item, "action");
    if (action != nullptr)
        ObjCSend<BOOL>(NSApp_shared(), "sendAction:to:from:", action, ObjCSend<id>(item, "target"), item);
}

Class NSMenuItemClass()
{
    // The function-local static builds the class once; later calls return the same class.
    static Class cls = MakeBuiltin<CMenuItemState>("NSMenuItem", NSObjectClass(), itemMethods);
    return cls;
}

// The caller does not own the item, which is autoreleased.
id NSMenuItem_separatorItem()
{
    id item = objc_alloc_init(NSMenuItemClass());
    if (CMenuItemState* i = Item(item))
        i->separator = true;
    return objc_autorelease(item);
}

Class NSMenuClass()
{
    static Class cls = MakeBuiltin<CMenuState>("NSMenu", NSObjectClass(), menuMethods);
    return cls;
}

Class NSPopUpButtonClass()
{
    static Class cls = MakeBuiltin<CPopUpButtonState>("NSPopUpButton", NSButtonClass(), popUpButtonMethods);
    return cls;
}

Class NSPopUpButtonCellClass()
{
    static Class cls = MakeBuiltin<CPopUpCellState>("NSPopUpButtonCell", NSButtonCellClass(), popUpCellMethods);
    return cls;
}
