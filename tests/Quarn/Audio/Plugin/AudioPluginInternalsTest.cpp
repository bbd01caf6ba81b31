/*
 * Tests the plugin internals built around a filter: construction under failing allocations, the
 * host parameter list with a bypass placed first, the record handed to the editor, the XML state
 * document, MIDI lists kept per instance or taken from the global ones, undo and redo, and the
 * module's shared configuration. Write and Read carry a state through an element-layout XML
 * document whose root is named Preset. Most tests build the internals through CInstance over the
 * fixture's Config(), which all fixture tests share, so a test that changes a global setting
 * restores it before it ends.
 */
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "InternalsTestSupport.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/System/MTEventProvider.h"

namespace {

using namespace Quarn::Audio::Plugin;
using PluginTests::CCountingCommand;
using PluginTests::CInstance;
using PluginTests::CStereoTrilune;
using PluginTests::CTestEditor;
using PluginsFilters::CTrilune;
using Quarn::Serialization::CXmlDataObject;

// Put in front of the hand-written XML bodies given to Read, so each of them loads as a complete
// document.
const char declaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n";

// Serializes the internals into a fresh Preset document and returns its text, or an empty string
// when SaveToString leaves the pointer null.
std::string Write(const CAudioPluginInternalsBase& internals)
{
    CXmlDataObject document("Preset", Quarn::Serialization::XmlLayoutElements);
    internals.Serialize(document);
    char* text = nullptr;
    document.SaveToString(text);
    // Owns the buffer from SaveToString, so delete[] frees it on return even if building the
    // string throws.
    std::unique_ptr<char[]> owned(text);
    return text != nullptr ? std::string(text) : std::string();
}

// ASSERT_TRUE returns only from this helper when the text does not parse, and the failure message
// shows the text; a document that parses must then also deserialize.
void Read(CAudioPluginInternalsBase& internals, const std::string& text)
{
    CXmlDataObject document("Preset", Quarn::Serialization::XmlLayoutElements);
    ASSERT_TRUE(document.LoadFromBuffer(text.c_str(), int(text.size()))) << text;
    EXPECT_TRUE(internals.DeSerialize(document));
}

// A value inside the parameter's range, away from its default.
float OtherValue(const Quarn::DataModel::Objects::IConstParamInfo& info, int salt)
{
    const float low = info.GetMin();
    const float high = info.GetMax();
    // salt % 3 picks a quarter, a half or three quarters of the range; with min 0, max 10 and salt
    // 4 this gives 0 + 10 * (0.25 + 0.5 * 1 / 2) = 5.
    float value = low + (high - low) * (0.25f + 0.5f * float(salt % 3) / 2.0f);
    // Boolean and other non-float parameters take whole numbers only; for a 0..1 boolean with salt
    // 0, 0.25 rounds to 0.
    if (info.GetType() != Quarn::DataModel::Objects::eParamTypeFloat)
        value = std::round(value);
    // If the result is still the default, an end of the range is used instead (low if it is
    // already high), so the value always differs from the default.
    if (value == info.GetDefault())
        value = value == high ? low : high;
    return value;
}

// Pairs gtest's fixture with CInternalsFixture, which supplies the Config() that every instance in
// these tests is built over.
class AudioPluginInternalsTest : public ::testing::Test, public PluginTests::CInternalsFixture
{};

// An instance that cannot be made for want of memory frees the DSP object and the editor it was
// given, and leaves no listener on the module's shared settings.
TEST_F(AudioPluginInternalsTest, AnInstanceThatRunsOutOfMemoryWhileMadeFreesWhatItWasGiven)
{
    CAudioPluginDefaultSettings& defaults = Config().GetDefaultSettings();
    // Sums the listeners on the four change events of the shared defaults; an instance that is
    // fully built adds one listener to each.
    auto listeners = [&] {
        int count = 0;
        for (Quarn::Core::IEventProvider* event :
             {&defaults.GetInputCCSettingsChangedEvent(), &defaults.GetOutputCCSettingsChangedEvent(),
              &defaults.GetAutomationSettingsChangedEvent(), &defaults.GetOutputRefreshRateChangedEvent()})
            count += dynamic_cast<Quarn::System::CMTEventProvider&>(*event).GetListenerCount();
        return count;
    };
    const int before = listeners();
    // The body runs once for each failing allocation in turn, up to 20000, and `failing` reports
    // through `.threw` whether the wrapped code threw.
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
        [&](std::size_t nth, auto failing) {
            bool deleted = false;
            std::unique_ptr<CTrilune> filter(new CTrilune);
            std::unique_ptr<CTestEditor> editor(new CTestEditor(&deleted));
            std::unique_ptr<CAudioPluginInternalsBase> internals;
            // As the adapter does: the instance's memory is allocated before the arguments are
            // taken, and from its construction on both are its own.
            const bool threw = failing([&] {
                // The new-expression allocates the instance before the arguments are evaluated, so
                // when that allocation fails both unique_ptrs still hold their objects.
                internals.reset(
                    new CAudioPluginInternalsBase(filter.release(), 50.0, editor.release(), nullptr, &Config()));
            }).threw;
            // The editor is deleted only if construction threw after release() had already handed
            // it over; if the allocation itself failed, the unique_ptr still holds the editor and
            // it is still alive.
            EXPECT_EQ(threw && editor == nullptr, deleted) << nth;
            // A construction that throws must take back every listener it added, and one that
            // succeeds adds exactly four.
            EXPECT_EQ(threw ? before : before + 4, listeners()) << nth;
            // Whether the editor is freed by the internals or by its own unique_ptr, it ends up
            // deleted and no listener is left behind.
            internals.reset();
            editor.reset();
            EXPECT_TRUE(deleted) << nth;
            EXPECT_EQ(before, listeners()) << nth;
        },
        20000));
}

