#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "HostPluginLibrary/Effects/EffectMIDINode.h"
#include "HostPluginLibrary/Effects/EffectType.h"
#include "HostPluginLibrary/Processes/PluginControl.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"
#include "QuarnExt/RTASPlugin/RTASProcessGroup.h"
#include "tests/ScratchFolder.h"

using QuarnExt::RTASPlugin::CRTASEffectProcess;

namespace {

const uint32_t kPluginId = FourCharCode("9rne");
const int32_t kRTASHoldCode = 3;
const int kRate = 44100;

CRTASEffectProcess* lastCreated = nullptr;

const Quarn::DataModel::Objects::CProductInfo& Product()
{
    static const Quarn::DataModel::Objects::CProductInfo product("Druvan's Trilune 3 (Mono)", "3.52", "", "");
    return product;
}

CProcess* CreateEqualizer(CEffectType*)
{
    CProcess* process = CRTASEffectProcess::Create(new PluginsFilters::CTrilune, 50.0, nullptr, Product());
    lastCreated = dynamic_cast<CRTASEffectProcess*>(process);
    return process;
}

std::vector<float> Noise(size_t count, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    std::vector<float> samples(count);
    for (float& sample : samples)
        sample = value(random);
    return samples;
}

SHostMIDIEvent CC(int channel, int number, int value, uint8_t kind = 0xB0)
{
    SHostMIDIEvent event = {};
    event.bytes[4] = 3;
    event.bytes[8] = static_cast<uint8_t>(kind + channel - 1);
    event.bytes[9] = static_cast<uint8_t>(number);
    event.bytes[10] = static_cast<uint8_t>(value);
    return event;
}

// One mono equalizer instance made by an in-process group, as the host makes it, so that the
// test reaches the process itself: its chunks, its render and its MIDI nodes.
class RTASEffectProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::UseScratchConfigurationFolder("rtas-process");
        Platform::RegisterStandInFrameworks();
        const Quarn::Audio::DSP::CProcessInfo info(1, 1);
        group.reset(QuarnExt::RTASPlugin::CRTASProcessGroup::Create(kPluginId, CreateEqualizer, Product(), info, 1, false));
        group->SetHostCallback(&Platform::HostComponentCall);
        ASSERT_EQ(0, group->Initialize());
        group->EnableProcessType(kRTASHoldCode);
        type = dynamic_cast<CEffectType*>(group->GetProcessTypes()->front())->GetEffectTypeCode();
        lastCreated = nullptr;
        // The type makes the process; loading its resources first needs a bundle.
        ASSERT_EQ(0, group->FindProcessType(type)->CreateProcessInstance(&id));
        ASSERT_NE(nullptr, lastCreated);
        process = lastCreated;
        process->SetSampleRate(kRate);
    }

    void TearDown() override
    {
        if (process != nullptr)
            group->FindProcessType(type)->DeleteProcess(id);
        group.reset();
        CProcessGroupInterface::ClearHostCallback();
        Platform::UnregisterStandInFrameworks();
    }

    // The parameter adapter of input parameter k (0 the bypass).
    QuarnExt::RTASPlugin::CRTASParamAdapter& Input(int k) { return process->GetInputAdapters().GetElement(k); }
    int Find(const char* name)
    {
        for (int k = 1; k < process->GetInputAdapters().GetCount(); ++k)
            if (std::strcmp(Input(k).GetInfo().GetName(), name) == 0)
                return k;
        ADD_FAILURE() << name;
        return 1;
    }
    // Controller 20 on every channel drives parameter k over -40 to 40, enabled.
    auto& MapController20(int k)
    {
        auto& setting = process->GetInternals().GetMIDIController().GetInputCCList().GetElement(k);
        setting.SetChannel(0);
        setting.SetNumber(20);
        setting.SetMin(-40.0f);
        setting.SetMax(40.0f);
        setting.SetCurve(6);
        setting.SetEnabled(true);
        return setting;
    }

    std::vector<uint8_t> Chunk()
    {
        int32_t size = 0;
        EXPECT_EQ(0, process->GetChunkSize(CRTASEffectProcess::kStateChunkID, &size));
        std::vector<uint8_t> chunk(size_t(size > 0 ? size : 0));
        if (size > 0)
        {
            EXPECT_EQ(0, process->FillChunk(CRTASEffectProcess::kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(chunk.data())));
        }
        return chunk;
    }

    std::string StateText()
    {
        std::vector<uint8_t> chunk = Chunk();
        return chunk.size() > 56 ? std::string(reinterpret_cast<const char*>(chunk.data() + 56)) : std::string();
    }

    std::vector<float> Render(const std::vector<float>& input)
    {
        std::vector<float> in = input, out(input.size());
        float* ins[] = {in.data()};
        float* outs[] = {out.data()};
        EXPECT_EQ(0, process->Render(ins, outs, int32_t(input.size())));
        return out;
    }

    Platform::CHostMIDIClient* MIDIClient()
    {
        return Platform::CHostEngine::Get().GetMIDIClient(&process->GetMIDIConnection());
    }

    std::unique_ptr<CProcessGroup> group;
    uint32_t type = 0;
    int32_t id = 0;
    CRTASEffectProcess* process = nullptr;
};

