/*
 * Backs the framework's menus with Cocoa NSMenu objects. Each CMenuBase owns one native menu and
 * one instance of a runtime-made target class. Every selectable item sends menuItemSelected: to
 * that target, which finds the sender's index in the menu and passes it to the selection command,
 * and so to OnItemSelected. The items vector holds one entry per native item, in the same order,
 * so an index from Cocoa also indexes the vector: actions and submenus get a CItemData, plain
 * texts and separators a null. CPopupMenu shows its menu through a temporary pop-up button cell
 * and returns the index its own target reported.
 */
#include "Quarn/GUI/OSX/Menu.h"

#include <memory>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

namespace Quarn {
namespace GUI {

namespace {

// Names of the target's instance variables. GetClass declares them and Create, SetMenu and Detach
// write them, so all of them must use these same strings.
const char* const callbackMember = "m_callbackMember";
const char* const menuMember = "m_hMenuMember";

// The value starts null, so an object without the variable reads as null.
void* Member(id object, const char* name)
{
    void* value = nullptr;
    object_getInstanceVariable(object, name, &value);
    return value;
}

// Runs for each chosen item. Detach nulls both variables, so a target that Cocoa still holds after
// its menu is gone does nothing. The index is the sender's position in the native menu, counting
// separators and plain items, which is the same position it has in the items vector.
void MenuItemSelected(id self, SEL, id sender)
{
    id menu = static_cast<id>(Member(self, menuMember));
    auto* command = static_cast<Core::TIArgCommand<int>*>(Member(self, callbackMember));
    if (menu == nullptr || command == nullptr)
        return;
    command->Execute(static_cast<int>(ObjCSend<NSInteger>(menu, "indexOfItem:", sender)));
}

// Negative indexes give null instead of reaching itemAtIndex:.
id ItemAt(id menu, int index)
{
    return index >= 0 ? ObjCSend<id>(menu, "itemAtIndex:", NSInteger(index)) : nullptr;
}

}  // namespace

Class CMenuItemTarget::GetClass()
{
    static const OSXNative::CMethodDescription methods[] = {
        {"menuItemSelected:", reinterpret_cast<IMP>(&MenuItemSelected), "v@:@"}};
    // The counts passed to GetOrMakeClass below (one method, two variables) must match these
    // arrays.
    static const OSXNative::CIvarDescription ivars[] = {{callbackMember, "^{TIArgCommand<int>=^^?}"},
                                                       {menuMember, "@"}};
    std::unique_ptr<char[]> name(OSXNative::MakeClassName("CPopupMenu_CMenuItemTarget"));
    return OSXNative::GetOrMakeClass(name.get(), "NSObject", methods, 1, ivars, 2);
}

id CMenuItemTarget::Create(Core::TIArgCommand<int>* command, id menu)
{
    // The variables get plain pointers, so the command and the menu must stay valid until Detach
    // or release.
    id instance = class_createInstance(GetClass(), 0);
    if (instance != nullptr)
    {
        object_setInstanceVariable(instance, menuMember, menu);
        object_setInstanceVariable(instance, callbackMember, command);
    }
    return instance;
}

void CMenuItemTarget::SetMenu(id instance, id menu)
{
    object_setInstanceVariable(instance, menuMember, menu);
}

void CMenuItemTarget::Detach(id instance)
{
    object_setInstanceVariable(instance, callbackMember, nullptr);
    object_setInstanceVariable(instance, menuMember, nullptr);
}

CMenuBase::CItemData::CItemData(DataModel::Objects::IConstAction* action, IMenu* submenu, bool owned, int index,
                                CMenuBase* menu)
    : action(action, owned), submenu(submenu, owned), enabledListener(this, &CItemData::OnActionEnabledChanged),
      index(index), menu(menu)
{}

void CMenuBase::CItemData::OnActionEnabledChanged()
{
    // The index was fixed when the item was added. It stays right because this code only appends
    // to the native menu.
    if (action.Get() != nullptr)
        ObjCSend(ItemAt(menu->GetNativeMenu(), index), "setEnabled:", action->IsEnabled() ? YES : NO);
}

CMenuBase::CMenuBase(const char* title)
    : nativeMenu(nullptr), selectionCommand(this, &CMenuBase::OnItemSelected), itemTarget(nullptr)
{
    // The target is made before the menu exists and gets the menu afterwards through SetMenu.
    itemTarget = CMenuItemTarget::Create(&selectionCommand, nullptr);
    nativeMenu = objc_alloc_init(NSMenuClass());
    // With automatic enabling the menu would validate items itself and override the setEnabled:
    // calls made for actions.
    ObjCSend(nativeMenu, "setAutoenablesItems:", NO);
    CMenuItemTarget::SetMenu(itemTarget, nativeMenu);
    id text = OSXGUIUtils::ToNSString(title);
    ObjCSend(nativeMenu, "setTitle:", text);
    // ToNSString returns a string the caller owns, so it is released once the title is set.
    objc_release(text);
}

CMenuBase::~CMenuBase()
{
    ReleaseItems(false);
    // Items still shown elsewhere (a borrowed submenu) must not reach this menu any more.
    CMenuItemTarget::Detach(itemTarget);
    objc_release(nativeMenu);
    objc_release(itemTarget);
}

const char* CMenuBase::GetTitle()
{
    return ObjCSend<const char*>(ObjCSend<id>(nativeMenu, "title"), "UTF8String");
}

void CMenuBase::AddNativeItem(const char* title, SEL action)
{
    CAutoreleasePool pool;
    id text = OSXGUIUtils::ToNSString(title);
    id item = ObjCSend<id>(nativeMenu, "addItemWithTitle:action:keyEquivalent:", text, action,
                           NSString_stringWithUTF8String(""));
    // Submenu headers pass a null action and so get no target.
    if (action != nullptr)
        ObjCSend(item, "setTarget:", itemTarget);
    objc_release(text);
}

void CMenuBase::AddAction(DataModel::Objects::IConstAction* action, bool owned)
{
    if (action == nullptr)
        return;
    // The new item's index is the count before adding it: with three items present, the new one
    // gets index 3.
    const int index = static_cast<int>(ObjCSend<NSInteger>(nativeMenu, "numberOfItems"));
    AddNativeItem(action->GetInfo().GetName(), sel_registerName("menuItemSelected:"));
    CItemData* data = new CItemData(action, nullptr, owned, index, this);
    // The listener lives in data, so ReleaseItems removes it from the event before deleting data.
    action->GetEnabledChangedEvent().AddListener(data->enabledListener);
    items.push_back(data);
    ObjCSend(ItemAt(nativeMenu, static_cast<int>(ObjCSend<NSInteger>(nativeMenu, "numberOfItems")) - 1),
             "setEnabled:", action->IsEnabled() ? YES : NO);
}

void CMenuBase::AddItem(const char* text)
{
    AddNativeItem(text, sel_registerName("menuItemSelected:"));
    items.push_back(nullptr);
}

void CMenuBase::AddSeparator()
{
    CAutoreleasePool pool;
    ObjCSend(nativeMenu, "addItem:", NSMenuItem_separatorItem());
    items.push_back(nullptr);
}

void CMenuBase::AddSubMenu(IMenu* submenu, bool owned)
{
    if (submenu == nullptr)
        return;
    const int index = static_cast<int>(ObjCSend<NSInteger>(nativeMenu, "numberOfItems"));
    AddNativeItem(submenu->GetTitle(), nullptr);
    // The item just added sits at index, the count taken before it was added.
    ObjCSend(nativeMenu, "setSubmenu:forItem:", submenu->GetNativeMenu(), ItemAt(nativeMenu, index));
    items.push_back(new CItemData(nullptr, submenu, owned, index, this));
}

void CMenuBase::ReleaseItems(bool recursive)
{
    for (CItemData*& data : items)
    {
        // Plain items, separators and entries already released are null.
        if (data == nullptr)
            continue;
        if (recursive && data->submenu.Get() != nullptr)
            data->submenu->ReleaseItems(true);
        if (data->action.Get() != nullptr)
            data->action->GetEnabledChangedEvent().RemoveListener(&data->enabledListener);
        data->submenu.Release();
        data->action.Release();
        delete data;
        // The slot stays, as null, so later indexes still match the native menu, and GetItemAction
        // returns null for it.
        data = nullptr;
    }
}

void CMenuBase::SetItemChecked(int index, bool checked)
{
    ObjCSend(ItemAt(nativeMenu, index), "setState:", NSInteger(checked ? 1 : 0));
}

Core::ICommand* CMenuBase::GetItemAction(int index)
{
    // The unsigned cast turns a negative index into a huge one, so one comparison rejects both
    // ends: -1 becomes the largest unsigned value.
    if (static_cast<unsigned>(index) >= items.size() || items[index] == nullptr)
        return nullptr;
    return items[index]->action.Get();
}

CMenu::CMenu(const char* title) : CMenuBase(title) {}

void CMenu::OnItemSelected(int index)
{
    if (Core::ICommand* action = GetItemAction(index))
        action->Execute();
}

CPopupMenu::CPopupMenu() : CMenuBase(""), chosenIndex(-1) {}

void CPopupMenu::OnItemSelected(int index)
{
    if (Core::ICommand* action = GetItemAction(index))
        action->Execute();
    // Set after the action runs; Popup reads it once tracking ends.
    chosenIndex = index;
}

int CPopupMenu::Popup(IWidget* widget, const Core::C2DPoint& screenPosition)
{
    // Reset so that a dismissed menu, which selects no item, returns -1.
    chosenIndex = -1;
    CAutoreleasePool pool;
    id view = widget != nullptr ? static_cast<id>(widget->GetNativeHandle()) : nullptr;
    Core::C2DPoint point = screenPosition;
    // The screen point becomes a point in the view, then a 10-by-10 rectangle there in Cocoa
    // coordinates for the cell to open at.
    OSXGUIUtils::ScreenToClient(view, point);
    const NSRect rect = OSXGUIUtils::ToNSRectInView(view, Core::C2DRectangle(point, Core::C2DSize(10, 10)));
    id cell = ObjCSend<id>(objc_alloc(NSPopUpButtonCellClass()), "initTextCell:pullsDown:",
                           NSString_stringWithUTF8String(""), NO);
    ObjCSend(cell, "setAltersStateOfSelectedItem:", NO);
    ObjCSend(cell, "setAutoenablesItems:", NO);
    ObjCSend(cell, "setMenu:", GetNativeMenu());
    ObjCSend(cell, "selectItemAtIndex:", NSInteger(0));
    // Shows the menu and returns after tracking ends. A choice arrives during this call through
    // MenuItemSelected and OnItemSelected.
    ObjCSend(cell, "performClickWithFrame:inView:", rect, view);
    objc_release(cell);
    return chosenIndex;
}

}  // namespace GUI
}  // namespace Quarn