TEST_F(AudioPluginInternalsTest, DescribesTheEqualizerWithTheBypassFirst)
{
    const Quarn::DataModel::Objects::CProductInfo product("Trilune", "1.0", "(c)", "");
    // No editor is given, but a product info is, and the internals must report that one instead of
    // the filter's.
    CAudioPluginInternalsBase internals(new CTrilune, 50.0, nullptr, &product, &Config());
    const auto& inputs = internals.GetInputParamInfos();
    // 36 host inputs: the bypass plus the filter's 35.
    ASSERT_EQ(inputs.GetCount(), 36);
    EXPECT_STREQ(inputs.Get(0).GetName(), "Bypass");
    EXPECT_EQ(inputs.Get(0).GetType(), Quarn::DataModel::Objects::eParamTypeBoolean);
    EXPECT_EQ(inputs.Get(0).GetMax(), 1.0f);
    char* text = nullptr;
    inputs.Get(0).GetValueToText().ValueToText(1.0f, text);
    std::unique_ptr<char[]> owned(text);
    EXPECT_STREQ(text, "On");
    // The host list refers to the filter's own info objects (the same address, not a copy),
    // shifted by one place for the bypass.
    EXPECT_EQ(&inputs.Get(1), &internals.GetFilter()->GetInputParamInfos().Get(0));

    CMIDIController& controller = internals.GetMIDIController();
    // Input CC settings match the 36 host inputs; there are three output and three automation
    // settings.
    EXPECT_EQ(controller.GetInputCCSettings().GetCount(), 36);
    EXPECT_EQ(controller.GetOutputCCSettings().GetCount(), 3);
    EXPECT_EQ(controller.GetAutomationSettings().GetCount(), 3);
    // The global defaults: CC i for input i, CC 1.. on channel 1 for the outputs, no automation.
    EXPECT_EQ(controller.GetInputCCSettings().Get(35).GetNumber(), 35);
    EXPECT_EQ(controller.GetOutputCCSettings().Get(0).GetNumber(), 1);
    EXPECT_EQ(controller.GetOutputCCSettings().Get(0).GetChannel(), 1);
    EXPECT_FALSE(controller.GetAutomationSettings().Get(0).IsEnabled());
    // Nine output curves for the mono filter, and twice as many, 18, for the stereo one.
    EXPECT_EQ(internals.GetOutputCurves().GetCount(), 9);
    EXPECT_EQ(internals.GetOutputStrings().GetCount(), 0);
    EXPECT_STREQ(internals.GetProductInfo()->GetName(), "Trilune");
    EXPECT_STREQ(internals.GetProgramName(), "User");

    CAudioPluginInternalsBase stereo(new CStereoTrilune, 50.0, nullptr, nullptr, &Config());
    EXPECT_EQ(stereo.GetInputParamInfos().GetCount(), 36);
    EXPECT_EQ(stereo.GetOutputCurves().GetCount(), 18);
    // With no product info given, the filter's own product info is reported.
    EXPECT_EQ(stereo.GetProductInfo(), &stereo.GetFilter()->GetProductInfo());
}