TEST_F(RTASEffectProcessTest, StateChunkHasItsHeaderAndTextAndRestoresTheState)
{
    std::vector<unsigned char> names(64, 0xEE);
    EXPECT_EQ(0, process->GetChunkName(CRTASEffectProcess::kStateChunkID, names.data()));
    EXPECT_EQ("Druvan Audio Plugin State", std::string(reinterpret_cast<const char*>(names.data() + 1), names[0]));

    const int gain = Find("Low Gain");
    Input(gain).SetPluginValue(6.0f);
    Input(0).SetPluginValue(1.0f);
    const std::vector<uint8_t> chunk = Chunk();
    ASSERT_GT(chunk.size(), 57u);
    int32_t size = 0;
    std::memcpy(&size, chunk.data(), 4);
    const std::string text(reinterpret_cast<const char*>(chunk.data() + 56));
    EXPECT_EQ(int32_t(56 + text.size() + 1), size);
    EXPECT_EQ(0, chunk.back());
    EXPECT_EQ(0u, text.find("<?xml"));
    EXPECT_NE(std::string::npos, text.find("<Preset>"));
    EXPECT_NE(std::string::npos, text.find("<bypass>1</bypass>"));

    std::vector<uint8_t> stored = chunk;
    reinterpret_cast<SFicPlugInChunk*>(stored.data())->fChunkID = CRTASEffectProcess::kStateChunkID;
    uint8_t equal = 0;
    EXPECT_EQ(0, process->CompareChunk(reinterpret_cast<SFicPlugInChunk*>(stored.data()), &equal));
    EXPECT_EQ(1, equal);
    EXPECT_EQ(0, process->CompareChunk(reinterpret_cast<SFicPlugInChunk*>(stored.data()), nullptr));

    Input(gain).SetPluginValue(-3.0f);
    Input(0).SetPluginValue(0.0f);
    EXPECT_EQ(0, process->CompareChunk(reinterpret_cast<SFicPlugInChunk*>(stored.data()), &equal));
    EXPECT_EQ(0, equal);
    EXPECT_EQ(0, process->SetChunk(CRTASEffectProcess::kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(stored.data())));
    EXPECT_EQ(6.0f, Input(gain).GetValue());
    EXPECT_EQ(1.0f, Input(0).GetValue());
    EXPECT_EQ(0, process->CompareChunk(reinterpret_cast<SFicPlugInChunk*>(stored.data()), &equal));
    EXPECT_EQ(1, equal);
}

// Automation between GetChunkSize and GetChunk can lengthen the text; the host allocated only
// the announced size.
TEST_F(RTASEffectProcessTest, FillChunkNeverWritesBeyondTheAnnouncedSize)
{
    std::vector<uint8_t> unannounced(4096, 0xAB);
    EXPECT_EQ(CRTASEffectProcess::kStateChunkRefused,
              process->FillChunk(CRTASEffectProcess::kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(unannounced.data())));
    EXPECT_EQ(0xAB, unannounced[0]);

    process->GetInternals().SetProgramName("short");
    const std::string announcedText = StateText();
    int32_t announced = 0;
    ASSERT_EQ(0, process->GetChunkSize(CRTASEffectProcess::kStateChunkID, &announced));
    for (const char* name : {"a much longer program name than before, set by the host's automation", "s"})
    {
        SCOPED_TRACE(name);
        process->GetInternals().SetProgramName(name);
        const size_t guard = 64;
        std::vector<uint8_t> record(size_t(announced) + guard, 0xCD);
        ASSERT_EQ(0, process->FillChunk(CRTASEffectProcess::kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(record.data())));
        for (size_t i = size_t(announced); i < record.size(); ++i)
            ASSERT_EQ(0xCD, record[i]) << i;
        int32_t size = 0;
        std::memcpy(&size, record.data(), 4);
        EXPECT_LE(size, announced);
        const std::string text(reinterpret_cast<const char*>(record.data() + 56));
        EXPECT_EQ(size_t(size), text.size() + 57);
        // What no longer fits is the text the size was announced for; what fits is the current one.
        EXPECT_EQ(std::strlen(name) > 5 ? announcedText : StateText(), text);
    }
}

