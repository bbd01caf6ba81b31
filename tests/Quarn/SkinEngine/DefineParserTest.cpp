/*
 * Tests for CDefineParser, which keeps named definitions (attribute sets that must carry a
 * base_type) and expands an element name into its base type while merging the definition's
 * attributes into the element. Each test records definitions built with the Attributes helper,
 * walks a chain by feeding each returned base name back into Expand until it gives null, and
 * checks the merged element with DescribeElement. Refused or replaced definitions are checked
 * through a CMemMessageLog. The table also round-trips through a memory stream.
 */
#include <gtest/gtest.h>

#include <string>

#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/SkinEngine/DefineParser.h"
#include "Quarn/SkinEngine/ElementRecorder.h"

namespace {

using Quarn::Containers::CNamedAttributes;
using Quarn::CoreUtilities::CMemMessageLog;
using Quarn::SkinEngine::CDefineParser;
using QuarnTests::DescribeElement;

// Lets each test write a definition's attributes inline, as name/value pairs applied with SetValue
// in the given order.
CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    CNamedAttributes attributes;
    for (const auto& pair : pairs)
        attributes.SetValue(pair.first, pair.second);
    return attributes;
}

// Chain A to B to IMAGE: the first expansion adds base_type=B and x=1; the second adds only y=3,
// because the element already holds x and base_type, so B's x=2 is dropped.
TEST(DefineParser, ElementAttributesWinOverTheChainOfDefinitions)
{
    CMemMessageLog log;
    CDefineParser defines(&log);
    defines.Record("A", Attributes({{"base_type", "B"}, {"x", "1"}}));
    defines.Record("B", Attributes({{"base_type", "IMAGE"}, {"x", "2"}, {"y", "3"}}));
    CNamedAttributes element;
    const char* base = defines.Expand("A", element);
    ASSERT_STREQ("B", base);
    base = defines.Expand(base, element);
    ASSERT_STREQ("IMAGE", base);
    // IMAGE has no definition, so the walk ends here with null and the element is left unchanged.
    EXPECT_EQ(nullptr, defines.Expand(base, element));
    EXPECT_EQ("IMAGE base_type=B x=1 y=3", DescribeElement(base, element));
    EXPECT_EQ(0, log.GetEntriesCount());
    // Lookup is by exact name: "a" does not find "A".
    EXPECT_EQ(nullptr, defines.Expand("a", element));
}

// Of four Records, the first is refused for lacking base_type and the second because it names
// itself as base. The third is accepted, and the fourth replaces it with a third log entry. Only
// the accepted one counts afterwards.
TEST(DefineParser, RefusalsAndReplacement)
{
    CMemMessageLog log;
    CDefineParser defines(&log);
    defines.Record("MY_KNOB", Attributes({{"image", "knob.png"}}));
    defines.Record("SELF", Attributes({{"base_type", "SELF"}}));
    defines.Record("MY_KNOB", Attributes({{"base_type", "IMAGE_PARAM_KNOB"}, {"image", "knob.png"}, {"z", "1"}}));
    defines.Record("MY_KNOB", Attributes({{"base_type", "IMAGE_PARAM_KNOB"}, {"image", "knob.png"}}));
    ASSERT_EQ(3, log.GetEntriesCount());
    EXPECT_STREQ("MY_KNOB: invalid definition, the mandatory 'base_type' attribute is not defined",
                 log.GetMessageText(0));
    EXPECT_STREQ("SELF: base_type cannot be the same as the defined element name.", log.GetMessageText(1));
    // The replacement entry is expected to carry message type 1.
    EXPECT_EQ(1, log.GetMessageType(2));
    EXPECT_STREQ("MY_KNOB: this element has already been defined. The new definition overrides the previous one.",
                 log.GetMessageText(2));
    CNamedAttributes element = Attributes({{"image", "big.png"}});
    // The element's own image=big.png is kept over the definition's knob.png.
    EXPECT_STREQ("IMAGE_PARAM_KNOB", defines.Expand("MY_KNOB", element));
    // The first definition's z is gone with it.
    EXPECT_EQ("K base_type=IMAGE_PARAM_KNOB image=big.png", DescribeElement("K", element));
    // Undefining a name that was never defined is expected to be silent, so the log count stays at
    // 3.
    defines.Undefine("MY_KNOB");
    defines.Undefine("NEVER_DEFINED");
    EXPECT_EQ(nullptr, defines.GetBaseType("MY_KNOB"));
    EXPECT_EQ(3, log.GetEntriesCount());
}

TEST(DefineParser, TableRoundTripsThroughAStream)
{
    // A null log is accepted, and nothing is expected to be logged.
    CDefineParser defines(nullptr);
    defines.Record("A", Attributes({{"base_type", "B"}, {"x", "1"}}));
    defines.Record("B", Attributes({{"base_type", "IMAGE"}}));
    Quarn::Serialization::CMemDataObject stream;
    ASSERT_TRUE(defines.Serialize(stream));
    CDefineParser copy(nullptr);
    // DeSerialize reads from the same CMemDataObject that Serialize just filled; the copy must
    // restore both definitions and give the same expansion.
    ASSERT_TRUE(copy.DeSerialize(stream));
    EXPECT_EQ(2, copy.GetCount());
    CNamedAttributes element;
    EXPECT_STREQ("B", copy.Expand("A", element));
    EXPECT_STREQ("1", element.GetValue("x"));
}

}  // namespace
