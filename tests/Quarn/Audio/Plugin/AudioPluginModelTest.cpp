/*
 * Tests how each plug-in instance's CAudioPluginModel loads an optional shared.model and
 * model.model from the Model folder of the fixture's data folder. Each test writes its files with
 * WriteModel before NewInstance, because the fixture's configuration and the models are built from
 * whatever files are present at that point. The shared model is counted per path and the worker
 * loop through CWorkerHolder. The tests check that both counts rise with each instance and fall
 * back to zero as the instances go. Any read or write of a model's parameters goes through
 * OnWorker, so it runs on the model's worker and the result is known once the call returns.
 */
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InternalsTestSupport.h"
#include "Platform/Carbon/Log.h"
#include "Quarn/Audio/Plugin/AudioPluginModel.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/System/CancellablePost.h"

namespace {

using namespace Quarn;
using Audio::Plugin::CAudioPluginModel;
using PluginTests::CInstance;
using SkinEngine::GetSkinInterface;
using SkinEngine::ISkinParam;

// The singleton holder type for the worker loop. The tests read its use count to see how many
// instances hold the loop.
typedef Core::TSingletonInstance<System::CMessageLoopThread, System::CCriticalSection> CWorkerHolder;

// The private model below reaches this model's exposed tempo parameter as common.tempo, through
// the model's id.
const char* const kSharedModel = "<MODEL id=\"common\"><PARAM id=\"tempo\" max=\"300\" exposed=\"true\"/></MODEL>";
// Refers to one plug-in parameter and to the shared model's exposed parameter.
const char* const kPrivateModel =
    "<MODEL id=\"x\">"
    "<PARAM id=\"level\" max=\"10\" persistent=\"true\"/>"
    "<PARAM id=\"follow\" max=\"1000\"/>"
    "<PARAM_LINK from=\"dsp.input1\" to=\"follow\"/>"
    "<PARAM_LINK from=\"common.tempo\" to=\"follow\"/>"
    "</MODEL>";

class AudioPluginModelTest : public ::testing::Test, public PluginTests::CInternalsFixture
{
protected:
    // The result of mkdir is ignored, so a second call in the same test goes on when the folder
    // already exists. The ofstream is a temporary, so the file is written and closed at the end of
    // the statement, before any instance reads it.
    void WriteModel(const char* name, const char* text)
    {
        mkdir((PluginTests::FixtureDataFolder() + "/Model").c_str(), 0700);
        std::ofstream(PluginTests::FixtureDataFolder() + "/Model/" + name) << text;
    }
    std::string SharedPath() const { return PluginTests::FixtureDataFolder() + "/Model/shared.model"; }
    std::unique_ptr<CInstance> NewInstance()
    {
        // Every instance shares the fixture's one configuration and gets its own stereo filter and
        // no editor. The tests therefore read load errors from the model's report.
        return std::make_unique<CInstance>(Config(), new PluginTests::CStereoTrilune(), nullptr);
    }
    static ISkinParam* Param(SkinEngine::ISkinModel* model, const char* id)
    {
        // Returns null both for a missing model and for an unknown id, so one helper serves the
        // checks for presence and for absence.
        Runtime::IDynamicObject* object = model != nullptr ? model->GetObjects().Find(id) : nullptr;
        return object != nullptr ? GetSkinInterface<ISkinParam>(*object) : nullptr;
    }
    // Runs on the models' worker loop, as everything that touches them must.
    template <class F>
    static void OnWorker(CAudioPluginModel& model, F call)
    {
        // A failed ASSERT here returns only from OnWorker, not from the test. The calling test
        // goes on.
        ASSERT_NE(model.GetWorker(), nullptr);
        // The tests read values set inside the call as soon as OnWorker returns, so they rely on
        // the second argument making Invoke wait until the call has run.
        model.GetWorker()->Invoke(System::NewCallCommand(call), true);
    }
};

}  // namespace