TEST_F(RTASEffectProcessTest, DamagedStateChunksChangeNothing)
{
    const int gain = Find("Low Gain");
    Input(gain).SetPluginValue(4.0f);
    const std::vector<uint8_t> good = Chunk();
    Input(gain).SetPluginValue(-2.0f);
    const std::string before = StateText();
    std::string wide = "<Preset><version>2</version><GUI";
    for (int i = 0; i < 2000; ++i)
        wide += " a" + std::to_string(i) + "='1'";
    wide += "/></Preset>";

    struct SCase
    {
        const char* what;
        int32_t size;       // written at offset 0
        size_t length;      // bytes handed over
        const char* text;   // placed at 56 (null: the good chunk's text)
        bool nul;           // a NUL after the text
    };
    const int32_t goodSize = int32_t(good.size());
    const SCase cases[] = {
        {"size below the header", 40, good.size(), nullptr, true},
        {"header and NUL only", 56, good.size(), nullptr, true},
        {"negative size", -1000, good.size(), nullptr, true},
        {"size beyond the bytes", goodSize + 1, good.size(), nullptr, true},
        {"bytes shorter than the header", goodSize, 30, nullptr, true},
        {"no NUL", 0, 0, "<Preset><progName>x</progName></Preset>", false},
        {"not XML", 0, 0, "this is not XML", true},
        {"unclosed XML", 0, 0, "<Preset><progName>x</progName>", true},
        {"empty state element", 0, 0, "<Preset/>", true},
        {"only a program name", 0, 0, "<Preset><progName>x</progName></Preset>", true},
        {"another program's XML", 0, 0, "<html><body><version>2</version></body></html>", true},
        {"global settings", 0, 0, "<GlobalSettings><version>3</version><skinFile>a.xml</skinFile></GlobalSettings>", true},
        {"an element too wide", 0, 0, wide.c_str(), true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> chunk = good;
        size_t length = c.length;
        int32_t size = c.size;
        if (c.text != nullptr)
        {
            chunk.resize(56);
            chunk.insert(chunk.end(), c.text, c.text + std::strlen(c.text));
            if (c.nul)
                chunk.push_back(0);
            length = chunk.size();
            size = int32_t(chunk.size());
        }
        std::memcpy(chunk.data(), &size, 4);
        EXPECT_EQ(CRTASEffectProcess::kStateChunkRefused, process->ApplyStateChunk(chunk.data(), length));
        if (length == chunk.size() && size == int32_t(chunk.size()))
        {
            EXPECT_EQ(CRTASEffectProcess::kStateChunkRefused,
                      process->SetChunk(CRTASEffectProcess::kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(chunk.data())));
            EXPECT_FALSE(process->CompareStateChunk(chunk.data(), chunk.size()));
        }
        EXPECT_EQ(before, StateText());
    }
    EXPECT_EQ(CRTASEffectProcess::kStateChunkRefused, process->ApplyStateChunk(nullptr, 100));
    EXPECT_EQ(0, process->ApplyStateChunk(good.data(), good.size()));
    EXPECT_EQ(4.0f, Input(gain).GetValue());
}

// The state chunk while memory runs out, at each allocation in turn: the host's size and fill
// calls either fail (std::bad_alloc, which the entry points answer as out of memory) leaving the
// host's record as it made it, or give the bytes a clean save gives; a chunk applied either takes
// the whole state or leaves the instance's state as it was. Memory back, the next save is clean.
TEST_F(RTASEffectProcessTest, StateChunksAreWrittenAndAppliedWholeOrNotAtAllWhileMemoryRunsOut)
{
    auto setUp = [&](float gain, float bypass, const char* name, int controller) {
        Input(Find("Low Gain")).SetPluginValue(gain);
        Input(0).SetPluginValue(bypass);
        process->GetInternals().SetProgramName(name);
        process->GetInternals().GetMIDIInputDefault().SetValue(false);
        MapController20(Find("High Gain")).SetNumber(controller);
    };
    setUp(6.0f, 1.0f, "Before", 21);
    const std::vector<uint8_t> before = Chunk();
    setUp(-3.0f, 0.0f, "After the restore", 40);
    const std::vector<uint8_t> after = Chunk();
    ASSERT_GT(after.size(), 57u);
    ASSERT_NE(before, after);

    // The host's record: its header part, then bytes the plug-in has not written.
    std::vector<uint8_t> blank(after.size() + 64, 0xCD);
    std::fill(blank.begin(), blank.begin() + 56, uint8_t(0));
    size_t failed = 0;
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
        [&](size_t nth, auto failing) {
            std::vector<uint8_t> record = blank;
            const Quarn::Testing::CFailedRun run = failing([&] {
                int32_t size = 0;
                ASSERT_EQ(0, process->GetChunkSize(CRTASEffectProcess::kStateChunkID, &size));
                ASSERT_EQ(int32_t(after.size()), size);
                ASSERT_EQ(0, process->FillChunk(CRTASEffectProcess::kStateChunkID,
                                                reinterpret_cast<SFicPlugInChunk*>(record.data())));
            });
            failed += run.threw;
            const std::vector<uint8_t> filled(record.begin(), record.begin() + long(after.size()));
            EXPECT_TRUE(run.threw ? record == blank : filled == after) << nth;
            EXPECT_EQ(after, Chunk()) << nth;
        },
        100000));
    EXPECT_GT(failed, 0u);

    failed = 0;
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
        [&](size_t nth, auto failing) {
            ASSERT_EQ(0, process->ApplyStateChunk(before.data(), before.size()));
            ASSERT_EQ(before, Chunk());
            int32_t answer = -1;
            const Quarn::Testing::CFailedRun run =
                failing([&] { answer = process->ApplyStateChunk(after.data(), after.size()); });
            failed += run.threw;
            EXPECT_TRUE(run.threw || answer == 0) << nth;
            EXPECT_EQ(run.threw ? before : after, Chunk()) << nth;
        },
        100000));
    EXPECT_GT(failed, 0u);
}

