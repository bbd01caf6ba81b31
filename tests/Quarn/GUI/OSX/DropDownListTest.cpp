/*
 * Tests a drop-down list whose own handler logs begin, change and end. The list keeps no items
 * before Create. Selecting from code reaches no handler. Choose scripts the native popup's modal
 * answer and clicks the list, so only a user's pick or dismissal runs through the handler.
 */
#include "Quarn/GUI/OSX/ControlsTestSupport.h"
#include "Quarn/GUI/OSX/DropDownListWidgetBase.h"

namespace {

using namespace Quarn;
using namespace Quarn::GUI;

class CList : public Widgets::CDropDownListWidgetBase, public IDropDownListEventsHandler
{
public:
    IDropDownListEventsHandler* GetEventsHandler() override { return this; }
    void OnBeginChange() override { log.push_back("begin"); }
    void OnSelectionChanged(int index) override { log.push_back("changed " + std::to_string(index)); }
    void OnEndChange(int index) override { log.push_back("end " + std::to_string(index)); }
    std::vector<std::string> log;
};

class DropDownListFixture : public WidgetTest::CControlFixture
{
protected:
    // The user opens the list and picks the item (-1: dismisses it).
    void Choose(CList& list, NSInteger index)
    {
        // The scripted answer is the popup's chosen index; the press and release land 5 pixels
        // inside the list's top left corner.
        AppKitDriver::SetModalResponder([index](const AppKitDriver::CModalRequest&) { return index; });
        const Core::C2DPoint p = list.GetPosition();
        Mouse(NSLeftMouseDown, p.x + 5, p.y + 5);
        Mouse(NSLeftMouseUp, p.x + 5, p.y + 5);
    }
    static NSInteger Selected(CList& list) { return ObjCSend<NSInteger>(Native(list), "indexOfSelectedItem"); }
};

TEST_F(DropDownListFixture, OnlyTheUsersChoiceReachesTheHandler)
{
    CList list;
    // Before Create the item is not kept: AddItem returns 0 and the count stays 0.
    EXPECT_EQ(0, list.AddItem("Lost"));
    EXPECT_EQ(0, list.GetItemsCount());
    ASSERT_TRUE(list.Create(&container));
    EXPECT_FALSE(ObjCSend<BOOL>(Native(list), "pullsDown"));
    EXPECT_EQ(0, list.AddItem("Off"));
    EXPECT_EQ(1, list.AddItem("On"));
    EXPECT_EQ(2, list.AddItem("Auto"));
    EXPECT_EQ(3, list.GetItemsCount());
    list.SetDropDownSize(10, 300);
    EXPECT_EQ(3, list.GetItemsCount());
    list.SetFont(*Graphics::CFont::GetDefaultFont());
    EXPECT_NE(nullptr, ObjCSend<void*>(Native(list), "font"));

    // A selection made from code changes the native list but logs nothing.
    list.SelectItem(2);
    EXPECT_EQ(2, Selected(list));
    EXPECT_TRUE(list.log.empty());

    Choose(list, 1);
    EXPECT_EQ(1, Selected(list));
    EXPECT_EQ((std::vector<std::string>{"begin", "changed 1", "end 1"}), list.log);
    // The item already selected is still a choice.
    Choose(list, 1);
    // Choosing the already selected item logs begin, changed and end again, giving 3 + 3 = 6
    // entries.
    EXPECT_EQ(6u, list.log.size());
    // A dismissed list changes nothing.
    list.log.clear();
    Choose(list, -1);
    EXPECT_EQ(1, Selected(list));
    EXPECT_TRUE(list.log.empty());
}

}  // namespace
