/*
 * Tests the chunk kinds a plug-in offers to the host, and two chunks built on ChunkDataParser
 * data. The controls state chunk stores each discrete control's step under a four-character key
 * made from its ID, and the MIDI connection chunk carries an instance identifier. The fixture
 * builds four controls: an excluded bypass, two discrete controls and one of another class. Fetch
 * fills a record with GetChunk, and Apply restores it through ReadControlsState followed by
 * GetStoredValue for each control. Records are zeroed word arrays whose data start 56 bytes in.
 */
#include "HostPluginLibrary/Chunks/ControlsStateChunk.h"
#include "HostPluginLibrary/Chunks/MIDIConnectionChunk.h"
#include "HostPluginLibrary/Chunks/PlugInChunkTypes.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBypassID = FourCharCode("bypa");
constexpr uint32_t kModeID = FourCharCode("mode");
constexpr uint32_t kBandID = FourCharCode("band");
constexpr uint32_t kPlugInID = FourCharCode("dvrs");  // the product's own kind
// Four spaces: the ID that GetChunkID reports when it refuses an index.
constexpr uint32_t kBlanks = FourCharCode("    ");

// A control of neither library class, as the adapter's are.
class COtherControl : public CPluginControl
{
public:
    uint32_t GetID() const override { return FourCharCode("othr"); }
    int32_t GetDefaultValue() const override { return 0; }
    int32_t GetNumSteps() const override { return 0; }
    int32_t TextToValue(const char*) const override { return 0; }
    bool IsValidCharacter(char) const override { return false; }
    void GetName(char* out, int32_t, uint32_t) const override { out[0] = 0; }
    int32_t GetInfoA() const override { return 0; }
    int32_t GetInfoB() const override { return 0; }
    int32_t IsContinuous() const override { return 1; }
    void ValueToText(char* out, int32_t, int32_t) const override { out[0] = 0; }
    uint8_t IsAutomatable() const override { return 1; }
};

// A chunk record of a given size, zeroed, the way the host allocates one.
struct SChunk
{
    // Storage rounds up to 8-byte words and keeps the size asked for; Data returns the bytes from
    // offset 56 up to that size.
    explicit SChunk(int32_t size) : storage(static_cast<size_t>(size + 7) / 8, 0), size(static_cast<size_t>(size)) {}
    SFicPlugInChunk* Get() { return reinterpret_cast<SFicPlugInChunk*>(storage.data()); }
    std::vector<uint8_t> Data() { return {GetChunkData(Get()), GetChunkData(Get()) + size - 56}; }

    std::vector<uint64_t> storage;
    size_t size;
};

TEST(PlugInChunkTypes, OfferedKindsSkipTheControlsStateWhenNothingCarriesState)
{
    CPlugInChunkTypes types;
    types.AddChunkType(CPlugInChunkTypes::kControlsStateID, CControlsStateChunk::kName, CPlugInChunkTypes::kComputedSize);
    types.AddChunkType(CPlugInChunkTypes::kMIDIConnectionID, CMIDIConnectionChunk::kName,
                       CPlugInChunkTypes::kComputedSize);
    // With only the controls state and MIDI connection kinds there are no plug-in chunks; a third
    // kind adds one.
    EXPECT_FALSE(types.HasPlugInChunks());
    types.AddChunkType(kPlugInID, "Druvan Audio Plugin State", CPlugInChunkTypes::kComputedSize);
    EXPECT_TRUE(types.HasPlugInChunks());

    // Passing false leaves the controls state out, so 3 kinds count as 2.
    EXPECT_EQ(3, types.GetNumChunks(true));
    EXPECT_EQ(2, types.GetNumChunks(false));
    struct Case
    {
        int32_t index;
        bool offerControlsState;
        int32_t answer;
        uint32_t id;
    };
    // Indices are 1-based in registration order, and without the controls state index 1 is the
    // MIDI connection. Index 0, negatives and one past the end fail with -7157 and set the ID to
    // four spaces.
    const Case cases[] = {
        {1, true, 0, CPlugInChunkTypes::kControlsStateID},
        {2, true, 0, CPlugInChunkTypes::kMIDIConnectionID},
        {3, true, 0, kPlugInID},
        {4, true, -7157, kBlanks},
        {1, false, 0, CPlugInChunkTypes::kMIDIConnectionID},
        {2, false, 0, kPlugInID},
        {3, false, -7157, kBlanks},
        {0, true, -7157, kBlanks},
        {-1, false, -7157, kBlanks},
        {INT32_MIN, true, -7157, kBlanks},
    };
    for (const Case& c : cases)
    {
        uint32_t id = 0;
        EXPECT_EQ(c.answer, types.GetChunkID(c.index, c.offerControlsState, &id)) << c.index;
        EXPECT_EQ(c.id, id) << c.index;
    }

    unsigned char name[256];
    EXPECT_EQ(0, types.GetChunkName(CPlugInChunkTypes::kMIDIConnectionID, name));
    // Names come back as a length byte followed by the characters.
    EXPECT_EQ("MIDI Connection Data", std::string(reinterpret_cast<char*>(name + 1), name[0]));
    std::memset(name, 0x55, sizeof(name));
    // An unknown ID still answers 0 but writes nothing, so the 0x55 fill survives.
    EXPECT_EQ(0, types.GetChunkName(0x78787878, name));
    EXPECT_EQ(0x55, name[0]);
    int32_t size = 0;
    EXPECT_TRUE(types.GetRegisteredSize(kPlugInID, &size));
    EXPECT_EQ(-152, size);
    EXPECT_FALSE(types.GetRegisteredSize(0x78787878, &size));

    CPlugInChunkTypes longName;
    longName.AddChunkType(kPlugInID, std::string(300, 'n').c_str(), 0);
    EXPECT_EQ(0, longName.GetChunkName(kPlugInID, name));
    // The 300-character name is cut to 255, the most a length byte can hold.
    EXPECT_EQ(255, name[0]);
}

