/*
 * Tests the plugin's global settings: default MIDI controller assignments derived from the
 * parameter ranges, copies between the stored lists and a caller's lists, change notification,
 * saving and loading an XML file, and the single initialization of the plugin configuration. A
 * fixture gives each test its own temporary user folder along with 3 input and 2 output
 * parameters, while the data paths point at the test executable's real data folder. Many tests
 * write the settings file by hand and read it back raw, checking both what Load takes from it and
 * that Load leaves the file untouched.
 */
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace {

using namespace Quarn::Audio::Plugin;
using PluginTests::CCountingCommand;
using Quarn::DataModel::Objects::CParamInfo;
using Quarn::DataModel::Objects::IConstParamInfo;
// Parameter ranges from which the settings take the min and max of each default entry.
typedef Quarn::CoreUtilities::TDynamicCollection<CParamInfo, IConstParamInfo> CParamInfos;
typedef std::unique_ptr<char[]> COwnedText;

// Parameter i ranges over [-i, i + 1].
void FillInfos(CParamInfos& infos, int count)
{
    // Each index gets a distinct range, so the tests can check that every default entry copies the
    // range of the parameter at the same position; for example, parameter 2 gives min -2 and max
    // 3.
    infos.SetSize(count);
    for (int i = 0; i < count; ++i)
    {
        infos.GetElement(i).SetMin(float(-i));
        infos.GetElement(i).SetMax(float(i + 1));
    }
}

std::string DataFolder()
{
    // The returned text is owned here and copied into the string before the holder frees it.
    COwnedText folder(GetPluginDataFolderPath());
    return folder.get();
}

// Global settings of 3 inputs and 2 outputs kept in a folder of their own.
class DefaultSettingsTest : public ::testing::Test
{
protected:
    // Members are initialized in declaration order: the folder comes before the paths that use it,
    // and the paths come before the settings built from them. The parameter lists are filled only
    // in the body and then handed over through SetParamInfos.
    DefaultSettingsTest()
        : folder(PluginTests::MakeTemporaryFolder()), paths(DataFolder(), folder), settings(paths)
    {
        FillInfos(inputs, 3);
        FillInfos(outputs, 2);
        settings.SetParamInfos(inputs, outputs);
    }

    std::string SettingsFile() const { return paths.GetGlobalSettingsPath(); }

    std::string folder;
    PluginTests::CTestPaths paths;
    CAudioPluginDefaultSettings settings;
    CParamInfos inputs;
    CParamInfos outputs;
};

TEST(DefaultSettingsAssignment, InputsShareChannelsUpTo128Parameters)
{
    // Counts of 1, 36 and 128 fit on one channel; 129 and 300 do not, and they switch the whole
    // list to the numbered-channel scheme.
    const int counts[] = {1, 36, 128, 129, 300};
    for (int count : counts)
    {
        PluginTests::CTestPaths paths("/nowhere data", "");
        CAudioPluginDefaultSettings settings(paths);
        CParamInfos inputs;
        CParamInfos outputs;
        FillInfos(inputs, count);
        settings.SetParamInfos(inputs, outputs);
        CMIDICCSettings list(count);
        for (int i = 0; i < count; ++i)
            list.Get(i).SetEnabled(true);
        // Every entry was enabled beforehand, so the disabled results show that the copy
        // overwrites the enabled flag with its default.
        settings.GetInputCCSettings(list);
        for (int i = 0; i < count; ++i)
        {
            const IMIDICCSetting& s = list.Get(i);
            // Up to 128 inputs all use channel 0 with controller i. Past that, channels start at 1
            // and advance every 128 entries; for example, with 300 entries, index 200 gets channel
            // 2 and controller 72.
            const int expectedChannel = count <= 128 ? 0 : 1 + i / 128;
            EXPECT_EQ(s.GetChannel(), expectedChannel) << count << " #" << i;
            EXPECT_EQ(s.GetNumber(), i % 128) << count << " #" << i;
            EXPECT_FALSE(s.IsEnabled());
            EXPECT_EQ(s.GetMin(), float(-i));
            EXPECT_EQ(s.GetMax(), float(i + 1));
        }
    }
}

TEST(DefaultSettingsAssignment, OutputsStartAtController1AndWrapAfter16Channels)
{
    // 2051 outputs, enough to run past 16 channels of 128 controllers and wrap back to the start.
    const int count = 16 * 128 + 3;
    PluginTests::CTestPaths paths("/nowhere data", "");
    CAudioPluginDefaultSettings settings(paths);
    CParamInfos inputs;
    CParamInfos outputs;
    FillInfos(outputs, count);
    settings.SetParamInfos(inputs, outputs);
    CMIDICCSettings list(count);
    CAutomationSettings automation(count);
    settings.GetOutputCCSettings(list);
    settings.GetAutomationSettings(automation);
    const struct
    {
        int index;
        int channel;
        int number;
    } expected[] = {{0, 1, 1}, {126, 1, 127}, {127, 2, 0}, {255, 3, 0}, {2046, 16, 127}, {2047, 1, 0}, {2050, 1, 3}};
    for (const auto& e : expected)
    {
        EXPECT_EQ(list.Get(e.index).GetChannel(), e.channel) << e.index;
        EXPECT_EQ(list.Get(e.index).GetNumber(), e.number) << e.index;
        EXPECT_EQ(list.Get(e.index).GetMax(), float(e.index + 1));
    }
    // No output is enabled for automation by default.
    for (int i = 0; i < count; ++i)
        ASSERT_FALSE(automation.Get(i).IsEnabled()) << i;
}

TEST_F(DefaultSettingsTest, ListCopiesCoverTheShorterList)
{
    CCountingCommand inputChanged;
    CCountingCommand automationChanged;
    settings.GetInputCCSettingsChangedEvent().AddListener(inputChanged);
    settings.GetAutomationSettingsChangedEvent().AddListener(automationChanged);

    CMIDICCSettings five(5);
    CAutomationSettings fiveFlags(5);
    for (int i = 0; i < 5; ++i)
    {
        five.Get(i).SetNumber(60 + i);
        five.Get(i).SetChannel(i + 1);
        five.Get(i).SetEnabled(true);
        five.Get(i).SetCurve(i);
        five.Get(i).SetMin(-9.0f);
        five.Get(i).SetMax(9.0f);
    }
    // The fixture has 3 inputs and 2 outputs, so only the first entries of these longer lists are
    // kept; each set raises its own changed event once.
    settings.SetInputCCSettings(five);
    settings.SetAutomationSettings(fiveFlags);
    EXPECT_EQ(inputChanged.count, 1);
    EXPECT_EQ(automationChanged.count, 1);

    CMIDICCSettings two(2);
    CCountingCommand elementChanged;
    two.Get(1).GetChangedEvent().AddListener(elementChanged);
    // A shorter list receives only the first 2 stored entries, with number, channel, curve and min
    // copied, and the change raises that element's own changed event.
    settings.GetInputCCSettings(two);
    EXPECT_GT(elementChanged.count, 0);
    // The listener is taken off first because elementChanged is declared after the list, so it is
    // destroyed before the list that holds it.
    two.Get(1).GetChangedEvent().RemoveListener(&elementChanged);
    EXPECT_EQ(two.Get(1).GetNumber(), 61);
    EXPECT_EQ(two.Get(1).GetChannel(), 2);
    EXPECT_EQ(two.Get(1).GetCurve(), 1);
    EXPECT_EQ(two.Get(1).GetMin(), -9.0f);

    CMIDICCSettings four(4);
    four.Get(3).SetNumber(99);
    // A longer list gets only the 3 stored entries; its fourth entry keeps the 99 set here.
    settings.GetInputCCSettings(four);
    EXPECT_EQ(four.Get(2).GetNumber(), 62);
    EXPECT_EQ(four.Get(3).GetNumber(), 99);

    CAutomationSettings flags(2);
    // fiveFlags was never edited, yet both copies read as enabled, so a new automation list starts
    // with its entries enabled, unlike the settings' own defaults.
    settings.GetAutomationSettings(flags);
    EXPECT_TRUE(flags.Get(0).IsEnabled());
    EXPECT_TRUE(flags.Get(1).IsEnabled());

    // The fixture's settings outlive these local commands, so their listeners are taken off before
    // the test returns.
    settings.GetInputCCSettingsChangedEvent().RemoveListener(&inputChanged);
    settings.GetAutomationSettingsChangedEvent().RemoveListener(&automationChanged);
}

TEST_F(DefaultSettingsTest, RefreshRateNotifiesRealChanges)
{
    CCountingCommand changed;
    settings.GetOutputRefreshRateChangedEvent().AddListener(changed);
    // The rate starts at 50, and setting the same value or NaN counts as no change.
    EXPECT_EQ(settings.GetOutputRefreshRate(), 50.0);
    settings.SetOutputRefreshRate(50.0);
    settings.SetOutputRefreshRate(std::nan(""));
    EXPECT_EQ(changed.count, 0);
    settings.SetOutputRefreshRate(25.0);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(settings.GetOutputRefreshRate(), 25.0);
    // Changing the default leaves the current rate alone and raises no event.
    settings.SetDefaultOutputRefreshRate(30.0);
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(settings.GetDefaultOutputRefreshRate(), 30.0);
    settings.GetOutputRefreshRateChangedEvent().RemoveListener(&changed);
}

TEST_F(DefaultSettingsTest, SavedSettingsLoadBackInAnotherObject)
{
    CMIDICCSettings in(3);
    CMIDICCSettings out(2);
    CAutomationSettings automation(2);
    // The lists are first filled from the defaults, so the entries not edited below keep their
    // default values through the save.
    settings.GetInputCCSettings(in);
    settings.GetOutputCCSettings(out);
    in.Get(2).SetEnabled(true);
    in.Get(2).SetCurve(12);
    in.Get(2).SetChannel(16);
    out.Get(0).SetNumber(77);
    out.Get(1).SetMin(-0.25f);
    automation.Get(1).SetEnabled(true);
    automation.Get(0).SetEnabled(false);
    settings.SetInputCCSettings(in);
    settings.SetOutputCCSettings(out);
    settings.SetAutomationSettings(automation);
    settings.SetOutputRefreshRate(12.5);
    // A skin inside the data folder is written relative to that folder, as the file check below
    // shows.
    settings.SetSkinFile((DataFolder() + "/Skins/dark.xml").c_str());
    settings.Save();

    const std::string text = PluginTests::ReadFile(SettingsFile());
    EXPECT_NE(text.find("<GlobalSettings>"), std::string::npos) << text;
    EXPECT_NE(text.find("<version>3</version>"), std::string::npos);
    EXPECT_NE(text.find("<skinFile>Skins/dark.xml</skinFile>"), std::string::npos) << text;
    EXPECT_NE(text.find("<itemCount>3</itemCount>"), std::string::npos);
    EXPECT_NE(text.find("<outputRefreshRate>12.5</outputRefreshRate>"), std::string::npos);

    // A second object over the same paths, given the same parameter counts before Load, must see
    // every edit, while input entry 1 keeps its default controller 1.
    CAudioPluginDefaultSettings loaded(paths);
    loaded.SetParamInfos(inputs, outputs);
    loaded.Load();
    CMIDICCSettings inBack(3);
    CMIDICCSettings outBack(2);
    CAutomationSettings automationBack(2);
    loaded.GetInputCCSettings(inBack);
    loaded.GetOutputCCSettings(outBack);
    loaded.GetAutomationSettings(automationBack);
    EXPECT_TRUE(inBack.Get(2).IsEnabled());
    EXPECT_EQ(inBack.Get(2).GetCurve(), 12);
    EXPECT_EQ(inBack.Get(2).GetChannel(), 16);
    EXPECT_EQ(inBack.Get(1).GetNumber(), 1);
    EXPECT_EQ(outBack.Get(0).GetNumber(), 77);
    EXPECT_EQ(outBack.Get(1).GetMin(), -0.25f);
    EXPECT_FALSE(automationBack.Get(0).IsEnabled());
    EXPECT_TRUE(automationBack.Get(1).IsEnabled());
    EXPECT_EQ(loaded.GetOutputRefreshRate(), 12.5);
    // GetSkinFile hands back text that the caller owns, expanded again to the full path under the
    // data folder.
    COwnedText skin;
    char* skinText = nullptr;
    loaded.GetSkinFile(skinText);
    skin.reset(skinText);
    EXPECT_EQ(std::string(skin.get()), DataFolder() + "/Skins/dark.xml");
}

TEST_F(DefaultSettingsTest, SkinOutsideTheDataFolderIsStoredWhole)
{
    // A path outside the data folder is written unchanged.
    settings.SetSkinFile("/home/user/skins/mine.xml");
    settings.Save();
    EXPECT_NE(PluginTests::ReadFile(SettingsFile()).find("<skinFile>/home/user/skins/mine.xml</skinFile>"),
              std::string::npos);

    char* skin = nullptr;
    // This object never loads, so it reports the factory default skin from the data folder.
    CAudioPluginDefaultSettings fresh(paths);
    fresh.GetSkinFile(skin);
    COwnedText owned(skin);
    EXPECT_STREQ(skin, paths.GetFactoryDefaultSkinPath());
    char* factory = nullptr;
    fresh.GetFactoryDefaultSkin(factory);
    COwnedText ownedFactory(factory);
    EXPECT_EQ(std::string(factory), DataFolder() + "/Skins/default.xml");
}

// A file of an older version, with every entry present, and what each version takes from it.
TEST_F(DefaultSettingsTest, OlderVersionsTakeDefaultsForWhatTheyLacked)
{
    // The version decides what is read. Item lists are read for every version, automation flags
    // from version 2 on and the refresh rate from version 3 on, with higher numbers read like 3. A
    // missing version acts like version 1.
    const struct
    {
        const char* version;
        bool automationRead;
        bool rateRead;
    } cases[] = {{"", false, false},    {"<version>1</version>", false, false},
                 {"<version>2</version>", true, false}, {"<version>3</version>", true, true},
                 {"<version>9</version>", true, true}};
    for (const auto& c : cases)
    {
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalSettings>") +
                                 c.version +
                                 "<skinFile>Skins/old.xml</skinFile>"
                                 "<inputCCSettings><itemCount>1</itemCount><item0><channel>4</channel>"
                                 "<version>1</version><number>33</number><enabled>1</enabled><curve>Exp</curve>"
                                 "<min>0</min><max>1</max></item0></inputCCSettings>"
                                 "<outputCCSettings><item1><channel>2</channel><version>1</version>"
                                 "<number>5</number><enabled>1</enabled><curve>Log</curve><min>0</min>"
                                 "<max>2</max></item1></outputCCSettings>"
                                 "<outputAutomationSettings><item0><version>1</version><enabled>1</enabled>"
                                 "</item0></outputAutomationSettings>"
                                 "<outputRefreshRate>20</outputRefreshRate></GlobalSettings>";
        PluginTests::WriteFile(SettingsFile(), text);
        // A default of 40 shows that a rate the version does not read falls back to the default,
        // not to the current value.
        settings.SetDefaultOutputRefreshRate(40.0);
        settings.Load();

        CMIDICCSettings in(3);
        CMIDICCSettings out(2);
        CAutomationSettings automation(2);
        settings.GetInputCCSettings(in);
        settings.GetOutputCCSettings(out);
        settings.GetAutomationSettings(automation);
        EXPECT_EQ(in.Get(0).GetChannel(), 4) << c.version;
        EXPECT_EQ(in.Get(0).GetNumber(), 33) << c.version;
        EXPECT_EQ(in.Get(0).GetCurve(), 7) << c.version;
        EXPECT_EQ(in.Get(1).GetNumber(), 1) << c.version;
        // The output list has no item 0 and no itemCount, so entry 0 keeps its default controller
        // 1 while item 1 is read on its own.
        EXPECT_EQ(out.Get(0).GetNumber(), 1) << c.version;
        EXPECT_EQ(out.Get(1).GetNumber(), 5) << c.version;
        EXPECT_EQ(automation.Get(0).IsEnabled(), c.automationRead) << c.version;
        EXPECT_FALSE(automation.Get(1).IsEnabled()) << c.version;
        EXPECT_EQ(settings.GetOutputRefreshRate(), c.rateRead ? 20.0 : 40.0) << c.version;
        char* skin = nullptr;
        settings.GetSkinFile(skin);
        COwnedText owned(skin);
        // A relative skin path in the file is resolved against the data folder.
        EXPECT_EQ(std::string(skin), DataFolder() + "/Skins/old.xml") << c.version;
        // Reading never writes.
        EXPECT_EQ(PluginTests::ReadFile(SettingsFile()), text);
    }
}

TEST_F(DefaultSettingsTest, DamagedFilesGiveTheDefaultsAndStayAsTheyWere)
{
    const std::string good =
        "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<GlobalSettings><version>3</version>"
        "<inputCCSettings><item0><channel>4</channel><number>33</number><enabled>1</enabled>"
        "<version>1</version><curve>Exp</curve><min>0</min><max>1</max></item0></inputCCSettings>"
        "<outputRefreshRate>20</outputRefreshRate></GlobalSettings>";
    const struct
    {
        const char* name;
        std::string text;
        bool write;
    } cases[] = {
        {"missing", "", false},
        {"empty", "", true},
        {"truncated", good.substr(0, good.size() / 2), true},
        {"malformed", "<GlobalSettings><version>3</versio></GlobalSettings>", true},
        {"not XML", "version=3\nskinFile=/etc/passwd\n", true},
        {"binary", std::string("\0\xff\xfe<\x01", 5), true},
    };
    for (const auto& c : cases)
    {
        // Values from an earlier load must give way to the defaults.
        PluginTests::WriteFile(SettingsFile(), good);
        settings.Load();
        // Removing the file makes the missing case truly missing, and each other case replaces the
        // file completely.
        std::remove(SettingsFile().c_str());
        if (c.write)
            PluginTests::WriteFile(SettingsFile(), c.text);
        // The current rate of 33 must give way to the default 50, which shows that Load resets
        // whatever it cannot read.
        settings.SetOutputRefreshRate(33.0);
        settings.Load();

        CMIDICCSettings in(3);
        settings.GetInputCCSettings(in);
        EXPECT_EQ(in.Get(0).GetChannel(), 0) << c.name;
        EXPECT_EQ(in.Get(0).GetNumber(), 0) << c.name;
        EXPECT_FALSE(in.Get(0).IsEnabled()) << c.name;
        EXPECT_EQ(settings.GetOutputRefreshRate(), 50.0) << c.name;
        struct stat info;
        // Load neither creates a missing file nor alters a damaged one.
        EXPECT_EQ(stat(SettingsFile().c_str(), &info) == 0, c.write) << c.name;
        if (c.write)
        {
            EXPECT_EQ(PluginTests::ReadFile(SettingsFile()), c.text) << c.name;
        }
    }
}

TEST_F(DefaultSettingsTest, DamagedEntriesKeepTheValuesLoadSet)
{
    const struct
    {
        const char* rate;
        double expected;
    } rates[] = {{"15", 15.0}, {"nan", 50.0}, {"-5", 50.0}, {"0", 50.0}, {"inf", 50.0}, {"fast", 50.0}};
    for (const auto& r : rates)
    {
        // The root element is not GlobalSettings, yet item 1 is still read, so the root's name is
        // not checked.
        const std::string text = std::string("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<Other><version>3</version>"
                                             "<inputCCSettings><item1><channel>99</channel><number>33</number>"
                                             "<enabled>1</enabled><version>1</version><curve>Exp</curve>"
                                             "<min>0</min><max>1</max></item1></inputCCSettings>"
                                             "<outputRefreshRate>") +
                                 r.rate + "</outputRefreshRate></Other>";
        PluginTests::WriteFile(SettingsFile(), text);
        settings.Load();
        CMIDICCSettings in(3);
        settings.GetInputCCSettings(in);
        // Entry 1 has a channel no MIDI message carries: that field keeps its default.
        EXPECT_EQ(in.Get(1).GetChannel(), 0);
        EXPECT_EQ(in.Get(1).GetNumber(), 33);
        EXPECT_TRUE(in.Get(1).IsEnabled());
        // Entry 0 is absent from the file and gets the defaults.
        EXPECT_EQ(in.Get(0).GetNumber(), 0);
        EXPECT_FALSE(in.Get(0).IsEnabled());
        EXPECT_EQ(settings.GetOutputRefreshRate(), r.expected) << r.rate;
    }
}

TEST_F(DefaultSettingsTest, AFailedSaveLeavesTheOldFile)
{
    settings.SetOutputRefreshRate(10.0);
    settings.Save();
    const std::string before = PluginTests::ReadFile(SettingsFile());
    // The whole number 10 is written without a fractional part.
    ASSERT_NE(before.find("<outputRefreshRate>10</outputRefreshRate>"), std::string::npos);

    // The new file cannot be written: a folder stands where it would go.
    const std::string blocker = SettingsFile() + ".partial";
    // A folder at the settings path plus ".partial" makes the save fail before the old file is
    // replaced.
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    settings.SetOutputRefreshRate(20.0);
    settings.Save();
    EXPECT_EQ(PluginTests::ReadFile(SettingsFile()), before);
    rmdir(blocker.c_str());

    // The new rate is still held in memory, so a later save writes it once the way is clear.
    settings.Save();
    EXPECT_NE(PluginTests::ReadFile(SettingsFile()).find("<outputRefreshRate>20</outputRefreshRate>"),
              std::string::npos);

    // Without a settings path nothing is written or read.
    PluginTests::CTestPaths nowhere("", PluginTests::MakeTemporaryFolder() + "/missing/folder");
    CAudioPluginDefaultSettings lost(nowhere);
    lost.Save();
    lost.Load();
    struct stat info;
    // Save does not create the missing parent folders, so no file appears there.
    EXPECT_NE(stat(nowhere.GetGlobalSettingsPath(), &info), 0);
}

std::string& ConfigFolder()
{
    // A function-local static lets CConfigTestPaths, which TAudioPluginConfig builds with no
    // arguments, find a folder chosen at run time; the static must be set before the config is
    // constructed.
    static std::string folder;
    return folder;
}

class CConfigTestPaths : public PluginTests::CTestPaths
{
public:
    CConfigTestPaths() : CTestPaths("/nowhere data", ConfigFolder()) {}
};

TEST(AudioPluginConfig, OnlyTheFirstInitializeReadsTheFile)
{
    ConfigFolder() = PluginTests::MakeTemporaryFolder();
    TAudioPluginConfig<CConfigTestPaths> config;
    EXPECT_FALSE(config.IsInitialized());
    // The file is written after the config exists but before Initialize, which is when the file is
    // read.
    const std::string path = config.GetDataPaths().GetGlobalSettingsPath();
    PluginTests::WriteFile(path, "<GlobalSettings><version>3</version><outputRefreshRate>5</outputRefreshRate>"
                                 "</GlobalSettings>");
    CParamInfos inputs;
    CParamInfos outputs;
    FillInfos(inputs, 4);
    FillInfos(outputs, 1);
    config.Initialize(inputs, outputs);
    EXPECT_TRUE(config.IsInitialized());
    EXPECT_EQ(config.GetDefaultSettings().GetOutputRefreshRate(), 5.0);

    PluginTests::WriteFile(path, "<GlobalSettings><version>3</version><outputRefreshRate>7</outputRefreshRate>"
                                 "</GlobalSettings>");
    CParamInfos more;
    FillInfos(more, 9);
    // A second Initialize changes nothing, even with 9 parameters and a new file: the rate stays 5
    // and only the first 4 inputs are filled, so entry 4 keeps the 0 of a new list.
    config.Initialize(more, more);
    EXPECT_EQ(config.GetDefaultSettings().GetOutputRefreshRate(), 5.0);
    CMIDICCSettings list(9);
    config.GetDefaultSettings().GetInputCCSettings(list);
    EXPECT_EQ(list.Get(3).GetNumber(), 3);
    EXPECT_EQ(list.Get(4).GetNumber(), 0);

    // Every call returns the same static settings object.
    EXPECT_EQ(&GetPluginStaticSettings(), &GetPluginStaticSettings());
}

}  // namespace