TEST_F(RTASEffectProcessTest, ControlChangesDriveTheirMappedParameters)
{
    ASSERT_NE(nullptr, MIDIClient());
    const int gain = Find("Low Gain");
    auto& setting = MapController20(gain);
    auto& last = process->GetInternals().GetMIDIController().GetLastMessage();

    const std::vector<float> silence(64, 0.0f);
    struct SStep
    {
        std::vector<SHostMIDIEvent> events;
        float expected;
    };
    const SStep steps[] = {
        {{CC(16, 20, 127)}, 40.0f},
        {{CC(1, 20, 0, 0x90)}, 40.0f},             // a Note On
        {{CC(3, 21, 64)}, 40.0f},                  // no setting for this controller
        {{CC(2, 20, 0), CC(5, 20, 127), CC(7, 20, 0)}, -40.0f},  // in order: the last wins
    };
    for (const SStep& step : steps)
    {
        MIDIClient()->QueueInputEvents(1, step.events);
        Render(silence);
        EXPECT_FLOAT_EQ(step.expected, Input(gain).GetValue());
    }
    EXPECT_EQ(7, last.GetChannel());
    EXPECT_EQ(20, last.GetNumber());
    EXPECT_EQ(0, last.GetValue());

    // The events buffer holds 1024 records: what the host offers beyond them is never read.
    std::vector<SHostMIDIEvent> flood(1025, CC(1, 20, 127));
    flood.back() = CC(1, 20, 0);
    MIDIClient()->QueueInputEvents(1, flood);
    Render(silence);
    EXPECT_FLOAT_EQ(40.0f, Input(gain).GetValue());

    setting.SetEnabled(false);
    MIDIClient()->QueueInputEvents(1, {CC(1, 20, 0)});
    Render(silence);
    EXPECT_FLOAT_EQ(40.0f, Input(gain).GetValue());
}