struct ControlsStateFixture : ::testing::Test
{
    ControlsStateFixture()
    {
        // Controls are indexed from 1 in insertion order: 1 the bypass, 2 mode (steps 0 to 10), 3
        // the other control, 4 band (-3 to 3).
        controls.AddControl(new CPluginControl_OnOff(kBypassID, "Bypass", 0, true));
        controls.AddControl(new CPluginControl_Discrete(kModeID, "Mode", 0, 10, 5, true));
        controls.AddControl(new COtherControl);
        controls.AddControl(new CPluginControl_Discrete(kBandID, "Band", -3, 3, 0, true));
        state.ExcludeControl(kBypassID);
    }

    // Writes the state of the controls as the host would fetch it.
    std::vector<uint8_t> Fetch(SChunk& chunk)
    {
        EXPECT_EQ(0, state.GetChunk(controls, chunk.Get(), chunk.size));
        // The ID is set as the host would set it; CompareChunk only compares chunks with the
        // controls state ID, as the end of RoundTripAndComparison shows.
        chunk.Get()->fChunkID = CPlugInChunkTypes::kControlsStateID;
        return chunk.Data();
    }

    // Applies a chunk the way the effect process does: all or nothing, every control but the bypass.
    bool Apply(const SFicPlugInChunk* chunk, size_t size)
    {
        if (!state.ReadControlsState(chunk, size))
            return false;
        // Starting at 2 skips the bypass, so a bypass value in a chunk is never applied.
        for (int32_t i = 2; i <= controls.GetControlCount(); ++i)
        {
            int32_t value = 0;
            bool found = false;
            const int32_t answer = state.GetStoredValue(controls.GetControl(i), &value, &found);
            // Control 3 is of neither library class and gets -7401; only values that are found are
            // set.
            EXPECT_EQ(i == 3 ? -7401 : 0, answer) << i;
            if (found)
                controls.GetControl(i)->SetValue(value);
        }
        return true;
    }

    CPluginControlList controls;
    CControlsStateChunk state;
};

TEST_F(ControlsStateFixture, HoldsTheStepOfEveryDiscreteControlButTheExcluded)
{
    controls.GetControl(4)->SetValue(controls.GetControl(4)->TextToValue("-2"));
    const int32_t size = state.GetChunkSize(controls);
    // Header 56, marker 4, then 12 for each stored control: 'l_mode' with its 0 byte and one pad
    // byte is 8, plus the long.
    ASSERT_EQ(56 + 4 + 12 + 12, size);
    SChunk chunk(size);
    // The steps are stored in control order, mode at 5 and band at -2, not the raw control values.
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1, 'l', '_', 'm', 'o', 'd', 'e', 0, 0, 0, 0, 0, 5, 'l', '_', 'b', 'a', 'n',
                                    'd', 0, 0, 0xFF, 0xFF, 0xFF, 0xFE}),
              Fetch(chunk));
    EXPECT_EQ(size, chunk.Get()->fSize);

    // The size is computed once: the keys do not change.
    controls.GetControl(2)->SetValue(INT32_MAX);
    // Each entry has a fixed key and a 4-byte long, so a new value leaves the size alone.
    EXPECT_EQ(size, state.GetChunkSize(controls));
    SChunk tooSmall(size - 1);
    // One byte short of the 84 needed fails with -7157.
    EXPECT_EQ(-7157, state.GetChunk(controls, tooSmall.Get(), tooSmall.size));
}

