/*
 * Tests menus built from actions, plain items, separators and submenus. The native menu follows
 * each action's enabled state, and only items backed by an action run anything. A key equivalent
 * in the main menu runs its action. A popup returns only indices of its own items, while a pick in
 * a submenu still runs that submenu's action. Destroying a menu deletes only the actions and
 * submenus it was handed with ownership. The fixture scripts the answers to modal menu runs and
 * records what each run showed.
 */
#include <deque>

#include "Quarn/GUI/OSX/ControlsTestSupport.h"
#include "Quarn/GUI/OSX/Menu.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;
using DataModel::Objects::CAction;
using WidgetTest::CLogCommand;

// An action that logs its runs and its deletion.
class CLoggedAction : public CAction
{
public:
    // The action owns a command that logs the name on each run, so a run and a deletion are both
    // visible in the shared log.
    CLoggedAction(std::vector<std::string>& log, const char* name)
        : CAction(new CLogCommand(log, name), true), log(log), name(name)
    {
        GetInfo().SetName(name);
    }
    ~CLoggedAction() override { log.push_back("~" + name); }

private:
    std::vector<std::string>& log;
    std::string name;
};

class CLoggedMenu : public CMenu
{
public:
    CLoggedMenu(std::vector<std::string>& log, const char* title) : CMenu(title), log(log) {}
    ~CLoggedMenu() override { log.push_back(std::string("~menu ") + GetTitle()); }
    std::vector<std::string>& log;
};

class MenuFixture : public WidgetTest::CControlFixture
{
protected:
    // Answers each menu run with the next scripted index (-1 once they run out).
    void Answer(std::deque<NSInteger> answers)
    {
        script = std::move(answers);
        // Each run is recorded as its message text followed by "|item" for each item. Only menu
        // runs take a scripted index; other runs, and any run after the script is empty, get -1.
        AppKitDriver::SetModalResponder([this](const AppKitDriver::CModalRequest& request) -> NSInteger {
            shown.push_back(request.messageText);
            for (const std::string& item : request.items)
                shown.back() += "|" + item;
            if (request.kind != AppKitDriver::CModalRequest::eMenu || script.empty())
                return -1;
            const NSInteger next = script.front();
            script.pop_front();
            return next;
        });
    }
    static std::string Title(id menu, NSInteger index)
    {
        return NSStringToStd(ObjCSend<id>(ObjCSend<id>(menu, "itemAtIndex:", index), "title"));
    }
    static bool Enabled(id menu, NSInteger index)
    {
        return ObjCSend<BOOL>(ObjCSend<id>(menu, "itemAtIndex:", index), "isEnabled") != NO;
    }

    std::deque<NSInteger> script;
    std::vector<std::string> shown;
    std::vector<std::string> log;
};

TEST_F(MenuFixture, ItemsFollowTheirActionsAndOnlyActionItemsRun)
{
    CMenu menu("Presets");
    EXPECT_STREQ("Presets", menu.GetTitle());
    auto* load = new CLoggedAction(log, "Load");
    auto* save = new CLoggedAction(log, "Save");
    save->SetEnabled(false);
    menu.AddAction(load, true);
    menu.AddSeparator();
    menu.AddItem("Plain");
    menu.AddAction(save, true);
    // A null action adds no item, so the menu has four: Load, separator, Plain, Save.
    menu.AddAction(nullptr, true);
    id native = menu.GetNativeMenu();
    ASSERT_EQ(4, ObjCSend<NSInteger>(native, "numberOfItems"));
    EXPECT_EQ("Load", Title(native, 0));
    EXPECT_TRUE(ObjCSend<BOOL>(ObjCSend<id>(native, "itemAtIndex:", NSInteger(1)), "isSeparatorItem"));
    EXPECT_TRUE(Enabled(native, 0));
    EXPECT_FALSE(Enabled(native, 3));
    // The native item follows every later change to the action's enabled state.
    save->SetEnabled(true);
    EXPECT_TRUE(Enabled(native, 3));
    save->SetEnabled(false);
    EXPECT_FALSE(Enabled(native, 3));

    // Indices out of range, the separator, the plain item and index 4 (past the four items) have
    // no action.
    for (int index : {-1, 1, 2, 4, 100})
        EXPECT_EQ(nullptr, menu.GetItemAction(index)) << index;
    EXPECT_NE(nullptr, menu.GetItemAction(0));
    // Selecting the plain item or -1 runs nothing; only index 0 logs "Load".
    menu.OnItemSelected(2);
    menu.OnItemSelected(-1);
    menu.OnItemSelected(0);
    EXPECT_EQ((std::vector<std::string>{"Load"}), log);

    menu.SetItemChecked(0, true);
    // Index 4 is past the last item and is ignored; item 0 shows state 1.
    menu.SetItemChecked(4, true);
    EXPECT_EQ(1, ObjCSend<NSInteger>(ObjCSend<id>(native, "itemAtIndex:", NSInteger(0)), "state"));
}