TEST_F(AudioPluginInternalsTest, HandsTheConnectionsToTheEditor)
{
    bool deleted = false;
    CTestEditor* editor = new CTestEditor(&deleted);
    {
        // Building the instance connects the editor, which keeps the connections record in its
        // `connections` field.
        CInstance instance(Config(), new CTrilune, editor);
        ASSERT_EQ(editor->connections, &instance.internals->GetConnections());
        const IPluginGUIConnections& record = *editor->connections;
        EXPECT_EQ(record.GetInputParams(), instance.inputs.get());
        EXPECT_EQ(record.GetOutputParams(), instance.outputs.get());
        EXPECT_EQ(record.GetInputParams()->Get(0).GetInfo().GetMax(), 1.0f);
        EXPECT_EQ(record.GetOutputCurves()->GetCount(), 9);
        EXPECT_EQ(record.GetOutputStrings()->GetCount(), 0);
        EXPECT_EQ(record.GetPluginState(), instance.internals.get());
        EXPECT_EQ(record.GetHistoryManager(), &instance.internals->GetHistoryManager());
        EXPECT_EQ(record.GetMIDIController(), &instance.internals->GetMIDIController());
        EXPECT_EQ(record.GetDefaultSettings(), &Config().GetDefaultSettings());
        EXPECT_EQ(record.GetMIDIInputDefault(), &instance.internals->GetMIDIInputDefault());
        EXPECT_EQ(record.GetAutomationOutputDefault(), &instance.internals->GetAutomationOutputDefault());
        EXPECT_EQ(record.GetPresets()->GetCount(), 1);
        EXPECT_EQ(record.GetDataPaths(), &Config().GetDataPaths());
        EXPECT_NE(record.GetProcessInfo(), nullptr);
        EXPECT_NE(record.GetProductInfo(), nullptr);
        EXPECT_EQ(record.GetModel(), &instance.internals->GetPluginModel());

        // Disconnecting clears the editor's pointer, and ConnectGUI sets it again; neither of them
        // deletes the editor.
        instance.internals->DisconnectGUI();
        EXPECT_EQ(editor->connections, nullptr);
        instance.internals->ConnectGUI(instance.inputs.get(), instance.outputs.get());
        EXPECT_FALSE(deleted);
    }
    // The instance deletes its editor when it leaves scope.
    EXPECT_TRUE(deleted);

    // Without an editor the record is still filled.
    CInstance bare(Config(), new CTrilune, nullptr);
    EXPECT_EQ(bare.internals->GetConnections().GetInputParams(), bare.inputs.get());
}

TEST_F(AudioPluginInternalsTest, WritesTheStateDocumentInItsOrder)
{
    CInstance instance(Config(), new CTrilune, new CTestEditor);
    // Moves the last input (file index 34) away from its default before writing.
    instance.inputs->Set(35, OtherValue(instance.inputs->Get(35).GetInfo(), 1));
    const std::string text = Write(*instance.internals);
    const char* keys[] = {"<Preset>",           "<version>2</version>",
                          "<progName>User</progName>", "<bypass>0</bypass>",
                          "<inputParams>",      "<paramCount>35</paramCount>",
                          "<param0>",           "<param34>",
                          "</inputParams>",     "<MIDIInputDefault>1</MIDIInputDefault>",
                          "<MIDIOutputDefault>1</MIDIOutputDefault>", "<GUI>",
                          "<useDefault>1</useDefault>", "</GUI>",
                          "<model", "<AutomationOutputDefault>1</AutomationOutputDefault>",
                          "</Preset>"};
    // Each key is searched from where the previous one was found, so the test fails if any entry
    // is missing or out of order.
    size_t position = 0;
    for (const char* key : keys)
    {
        const size_t found = text.find(key, position);
        ASSERT_NE(found, std::string::npos) << key << " in " << text;
        position = found;
    }
    // The file indexes only the filter's 35 parameters (0 to 34), because the bypass is written
    // separately, so no param35 exists.
    EXPECT_EQ(text.find("<param35>"), std::string::npos);
    // While all three default flags are on, no MIDI or automation setting list is written.
    EXPECT_EQ(text.find("Settings>"), std::string::npos) << "lists written while following the global ones";
}