TEST_F(ControlsStateFixture, RoundTripAndComparison)
{
    controls.GetControl(2)->SetValue(INT32_MAX);  // step 10
    controls.GetControl(4)->SetValue(INT32_MIN);  // step -3
    SChunk saved(state.GetChunkSize(controls));
    Fetch(saved);

    uint8_t equal = 0;
    EXPECT_EQ(0, state.CompareChunk(controls, 1, saved.Get(), &equal, saved.size));
    EXPECT_EQ(1, equal);

    controls.GetControl(1)->SetValue(INT32_MAX);  // the bypass is not state
    EXPECT_EQ(0, state.CompareChunk(controls, 1, saved.Get(), &equal, saved.size));
    EXPECT_EQ(1, equal);

    controls.GetControl(2)->SetValue(0);
    controls.GetControl(4)->SetValue(0);
    // Values of 0 fall on other steps than the saved 10 and -3, so equal becomes 0.
    EXPECT_EQ(0, state.CompareChunk(controls, 1, saved.Get(), &equal, saved.size));
    EXPECT_EQ(0, equal);

    // The saved steps 10 and -3 come back as the range ends INT32_MAX and INT32_MIN, and the
    // bypass keeps the INT32_MAX set above.
    ASSERT_TRUE(Apply(saved.Get(), saved.size));
    EXPECT_EQ(INT32_MAX, controls.GetControl(2)->GetValue());
    EXPECT_EQ(INT32_MIN, controls.GetControl(4)->GetValue());
    EXPECT_EQ(INT32_MAX, controls.GetControl(1)->GetValue());

    // A value within the same step compares equal.
    controls.GetControl(2)->SetValue(INT32_MAX - 1000);
    EXPECT_EQ(0, state.CompareChunk(controls, 1, saved.Get(), &equal, saved.size));
    EXPECT_EQ(1, equal);

    // Chunks of other kinds are not the controls' business.
    saved.Get()->fChunkID = kPlugInID;
    controls.GetControl(2)->SetValue(INT32_MIN);
    EXPECT_EQ(0, state.CompareChunk(controls, 1, saved.Get(), &equal, saved.size));
    EXPECT_EQ(1, equal);
}

TEST_F(ControlsStateFixture, StoredStepsOutsideTheRangeLandInsideIt)
{
    ChunkDataParser writer;
    // The mode step 1000 lies above the top step 10, and band's INT32_MIN below -3; both land on
    // the ends of their ranges. The 'bypa' double is never applied, because Apply skips index 1.
    writer.AddLong("mode", 1000);
    writer.AddLong("band", INT32_MIN);
    writer.AddDouble("bypa", 1.0);
    SChunk chunk(writer.GetDataSize() + 56);
    ASSERT_EQ(0, writer.Write(chunk.Get()));
    ASSERT_TRUE(Apply(chunk.Get(), chunk.size));
    EXPECT_EQ(INT32_MAX, controls.GetControl(2)->GetValue());
    EXPECT_EQ(INT32_MIN, controls.GetControl(4)->GetValue());
    EXPECT_EQ(INT32_MIN, controls.GetControl(1)->GetValue());
}

TEST_F(ControlsStateFixture, DamagedOrForeignChunksChangeNothing)
{
    // The record is sized before the value changes, since the size does not depend on the values.
    SChunk saved(state.GetChunkSize(controls));
    controls.GetControl(2)->SetValue(INT32_MAX);
    Fetch(saved);
    controls.GetControl(2)->SetValue(INT32_MIN);

    // A size that runs past the bytes handed over, one that cuts the last value, and one below
    // the header: refused, nothing restored, and the comparison does not say equal.
    for (int32_t statedSize : {static_cast<int32_t>(saved.size) + 4, static_cast<int32_t>(saved.size) - 2, 40})
    {
        saved.Get()->fSize = statedSize;
        EXPECT_FALSE(Apply(saved.Get(), saved.size)) << statedSize;
        EXPECT_EQ(INT32_MIN, controls.GetControl(2)->GetValue()) << statedSize;
        uint8_t equal = 1;
        // A refused record sets equal to 0 even though it started at 1, and CompareChunk passes on
        // -7157.
        EXPECT_EQ(-7157, state.CompareChunk(controls, 1, saved.Get(), &equal, saved.size)) << statedSize;
        EXPECT_EQ(0, equal);
    }

    // Without the marker the data are someone else's: nothing to restore, nothing differs.
    saved.Get()->fSize = static_cast<int32_t>(saved.size);
    // Changing the first marker byte makes the data read as empty: Apply succeeds with nothing to
    // set, and the comparison finds no difference.
    GetChunkData(saved.Get())[0] = 2;
    EXPECT_TRUE(Apply(saved.Get(), saved.size));
    EXPECT_EQ(INT32_MIN, controls.GetControl(2)->GetValue());
    uint8_t equal = 0;
    EXPECT_EQ(0, state.CompareChunk(controls, 1, saved.Get(), &equal, saved.size));
    EXPECT_EQ(1, equal);
}

