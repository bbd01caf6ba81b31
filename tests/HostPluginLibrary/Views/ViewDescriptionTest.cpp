#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/IconView.h"
#include "HostPluginLibrary/Views/ItemListView.h"
#include "HostPluginLibrary/Views/MacControlView.h"
#include "HostPluginLibrary/Views/PictureView.h"
#include "HostPluginLibrary/Views/StaticTextView.h"
#include "HostPluginLibrary/Views/ViewDescription.h"
#include "HostPluginLibrary/Views/ViewNames.h"
#include "ViewTestSupport.h"

namespace {

using namespace ViewTest;

// 0: valid; 1: invalid; otherwise the CDAEError code thrown.
int ParseResult(const std::string& text, CViewDescription& description)
{
    try
    {
        return description.Parse(reinterpret_cast<const unsigned char*>(text.data()), text.size()) ? 0 : 1;
    }
    catch (const CDAEError& error)
    {
        return error.code;
    }
}

class ViewDescriptions : public CViewFixture
{
protected:
    void SetUp() override
    {
        CViewFixture::SetUp();
        RegisterViewNames();
    }
    void TearDown() override
    {
        ClearViewNames();
        CViewFixture::TearDown();
    }
    // The first element of the first group.
    const SParseNode* FirstElement(CViewDescription& description, const std::string& text)
    {
        EXPECT_EQ(ParseResult(text, description), 0) << text;
        return description.GetFirstGroup() ? description.GetFirstGroup()->list : nullptr;
    }
    std::unique_ptr<CPlugInView> ViewFrom(const std::string& text, int type, bool* ok)
    {
        SDialogItem item = {R(10, 20, 30, 60), static_cast<uint8_t>(type), static_cast<uint8_t>(text.size()),
                            reinterpret_cast<const uint8_t*>(text.data())};
        return std::unique_ptr<CPlugInView>(CreateViewFromItem(&item, ok));
    }
};

TEST_F(ViewDescriptions, ScannerAcceptsAndRejects)
{
    struct Case
    {
        std::string text;
        int result;
    };
    const std::vector<Case> cases = {
        {"! Background (('sld1' plate 0) ('gain') (reverse))", 0},
        {"Background (('sld1' plate 0) ('gain') (reverse))", 1},  // not a description
        {"! Background [['abcd'] [1, 2.5, \"x\"]]", 0},            // square brackets anywhere
        {"! Background (('abcd'] )", 1},                           // closed by the other bracket
        {"! Background (('abcd')", 1},                             // never closed
        {"! Background (('abcd') nosuchname)", 1},                 // not in the registry
        {"! Background (('abcd')) ('more')", 1},                   // a fourth top-level node
        {"! Background ('abcd')", 1},                              // a group that is no list
        {"! (('abcd'))", 1},                                       // no class
        {"! Background (('abc'))", kHostConditionFailed},          // three characters
        {"! Background ((- x))", kHostConditionFailed},            // a minus without a number
        {"! Background ((\"a\\q\"))", kHostConditionFailed},       // unknown escape
        {"! Background ((\"open", kHostConditionFailed},           // unterminated
        {"! Background ((\"a\\", kHostConditionFailed},            // backslash at the end
        {"! Background ((getList (1 2)))", kHostConditionFailed},
        {"! Background ((getString (1)))", kHostConditionFailed},  // needs two integers
        {"! Background (('abcd' @))", 1},
        {std::string("! Background (('abcd'))\0trailing", 32), 0},  // a NUL ends the text
        {"! Background (" + std::string(40, '(') + std::string(40, ')') + ")", 1},  // nested too deep
    };
    for (const Case& test : cases)
    {
        CViewDescription description;
        EXPECT_EQ(ParseResult(test.text, description), test.result) << test.text;
    }
}

TEST_F(ViewDescriptions, TokensBecomeTypedNodes)
{
    CViewDescription description;
    const SParseNode* node = FirstElement(description, "! Background ((- 0x10, -.5 0x 'x' 'abcd' '' \"a\\tb\" 12 left))");
    struct Expected
    {
        int16_t type;
        int32_t value;
    };
    const std::vector<Expected> expected = {{kNodeInteger, -16},       {kNodeFloat, 0},        {kNodeInteger, 0},
                                            {kNodeChar, 'x'},          {kNodeFourChar, 0x61626364},
                                            {kNodeChar, 0},            {kNodeString, 0},       {kNodeInteger, 12},
                                            {kNodeKeyword, kKeyLeft}};
    for (const Expected& want : expected)
    {
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->type, want.type);
        EXPECT_EQ(node->value, want.value);
        if (node->type == kNodeFloat)
        {
            EXPECT_FLOAT_EQ(node->number, -0.5f);
        }
        if (node->type == kNodeString)
        {
            EXPECT_EQ(StringOf(node), "a\tb");
        }
        node = node->next;
    }
    EXPECT_EQ(node, nullptr);
}