TEST_F(AudioPluginModelTest, TwoInstancesShareOneSharedModelAndTheLastOneTakesTheWorkerAlong)
{
    WriteModel("shared.model", kSharedModel);
    auto first = NewInstance();
    auto second = NewInstance();
    CAudioPluginModel& a = first->internals->GetPluginModel();
    CAudioPluginModel& b = second->internals->GetPluginModel();
    ASSERT_NE(a.GetSharedModel(), nullptr);
    EXPECT_EQ(a.GetSharedModel(), b.GetSharedModel());
    EXPECT_EQ(a.GetModel(), nullptr);  // no model.model
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(SharedPath().c_str()), 2);
    EXPECT_EQ(CWorkerHolder::GetUseCount(), 2);
    // The first instance lets go of the shared model, but the model stays alive for the second.
    // The worker goes only when the last instance does.
    first.reset();
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(SharedPath().c_str()), 1);
    second.reset();
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(SharedPath().c_str()), 0);
    EXPECT_EQ(CWorkerHolder::GetUseCount(), 0);
}

TEST_F(AudioPluginModelTest, WithoutModelFilesThereIsNoModelNoWorkerAndAnEmptyStateEntry)
{
    auto instance = NewInstance();
    CAudioPluginModel& model = instance->internals->GetPluginModel();
    EXPECT_EQ(model.GetModel(), nullptr);
    EXPECT_EQ(model.GetSharedModel(), nullptr);
    EXPECT_EQ(model.GetWorker(), nullptr);
    // The state round trip must succeed even with no model at all.
    Serialization::CXmlDataObject document("Preset", Serialization::XmlLayoutElements);
    ASSERT_TRUE(instance->internals->Serialize(document));
    EXPECT_TRUE(instance->internals->DeSerialize(document));
}

TEST_F(AudioPluginModelTest, ADamagedPrivateModelLeavesNoModelAndKeepsTheSharedOne)
{
    WriteModel("shared.model", kSharedModel);
    // Malformed on purpose: it has an unknown element and a PARAM_LINK that is never closed.
    WriteModel("model.model", "<MODEL><PARAM id=\"a\"/><NO_SUCH_ELEMENT/><PARAM_LINK from=\"a\"");
    auto instance = NewInstance();
    CAudioPluginModel& model = instance->internals->GetPluginModel();
    EXPECT_EQ(model.GetModel(), nullptr);
    EXPECT_NE(model.GetSharedModel(), nullptr);
    // The editor is told why: the file, and its errors, the few first and the last.
    const std::string report = model.GetLoadReport();
    // A find result of 0 means the report begins with this sentence.
    EXPECT_EQ(0u, report.find("The model file " + PluginTests::FixtureDataFolder() + "/Model/model.model was refused"))
        << report;
    // The parse errors follow the opening sentence on lines of their own.
    EXPECT_NE(std::string::npos, report.find("\nFatal error")) << report;
    // The instance works as before: its state goes and comes back.
    Serialization::CXmlDataObject document("Preset", Serialization::XmlLayoutElements);
    ASSERT_TRUE(instance->internals->Serialize(document));
    EXPECT_TRUE(instance->internals->DeSerialize(document));
}

