/*
 * Builds the pieces of a test instance. Each fixture gets a fresh temporary data folder and user
 * folder, the host parameter lists are copied from the internals' descriptions, and the
 * configuration over those folders is built on its first use. CInstance connects the host lists on
 * construction and disconnects them before the internals go.
 */
#include "InternalsTestSupport.h"

#include <sys/stat.h>

namespace PluginTests {

CHostParams::CHostParams(const Quarn::Containers::IConstVector<Quarn::DataModel::Objects::IConstParamInfo>& infos)
{
    for (int i = 0; i < infos.GetCount(); ++i)
    {
        params.emplace_back(new CHostParam);
        params.back()->GetParamInfo().CopyFrom(infos.Get(i));
        // Each host parameter starts at its description's default.
        params.back()->SetValue(infos.Get(i).GetDefault());
    }
}

std::string& FixtureDataFolder()
{
    static std::string folder;
    return folder;
}

std::string& FixtureUserFolder()
{
    static std::string folder;
    return folder;
}

CInstance::CInstance(CFixtureConfig& config, Quarn::Audio::DSP::IFilter* filter,
                     Quarn::Audio::Plugin::IPluginGUI* editor)
    : internals(new Quarn::Audio::Plugin::CAudioPluginInternalsBase(filter, 50.0, editor, nullptr, &config))
{
    inputs.reset(new CHostParams(internals->GetInputParamInfos()));
    outputs.reset(new CHostParams(internals->GetOutputParamInfos()));
    // Both host lists exist before ConnectGUI receives them.
    internals->ConnectGUI(inputs.get(), outputs.get());
    internals->SetSampleRate(48000.0, true);
}

CInstance::~CInstance()
{
    internals->DisconnectGUI();
    // Reset explicitly so that the internals go before inputs and outputs, the lists they were
    // connected to. Left to member destruction, the internals would be destroyed last.
    internals.reset();
}

CInternalsFixture::CInternalsFixture()
{
    const std::string root = MakeTemporaryFolder();
    FixtureDataFolder() = root + "/Example data";
    FixtureUserFolder() = root + "/user";
    mkdir(FixtureDataFolder().c_str(), 0700);
    mkdir((FixtureDataFolder() + "/Presets").c_str(), 0700);
    mkdir(FixtureUserFolder().c_str(), 0700);
}

CFixtureConfig& CInternalsFixture::Config()
{
    // Built on the first call, so the configuration sees the files the test wrote after this
    // fixture's constructor.
    if (!config)
        config.reset(new CFixtureConfig());
    return *config;
}

}  // namespace PluginTests
