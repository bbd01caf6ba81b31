#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "Quarn/Audio/Plugin/AutomationSetting.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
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
    explicit CEventLog(S& setting) : setting(setting), enabled(&log, "e"), changed(&log, "c")
    {
        setting.GetEnabledChangedEvent().AddListener(enabled);
        setting.GetChangedEvent().AddListener(changed);
    }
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
    setting.SetMax(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(events.log, "");
    EXPECT_EQ(setting.GetMax(), 0.0f);

    setting.SetChannel(3);
    setting.SetNumber(7);
    setting.SetCurve(2);
    setting.SetMin(-1.0f);
    setting.SetMax(1.0f);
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
    Fill(setting, 16, 127, true, 4, 20.0f, -3.5f);
    CXmlDataObject document("item", Quarn::Serialization::XmlLayoutElements);
    EXPECT_TRUE(setting.Serialize(document));
    char* text = nullptr;
    ASSERT_TRUE(document.SaveToString(text));
    const std::string xml(text);
    delete[] text;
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
    EXPECT_EQ(events.log, "ec");
}

TEST(MIDICCSetting, EveryCurveNameRoundTrips)
{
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
    invalid.SetCurve(13);
    CMemDataObject stream;
    EXPECT_FALSE(invalid.Serialize(stream));
    EXPECT_FALSE(stream.HasValue("curve"));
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
    stream.WriteFloat("min", std::numeric_limits<float>::quiet_NaN());
    CMIDICCSetting restored;
    restored.SetMin(4.0f);
    EXPECT_FALSE(restored.DeSerialize(stream));
    EXPECT_EQ(restored.GetMin(), 4.0f);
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
    std::unique_ptr<CMIDICCSetting> made(static_cast<CMIDICCSetting*>(registry.Create(id, id)));
    ASSERT_NE(made, nullptr);
    ExpectFields(*made, 0, 0, false, 6, 0.0f, 0.0f);
    std::unique_ptr<CMIDICCSetting> single(static_cast<CMIDICCSetting*>(registry.Create(id)));
    EXPECT_NE(single, nullptr);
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

}  // namespace