TEST_F(AudioPluginInternalsTest, StateRoundTripsThroughTheDocument)
{
    CTestEditor* editor = new CTestEditor;
    CInstance source(Config(), new CTrilune, editor);
    // Every filter input gets a value away from its default, and the bypass is switched on, so the
    // round trip checks real values.
    for (int i = 1; i < 36; ++i)
        source.inputs->Set(i, OtherValue(source.inputs->Get(i).GetInfo(), i));
    source.inputs->Set(0, 1.0f);
    source.internals->SetProgramName("Bright vocal");
    editor->useDefault = false;
    CAudioPluginInternalsBase& s = *source.internals;
    // Turning off the three default flags makes the instance write its own lists, which carry the
    // changed settings below.
    s.GetMIDIInputDefault().SetValue(false);
    s.GetMIDIOutputDefault().SetValue(false);
    s.GetAutomationOutputDefault().SetValue(false);
    s.GetMIDIController().GetInputCCSettings().Get(7).SetEnabled(true);
    s.GetMIDIController().GetInputCCSettings().Get(7).SetCurve(11);
    s.GetMIDIController().GetOutputCCSettings().Get(2).SetNumber(90);
    s.GetMIDIController().GetAutomationSettings().Get(1).SetEnabled(true);
    const std::string text = Write(s);

    CTestEditor* otherEditor = new CTestEditor;
    CInstance target(Config(), new CTrilune, otherEditor);
    Read(*target.internals, text);
    CAudioPluginInternalsBase& t = *target.internals;
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(target.inputs->Value(i), source.inputs->Value(i)) << i;
    EXPECT_STREQ(t.GetProgramName(), "Bright vocal");
    EXPECT_FALSE(otherEditor->useDefault);
    EXPECT_FALSE(t.GetMIDIInputDefault().GetValue());
    EXPECT_FALSE(t.GetMIDIOutputDefault().GetValue());
    EXPECT_FALSE(t.GetAutomationOutputDefault().GetValue());
    EXPECT_TRUE(t.GetMIDIController().GetInputCCSettings().Get(7).IsEnabled());
    EXPECT_EQ(t.GetMIDIController().GetInputCCSettings().Get(7).GetCurve(), 11);
    EXPECT_EQ(t.GetMIDIController().GetOutputCCSettings().Get(2).GetNumber(), 90);
    EXPECT_TRUE(t.GetMIDIController().GetAutomationSettings().Get(1).IsEnabled());
    // Writing the restored state again must give the same text, byte for byte.
    EXPECT_EQ(Write(t), text);

    // Following the global lists again: the own lists are replaced by the global ones.
    CCountingCommand flagChanged;
    t.GetMIDIInputDefault().GetValueChangedEvent().AddListener(flagChanged);
    // A document with only a version resets the flags to true, and this fires the input flag's
    // change event exactly once.
    Read(t, std::string(declaration) + "<Preset><version>2</version></Preset>");
    EXPECT_EQ(flagChanged.count, 1);
    // The listener is removed before flagChanged goes out of scope.
    t.GetMIDIInputDefault().GetValueChangedEvent().RemoveListener(&flagChanged);
    EXPECT_FALSE(t.GetMIDIController().GetInputCCSettings().Get(7).IsEnabled());
    // 3 is the global default for output setting 2 (outputs take CC 1, 2, 3), so the own value 90
    // has been dropped.
    EXPECT_EQ(t.GetMIDIController().GetOutputCCSettings().Get(2).GetNumber(), 3);
    EXPECT_FALSE(t.GetMIDIController().GetAutomationSettings().Get(1).IsEnabled());
}