// Without an editor the platform log is all a user sees: a refused model file is said there once,
// in the words the editor shows, however many instances refuse it.
TEST_F(AudioPluginModelTest, ARefusedModelFileIsLoggedOnceHoweverManyInstancesRefuseIt)
{
    std::vector<std::string> logged;
    // Collects every log line. SLogBack's destructor clears the sink even when an ASSERT leaves
    // the test early.
    Platform::SetLogSink([&logged](const char* line) { logged.push_back(line); });
    struct SLogBack
    {
        ~SLogBack() { Platform::SetLogSink(nullptr); }
    } logBack;
    // The same check runs twice: once for a refused private model and once for a refused shared
    // model.
    for (const char* file : {"model.model", "shared.model"})
    {
        SCOPED_TRACE(file);
        logged.clear();
        // Both files are removed so that only the damaged file under test exists. The previous
        // pass of the loop left its own file behind.
        std::remove((PluginTests::FixtureDataFolder() + "/Model/model.model").c_str());
        std::remove(SharedPath().c_str());
        // A PARAM named after the file, followed by a PARAM that never closes, so the file fails
        // to parse.
        WriteModel(file, (std::string("<MODEL><PARAM id=\"") + file + "\"/><PARAM").c_str());
        auto first = NewInstance();
        auto second = NewInstance();
        const std::string report = first->internals->GetPluginModel().GetLoadReport();
        EXPECT_EQ(0u, report.find("The model file " + PluginTests::FixtureDataFolder() + "/Model/" + file + " was refused"))
            << report;
        EXPECT_STREQ(report.c_str(), second->internals->GetPluginModel().GetLoadReport());
        // Two instances refused the file, yet only one line reached the log, and it reads exactly
        // like the report.
        ASSERT_EQ(1u, logged.size());
        EXPECT_EQ(report, logged[0]);
    }
}

TEST_F(AudioPluginModelTest, PrivateModelSeesThePluginAndTheSharedModelAndKeepsItsValuesInTheState)
{
    WriteModel("shared.model", kSharedModel);
    WriteModel("model.model", kPrivateModel);
    auto instance = NewInstance();
    CAudioPluginModel& model = instance->internals->GetPluginModel();
    ASSERT_NE(model.GetModel(), nullptr);
    EXPECT_STREQ("", model.GetLoadReport());
    SkinEngine::ISkinModel* privateModel = model.GetModel();
    ISkinParam* level = nullptr;
    OnWorker(model, [&] {
        // Only the plug-in parameters that a PARAM_LINK refers to appear in the private model.
        EXPECT_NE(Param(privateModel, "dsp.input1"), nullptr);
        EXPECT_EQ(Param(privateModel, "dsp.input2"), nullptr);  // not referenced
        EXPECT_NE(Param(privateModel, "common.tempo"), nullptr);
        level = Param(privateModel, "level");
        ASSERT_NE(level, nullptr);
        // A persistent parameter, so its value belongs in the saved state.
        level->SetValue(7);
    });

    Serialization::CXmlDataObject document("Preset", Serialization::XmlLayoutElements);
    ASSERT_TRUE(instance->internals->Serialize(document));
    char* text = nullptr;
    ASSERT_TRUE(document.SaveToString(text));
    const std::string saved = text;
    delete[] text;
    // The private model's values are saved under an element named after its model id, x.
    EXPECT_NE(saved.find("<x>"), std::string::npos) << saved;

    // The value is changed after saving, so reading the state back has something to undo.
    OnWorker(model, [&] { level->SetValue(2); });
    ASSERT_TRUE(instance->internals->DeSerialize(document));
    float restored = 0;
    OnWorker(model, [&] { restored = level->GetValue(); });
    // DeSerialize restored the saved 7 over the 2.
    EXPECT_EQ(restored, 7.0f);
}

TEST_F(AudioPluginModelTest, ConnectingAgainReloadsThePrivateModelAndKeepsTheSharedOne)
{
    WriteModel("shared.model", kSharedModel);
    WriteModel("model.model", kPrivateModel);
    auto instance = NewInstance();
    CAudioPluginModel& model = instance->internals->GetPluginModel();
    SkinEngine::ISkinModel* shared = model.GetSharedModel();
    ASSERT_NE(model.GetModel(), nullptr);
    // Handing the connections over again rebuilds the private model. The shared model stays the
    // same object, and its count stays at one.
    model.SetConnections(&instance->internals->GetConnections());
    EXPECT_NE(model.GetModel(), nullptr);
    EXPECT_EQ(model.GetSharedModel(), shared);
    EXPECT_EQ(CAudioPluginModel::GetSharedModelUseCount(SharedPath().c_str()), 1);
}
