#pragma once

#include <memory>
#include <string>
#include <vector>

#include "PluginTestSupport.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/StereoFromMonoFilter.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"
#include "Quarn/CoreUtilities/Collection.h"
#include "Quarn/DataModel/CaptureParam.h"

namespace PluginTests {

typedef Quarn::Audio::DSP::TStereoFromMonoFilter<PluginsFilters::CTrilune> CStereoTrilune;
typedef Quarn::DataModel::Objects::CCaptureParam CHostParam;

// The host adapter's parameter objects: one clamped float per description.
class CHostParams : public Quarn::Audio::Plugin::IPluginParams
{
public:
    explicit CHostParams(const Quarn::Containers::IConstVector<Quarn::DataModel::Objects::IConstParamInfo>& infos);
    int GetCount() const override { return int(params.size()); }
    const Quarn::DataModel::Objects::ICaptureParam& Get(int i) const override { return *params[size_t(i)]; }
    Quarn::DataModel::Objects::ICaptureParam& Get(int i) override { return *params[size_t(i)]; }
    float Value(int i) const { return params[size_t(i)]->GetValue(); }
    void Set(int i, float value) { params[size_t(i)]->SetValue(value); }

private:
    std::vector<std::unique_ptr<CHostParam>> params;
};

// An editor whose whole state is one flag; it reports what the internals hand it.
class CTestEditor : public Quarn::Audio::Plugin::IPluginGUI
{
public:
    explicit CTestEditor(bool* deleted = nullptr) : deleted(deleted) {}
    ~CTestEditor() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }
    void SetConnections(const Quarn::Audio::Plugin::IPluginGUIConnections* record) override
    {
        connections = record;
        ++connectionCalls;
    }
    bool Serialize(Quarn::Serialization::IWriteDataStream& stream) const override
    {
        return stream.WriteBool("useDefault", useDefault);
    }
    bool DeSerialize(const Quarn::Serialization::IReadDataStream& stream) override
    {
        useDefault = true;
        stream.ReadBool("useDefault", useDefault);
        ++reads;
        return true;
    }

    const Quarn::Audio::Plugin::IPluginGUIConnections* connections = nullptr;
    int connectionCalls = 0;
    int reads = 0;
    bool useDefault = true;

private:
    bool* deleted;
};

// Where the configuration of the test instances keeps its files.
std::string& FixtureDataFolder();
std::string& FixtureUserFolder();

class CFixturePaths : public CTestPaths
{
public:
    CFixturePaths() : CTestPaths(FixtureDataFolder(), FixtureUserFolder()) {}
};

typedef Quarn::Audio::Plugin::TAudioPluginConfig<CFixturePaths> CFixtureConfig;

// An instance with its host parameters connected.
struct CInstance
{
    CInstance(CFixtureConfig& config, Quarn::Audio::DSP::IFilter* filter, Quarn::Audio::Plugin::IPluginGUI* editor);
    ~CInstance();

    std::unique_ptr<Quarn::Audio::Plugin::CAudioPluginInternalsBase> internals;
    std::unique_ptr<CHostParams> inputs;
    std::unique_ptr<CHostParams> outputs;
};

// A fresh data folder ("Example data", with a Presets folder) and per-user folder per test.
class CInternalsFixture
{
public:
    CInternalsFixture();
    std::string PresetsFile() const { return FixtureDataFolder() + "/Presets/factory.presets"; }
    // The configuration is built on first use, after the test has put its files in place.
    CFixtureConfig& Config();

private:
    std::unique_ptr<CFixtureConfig> config;
};

}  // namespace PluginTests
