/*
 * Tests the skin model factory end to end. Most tests write a model file into a scratch folder,
 * have a lazily made CSkinModelFactory parse it into the fixture's CSkinModel, and then read back
 * the published objects, the message log and the parser's load account. The fixture owns a manual
 * clock and timer provider, so time-based objects are stepped by hand, and an in-memory message
 * log whose entries the helpers filter by type and prefix. It also owns one parser, whose limits a
 * test may lower before the factory is made. Tests that load more than once reset the factory,
 * clear the model and clear the log between loads, so each load starts from nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../DataModel/LinkTestSupport.h"
#include "Platform/AppKit/Process.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/DataModel/CaptureSurfaceFromCurveOverTime.h"
#include "Quarn/DataModel/CurveFromParamOverTime.h"
#include "Quarn/SkinEngine/Formula/FormulaSyntaxTree.h"
#include "Quarn/SkinEngine/OpenUrlFunctionWrapperCommand.h"
#include "Quarn/SkinEngine/SkinModelFactory.h"

using namespace Quarn;
using namespace Quarn::SkinEngine;
using QuarnTest::CManualClock;
using QuarnTest::CManualTimerProvider;

namespace {

// A model and a factory over a scratch folder of model files, on a manual clock.
class SkinModelFactoryTest : public ::testing::Test
{
protected:
    // timer is made over clock, and the model over timer and log, with null as its second
    // argument. This relies on clock, timer and log being declared before model, since members are
    // built in declaration order, not in initializer order.
    SkinModelFactoryTest() : timer(clock), model(&timer, nullptr, &log), parser(&log) {}

    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place and creates the folder, so the pattern
        // must be a writable array rather than a literal. A null result stops the test before
        // folder is set.
        char pattern[] = "/tmp/quarn-model-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        folder = pattern;
    }
    void TearDown() override
    {
        // The factory goes before the model is cleared, and the folder, with every model and
        // include the test wrote, is removed last.
        factory.reset();
        model.Clear();
        std::filesystem::remove_all(folder);
    }

    // Every model file is named model.model unless told otherwise, so a second Write over the same
    // name replaces the first file.
    std::string Write(const std::string& body, const std::string& name = "model.model")
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path) << "<MODEL id=\"m\">\n" << body << "\n</MODEL>\n";
        return path;
    }

    CSkinModelFactory& Factory()
    {
        // Made on first use so that a test can reset it between loads, or set parser limits before
        // it exists. It is given the shared log, parser and model, two null arguments, and the
        // manual clock to read time from.
        if (factory == nullptr)
        {
            factory.reset(new CSkinModelFactory(&log, &parser, &model, nullptr, nullptr));
            factory->SetClock(&clock);
        }
        return *factory;
    }

    // Builds everything the file names (no pre-pass).
    bool Load(const std::string& body) { return Factory().Parse(Write(body).c_str(), false); }
    // Passing true makes Parse run its own pre-pass, which records the referenced ids, so only
    // referenced, persistent or exposed objects are built, as the first test checks.
    bool LoadReferenced(const std::string& body) { return Factory().Parse(Write(body).c_str(), true); }

    template <class T>
    T* Find(const char* id)
    {
        // Returns null both when the id is absent and when the object does not offer T. Several
        // tests rely on this: a read-only parameter is found by Param but not by WritableParam.
        return FindSkinObject<T>(model.GetObjects(), id, false);
    }
    IConstSkinParam* Param(const char* id) { return Find<IConstSkinParam>(id); }
    ISkinParam* WritableParam(const char* id) { return Find<ISkinParam>(id); }

    // Keeps log order, so tests can compare whole lists or look at the first or last error.
    std::vector<std::string> Messages(int type) const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < log.GetEntriesCount(); ++i)
            if (log.GetMessageType(i) == type)
                texts.push_back(log.GetMessageText(i));
        return texts;
    }
    // Matches by prefix only, so trailing file and line details are ignored, and an empty start
    // matches any entry of that type.
    bool HasMessage(int type, const std::string& start) const
    {
        for (const std::string& text : Messages(type))
            if (text.compare(0, start.size(), start) == 0)
                return true;
        return false;
    }

    // Set in SetUp; every model and include a test writes lives here.
    std::string folder;
    CManualClock clock;
    CManualTimerProvider timer;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model;
    CSkinParser parser;
    // Declared last, so it is destroyed before the model, parser, log and clock it was handed.
    std::unique_ptr<CSkinModelFactory> factory;
};

// ---------------------------------------------------------------------------------------------
// Passes and MODEL end

TEST_F(SkinModelFactoryTest, OnlyReferencedPersistentOrExposedObjectsAreBuiltAfterAPrePass)
{
    // Of these six parameters, only source and the .max form of target are named by the link.
    // lonely is named by nothing and has neither the persistent nor the exposed flag.
    const std::string body =
        "<PARAM id=\"lonely\" max=\"1\"/>"
        "<PARAM id=\"kept\" persistent=\"true\"/>"
        "<PARAM id=\"shown\" exposed=\"true\"/>"
        "<PARAM id=\"source\"/><PARAM id=\"target\"/>"
        "<PARAM_LINK from=\"source\" to=\"target.max\"/>";
    ASSERT_TRUE(LoadReferenced(body));
    EXPECT_EQ(nullptr, Param("lonely"));
    EXPECT_NE(nullptr, Param("kept"));
    EXPECT_NE(nullptr, Param("shown"));
    EXPECT_NE(nullptr, Param("source"));
    // Only the ".max" form of target is named: the parameter itself stays unpublished.
    EXPECT_EQ(nullptr, Param("target"));
    EXPECT_NE(nullptr, Param("target.max"));
    // Persistent and exposed objects are also registered in the model's separate dictionaries, not
    // only among its objects.
    EXPECT_NE(nullptr, model.GetPersistentObjects().Find("kept"));
    EXPECT_NE(nullptr, model.GetExposedObjects().Find("shown"));
}

TEST_F(SkinModelFactoryTest, WithoutAPrePassOrAfterAnExplicitOneEverythingIsBuilt)
{
    // The same file is parsed twice, each time from nothing: once without a pre-pass, and once
    // with an explicit PreParse followed by Parse with true.
    const std::string path = Write("<PARAM id=\"lonely\" max=\"1\"/>");
    for (bool explicitPrePass : {false, true})
    {
        // Each round starts from an empty model and a new factory, so the second round's objects
        // come only from its own parse.
        model.Clear();
        factory.reset();
        if (explicitPrePass)
        {
            ASSERT_TRUE(Factory().PreParse(path.c_str()));
        }
        ASSERT_TRUE(Factory().Parse(path.c_str(), explicitPrePass));
        // A PARAM publishes itself and four companion objects under suffixed ids. All five must
        // exist in both rounds, even though nothing references lonely.
        for (const char* id : {"lonely", "lonely.info", "lonely.default", "lonely.min", "lonely.max"})
            EXPECT_NE(nullptr, model.GetObjects().Find(id)) << id;
    }
}

TEST_F(SkinModelFactoryTest, ModelEndRunsItsStagesInOrderAndEnablesTheModel)
{
    ASSERT_TRUE(LoadReferenced("<PARAM id=\"a\" persistent=\"true\"/>"));
    // The information messages of a referenced parse, in the order its stages run, ending with the
    // cleaning stage.
    std::vector<std::string> expected = {"Pre-Parsing the model...",
                                         "Parsing the model...",
                                         "Pre-Linking objects (managing dynamic collections)...",
                                         "Setting up collections count...",
                                         "Linking objects...",
                                         "Storing objects information...",
                                         "Cleaning..."};
    std::vector<std::string> info;
    // Entries that start with Skipping are dropped before comparing, so objects left unbuilt by
    // the pre-pass do not change the expected list.
    for (const std::string& text : Messages(Core::IMessageLog::eInformation))
        if (text.rfind("Skipping", 0) != 0)
            info.push_back(text);
    EXPECT_EQ(expected, info);
    // After the last stage the model is enabled, and its id is the MODEL element's id attribute,
    // which Write sets to m.
    EXPECT_TRUE(model.IsEnabled());
    EXPECT_STREQ("m", model.GetId());
}

TEST_F(SkinModelFactoryTest, PersistenceAndExposureRefusalsAreWarningsOnly)
{
    // ghost is unknown, and a is listed twice for exposure. object_ids on PERSISTENT_PARAMS and
    // param_ids on EXPOSED_OBJECTS are ignored: the warning list below holds only the two
    // refusals, and the parse still succeeds.
    ASSERT_TRUE(Load("<PARAM id=\"a\"/>"
                     "<PERSISTENT_PARAMS param_ids=\"a;ghost\" object_ids=\"ignored\"/>"
                     "<EXPOSED_OBJECTS object_ids=\"a;a\" param_ids=\"never\"/>"));
    EXPECT_EQ((std::vector<std::string>{
                  "ghost: cannot make object persistent (already persistent or unknown object).",
                  "a: cannot expose object (already exposed or unknown object)."}),
              Messages(Core::IMessageLog::eWarning));
    // The first, valid id is still made persistent despite the refusal that follows it in the same
    // list.
    EXPECT_NE(nullptr, model.GetPersistentObjects().Find("a"));
}

TEST_F(SkinModelFactoryTest, AnUnknownLinkEndFailsTheParseAtLinking)
{
    // The link's source does not exist. The parse gets as far as linking, logs one error naming
    // the id and then the fatal error, and returns false.
    EXPECT_FALSE(Load("<PARAM id=\"b\"/><PARAM_LINK from=\"nobody\" to=\"b\"/>"));
    const std::vector<std::string> errors = Messages(Core::IMessageLog::eError);
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("nobody: Unknown identifier (object does not exist).", errors[0]);
    EXPECT_EQ("Fatal error: model parsing failed", errors[1]);
}

TEST_F(SkinModelFactoryTest, ElementErrorsCarryTheirTextFileAndLine)
{
    const std::string path = Write("<PARAM/>\n<STRING id=\"\"/>\n<CURVE_VALUE_PARAM id=\"v\" curve_id=\"c\"/>\n"
                                   "<PARAM_LINK from=\"a\"/>\n<PARAM_CONNECTION id1=\"a\"/>\n"
                                   "<FUNCTION_INVOKE_ACTION id=\"x\" function=\"openurl\" arg_url=\"'a'\"/>\n"
                                   "<FORMULA_PARAM id=\"f\" formula=\"(\"/>");
    EXPECT_FALSE(Factory().Parse(path.c_str(), false));
    const std::vector<std::string> errors = Messages(Core::IMessageLog::eError);
    const std::vector<std::string> expected = {
        "Cannot create parameter, id field is empty. (" + path + ", line 2)",
        "Cannot create string, id field is empty. (" + path + ", line 3)",
        "Cannot create curve, an id field is missing. (" + path + ", line 4)",
        path + ": invalid link, missing to attribute. (" + path + ", line 5)",
        path + ": invalid connection, missing id2 attribute. (" + path + ", line 6)",
        "openurl: unkown function (" + path + ", line 7)",
        "Cannot create param, invalid formula. (" + path + ", line 8)",
    };
    // More errors may follow the seven, so only their order and the closing fatal error are
    // checked.
    ASSERT_GE(errors.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(expected[i], errors[i]);
    EXPECT_EQ("Fatal error: model parsing failed", errors.back());
}

TEST_F(SkinModelFactoryTest, ABadFormulaFailsThePrePass)
{
    // The curve is persistent, so the pre-pass keeps it, and its formula is refused there; the
    // parse ends with the fatal error.
    EXPECT_FALSE(LoadReferenced("<FORMULA_CURVE id=\"f\" formula=\"x+\" persistent=\"true\"/>"));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "Cannot create curve, invalid formula."));
    EXPECT_EQ("Fatal error: model parsing failed", Messages(Core::IMessageLog::eError).back());
}

// A formula past the length limit is a bad formula like any other, refused before it is read.
TEST_F(SkinModelFactoryTest, AnOverlongFormulaIsABadFormula)
{
    // Exactly kMaxFormulaLength bytes: an x followed by spaces. The second load adds one more
    // space inside the quotes, one byte past the limit, and is refused.
    const std::string longest = "x" + std::string(kMaxFormulaLength - 1, ' ');
    EXPECT_TRUE(LoadReferenced("<FORMULA_CURVE id=\"f\" formula=\"" + longest + "\" persistent=\"true\"/>"));
    EXPECT_FALSE(LoadReferenced("<FORMULA_CURVE id=\"f\" formula=\"" + longest + " \" persistent=\"true\"/>"));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "Cannot create curve, invalid formula."));
}

// Each formula weighs its length and a fixed part against one budget per parse: as many as fit
// load, one more refuses the model with one message, and the next parse has the whole budget.
TEST_F(SkinModelFactoryTest, TheFormulasOfAParseHaveOneBudget)
{
    // Each formula costs its byte length plus kFormulaWeight. fit is kDefaultFormulaLimit divided
    // by that cost, rounded down. For example, a limit of 1000 with a cost of 300 would let 3
    // formulas load and refuse a fourth.
    const size_t weight = CSkinParser::kFormulaWeight;
    const std::string longest = "1" + std::string(kMaxFormulaLength - 1, ' ');
    const struct
    {
        const char* element;
        std::string formula;
    } cases[] = {{"FORMULA_PARAM", longest}, {"VARIABLE", longest}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.element) + " of " + std::to_string(c.formula.size()) + " bytes");
        const size_t fit = CSkinParser::kDefaultFormulaLimit / (c.formula.size() + weight);
        std::string body;
        for (size_t i = 0; i < fit; ++i)
            body += std::string("<") + c.element + " id=\"f" + std::to_string(i) + "\" formula=\"" + c.formula + "\"/>";
        const std::string oneMore = std::string("<") + c.element + " id=\"g\" formula=\"" + c.formula + "\"/>";
        // Cleared so that the counts below see only this round's messages.
        log.Clear();
        EXPECT_TRUE(Load(body));
        // While the formulas fit, the budget's message is never logged.
        EXPECT_FALSE(HasMessage(Core::IMessageLog::eError, "formula: the skin's formulas weigh more than"));
        model.Clear();
        // One formula past the fit: the parse fails, and the errors are exactly the budget message
        // and the fatal parse error, so the count minus one is one.
        EXPECT_FALSE(Load(body + oneMore));
        EXPECT_EQ(1u, Messages(Core::IMessageLog::eError).size() - 1) << "the budget's message and the failed parse";
        EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "formula: the skin's formulas weigh more than 262144 bytes"));
        model.Clear();
        log.Clear();
        // A fresh parse of the fitting body loads again, so the budget is spent per parse, not
        // carried over from the refused one.
        EXPECT_TRUE(Load(body));
        model.Clear();
    }
}

TEST_F(SkinModelFactoryTest, RefreshTimesComeFromTheModelElement)
{
    using DataModel::Objects::CCurveFromParamOverTime;
    // Two recorders that offer IRefreshTime, published as x and y directly in the model before the
    // file is parsed.
    CCurveFromParamOverTime early(nullptr, &timer, &clock);
    CCurveFromParamOverTime other(nullptr, &timer, &clock);
    // Published before the main pass, as the plug-in side does.
    Runtime::CDynamicObject* first = NewDynamicObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>(early);
    AddSkinInterface<Core::IRefreshTime>(*first, &early);
    ASSERT_TRUE(model.GetObjects().Add("x", first, true));
    Runtime::CDynamicObject* second = NewDynamicObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>(other);
    AddSkinInterface<Core::IRefreshTime>(*second, &other);
    ASSERT_TRUE(model.GetObjects().Add("y", second, true));
    const std::string path = folder + "/times.model";
    // A MODEL element with no body. refresh_time_ms sets the time of every refresh-time object,
    // and x_refresh_time overrides it for the object whose id is x. That gives 20 for early and
    // 100 for other.
    std::ofstream(path) << "<MODEL refresh_time_ms=\"100\" x_refresh_time=\"20\"/>";
    ASSERT_TRUE(Factory().Parse(path.c_str(), false));
    EXPECT_EQ(20, early.GetRefreshTime());
    EXPECT_EQ(100, other.GetRefreshTime());
    // Cleared before early and other leave scope, since the objects published as x and y wrap
    // them.
    model.Clear();
}

TEST_F(SkinModelFactoryTest, AliveFollowsTheModelsEnabledState)
{
    Containers::CNamedAttributes binding;
    // Marks alive as referenced by handing over a binding whose param_id attribute names it, as a
    // pre-pass would.
    binding.SetValue("param_id", "alive");
    Factory().ReportReferencedId(binding, "param_id");
    Containers::CNamedAttributes none;
    // BeginModel alone, with no attributes, already publishes alive as a read-only parameter.
    ASSERT_TRUE(Factory().BeginModel(none));
    IConstSkinParam* alive = Param("alive");
    ASSERT_NE(nullptr, alive);
    EXPECT_EQ(nullptr, WritableParam("alive"));
    // ValueToText allocates the text, which the caller frees with delete[]. Until EndModel the
    // value reads as asleep.
    char* text = nullptr;
    alive->GetInfo().GetValueToText().ValueToText(alive->GetValue(), text);
    EXPECT_STREQ("asleep", text);
    delete[] text;
    // EndModel enables the model, and alive follows it to 1.
    ASSERT_TRUE(Factory().EndModel());
    EXPECT_FLOAT_EQ(1.0f, alive->GetValue());
}

// Value of param as its description's converter writes it, or an empty string when no text is
// produced. The buffer the converter allocates is freed here.
std::string Text(const IConstSkinParam& param)
{
    char* text = nullptr;
    param.GetInfo().GetValueToText().ValueToText(param.GetValue(), text);
    std::string result = text != nullptr ? text : "";
    delete[] text;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Object elements

TEST_F(SkinModelFactoryTest, ParameterDescriptionsFollowTheirAttributes)
{
    // Each case gives a PARAM's attributes and the min, max, value and type its description must
    // end up with. The parameters are named p0 to p5 by their index.
    struct Case
    {
        const char* attributes;
        float min, max, value;
        int type;
    } cases[] = {
        {"", 0, 0, 0, 2},
        {"type=\"boolean\"", 0, 1, 0, 0},
        {"type=\"boolean\" max=\"5\"", 0, 5, 0, 0},
        {"type=\"Boolean\"", 0, 0, 0, 2},
        {"default=\"7\" min=\"0\" max=\"5\"", 0, 5, 5, 2},
        {"type=\"integer\" min=\"1\" max=\"9\" enum_values=\"a;b\"", 1, 9, 1, 1},
    };
    // Empty attributes give type 2 over 0 to 0. boolean sets max 1 unless max is given. Boolean
    // with a capital is not recognised and acts as no type. A default of 7 above max 5 is held to
    // 5. An integer type starts at its min, 1.
    std::string body;
    int index = 0;
    for (const Case& c : cases)
        body += "<PARAM id=\"p" + std::to_string(index++) + "\" " + c.attributes + "/>";
    ASSERT_TRUE(Load(body));
    index = 0;
    for (const Case& c : cases)
    {
        const std::string id = "p" + std::to_string(index++);
        IConstSkinParam* param = Param(id.c_str());
        ASSERT_NE(nullptr, param) << c.attributes;
        EXPECT_FLOAT_EQ(c.min, param->GetInfo().GetMin()) << c.attributes;
        EXPECT_FLOAT_EQ(c.max, param->GetInfo().GetMax()) << c.attributes;
        EXPECT_FLOAT_EQ(c.value, param->GetValue()) << c.attributes;
        EXPECT_EQ(c.type, param->GetInfo().GetType()) << c.attributes;
    }
    // An integer parameter publishes no enum_values string, even when the attribute is given.
    EXPECT_EQ(nullptr, model.GetObjects().Find("p5.enum_values"));
}

TEST_F(SkinModelFactoryTest, EnumerationsTakeTheirRangeFromTheirTexts)
{
    // level gives no max, so its range comes from its three texts: 0 to 2. wide gives max 5, which
    // is kept, but one warning is logged because the number of texts and the range disagree.
    ASSERT_TRUE(Load("<PARAM id=\"level\" type=\"enumeration\" min=\"0\" enum_values=\"low;mid;high\"/>"
                     "<PARAM id=\"wide\" type=\"enumeration\" min=\"0\" max=\"5\" enum_values=\"low;mid;high\"/>"));
    ISkinParam* level = WritableParam("level");
    ASSERT_NE(nullptr, level);
    EXPECT_FLOAT_EQ(2.0f, level->GetInfo().GetMax());
    // Value 1 selects the second text.
    level->SetValue(1.0f);
    EXPECT_EQ("mid", Text(*level));
    // An enumeration publishes its texts as a writable string under its id with .enum_values
    // added.
    ISkinString* texts = Find<ISkinString>("level.enum_values");
    ASSERT_NE(nullptr, texts);
    EXPECT_STREQ("low;mid;high", texts->GetValue());
    // Editing the texts edits the parameter's.
    texts->SetValue("off;on;max");
    EXPECT_EQ("on", Text(*level));
    EXPECT_FLOAT_EQ(2.0f, Param("wide")->GetInfo().GetMax());
    EXPECT_EQ((std::vector<std::string>{
                  "the number of values in the enumeration list is different from specified min/max range"}),
              Messages(Core::IMessageLog::eWarning));
}

TEST_F(SkinModelFactoryTest, StringsCurvesAndTheirAxes)
{
    // e has no default, so it reads as an empty string. The curve's x axis is an enumeration of
    // two texts starting at x_min 20, so its max becomes 21 rather than x_max 20000, as with level
    // above.
    ASSERT_TRUE(Load("<STRING id=\"s\" default=\"abc\" name=\"Title\"/><STRING id=\"e\"/>"
                     "<CURVE id=\"c\" y_default=\"0.5\" x_name=\"Frequency\" x_min=\"20\" x_max=\"20000\" "
                     "x_type=\"enumeration\" x_enum_values=\"a;b\"/>"));
    EXPECT_STREQ("abc", Find<IConstSkinString>("s")->GetValue());
    EXPECT_STREQ("Title", Find<IConstSkinString>("s")->GetInfo().GetName());
    EXPECT_STREQ("", Find<IConstSkinString>("e")->GetValue());
    ISkinCurve* curve = Find<ISkinCurve>("c");
    ASSERT_NE(nullptr, curve);
    EXPECT_FLOAT_EQ(0.5f, curve->GetValue().GetValue(100.0f));
    EXPECT_STREQ("Frequency", curve->GetInfo().GetXInfo().GetName());
    EXPECT_FLOAT_EQ(21.0f, curve->GetInfo().GetXInfo().GetMax());
    // The x axis texts are published under cx_.enum_values and the x description under c.x_info.
    EXPECT_NE(nullptr, Find<ISkinString>("cx_.enum_values"));
    EXPECT_NE(nullptr, Find<DataModel::Objects::IConstParamInfo>("c.x_info"));
}

TEST_F(SkinModelFactoryTest, FormulaObjectsFollowTheirSources)
{
    // dsp.input8 starts at 3, and shape(2) reads its y_default of 2. So twice reads 3*2 = 6, and
    // line at f = 2 reads 3*2 + 2 = 8. After the input becomes 4, twice reads 8, line reads 10,
    // and plane at (2, 3) reads 2*3*4 = 24.
    ASSERT_TRUE(Load("<PARAM id=\"dsp.input8\" min=\"0\" max=\"10\" default=\"3\"/>"
                     "<CURVE id=\"shape\" y_default=\"2\"/>"
                     "<FORMULA_PARAM id=\"twice\" formula=\"dsp.input8*2\" max=\"1\"/>"
                     "<FORMULA_CURVE id=\"line\" variable=\"f\" formula=\"dsp.input8*f + shape(f)\"/>"
                     "<FORMULA_SURFACE id=\"plane\" formula=\"x*y*dsp.input8\"/>"));
    IConstSkinParam* twice = Param("twice");
    ASSERT_NE(nullptr, twice);
    // Formula parameters are read-only and are not found as ISkinParam.
    EXPECT_EQ(nullptr, WritableParam("twice"));
    // Outside its description's range: published unchanged.
    EXPECT_FLOAT_EQ(6.0f, twice->GetValue());
    IConstSkinCurve* line = Find<IConstSkinCurve>("line");
    IConstSkinSurface* plane = Find<IConstSkinSurface>("plane");
    ASSERT_NE(nullptr, line);
    ASSERT_NE(nullptr, plane);
    EXPECT_FLOAT_EQ(3.0f * 2.0f + 2.0f, line->GetValue().GetValue(2.0f));
    // Changing the source updates every formula object that reads it, with no further call.
    WritableParam("dsp.input8")->SetValue(4.0f);
    EXPECT_FLOAT_EQ(8.0f, twice->GetValue());
    EXPECT_FLOAT_EQ(4.0f * 2.0f + 2.0f, line->GetValue().GetValue(2.0f));
    EXPECT_FLOAT_EQ(2.0f * 3.0f * 4.0f, plane->GetValue().GetValue(2.0f, 3.0f));
}

TEST_F(SkinModelFactoryTest, FormulaObjectsThatDependOnThemselvesSettle)
{
    // A formula of its own value, and two formulas of each other: every change would come back
    // to the object it started from.
    Load("<PARAM id=\"a\" min=\"0\" max=\"10\" default=\"1\"/>"
         "<FORMULA_PARAM id=\"self\" formula=\"self+1\"/>"
         "<FORMULA_PARAM id=\"f1\" formula=\"f2+1\"/>"
         "<FORMULA_PARAM id=\"f2\" formula=\"f1+a\"/>"
         "<FORMULA_CURVE id=\"c\" formula=\"c(x)+a\"/>"
         "<FORMULA_CURVE id=\"c1\" formula=\"c2(x)+1\"/>"
         "<FORMULA_CURVE id=\"c2\" formula=\"c1(x)*a\"/>");
    // The parse's result is not checked. What is tested is that the three parameters exist and
    // that a change to a leaves each of them finite.
    ASSERT_NE(nullptr, Param("self"));
    ASSERT_NE(nullptr, Param("f1"));
    ASSERT_NE(nullptr, Param("f2"));
    WritableParam("a")->SetValue(2.0f);
    for (const char* id : {"self", "f1", "f2"})
        EXPECT_TRUE(std::isfinite(Param(id)->GetValue())) << id;
    // Each curve is read once at x = 1; reading it must simply return.
    for (const char* id : {"c", "c1", "c2"})
    {
        IConstSkinCurve* curve = Find<IConstSkinCurve>(id);
        ASSERT_NE(nullptr, curve) << id;
        curve->GetValue().GetValue(1.0f);
    }
}

TEST_F(SkinModelFactoryTest, FormulaNamesThatAreMissingOrOfAnotherKindFailTheLink)
{
    // gain does not exist, and text is a string used where a read-only parameter is wanted. Both
    // are linking errors, but f itself was created before linking and stays published.
    EXPECT_FALSE(Load("<STRING id=\"text\"/><FORMULA_PARAM id=\"f\" formula=\"gain*2 + text\"/>"));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "gain: Unknown identifier (object does not exist)."));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError,
                           "text: Unknown read only parameter identifier (wrong object type)."));
    EXPECT_NE(nullptr, Param("f"));
}

TEST_F(SkinModelFactoryTest, ValueParametersReadTheirSourcesAfterLinking)
{
    // sq is x*x and at starts at 3, so v reads sq(3) = 9 and w reads prod(3, 3) = 9. Once at
    // becomes 2, v reads 4. The values come from the sources once links are made.
    ASSERT_TRUE(Load("<FORMULA_CURVE id=\"sq\" formula=\"x*x\"/><PARAM id=\"at\" max=\"10\" default=\"3\"/>"
                     "<CURVE_VALUE_PARAM id=\"v\" curve_id=\"sq\" x_param_id=\"at\"/>"
                     "<FORMULA_SURFACE id=\"prod\" formula=\"x*y\"/>"
                     "<SURFACE_VALUE_PARAM id=\"w\" surface_id=\"prod\" x_param_id=\"at\" y_param_id=\"at\"/>"));
    EXPECT_FLOAT_EQ(9.0f, Param("v")->GetValue());
    EXPECT_FLOAT_EQ(9.0f, Param("w")->GetValue());
    WritableParam("at")->SetValue(2.0f);
    EXPECT_FLOAT_EQ(4.0f, Param("v")->GetValue());
}

// ---------------------------------------------------------------------------------------------
// Links

TEST_F(SkinModelFactoryTest, ParamLinkAttributes)
{
    // a, b, d and e range from 0 to 10, and c from 0 to 100. With a = 2: L's formula doubles it,
    // so b = 4; N carries a's normalised position 0.2 onto c's range, giving 20; X is disabled, so
    // e stays 0.
    ASSERT_TRUE(Load("<PARAM id=\"a\" max=\"10\"/><PARAM id=\"b\" max=\"10\"/><PARAM id=\"c\" max=\"100\"/>"
                     "<PARAM id=\"d\" max=\"10\"/><PARAM id=\"e\" max=\"10\"/>"
                     "<PARAM_LINK id=\"L\" from=\"a\" to=\"b\" formula=\"x*2\" response_curve=\"log\"/>"
                     "<PARAM_LINK id=\"N\" from=\"a\" to=\"c\" normalized=\"true\"/>"
                     "<PARAM_LINK id=\"D\" from=\"a\" to=\"d\" mode=\"diff\"/>"
                     "<PARAM_LINK id=\"X\" from=\"a\" to=\"e\" enabled=\"false\"/>"));
    WritableParam("a")->SetValue(2.0f);
    EXPECT_FLOAT_EQ(4.0f, Param("b")->GetValue());
    EXPECT_FLOAT_EQ(20.0f, Param("c")->GetValue());
    EXPECT_FLOAT_EQ(0.0f, Param("e")->GetValue());
    // Links publish their settings as writable parameters under the link's id. D.mode reads 1,
    // with the text diff.
    ISkinParam* mode = WritableParam("D.mode");
    ASSERT_NE(nullptr, mode);
    EXPECT_FLOAT_EQ(1.0f, mode->GetValue());
    EXPECT_EQ("diff", Text(*mode));
    ISkinParam* enabled = WritableParam("X.enabled");
    ASSERT_NE(nullptr, enabled);
    EXPECT_EQ("disabled", Text(*enabled));
    // Enabling X through its parameter lets the next change of a through, so e follows to 3.
    enabled->SetValue(1.0f);
    WritableParam("a")->SetValue(3.0f);
    EXPECT_FLOAT_EQ(3.0f, Param("e")->GetValue());
    // L also publishes a writable reverse parameter.
    EXPECT_NE(nullptr, WritableParam("L.reverse"));
}

TEST_F(SkinModelFactoryTest, MissingLinkEndsNameTheMissingAttribute)
{
    // Each element lacks one end, paired with the attribute the message must name. CURVE_LINK,
    // which lacks both, reports to.
    struct Case
    {
        const char* element;
        const char* missing;
    } cases[] = {{"<PARAM_LINK from=\"a\"/>", "to"},
                 {"<CURVE_LINK/>", "to"},
                 {"<STRING_MULTI_LINK to=\"a\"/>", "from"}};
    for (const Case& c : cases)
    {
        // Each element is loaded alone, with a fresh log, model and factory. The expected message
        // starts with the model file's full path.
        log.Clear();
        model.Clear();
        factory.reset();
        EXPECT_FALSE(Load(c.element));
        EXPECT_TRUE(HasMessage(Core::IMessageLog::eError,
                               folder + "/model.model: invalid link, missing " + c.missing + " attribute."))
            << c.element;
    }
}

TEST_F(SkinModelFactoryTest, MultiLinksCombineTheirSources)
{
    // a, b and c hold 1, 2 and 3. Each target t0 to t4 combines them with one mux_function and
    // must read the listed value, 2 when none is given. &lt; is the XML escape of <.
    struct Case
    {
        const char* mux;
        float expected;
    } cases[] = {{"", 2.0f}, {"mux_function=\"max\"", 3.0f}, {"mux_function=\"-min\"", -1.0f},
                 {"mux_function=\"&lt;\"", 1.0f}, {"mux_function=\"=\"", 0.0f}};
    std::string body = "<PARAM id=\"a\" min=\"-10\" max=\"10\" default=\"1\"/>"
                       "<PARAM id=\"b\" max=\"10\" default=\"2\"/><PARAM id=\"c\" max=\"10\" default=\"3\"/>";
    for (int i = 0; i < 5; ++i)
        body += "<PARAM id=\"t" + std::to_string(i) + "\" min=\"-10\" max=\"10\"/><PARAM_MULTI_LINK from=\"a;b;c\" to=\"t" +
                std::to_string(i) + "\" " + cases[i].mux + "/>";
    // The strings are joined in list order with the separator. The constant curves 2 and 3 give 6
    // with * and 5 with times.
    body += "<STRING id=\"s1\" default=\"x\"/><STRING id=\"s2\" default=\"y\"/><STRING id=\"s3\" default=\"z\"/>"
            "<STRING id=\"joined\"/><STRING_MULTI_LINK from=\"s1;s2;s3\" to=\"joined\" separator=\", \"/>"
            "<CURVE id=\"k2\" y_default=\"2\"/><CURVE id=\"k3\" y_default=\"3\"/><CURVE id=\"prod\"/>"
            "<CURVE id=\"sum\"/><CURVE_MULTI_LINK from=\"k2;k3\" to=\"prod\" mux_function=\"*\"/>"
            "<CURVE_MULTI_LINK from=\"k2;k3\" to=\"sum\" mux_function=\"times\"/>";
    // On failure, the first entry of type 0 is printed to explain it.
    ASSERT_TRUE(Load(body)) << (Messages(0).empty() ? "" : Messages(0).front());
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(cases[i].expected, Param(("t" + std::to_string(i)).c_str())->GetValue()) << cases[i].mux;
    EXPECT_STREQ("x, y, z", Find<IConstSkinString>("joined")->GetValue());
    EXPECT_FLOAT_EQ(6.0f, Find<IConstSkinCurve>("prod")->GetValue().GetValue(0.0f));
    EXPECT_FLOAT_EQ(5.0f, Find<IConstSkinCurve>("sum")->GetValue().GetValue(0.0f));
}

// An id a list names past the first costs what an element naming it costs: a list is bounded by
// its attribute's length alone, and each id makes a connection, a reference or a message. Lists
// that fit in the elements left load; one past them refuses the load with the elements' message,
// in either pass.
TEST_F(SkinModelFactoryTest, EveryIdAListNamesIsTakenAsAnElement)
{
    // Repeats id count times, separated by semicolons: list("a", 3) gives a;a;a.
    const auto list = [](const char* id, int count) {
        std::string text = id;
        for (int i = 1; i < count; ++i)
            text += std::string(";") + id;
        return text;
    };
    // The objects the lists can name. a is persistent so that a pre-pass keeps it.
    const std::string objects = "<PARAM id=\"a\" persistent=\"true\"/><PARAM id=\"t\"/><STRING id=\"s\"/>"
                                "<STRING id=\"u\"/><CURVE id=\"k\"/><CURVE id=\"l\"/>";
    // Each case makes one element whose list holds n ids. For FOREACH, the collection c it names
    // is written just before it.
    const struct
    {
        const char* what;
        std::function<std::string(int)> element;
    } cases[] = {
        {"PARAM_MULTI_LINK", [&](int n) { return "<PARAM_MULTI_LINK from=\"" + list("a", n) + "\" to=\"t\"/>"; }},
        {"CURVE_MULTI_LINK", [&](int n) { return "<CURVE_MULTI_LINK from=\"k\" to=\"" + list("l", n) + "\"/>"; }},
        {"STRING_MULTI_LINK", [&](int n) { return "<STRING_MULTI_LINK from=\"" + list("s", n) + "\" to=\"u\"/>"; }},
        {"PERSISTENT_PARAMS", [&](int n) { return "<PERSISTENT_PARAMS param_ids=\"" + list("a", n) + "\"/>"; }},
        {"EXPOSED_OBJECTS", [&](int n) { return "<EXPOSED_OBJECTS object_ids=\"" + list("a", n) + "\"/>"; }},
        {"FOREACH", [&](int n) {
             return "<COLLECTION id=\"c\" count=\"1\"/><FOREACH id=\"f\" collection_id=\"" + list("c", n) +
                    "\"/>";
         }},
    };
    for (const auto& c : cases)
    {
        for (const bool prePass : {false, true})
        {
            // With the limit at 300 elements, 40 ids fit alongside the objects and the MODEL, and
            // 400 do not, whether the list names distinct ids or the same one again.
            for (const int ids : {40, 400})
            {
                SCOPED_TRACE(std::string(c.what) + (prePass ? " with a pre-pass, " : ", ") + std::to_string(ids));
                // Each round starts with a new factory, an empty model and log, and the limit set
                // again before the parse.
                factory.reset();
                model.Clear();
                log.Clear();
                parser.SetElementsLimit(300);
                const std::string path = Write(objects + c.element(ids));
                const bool loaded = Factory().Parse(path.c_str(), prePass);
                if (ids == 40)
                {
                    EXPECT_TRUE(loaded) << (Messages(0).empty() ? "" : Messages(0).front());
                    // The element itself, and one element for each id past the first.
                    EXPECT_LE(size_t(ids), parser.GetAccount()->GetUsed(Core::CLoadAccount::eElements));
                    continue;
                }
                // Past the limit the load fails, and exactly one error names the 300 elements,
                // however many ids are left after the limit is reached.
                EXPECT_FALSE(loaded);
                EXPECT_TRUE(HasMessage(0, "")) << "an error is reported";
                int told = 0;
                for (const std::string& error : Messages(0))
                    told += error.find("more than 300 elements") != std::string::npos;
                EXPECT_EQ(1, told);
            }
        }
    }
}

// A model file reads on an account of its own: its includes are paid each time they are read, and
// past the bytes it may read the file is refused with the one message naming them.
TEST_F(SkinModelFactoryTest, AModelFilesIncludesArePaidEachTimeTheyAreRead)
{
    // part.xml holds a DUMMY element of 10000 spaces, a little over 10000 bytes. Read twice it
    // costs a little over 20000, under the 25000 limit; read three times it passes the limit.
    std::ofstream(folder + "/part.xml") << "<DUMMY>" << std::string(10000, ' ') << "</DUMMY>";
    const std::string include = "<INCLUDE file=\"part.xml\"/>";
    parser.SetLimit(Core::CLoadAccount::eBytesRead, 25000);
    EXPECT_TRUE(Load(include + include)) << (Messages(0).empty() ? "" : Messages(0).front());
    // Both includes are counted, not the file once.
    EXPECT_LT(size_t(20000), parser.GetAccount()->GetUsed(Core::CLoadAccount::eBytesRead));

    log.Clear();
    factory.reset();
    model.Clear();
    // The parser keeps its 25000 byte limit across the reset. The third read is refused with
    // exactly one message naming part.xml and the limit.
    EXPECT_FALSE(Load(include + include + include));
    int told = 0;
    for (const std::string& error : Messages(0))
        told += error.find("part.xml: the skin reads more than 25000 bytes from its files") != std::string::npos;
    EXPECT_EQ(1, told);
}

TEST_F(SkinModelFactoryTest, OtherSingleLinksAndConnections)
{
    // The last connection names the read-only formula parameter ro, which is an error, so the load
    // returns false. The checks below show that the other links were still made.
    EXPECT_FALSE(Load("<PARAM id=\"a\" max=\"10\" default=\"4\"/><PARAM id=\"b\" max=\"10\"/>"
                      "<STRING id=\"shown\"/><STRING id=\"copy\"/><CURVE id=\"c1\" y_default=\"7\"/><CURVE id=\"c2\"/>"
                      "<PARAM_TO_STRING_LINK from=\"a\" to=\"shown\" value_format=\".2\" content=\"{value}\"/>"
                      "<STRING_LINK from=\"shown\" to=\"copy\"/><CURVE_LINK from=\"c1\" to=\"c2\"/>"
                      "<PARAM_CONNECTION id=\"K\" id1=\"a\" id2=\"b\"/>"
                      "<FORMULA_PARAM id=\"ro\" formula=\"1\"/><PARAM_CONNECTION id1=\"a\" id2=\"ro\"/>"));
    // The .2 value_format writes a's 4 with two decimals into shown, and the string link copies it
    // to copy.
    EXPECT_STREQ("4.00", Find<IConstSkinString>("shown")->GetValue());
    EXPECT_STREQ("4.00", Find<IConstSkinString>("copy")->GetValue());
    EXPECT_FLOAT_EQ(7.0f, Find<IConstSkinCurve>("c2")->GetValue().GetValue(1.0f));
    // A change of b reaches a through the connection K.
    WritableParam("b")->SetValue(6.0f);
    EXPECT_FLOAT_EQ(6.0f, Param("a")->GetValue());
    // The error names ro as a wrong type for a connection end.
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "ro: Unknown parameter identifier (wrong object type)."));
    EXPECT_NE(nullptr, WritableParam("K.mode"));
}

// Cases: .1 and 1x are accepted, while d and the empty string log a warning and fall back to the
// default format.
TEST_F(SkinModelFactoryTest, ValueFormatsAreCheckedByTheirFirstCharacter)
{
    struct Case
    {
        const char* format;
        bool accepted;
    } cases[] = {{".1", true}, {"1x", true}, {"d", false}, {"", false}};
    for (const Case& c : cases)
    {
        log.Clear();
        // ReadValueFormat is called directly, on a fresh converter and a single attribute; no file
        // is parsed.
        DataModel::Objects::CParamValueToText converter;
        Containers::CNamedAttributes attributes;
        attributes.SetValue("value_format", c.format);
        Factory().ReadValueFormat(converter, attributes);
        // The warning quotes the format after a comma. It must appear exactly when the format is
        // not accepted.
        EXPECT_EQ(!c.accepted, HasMessage(Core::IMessageLog::eWarning, std::string(", '") + c.format +
                                                                        "' : Invalid value format. Using default."))
            << c.format;
    }
}

// ---------------------------------------------------------------------------------------------
// Time-based objects

TEST_F(SkinModelFactoryTest, AnimatorsAndRecordersRunOnTheModelsClock)
{
    // level and glide range from 0 to 1. anim drives level over 100 ms in 25 ms steps. history
    // records level every 40 ms over 1000 ms but starts paused. waterfall records history, and al
    // moves glide towards level over 200 ms.
    ASSERT_TRUE(Load("<PARAM id=\"level\" max=\"1\"/><PARAM id=\"glide\" max=\"1\"/>"
                     "<PARAM_ANIMATOR id=\"anim\" param_id=\"level\" duration_ms=\"100\" refresh_time_ms=\"25\"/>"
                     "<CURVE_FROM_PARAM_OVER_TIME id=\"history\" param_id=\"level\" duration_ms=\"1000\" "
                     "refresh_time_ms=\"40\" paused=\"true\"/>"
                     "<SURFACE_FROM_CURVE_OVER_TIME id=\"waterfall\" curve_id=\"history\"/>"
                     "<PARAM_ANIMATED_LINK id=\"al\" from=\"level\" to=\"glide\" duration_ms=\"200\"/>"));
    ISkinParam* animator = WritableParam("anim");
    ASSERT_NE(nullptr, animator);
    animator->SetValue(1.0f);
    // Halfway through the 100 ms, level reads 0.5. After 110 ms in all it has reached 1.
    timer.Advance(50);
    EXPECT_NEAR(0.5f, Param("level")->GetValue(), 1e-5f);
    timer.Advance(60);
    EXPECT_FLOAT_EQ(1.0f, Param("level")->GetValue());
    // By 360 ms the 200 ms animated link has brought glide to level's 1.
    timer.Advance(250);
    EXPECT_FLOAT_EQ(1.0f, Param("glide")->GetValue());

    // A recorder publishes its refresh time as a writable parameter in ms, up to 1000000, and its
    // paused flag with the texts paused and running.
    ISkinParam* refresh = WritableParam("history.refresh_time_ms");
    ASSERT_NE(nullptr, refresh);
    EXPECT_FLOAT_EQ(40.0f, refresh->GetValue());
    EXPECT_STREQ("ms", refresh->GetInfo().GetUnit());
    EXPECT_FLOAT_EQ(1000000.0f, refresh->GetInfo().GetMax());
    ISkinParam* paused = WritableParam("history.paused");
    ASSERT_NE(nullptr, paused);
    EXPECT_EQ("paused", Text(*paused));
    paused->SetValue(0.0f);
    EXPECT_EQ("running", Text(*paused));
    EXPECT_NE(nullptr, Find<IConstSkinSurface>("waterfall"));
}

namespace {

// That many CURVE_FROM_PARAM_OVER_TIMEs of the longest history a recorder keeps, over one PARAM.
std::string LongestRecorders(size_t count)
{
    // duration_ms 2000000000 with refresh_time_ms 1 asks for the longest history. The recorders
    // all read the same level PARAM and are named h0, h1 and so on.
    std::string body = "<PARAM id=\"level\" max=\"1\"/>";
    for (size_t i = 0; i < count; ++i)
        body += "<CURVE_FROM_PARAM_OVER_TIME id=\"h" + std::to_string(i) +
                "\" param_id=\"level\" duration_ms=\"2000000000\" refresh_time_ms=\"1\"/>";
    return body;
}

// A valid curve formula of about that many bytes: sums of 64 x in parentheses, added up so that
// the tree stays within the compiler's depth bound.
std::string LongFormula(size_t bytes)
{
    // Each group is 130 bytes: a parenthesis, x, 63 more +x, a closing parenthesis and +. Groups
    // are added while one more plus the final 1 still fits, so LongFormula(4000) holds 30 groups
    // and the 1: 3901 bytes.
    std::string group = "(x";
    for (int i = 0; i < 63; ++i)
        group += "+x";
    group += ")+";
    std::string sum;
    while (sum.size() + group.size() + 1 <= bytes)
        sum += group;
    return sum + "1";
}

}  // namespace

// A history is charged at its full length when it is made, whatever it has recorded: the account
// holds the longest histories of 64 recorders, and a 65th refuses the load with one message.
TEST_F(SkinModelFactoryTest, HistoriesAreChargedTheirFullLengthWhenMade)
{
    using DataModel::Objects::CCurveFromParamOverTime;
    // A full history is kMaxPointsCount points of two floats. fit is how many full histories the
    // default history budget holds, and the assertion pins it to 64.
    const size_t longest = size_t(CCurveFromParamOverTime::kMaxPointsCount) * 2 * sizeof(float);
    const size_t fit = Core::CLoadAccount::kDefaultLimits[Core::CLoadAccount::eHistoryBytes] / longest;
    ASSERT_EQ(64u, fit);
    ASSERT_TRUE(Load(LongestRecorders(fit))) << Messages(Core::IMessageLog::eError).size();
    // 64 full histories use exactly 64 times the longest, right after the load.
    EXPECT_EQ(fit * longest, parser.GetAccount()->GetUsed(Core::CLoadAccount::eHistoryBytes));
    // Nothing has been recorded yet, so h63 holds no points, yet its full length is already
    // charged.
    EXPECT_EQ(0, dynamic_cast<const Math::CSweptValues&>(Find<IConstSkinCurve>("h63")->GetValue()).GetPointsCount());

    factory.reset();
    model.Clear();
    log.Clear();
    // With 65 recorders, the 65th is refused with one message naming the budget, followed by the
    // fatal parse error: two errors in all.
    EXPECT_FALSE(Load(LongestRecorders(fit + 1)));
    const std::vector<std::string> errors = Messages(Core::IMessageLog::eError);
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ("CURVE_FROM_PARAM_OVER_TIME: the skin makes more than 33554432 bytes of histories over time (slots "
              "at their full length, copies as they are recorded); the rest is skipped",
              errors[0]);
    EXPECT_EQ("Fatal error: model parsing failed", errors[1]);
}

// A surface history is charged its slots at the load, 12 bytes each, whatever its source: the
// copies they come to hold are charged as they are recorded, by what each holds. The longest
// surface over a 4 KB formula loads (it used to be refused for the copies it might hold).
TEST_F(SkinModelFactoryTest, SurfaceHistoriesAreChargedTheirSlotsAtTheLoad)
{
    // A source formula of 3901 bytes.
    const std::string formula = LongFormula(4000);
    const std::string longest = "duration_ms=\"2000000000\" refresh_time_ms=\"1\"";
    struct SCase
    {
        std::string attributes;
        std::string sourceElement;
        size_t slots;
    };
    // With no duration or refresh attributes, a surface history has 64 slots. With the longest
    // ones it has 65536, whether its source is a plain CURVE or a formula curve.
    const SCase cases[] = {
        {"", "<FORMULA_CURVE id=\"c\" formula=\"" + formula + "\"/>", 64},
        {longest, "<CURVE id=\"c\"/>", 65536},
        {longest, "<FORMULA_CURVE id=\"c\" formula=\"" + formula + "\"/>", 65536},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.attributes + c.sourceElement.substr(0, 20));
        factory.reset();
        model.Clear();
        log.Clear();
        ASSERT_TRUE(Load("<SURFACE_FROM_CURVE_OVER_TIME id=\"s\" curve_id=\"c\" " + c.attributes + "/>" + c.sourceElement));
        // Each slot costs a pointer and a float, 12 bytes on a 64-bit build, so 65536 slots come
        // to 786432 bytes. The equality shows that the source's formula adds nothing to this
        // account.
        EXPECT_EQ(c.slots * (sizeof(void*) + sizeof(float)),
                  parser.GetAccount()->GetUsed(Core::CLoadAccount::eHistoryBytes));
    }
}

// Recorders of collection items give their histories back when the items go: a collection of
// recorders shrunk and grown again is not charged twice, and an empty one holds nothing.
TEST_F(SkinModelFactoryTest, CollectionsOfRecordersAreNotChargedTwice)
{
    // Eight items, each holding a longest recorder and a surface over it.
    ASSERT_TRUE(Load("<PARAM id=\"level\" max=\"1\"/><COLLECTION id=\"c\" count=\"8\">"
                     "<CURVE_FROM_PARAM_OVER_TIME id=\"$item_id$.h\" param_id=\"level\" duration_ms=\"2000000000\" "
                     "refresh_time_ms=\"1\"/><SURFACE_FROM_CURVE_OVER_TIME id=\"$item_id$.s\" "
                     "curve_id=\"$item_id$.h\"/></COLLECTION>"));
    DataModel::ICollection* collection = Find<DataModel::ICollection>("c");
    ASSERT_NE(nullptr, collection);
    const Core::CLoadAccountPtr account = parser.GetAccount();
    const size_t histories = account->GetUsed(Core::CLoadAccount::eHistoryBytes);
    const size_t memory = account->GetUsed(Core::CLoadAccount::eMemory);
    // At least eight full histories of 65536 points of two floats each: 4194304 bytes, before the
    // surfaces' slots.
    EXPECT_GE(histories, 8u * 65536 * 2 * sizeof(float));
    for (int round = 0; round < 6; ++round)
    {
        // Even rounds shrink to 0, where the history account must read 0, and odd rounds shrink to
        // 3. Every round grows back to 8 and must find both accounts exactly as they were after
        // the load.
        collection->SetCount(round % 2 == 0 ? 0 : 3);
        if (round % 2 == 0)
        {
            EXPECT_EQ(0u, account->GetUsed(Core::CLoadAccount::eHistoryBytes));
        }
        collection->SetCount(8);
        ASSERT_NE(nullptr, Find<IConstSkinSurface>("c[7].s")) << round;
        ASSERT_EQ(histories, account->GetUsed(Core::CLoadAccount::eHistoryBytes)) << round;
        ASSERT_EQ(memory, account->GetUsed(Core::CLoadAccount::eMemory)) << round;
    }
    // No round ever reached the account's limit.
    EXPECT_FALSE(account->IsSpent());
}

TEST_F(SkinModelFactoryTest, AnAnimatorNeedsBothIds)
{
    // An empty param_id is refused at creation, and no animator is published.
    EXPECT_FALSE(Load("<PARAM_ANIMATOR id=\"anim\" param_id=\"\"/>"));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "Cannot create parameter animator, id field is empty."));
    EXPECT_EQ(nullptr, Param("anim"));
}

// ---------------------------------------------------------------------------------------------
// Actions

class OpenUrlTest : public SkinModelFactoryTest
{
protected:
    // Records each argument list the platform would spawn instead of running a process, and
    // returns 0 for it.
    void SetUp() override
    {
        SkinModelFactoryTest::SetUp();
        PlatformSetSpawnRecorder([this](const std::vector<std::string>& argv) {
            spawned.push_back(argv);
            return 0;
        });
    }
    void TearDown() override
    {
        // The recorder is removed before the base TearDown, since it captures this and writes to
        // spawned.
        PlatformSetSpawnRecorder(nullptr);
        SkinModelFactoryTest::TearDown();
    }
    // Precondition: id names a published action, since the result of Find is used directly.
    void Run(const char* id) { Find<DataModel::Objects::IConstAction>(id)->Execute(); }

    std::vector<std::vector<std::string>> spawned;
};

TEST_F(OpenUrlTest, OnlyWebAndMailAddressesAreOpened)
{
    // site is a literal address whose &amp; is the XML escape of &, and file is a file address.
    // edited reads the address string, which is changed between runs: a mail address, then a path,
    // then an address with an upper-case scheme.
    ASSERT_TRUE(Load("<FUNCTION_INVOKE_ACTION id=\"site\" function=\"OpenUrl\" arg_url=\"'https://example.com/?a=1&amp;b=2'\"/>"
                     "<FUNCTION_INVOKE_ACTION id=\"file\" function=\"OpenUrl\" arg_url=\"'file:///etc/passwd'\"/>"
                     "<STRING id=\"address\" default=\"mailto:someone@example.com\"/>"
                     "<FUNCTION_INVOKE_ACTION id=\"edited\" function=\"OpenUrl\" arg_url=\"address\"/>"));
    Run("site");
    Run("file");
    Run("edited");
    Find<ISkinString>("address")->SetValue("/usr/bin/xterm");
    Run("edited");
    Find<ISkinString>("address")->SetValue("HTTP://example.org");
    Run("edited");
    // Only the three allowed addresses were spawned, in run order, each as the opener command
    // followed by the address.
    EXPECT_EQ((std::vector<std::vector<std::string>>{{"xdg-open", "https://example.com/?a=1&b=2"},
                                                      {"xdg-open", "mailto:someone@example.com"},
                                                      {"xdg-open", "HTTP://example.org"}}),
              spawned);
    // Refused addresses log an error naming the address instead of spawning.
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "'file:///etc/passwd' : not opened"));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "'/usr/bin/xterm' : not opened"));
}

TEST_F(OpenUrlTest, AddressChecks)
{
    // Allowed: http, https and mailto, with the scheme in any case and something after it.
    for (const char* good : {"http://a", "https://a/b", "mailto:x@y", "HTTPS://A"})
        EXPECT_TRUE(COpenUrlFunctionWrapperCommand::IsAllowedAddress(good)) << good;
    // Refused: empty, a scheme with nothing after it, other schemes, a leading dash or space, and
    // an embedded newline.
    for (const char* bad : {"", "http:", "ftp://a", "javascript:alert(1)", "-x", "file:/a", "https://a\nb",
                            " https://a"})
        EXPECT_FALSE(COpenUrlFunctionWrapperCommand::IsAllowedAddress(bad)) << bad;
}

TEST_F(OpenUrlTest, LiteralsAndErrors)
{
    // empty is a quoted empty literal and loads. A lone quote is read as an identifier that does
    // not exist. nofile lacks arg_url, and nofunction lacks function; these last three fail the
    // load.
    EXPECT_FALSE(Load("<FUNCTION_INVOKE_ACTION id=\"empty\" function=\"OpenUrl\" arg_url=\"''\"/>"
                      "<FUNCTION_INVOKE_ACTION id=\"quote\" function=\"OpenUrl\" arg_url=\"'\"/>"
                      "<FUNCTION_INVOKE_ACTION id=\"nofile\" function=\"OpenUrl\"/>"
                      "<FUNCTION_INVOKE_ACTION id=\"nofunction\" arg_url=\"'x'\"/>"));
    // Running the action with an empty address spawns nothing.
    Run("empty");
    EXPECT_TRUE(spawned.empty());
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "': Unknown identifier (object does not exist)."));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "Cannot create action, 'file_name' field is empty."));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "Cannot create action, 'function' field is empty."));
}

// ---------------------------------------------------------------------------------------------
// Collections

TEST_F(SkinModelFactoryTest, CollectionCountsAreClampedToTheirBounds)
{
    // Each count must end between min_count and max_count, and max wins when they cross: 3 with
    // min 7 and max 5 gives 5. With no bounds, a count over kMaxCount is held to it.
    struct Case
    {
        const char* attributes;
        int count;
    } cases[] = {{"count=\"10\" min_count=\"2\" max_count=\"5\"", 5},
                 {"count=\"1\" min_count=\"2\" max_count=\"5\"", 2},
                 {"count=\"3\" min_count=\"7\" max_count=\"5\"", 5},
                 {"count=\"3\"", 3},
                 {"count=\"100000\"", CSkinCollection::kMaxCount}};
    std::string body;
    for (int i = 0; i < 5; ++i)
        body += "<COLLECTION id=\"c" + std::to_string(i) + "\" " + cases[i].attributes + "/>";
    // Even empty items take an element each: c4's 4096 are more than the load's account, which
    // refuses the load; the counts are clamped all the same.
    EXPECT_FALSE(Load(body));
    // The element limit refuses the load, yet every collection was created with its clamped count.
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "COLLECTION: the skin has more than 2000 elements"));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cases[i].count, Find<DataModel::ICollection>(("c" + std::to_string(i)).c_str())->GetCount())
            << cases[i].attributes;
    // The clamp of c4's count is also reported, with the asked count and the bound.
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "c4: collection count 100000 is more than the 4096 items"));
    // A linked count beyond the bound is capped as well.
    Find<DataModel::ICollection>("c3")->SetCount(1 << 30);
    EXPECT_EQ(CSkinCollection::kMaxCount, Find<DataModel::ICollection>("c3")->GetCount());
    // A negative count is held to zero.
    Find<DataModel::ICollection>("c3")->SetCount(-4);
    EXPECT_EQ(0, Find<DataModel::ICollection>("c3")->GetCount());
}

TEST_F(SkinModelFactoryTest, CollectionItemsAreNamedAndFollowTheCount)
{
    // Loaded with a pre-pass. gain is persistent and so is built in each item; hidden is
    // referenced by nothing and is not. The link from master drives the collection's count
    // parameter, whose max comes from max_count 8.
    const bool loaded = LoadReferenced("<COLLECTION id=\"bands\" item_name=\"band\" count=\"3\" max_count=\"8\">"
                               "<PARAM id=\"$band$.gain\" max=\"10\" persistent=\"true\"/>"
                               "<PARAM id=\"$band$.hidden\"/></COLLECTION>"
                               "<PARAM id=\"master\" max=\"10\"/>"
                               "<PARAM_LINK from=\"master\" to=\"bands.count\" trigger_condition=\"modify\"/>");
    ASSERT_TRUE(loaded) << (Messages(0).empty() ? "" : Messages(0).front());
    DataModel::ICollection* bands = Find<DataModel::ICollection>("bands");
    ASSERT_NE(nullptr, bands);
    EXPECT_EQ(3, bands->GetCount());
    for (const char* id : {"bands[0].gain", "bands[1].gain", "bands[2].gain"})
        EXPECT_NE(nullptr, Param(id)) << id;
    EXPECT_EQ(nullptr, Param("bands[0].hidden"));
    // Persistent item objects are also in the persistent dictionary, and they leave it when their
    // item goes.
    EXPECT_NE(nullptr, model.GetPersistentObjects().Find("bands[2].gain"));
    ISkinParam* count = WritableParam("bands.count");
    ASSERT_NE(nullptr, count);
    EXPECT_FLOAT_EQ(8.0f, count->GetInfo().GetMax());
    // master = 5 sets the count to 5 through the link, creating items 3 and 4. Setting the count
    // parameter to 1 directly then removes items 1 to 4.
    WritableParam("master")->SetValue(5.0f);
    EXPECT_EQ(5, bands->GetCount());
    EXPECT_NE(nullptr, Param("bands[4].gain"));
    count->SetValue(1.0f);
    EXPECT_EQ(1, bands->GetCount());
    EXPECT_NE(nullptr, Param("bands[0].gain"));
    EXPECT_EQ(nullptr, Param("bands[1].gain"));
    EXPECT_EQ(nullptr, model.GetPersistentObjects().Find("bands[2].gain"));
}

TEST_F(SkinModelFactoryTest, ForEachFollowsItsSources)
{
    // A has 4 items and B has 2, so both has 2. Each both[i].sum is the max of A[i].v and B[i].v.
    ASSERT_TRUE(Load("<COLLECTION id=\"A\" count=\"4\"><PARAM id=\"$item_id$.v\" max=\"9\"/></COLLECTION>"
                     "<COLLECTION id=\"B\" count=\"2\"><PARAM id=\"$item_id$.v\" max=\"9\"/></COLLECTION>"
                     "<FOREACH id=\"both\" collection_id=\"A;B\" item_name=\"it\">"
                     "<PARAM id=\"$it$.sum\" max=\"99\"/>"
                     "<PARAM_MULTI_LINK from=\"$A_it$.v;$B_it$.v\" to=\"$it$.sum\" mux_function=\"max\"/>"
                     "</FOREACH>"));
    const DataModel::IConstCollection* both = Find<DataModel::IConstCollection>("both");
    ASSERT_NE(nullptr, both);
    EXPECT_EQ(2, both->GetCount());
    // A FOREACH's count cannot be set; it is not found as ICollection.
    EXPECT_EQ(nullptr, Find<DataModel::ICollection>("both"));
    WritableParam("A[1].v")->SetValue(7.0f);
    EXPECT_FLOAT_EQ(7.0f, Param("both[1].sum")->GetValue());
    // Growing B to 3 grows both to 3, since A still has 4.
    Find<DataModel::ICollection>("B")->SetCount(3);
    EXPECT_EQ(3, both->GetCount());
    EXPECT_NE(nullptr, Param("both[2].sum"));
    // An empty source empties the FOREACH, and its count parameter reads 0.
    Find<DataModel::ICollection>("A")->SetCount(0);
    EXPECT_EQ(0, both->GetCount());
    EXPECT_EQ(nullptr, Param("both[0].sum"));
    EXPECT_FLOAT_EQ(0.0f, Param("both.count")->GetValue());
}

// A growth that memory cuts short anywhere, in the collection's items or in what follows it (a
// FOREACH), is undone whole or kept whole: the two agree on the count. With memory back, the same
// growth again makes every item and its links, however many shortages came before.
TEST_F(SkinModelFactoryTest, AGrowthCutShortByMemoryLeavesTheCountAndItsFollowersTogether)
{
    // A starts with 1 item and B with 4, so both starts with 1.
    ASSERT_TRUE(Load("<COLLECTION id=\"A\" count=\"1\"><PARAM id=\"$item_id$.v\" max=\"9\"/></COLLECTION>"
                     "<COLLECTION id=\"B\" count=\"4\"><PARAM id=\"$item_id$.v\" max=\"9\"/></COLLECTION>"
                     "<FOREACH id=\"both\" collection_id=\"A;B\" item_name=\"it\">"
                     "<PARAM id=\"$it$.sum\" max=\"99\"/>"
                     "<PARAM_MULTI_LINK from=\"$A_it$.v;$B_it$.v\" to=\"$it$.sum\" mux_function=\"max\"/>"
                     "</FOREACH>"));
    DataModel::ICollection* a = Find<DataModel::ICollection>("A");
    const DataModel::IConstCollection* both = Find<DataModel::IConstCollection>("both");
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, both);
    bool reached = true;
    // nth picks which allocation fails while A grows to 3, counting from 1. The loop stops at the
    // first nth the growth finishes before reaching, so each allocation point in the growth is
    // tried once; 100000 bounds the search.
    for (std::size_t nth = 1; reached && nth < 100000; ++nth)
    {
        {
            // The failure is scoped, so it is disarmed before the checks below allocate.
            Quarn::Testing::CAllocationFailure failure(nth);
            // SetCount may or may not let the bad_alloc out; either way the state is checked
            // afterwards.
            try
            {
                a->SetCount(3);
            }
            catch (const std::bad_alloc&)
            {
            }
            reached = failure.HasFailed();
        }
        // The growth is whole or undone: A has 1 or 3 items, and both agrees with it.
        EXPECT_TRUE(a->GetCount() == 1 || a->GetCount() == 3) << nth << ": " << a->GetCount();
        EXPECT_EQ(a->GetCount(), both->GetCount()) << nth;
        // Back to 1, then an ordinary growth to 3 must build every item and the FOREACH's link, so
        // no earlier shortage left anything behind.
        a->SetCount(1);
        a->SetCount(3);
        ASSERT_EQ(3, both->GetCount()) << nth;
        ASSERT_NE(nullptr, WritableParam("A[2].v")) << nth;
        ASSERT_NE(nullptr, Param("both[2].sum")) << nth;
        WritableParam("A[2].v")->SetValue(5.0f);
        EXPECT_FLOAT_EQ(5.0f, Param("both[2].sum")->GetValue()) << nth;
        a->SetCount(1);
    }
    // Ending because reached turned false shows the growth completed within the bound, after every
    // earlier failing point had been covered.
    EXPECT_FALSE(reached);
}

TEST_F(SkinModelFactoryTest, TheForEachPrePassSeesPatterns)
{
    // PreParse alone, with no Parse. The FOREACH body's patterns go into the reference registry,
    // so any index of A, B and F matches; F's own id is not referenced by this.
    ASSERT_TRUE(Factory().PreParse(Write("<FOREACH id=\"F\" collection_id=\"A;B\" item_name=\"it\">"
                                         "<PARAM_LINK from=\"$A_it$.x\" to=\"$it$.y\"/>"
                                         "<PARAM_LINK from=\"$B_it$.x\" to=\"$it$.z\"/></FOREACH>")
                                       .c_str()));
    ISkinModelExposure& registry = *model.GetReferenceRegistry();
    EXPECT_TRUE(registry.IsReferenced("A[3].x"));
    EXPECT_TRUE(registry.IsReferenced("B[0].x"));
    EXPECT_TRUE(registry.IsReferenced("F[2].y"));
    EXPECT_FALSE(registry.IsReferenced("F"));
}

TEST_F(SkinModelFactoryTest, AnItemsDuplicateIdIsRefusedAndLeavesTheEnclosingObjectAlone)
{
    // The item's PARAM reuses the top-level id shared, so its add is refused and shared keeps max
    // 5 and value 5.
    ASSERT_TRUE(Load("<PARAM id=\"shared\" max=\"5\" default=\"5\"/>"
                     "<COLLECTION id=\"c\" count=\"1\"><PARAM id=\"shared\"/></COLLECTION>"));
    EXPECT_FLOAT_EQ(5.0f, Param("shared")->GetValue());
    // Removing the item must not remove or change the top-level object that has its id.
    Find<DataModel::ICollection>("c")->SetCount(0);
    ASSERT_NE(nullptr, Param("shared"));
    EXPECT_FLOAT_EQ(5.0f, Param("shared")->GetValue());
}

TEST_F(SkinModelFactoryTest, LinksToAnItemsObjectsLetGoOfThemBeforeTheItemGoes)
{
    // master drives bands[1] and bands[0], bands[2] drives meter, and probe reads the item curve
    // curves[0].c at x = master.
    ASSERT_TRUE(Load("<COLLECTION id=\"bands\" item_name=\"band\" count=\"3\">"
                     "<PARAM id=\"$band$.gain\" max=\"10\"/></COLLECTION>"
                     "<PARAM id=\"master\" max=\"10\"/>"
                     "<PARAM id=\"meter\" max=\"10\"/>"
                     "<PARAM_LINK from=\"master\" to=\"bands[1].gain\"/>"
                     "<PARAM_LINK from=\"bands[2].gain\" to=\"meter\"/>"
                     "<PARAM_LINK from=\"master\" to=\"bands[0].gain\"/>"
                     "<CURVE id=\"shape\"/>"
                     "<COLLECTION id=\"curves\" count=\"1\"><CURVE id=\"$item_id$.c\"/></COLLECTION>"
                     "<CURVE_VALUE_PARAM id=\"probe\" curve_id=\"curves[0].c\" x_param_id=\"master\"/>"));
    WritableParam("master")->SetValue(4.0f);
    EXPECT_FLOAT_EQ(4.0f, Param("bands[1].gain")->GetValue());
    WritableParam("bands[2].gain")->SetValue(7.0f);
    EXPECT_FLOAT_EQ(7.0f, Param("meter")->GetValue());

    // Items 1 and 2 go: the links that reached them are disconnected, the others go on.
    Find<DataModel::ICollection>("bands")->SetCount(1);
    // master now reaches only bands[0], and meter keeps the 7 it had from the removed bands[2].
    WritableParam("master")->SetValue(6.0f);
    EXPECT_FLOAT_EQ(6.0f, Param("bands[0].gain")->GetValue());
    EXPECT_FLOAT_EQ(7.0f, Param("meter")->GetValue());
    // A new item under the same id is not linked again.
    Find<DataModel::ICollection>("bands")->SetCount(3);
    WritableParam("master")->SetValue(2.0f);
    // The new bands[1] ignores master and stays at 0, and the new bands[2] no longer drives meter.
    EXPECT_FLOAT_EQ(0.0f, Param("bands[1].gain")->GetValue());
    WritableParam("bands[2].gain")->SetValue(9.0f);
    EXPECT_FLOAT_EQ(7.0f, Param("meter")->GetValue());

    // A value parameter reading an item's curve lets go of it as well.
    Find<DataModel::ICollection>("curves")->SetCount(0);
    // With curves empty, probe reads 0 after master changes.
    WritableParam("master")->SetValue(3.0f);
    EXPECT_FLOAT_EQ(0.0f, Param("probe")->GetValue());
}

// Nested counts multiply: a collection's items, with the items of the collections in their
// bodies, are weighed against what the model has left before the first of them is built.
TEST_F(SkinModelFactoryTest, NestedCollectionCountsAreWeighedBeforeAnyItemIsBuilt)
{
    // Builds counts.size() nested collections. The outermost has id c, each inner one is named
    // from the enclosing item name, and the innermost body is one STRING. Two counts give c with
    // item name i0, holding $i0$.c with item name i1, which holds the STRING $i1$.c.
    const auto nested = [](const std::vector<std::string>& counts) {
        std::string open, close;
        std::string item = "c";
        for (size_t i = 0; i < counts.size(); ++i)
        {
            open += "<COLLECTION id=\"" + item + "\" item_name=\"i" + std::to_string(i) + "\" " + counts[i] + ">";
            close = "</COLLECTION>" + close;
            item = "$i" + std::to_string(i) + "$.c";
        }
        return open + "<STRING id=\"" + item + "\"/>" + close;
    };
    struct SCase
    {
        int bound;
        std::vector<std::string> counts;
        int items;  // built; -1 when refused (none built)
        const char* message;
    };
    // An outer item counts itself plus everything its body makes. {4, 24} asks 4 × (1 + 24) = 100,
    // which fits a bound of 100; {4, 25} asks 4 × 26 = 104 and is refused whole. {2, 3, 15} gives
    // 1 + 15 = 16 per inner item and 1 + 3 × 16 = 49 per middle one: 98 in all. Three 64s give 64
    // × 4161 = 266304.
    const SCase cases[] = {
        // 64 + 4096 + 262144 items.
        {CSkinModel::kMaxCollectionItems, {"count=\"64\"", "count=\"64\"", "count=\"64\""}, -1,
         "A collection of 64 items making 4161 items each asks for 266304 items, more than the 16384 left of the "
         "16384 a skin can hold; none of them is made."},
        {CSkinModel::kMaxCollectionItems, {"count=\"4096\"", "count=\"4096\""}, -1, "asks for 16781312 items"},
        {100, {"count=\"4\"", "count=\"24\""}, 100, nullptr},
        {100, {"count=\"4\"", "count=\"25\""}, -1, "A collection of 4 items making 26 items each asks for 104"},
        {100, {"count=\"2\"", "count=\"3\"", "count=\"15\""}, 98, nullptr},
        {100, {"count=\"2\"", "count=\"3\"", "count=\"16\""}, -1, "asks for 104 items"},
        // The inner count as its element reads it: held to its bounds, at most 4096.
        {100, {"count=\"4\"", "count=\"1\" min_count=\"25\""}, -1, "asks for 104 items"},
        {100, {"count=\"4\"", "count=\"90\" max_count=\"24\""}, 100, nullptr},
        {100, {"count=\"1\"", "count=\"-3\"", "count=\"4096\""}, 1, nullptr},
        {100, {"count=\"1\"", "count=\"99999\""}, -1, "A collection of 1 items making 4097 items each"},
    };
    // Inner counts are read with their bounds: min_count 25 raises 1 to 25, and max_count 24
    // lowers 90. -3 is held to 0, so only the outer item is made, and 99999 is held to 4096, so 1
    // + 4096 = 4097.
    for (const SCase& c : cases)
    {
        const std::string skin = nested(c.counts);
        SCOPED_TRACE(skin);
        factory.reset();
        model.Clear();
        log.Clear();
        // The bound is set before the load; it is what the refusal messages compare against.
        model.SetMaxCollectionItems(c.bound);
        Load(skin);
        const std::vector<std::string> errors = Messages(Core::IMessageLog::eError);
        // When refused, no item is built at all, not even the outer ones, and the last error names
        // the request. When accepted, exactly the counted items exist and no error is logged.
        if (c.items < 0)
        {
            EXPECT_EQ(0, model.GetCollectionItemsCount());
            EXPECT_EQ(nullptr, Find<DataModel::ICollection>("c[0].c"));
            ASSERT_FALSE(errors.empty());
            EXPECT_NE(std::string::npos, errors.back().find(c.message)) << errors.back();
        }
        else
        {
            EXPECT_EQ(c.items, model.GetCollectionItemsCount());
            EXPECT_TRUE(errors.empty()) << errors.front();
        }
    }
}

// Whatever a body's counts let through (a FOREACH follows counts known only when it is built),
// no model holds more items than its bound.
TEST_F(SkinModelFactoryTest, NestedCollectionsMakeNoMoreItemsThanTheModelsBound)
{
    // The model's default bound is 16384 items; the test lowers it to 8.
    EXPECT_EQ(16384, model.GetMaxCollectionItems());
    model.SetMaxCollectionItems(8);
    ASSERT_TRUE(Load("<COLLECTION id=\"src\" count=\"2\"/>"
                     "<COLLECTION id=\"outer\" item_name=\"o\" count=\"3\">"
                     "<FOREACH id=\"$o$.each\" collection_id=\"src\"><STRING id=\"$item_id$.s\"/></FOREACH>"
                     "</COLLECTION>"));
    EXPECT_EQ(8, model.GetCollectionItemsCount());
    const std::vector<std::string> errors = Messages(Core::IMessageLog::eError);
    ASSERT_EQ(1u, errors.size());
    // One error is logged, and the load still succeeds.
    EXPECT_EQ("Collections make more than the 8 items a skin can hold; the items past it are left empty.", errors[0]);
    // src's two items, then outer[0] and outer[1] with two each; outer[2] is left empty.
    EXPECT_EQ(3, Find<DataModel::ICollection>("outer")->GetCount());
    EXPECT_NE(nullptr, Find<IConstSkinString>("outer[1].each[1].s"));
    EXPECT_EQ(nullptr, Find<DataModel::IConstCollection>("outer[2].each"));
    // Items that go make room again.
    Find<DataModel::ICollection>("outer")->SetCount(0);
    // Removing outer's items frees their 6 slots, leaving src's 2. One outer item again takes 3,
    // giving 5, and is built in full.
    EXPECT_EQ(2, model.GetCollectionItemsCount());
    Find<DataModel::ICollection>("outer")->SetCount(1);
    EXPECT_EQ(5, model.GetCollectionItemsCount());
    EXPECT_NE(nullptr, Find<IConstSkinString>("outer[0].each[1].s"));
}

// A model file's load has one account, shared by the collection items it makes: the same
// persistent PARAMs, flat or spread over items, open up to the account's last element (each item
// costing one more, and its replayed REPEAT its own two) and are refused one element past it.
TEST_F(SkinModelFactoryTest, FlatAndSpreadOverCollectionItemsTheSameModelIsRefusedAtTheSameSize)
{
    // The default account, scaled down so that every row stays quick.
    const int limit = 300;
    // Set on the parser before any factory exists, so every load in the loop uses it.
    parser.SetElementsLimit(limit);
    struct SLayout
    {
        int items;    // 0: flat, in one REPEAT
        int perItem;  // PARAMs each item (or the REPEAT) makes
    };
    // Layouts that each use most of the 300 elements: flat 290 PARAMs, one item of 290, 4 of 70,
    // 16 of 15 and 64 of 1.
    const SLayout layouts[] = {{0, 290}, {1, 290}, {4, 70}, {16, 15}, {64, 1}};
    for (const SLayout& layout : layouts)
    {
        const std::string params = "<REPEAT count=\"" + std::to_string(layout.perItem) +
                                   "\"><PARAM id=\"$item_id$.p$index$\" persistent=\"true\"/></REPEAT>";
        // MODEL, then (flat) the VARIABLE, the REPEAT and its PARAM as read, or the COLLECTION and
        // its recorded body once, each item adding itself, the REPEAT and the PARAM it records.
        std::string body;
        int elements = 1;
        if (layout.items == 0)
        {
            body = "<VARIABLE id=\"item_id\" value=\"flat\"/>" + params;
            // Flat: MODEL, the VARIABLE, the REPEAT and its PARAM as read, then the perItem PARAMs
            // made. For 290 that is 1 + 1 + 2 + 290 = 294.
            elements += 1 + 2 + layout.perItem;
        }
        else
        {
            body = "<COLLECTION id=\"c\" count=\"" + std::to_string(layout.items) + "\">" + params + "</COLLECTION>";
            // For 4 items of 70: MODEL 1, COLLECTION 1, its recorded body 2, then 4 × (3 + 70) =
            // 292, giving 296.
            elements += 1 + 2 + layout.items * (3 + layout.perItem);
        }
        ASSERT_LE(elements, limit);
        std::string filler;
        // Persistent filler PARAMs bring the count to exactly the limit; for the 4 × 70 layout
        // that is 4 of them.
        for (int i = elements; i < limit; ++i)
            filler += "<PARAM id=\"f" + std::to_string(i) + "\" persistent=\"true\"/>";
        // Every persistent PARAM made: the layout's own plus the filler, so 4 × 70 + 4 = 284 for
        // that layout.
        const int paramsMade = (layout.items == 0 ? 1 : layout.items) * layout.perItem + (limit - elements);
        for (bool onePast : {false, true})
        {
            SCOPED_TRACE(std::to_string(layout.items) + " items of " + std::to_string(layout.perItem) +
                         (onePast ? ", one element past the account" : ", the whole account"));
            factory.reset();
            model.Clear();
            log.Clear();
            // With a pre-pass, only persistent and referenced objects are built. The extra
            // persistent PARAM is one element past the account.
            const bool loaded =
                LoadReferenced(body + filler + (onePast ? "<PARAM id=\"last\" persistent=\"true\"/>" : ""));
            const std::vector<std::string> errors = Messages(Core::IMessageLog::eError);
            if (!onePast)
            {
                EXPECT_TRUE(loaded) << (errors.empty() ? "" : errors.front());
                // Every persistent PARAM was built, as counted by the persistent dictionary.
                EXPECT_EQ(paramsMade, dynamic_cast<CDynamicObjectsDictionary&>(model.GetPersistentObjects()).GetCount());
                continue;
            }
            EXPECT_FALSE(loaded);
            int told = 0;
            for (const std::string& error : errors)
                told += error.find("more than " + std::to_string(limit) + " elements") != std::string::npos;
            EXPECT_EQ(1, told) << (errors.empty() ? "" : errors.front());
        }
    }
}

// What an item took is given back when it goes: a collection shrunk and grown again, as often
// as a user likes, is not charged twice; only a growth past the account is refused, for good.
TEST_F(SkinModelFactoryTest, CollectionItemsGiveBackWhatTheyTookWhenTheyGo)
{
    // With a limit of 300 and 164 used by the load, 136 elements are left: room for 17 more items
    // of 8.
    parser.SetElementsLimit(300);
    ASSERT_TRUE(Load("<COLLECTION id=\"c\" count=\"20\"><REPEAT count=\"5\">"
                     "<PARAM id=\"$item_id$.p$index$\" persistent=\"true\"/></REPEAT></COLLECTION>"));
    DataModel::ICollection* collection = Find<DataModel::ICollection>("c");
    ASSERT_NE(nullptr, collection);
    const Core::CLoadAccountPtr account = parser.GetAccount();
    // MODEL, COLLECTION and its body, then 20 items of 8 elements.
    const size_t used = account->GetUsed(Core::CLoadAccount::eElements);
    // MODEL 1, COLLECTION 1 and its recorded REPEAT and PARAM 2, then 20 items of 8 (the item, its
    // REPEAT, its recorded PARAM and its 5 PARAMs): 1 + 1 + 2 + 160 = 164.
    EXPECT_EQ(164u, used);
    for (int round = 0; round < 12; ++round)
    {
        // Every third round shrinks to 0 and the others to 7. After growing back to 20, the
        // account must read what the load left, so the removed items returned what they took.
        collection->SetCount(round % 3 == 0 ? 0 : 7);
        collection->SetCount(20);
        ASSERT_NE(nullptr, Param("c[19].p4")) << round;
        ASSERT_EQ(used, account->GetUsed(Core::CLoadAccount::eElements)) << round;
    }
    EXPECT_EQ(20, model.GetCollectionItemsCount());
    // 40 items of 8 elements do not fit in the account: the items past it are left empty.
    collection->SetCount(40);
    EXPECT_EQ(40, collection->GetCount());
    EXPECT_TRUE(account->IsSpent());
    EXPECT_LT(model.GetCollectionItemsCount(), 40);
    EXPECT_EQ(nullptr, Param("c[39].p0"));
    EXPECT_NE(nullptr, Param("c[19].p4"));
    // Once spent, the account stays spent. After shrinking to 10 and growing to 20, items 10 to 19
    // are left empty, while items kept through the shrink remain.
    collection->SetCount(10);
    collection->SetCount(20);
    EXPECT_EQ(nullptr, Param("c[15].p0"));
    EXPECT_NE(nullptr, Param("c[9].p0"));
}

// Adding one object of an item to the collection's model runs out of memory.
class CExhaustingAdd : public Core::TIArgCommand<ISkinDynamicObjectsDictionary::Entry&>
{
public:
    // Listener for the model's added event. It throws bad_alloc when the entry with the given id
    // is added and does nothing for any other.
    explicit CExhaustingAdd(const char* id) : id(id) {}
    void Execute(ISkinDynamicObjectsDictionary::Entry& entry) override
    {
        if (id == entry.id)
            throw std::bad_alloc();
    }

private:
    std::string id;
};

// Memory running out while an item is built refuses the load with one message; the half-built
// item goes without allocating, and the model is whole for the next load.
TEST_F(SkinModelFactoryTest, RunningOutOfMemoryWhileAnItemIsBuiltRefusesTheLoad)
{
    const std::string nested = "<COLLECTION id=\"$o$.c\" count=\"3\"><PARAM id=\"$item_id$.p\" persistent=\"true\"/>"
                               "<PARAM id=\"$item_id$.q\" persistent=\"true\"/></COLLECTION>";
    // Each case names the object whose add fails: c[3].q, in the fourth of eight items and
    // followed by a top-level PARAM, or o[2].c[1].q, two items deep.
    const struct
    {
        const char* where;
        std::string body;
        const char* exhausting;
    } cases[] = {
        {"in an item", "<COLLECTION id=\"c\" count=\"8\"><PARAM id=\"$item_id$.p\" persistent=\"true\"/>"
                       "<PARAM id=\"$item_id$.q\" persistent=\"true\"/></COLLECTION><PARAM id=\"after\"/>",
         "c[3].q"},
        {"in a nested item", "<COLLECTION id=\"o\" count=\"4\" item_name=\"o\">" + nested + "</COLLECTION>",
         "o[2].c[1].q"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.where);
        factory.reset();
        model.Clear();
        log.Clear();
        CExhaustingAdd exhausting(c.exhausting);
        // Listening on the added event makes the throw happen while an item is being built. The
        // listener is removed before the next case.
        model.GetObjects().GetAddedEvent().AddListener(&exhausting);
        EXPECT_FALSE(Load(c.body));
        const std::vector<std::string> errors = Messages(Core::IMessageLog::eError);
        int told = 0;
        for (const std::string& error : errors)
            told += error == "Out of memory";
        // The shortage is reported exactly once, as Out of memory.
        EXPECT_EQ(1, told) << (errors.empty() ? "" : errors.front());
        // The failing object is not left published.
        EXPECT_EQ(nullptr, model.GetObjects().Find(c.exhausting));
        model.GetObjects().GetAddedEvent().RemoveListener(&exhausting);
    }
    // A fresh load of the first body, with no listener, builds all 8 items, so the failures left
    // nothing behind.
    factory.reset();
    model.Clear();
    log.Clear();
    ASSERT_TRUE(Load(cases[0].body));
    EXPECT_NE(nullptr, Param("c[7].q"));
    EXPECT_EQ(8, model.GetCollectionItemsCount());
}

TEST_F(SkinModelFactoryTest, CollectionErrors)
{
    // A COLLECTION without an id, a FOREACH without collection_id, a FOREACH naming a missing
    // collection, and a COLLECTION with an empty id. The bodies of the refused ones, x and y, are
    // never built.
    EXPECT_FALSE(Load("<COLLECTION count=\"2\"><PARAM id=\"x\"/></COLLECTION>"
                      "<FOREACH id=\"f\"><PARAM id=\"y\"/></FOREACH>"
                      "<FOREACH collection_id=\"nothing\"/>"
                      "<COLLECTION id=\"\" count=\"2\"/>"));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "Cannot create collection, id field is empty."));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError,
                           "Cannot create \"foreach\" collection, collection_id field is empty."));
    EXPECT_TRUE(HasMessage(Core::IMessageLog::eError, "nothing: Unknown identifier (object does not exist)."));
    EXPECT_EQ(nullptr, Param("x"));
    EXPECT_EQ(nullptr, Param("y"));
}

// ---------------------------------------------------------------------------------------------
// Everything together

TEST_F(SkinModelFactoryTest, AModelUsingEveryElementLoads)
{
    // Every element kind in one model. p is 2, so q follows it to 2 and fparam reads p + 1 = 3.
    // fcurve is x × p, so cv at x = p reads 2 × 2 = 4. Links such as the CURVE_LINK from fcurve
    // name objects written later in the file, and linking resolves them.
    const std::string body =
        "<PARAM id=\"p\" max=\"10\" default=\"2\"/><PARAM id=\"q\" max=\"10\"/><PARAM id=\"r\" max=\"10\"/>"
        "<PARAM id=\"s\" max=\"10\"/><PARAM id=\"t\" max=\"10\"/>"
        "<STRING id=\"text\"/><STRING id=\"text2\"/><STRING id=\"url\" default=\"https://example.com\"/>"
        "<CURVE id=\"curve\"/><CURVE id=\"curve2\"/>"
        "<PARAM_LINK from=\"p\" to=\"q\"/><PARAM_TO_STRING_LINK from=\"p\" to=\"text\"/>"
        "<PARAM_MULTI_LINK from=\"p;q\" to=\"r\"/><PARAM_CONNECTION id1=\"r\" id2=\"s\"/>"
        "<CURVE_LINK from=\"fcurve\" to=\"curve\"/><CURVE_MULTI_LINK from=\"fcurve;curve\" to=\"curve2\"/>"
        "<STRING_LINK from=\"text\" to=\"text2\"/><STRING_MULTI_LINK from=\"text;text2\" to=\"text2\"/>"
        "<PARAM_ANIMATED_LINK from=\"p\" to=\"t\"/>"
        "<FORMULA_PARAM id=\"fparam\" formula=\"p+1\"/><FORMULA_CURVE id=\"fcurve\" formula=\"x*p\"/>"
        "<FORMULA_SURFACE id=\"fsurface\" formula=\"x+y\"/>"
        "<PARAM_ANIMATOR id=\"anim\" param_id=\"p\"/>"
        "<CURVE_FROM_PARAM_OVER_TIME id=\"hist\" param_id=\"p\"/>"
        "<CURVE_VALUE_PARAM id=\"cv\" curve_id=\"fcurve\" x_param_id=\"p\"/>"
        "<SURFACE_FROM_CURVE_OVER_TIME id=\"fall\" curve_id=\"fcurve\"/>"
        "<SURFACE_VALUE_PARAM id=\"sv\" surface_id=\"fsurface\" x_param_id=\"p\" y_param_id=\"q\"/>"
        "<FUNCTION_INVOKE_ACTION id=\"open\" function=\"OpenUrl\" arg_url=\"url\"/>"
        "<PERSISTENT_PARAMS param_ids=\"p\"/><PERSISTENT_OBJECTS object_ids=\"text\"/>"
        "<EXPOSED_OBJECTS object_ids=\"fparam\"/>"
        "<COLLECTION id=\"col\" count=\"2\"><PARAM id=\"$item_id$.v\"/></COLLECTION>"
        "<FOREACH id=\"each\" collection_id=\"col\"><PARAM id=\"$item_id$.w\"/></FOREACH>";
    ASSERT_TRUE(Load(body)) << (Messages(0).empty() ? "" : Messages(0).front());
    EXPECT_FLOAT_EQ(2.0f, Param("q")->GetValue());
    EXPECT_FLOAT_EQ(3.0f, Param("fparam")->GetValue());
    EXPECT_FLOAT_EQ(4.0f, Param("cv")->GetValue());
    EXPECT_NE(nullptr, Param("each[1].w"));
    EXPECT_NE(nullptr, model.GetExposedObjects().Find("fparam"));
    EXPECT_NE(nullptr, model.GetPersistentObjects().Find("text"));
    // The captured state holds one parameter state: p is the only PARAM made persistent, and the
    // other persistent object is a string.
    CSkinModel::CState state;
    model.CaptureState(state);
    EXPECT_EQ(1u, state.GetParamStates().size());
}

}  // namespace
