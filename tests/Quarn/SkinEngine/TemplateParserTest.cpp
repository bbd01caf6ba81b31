/*
 * Tests for the template parser: a template is recorded by calling BeginTemplate, then
 * RecordElement and EndElement in nested order, then EndTemplate, and only after that is it looked
 * up in GetTemplatesMap. Instantiating a template replays its body into a CElementRecorder, whose
 * events list each element as "+NAME attr=value" on open and "-NAME" on close. The tests cover
 * default attributes and overrides, pausing at the inner-content placeholder, logged errors, the
 * depth limit, allocation failures and a serialization round trip.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/SkinEngine/ElementRecorder.h"
#include "Quarn/SkinEngine/TemplateParser.h"

namespace {

using Quarn::Containers::CNamedAttributes;
using Quarn::CoreUtilities::CMemMessageLog;
using Quarn::SkinEngine::CTemplateParser;
using Quarn::SkinEngine::IParsedTemplate;
using Quarn::SkinEngine::IParsedTemplateInstance;
using QuarnTests::CElementRecorder;
typedef std::vector<std::string> Events;

// Calls SetValue for each pair in order, so a test can write an attribute list inline.
CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> pairs)
{
    CNamedAttributes attributes;
    for (const auto& pair : pairs)
        attributes.SetValue(pair.first, pair.second);
    return attributes;
}

class TemplateParserFixture : public ::testing::Test
{
protected:
    // Records TEMPLATE id=T (defaults) with the elements given as (name, attributes, children...).
    void Open(const char* id, CNamedAttributes defaults = CNamedAttributes())
    {
        // The id is written into the defaults, so the template's key always comes from the id
        // argument.
        defaults.SetValue("id", id);
        ASSERT_TRUE(parser.BeginTemplate(defaults));
    }
    void Element(const char* name, const CNamedAttributes& attributes = CNamedAttributes())
    {
        parser.RecordElement(name, attributes);
    }
    void End(const char* name) { parser.EndElement(name); }

    CMemMessageLog log;
    // The first name marks a template definition and the second marks the spot where replay
    // pauses; errors go to log.
    CTemplateParser parser{"TEMPLATE", "TEMPLATE_INNER_CONTENT", &log};
    CElementRecorder recorder;
};

TEST_F(TemplateParserFixture, EmptyBodySendsNothing)
{
    Open("T");
    parser.EndTemplate();
    IParsedTemplate* found = parser.GetTemplatesMap().Find("T");
    ASSERT_NE(nullptr, found);
    // A body with no placeholder leaves nothing to resume, so Instantiate returns nullptr; an
    // empty body records no events.
    EXPECT_EQ(nullptr, found->Instantiate(CNamedAttributes(), &recorder));
    EXPECT_TRUE(recorder.events.empty());
    // Lookup is case-sensitive: "t" does not find "T".
    EXPECT_EQ(nullptr, parser.GetTemplatesMap().Find("t"));
}

// A template recorded while memory runs out keeps what it recorded or frees it, whatever
// allocation fails (as the leak checker sees).
TEST(TemplateParser, ATemplateRecordedWhileMemoryRunsOutLeavesNothingBehind)
{
    // Each run builds a fresh parser and records the same nested template inside the failing
    // wrapper; the helper's result must be true for every run.
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t, auto failing) {
        CMemMessageLog log;
        CTemplateParser parser{"TEMPLATE", "TEMPLATE_INNER_CONTENT", &log};
        failing([&] {
            parser.BeginTemplate(Attributes({{"id", "T"}, {"color", "red"}}));
            for (const char* name : {"ROW", "IMAGE", "TEXT"})
                parser.RecordElement(name, Attributes({{"color", "$color$"}}));
            for (const char* name : {"TEXT", "IMAGE", "ROW"})
                parser.EndElement(name);
            parser.EndTemplate();
        });
    }));
}

TEST_F(TemplateParserFixture, DefaultsAreOverriddenAndUnknownReferencesStay)
{
    Open("T", Attributes({{"color", "red"}}));
    Element("IMAGE", Attributes({{"color", "$color$"}, {"size", "$size$"}}));
    End("IMAGE");
    parser.EndTemplate();
    IParsedTemplate* found = parser.GetTemplatesMap().Find("T");
    // Defaults give color=red, and the argument adds size=4, so "$color$" becomes red and "$size$"
    // becomes 4.
    EXPECT_EQ(nullptr, found->Instantiate(Attributes({{"size", "4"}}), &recorder));
    // Here color=blue overrides the default, while "$size$" has no value and stays as literal
    // text.
    EXPECT_EQ(nullptr, found->Instantiate(Attributes({{"color", "blue"}}), &recorder));
    EXPECT_EQ((Events{"+IMAGE color=red size=4", "-IMAGE", "+IMAGE color=blue size=$size$", "-IMAGE"}),
              recorder.events);
}

TEST_F(TemplateParserFixture, ReplayPausesAtThePlaceholderAndResumes)
{
    Open("PANEL");
    Element("ROW");
    Element("TEMPLATE_INNER_CONTENT");
    Element("NEVER");  // inside the placeholder: never replayed
    End("NEVER");
    End("TEMPLATE_INNER_CONTENT");
    Element("AFTER");
    End("AFTER");
    End("ROW");
    parser.EndTemplate();
    std::unique_ptr<IParsedTemplateInstance> instance(
        parser.GetTemplatesMap().Find("PANEL")->Instantiate(CNamedAttributes(), &recorder));
    ASSERT_NE(nullptr, instance);
    EXPECT_EQ((Events{"+ROW"}), recorder.events);
    // The caller's own content is pushed at the pause point before resuming.
    recorder.events.push_back("+IMAGE_PARAM_KNOB");
    recorder.events.push_back("-IMAGE_PARAM_KNOB");
    // Resume finishes the body after the placeholder; NEVER, recorded inside the placeholder, is
    // never replayed.
    EXPECT_TRUE(instance->Resume());
    EXPECT_EQ((Events{"+ROW", "+IMAGE_PARAM_KNOB", "-IMAGE_PARAM_KNOB", "+AFTER", "-AFTER", "-ROW"}),
              recorder.events);
}

TEST_F(TemplateParserFixture, ErrorsAndASecondPlaceholder)
{
    // With no id, BeginTemplate fails and writes log entry 0.
    EXPECT_FALSE(parser.BeginTemplate(CNamedAttributes()));
    Open("T");
    Element("TEMPLATE_INNER_CONTENT");
    End("TEMPLATE_INNER_CONTENT");
    Element("TEMPLATE_INNER_CONTENT");
    End("TEMPLATE_INNER_CONTENT");
    parser.EndTemplate();
    // Reusing an id fails and writes entry 2.
    EXPECT_FALSE(parser.BeginTemplate(Attributes({{"id", "T"}})));
    ASSERT_EQ(3, log.GetEntriesCount());
    EXPECT_STREQ("id attribute missing in template definition.", log.GetMessageText(0));
    // The second placeholder is reported with message type 1.
    EXPECT_EQ(1, log.GetMessageType(1));
    EXPECT_STREQ("TEMPLATE_INNER_CONTENT: cannot be used multiple times within a TEMPLATE", log.GetMessageText(1));
    EXPECT_STREQ("'T': template already defined.", log.GetMessageText(2));
    // The second placeholder replays as an ordinary element.
    std::unique_ptr<IParsedTemplateInstance> instance(
        parser.GetTemplatesMap().Find("T")->Instantiate(CNamedAttributes(), &recorder));
    ASSERT_NE(nullptr, instance);
    EXPECT_TRUE(instance->Resume());
    EXPECT_EQ((Events{"+TEMPLATE_INNER_CONTENT", "-TEMPLATE_INNER_CONTENT"}), recorder.events);
}

TEST_F(TemplateParserFixture, WithoutALogNothingIsReportedAndNothingBegins)
{
    CTemplateParser quiet("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    // Without a log, a template with no id is still accepted, but no node is opened.
    EXPECT_TRUE(quiet.BeginTemplate(CNamedAttributes()));
    EXPECT_EQ(0, quiet.GetOpenNodesCount());
}

TEST_F(TemplateParserFixture, BodiesDeeperThanTheLimitAreCut)
{
    Open("DEEP");
    // Nests ten levels past the limit so that the cut is exercised.
    const int levels = CTemplateParser::kMaxRecordedDepth + 10;
    for (int i = 0; i < levels; ++i)
        Element("G");
    for (int i = 0; i < levels; ++i)
        End("G");
    // One node is still open after the balanced ends, until EndTemplate.
    EXPECT_EQ(1, parser.GetOpenNodesCount());
    parser.EndTemplate();
    // Exactly one message of type 0 reports the cut.
    EXPECT_EQ(1, log.GetMessagesCount(0));
    EXPECT_EQ(nullptr, parser.GetTemplatesMap().Find("DEEP")->Instantiate(CNamedAttributes(), &recorder));
    // Only kMaxRecordedDepth nested G elements survive, and each one gives a "+G" and a "-G"
    // event.
    EXPECT_EQ(size_t(2 * CTemplateParser::kMaxRecordedDepth), recorder.events.size());
}

TEST_F(TemplateParserFixture, TableRoundTripsThroughAStream)
{
    Open("T", Attributes({{"color", "red"}}));
    Element("ROW", Attributes({{"x", "$color$"}}));
    Element("TEMPLATE_INNER_CONTENT");
    End("TEMPLATE_INNER_CONTENT");
    End("ROW");
    parser.EndTemplate();
    Quarn::Serialization::CMemDataObject stream;
    // The serialized map is read back into a second parser that has no log.
    ASSERT_TRUE(parser.GetTemplatesMap().Serialize(stream));
    CTemplateParser copy("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr);
    ASSERT_TRUE(copy.GetTemplatesMap().DeSerialize(stream));
    // The placeholder comes back as an ordinary element.
    EXPECT_EQ(nullptr, copy.GetTemplatesMap().Find("T")->Instantiate(CNamedAttributes(), &recorder));
    // After the round trip, the placeholder no longer pauses, so the whole body replays at once
    // and Instantiate returns nullptr.
    EXPECT_EQ((Events{"+ROW x=red", "+TEMPLATE_INNER_CONTENT", "-TEMPLATE_INNER_CONTENT", "-ROW"}), recorder.events);
    Quarn::Serialization::CMemDataObject empty;
    // Reading from an empty stream fails.
    EXPECT_FALSE(copy.GetTemplatesMap().DeSerialize(empty));
}

}  // namespace
