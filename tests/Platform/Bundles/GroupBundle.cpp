// A plug-in bundle with a small process group: one type, its own manufacturer name, and start-up
// and shut-down calls into the host's audio engine, which the stand-in engine records. The
// creations counter starts at 0 on every fresh load.

#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Utilities/PascalString.h"

namespace {

int32_t creations = 0;

class CTestBundleGroup : public CProcessGroup
{
public:
    ~CTestBundleGroup() override
    {
        FicPersonalityDoIdle();
        ReleaseDAELibrary();
    }

    int32_t Initialize() override
    {
        BindDAELibrary();
        HostWord answer = 0;
        FicGestalt(FourCharCode("test"), &answer);
        return 0;
    }

    // This small group has no process types: it answers the interface's stem formats.
    int32_t GetStemFormats(uint32_t typeCode, int32_t stem, SFicPlugInStemFormats* out) override
    {
        return CProcessGroupInterface::GetStemFormats(typeCode, stem, out);
    }

    int32_t GetProductName(unsigned char* out, int32_t maxLength) override
    {
        FitNameToLength(out, "Test", maxLength);
        return 0;
    }

    int32_t GetTypeIDs(int32_t index, uint32_t* outManufacturerId, uint32_t* outTypeId, uint32_t* outThird) override
    {
        if (index != 0)
        {
            return kHostNoEffectTypeAtIndex;
        }
        *outManufacturerId = FourCharCode("dvrn");
        *outTypeId = FourCharCode("Test");
        *outThird = static_cast<uint32_t>(creations);
        return 0;
    }

    int32_t GetNumProcessTypes(int16_t* out) override
    {
        *out = 1;
        return 0;
    }

    int32_t GetManufacturerName(int16_t maxLength, uint8_t* outName) override
    {
        outName[0] = 0;
        FitNameToLength(outName, "Druvan Audio\nDruvan\nDA", maxLength);
        return 0;
    }
};

}  // namespace

CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    ++creations;
    return new CTestBundleGroup();
}