TEST(ControlsStateChunk, OnlyABypassGivesTheMarkerAlone)
{
    CPluginControlList controls;
    controls.AddControl(new CPluginControl_OnOff(kBypassID, "Bypass", 0, true));
    CControlsStateChunk state;
    state.ExcludeControl(kBypassID);
    EXPECT_EQ(1, state.GetExcludedCount());
    // The header plus the marker alone, since the only control is excluded.
    EXPECT_EQ(60, state.GetChunkSize(controls));
    SChunk chunk(60);
    EXPECT_EQ(0, state.GetChunk(controls, chunk.Get(), chunk.size));
    EXPECT_EQ((std::vector<uint8_t>{1, 1, 1, 1}), chunk.Data());

    char key[5];
    // The key is the four ID characters and a 0 byte, hence 5 chars.
    CControlsStateChunk::ControlIDToKey(kBypassID, key);
    EXPECT_STREQ("bypa", key);
}

TEST(MIDIConnectionChunk, KeepsTheInstanceIdentifierWhileConnected)
{
    CMIDIConnectionChunk midi;
    // With false the chunk is the marker alone; with true it adds 20 bytes for the 'Instance ID'
    // long.
    EXPECT_EQ(60, midi.GetChunkSize(false, 2));
    EXPECT_EQ(80, midi.GetChunkSize(true, 2));

    SChunk chunk(80);
    EXPECT_EQ(0, midi.GetChunk(true, 2, chunk.Get(), chunk.size));
    std::vector<uint8_t> expected = {1, 1, 1, 1, 'l', '_'};
    for (char c : std::string("Instance ID"))
        expected.push_back(static_cast<uint8_t>(c));
    expected.insert(expected.end(), {0, 0, 0, 0, 0, 0, 2});
    EXPECT_EQ(expected, chunk.Data());
    SChunk small(60);
    // 60 bytes are 20 short of the 80 this chunk needs.
    EXPECT_EQ(-7157, midi.GetChunk(true, 2, small.Get(), small.size));

    int32_t id = 0;
    EXPECT_EQ(0, CMIDIConnectionChunk().ReadInstanceID(chunk.Get(), &id, chunk.size));
    EXPECT_EQ(2, id);
}

TEST(MIDIConnectionChunk, OlderKeysAndMissingOrDamagedData)
{
    struct Case
    {
        std::vector<std::pair<const char*, int32_t>> entries;
        int32_t answer, id;
    };
    // 'OMS Node ID' alone is accepted. 'Node ID' then 'OMS Node ID' gives 8, and 'OMS Node ID'
    // then 'Instance ID' gives 3. No entries or only an unknown key answer -7082 and leave id at
    // -1.
    const Case cases[] = {
        {{{"OMS Node ID", 9}}, 0, 9},
        {{{"Node ID", 8}, {"OMS Node ID", 9}}, 0, 8},
        {{{"OMS Node ID", 9}, {"Instance ID", 3}}, 0, 3},
        {{}, -7082, -1},
        {{{"Other", 4}}, -7082, -1},
    };
    for (const Case& c : cases)
    {
        ChunkDataParser writer;
        for (const auto& entry : c.entries)
            writer.AddLong(entry.first, entry.second);
        SChunk chunk(writer.GetDataSize() + 56);
        ASSERT_EQ(0, writer.Write(chunk.Get()));
        int32_t id = -1;
        EXPECT_EQ(c.answer, CMIDIConnectionChunk().ReadInstanceID(chunk.Get(), &id, chunk.size));
        EXPECT_EQ(c.id, id);
    }

    SChunk damaged(80);
    CMIDIConnectionChunk().GetChunk(true, 2, damaged.Get(), damaged.size);
    // A stated size of 81 runs one byte past the 80 handed over, so the read fails with -7157 and
    // id stays untouched.
    damaged.Get()->fSize = 81;
    int32_t id = -1;
    EXPECT_EQ(-7157, CMIDIConnectionChunk().ReadInstanceID(damaged.Get(), &id, damaged.size));
    EXPECT_EQ(-1, id);
}

}  // namespace