// A state whose own MIDI settings map controller 20 to Low Gain over a range of every kind (a
// bound the text gives as no number keeps the default mapping's, the control's own), then
// controller values 0, 64 and 127: Low Gain never leaves -40 to 40 dB, and neither does the value
// the state saves.
TEST_F(RTASEffectProcessTest, MappingsOfAStateMoveTheControlOnlyWithinItsRange)
{
    ASSERT_NE(nullptr, MIDIClient());
    const int gain = Find("Low Gain");
    const std::vector<uint8_t> chunk = Chunk();
    const std::string saved = StateText();
    const std::string flag = "<MIDIInputDefault>1</MIDIInputDefault>";
    const size_t at = saved.find(flag);
    ASSERT_NE(std::string::npos, at) << saved;
    const std::string param = "<param" + std::to_string(gain - 1) + ">";

    const struct
    {
        const char* min;
        const char* max;
    } cases[] = {{"-3.4e38", "3.4e38"}, {"-3.4028235e38", "3.4028235e38"}, {"1e30", "1e30"}, {"-1e39", "1e39"},
                 {"inf", "-inf"}, {"nan", "1"}, {"30", "-30"}, {"5", "5"}, {"1e-40", "1e-39"}, {"-100", "12"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.min) + " to " + c.max);
        const std::string mapping = "<setting" + std::to_string(gain) +
                                    "><channel>0</channel><version>1</version><number>20</number><enabled>1</enabled>"
                                    "<curve>Linear</curve><min>" + c.min + "</min><max>" + c.max + "</max></setting" +
                                    std::to_string(gain) + ">";
        const std::string text = saved.substr(0, at) + "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings>" +
                                 "<settingCount>" + std::to_string(process->GetInputAdapters().GetCount()) +
                                 "</settingCount>" + mapping + "</MIDIInputSettings>" + saved.substr(at + flag.size());
        std::vector<uint8_t> state(chunk.begin(), chunk.begin() + 56);
        state.insert(state.end(), text.begin(), text.end());
        state.push_back(0);
        const int32_t size = int32_t(state.size());
        std::memcpy(state.data(), &size, 4);
        ASSERT_EQ(0, process->ApplyStateChunk(state.data(), state.size()));

        for (int value : {0, 64, 127})
        {
            MIDIClient()->QueueInputEvents(1, {CC(1, 20, value)});
            Render(std::vector<float>(64, 0.0f));
            const float set = Input(gain).GetValue();
            EXPECT_TRUE(set >= -40.0f && set <= 40.0f) << value << ": " << set;
            const std::string after = StateText();
            const size_t stored = after.find(param);
            ASSERT_NE(std::string::npos, stored);
            const float restored = std::strtof(after.c_str() + stored + param.size(), nullptr);
            EXPECT_TRUE(restored >= -40.0f && restored <= 40.0f) << after.substr(stored, 40);
        }
    }
}

TEST_F(RTASEffectProcessTest, TheHostsChannelsAndBufferSizeReachTheInputBeforeTheNextBlock)
{
    Platform::CHostMIDIClient* client = MIDIClient();
    ASSERT_NE(nullptr, client);
    const int gain = Find("Low Gain");
    MapController20(gain);
    const std::vector<float> silence(64, 0.0f);

    // The user routes only channel 1 to the instance between two blocks: the next block already
    // takes nothing from channel 2.
    client->SetHostChannelMask(1, 0x0001);
    client->QueueInputEvents(1, {CC(1, 20, 127), CC(2, 20, 0)});
    Render(silence);
    EXPECT_FLOAT_EQ(40.0f, Input(gain).GetValue());
    EXPECT_EQ(0x0001, client->GetInputNode(1)->channelMask);
    client->SetHostChannelMask(1, 0xFFFF);
    client->QueueInputEvents(1, {CC(2, 20, 0)});
    Render(silence);
    EXPECT_FLOAT_EQ(-40.0f, Input(gain).GetValue());

    // A smaller buffer from the host: the block reads only as many events; a larger one than the
    // instance's event buffer holds is cut to it.
    client->SetHostBufferSize(1, 2);
    client->QueueInputEvents(1, {CC(1, 20, 127), CC(1, 20, 127), CC(1, 20, 0)});
    Render(silence);
    EXPECT_FLOAT_EQ(40.0f, Input(gain).GetValue());
    EXPECT_EQ(2, client->GetInputNode(1)->bufferSize);
    client->SetHostBufferSize(1, 1 << 20);
    Render(silence);
    EXPECT_EQ(1024, client->GetInputNode(1)->bufferSize);
    EXPECT_EQ(1024, client->GetInputRecord(1)->fBufferSize);

    // Once taken, nothing is asked of the host again.
    const int asked = Platform::CHostEngine::Get().CountCalls("MIDI::SetInputNodeBufferSize") +
                      Platform::CHostEngine::Get().CountCalls("MIDI::SetInputNodeChannelMask");
    Render(silence);
    Render(silence);
    EXPECT_EQ(asked, Platform::CHostEngine::Get().CountCalls("MIDI::SetInputNodeBufferSize") +
                         Platform::CHostEngine::Get().CountCalls("MIDI::SetInputNodeChannelMask"));
}