TEST_F(MenuFixture, KeyEquivalentsOfTheMainMenuRunTheirActions)
{
    CMenu menu("Edit");
    menu.AddAction(new CLoggedAction(log, "Undo"), true);
    ObjCSend(ObjCSend<id>(menu.GetNativeMenu(), "itemAtIndex:", NSInteger(0)), "setKeyEquivalent:",
             NSString_stringWithUTF8String("z"));
    ObjCSend(NSApp_shared(), "setMainMenu:", menu.GetNativeMenu());
    // Shift-Command-Z and a bare Z must not match; only Command-Z runs Undo, once.
    AppKitDriver::SendKey(window, NSKeyDown, "z", NSCommandKeyMask | NSShiftKeyMask);
    AppKitDriver::SendKey(window, NSKeyDown, "z");
    AppKitDriver::SendKey(window, NSKeyDown, "z", NSCommandKeyMask);
    EXPECT_EQ((std::vector<std::string>{"Undo"}), log);
    // Clears the main menu before the CMenu that supplies it is destroyed.
    ObjCSend(NSApp_shared(), "setMainMenu:", static_cast<id>(nullptr));
}

TEST_F(MenuFixture, PopupTellsTheChosenItemOfItsOwn)
{
    CPopupMenu popup;
    CMenu factory("Factory");
    factory.AddAction(new CLoggedAction(log, "Default"), true);
    popup.AddItem("Low");
    popup.AddAction(new CLoggedAction(log, "High"), true);
    popup.AddSeparator();
    popup.AddSubMenu(&factory, false);
    auto* off = new CLoggedAction(log, "Off");
    off->SetEnabled(false);
    popup.AddAction(off, true);

    // A plain item, an action item, a dismissal, a submenu's item, a separator, a disabled item.
    Answer({0, 1, -1, 3, 0, 2, 4});
    const Core::C2DPoint at(120, 130);
    EXPECT_EQ(0, popup.Popup(&container, at));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(1, popup.Popup(&container, at));
    EXPECT_EQ(-1, popup.Popup(&container, at));
    EXPECT_EQ(-1, popup.Popup(&container, at));
    EXPECT_EQ(-1, popup.Popup(&container, at));
    EXPECT_EQ(-1, popup.Popup(&container, at));
    EXPECT_EQ((std::vector<std::string>{"High", "Default"}), log);
    ASSERT_EQ(7u, shown.size());
    // A popup run has empty message text, so the entry starts with "|"; the separator shows as
    // "-".
    EXPECT_EQ("|Low|High|-|Factory|Off", shown[0]);
    EXPECT_EQ("Factory|Default", shown[4]);
}

TEST_F(MenuFixture, DestroyingAMenuDeletesWhatItOwnsOnly)
{
    CLoggedAction borrowedAction(log, "Borrowed");
    auto* borrowedMenu = new CLoggedMenu(log, "Kept");
    {
        CMenu menu("Main");
        menu.AddAction(new CLoggedAction(log, "Owned"), true);
        menu.AddAction(&borrowedAction, false);
        auto* owned = new CLoggedMenu(log, "Sub");
        owned->AddAction(new CLoggedAction(log, "Inner"), true);
        menu.AddSubMenu(owned, true);
        menu.AddSubMenu(borrowedMenu, false);
    }
    // The submenu logs "~menu Sub" in its own destructor, before its base deletes Inner; the
    // borrowed action and menu are not deleted.
    EXPECT_EQ((std::vector<std::string>{"~Owned", "~menu Sub", "~Inner"}), log);
    // The borrowed action no longer tells the deleted menu about its state.
    borrowedAction.SetEnabled(false);
    // The menu did not own this submenu, so the test deletes it.
    delete borrowedMenu;
}

}  // namespace
