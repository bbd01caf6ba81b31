#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Effects/EffectType.h"
#include "Platform/Host/TestHost.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "QuarnExt/RTASPlugin/RTASProcessGroup.h"

using QuarnExt::RTASPlugin::CRTASProcessGroup;

namespace {

const uint32_t kPluginId = FourCharCode("20d9");

// Returns no process; these tests only read the offered types and never create an instance.
CProcess* NoProcess(CEffectType*)
{
    return nullptr;
}

// Input and output stem codes of one offered type, as GetInputStem and GetOutputStem return them,
// e.g. {1, 1} for two inputs and two outputs.
struct SStems
{
    int32_t input;
    int32_t output;
};

class RTASProcessGroupFixture : public ::testing::Test
{
protected:
    void SetUp() override { Platform::RegisterStandInFrameworks(); }
    void TearDown() override { Platform::UnregisterStandInFrameworks(); }

    // The types a group offers for a DSP object with these channel counts, once the host has
    // enabled its real-time types.
    static std::vector<SStems> Types(int inputs, int outputs, bool extraMonoType, std::vector<uint32_t>* codes = nullptr)
    {
        const Quarn::DataModel::Objects::CProductInfo product("Druvan's Trilune 3 (Stereo)", "3.52", "", "");
        const Quarn::Audio::DSP::CProcessInfo info(inputs, outputs);
        std::unique_ptr<CProcessGroup> group(
            CRTASProcessGroup::Create(kPluginId, NoProcess, product, info, 1, extraMonoType));
        EXPECT_EQ(0, group->Initialize());
        group->EnableProcessType(CEffectTypeRTAS::kRTASHoldCode);
        std::vector<SStems> stems;
        // Types are visited in the group's order, so the returned stems and the codes line up
        // index by index; with the extra mono type on a stereo layout, the mono type comes second.
        for (CProcessType* type : *group->GetProcessTypes())
        {
            auto* effect = dynamic_cast<CEffectType*>(type);
            EXPECT_NE(nullptr, effect);
            stems.push_back({effect->GetInputStem(), effect->GetOutputStem()});
            if (codes != nullptr)
                codes->push_back(effect->GetEffectTypeCode());
            EXPECT_EQ(kPluginId, effect->GetPlugInID());
            // Every type reports the same three newline-separated names; the second and third
            // lines match the 16- and 8-character shortenings that the ShortenText tests check.
            EXPECT_EQ("Druvan's Trilune 3 S\nDVTrilune3(Ster)\nDVTn3(S)", effect->GetNames());
            for (int32_t code : {8, 48, 55, 60})
                EXPECT_TRUE(effect->HasCapability(code)) << code;
            int32_t category = 0;
            effect->QueryCapability(32, &category);
            EXPECT_EQ(6, category);
        }
        return stems;
    }
};

// EXPECT_EQ on a std::vector<SStems> compares elements with this operator, and it sits in the same
// namespace as SStems so that lookup finds it.
bool operator==(const SStems& a, const SStems& b)
{
    return a.input == b.input && a.output == b.output;
}

}  // namespace

TEST_F(RTASProcessGroupFixture, OffersOneTypePerLayoutAndAMonoOneOnlyWhenAsked)
{
    std::vector<uint32_t> codes;
    EXPECT_EQ((std::vector<SStems>{{1, 1}}), Types(2, 2, false, &codes));
    EXPECT_EQ((std::vector<uint32_t>{kPluginId}), codes);
    EXPECT_EQ((std::vector<SStems>{{0, 0}}), Types(1, 1, false));
    EXPECT_EQ((std::vector<SStems>{{1, 1}}), Types(0, 2, false));  // a zero count takes the other
    EXPECT_EQ((std::vector<SStems>{{1, 1}}), Types(0, 0, false));  // none at all counts as stereo
    // Four inputs and eight outputs go through the stem table separately, giving codes 3 and 10,
    // so each side gets its own code.
    EXPECT_EQ((std::vector<SStems>{{3, 10}}), Types(4, 8, false));
    codes.clear();
    // A stereo layout with the extra mono type asked for gives two types, the mono one taking the
    // next type code; a mono layout asked the same still gets only one.
    EXPECT_EQ((std::vector<SStems>{{1, 1}, {0, 0}}), Types(2, 2, true, &codes));
    EXPECT_EQ((std::vector<uint32_t>{kPluginId, kPluginId + 1}), codes);
    EXPECT_EQ((std::vector<SStems>{{0, 0}}), Types(1, 1, true));
}

TEST_F(RTASProcessGroupFixture, StemCodesOfTheHostProtocol)
{
    // Indexed by channel count: 2 channels give 1 and 8 give 10, while 0 and 9 both give 255;
    // Types(0, 0) still gets {1, 1} because the group treats no channels as stereo.
    const int32_t expected[] = {255, 0, 1, 2, 3, 5, 6, 8, 10, 255};
    for (unsigned channels = 0; channels < 10; ++channels)
        EXPECT_EQ(expected[channels], CRTASProcessGroup::GetStemCode(channels)) << channels;
}

// Nine channels give stem code 255, which the library refuses at start-up; nothing is kept.
TEST_F(RTASProcessGroupFixture, ALayoutBeyondTheStemTableFailsStartUp)
{
    const Quarn::DataModel::Objects::CProductInfo product("Wide", "1", "", "");
    const Quarn::Audio::DSP::CProcessInfo info(9, 9);
    std::unique_ptr<CProcessGroup> group(CRTASProcessGroup::Create(kPluginId, NoProcess, product, info, 1, false));
    // Initialize must throw CDAEError; a normal return reaches ADD_FAILURE, and an exception of
    // any other type escapes to gtest as a failure.
    try
    {
        group->Initialize();
        ADD_FAILURE() << "start-up went on";
    }
    catch (const CDAEError& error)
    {
        EXPECT_EQ(-7401, error.code);
    }
}

TEST(RTASProcessGroup, NamesTheManufacturerAndTheProduct)
{
    const Quarn::DataModel::Objects::CProductInfo product("Druvan's Trilune 3 (Mono)", "3.52", "", "");
    const Quarn::Audio::DSP::CProcessInfo info(1, 1);
    std::unique_ptr<CProcessGroup> group(CRTASProcessGroup::Create(kPluginId, NoProcess, product, info, 1, false));
    auto* effectGroup = dynamic_cast<CEffectGroup*>(group.get());
    ASSERT_NE(nullptr, effectGroup);
    EXPECT_EQ("Druvan Audio\nZLT", effectGroup->GetManufacturerNames());
    EXPECT_EQ(FourCharCode("dvrn"), effectGroup->GetManufacturerID());
    EXPECT_EQ("Druvan's Trilune 3 M\nDVTrilune3(Mono)\nDVTn3(M)", effectGroup->GetProductNames());
    EXPECT_EQ(1, group->GetProductID());
}

// The host library's entries are linked in with the group; this program is no bundle.
CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    // Returns no group; every test here builds its group through CRTASProcessGroup::Create
    // instead.
    return nullptr;
}
