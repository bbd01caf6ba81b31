#pragma once

#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/GUI/Widget.h"

namespace Quarn {
namespace GUI {

// A native menu whose items run actions, list plain texts or open submenus.
class IMenu
{
public:
    virtual const char* GetTitle() = 0;
    virtual void AddAction(DataModel::Objects::IConstAction* action, bool owned) = 0;
    virtual void AddItem(const char* text) = 0;
    virtual void AddSeparator() = 0;
    virtual void AddSubMenu(IMenu* submenu, bool owned) = 0;
    // Lets go of the actions and submenus; the items themselves stay.
    virtual void ReleaseItems(bool recursive) = 0;
    virtual void SetItemChecked(int index, bool checked) = 0;
    virtual id GetNativeMenu() = 0;
    virtual ~IMenu() {}
};

// The Cocoa object that menu items and drop-down lists send their choices to: it finds the
// index of the chosen item in its menu and runs its command with it.
class CMenuItemTarget
{
public:
    static Class GetClass();
    // A new instance the caller releases; null when the class cannot be made.
    static id Create(Core::TIArgCommand<int>* command, id menu);
    static void SetMenu(id instance, id menu);
    // Cuts the instance off its command, for owners that go while Cocoa may still hold it.
    static void Detach(id instance);
};

class CMenuBase : public virtual IMenu
{
public:
    explicit CMenuBase(const char* title);
    ~CMenuBase() override;

    const char* GetTitle() override;
    // A null action adds nothing.
    void AddAction(DataModel::Objects::IConstAction* action, bool owned) override;
    void AddItem(const char* text) override;
    void AddSeparator() override;
    void AddSubMenu(IMenu* submenu, bool owned) override;
    void ReleaseItems(bool recursive) override;
    void SetItemChecked(int index, bool checked) override;
    id GetNativeMenu() override { return nativeMenu; }

    virtual void OnItemSelected(int index) = 0;

    // The action of the item at the index; null for plain items, separators, submenus and
    // indexes outside the menu.
    Core::ICommand* GetItemAction(int index);

    class CItemData
    {
    public:
        CItemData(DataModel::Objects::IConstAction* action, IMenu* submenu, bool owned, int index, CMenuBase* menu);

        void OnActionEnabledChanged();

        Core::TOwnership<DataModel::Objects::IConstAction> action;
        Core::TOwnership<IMenu> submenu;
        Core::TCommand<CItemData> enabledListener;
        int index;
        CMenuBase* menu;
    };

private:
    CMenuBase(const CMenuBase&) = delete;
    CMenuBase& operator=(const CMenuBase&) = delete;

    void AddNativeItem(const char* title, SEL action);

    id nativeMenu;
    Core::TArgCommand<CMenuBase, int> selectionCommand;
    id itemTarget;
    std::vector<CItemData*> items;
};

// A menu whose chosen action items run.
class CMenu : public CMenuBase
{
public:
    explicit CMenu(const char* title);
    void OnItemSelected(int index) override;
};

// A menu shown at a screen position that also tells which of its own items was chosen.
class CPopupMenu : public CMenuBase
{
public:
    CPopupMenu();
    void OnItemSelected(int index) override;
    // Returns when the menu closes: the index of the chosen item of this menu, -1 when it was
    // dismissed or an item of a submenu was chosen.
    int Popup(IWidget* widget, const Core::C2DPoint& screenPosition);

private:
    int chosenIndex;
};

}  // namespace GUI
}  // namespace Quarn