TEST_F(RTASEffectProcessTest, OutputsLeaveAsControlChangesOnTheirChannel)
{
    ASSERT_NE(nullptr, MIDIClient());
    auto& outputs = process->GetInternals().GetMIDIController().GetOutputCCList();
    ASSERT_GT(outputs.GetCount(), 0);
    auto& setting = outputs.GetElement(0);
    setting.SetNumber(30);
    setting.SetEnabled(true);
    // The meter's range with a value far above it, then far below, and in between; channel 0
    // ("any") goes out on channel 1.
    const struct
    {
        int channel;
        float min, max;
        uint8_t status;
        int value;
    } cases[] = {{0, -100.0f, -99.0f, 0xB0, 127}, {16, 1000.0f, 1001.0f, 0xBF, 0}, {3, 1000.0f, 1000.0f, 0xB2, 0}};
    for (const auto& c : cases)
    {
        setting.SetChannel(c.channel);
        setting.SetMin(c.min);
        setting.SetMax(c.max);
        MIDIClient()->TakeOutputEvents(1);
        for (int i = 0; i < 40; ++i)
            Render(Noise(1024, unsigned(i)));
        const std::vector<SHostMIDIEvent> sent = MIDIClient()->TakeOutputEvents(1);
        ASSERT_FALSE(sent.empty());
        for (const SHostMIDIEvent& event : sent)
        {
            EXPECT_EQ(c.status, event.bytes[8]);
            EXPECT_EQ(30, event.bytes[9]);
            EXPECT_EQ(c.value, event.bytes[10]);
            EXPECT_EQ(3, event.bytes[4]);
        }
    }
}

// A user maps Peak to a controller over the meter's -60 to 0 dB with the Square curve, and the
// signal peaks at -6 dB: 0.9 of the way, sent through the curve forward, as the settings dialog
// draws it, as 0.81 x 127 = 103 (the curve's inverse would send 120).
TEST_F(RTASEffectProcessTest, OutputsLeaveThroughTheirCurveForward)
{
    ASSERT_NE(nullptr, MIDIClient());
    const auto& infos = process->GetInternals().GetFilter()->GetOutputParamInfos();
    int peak = -1;
    for (int j = 0; j < infos.GetCount(); ++j)
        if (std::strcmp(infos.Get(j).GetName(), "Peak") == 0)
            peak = j;
    ASSERT_GE(peak, 0);
    auto& setting = process->GetInternals().GetMIDIController().GetOutputCCList().GetElement(peak);
    setting.SetChannel(1);
    setting.SetNumber(31);
    setting.SetMin(-60.0f);
    setting.SetMax(0.0f);
    setting.SetCurve(Quarn::DataModel::Objects::eParamValueCurveSquare);
    setting.SetEnabled(true);

    // A 1 kHz tone peaking at -6 dB, long enough for the meter to settle.
    const double amplitude = std::pow(10.0, -6.0 / 20.0);
    std::vector<float> tone(1024);
    for (int i = 0; i < 40; ++i)
    {
        for (size_t s = 0; s < tone.size(); ++s)
            tone[s] = float(amplitude * std::sin(2.0 * M_PI * 1000.0 * double(size_t(i) * tone.size() + s) / kRate));
        if (i == 30)
            MIDIClient()->TakeOutputEvents(1);
        Render(tone);
    }
    EXPECT_NEAR(-6.0f, process->GetOutputAdapters().Get(peak).GetValue(), 0.05f);
    const std::vector<SHostMIDIEvent> sent = MIDIClient()->TakeOutputEvents(1);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(0xB0, int(sent.back().bytes[8]));
    EXPECT_EQ(31, int(sent.back().bytes[9]));
    EXPECT_EQ(103, int(sent.back().bytes[10]));
}