TEST_F(ViewDescriptions, FunctionsBecomeStringsAndTheArenaIsBounded)
{
    AddResource("STR#", 128, CBytes().Word(3).Pascal("one").Pascal("two").Pascal("three").bytes);
    AddResource("vers", 1, CBytes().Word(0x0102).Word(0x8000).Word(0).Pascal("1.2").Pascal("1.2, by us").bytes);
    CViewDescription description;
    const SParseNode* node = FirstElement(description, "! Background ([getString (128 3) longVersion [shortVersion]])");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(StringOf(node), "three");
    EXPECT_EQ(StringOf(node->next), "1.2, by us");
    EXPECT_EQ(StringOf(node->next->next->list), "1.2");
    EXPECT_EQ(node->next->next->next, nullptr);  // the argument list went with getString

    // Every replacement takes a string of the arena: long strings exhaust it with a failure.
    std::string big(250, 'x');
    AddResource("STR#", 129, CBytes().Word(1).Pascal(big).bytes);
    std::string text = "! Background ((";
    for (int i = 0; i < 14; ++i)  // 14 strings of 252 bytes with their nodes exceed 4096 bytes
    {
        text += "getString(129 1)";
    }
    text += "))";
    EXPECT_EQ(ParseResult(text, description), kHostConditionFailed);
}

