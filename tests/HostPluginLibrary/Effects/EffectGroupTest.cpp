/*
 * Tests an effect group that holds several effect types. The test subclass adds three types in
 * CreateEffectTypes. The fixture initializes the group and then enables the real-time type kind.
 * Each test then queries names, ids, MIDI instance ids, type capabilities, spec matching and chunk
 * checks through the group. Types created during Initialize are not counted as process types until
 * EnableProcessType runs, so every test relies on SetUp making those two calls in that order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Effects/EffectGroup.h"
#include "HostPluginLibrary/Effects/EffectType.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHost.h"

namespace {

// Type codes of the three alternatives. AddType derives each type's plug-in id from its code, and
// the tests compute the expected ids the same way.
const uint32_t kMono = FourCharCode("EfMo");
const uint32_t kStereo = FourCharCode("EfSt");
const uint32_t kOther = FourCharCode("EfOt");

// A mono and a stereo alternative of one plug-in, and a stereo type of another plug-in family.
class CTestEffectGroup : public CEffectGroupMIDI
{
public:
    CTestEffectGroup()
    {
        // The manufacturer string holds a long and a short form separated by a newline.
        // GetManufacturerName chooses between them by the maximum length: 31 gives the long form,
        // 3 gives the short one, and 2 truncates the short form to its first two characters.
        SetManufacturer("Druvan Audio\nZLT", FourCharCode("dvrn"));
        // The product name and product id 257 reappear in the plug-in path and in every chunk
        // header the group stamps.
        SetProductNames("X", 257);
    }

    // Mono and stereo keep the default group code and so form one family for MatchPlugInSpec. The
    // third type gets its own group code, which keeps it out of that family even though its stems
    // equal the stereo type's.
    void CreateEffectTypes() override
    {
        AddType(kMono, 0, 0, 0);
        AddType(kStereo, 1, 1, 0);
        CEffectType* other = AddType(kOther, 1, 1, 0);
        other->SetGroupCode(FourCharCode("grXX"));
    }

    // Builds a real-time type whose plug-in id is FourCharCode("Plug") plus code % 7, gives it a
    // long and a short name, and hands it to the group. The returned pointer lets a caller adjust
    // the type after it has been added.
    CEffectType* AddType(uint32_t code, int32_t inputStem, int32_t outputStem, int32_t flag)
    {
        auto* type = new CEffectTypeRTAS(code, FourCharCode("Plug") + code % 7, 12);
        type->SetName("Test Effect\nTest");
        type->SetCategoryCode(6);
        // Stem format 0 is the mono alternative and 1 the stereo one.
        // TypeCapabilitiesStemsAndNames shows that format 1 reports two channels each way.
        type->SetStemFormats(inputStem, outputStem, flag);
        AddEffectType(type);
        return type;
    }
};

class EffectGroupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::RegisterStandInFrameworks();
        // The engine is reset before Initialize so that no state left by an earlier test reaches
        // the group.
        Platform::CHostEngine::Get().Reset();
        ASSERT_EQ(group.Initialize(), 0);
        // Types of the real-time kind are held back until the host enables them.
        int16_t count = 0;
        // Checked before enabling: at this point the real-time types exist but are not yet
        // counted.
        group.GetNumProcessTypes(&count);
        EXPECT_EQ(count, 0);
        group.EnableProcessType(CEffectTypeRTAS::kRTASHoldCode);
    }
    void TearDown() override { Platform::CHostEngine::Get().Reset(); }

    // Fills only the manufacturer and type slots. The empty braces zero every other value of the
    // spec.
    SFicPlugInSpec PlugInRecord(uint32_t manufacturer, uint32_t type)
    {
        SFicPlugInSpec plugInRecord = {};
        plugInRecord.values[CEffectGroup::kSpecManufacturer] = static_cast<int32_t>(manufacturer);
        plugInRecord.values[CEffectGroup::kSpecType] = static_cast<int32_t>(type);
        return plugInRecord;
    }

    CTestEffectGroup group;
};

// Reads a length-prefixed string: the first byte is the count and the characters follow, with no
// terminator. For example, {2,'a','b'} gives "ab".
std::string Pascal(const unsigned char* text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

TEST_F(EffectGroupTest, NamesIdsAndPath)
{
    struct SCase
    {
        int16_t maxLength;
        const char* name;
    };
    for (const SCase& c : {SCase{31, "Druvan Audio"}, SCase{3, "ZLT"}, SCase{2, "ZL"}})
    {
        unsigned char out[256] = {};
        EXPECT_EQ(group.GetManufacturerName(c.maxLength, out), 0);
        EXPECT_EQ(Pascal(out), c.name) << c.maxLength;
    }
    char path[256];
    group.GetPlugInPath(path);
    // The path is "Plug-Ins", then the manufacturer's long name, the product name, and 1.
    EXPECT_STREQ(path, "Plug-Ins/Druvan Audio/X/1");
    EXPECT_EQ(group.GetProductID(), 257);
    EXPECT_EQ(group.GroupUpdate(), 3);
    EXPECT_EQ(CProcessGroupInterface::GetHostVersionNumber(), 0);

    uint32_t ids[3] = {};
    // Index 2 answers with the second type added, kStereo. The results are the manufacturer id,
    // that type's derived plug-in id and its type code. Index 9 lies beyond the three types and
    // throws instead of returning an error code.
    EXPECT_EQ(group.GetTypeIDs(2, &ids[0], &ids[1], &ids[2]), 0);
    EXPECT_EQ(ids[0], FourCharCode("dvrn"));
    EXPECT_EQ(ids[1], FourCharCode("Plug") + kStereo % 7);
    EXPECT_EQ(ids[2], kStereo);
    EXPECT_THROW(group.GetTypeIDs(9, &ids[0], &ids[1], &ids[2]), CDAEError);

    int32_t property = static_cast<int32_t>(FourCharCode("midi"));
    // The value passed in takes part in the question: holding FourCharCode("midi"), selector 28
    // answers 2, while holding 5 it answers 0.
    EXPECT_EQ(group.QueryTypeProperty(kMono, 28, &property), 0);
    EXPECT_EQ(property, 2);
    property = 5;
    EXPECT_EQ(group.QueryTypeProperty(kMono, 28, &property), 0);
    EXPECT_EQ(property, 0);
}

TEST_F(EffectGroupTest, MIDIInstanceIDsTakeTheSmallestFreeOne)
{
    // Explicit requests for free ids are granted as asked, leaving 3 as a gap.
    for (int32_t id : {1, 2, 4})
    {
        int32_t request = id;
        group.AllocateMIDIInstanceID(&request);
        EXPECT_EQ(request, id);
    }
    // A request of 0 takes the smallest free id: with 1, 2 and 4 taken, that is 3.
    int32_t request = 0;
    group.AllocateMIDIInstanceID(&request);
    EXPECT_EQ(request, 3);
    // 4 is already taken, and with 1 through 4 all in use the smallest free id is 5.
    request = 4;
    group.AllocateMIDIInstanceID(&request);
    EXPECT_EQ(request, 5);
    group.ReleaseMIDIInstanceID(2);
    group.ReleaseMIDIInstanceID(77);  // absent: nothing happens
    request = 0;
    // Releasing 2 frees it again, so the next request of 0 gets 2 rather than 6.
    group.AllocateMIDIInstanceID(&request);
    EXPECT_EQ(request, 2);
}

TEST_F(EffectGroupTest, TypeCapabilitiesStemsAndNames)
{
    // The type is built on its own, outside the group. Its third argument, 77, is what capability
    // query 21 returns below.
    CEffectTypeRTAS type(FourCharCode("TyAB"), FourCharCode("PlAB"), 77);
    type.AddCapability(41);
    // Capabilities 7, 30 and 38 are present without being added. 41 is present only because of the
    // AddCapability call above.
    for (int32_t code : {7, 41, 30, 38})
    {
        EXPECT_TRUE(type.HasCapability(code)) << code;
    }
    // The third stem argument is stored as formats[2], and afterwards capability 29 is reported.
    type.SetStemFormats(1, 1, 9);
    EXPECT_TRUE(type.HasCapability(29));
    int16_t channels = 0;
    // With stem format 1 the type reports two channels both for inputs and for outputs.
    type.GetNumInputs(-1, &channels);
    EXPECT_EQ(channels, 2);
    type.GetNumOutputs(-1, &channels);
    EXPECT_EQ(channels, 2);
    SFicPlugInStemFormats formats = {};
    type.GetStemFormats(&formats);
    EXPECT_EQ(formats.formats[0], 1);
    EXPECT_EQ(formats.formats[2], 9);

    type.SetCategoryCode(6);
    struct SCase
    {
        int32_t code;
        int32_t answer;
    };
    // Answers before the side input exists: 5 gives 0, 21 gives the constructor's 77, 32 gives the
    // category code 6, 7 gives 1, and 12 gives 0.
    const SCase before[] = {{5, 0}, {21, 77}, {32, 6}, {7, 1}, {12, 0}};
    for (const SCase& c : before)
    {
        int32_t out = -1;
        EXPECT_EQ(type.QueryCapability(c.code, &out), 0);
        EXPECT_EQ(out, c.answer) << c.code;
    }
    type.AddCapability(5);
    int32_t out = 0;
    type.QueryCapability(5, &out);
    EXPECT_EQ(out, 3);  // the side input comes after the two inputs

    try
    {
        // An input stem of 11 throws CDAEError with code -7401. FAIL runs only if nothing was
        // thrown.
        type.SetStemFormats(11, 1, 0);
        FAIL() << "no error";
    }
    catch (const CDAEError& error)
    {
        EXPECT_EQ(error.code, -7401);
    }
    type.GetStemFormats(&formats);
    EXPECT_EQ(formats.formats[0], 11);  // stored before the failure

    type.SetName("Test Effect\nTest");
    char name[256] = {};
    // A maximum length of 4 selects the short name after the newline. The result is written
    // length-prefixed into the char buffer.
    type.GetTypeName(4, name);
    EXPECT_EQ(Pascal(reinterpret_cast<unsigned char*>(name)), "Test");
    unsigned char resource[8] = {};
    // The resource name is the type code's four characters as a length-prefixed string, so a
    // buffer of 8 bytes is enough.
    type.GetResourceName(resource);
    EXPECT_EQ(Pascal(resource), "TyAB");
}

TEST_F(EffectGroupTest, SpecMatchingFindsTheAlternativeOfTheSameFamily)
{
    // Three inputs: no stem code, answered at once.
    SFicPlugInSpec plugInRecord = PlugInRecord(FourCharCode("dvrn"), kMono);
    EXPECT_EQ(group.MatchPlugInSpec(&plugInRecord, 3, 2), 0);
    EXPECT_EQ(static_cast<uint32_t>(plugInRecord.values[CEffectGroup::kSpecType]), kMono);

    // The mono type names the family; two channels each way match the stereo alternative.
    EXPECT_EQ(group.MatchPlugInSpec(&plugInRecord, 2, 2), 0);
    EXPECT_EQ(static_cast<uint32_t>(plugInRecord.values[CEffectGroup::kSpecType]), kStereo);
    // The plug-in id is rewritten together with the type, to the stereo type's derived id.
    EXPECT_EQ(static_cast<uint32_t>(plugInRecord.values[CEffectGroup::kSpecPlugIn]), FourCharCode("Plug") + kStereo % 7);

    // -3: the type's own channels, the outputs value is the hold code to match.
    plugInRecord = PlugInRecord(FourCharCode("dvrn"), kMono);
    EXPECT_EQ(group.MatchPlugInSpec(&plugInRecord, -3, 3), 0);
    EXPECT_EQ(static_cast<uint32_t>(plugInRecord.values[CEffectGroup::kSpecType]), kMono);
    plugInRecord = PlugInRecord(FourCharCode("dvrn"), kMono);
    // An outputs value of 3 matches the hold code, while 0 does not and gives -7055 with no type
    // found.
    EXPECT_EQ(group.MatchPlugInSpec(&plugInRecord, -3, 0), -7055);

    // One in, two out is no type of this family.
    plugInRecord = PlugInRecord(FourCharCode("dvrn"), kMono);
    EXPECT_EQ(group.MatchPlugInSpec(&plugInRecord, 1, 2), -7055);

    // An unknown manufacturer is answered with -7055, but an unknown type under the group's own
    // manufacturer throws.
    plugInRecord = PlugInRecord(FourCharCode("othr"), kMono);
    EXPECT_EQ(group.MatchPlugInSpec(&plugInRecord, 1, 1), -7055);
    plugInRecord = PlugInRecord(FourCharCode("dvrn"), FourCharCode("None"));
    EXPECT_THROW(group.MatchPlugInSpec(&plugInRecord, 1, 1), CDAEError);
}

TEST_F(EffectGroupTest, ChunksOfAnotherManufacturerOrPlugInAreRefused)
{
    SFicPlugInChunk chunk = {};
    // The size covers only the header, so the chunk carries no payload for the group to read.
    chunk.fSize = kChunkHeaderSize;
    chunk.fManufacturerID = FourCharCode("othr");
    chunk.fPlugInID = FourCharCode("Plug") + kMono % 7;
    uint8_t equal = 9;
    // A foreign manufacturer id is refused with -7157 both by SetChunk and by CompareChunk.
    EXPECT_EQ(group.SetChunk(kMono, 1, FourCharCode("elck"), &chunk), -7157);
    EXPECT_EQ(group.CompareChunk(kMono, 1, &chunk, &equal), -7157);
    chunk.fManufacturerID = FourCharCode("dvrn");
    chunk.fPlugInID = FourCharCode("nope");
    // The right manufacturer with a plug-in id that is not kMono's derived id is refused the same
    // way.
    EXPECT_EQ(group.SetChunk(kMono, 1, FourCharCode("elck"), &chunk), -7157);
    EXPECT_EQ(group.CompareChunk(kMono, 1, &chunk, &equal), -7157);
    // Getting stamps the ids even when no process answers.
    SFicPlugInChunk out = {};
    // No process exists, so the answer is -7126, yet the header fields below are filled in before
    // that answer.
    EXPECT_EQ(group.GetChunk(kMono, 1, FourCharCode("elck"), &out), -7126);
    EXPECT_EQ(out.fProductID, 257);
    EXPECT_EQ(out.fManufacturerID, FourCharCode("dvrn"));
    EXPECT_EQ(out.fPlugInID, FourCharCode("Plug") + kMono % 7);
    EXPECT_EQ(out.fTypeID, kMono);
    EXPECT_EQ(out.fChunkID, FourCharCode("elck"));
}

}  // namespace
