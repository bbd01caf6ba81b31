/*
 * Exercises CSkinParser through SkinParserFixture. Each test writes a skin into the fixture's
 * scratch folder, parses it, and compares the recorded begin and end events and the log's
 * messages, filtered by type: 0 for errors, 1 for warnings, 2 for information, matching the report
 * test elsewhere in this document. The tests cover dispatch and unknown tags, the root rule,
 * variables and formulas, REPEAT, TEMPLATE, DEFINE and UNDEFINE, INCLUDE and folder confinement,
 * XML entities, recording, and the budgets on elements, text, depth and memory. Many tests run
 * several parses on one parser, clearing log and events in between, so they also check what state
 * one parse leaves for the next.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <new>
#include <string>
#include <vector>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/SkinEngine/SkinParserFixture.h"
#include "Quarn/SkinEngine/XercesPlatform.h"

namespace {

using QuarnTests::SkinParserFixture;
using Quarn::SkinEngine::CSkinParser;
// A begin event is "+NAME" followed by the attributes as DescribeElement writes them (for example
// "+ROW a=1"). An end event is "-NAME". Both are pushed by the fixture's recording handlers.
typedef std::vector<std::string> Events;

// FOO has no handler, so it is skipped with one information message. Its child IMAGE still reaches
// its handlers: skipping an unknown tag does not skip its content.
TEST_F(SkinParserFixture, ElementsReachTheirHandlersAndUnknownOnesAreSkipped)
{
    EXPECT_TRUE(ParseSkin("<ROW a='1'><FOO><IMAGE id='x'/></FOO></ROW>"));
    EXPECT_EQ((Events{"+SKIN", "+ROW a=1", "+IMAGE id=x", "-IMAGE", "-ROW", "-SKIN"}), events);
    EXPECT_EQ((Events{"Skipping 'FOO': unknown tag"}), Messages(2));
    EXPECT_EQ(1, log.GetEntriesCount());
}

TEST_F(SkinParserFixture, RootRules)
{
    // A root other than SKIN fails the parse with an error, yet the children are still dispatched.
    // MODEL itself has no handler, so it records nothing.
    EXPECT_FALSE(parser.Parse(Write("model.xml", "<MODEL><IMAGE/></MODEL>").c_str()));
    EXPECT_EQ((Events{"Invalid file: root element must be 'SKIN'"}), Messages(0));
    EXPECT_EQ((Events{"+IMAGE", "-IMAGE"}), events);

    log.Clear();
    events.clear();
    // The nested SKIN is refused at its start, so only one "+SKIN" is recorded. Its end is still
    // dispatched, which is why "-SKIN" appears twice in a row.
    Write("inner.xml", "<SKIN><IMAGE/></SKIN>");
    EXPECT_FALSE(ParseSkin("<INCLUDE file='inner.xml'/>"));
    EXPECT_EQ((Events{"Invalid file: 'SKIN' is reserved for root element"}), Messages(0));
    EXPECT_EQ((Events{"+SKIN", "+IMAGE", "-IMAGE", "-SKIN", "-SKIN"}), events);
}

// The fixture registers FAIL with a begin handler that returns false. That turns the parse result
// false, but FAIL's end and the IMAGE after it are still dispatched.
TEST_F(SkinParserFixture, AFailedHandlerFailsTheParseWhichGoesOn)
{
    EXPECT_FALSE(ParseSkin("<FAIL/><IMAGE/>"));
    EXPECT_EQ((Events{"+FAIL", "-FAIL", "+IMAGE", "-IMAGE"}), Body());
}

TEST_F(SkinParserFixture, MissingFilesAndKeptHandlers)
{
    // For a missing root file, the error names the full path. The handlers registered in SetUp
    // survive this failure, and after the next, successful parse GetCurrentFile is an empty
    // string.
    const std::string missing = folder + "/missing.xml";
    EXPECT_FALSE(parser.Parse(missing.c_str()));
    EXPECT_EQ((Events{missing + ": file does not exist"}), Messages(0));
    EXPECT_TRUE(ParseSkin("<IMAGE/>"));
    EXPECT_EQ((Events{"+IMAGE", "-IMAGE"}), Body());
    EXPECT_STREQ("", parser.GetCurrentFile());
}

TEST_F(SkinParserFixture, HandlerRegistration)
{
    // A null element name is refused: AddBeginElementHandler returns false.
    EXPECT_FALSE(parser.AddBeginElementHandler(nullptr, new QuarnTests::CRecordingBegin("X", &events)));
    std::vector<std::string> second;
    // This second begin handler for IMAGE records into its own vector, so it shows the newer
    // registration receives the element.
    parser.AddBeginElementHandler("IMAGE", new QuarnTests::CRecordingBegin("IMAGE2", &second));
    EXPECT_TRUE(ParseSkin("<IMAGE/>"));
    EXPECT_EQ((Events{"+IMAGE2"}), second);
    // After Reset no recording handler runs, so events stays empty and the tags are reported as
    // information messages, three here. The VARIABLE still substitutes without any handler.
    parser.Reset();
    events.clear();
    EXPECT_TRUE(ParseSkin("<IMAGE/><VARIABLE id='v' value='1'/><IMAGE x='$v$'/>"));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(3, log.GetMessagesCount(2));
}

TEST_F(SkinParserFixture, VariablesHoldForOneParse)
{
    // Variables set on the parser apply to the next parse only, so the second parse leaves
    // "$PLUGIN_NAME$" as written. A null value substitutes as empty text: "$PLUGIN_NAME$_$EMPTY$"
    // becomes "Trilune_".
    parser.SetVariable("PLUGIN_NAME", "Trilune");
    parser.SetVariable("EMPTY", nullptr);
    EXPECT_TRUE(ParseSkin("<IMAGE id='$PLUGIN_NAME$_$EMPTY$'/>"));
    EXPECT_TRUE(ParseSkin("<IMAGE id='$PLUGIN_NAME$'/>"));
    EXPECT_EQ((Events{"+SKIN", "+IMAGE id=Trilune_", "-IMAGE", "-SKIN", "+SKIN", "+IMAGE id=$PLUGIN_NAME$", "-IMAGE",
                      "-SKIN"}),
              events);
}

TEST_F(SkinParserFixture, VariableValuesAndFormulas)
{
    struct Case
    {
        const char* attributes;
        const char* expected;
    } cases[] = {
        {"formula='2*3'", "6"},
        {"formula='1/4'", "0.25"},
        {"formula='1/3'", "0.33333334327"},
        {"formula='-12'", "-12"},
        {"formula='0.1'", "0.10000000149"},
        {"formula='100000*100000'", "10000000000"},
        {"value='abc'", "abc"},
        {"", ""},
    };
    std::string body;
    for (const Case& c : cases)
        body += std::string("<VARIABLE id='N' override='true' ") + c.attributes + "/><IMAGE v='$N$'/>";
    EXPECT_TRUE(ParseSkin(body));
    Events expected;
    for (const Case& c : cases)
    {
        expected.push_back(std::string("+IMAGE v=") + c.expected);
        expected.push_back("-IMAGE");
    }
    EXPECT_EQ(expected, Body());
    EXPECT_EQ(0, log.GetEntriesCount());
}

TEST_F(SkinParserFixture, VariableWarningsAndErrors)
{
    // There are three rules in one skin. Redefining N without override warns and takes the new
    // value 2. An invalid formula, even with override, is an error that leaves N at 2, as the
    // IMAGE shows. A VARIABLE without an id is an error.
    EXPECT_FALSE(ParseSkin("<VARIABLE id='N' value='1'/><VARIABLE id='N' value='2'/>"
                           "<VARIABLE id='N' formula='2*(' override='true'/><IMAGE v='$N$'/>"
                           "<VARIABLE value='3'/>"));
    EXPECT_EQ((Events{"N variable already in use. New definition will overwrite previous one."}), Messages(1));
    EXPECT_EQ((Events{"N:'2*(' is an invalid formula.", "mandatory id for VARIABLE attribute empty or missing"}),
              Messages(0));
    EXPECT_EQ((Events{"+IMAGE v=2", "-IMAGE"}), Body());
}

TEST_F(SkinParserFixture, NumbersAreReadWithoutSwitchingTheProcessLocale)
{
    // Formula "2.5*2" must give 5 whatever the locale. The setlocale(LC_ALL, nullptr) query before
    // and after checks that the parse leaves the process locale as it was.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    EXPECT_TRUE(ParseSkin("<VARIABLE id='N' formula='2.5*2'/><IMAGE v='$N$'/>"));
    EXPECT_EQ(before, std::setlocale(LC_ALL, nullptr));
    EXPECT_EQ((Events{"+IMAGE v=5", "-IMAGE"}), Body());
}

TEST_F(SkinParserFixture, LocalVariablesEndWithTheirElement)
{
    // $L$ is replaced inside the first ROW and left as written after it. A LOCAL_VARIABLE whose id
    // is an existing global does not end with its element: after the second ROW, $G$ still reads
    // "changed".
    EXPECT_TRUE(ParseSkin("<VARIABLE id='G' value='global'/>"
                          "<ROW><LOCAL_VARIABLE id='L' value='local'/><IMAGE v='$L$'/></ROW><IMAGE v='$L$'/>"
                          "<ROW><LOCAL_VARIABLE id='G' value='changed'/></ROW><IMAGE v='$G$'/>"));
    EXPECT_EQ((Events{"+ROW", "+IMAGE v=local", "-IMAGE", "-ROW", "+IMAGE v=$L$", "-IMAGE", "+ROW", "-ROW",
                      "+IMAGE v=changed", "-IMAGE"}),
              Body());
}

TEST_F(SkinParserFixture, RepeatCopies)
{
    struct Case
    {
        const char* attributes;
        const char* reference;
        Events ids;
        int warnings;
    } cases[] = {
        {"count='3'", "$index$", {"knob_0", "knob_1", "knob_2"}, 0},
        {"count='3' start='1'", "$index$", {"knob_1", "knob_2", "knob_3"}, 0},
        {"count='2' index_name='i'", "$i$", {"knob_0", "knob_1"}, 0},
        {"index_list='a;b'", "$index$", {"knob_a", "knob_b"}, 0},
        {"index_list='a;b' count='5'", "$index$", {"knob_a", "knob_b"}, 1},
        {"index_list='a;b;'", "$index$", {"knob_a", "knob_b", "knob_"}, 0},
        {"count='0'", "$index$", {}, 0},
        {"count='-2'", "$index$", {}, 0},
        {"count='2.7'", "$index$", {"knob_0", "knob_1"}, 0},
        {"count='1+1'", "$index$", {"knob_0", "knob_1"}, 0},
    };
    for (const Case& c : cases)
    {
        // Events and the log are cleared for each case, so the warning count belongs to that case
        // alone.
        events.clear();
        log.Clear();
        EXPECT_TRUE(ParseSkin(std::string("<REPEAT ") + c.attributes + "><IMAGE id='knob_" + c.reference +
                              "'/></REPEAT>"))
            << c.attributes;
        Events expected;
        for (const std::string& id : c.ids)
        {
            expected.push_back("+IMAGE id=" + id);
            expected.push_back("-IMAGE");
        }
        EXPECT_EQ(expected, Body()) << c.attributes;
        EXPECT_EQ(c.warnings, log.GetMessagesCount(1)) << c.attributes;
        if (c.warnings > 0)
        {
            EXPECT_EQ((Events{"REPEAT: index_list attribute overrides count attribute"}), Messages(1));
        }
    }
}

TEST_F(SkinParserFixture, RepeatErrorsAndBounds)
{
    EXPECT_FALSE(ParseSkin("<IMAGE/>\n<REPEAT count='abc'><IMAGE/></REPEAT>"));
    EXPECT_EQ((Events{"Line 2:'abc' is an invalid formula."}), Messages(0));
    EXPECT_EQ((Events{"+IMAGE", "-IMAGE"}), Body());

    log.Clear();
    events.clear();
    // Any count above 10000 copies nothing. The product 10^18 exceeds int and is reported as
    // 2147483647, so an out-of-range count shows up as the int maximum before the limit check.
    EXPECT_FALSE(ParseSkin("<REPEAT count='10001'><IMAGE/></REPEAT><REPEAT count='1000000*1000000*1000000'><IMAGE/></REPEAT>"));
    EXPECT_EQ((Events{"REPEAT: count 10001 is above the limit of 10000 copies; nothing repeated",
                      "REPEAT: count 2147483647 is above the limit of 10000 copies; nothing repeated"}),
              Messages(0));
    EXPECT_TRUE(Body().empty());
}

TEST_F(SkinParserFixture, NestedRepeatsMultiplyAndAreBoundedAsAWhole)
{
    // The inner index j varies fastest, giving ids 00, 01, 10, 11.
    EXPECT_TRUE(ParseSkin("<REPEAT count='2' index_name='i'><REPEAT count='2' index_name='j'>"
                          "<IMAGE id='$i$$j$'/></REPEAT></REPEAT>"));
    EXPECT_EQ((Events{"+IMAGE id=00", "-IMAGE", "+IMAGE id=01", "-IMAGE", "+IMAGE id=10", "-IMAGE", "+IMAGE id=11",
                      "-IMAGE"}),
              Body());

    log.Clear();
    events.clear();
    // Six nested REPEATs of 100 would make 10^12 IMAGEs. With a budget of 5000 elements, replays
    // included, one error stops it, far below 10000 events.
    parser.SetElementsLimit(5000);
    std::string body = "<IMAGE/>";
    for (int i = 0; i < 6; ++i)
        body = "<REPEAT count='100'>" + body + "</REPEAT>";
    EXPECT_FALSE(ParseSkin(body));
    EXPECT_EQ((Events{"IMAGE: the skin has more than 5000 elements, replays included; the rest is skipped"}),
              Messages(0));
    EXPECT_LT(events.size(), size_t(10000));

    // Bodies of no element: nothing to make, and no replay of them (2,000 REPEATs, each of 9,999
    // empty copies, took minutes before the elements' budget stopped them).
    log.Clear();
    events.clear();
    parser.SetElementsLimit(CSkinParser::kDefaultElementsLimit);
    // Four nested REPEATs of 9999 copies of plain text: the parse returns false and nothing
    // reaches a handler.
    body = "text";
    for (int i = 0; i < 4; ++i)
        body = "<REPEAT count='9999'>" + body + "</REPEAT>";
    EXPECT_FALSE(ParseSkin(body));
    EXPECT_EQ(Events{}, Body());
}

TEST_F(SkinParserFixture, TheElementsBudgetCountsTheFilesElementsAndSkipsThoseBeyondIt)
{
    // The budget counts SKIN as one element and each row as two: 1 + 49*2 = 99, the 50th ROW is
    // the 100th, and its IMAGE is the 101st. The remaining 100 rows are skipped under the single
    // error.
    parser.SetElementsLimit(100);
    std::string body;
    for (int i = 0; i < 150; ++i)
        body += "<ROW><IMAGE/></ROW>";
    EXPECT_FALSE(ParseSkin(body));
    EXPECT_EQ((Events{"IMAGE: the skin has more than 100 elements, replays included; the rest is skipped"}),
              Messages(0));
    // SKIN and 49 whole rows, then the start of the 50th row, whose image is the 101st element;
    // every end of an element that started still comes.
    Events expected;
    for (int i = 0; i < 49; ++i)
        expected.insert(expected.end(), {"+ROW", "+IMAGE", "-IMAGE", "-ROW"});
    expected.insert(expected.end(), {"+ROW", "-ROW"});
    EXPECT_EQ(expected, Body());
    EXPECT_EQ("-SKIN", events.back());

    // A template's replays count as well; the budget holds for one parse.
    log.Clear();
    events.clear();
    // Here the template holds two IMAGEs and is used twice: 8 events, well within 100. This parse
    // succeeds right after the one that hit the budget, so the count starts again at each parse.
    EXPECT_TRUE(ParseSkin("<TEMPLATE id='T'><IMAGE/><IMAGE/></TEMPLATE><T/><T/>"));
    EXPECT_EQ(8u, Body().size());
    log.Clear();
    events.clear();
    // Four uses of a 30-copy REPEAT would make 120 IMAGEs plus SKIN, past 100. There is one error,
    // and at most 200 body events.
    EXPECT_FALSE(ParseSkin("<TEMPLATE id='T'><REPEAT count='30'><IMAGE/></REPEAT></TEMPLATE><T/><T/><T/><T/>"));
    EXPECT_EQ(1, log.GetMessagesCount(0));
    EXPECT_LE(Body().size(), size_t(2 * 100));
}

// The text each kind of skin makes doubles, or is copied a thousand times over, past any memory.
TEST_F(SkinParserFixture, TheTextBudgetRefusesSkinsThatMakeTooMuchText)
{
    const std::string hundredKB(100 * 1024, 'x');
    // V0 holds 40 characters and each Vi is Vi-1 twice, so V24 would be 40 × 2^24, about 671
    // million bytes. The 1048576-byte budget stops it at a VARIABLE long before that.
    std::string doubling = "<VARIABLE id='V0' value='0123456789012345678901234567890123456789'/>";
    for (int i = 1; i <= 24; ++i)
        doubling += "<VARIABLE id='V" + std::to_string(i) + "' value='$V" + std::to_string(i - 1) + "$$V" +
                    std::to_string(i - 1) + "$'/>";
    doubling += "<TEXT value='$V24$'/>";
    std::string eightTimes;
    for (int i = 0; i < 8; ++i)
        eightTimes += "<TEXT value='$v$'/>";
    // Each use of T passes the 100 KB variable in as v and makes eight texts of it, so 1000 uses
    // would make about 800 MB. Here the refusal is reported at T, the using element, rather than
    // at a TEXT.
    const std::string templateUses =
        "<VARIABLE id='BIG' value='" + hundredKB + "'/><TEMPLATE id='T' v=''>" + eightTimes + "</TEMPLATE>" +
        "<REPEAT count='1000'><T v='$BIG$'/></REPEAT>";
    const struct
    {
        const char* kind;
        std::string body;
        const char* refused;
    } cases[] = {
        {"variables doubling", doubling, "VARIABLE"},
        {"a large variable through a template", templateUses, "T"},
        {"a large variable in repeated texts",
         "<VARIABLE id='BIG' value='" + hundredKB + "'/><REPEAT count='1900'><TEXT value='$BIG$'/></REPEAT>", "TEXT"},
        {"a large literal replayed", "<TEMPLATE id='T'><TEXT value='" + hundredKB + "'/></TEMPLATE>" +
                                         "<REPEAT count='1000'><T/></REPEAT>",
         "TEXT"},
        {"a large definition default", "<DEFINE><BIG_TEXT base_type='TEXT' value='" + hundredKB + "'/></DEFINE>" +
                                           "<REPEAT count='1000'><BIG_TEXT/></REPEAT>",
         "TEXT"},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        events.clear();
        EXPECT_FALSE(ParseSkin(c.body)) << c.kind;
        // The element named in the message differs by case: the VARIABLE being defined, the
        // template use, or the TEXT receiving the value.
        EXPECT_EQ((Events{std::string(c.refused) +
                          ": the skin makes more than 1048576 bytes of text through variables, templates and "
                          "definitions; the rest is skipped"}),
                  Messages(0))
            << c.kind;
        // Whatever case runs, the text counted never passes the limit.
        EXPECT_LE(parser.GetTextMade(), CSkinParser::kDefaultTextLimit) << c.kind;
        // What came before the budget ran out was dispatched as usual, in balanced pairs.
        EXPECT_LT(Body().size(), size_t(100)) << c.kind;
        EXPECT_EQ(0u, Body().size() % 2) << c.kind;
        EXPECT_EQ("-SKIN", events.back()) << c.kind;
    }
}

TEST_F(SkinParserFixture, ASkinMakingAllTheTextTheBudgetAllowsLoads)
{
    // kDefaultTextLimit / 8 = 131072 characters, and eight substitutions reach exactly 1048576,
    // the budget. That is accepted. Since GetTextMade equals exactly eight eighths, the VARIABLE's
    // own literal value is not counted, only what substitution makes.
    const std::string eighth(CSkinParser::kDefaultTextLimit / 8, 'x');
    std::string body = "<VARIABLE id='V' value='" + eighth + "'/>";
    for (int i = 0; i < 8; ++i)
        body += "<TEXT value='$V$'/>";
    EXPECT_TRUE(ParseSkin(body));
    EXPECT_EQ(0, log.GetEntriesCount());
    EXPECT_EQ(16u, Body().size());
    EXPECT_EQ(CSkinParser::kDefaultTextLimit, parser.GetTextMade());

    // A ninth text is refused; the budget is whole again for the next parse.
    events.clear();
    // The ninth substitution passes the budget: that TEXT and the IMAGE after it are skipped,
    // leaving the same 16 events.
    EXPECT_FALSE(ParseSkin(body + "<TEXT value='$V$'/><IMAGE/>"));
    EXPECT_EQ(1, log.GetMessagesCount(0));
    EXPECT_EQ(16u, Body().size());
    events.clear();
    log.Clear();
    EXPECT_TRUE(ParseSkin(body));
    EXPECT_EQ(16u, Body().size());
}

// A builder that runs out of memory, as a huge skin might make one.
class CExhaustingBegin : public CSkinParser::IBeginHandler
{
public:
    // Throws std::bad_alloc from a begin handler, so the test can drive a failed allocation in the
    // middle of dispatch.
    bool Execute(const Quarn::Containers::IConstNamedAttributes&) override { throw std::bad_alloc(); }
};

TEST_F(SkinParserFixture, RunningOutOfMemoryEndsTheParseWithOneMessage)
{
    // In both cases the parse stops at the throw. No end of the open ROW or SKIN is recorded and
    // no later element is read, even in the including file. The parse returns false with the
    // single message "Out of memory" instead of letting the exception out.
    parser.AddBeginElementHandler("HUGE", new CExhaustingBegin());
    Write("parts/huge.xml", "<ROW><IMAGE id='inside'/><HUGE/><IMAGE id='never'/></ROW>");
    const struct
    {
        const char* where;
        std::string body;
        Events dispatched;
    } cases[] = {
        {"in the skin", "<ROW><IMAGE id='before'/><HUGE/><IMAGE id='never'/></ROW><IMAGE id='never'/>",
         Events{"+SKIN", "+ROW", "+IMAGE id=before", "-IMAGE"}},
        // The including file does not go on either.
        {"in an included file", "<IMAGE id='before'/><INCLUDE file='parts/huge.xml'/><IMAGE id='never'/>",
         Events{"+SKIN", "+IMAGE id=before", "-IMAGE", "+ROW", "+IMAGE id=inside", "-IMAGE"}},
    };
    for (const auto& c : cases)
    {
        log.Clear();
        events.clear();
        EXPECT_FALSE(ParseSkin(c.body)) << c.where;
        EXPECT_EQ((Events{"Out of memory"}), Messages()) << c.where;
        EXPECT_EQ(c.dispatched, events) << c.where;
    }
    // The parser is whole for the next parse.
    log.Clear();
    events.clear();
    // A fresh include after the failures is read normally, with no error, which shows the
    // interrupted state of open files is not left over.
    Write("parts/ok.xml", "<IMAGE id='ok'/>");
    EXPECT_TRUE(ParseSkin("<INCLUDE file='parts/ok.xml'/>"));
    EXPECT_EQ(0, log.GetEntriesCount());
    EXPECT_EQ((Events{"+IMAGE id=ok", "-IMAGE"}), Body());
}

// Memory running out anywhere in a parse (an element's name or attribute made into our text, a
// variable's formula compiled, the folders a file must stay in resolved, an included file, a
// replay) either refuses it with the one message, or leaves the parse as an exception its
// caller says, or changes nothing: never an element, attribute or variable silently dropped, nor
// a formula called invalid, which would lay a skin out otherwise. The next parse, memory back,
// is the clean one: nothing the failed parse set up or cached is left half made.
TEST_F(SkinParserFixture, MemoryRunningOutAnywhereInAParseRefusesItOrChangesNothing)
{
    Write("parts/part.xml", "<ROW spacing='$N$'><IMAGE id='inside' image='a.png'/></ROW>");
    const std::string body = "<VARIABLE id='N' formula='2*3+1'/><ROW spacing='4' v_align='top'>"
                             "<INCLUDE file='parts/part.xml'/><COLUMN h_align='center'/>"
                             "<REPEAT count='2'><TEXT value='$N$' font_size='9'/></REPEAT></ROW>";
    const std::string path = Write("skin.xml", "<SKIN>" + body + "</SKIN>");
    // This first parse, with no allocation failing, records the reference events that every later
    // run is compared to.
    ASSERT_TRUE(parser.Parse(path.c_str()));
    const Events clean = events;
    ASSERT_EQ(0, log.GetEntriesCount());
    int refused = 0;
    // Each call gets nth and a failing wrapper whose result tells whether the wrapped parse threw.
    // That parse may succeed with the clean events and an empty log, fail with exactly "Out of
    // memory", or throw. In every case an unwrapped parse right after must equal the clean run.
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
        [&](std::size_t nth, auto failing) {
            // Another data folder each time, so that each parse resolves its folders anew.
            parser.SetDataFolder((folder + (nth % 2 == 0 ? "/parts" : "")).c_str());
            log.Clear();
            events.clear();
            bool parsed = false;
            const bool threw = failing([&] { parsed = parser.Parse(path.c_str()); }).threw;
            if (parsed)
            {
                EXPECT_EQ(clean, events) << nth;
                EXPECT_EQ(0, log.GetEntriesCount()) << nth;
            }
            else if (!threw)
            {
                ++refused;
                EXPECT_EQ((Events{"Out of memory"}), Messages()) << nth;
            }
            log.Clear();
            events.clear();
            EXPECT_TRUE(parser.Parse(path.c_str())) << nth;
            EXPECT_EQ(clean, events) << nth;
            EXPECT_EQ(0, log.GetEntriesCount()) << nth;
        },
        5000));
    // This check ensures at least one injected failure was caught by the parser and turned into
    // the message, not only thrown out of it.
    EXPECT_GT(refused, 0);
}

TEST_F(SkinParserFixture, ElementsNestedPastTheLimitAreSkippedWithTheirContent)
{
    // The depth limit is 512 levels, per the message, and the skin nests 50 COLUMNs beyond it.
    const int limit = CSkinParser::kMaxElementDepth;
    std::string body;
    for (int i = 0; i < limit + 50; ++i)
        body += "<COLUMN>";
    body += "<IMAGE id='deep'/>";
    for (int i = 0; i < limit + 50; ++i)
        body += "</COLUMN>";
    EXPECT_FALSE(ParseSkin(body + "<IMAGE id='after'/>"));
    EXPECT_EQ((Events{"COLUMN: elements nested more than 512 levels deep; skipped with their content"}),
              Messages(0));
    // SKIN is the first level: the columns below it take the other 511, every one closed again;
    // nothing deeper reaches a handler, and what follows the deep part is read as usual.
    Events expected(size_t(limit - 1), "+COLUMN");
    expected.insert(expected.end(), size_t(limit - 1), "-COLUMN");
    expected.insert(expected.end(), {"+IMAGE id=after", "-IMAGE"});
    EXPECT_EQ(expected, Body());

    // Template replays are elements like the others: a template nesting itself through a
    // column stops at the same depth, before the 256 instantiations of its recursion limit.
    log.Clear();
    events.clear();
    // T nests itself inside a COLUMN. The depth error comes first, as the single error, and the
    // trailing IMAGE still ends the body.
    EXPECT_FALSE(ParseSkin("<TEMPLATE id='T'><COLUMN><T/></COLUMN></TEMPLATE><T/><IMAGE/>"));
    ASSERT_EQ(1, log.GetMessagesCount(0));
    EXPECT_EQ("COLUMN: elements nested more than 512 levels deep; skipped with their content", Messages(0)[0]);
    const Events all = Body();
    EXPECT_EQ((Events{"+IMAGE", "-IMAGE"}), Events(all.end() - 2, all.end()));
    EXPECT_LT(all.size(), size_t(2 * limit));

    // An inner template whose column around its content placeholder is the first element refused:
    // its content, inside the skipped column, is skipped too; its own end still resumes its replay
    // (which closes the skip), and the outer template's end resumes the outer one, not the inner.
    log.Clear();
    events.clear();
    parser.SetElementsLimit(10);
    EXPECT_FALSE(ParseSkin("<TEMPLATE id='O'><ROW><TEMPLATE_INNER_CONTENT/></ROW></TEMPLATE>"
                           "<TEMPLATE id='I'><COLUMN><TEMPLATE_INNER_CONTENT/></COLUMN></TEMPLATE>"
                           "<O><I><IMAGE id='inside'/></I></O>"));
    EXPECT_EQ((Events{"+ROW", "-ROW"}), Body());
}

TEST_F(SkinParserFixture, TemplatesReplayWithTheirContent)
{
    // Attributes on TEMPLATE are defaults a use overrides: color stays red for the first use and
    // becomes blue for the second. A parameter with neither default nor value, like size in the
    // second use, stays as "$size$". TEMPLATE_INNER_CONTENT is replaced by the using element's
    // content.
    EXPECT_TRUE(ParseSkin("<TEMPLATE id='T' color='red'><IMAGE color='$color$' size='$size$'/></TEMPLATE>"
                          "<T size='4'/><T color='blue'/>"
                          "<TEMPLATE id='PANEL'><ROW><TEMPLATE_INNER_CONTENT/></ROW></TEMPLATE>"
                          "<PANEL><IMAGE_PARAM_KNOB id='k'/></PANEL>"
                          "<TEMPLATE id='LATE'><UNKNOWN_INSIDE/></TEMPLATE>"));
    EXPECT_EQ((Events{"+IMAGE color=red size=4", "-IMAGE", "+IMAGE color=blue size=$size$", "-IMAGE", "+ROW",
                      "+IMAGE_PARAM_KNOB id=k", "-IMAGE_PARAM_KNOB", "-ROW"}),
              Body());
    // An unknown element in a template body is reported only when the template is used.
    EXPECT_EQ(0, log.GetEntriesCount());
}

TEST_F(SkinParserFixture, NestedTemplateDefinitionsTakeEffectWhenReplayed)
{
    // Defining OUTER does not define INNER. Each replay of OUTER runs the inner TEMPLATE
    // definition, so INNER works between the two uses and the second OUTER gets the "already
    // defined" error.
    EXPECT_FALSE(ParseSkin("<TEMPLATE id='OUTER'><TEMPLATE id='INNER'><IMAGE id='$x$'/></TEMPLATE></TEMPLATE>"
                           "<OUTER/><INNER x='1'/><OUTER/>"));
    EXPECT_EQ((Events{"+IMAGE id=1", "-IMAGE"}), Body());
    EXPECT_EQ((Events{"'INNER': template already defined."}), Messages(0));
}

TEST_F(SkinParserFixture, SelfInstantiationStopsAtTheLimitWithOneWarning)
{
    // T uses itself. Replays stop past 256 instantiations with a warning, yet the parse returns
    // false. T records no event of its own, and the IMAGE after it is dispatched.
    EXPECT_FALSE(ParseSkin("<TEMPLATE id='T'><T/></TEMPLATE><T/><IMAGE/>"));
    EXPECT_EQ((Events{"Recursion detected: 'T has been recursively instantiated more than 256 times."}), Messages(1));
    EXPECT_EQ((Events{"+IMAGE", "-IMAGE"}), Body());
}

TEST_F(SkinParserFixture, TemplatesCallingEachOtherAreBoundedAsAWhole)
{
    // Each template uses the next; no single one recurses, but together they nest 300 deep.
    std::string body;
    // T0 uses T1, T1 uses T2, and so on. The chain is refused at T256, the 257th level, so no
    // IMAGE from T300 is ever made.
    for (int i = 0; i < 300; ++i)
        body += "<TEMPLATE id='T" + std::to_string(i) + "'><T" + std::to_string(i + 1) + "/></TEMPLATE>";
    body += "<TEMPLATE id='T300'><IMAGE/></TEMPLATE><T0/>";
    EXPECT_FALSE(ParseSkin(body));
    EXPECT_EQ((Events{"T256: templates nested more than 256 levels deep; not instantiated"}), Messages(0));
    EXPECT_TRUE(Body().empty());
}

TEST_F(SkinParserFixture, DefinitionsExpandThroughTheirChain)
{
    // A use's own attributes win over its definition's: MY_KNOB's image becomes big.png. Along a
    // chain, the nearest definition wins (A's x=1 over B's x=2) and farther ones only add (B's
    // y=3). base_type stays as the first definition gives it: B for A.
    EXPECT_TRUE(ParseSkin("<DEFINE><MY_KNOB base_type='IMAGE_PARAM_KNOB' image='knob.png'/>"
                          "<A base_type='B' x='1'/><B base_type='IMAGE' x='2' y='3'/></DEFINE>"
                          "<MY_KNOB image='big.png'/><A/>"));
    EXPECT_EQ((Events{"+IMAGE_PARAM_KNOB base_type=IMAGE_PARAM_KNOB image=big.png", "-IMAGE_PARAM_KNOB",
                      "+IMAGE base_type=B x=1 y=3", "-IMAGE"}),
              Body());
    // The end of A is dispatched again twice: as B and as IMAGE.
    const Events tail(parser.ends.end() - 4, parser.ends.end() - 1);
    EXPECT_EQ((Events{"A", "B", "IMAGE"}), tail);
}

TEST_F(SkinParserFixture, DefinitionsThatLoopAreRefused)
{
    // A leads to B and B back to A. The loop is reported at B, the element is skipped, and the
    // IMAGE after it is dispatched.
    EXPECT_FALSE(ParseSkin("<DEFINE><A base_type='B'/><B base_type='A'/></DEFINE><A/><IMAGE/>"));
    EXPECT_EQ((Events{"B: definitions loop back to 'A'; element skipped"}), Messages(0));
    EXPECT_EQ((Events{"+IMAGE", "-IMAGE"}), Body());
}

TEST_F(SkinParserFixture, DefineAndUndefine)
{
    // Redefining IMAGE is an error, and IMAGE keeps its handlers. K expands with $V$ substituted.
    // UNDEFINE removes K, so the later K is an unknown tag. NEVER, never defined, adds no
    // information message.
    EXPECT_FALSE(ParseSkin("<VARIABLE id='V' value='7'/>"
                           "<DEFINE><K base_type='IMAGE' v='$V$'/><IMAGE base_type='ROW'/></DEFINE><K/>"
                           "<UNDEFINE><K/><NEVER/></UNDEFINE><K/>"));
    EXPECT_EQ((Events{"IMAGE: you cannot redefine reserved elements. Please choose another name for your "
                      "definition"}),
              Messages(0));
    EXPECT_EQ((Events{"+IMAGE base_type=IMAGE v=7", "-IMAGE"}), Body());
    EXPECT_EQ((Events{"Skipping 'K': unknown tag"}), Messages(2));
}

TEST_F(SkinParserFixture, Scripts)
{
    // A SCRIPT with src only warns that scripts are unsupported. One without src is an error and
    // fails the parse.
    EXPECT_FALSE(ParseSkin("<SCRIPT src='a.js'/><SCRIPT/>"));
    EXPECT_EQ((Events{"SCRIPT: current engine does not supports scripts."}), Messages(1));
    EXPECT_EQ((Events{"SCRIPT: missing mandatory src attribute."}), Messages(0));
}

TEST_F(SkinParserFixture, IncludesReadInPlaceOnceOrEachTime)
{
    Write("parts/part.xml", "<ROW><IMAGE id='$N$'/></ROW>");
    // "parts//part.xml" names the same file as "parts/part.xml", so the second INCLUDE_ONCE reads
    // nothing. The plain INCLUDE reads the file again. The included file sees N, defined by the
    // including skin.
    EXPECT_TRUE(ParseSkin("<VARIABLE id='N' value='n'/><INCLUDE_ONCE file='parts/part.xml'/>"
                          "<INCLUDE_ONCE file='parts//part.xml'/><INCLUDE file='parts/part.xml'/><IMAGE/>"));
    EXPECT_EQ((Events{"+ROW", "+IMAGE id=n", "-IMAGE", "-ROW", "+ROW", "+IMAGE id=n", "-IMAGE", "-ROW", "+IMAGE",
                      "-IMAGE"}),
              Body());

    log.Clear();
    // An INCLUDE without a file attribute reports the empty path ": file does not exist".
    EXPECT_FALSE(ParseSkin("<INCLUDE/>"));
    EXPECT_EQ((Events{": file does not exist"}), Messages(0));
}

TEST_F(SkinParserFixture, IncludedPathsResolveAgainstTheRootSkinsFolder)
{
    // sub/inner.xml names "sub/leaf.xml", not "leaf.xml": the root skin's folder is the base.
    Write("sub/inner.xml", "<INCLUDE file='sub/leaf.xml'/>");
    Write("sub/leaf.xml", "<IMAGE id='leaf'/>");
    EXPECT_TRUE(ParseSkin("<INCLUDE file='sub/inner.xml'/>"));
    EXPECT_EQ((Events{"+IMAGE id=leaf", "-IMAGE"}), Body());
}

TEST_F(SkinParserFixture, IncludeCyclesAreErrors)
{
    // a.xml includes b.xml, and b.xml includes a.xml again. That second read is refused with a's
    // full path, both COLUMNs still close, and the IMAGE after the include is dispatched.
    const std::string a = Write("a.xml", "<COLUMN><IMAGE id='a'/><INCLUDE file='b.xml'/></COLUMN>");
    Write("b.xml", "<COLUMN><IMAGE id='b'/><INCLUDE file='a.xml'/></COLUMN>");
    EXPECT_FALSE(ParseSkin("<INCLUDE file='a.xml'/><IMAGE id='after'/>"));
    EXPECT_EQ((Events{a + ": recursive inclusion, the file is already being read"}), Messages(0));
    EXPECT_EQ((Events{"+COLUMN", "+IMAGE id=a", "-IMAGE", "+COLUMN", "+IMAGE id=b", "-IMAGE", "-COLUMN", "-COLUMN",
                      "+IMAGE id=after", "-IMAGE"}),
              Body());
}

TEST_F(SkinParserFixture, FilesOutsideTheSkinFolderAreRefused)
{
    const std::string outside = folder + "/secret.xml";
    Write("secret.xml", "<IMAGE id='secret'/>");
    // Write creates skin/ and the file, which is then removed so the symlink can take its name.
    Write("skin/link.xml", "");
    std::filesystem::remove(folder + "/skin/link.xml");
    std::filesystem::create_symlink(outside, folder + "/skin/link.xml");
    // The symlink is refused like "../secret.xml", so confinement applies to where the link leads.
    // An absolute path is joined below the skin's folder: "/etc/hostname" becomes
    // skin/etc/hostname, which does not exist.
    EXPECT_FALSE(ParseSkin("<INCLUDE file='../secret.xml'/><INCLUDE file='link.xml'/><INCLUDE file='/etc/hostname'/>"
                           "<IMAGE/>",
                           "skin/skin.xml"));
    EXPECT_EQ((Events{folder + "/skin/../secret.xml: refused, the file is outside the skin's folder and the "
                               "plug-in's data folder",
                      folder + "/skin/link.xml: refused, the file is outside the skin's folder and the plug-in's "
                               "data folder",
                      folder + "/skin/etc/hostname: file does not exist"}),
              Messages(0));
    EXPECT_EQ((Events{"+IMAGE", "-IMAGE"}), Body());

    // The plug-in's data folder is the other place skins may read from.
    log.Clear();
    events.clear();
    // Once the data folder is the scratch folder, "../secret.xml" lies inside it and is read.
    parser.SetDataFolder(folder.c_str());
    EXPECT_TRUE(ParseSkin("<INCLUDE file='../secret.xml'/>", "skin/skin.xml"));
    EXPECT_EQ((Events{"+IMAGE id=secret", "-IMAGE"}), Body());
}

// A name is confined by where the system takes it, its folders' links included, as they lead at
// the load that looks it up: a folder link leading out is refused, one leading in is read, and a
// link changed between two loads of one parser is followed where it leads now.
TEST_F(SkinParserFixture, FolderLinksAreConfinedWhereTheyLeadAtEachLoad)
{
    const std::string refused = ": refused, the file is outside the skin's folder and the plug-in's data folder";
    Write("secret.xml", "<IMAGE id='secret'/>");
    Write("skin/inside/inner.xml", "<IMAGE id='inner'/>");
    // out leads to the scratch folder, above skin/. in leads to skin/inside, inside the skin's
    // folder.
    std::filesystem::create_directory_symlink(folder, folder + "/skin/out");
    std::filesystem::create_directory_symlink(folder + "/skin/inside", folder + "/skin/in");
    EXPECT_FALSE(ParseSkin("<INCLUDE file='out/secret.xml'/><INCLUDE file='in/inner.xml'/>"
                           "<INCLUDE file='in/../../secret.xml'/>",
                           "skin/skin.xml"));
    EXPECT_EQ((Events{folder + "/skin/out/secret.xml" + refused, folder + "/skin/in/../../secret.xml" + refused}),
              Messages(0));
    EXPECT_EQ((Events{"+IMAGE id=inner", "-IMAGE"}), Body());

    log.Clear();
    events.clear();
    std::filesystem::remove(folder + "/skin/in");
    // The same parser, with in now leading to the scratch folder: it refuses in/secret.xml, so
    // where a link leads is taken anew at this load.
    std::filesystem::create_directory_symlink(folder, folder + "/skin/in");
    EXPECT_FALSE(ParseSkin("<INCLUDE file='in/secret.xml'/><IMAGE/>", "skin/skin.xml"));
    EXPECT_EQ((Events{folder + "/skin/in/secret.xml" + refused}), Messages(0));
    EXPECT_EQ((Events{"+IMAGE", "-IMAGE"}), Body());
}

TEST_F(SkinParserFixture, MalformedXmlIsReportedWithFileAndLine)
{
    EXPECT_FALSE(parser.Parse(Write("bad.xml", "<SKIN>\n<IMAGE>\n</SKIN>").c_str()));
    const Events errors = Messages(0);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(0u, errors[0].find("Fatal error line 3: ")) << errors[0];
    EXPECT_NE(std::string::npos, errors[0].find(" (bad.xml)")) << errors[0];

    log.Clear();
    Write("sub/broken.xml", "<IMAGE");
    // For an included file the message shows the name as written in INCLUDE, "sub/broken.xml", and
    // parsing still gives exactly one error.
    EXPECT_FALSE(ParseSkin("<INCLUDE file='sub/broken.xml'/><IMAGE id='after'/>"));
    ASSERT_EQ(1, log.GetMessagesCount(0));
    EXPECT_NE(std::string::npos, Messages(0)[0].find(" (sub/broken.xml)")) << Messages(0)[0];
}

TEST_F(SkinParserFixture, ExternalEntitiesAndDtdsAreNotRead)
{
    Write("secret.txt", "TOP SECRET");
    const std::string skin = "<?xml version='1.0'?>\n"
                             "<!DOCTYPE SKIN SYSTEM 'missing.dtd' [<!ENTITY xxe SYSTEM 'file://" +
                             folder + "/secret.txt'>]>\n<SKIN><IMAGE/>&xxe;</SKIN>";
    EXPECT_FALSE(parser.Parse(Write("skin.xml", skin).c_str()));
    EXPECT_EQ((Events{"+SKIN", "+IMAGE", "-IMAGE", "-SKIN"}), events);
    ASSERT_EQ(1, log.GetMessagesCount(0));
    EXPECT_NE(std::string::npos, Messages(0)[0].find("external entities are not read")) << Messages(0)[0];
}

TEST_F(SkinParserFixture, EntityExpansionIsBounded)
{
    // Ten to the ninth "x" if every entity were expanded.
    std::string skin = "<?xml version='1.0'?>\n<!DOCTYPE SKIN [<!ENTITY a0 'xxxxxxxxxx'>";
    for (int i = 1; i < 10; ++i)
    {
        skin += "<!ENTITY a" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k)
            skin += "&a" + std::to_string(i - 1) + ";";
        skin += "'>";
    }
    skin += "]>\n<SKIN><IMAGE id='&a9;'/></SKIN>";
    // The nesting trips the expansion bound: one error mentioning entity expansions, and the parse
    // fails.
    EXPECT_FALSE(parser.Parse(Write("laughs.xml", skin).c_str()));
    EXPECT_EQ(1, log.GetMessagesCount(0));
    EXPECT_NE(std::string::npos, Messages(0)[0].find("entity expansions")) << Messages(0)[0];

    // Character and predefined references are no expansions.
    log.Clear();
    std::string many;
    // The skin has 6000 references in the attribute and 6000 in the text, and no message is
    // logged, so only declared entities count toward the bound.
    for (int i = 0; i < 3000; ++i)
        many += "&amp;&#65;";
    EXPECT_TRUE(ParseSkin("<IMAGE v='" + many + "'/>" + many));
    EXPECT_EQ(0, log.GetEntriesCount());
}

TEST_F(SkinParserFixture, RecordingHandsTheBodyToTheCaller)
{
    struct CCollection : public CSkinParser::IBeginHandler
    {
        explicit CCollection(CSkinParser* parser) : parser(parser) {}
        bool Execute(const Quarn::Containers::IConstNamedAttributes& attributes) override
        {
            // The copy of the attributes is handed to StartRecording and comes back through
            // StopRecording in the end handler.
            kept = new Quarn::Containers::CNamedAttributes(attributes);
            parser->StartRecording(kept);
            return true;
        }
        CSkinParser* parser;
        Quarn::Containers::CNamedAttributes* kept = nullptr;
    };
    struct CCollectionEnd : public CSkinParser::IEndHandler
    {
        bool Execute() override
        {
            const Quarn::Containers::IConstNamedAttributes* attributes = nullptr;
            // StopRecording returns the recorded body, held here in a unique_ptr, and hands back
            // the attributes given to StartRecording, which are deleted.
            body.reset(parser->StopRecording(&attributes));
            delete attributes;
            return true;
        }
        CSkinParser* parser = nullptr;
        std::unique_ptr<Quarn::SkinEngine::IParsedTemplate> body;
    };
    CCollection* begin = new CCollection(&parser);
    CCollectionEnd* end = new CCollectionEnd;
    end->parser = &parser;
    parser.AddBeginElementHandler("COLLECTION", begin);
    parser.AddEndElementHandler("COLLECTION", end);
    EXPECT_TRUE(ParseSkin("<VARIABLE id='V' value='v'/><COLLECTION><ROW a='$V$'><IMAGE id='$item$'/></ROW>"
                          "</COLLECTION>"));
    // While recording, nothing inside COLLECTION reaches the recording handlers.
    EXPECT_TRUE(Body().empty());
    ASSERT_NE(nullptr, end->body);
    QuarnTests::CElementRecorder recorder;
    Quarn::Containers::CNamedAttributes item;
    item.SetValue("item", "3");
    // Instantiate replays the body after the parse has ended. $V$ still reads "v", the parse's
    // value, while $item$ comes from the attributes passed to Instantiate.
    EXPECT_EQ(nullptr, end->body->Instantiate(item, &recorder));
    EXPECT_EQ((Events{"+ROW a=v", "+IMAGE id=3", "-IMAGE", "-ROW"}), recorder.events);
}

TEST_F(SkinParserFixture, PublicStateCarriesTheRootAndTheCurrentFile)
{
    Quarn::Serialization::CMemDataObject stream;
    CSkinParser source(&log);
    CSkinParser::CPublicState& state = source.GetPublicState();
    CSkinParser target(&log);
    Quarn::Serialization::CMemDataObject empty;
    // Deserializing from an empty object fails and returns false.
    EXPECT_FALSE(target.GetPublicState().DeSerialize(empty));
    ASSERT_TRUE(state.Serialize(stream));
    // These strings, written after Serialize, are the ones the target reads back as its root
    // directory and current file.
    stream.WriteString("rootFilePath", "/skins/blue/");
    stream.WriteString("currentFile", "/skins/blue/parts/a.xml");
    ASSERT_TRUE(target.GetPublicState().DeSerialize(stream));
    EXPECT_STREQ("/skins/blue/", target.GetRootDirectory());
    EXPECT_STREQ("/skins/blue/parts/a.xml", target.GetCurrentFile());
}

}  // namespace