// XML that holds nothing of a state but perhaps a program name is refused and changes nothing,
// in whatever data stream it comes; the version alone is a state, of defaults.
TEST_F(AudioPluginInternalsTest, DocumentsWithNothingOfAStateAreRefusedAndAVersionOnlyOneRestoresTheDefaults)
{
    CTestEditor* editor = new CTestEditor;
    CInstance instance(Config(), new CTrilune, editor);
    for (int i = 0; i < 36; ++i)
        instance.inputs->Set(i, OtherValue(instance.inputs->Get(i).GetInfo(), i));
    instance.internals->GetMIDIOutputDefault().SetValue(false);
    instance.internals->SetProgramName("Mine");
    editor->useDefault = false;
    const std::string before = Write(*instance.internals);
    // An empty Preset, a program name only, an unrelated HTML document, and entries named with the
    // wrong case ("Version", "gui") all count as holding no state.
    const char* const texts[] = {
        "<Preset />",
        "<Preset><progName>Other</progName></Preset>",
        "<html><head><title>x</title></head><body><p>state</p></body></html>",
        "<Preset><Version>2</Version><gui /><progName>Other</progName></Preset>",
    };
    for (const char* text : texts)
    {
        CXmlDataObject document("Preset", Quarn::Serialization::XmlLayoutElements);
        ASSERT_TRUE(document.LoadFromBuffer(text, int(std::strlen(text)))) << text;
        EXPECT_FALSE(instance.internals->DeSerialize(document)) << text;
        // A refused document leaves the written state unchanged and does not make the editor read
        // anything.
        EXPECT_EQ(Write(*instance.internals), before) << text;
        EXPECT_EQ(editor->reads, 0) << text;
    }
    // An empty in-memory data object is refused in the same way.
    const Quarn::Serialization::CMemDataObject empty;
    EXPECT_FALSE(instance.internals->DeSerialize(empty));
    EXPECT_EQ(Write(*instance.internals), before);

    // A version alone restores every default: the program name becomes "Default", the inputs and
    // flags are reset, and the editor reads once.
    Read(*instance.internals, std::string(declaration) + "<Preset><version>2</version></Preset>");
    EXPECT_STREQ(instance.internals->GetProgramName(), "Default");
    for (int i = 0; i < 36; ++i)
        EXPECT_EQ(instance.inputs->Value(i), instance.inputs->Get(i).GetInfo().GetDefault()) << i;
    EXPECT_TRUE(instance.internals->GetMIDIOutputDefault().GetValue());
    EXPECT_TRUE(editor->useDefault);
    EXPECT_EQ(editor->reads, 1);

    // Any other entry of a state is enough too.
    Read(*instance.internals, std::string(declaration) + "<Preset><progName>Other</progName><GUI /></Preset>");
    EXPECT_STREQ(instance.internals->GetProgramName(), "Other");
    EXPECT_EQ(editor->reads, 2);
}