TEST_F(ViewDescriptions, ItemsMakeConfiguredViewsOrNothing)
{
    bool ok = false;
    std::unique_ptr<CPlugInView> view = ViewFrom("! Background (('back' plate 3))", 0x80 | 8, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(view->GetID(), FourCharCode("back"));
    EXPECT_EQ(view->GetRect().left, 20);
    EXPECT_FALSE(view->IsEnabled());  // bit 7 of the item type
    EXPECT_TRUE(static_cast<CCustomView*>(view.get())->IsPlate());

    const std::vector<std::string> failing = {
        "! Background ((plate))",              // the id must come first
        "! Background ()",                     // no group at all
        "! Background (('back' \"text\"))",    // an element of another kind
        "! StaticText (('text') (17))",        // a static text takes keywords and strings only
        "! Picture (('pict') (normal))",       // a state without its picture
        "! Button (('butn') (\"OK\" 0 1))",    // three integers
        "Background (('back'))",
    };
    for (const std::string& text : failing)
    {
        ok = true;
        EXPECT_EQ(ViewFrom(text, 8, &ok), nullptr) << text;
        EXPECT_FALSE(ok) << text;
    }
    std::unique_ptr<CPlugInView> text = ViewFrom("! StaticText (('text') (center \"Gain\" \" dB\"))", 8, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(static_cast<CStaticTextView*>(text.get())->GetText(), "Gain dB");
    EXPECT_EQ(static_cast<CStaticTextView*>(text.get())->GetJustification(), teCenter);
}

// A dialog with a static text, a button whose title is no description, a described picture, a
// user item inside the first item's rectangle, an icon and a resource control.
std::vector<uint8_t> SampleItems()
{
    return CBytes()
        .Word(5)
        .Item(8, R(0, 0, 40, 100), "Level")
        .Item(4, R(50, 0, 70, 60), "OK")
        .Item(8 | 0x80, R(80, 0, 100, 20), "! Picture (('pict') (normal 300 clicked \"none\"))")
        .Item(0, R(10, 10, 20, 20), "")
        .ItemWithID(32, R(100, 100, 132, 132), 400)
        .ItemWithID(7, R(140, 0, 160, 40), 500)
        .bytes;
}

TEST_F(ViewDescriptions, DialogBuildsItsTreeAndBindsControls)
{
    AddResource("DLOG", 1, CBytes().Rect(40, 40, 240, 340).Word(0).Byte(1).Byte(0).Word(0).Word(0).Word(0).Word(128).bytes);
    AddResource("DITL", 128, SampleItems());
    AddResource("ICON", 400, std::vector<uint8_t>(128, 0));
    AddResource("CNTL", 500, CBytes().Rect(0, 0, 16, 80).Word(0).Byte(1).Byte(0).Word(10).Word(0).Word(16).Word(0).Word(0).Pascal("Res").bytes);

    CDialogView dialog;
    dialog.Open();
    EXPECT_EQ(dialog.GetRect().bottom, 200);
    EXPECT_EQ(dialog.GetRect().right, 300);
    EXPECT_FALSE(dialog.IsEnabled());
    std::vector<CPlugInView*> top;
    for (CPlugInView* sub = dialog.GetFirstSubview(); sub; sub = sub->GetNextSibling())
    {
        top.push_back(sub);
    }
    ASSERT_EQ(top.size(), 5u);
    EXPECT_NE(dynamic_cast<CStaticTextView*>(top[0]), nullptr);
    EXPECT_EQ(static_cast<CStaticTextView*>(top[0])->GetText(), "Level");
    EXPECT_NE(dynamic_cast<CButtonView*>(top[1]), nullptr);
    auto* picture = dynamic_cast<CPictureView*>(top[2]);
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->IsEnabled());
    EXPECT_EQ(dialog.FindView(FourCharCode("pict")), picture);
    EXPECT_NE(dynamic_cast<CIconView*>(top[3]), nullptr);
    EXPECT_NE(dynamic_cast<CResControlView*>(top[4]), nullptr);
    // The user item lies inside the static text and became its subview.
    ASSERT_NE(top[0]->GetFirstSubview(), nullptr);
    EXPECT_EQ(top[0]->GetFirstSubview()->GetRect().top, 10);

    Platform::ClearCalls();
    dialog.SetPort(port);
    EXPECT_EQ(Platform::CallsNamed("NewControl"), std::vector<std::string>{"NewControl 50 0 70 60 \"OK\" 0 0 0 1 0"});
    EXPECT_EQ(top[4]->GetRect().right, 80);  // the resource control takes its resource's size
    dialog.Update(nullptr);
    EXPECT_EQ(Platform::CallsNamed("ShowControl").size(), 2u);
    EXPECT_EQ(Platform::CallsNamed("PlotIcon"), std::vector<std::string>{"PlotIcon 100 100 132 132 128"});
    EXPECT_EQ(Platform::CallsNamed("TETextBox"), std::vector<std::string>{"TETextBox \"Level\" 3 3 37 97 0"});
    int live = Platform::CountLiveObjects();
    dialog.SetPort(nullptr);
    EXPECT_EQ(Platform::CountLiveObjects(), live - 2);  // both controls disposed of
}

TEST_F(ViewDescriptions, MalformedResourcesFailWithoutReadingPastTheirEnd)
{
    std::vector<uint8_t> items = SampleItems();
    AddResource("ICON", 400, std::vector<uint8_t>(128, 0));
    // Every shortened copy of the item list is refused (under the address sanitizer a read past
    // the end would stop the test).
    for (size_t size = 0; size + 1 < items.size(); ++size)
    {
        std::vector<uint8_t> cut(items.begin(), items.begin() + static_cast<long>(size));
        std::vector<SDialogItem> parsed;
        EXPECT_FALSE(ParseDialogItems(cut.data(), cut.size(), parsed)) << size;
    }
    std::vector<SDialogItem> parsed;
    EXPECT_TRUE(ParseDialogItems(items.data(), items.size(), parsed));
    EXPECT_EQ(parsed.size(), 6u);

    struct Case
    {
        std::vector<uint8_t> dialog;
        std::vector<uint8_t> list;
        int error;
    };
    const std::vector<Case> cases = {
        {CBytes().Rect(0, 0, 10, 10).bytes, SampleItems(), kHostConditionFailed},              // DLOG too short
        {{}, SampleItems(), kHostNullObject},                                                  // no DLOG
        {CBytes().Rect(0, 0, 10, 10).Word(0).Word(0).Word(0).Word(0).Word(0).Word(129).bytes, {}, kHostNullObject},
        {CBytes().Rect(0, 0, 10, 10).Word(0).Word(0).Word(0).Word(0).Word(0).Word(128).bytes,
         CBytes().Word(0).Item(12, R(0, 0, 5, 5), "").bytes, kHostConditionFailed},            // no such item type
        {CBytes().Rect(0, 0, 10, 10).Word(0).Word(0).Word(0).Word(0).Word(0).Word(128).bytes,
         CBytes().Word(0).Item(64, R(0, 0, 5, 5), "x").bytes, kHostConditionFailed},           // picture without an id
        {CBytes().Rect(0, 0, 10, 10).Word(0).Word(0).Word(0).Word(0).Word(0).Word(128).bytes,
         std::vector<uint8_t>(items.begin(), items.end() - 3), kHostConditionFailed},         // cut short
        {CBytes().Rect(0, 0, 10, 10).Word(0).Word(0).Word(0).Word(0).Word(0).Word(128).bytes,
         CBytes().Word(0).Item(8, R(0, 0, 50, 50), "! ItemList (('self') (128))").bytes,
         kHostConditionFailed},  // an item list that holds itself
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        Platform::ClearResources(kKey);
        if (!cases[i].dialog.empty())
        {
            AddResource("DLOG", 1, cases[i].dialog);
        }
        if (!cases[i].list.empty())
        {
            AddResource("DITL", 128, cases[i].list);
        }
        CDialogView dialog;
        int error = 0;
        try
        {
            dialog.Open();
        }
        catch (const CDAEError& failure)
        {
            error = failure.code;
        }
        EXPECT_EQ(error, cases[i].error) << i;
    }
}

TEST_F(ViewDescriptions, StaticTextShowsOneLineInALowBox)
{
    // Line height 12 (ascent 9, descent 2, leading 1); the text box is the bounds inset by 3.
    struct Case
    {
        int height;
        std::vector<std::string> drawn;
    };
    const std::vector<Case> cases = {
        {18, {"TETextBox \"Gain\nLevel\" 3 3 15 57 1"}},
        {17, {"DrawText 15 11 \"Gain\n\""}},  // centred: (54 - 30) / 2 = 12 from the left of 3; baseline 13 - 2
        {16, {"DrawText 15 11 \"Gain\n\""}},
        {15, {}},
    };
    for (const Case& test : cases)
    {
        CStaticTextView view;
        Rect bounds = R(0, 0, test.height, 60);
        view.SetBounds(&bounds);
        bool ok = false;
        std::unique_ptr<CPlugInView> made = ViewFrom("! StaticText (('text') (center \"Gain\nLevel\"))", 8, &ok);
        ASSERT_TRUE(ok);
        auto* text = static_cast<CStaticTextView*>(made.get());
        text->SetBounds(&bounds);
        text->SetPort(port);
        Platform::ClearCalls();
        text->Update(nullptr);
        std::vector<std::string> drawn = Platform::CallsNamed("TETextBox");
        for (const std::string& line : Platform::CallsNamed("DrawText"))
        {
            drawn.push_back(line);
        }
        EXPECT_EQ(drawn, test.drawn) << test.height;
    }
    // A text rectangle higher than a line is centred on it.
    CStaticTextView view;
    Rect box = R(0, 0, 30, 50);
    view.GetTextRect(&box);
    EXPECT_EQ(box.top, 3 + 7 - 2);
    EXPECT_EQ(box.right, 47);
}

TEST_F(ViewDescriptions, PicturesAreSharedThroughTheCache)
{
    AddResource("PICT", 200, std::vector<uint8_t>(10, 1));
    AddResource("PICT", 201, std::vector<uint8_t>(20, 1));
    auto first = std::make_unique<CPictureView>();
    auto second = std::make_unique<CPictureView>();
    first->SetPicture(0, 200);
    second->SetPicture(0, 200);
    CCachedPictureManager* cache = CCachedPictureManager::Get();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->GetCount(), 1);
    EXPECT_EQ(first->GetCurrentPicture(), second->GetCurrentPicture());

    // Disabled or pressed without a picture of their own, a view shows its normal picture.
    first->SetEnabled(false);
    EXPECT_EQ(first->GetCurrentPicture()->GetID(), 200);
    first->SetPicture(2, 201);
    EXPECT_EQ(first->GetCurrentPicture()->GetID(), 201);
    // Another id on a state gives the shared picture back instead of reloading it.
    second->SetPicture(0, 201);
    EXPECT_EQ(first->GetPictureID(0), 200);
    EXPECT_EQ(second->GetPictureID(0), 201);
    EXPECT_EQ(cache->GetCount(), 2);

    EXPECT_THROW(first->SetPicture(3, 200), CDAEError);
    first.reset();
    EXPECT_EQ(CCachedPictureManager::Get(), cache);
    second.reset();
    EXPECT_EQ(CCachedPictureManager::Get(), nullptr);
}

}  // namespace
