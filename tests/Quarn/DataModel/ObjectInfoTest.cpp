/*
 * Checks the info objects that carry texts: CObjectInfo with a name and a comment, CStringInfo
 * with a default text added, and CProductInfo with product texts. The tests fix how null texts
 * read, which calls fire the changed event, and what copying and assignment carry over.
 */
#include "Quarn/DataModel/ObjectInfo.h"

#include <gtest/gtest.h>

#include "DataModelTestHelpers.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/DataModel/StringInfo.h"

using Quarn::DataModel::CObjectInfo;
using Quarn::DataModel::IConstObjectInfo;
using Quarn::DataModel::Objects::CProductInfo;
using Quarn::DataModel::Objects::CStringInfo;
using Quarn::DataModel::Objects::IConstProductInfo;
using Quarn::DataModel::Objects::IConstStringInfo;
using QuarnTest::EventCounter;

namespace {

TEST(ObjectInfo, TextsReadAsEmptyWhenMissing)
{
    // Null texts read as "", and SetName(nullptr) sets the name back to "".
    CObjectInfo info(nullptr, nullptr);
    EXPECT_STREQ("", info.GetName());
    EXPECT_STREQ("", info.GetComment());
    info.SetName("Left");
    info.SetName(nullptr);
    EXPECT_STREQ("", info.GetName());
}

TEST(ObjectInfo, SettersAndCopyFireOnEveryCall)
{
    CObjectInfo info("In", "input");
    EventCounter changes(info.GetChangedEvent());
    // The event fires on each call, even when the text does not change.
    info.SetName("In");
    info.SetComment("input");
    EXPECT_EQ(2, changes.count);

    CObjectInfo other("Out", "output");
    info.CopyFrom(other);
    EXPECT_EQ(3, changes.count);
    EXPECT_STREQ("Out", info.GetName());
    EXPECT_STREQ("output", info.GetComment());

    info = static_cast<const IConstObjectInfo&>(CObjectInfo("A", "B"));
    EXPECT_EQ(4, changes.count);
    EXPECT_STREQ("A", info.GetName());

    // AssignTexts copies the texts without firing the event.
    info.AssignTexts(other);
    EXPECT_EQ(4, changes.count);
    EXPECT_STREQ("Out", info.GetName());
}

TEST(StringInfo, CopyFromKeepsTheDefaultTextAssignmentCopiesIt)
{
    CStringInfo info("Preset", "name of the preset", "Init");
    EventCounter changes(info.GetChangedEvent());
    const CStringInfo other("Skin", "skin file", "default.xml");

    // CopyFrom takes the name and comment but keeps the default "Init", and fires once.
    info.CopyFrom(other);
    EXPECT_EQ(1, changes.count);
    EXPECT_STREQ("Skin", info.GetName());
    EXPECT_STREQ("Init", info.GetDefault());

    // Assignment, from the interface or from a CStringInfo, copies the default as well and fires
    // once.
    info = static_cast<const IConstStringInfo&>(CStringInfo("X", "Y", "Z"));
    EXPECT_EQ(2, changes.count);
    EXPECT_STREQ("X", info.GetName());
    EXPECT_STREQ("Y", info.GetComment());
    EXPECT_STREQ("Z", info.GetDefault());

    info = other;
    EXPECT_EQ(3, changes.count);
    EXPECT_STREQ("default.xml", info.GetDefault());

    info.SetText("default.xml");
    EXPECT_EQ(4, changes.count);
}

TEST(StringInfo, ConstructionCopies)
{
    const CStringInfo empty;
    EXPECT_STREQ("", empty.GetName());
    EXPECT_STREQ("", empty.GetDefault());

    CStringInfo source("a", "b", "c");
    EventCounter sourceChanges(source.GetChangedEvent());
    // Copies are independent: changing them fires nothing on the source and leaves its texts as
    // they were.
    CStringInfo copy(source);
    CStringInfo fromInterface(static_cast<const IConstStringInfo&>(source));
    copy.SetText("other");
    fromInterface.SetName("other");
    EXPECT_EQ(0, sourceChanges.count);
    EXPECT_STREQ("c", fromInterface.GetDefault());
    EXPECT_STREQ("a", copy.GetName());
    EXPECT_STREQ("c", source.GetDefault());
}

TEST(ProductInfo, NullTextsStayNull)
{
    // Unlike CObjectInfo, null texts stay null here and are not read as "", in copies as well.
    const CProductInfo info(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(nullptr, info.GetName());
    EXPECT_EQ(nullptr, info.GetVersion());
    EXPECT_EQ(nullptr, info.GetCopyright());
    EXPECT_EQ(nullptr, info.GetComment());
    EXPECT_EQ(nullptr, info.GetMaker());
    const CProductInfo copy(static_cast<const IConstProductInfo&>(info));
    EXPECT_EQ(nullptr, copy.GetName());
    EXPECT_EQ(nullptr, copy.GetMaker());
}

TEST(ProductInfo, CopiesTheTexts)
{
    char name[] = "Equalizer";
    CProductInfo info(name, "3.52", "(c) maker", "www", "Maker");
    // Changing the caller's buffer after construction does not change the stored name.
    name[0] = 'X';
    const CProductInfo copy(static_cast<const IConstProductInfo&>(info));
    const CProductInfo copy2(info);
    for (const CProductInfo* p : {static_cast<const CProductInfo*>(&info), &copy, &copy2})
    {
        EXPECT_STREQ("Equalizer", p->GetName());
        EXPECT_STREQ("3.52", p->GetVersion());
        EXPECT_STREQ("(c) maker", p->GetCopyright());
        EXPECT_STREQ("www", p->GetComment());
        EXPECT_STREQ("Maker", p->GetMaker());
    }
}

}  // namespace