TEST_F(AudioPluginInternalsTest, DamagedDocumentsAreReadAsFarAsTheyAreSound)
{
    struct SCase
    {
        const char* name;
        const char* body;    // inside <Preset>, after <version>2</version>
        int param;           // host input parameter to check
        // The host index is the file index plus one, since host input 0 is the bypass; for
        // example, param3 is checked at host input 4.
        const char* expect;  // "default", "min", "max" or "kept"
    } cases[] = {
        {"text for a number", "<inputParams><paramCount>35</paramCount><param3>loud</param3></inputParams>", 4,
         "default"},
        {"not a number", "<inputParams><paramCount>35</paramCount><param3>nan</param3></inputParams>", 4, "default"},
        {"far above", "<inputParams><paramCount>35</paramCount><param34>1e30</param34></inputParams>", 35, "max"},
        {"far below", "<inputParams><paramCount>35</paramCount><param34>-1e30</param34></inputParams>", 35, "min"},
        {"infinite", "<inputParams><paramCount>35</paramCount><param34>-inf</param34></inputParams>", 35, "default"},
        {"huge count", "<inputParams><paramCount>2147483647</paramCount><param7>-1e9</param7></inputParams>", 8,
         "min"},
        {"no count", "<inputParams><param7>-1e9</param7></inputParams>", 8, "default"},
        {"bypass above", "<bypass>7</bypass>", 0, "max"},
        {"bypass text", "<bypass>on</bypass>", 0, "min"},
        {"inputParams as text", "<inputParams>35</inputParams>", 8, "default"},
    };
    for (const SCase& c : cases)
    {
        // Every input is moved off its default first, so "default" in a case shows that the reset
        // from the version entry was not overwritten.
        CInstance instance(Config(), new CTrilune, nullptr);
        for (int i = 0; i < 36; ++i)
            instance.inputs->Set(i, OtherValue(instance.inputs->Get(i).GetInfo(), i));
        Read(*instance.internals,
             std::string(declaration) + "<Preset><version>2</version>" + c.body + "</Preset>");
        const auto& info = instance.inputs->Get(c.param).GetInfo();
        const std::string expect = c.expect;
        // Picks the expected value: "1e30" is clamped to the maximum, "-1e9" to the minimum, and
        // text, NaN and -inf leave the default that the version reset put in place.
        const float expected = expect == "default" ? info.GetDefault() : expect == "min" ? info.GetMin() : info.GetMax();
        EXPECT_EQ(instance.inputs->Value(c.param), expected) << c.name;
        for (int i = 1; i < 36; ++i)
        {
            const float value = instance.inputs->Value(i);
            EXPECT_TRUE(value >= info.GetMin() || i != c.param) << c.name;
            // No input may end up as NaN, whatever the damaged entry was.
            EXPECT_FALSE(std::isnan(value)) << c.name << " #" << i;
        }
    }
}

TEST_F(AudioPluginInternalsTest, OwnListsAreReadOverTheGlobalOnes)
{
    CInstance instance(Config(), new CTrilune, nullptr);
    CAudioPluginInternalsBase& internals = *instance.internals;
    const std::string setting0 = "<setting0><channel>9</channel><version>1</version><number>64</number>"
                                 "<enabled>1</enabled><curve>Exp</curve><min>0</min><max>1</max></setting0>";
    // settingCount is far larger than the list, setting0 is read, and a setting500 past the 36
    // entries changes nothing.
    Read(internals, std::string(declaration) +
                        "<Preset><version>2</version><MIDIInputDefault>0</MIDIInputDefault>"
                        "<MIDIInputSettings><settingCount>999999999</settingCount>" +
                        setting0 +
                        "<setting500>" + setting0 +
                        "</setting500></MIDIInputSettings><MIDIOutputDefault>maybe</MIDIOutputDefault>"
                        "<MIDIOutputSettings>" +
                        setting0 + "</MIDIOutputSettings></Preset>");
    const auto& inputs = internals.GetMIDIController().GetInputCCSettings();
    EXPECT_FALSE(internals.GetMIDIInputDefault().GetValue());
    EXPECT_EQ(inputs.Get(0).GetChannel(), 9);
    EXPECT_EQ(inputs.Get(0).GetNumber(), 64);
    // Entries missing from the own list keep the global values, so input 1 keeps CC 1 and input 35
    // keeps CC 35.
    EXPECT_EQ(inputs.Get(1).GetNumber(), 1) << "a missing element keeps the global setting";
    EXPECT_EQ(inputs.Get(35).GetNumber(), 35);
    // "maybe" is not read as false, so the output flag stays on and the own output list written
    // after it is not applied.
    EXPECT_TRUE(internals.GetMIDIOutputDefault().GetValue());
    EXPECT_EQ(internals.GetMIDIController().GetOutputCCSettings().Get(0).GetNumber(), 1);

    // Automation settings of a version 1 document are not read.
    Read(internals, std::string(declaration) +
                        "<Preset><version>1</version><AutomationOutputDefault>0</AutomationOutputDefault>"
                        "<AutomationOutputSettings><setting0><version>1</version><enabled>1</enabled></setting0>"
                        "</AutomationOutputSettings></Preset>");
    EXPECT_TRUE(internals.GetAutomationOutputDefault().GetValue());
    EXPECT_FALSE(internals.GetMIDIController().GetAutomationSettings().Get(0).IsEnabled());
}