TEST_F(RTASEffectProcessTest, BlocksOfAnySizeStayFiniteAndAllocateOnlyForANewLength)
{
    // Our stand-in host records every MIDI call it gets, which allocates on its side.
    ASSERT_EQ(0, process->CloseMIDIConnection());
    Input(Find("Low Gain")).SetPluginValue(12.0f);
    std::vector<float> input = Noise(9000, 7);
    input[3] = std::nanf("");
    input[100] = INFINITY;
    input[5000] = -INFINITY;
    // Outputs are published for the editor about every 880 samples: several times among these
    // blocks, the changed response curve included.
    for (int32_t size : {0, 1, 7, 512, 8193})
    {
        SCOPED_TRACE(size);
        const std::vector<float> block(input.begin(), input.begin() + size);
        Render(block);
        Quarn::Testing::CAllocationCounter allocations;
        const std::vector<float> out = Render(block);
        allocations.Disarm();
        // The two vectors of each Render are the test's own.
        EXPECT_EQ(size == 0 ? 0u : 2u, allocations.GetCount());
        for (float sample : out)
            ASSERT_TRUE(std::isfinite(sample));
    }
    // A parameter the host or a state pushed out of range reaches the DSP object clamped.
    Input(Find("Low Gain")).SetPluginValue(INFINITY);
    Input(Find("Low Freq")).SetPluginValue(1e30f);
    for (int i = 0; i < 4; ++i)
        for (float sample : Render(Noise(256, unsigned(i))))
            ASSERT_TRUE(std::isfinite(sample));
}

// The adapter adds nothing of its own to the sound: the same values, ramps included, run straight
// through the equalizer give the same samples.
// A block is silence when no sample is above 1e-10 (a NaN, made 0, is not; an infinity is):
// the flat equalizer then runs its tail on silence, which gives zeros, instead of passing the
// block through. Where the one loud sample sits does not matter.
// A host that will not close the instance's MIDI connection may still reach its nodes: they
// outlive the instance, touch its freed connection no more, and go with the module.
TEST_F(RTASEffectProcessTest, NodesOfAConnectionTheHostWillNotCloseGoWithTheModule)
{
    ASSERT_NE(nullptr, MIDIClient());
    FreeKeptMIDINodes();
    Platform::CHostEngine::Get().SetResult("FicUnRegisterDirectMIDIClient", -1);
    group->FindProcessType(type)->DeleteProcess(id);
    process = nullptr;
    Platform::CHostEngine::Get().ClearResult("FicUnRegisterDirectMIDIClient");
    EXPECT_EQ(2, GetKeptMIDINodeCount());
    FreeKeptMIDINodes();
    EXPECT_EQ(0, GetKeptMIDINodeCount());
}

TEST_F(RTASEffectProcessTest, SilenceIsNoSampleAbove1e10)
{
    float limit = float(1e-10);
    if (double(limit) > 1e-10)
        limit = std::nextafter(limit, 0.0f);
    const float above = std::nextafter(limit, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float fill;
        int at;  // where value goes, or -1
        float value;
        bool silent;
    };
    const Case cases[] = {
        {limit, -1, 0.0f, true},   {-limit, -1, 0.0f, true},  {limit, 0, above, false}, {limit, 40, -above, false},
        {limit, 66, above, false}, {nan, -1, 0.0f, true},     {nan, 9, above, false},   {0.0f, 63, nan, true},
    };
    for (const Case& c : cases)
    {
        std::vector<float> input(67, c.fill);
        if (c.at >= 0)
            input[size_t(c.at)] = c.value;
        const std::vector<float> output = Render(input);
        bool zeros = true;
        for (float sample : output)
            zeros = zeros && sample == 0.0f;
        EXPECT_EQ(c.silent, zeros) << c.fill << " with " << c.value << " at " << c.at;
    }
}

