/*
 * Tests the per-parameter MIDI mappings and automation flags: their change events, the order and
 * names of their stream keys, and how damaged or out-of-range stored values are refused or held to
 * the control's range. It also tests the functions that turn a controller value into a parameter
 * value and back. A mapping is read with DeSerialize, and HoldMIDICCSettingsToParams then brings
 * its bounds inside the parameter's description. MIDICCValueToParamValue, given a description,
 * also clamps mappings that reached it without that step. The last test holds both functions to
 * the formulas the adapter used itself, for every curve.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/Plugin/AutomationSetting.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/VectorSerializer.h"
#include "Quarn/Serialization/XmlDataObject.h"

namespace {

using namespace Quarn::Audio::Plugin;
using PluginTests::CCountingCommand;
using Quarn::Serialization::CMemDataObject;
using Quarn::Serialization::CXmlDataObject;

// Listens to both events of a setting and logs them in order: "e" enabled, "c" changed.
template <class S>
class CEventLog
{
public:
    // Both commands write into the one log string, so the letters show the order in which the
    // events fired.
    explicit CEventLog(S& setting) : setting(setting), enabled(&log, "e"), changed(&log, "c")
    {
        setting.GetEnabledChangedEvent().AddListener(enabled);
        setting.GetChangedEvent().AddListener(changed);
    }
    // The listeners come off in the destructor, so the setting is left with nothing to call.
    ~CEventLog()
    {
        setting.GetEnabledChangedEvent().RemoveListener(&enabled);
        setting.GetChangedEvent().RemoveListener(&changed);
    }
    std::string log;

private:
    S& setting;
    CCountingCommand enabled;
    CCountingCommand changed;
};

void Fill(CMIDICCSetting& s, int channel, int number, bool enabled, int curve, float min, float max)
{
    s.SetChannel(channel);
    s.SetNumber(number);
    s.SetEnabled(enabled);
    s.SetCurve(curve);
    s.SetMin(min);
    s.SetMax(max);
}

void ExpectFields(const IMIDICCSetting& s, int channel, int number, bool enabled, int curve, float min, float max)
{
    EXPECT_EQ(s.GetChannel(), channel);
    EXPECT_EQ(s.GetNumber(), number);
    EXPECT_EQ(s.IsEnabled(), enabled);
    EXPECT_EQ(s.GetCurve(), curve);
    EXPECT_EQ(s.GetMin(), min);
    EXPECT_EQ(s.GetMax(), max);
}

TEST(AutomationSetting, EventsFollowRealChangesOnly)
{
    CAutomationSetting setting;
    EXPECT_TRUE(setting.IsEnabled());
    CEventLog<CAutomationSetting> events(setting);
    setting.SetEnabled(true);
    EXPECT_EQ(events.log, "");
    setting.SetEnabled(false);
    // Turning the flag off fires the enabled event first, then the changed event.
    EXPECT_EQ(events.log, "ec");

    // Copies take the flag silently and bring no listeners along.
    CAutomationSetting copy(setting);
    CAutomationSetting assigned;
    CEventLog<CAutomationSetting> assignedEvents(assigned);
    assigned = setting;
    EXPECT_FALSE(copy.IsEnabled());
    EXPECT_FALSE(assigned.IsEnabled());
    EXPECT_EQ(assignedEvents.log, "");
}

TEST(AutomationSetting, ReadsOnlyWhatIsStored)
{
    // Each case writes some of version and enabled, then reads into a fresh, enabled setting. A
    // missing enabled key fails and leaves the flag alone. A missing version still applies the
    // stored flag but reports failure.
    struct SCase
    {
        const char* name;
        bool writeVersion;
        bool writeEnabled;
        bool stored;
        bool expectedResult;
        bool expectedFlag;
        const char* expectedEvents;
    } cases[] = {
        {"disables", true, true, false, true, false, "ec"},
        {"same value", true, true, true, true, true, ""},
        {"no enabled", true, false, false, false, true, ""},
        {"no version", false, true, false, false, false, "ec"},
    };
    for (const SCase& c : cases)
    {
        CMemDataObject stream;
        if (c.writeVersion)
            stream.WriteInt("version", 1);
        if (c.writeEnabled)
            stream.WriteBool("enabled", c.stored);
        CAutomationSetting setting;
        CEventLog<CAutomationSetting> events(setting);
        EXPECT_EQ(setting.DeSerialize(stream), c.expectedResult) << c.name;
        EXPECT_EQ(setting.IsEnabled(), c.expectedFlag) << c.name;
        EXPECT_EQ(events.log, c.expectedEvents) << c.name;
    }

    CAutomationSetting disabled;
    disabled.SetEnabled(false);
    CMemDataObject written;
    EXPECT_TRUE(disabled.Serialize(written));
    int version = 0;
    bool enabled = true;
    EXPECT_TRUE(written.ReadInt("version", version));
    EXPECT_TRUE(written.ReadBool("enabled", enabled));
    EXPECT_EQ(version, 1);
    EXPECT_FALSE(enabled);
}

TEST(MIDICCSetting, StartsAsTheDefaultMapping)
{
    CMIDICCSetting setting;
    // A fresh mapping: channel 0, controller 0, off, the linear curve, and an empty 0 to 0 range.
    ExpectFields(setting, 0, 0, false, Quarn::DataModel::Objects::eParamValueCurveLinear, 0.0f, 0.0f);
    EXPECT_STREQ(setting.GetTypeId(), "{F6541269-6409-4db8-B203-22D1BA7AD106}");
}

TEST(MIDICCSetting, SettersNotifyOnlyRealChanges)
{
    CMIDICCSetting setting;
    CEventLog<CMIDICCSetting> events(setting);
    setting.SetChannel(0);
    setting.SetNumber(0);
    setting.SetEnabled(false);
    setting.SetCurve(6);
    setting.SetMin(0.0f);
    // A NaN max is refused, so max stays at 0 and no event fires.
    setting.SetMax(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(events.log, "");
    EXPECT_EQ(setting.GetMax(), 0.0f);

    setting.SetChannel(3);
    setting.SetNumber(7);
    setting.SetCurve(2);
    setting.SetMin(-1.0f);
    setting.SetMax(1.0f);
    // Five real changes give five changed events.
    EXPECT_EQ(events.log, "ccccc");
    setting.SetEnabled(true);
    EXPECT_EQ(events.log, "ccccc" "ec");

    // Assignment and copies take all six fields silently.
    CMIDICCSetting target;
    CEventLog<CMIDICCSetting> targetEvents(target);
    target = setting;
    CMIDICCSetting copy(setting);
    ExpectFields(target, 3, 7, true, 2, -1.0f, 1.0f);
    ExpectFields(copy, 3, 7, true, 2, -1.0f, 1.0f);
    EXPECT_EQ(targetEvents.log, "");
}

TEST(MIDICCSetting, WritesItsKeysInOrderAndReadsThemBack)
{
    CMIDICCSetting setting;
    // Channel 16 and controller 127 are the top accepted values. A max below min is kept as given.
    Fill(setting, 16, 127, true, 4, 20.0f, -3.5f);
    CXmlDataObject document("item", Quarn::Serialization::XmlLayoutElements);
    EXPECT_TRUE(setting.Serialize(document));
    char* text = nullptr;
    ASSERT_TRUE(document.SaveToString(text));
    const std::string xml(text);
    delete[] text;
    // The keys must appear in this order, and each search starts at the previous match.
    const char* keys[] = {"<channel>16<", "<version>1<", "<number>127<", "<enabled>1<", "<curve>Square Root<",
                          "<min>20<", "<max>-3.5<"};
    size_t position = 0;
    for (const char* key : keys)
    {
        const size_t found = xml.find(key, position);
        ASSERT_NE(found, std::string::npos) << key << " in " << xml;
        position = found;
    }

    CMIDICCSetting restored;
    CEventLog<CMIDICCSetting> events(restored);
    EXPECT_TRUE(restored.DeSerialize(document));
    ExpectFields(restored, 16, 127, true, 4, 20.0f, -3.5f);
    // Reading six changed fields fires one enabled event and one changed event, not one event per
    // field.
    EXPECT_EQ(events.log, "ec");
}

TEST(MIDICCSetting, EveryCurveNameRoundTrips)
{
    // The index in this array is the curve number, so curve 6 is Linear.
    const char* names[] = {"Log3", "Log2", "Log1",   "Log0", "Square Root", "Log", "Linear",
                           "Exp",  "Square", "Exp0", "Exp1", "Exp2",        "Exp3"};
    for (int curve = 0; curve < 13; ++curve)
    {
        CMIDICCSetting setting;
        setting.SetCurve(curve);
        CMemDataObject stream;
        EXPECT_TRUE(setting.Serialize(stream));
        char* text = nullptr;
        ASSERT_TRUE(stream.ReadString("curve", text));
        EXPECT_STREQ(text, names[curve]);
        delete[] text;
        CMIDICCSetting restored;
        restored.DeSerialize(stream);
        EXPECT_EQ(restored.GetCurve(), curve);
    }

    // A curve outside the table writes no name and reports the failure.
    CMIDICCSetting invalid;
    // 13 is one past the last name in the table.
    invalid.SetCurve(13);
    CMemDataObject stream;
    EXPECT_FALSE(invalid.Serialize(stream));
    EXPECT_FALSE(stream.HasValue("curve"));
    // The failed write still stores the other keys, max among them.
    EXPECT_TRUE(stream.HasValue("max"));
}

TEST(MIDICCSetting, DamagedEntriesKeepTheirFields)
{
    struct SCase
    {
        const char* name;
        const char* key;  // the key replaced or removed
        int intValue;     // for channel and number
        const char* curveName;
        bool remove;
        int expectedChannel;
        int expectedNumber;
        int expectedCurve;
    } cases[] = {
        {"channel above 16", "channel", 17, nullptr, false, 5, 9, 8},
        {"negative channel", "channel", -1, nullptr, false, 5, 9, 8},
        {"number above 127", "number", 128, nullptr, false, 5, 9, 8},
        {"lower-case curve", "curve", 0, "square root", false, 5, 9, 6},
        {"unknown curve", "curve", 0, "Steep", false, 5, 9, 6},
        {"missing curve", "curve", 0, nullptr, true, 5, 9, 6},
        {"missing channel", "channel", 0, nullptr, true, 5, 9, 8},
    };
    for (const SCase& c : cases)
    {
        CMIDICCSetting stored;
        Fill(stored, 5, 9, true, 8, 1.0f, 2.0f);
        CMemDataObject stream;
        stored.Serialize(stream);
        if (c.remove)
            stream.RemoveValue(c.key);
        else if (c.curveName != nullptr)
            stream.WriteString(c.key, c.curveName);
        else
            stream.WriteInt(c.key, c.intValue);

        CMIDICCSetting restored;
        Fill(restored, 5, 9, false, 3, 0.0f, 0.0f);
        EXPECT_FALSE(restored.DeSerialize(stream)) << c.name;
        EXPECT_EQ(restored.GetChannel(), c.expectedChannel) << c.name;
        EXPECT_EQ(restored.GetNumber(), c.expectedNumber) << c.name;
        EXPECT_EQ(restored.GetCurve(), c.expectedCurve) << c.name;
        EXPECT_TRUE(restored.IsEnabled()) << c.name;
        EXPECT_EQ(restored.GetMax(), 2.0f) << c.name;
    }

    // Bounds that are not numbers are refused.
    CMemDataObject stream;
    // A stream holding only a NaN min fails and leaves min at 4.
    stream.WriteFloat("min", std::numeric_limits<float>::quiet_NaN());
    CMIDICCSetting restored;
    restored.SetMin(4.0f);
    EXPECT_FALSE(restored.DeSerialize(stream));
    EXPECT_EQ(restored.GetMin(), 4.0f);

    // So are infinite ones, through the setters too.
    restored.SetMin(std::numeric_limits<float>::infinity());
    restored.SetMax(-std::numeric_limits<float>::infinity());
    EXPECT_EQ(restored.GetMin(), 4.0f);
    EXPECT_EQ(restored.GetMax(), 0.0f);
}

using Quarn::DataModel::Objects::CParamInfo;
using Quarn::DataModel::Objects::IConstParamInfo;
typedef Quarn::CoreUtilities::TDynamicCollection<CParamInfo, IConstParamInfo> CParamInfos;

const float kInfinity = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// The bypass, then Low Gain over -40 to 40 dB.
void FillEqualizerInfos(CParamInfos& infos)
{
    infos.SetSize(2);
    // Index 1, Low Gain, is the parameter every range case maps onto.
    infos.GetElement(0) = CParamInfo(Quarn::DataModel::Objects::eParamTypeBoolean, 0.0f, 1.0f, 0.0f, "Bypass");
    infos.GetElement(1) = CParamInfo(Quarn::DataModel::Objects::eParamTypeFloat, -40.0f, 40.0f, 0.0f, "Low Gain");
}

// A stored mapping of Low Gain to controller 20 with the given bounds.
void WriteMapping(Quarn::Serialization::IWriteDataStream& stream, float min, float max)
{
    // Written in the key order that Serialize uses, with version after channel.
    stream.WriteInt("channel", 0);
    stream.WriteInt("version", 1);
    stream.WriteInt("number", 20);
    stream.WriteBool("enabled", true);
    stream.WriteString("curve", "Linear");
    stream.WriteFloat("min", min);
    stream.WriteFloat("max", max);
}

// Mappings as a settings file, a state or a preset may hold them, each read over the default
// mapping of Low Gain (controller 6, off, its own range) and held to the control's range: a
// mapping with a bound that is no finite number is refused and the default kept; any other is
// taken with its bounds brought into -40 to 40 (a reversed one stays reversed). Then controller
// values 0, 64 and 127 through what was read set Low Gain only within its range.
struct SRangeCase
{
    const char* name;
    float min;
    float max;
    bool taken;
    float heldMin;
    float heldMax;
};
// Worked holds: partly outside, -100 to 12, becomes -40 to 12. Reversed and wide, 100 to -100,
// becomes 40 to -40. Both 1e30 clamp to 40 to 40. Infinite and NaN bounds are not taken, and the
// default -40 to 40 stays.
const SRangeCase kRangeCases[] = {
    {"extreme", -3.4e38f, 3.4e38f, true, -40.0f, 40.0f},
    {"largest floats", -std::numeric_limits<float>::max(), std::numeric_limits<float>::max(), true, -40.0f, 40.0f},
    {"infinite", -kInfinity, kInfinity, false, -40.0f, 40.0f},
    {"infinite max", 0.0f, kInfinity, false, -40.0f, 40.0f},
    {"NaN", kNaN, 10.0f, false, -40.0f, 40.0f},
    {"reversed", 30.0f, -30.0f, true, 30.0f, -30.0f},
    {"reversed and wide", 100.0f, -100.0f, true, 40.0f, -40.0f},
    {"equal", 5.0f, 5.0f, true, 5.0f, 5.0f},
    {"denormal", 1e-40f, 1e-39f, true, 1e-40f, 1e-39f},
    {"both 1e30", 1e30f, 1e30f, true, 40.0f, 40.0f},
    {"partly outside", -100.0f, 12.0f, true, -40.0f, 12.0f},
};

TEST(MIDICCSetting, MappingsReadAreHeldToTheirControlsRange)
{
    CParamInfos infos;
    FillEqualizerInfos(infos);
    for (const SRangeCase& c : kRangeCases)
    {
        SCOPED_TRACE(c.name);
        // Entry 1 starts as the default mapping: controller 6, off, -40 to 40.
        CMIDICCSettings list(2);
        list.GetElement(1).SetNumber(6);
        list.GetElement(1).SetMin(-40.0f);
        list.GetElement(1).SetMax(40.0f);
        CEventLog<CMIDICCSetting> events(list.GetElement(1));
        CMemDataObject stream;
        WriteMapping(stream, c.min, c.max);
        EXPECT_EQ(list.GetElement(1).DeSerialize(stream), c.taken);
        // The hold runs whether or not the read was taken.
        HoldMIDICCSettingsToParams(list, infos);

        const IMIDICCSetting& mapping = list.Get(1);
        EXPECT_EQ(mapping.GetNumber(), c.taken ? 20 : 6);
        EXPECT_EQ(mapping.IsEnabled(), c.taken);
        EXPECT_EQ(mapping.GetMin(), c.heldMin);
        EXPECT_EQ(mapping.GetMax(), c.heldMax);
        // A refused mapping fires no event, and a taken one fires at least one.
        EXPECT_EQ(events.log.empty(), !c.taken);
        for (int cc : {0, 64, 127})
        {
            const float value = MIDICCValueToParamValue(mapping, cc, infos.Get(1));
            EXPECT_TRUE(value >= -40.0f && value <= 40.0f) << cc << ": " << value;
        }
        // cc 0 lands on the held min and 127 on the held max, reversed ranges included.
        EXPECT_FLOAT_EQ(MIDICCValueToParamValue(mapping, 0, infos.Get(1)), c.heldMin);
        EXPECT_FLOAT_EQ(MIDICCValueToParamValue(mapping, 127, infos.Get(1)), c.heldMax);
    }
}

// A mapping that reached the instance by another road (the skin, the settings dialog) is held
// where the value is made: whatever its bounds, a controller value sets the control within its
// range, or nothing (a NaN, which no parameter takes) when a bound is no number.
class CRawMapping : public virtual IMIDICCSetting
{
public:
    // Bounds come back exactly as given, and every setter does nothing. That lets
    // MIDICCValueToParamValue see bounds no setter or hold would let through.
    CRawMapping(float min, float max) : min(min), max(max) {}
    bool IsEnabled() const override { return true; }
    Quarn::Core::IEventProvider& GetEnabledChangedEvent() const override { return event; }
    void SetEnabled(bool) override {}
    int GetChannel() const override { return 0; }
    void SetChannel(int) override {}
    int GetNumber() const override { return 20; }
    void SetNumber(int) override {}
    int GetCurve() const override { return Quarn::DataModel::Objects::eParamValueCurveLinear; }
    void SetCurve(int) override {}
    float GetMin() const override { return min; }
    void SetMin(float) override {}
    float GetMax() const override { return max; }
    void SetMax(float) override {}
    Quarn::Core::IEventProvider& GetChangedEvent() const override { return event; }

private:
    float min;
    float max;
    // Mutable because the const getters return it as a non-const reference.
    mutable Quarn::System::CMTEventProvider event;
};

TEST(MIDICCSetting, ControllerValuesNeverLeaveTheControlsRange)
{
    CParamInfos infos;
    FillEqualizerInfos(infos);
    for (const SRangeCase& c : kRangeCases)
    {
        SCOPED_TRACE(c.name);
        const CRawMapping mapping(c.min, c.max);
        for (int cc : {0, 64, 127})
        {
            const float value = MIDICCValueToParamValue(mapping, cc, infos.Get(1));
            // A NaN bound gives NaN, while every other case lands within -40 to 40.
            if (std::isnan(c.min) || std::isnan(c.max))
                EXPECT_TRUE(std::isnan(value)) << cc;
            else
                EXPECT_TRUE(value >= -40.0f && value <= 40.0f) << cc << ": " << value;
        }
    }
    // Within the range the formula is the plain one, both ways round.
    const CRawMapping reversed(10.0f, -10.0f);
    // 10 to -10 lies inside Low Gain's range, so the clamped form equals the two-argument one, and
    // cc 0 gives the min, 10.
    EXPECT_EQ(MIDICCValueToParamValue(reversed, 64, infos.Get(1)), MIDICCValueToParamValue(reversed, 64));
    EXPECT_EQ(MIDICCValueToParamValue(reversed, 0, infos.Get(1)), 10.0f);
}

// The global settings file's lists are held as they are read, so that every instance following
// them, and the file saved again, keep Low Gain's own range.
TEST(MIDICCSetting, GlobalSettingsHoldTheirMappingsToTheControls)
{
    PluginTests::CTestPaths paths("/nowhere data", "");
    // The settings take their lists only from the document written below.
    CAudioPluginDefaultSettings settings(paths);
    CParamInfos inputs;
    CParamInfos outputs;
    FillEqualizerInfos(inputs);
    FillEqualizerInfos(outputs);
    settings.SetParamInfos(inputs, outputs);

    CXmlDataObject document("GlobalSettings", Quarn::Serialization::XmlLayoutElements);
    // The settings first write their own document, then the two lists are written into it with
    // bounds far outside Low Gain's range.
    ASSERT_TRUE(settings.Serialize(document));
    CMIDICCSettings stored(2);
    stored.GetElement(1).SetMin(-3.4e38f);
    stored.GetElement(1).SetMax(3.4e38f);
    stored.GetElement(1).SetEnabled(true);
    const Quarn::Serialization::TVectorSerializer<CMIDICCSettings::VectorType> writer(&stored.GetVector(), "item");
    ASSERT_TRUE(document.WriteObject("inputCCSettings", writer));
    // The writer points at the vector, so the output list goes out with these new bounds of 1e30.
    stored.GetElement(1).SetMin(1e30f);
    stored.GetElement(1).SetMax(1e30f);
    ASSERT_TRUE(document.WriteObject("outputCCSettings", writer));
    settings.DeSerialize(document);

    CMIDICCSettings input(2), output(2);
    settings.GetInputCCSettings(input);
    settings.GetOutputCCSettings(output);
    EXPECT_TRUE(input.Get(1).IsEnabled());
    // -3.4e38 to 3.4e38 was held to -40 to 40, and 1e30 to 1e30 to 40 to 40.
    EXPECT_EQ(input.Get(1).GetMin(), -40.0f);
    EXPECT_EQ(input.Get(1).GetMax(), 40.0f);
    EXPECT_EQ(output.Get(1).GetMin(), 40.0f);
    EXPECT_EQ(output.Get(1).GetMax(), 40.0f);
}

TEST(MIDICCSetting, ListReadsFillOnlyTheEntriesStored)
{
    CMIDICCSettings written(3);
    CAutomationSettings writtenAutomation(3);
    for (int i = 0; i < 3; ++i)
    {
        written.Get(i).SetNumber(40 + i);
        writtenAutomation.Get(i).SetEnabled(false);
    }
    CMemDataObject stream;
    Quarn::Serialization::TVectorSerializer<CMIDICCSettings::VectorType> writer(&written.GetVector(), "setting");
    Quarn::Serialization::TVectorSerializer<CAutomationSettings::VectorType> automationWriter(
        &writtenAutomation.GetVector(), "item");
    EXPECT_TRUE(writer.Serialize(stream));
    EXPECT_TRUE(automationWriter.Serialize(stream));

    CMIDICCSettings read(5);
    CAutomationSettings readAutomation(5);
    for (int i = 0; i < 5; ++i)
        read.Get(i).SetNumber(90 + i);
    Quarn::Serialization::TVectorDeSerializer<CMIDICCSettings::VectorType> reader(&read.GetVector(), "setting");
    Quarn::Serialization::TVectorDeSerializer<CAutomationSettings::VectorType> automationReader(
        &readAutomation.GetVector(), "item");
    // Only three of the five entries were stored, so the reads report failure. Entries 0 to 2 take
    // the stored values, and 3 and 4 keep 93, 94 and their default enabled flag.
    EXPECT_FALSE(reader.DeSerialize(stream));
    EXPECT_FALSE(automationReader.DeSerialize(stream));
    const int expectedNumbers[] = {40, 41, 42, 93, 94};
    const bool expectedEnabled[] = {false, false, false, true, true};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(read.Get(i).GetNumber(), expectedNumbers[i]) << i;
        EXPECT_EQ(readAutomation.Get(i).IsEnabled(), expectedEnabled[i]) << i;
    }
}

TEST(MIDICCSetting, ObjectFactoryBuildsOnlyItsOwnClass)
{
    Quarn::Runtime::CObjectsFactory registry;
    RegisterObjects(registry);
    const char* id = CMIDICCSetting::kClassId;
    // Asking for the class with its own id on both sides gives a default mapping.
    std::unique_ptr<CMIDICCSetting> made(static_cast<CMIDICCSetting*>(registry.Create(id, id)));
    ASSERT_NE(made, nullptr);
    ExpectFields(*made, 0, 0, false, 6, 0.0f, 0.0f);
    // A single id is enough.
    std::unique_ptr<CMIDICCSetting> single(static_cast<CMIDICCSetting*>(registry.Create(id)));
    EXPECT_NE(single, nullptr);
    // An upper-cased form of the type id checked earlier finds nothing.
    EXPECT_EQ(registry.Create("{F6541269-6409-4DB8-B203-22D1BA7AD106}"), nullptr);
    EXPECT_EQ(registry.Create(id, "{00000000-0000-0000-0000-000000000000}"), nullptr);
}

TEST(MIDICCSetting, ControllerValuesMapOntoTheRange)
{
    struct SCase
    {
        float min;
        float max;
        int cc;
        float expectedValue;
    } cases[] = {
        {0.0f, 1.0f, 0, 0.0f},    {0.0f, 1.0f, 127, 1.0f},    {-24.0f, 24.0f, 127, 24.0f},
        {10.0f, 0.0f, 0, 10.0f},  {10.0f, 0.0f, 127, 0.0f},   {0.0f, 127.0f, 64, 64.0f},
        {0.0f, 1.0f, 255, 1.0f},
    };
    for (const SCase& c : cases)
    {
        CMIDICCSetting setting;
        setting.SetMin(c.min);
        setting.SetMax(c.max);
        EXPECT_NEAR(MIDICCValueToParamValue(setting, c.cc), c.expectedValue, 1e-4f) << c.min << ".." << c.max;
    }

    struct SOutCase
    {
        float min;
        float max;
        float value;
        int expectedCC;
    } outCases[] = {
        {0.0f, 1.0f, 0.5f, 64},  {0.0f, 1.0f, 2.0f, 127}, {0.0f, 1.0f, -1.0f, 0},
        {10.0f, 0.0f, 0.0f, 127}, {3.0f, 3.0f, 3.5f, 64}, {0.0f, 1.0f, std::nanf(""), 0},
    };
    for (const SOutCase& c : outCases)
    {
        CMIDICCSetting setting;
        setting.SetMin(c.min);
        setting.SetMax(c.max);
        EXPECT_EQ(ParamValueToMIDICCValue(setting, c.value), c.expectedCC) << c.value;
    }
}

// An output goes out through the setting's curve forward, as input comes in: Peak over -60 to
// 0 dB at -6 dB is 0.9 of the way, sent as 0.81 x 127 with the Square curve (the inverse, the
// square root, would send 120).
TEST(MIDICCSetting, OutputsAreSentThroughTheCurveForward)
{
    const struct
    {
        int curve;
        int expectedCC;
    } cases[] = {{Quarn::DataModel::Objects::eParamValueCurveSquare, 103},
                 {Quarn::DataModel::Objects::eParamValueCurveSquareRoot, 120},
                 {Quarn::DataModel::Objects::eParamValueCurveLinear, 114}};
    for (const auto& c : cases)
    {
        CMIDICCSetting setting;
        setting.SetMin(-60.0f);
        setting.SetMax(0.0f);
        setting.SetCurve(c.curve);
        EXPECT_EQ(ParamValueToMIDICCValue(setting, -6.0f), c.expectedCC) << c.curve;
    }
}

// The adapter shaped both directions itself before it called these functions, each with the
// curve's forward function. Every curve, over ordinary, reversed and empty ranges, with values
// inside and outside them, still gives the controller value and the parameter value it gave.
TEST(MIDICCSetting, EveryCurveMapsBothWaysAsTheAdapterDidItself)
{
    // Looks up the curve's pair of functions and uses only the first, the forward one.
    auto forward = [](int curve, float x) {
        Quarn::Math::IFunction* first = nullptr;
        Quarn::Math::IFunction* second = nullptr;
        Quarn::DataModel::Objects::GetParamValueCurveFunctions(Quarn::DataModel::Objects::EParamValueCurve(curve),
                                                               first, second);
        return first->GetValue(x);
    };
    // The adapter's MIDI output and input as they were.
    auto sentBefore = [&](int curve, float min, float max, float v) {
        // A range that is neither empty nor NaN scales by its span. Otherwise the plain offset is
        // taken, and a NaN offset then falls to 0 in the clamp.
        float x = min < max || min > max ? (v - min) / (max - min) : v - min;
        x = x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
        const float y = forward(curve, x) * 127.0f + 0.5f;
        // Adding 0.5 before the int cut rounds the value, capped at 127 and floored at 0.
        return y > 0.0f ? int(y < 127.0f ? y : 127.0f) : 0;
    };
    auto setBefore = [&](int curve, float min, float max, int cc) {
        // cc times 0.007874016 brings 127 to about 1 before the curve, and the result is spread
        // over min to max with no clamp.
        return min + (max - min) * forward(curve, float(cc) * 0.007874016f);
    };

    CParamInfos infos;
    FillEqualizerInfos(infos);
    // Within Low Gain's -40 to 40 dB, so that holding them to it changes nothing.
    const struct
    {
        float min, max;
    } ranges[] = {{-40.0f, 40.0f}, {-30.0f, 0.0f}, {12.0f, -24.0f}, {-6.0f, -6.0f}, {0.0f, 1.0f}};
    // Values beyond every range, a huge value and NaN all exercise the clamps on the way out.
    const float values[] = {-100.0f, -40.0f, -30.0f, -24.0f, -6.5f, -6.0f, -0.25f, 0.0f, 0.5f,
                            0.75f,   1.0f,   12.0f,  40.0f,  1e30f, std::nanf("")};
    for (int curve = 0; curve < Quarn::DataModel::Objects::eParamValueCurveCount; ++curve)
    {
        for (const auto& range : ranges)
        {
            SCOPED_TRACE(std::to_string(curve) + ": " + std::to_string(range.min) + " to " + std::to_string(range.max));
            CMIDICCSetting setting;
            setting.SetMin(range.min);
            setting.SetMax(range.max);
            setting.SetCurve(curve);
            for (float value : values)
                EXPECT_EQ(ParamValueToMIDICCValue(setting, value), sentBefore(curve, range.min, range.max, value))
                    << value;
            for (int cc = 0; cc <= 127; ++cc)
            {
                // EXPECT_FLOAT_EQ allows a few units of float rounding between the two
                // computations.
                EXPECT_FLOAT_EQ(MIDICCValueToParamValue(setting, cc, infos.Get(1)),
                                setBefore(curve, range.min, range.max, cc))
                    << cc;
            }
        }
    }
}

}  // namespace