TEST_F(AudioPluginInternalsTest, InstancesFollowTheGlobalListsOnlyWhileTheirFlagSaysSo)
{
    CInstance following(Config(), new CTrilune, nullptr);
    CInstance own(Config(), new CTrilune, nullptr);
    own.internals->GetMIDIInputDefault().SetValue(false);
    CAudioPluginDefaultSettings& defaults = Config().GetDefaultSettings();
    // The global list is copied out, changed and stored back; only the instance whose flag is on
    // follows the change.
    CMIDICCSettings list(36);
    defaults.GetInputCCSettings(list);
    list.Get(4).SetNumber(100);
    defaults.SetInputCCSettings(list);
    EXPECT_EQ(following.internals->GetMIDIController().GetInputCCSettings().Get(4).GetNumber(), 100);
    EXPECT_EQ(own.internals->GetMIDIController().GetInputCCSettings().Get(4).GetNumber(), 4);

    // The refresh rate reaches both instances whatever their flags say.
    defaults.SetOutputRefreshRate(10.0);
    EXPECT_EQ(following.internals->GetOutputDataSync()->GetRefreshRate(), 10.0);
    EXPECT_EQ(own.internals->GetOutputDataSync()->GetRefreshRate(), 10.0);
    // Restores the shared default, because Config() is shared by the other tests.
    defaults.SetOutputRefreshRate(50.0);
}

TEST_F(AudioPluginInternalsTest, UndoAndRedoParameterChanges)
{
    CInstance instance(Config(), new CTrilune, nullptr);
    Quarn::Serialization::IHistoryManager& history = instance.internals->GetHistoryManager();
    // The + 1 turns the filter's band 1 gain index into the host index, which comes after the
    // bypass.
    const float gain = OtherValue(instance.inputs->Get(CTrilune::eBand1Gain + 1).GetInfo(), 2);
    const float before = instance.inputs->Value(CTrilune::eBand1Gain + 1);
    // Store is called before and after the changes, so one Undo reverts both the gain and the
    // bypass together, and Redo applies both again.
    history.Store();
    instance.inputs->Set(CTrilune::eBand1Gain + 1, gain);
    instance.inputs->Set(0, 1.0f);
    history.Store();
    ASSERT_TRUE(history.CanUndo());
    history.Undo();
    EXPECT_EQ(instance.inputs->Value(CTrilune::eBand1Gain + 1), before);
    EXPECT_EQ(instance.inputs->Value(0), 0.0f);
    ASSERT_TRUE(history.CanRedo());
    history.Redo();
    EXPECT_EQ(instance.inputs->Value(CTrilune::eBand1Gain + 1), gain);
    EXPECT_EQ(instance.inputs->Value(0), 1.0f);
}

}  // namespace

namespace {

// Instances of the module share its one configuration, whose global settings file is read by
// the first instance only.
TEST(AudioPluginInternals, InstancesShareTheModulesConfiguration)
{
    using namespace Quarn::Audio::Plugin;
    // This constructor takes no configuration and uses the module's static settings, the same
    // object that GetPluginStaticSettings returns.
    CAudioPluginInternals first(new PluginsFilters::CTrilune, 50.0, nullptr, nullptr);
    IAudioPluginStaticSettings& config = GetPluginStaticSettings();
    EXPECT_EQ(first.GetStaticSettings(), &config);
    const std::string path = config.GetDataPaths().GetGlobalSettingsPath();
    // rfind with position 0 finds the variable only at the start of the path, so this checks that
    // the global settings file lies under XDG_CONFIG_HOME.
    EXPECT_EQ(path.rfind(std::getenv("XDG_CONFIG_HOME"), 0), 0u) << path;
    // The file asks for a refresh rate of 5, but the second instance does not read it, so the rate
    // stays at 50.
    PluginTests::WriteFile(path, "<GlobalSettings><version>3</version><outputRefreshRate>5</outputRefreshRate>"
                                 "</GlobalSettings>");
    CAudioPluginInternals second(new PluginsFilters::CTrilune, 50.0, nullptr, nullptr);
    EXPECT_EQ(second.GetStaticSettings(), &config);
    EXPECT_EQ(config.GetDefaultSettings().GetOutputRefreshRate(), 50.0);
    EXPECT_EQ(second.GetOutputDataSync()->GetRefreshRate(), 50.0);
}

}  // namespace