// The render is the equalizer run directly with the parameter sets the values call for: what was
// given before the first block at once, a change after it as a ramp across the next block with
// samples, then the values reached, once; nothing for blocks where nothing moved.
TEST_F(RTASEffectProcessTest, RenderEqualsTheEqualizerRunDirectly)
{
    const int count = process->GetInputAdapters().GetCount() - 1;
    PluginsFilters::CTrilune reference;
    reference.Initialize(44100.0, true);
    reference.Initialize(double(kRate), true);
    Quarn::Audio::DSP::CDynamicParamsVariations ramps(2, count);
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        values[size_t(i)] = Input(i + 1).GetValue();
    const int pre = Find("Pre"), band = Find("Band 2 Active"), gain = Find("Gain 2");
    const auto set = [&](int k, float value) {
        Input(k).SetPluginValue(value);
        return k - 1;
    };
    struct SBlock
    {
        int n;
        int sets;  // the parameter sets the equalizer gets
    };
    // Before block 0: the pre gain and band 2; before block 1: the pre gain again; before block 4
    // (no samples): band 2's gain, which waits for block 5.
    const SBlock blocks[] = {{300, 1}, {301, 2}, {1, 1}, {512, 0}, {0, 0}, {700, 2}, {64, 1}, {64, 0}};
    std::vector<int> moved;
    for (int b = 0; b < int(sizeof(blocks) / sizeof(blocks[0])); ++b)
    {
        const int n = blocks[b].n;
        if (b == 0)
        {
            values[size_t(set(pre, -6.0f))] = -6.0f;
            values[size_t(set(band, 1.0f))] = 1.0f;
            values[size_t(set(gain, 5.0f))] = 5.0f;
        }
        if (b == 1)
            moved = {set(pre, 3.0f)};
        if (b == 4)
            moved = {set(gain, -4.0f)};
        ramps.SetCount(blocks[b].sets);
        for (int i = 0; i < count && blocks[b].sets > 0; ++i)
        {
            ramps.Get(0).SetValue(i, values[size_t(i)]);
            if (blocks[b].sets == 2)
                ramps.Get(1).SetValue(i, 0.0f);
        }
        if (blocks[b].sets == 2)
        {
            for (int i : moved)
            {
                const float target = Input(i + 1).GetValue();
                ramps.Get(1).SetValue(i, float(double(target - values[size_t(i)]) / double(n)));
                values[size_t(i)] = target;
            }
        }
        std::vector<float> input = Noise(static_cast<size_t>(n), unsigned(100 + b));
        std::vector<float> expected(input.size());
        Quarn::Audio::DSP::CAudioStream in, out;
        in.buffer = input.data();
        in.size = n;
        out.buffer = expected.data();
        out.size = n;
        Quarn::Audio::DSP::CAudioStreams ins(1, &in, false), outs(1, &out, false);
        const Quarn::Audio::DSP::CProcessContext context = {&ins, &outs, n, &ramps, 0};
        reference.Process(context);
        const std::vector<float> rendered = Render(input);
        ASSERT_EQ(expected, rendered) << "block " << b;
    }
}

}  // namespace

namespace {

// The host's bypass control fades to the dry signal and back; a silent input then runs the
// equalizer's tail, which dies away.
TEST_F(RTASEffectProcessTest, BypassFadesToTheDrySignalAndSilenceRunsTheTail)
{
    Input(Find("Low Active")).SetPluginValue(1.0f);
    Input(Find("Low Gain")).SetPluginValue(12.0f);
    for (int i = 0; i < 4; ++i)
        Render(Noise(512, unsigned(i)));
    ASSERT_EQ(0, process->SetControlValue(1, INT32_MAX));
    EXPECT_TRUE(process->IsBypassed());
    std::vector<float> input, output;
    for (int i = 0; i < 40; ++i)
    {
        input = Noise(512, unsigned(10 + i));
        output = Render(input);
    }
    EXPECT_EQ(input, output);
    ASSERT_EQ(0, process->SetControlValue(1, INT32_MIN));
    for (int i = 0; i < 40; ++i)
    {
        input = Noise(512, unsigned(60 + i));
        output = Render(input);
    }
    EXPECT_NE(input, output);

    std::vector<float> tail = Render(std::vector<float>(512, 0.0f));
    float first = 0.0f;
    for (float sample : tail)
        first = std::max(first, std::fabs(sample));
    for (int i = 0; i < 400; ++i)
        tail = Render(std::vector<float>(512, 0.0f));
    float last = 0.0f;
    for (float sample : tail)
        last = std::max(last, std::fabs(sample));
    EXPECT_GT(first, 0.0f);
    EXPECT_LT(last, first * 1e-3f);
}

}  // namespace
