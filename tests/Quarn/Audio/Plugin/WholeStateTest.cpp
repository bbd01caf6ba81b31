// The plug-in state while memory runs out, on the caller's thread or on the models' worker loop:
// a save gives the text a clean save gives or fails as a whole (std::bad_alloc, which the adapter
// turns into the host's answer), a restore takes the whole state or leaves the instance as it was,
// and a model's section that no model took is written back as it came.

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "InternalsTestSupport.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/DataModel/Collection.h"
#include "Quarn/Serialization/IncrementalMemDataObject.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinObjects.h"
#include "Quarn/System/CancellablePost.h"

namespace {

using namespace Quarn;
using Audio::Plugin::CAudioPluginInternalsBase;
using PluginTests::CInstance;
using Serialization::CXmlDataObject;
using Testing::CAllocationFailure;

// Every kind of value a model keeps in the state: a parameter, a text, and a collection whose
// count and whose items' parameters are kept.
const char* const kModel =
    "<MODEL id=\"x\">"
    "<PARAM id=\"level\" max=\"10\" persistent=\"true\"/>"
    "<STRING id=\"title\" default=\"untitled\" persistent=\"true\"/>"
    "<COLLECTION id=\"bands\" count=\"2\" persistent=\"true\">"
    "<PARAM id=\"$item_id$.gain\" max=\"5\" persistent=\"true\"/>"
    "</COLLECTION>"
    "</MODEL>";

// The state's text; "" when the instance refused to write it. Running out of memory throws.
std::string Save(const CAudioPluginInternalsBase& internals)
{
    CXmlDataObject document(CAudioPluginInternalsBase::kStateRootName, Serialization::XmlLayoutElements);
    char* text = nullptr;
    if (!internals.Serialize(document) || !document.SaveToString(text) || text == nullptr)
        return "";
    const std::unique_ptr<char[]> held(text);
    return text;
}

bool Restore(CAudioPluginInternalsBase& internals, const std::string& text)
{
    CXmlDataObject document(CAudioPluginInternalsBase::kStateRootName, Serialization::XmlLayoutElements);
    return document.LoadFromBuffer(text.c_str(), int(text.size())) && internals.DeSerialize(document);
}

// The model's section of a state's text.
std::string ModelSection(const std::string& text)
{
    const size_t begin = text.find("<model");
    const size_t close = text.find("</model>", begin);
    const size_t empty = text.find("<model />", begin);
    if (begin == std::string::npos)
        return "";
    if (empty == begin)
        return "<model />";
    return close == std::string::npos ? text.substr(begin) : text.substr(begin, close + 8 - begin);
}

const char* ScopeName(CAllocationFailure::EScope scope)
{
    return scope == CAllocationFailure::eAnyThread ? "any thread" : "the worker";
}

class WholeStateTest : public ::testing::Test, public PluginTests::CInternalsFixture
{
protected:
    void WriteModel(const std::string& text)
    {
        mkdir((PluginTests::FixtureDataFolder() + "/Model").c_str(), 0700);
        std::ofstream(PluginTests::FixtureDataFolder() + "/Model/model.model") << text;
    }

    std::unique_ptr<CInstance> NewInstance()
    {
        return std::make_unique<CInstance>(Config(), new PluginTests::CStereoTrilune(), new PluginTests::CTestEditor());
    }

    // Every part of the state away from the defaults, salted: the parameters and the bypass, the
    // program name, own MIDI and automation lists, the editor's flag and the model's values (its
    // collection at 4 items, whatever the salt: a count changed while memory runs out is the
    // collection's own affair).
    static void Change(CInstance& instance, int salt)
    {
        CAudioPluginInternalsBase& internals = *instance.internals;
        for (int i = 0; i < instance.inputs->GetCount(); ++i)
        {
            const auto& info = instance.inputs->Get(i).GetInfo();
            instance.inputs->Set(i, info.GetMin() + (info.GetMax() - info.GetMin()) * float((i + salt) % 5) / 4.0f);
        }
        internals.SetProgramName(salt % 2 == 0 ? "Even" : "Odd");
        internals.GetMIDIInputDefault().SetValue(false);
        internals.GetMIDIOutputDefault().SetValue(false);
        internals.GetAutomationOutputDefault().SetValue(false);
        internals.GetMIDIController().GetInputCCSettings().Get(3).SetNumber(10 + salt);
        internals.GetMIDIController().GetOutputCCSettings().Get(1).SetNumber(20 + salt);
        internals.GetMIDIController().GetAutomationSettings().Get(2).SetEnabled(true);
        dynamic_cast<PluginTests::CTestEditor&>(*internals.GetEditor()).useDefault = salt % 2 == 0;
        SkinEngine::ISkinModel* model = internals.GetPluginModel().GetModel();
        if (model == nullptr)
            return;
        internals.GetPluginModel().GetWorker()->Invoke(System::NewCallCommand([&] {
                                                           auto* level = Find<SkinEngine::ISkinParam>(model, "level");
                                                           auto* title = Find<SkinEngine::ISkinString>(model, "title");
                                                           auto* bands = Find<DataModel::ICollection>(model, "bands");
                                                           ASSERT_TRUE(level != nullptr && title != nullptr && bands != nullptr);
                                                           level->SetValue(float(salt % 10));
                                                           title->SetValue(("title " + std::to_string(salt)).c_str());
                                                           bands->SetCount(4);
                                                           auto* gain = Find<SkinEngine::ISkinParam>(model, "bands[2].gain");
                                                           ASSERT_NE(gain, nullptr);
                                                           gain->SetValue(float(salt % 5));
                                                       }),
                                                       true);
    }

    template <class T>
    static T* Find(SkinEngine::ISkinModel* model, const char* id)
    {
        Runtime::IDynamicObject* object = model->GetObjects().Find(id);
        return object != nullptr ? SkinEngine::GetSkinInterface<T>(*object) : nullptr;
    }

    // Saves with each allocation failing in turn, on any thread or on the worker only: every save
    // either gives the clean text or fails with std::bad_alloc, and the next one, with memory
    // back, gives the clean text again.
    static void CheckSavesWholeOrNone(const CAudioPluginInternalsBase& internals, CAllocationFailure::EScope scope)
    {
        SCOPED_TRACE(ScopeName(scope));
        const std::string clean = Save(internals);
        ASSERT_NE(clean, "");
        size_t failed = 0;
        EXPECT_TRUE(Testing::FailEachAllocationInTurn(
            [&](size_t nth, auto failing) {
                std::string text;
                const Testing::CFailedRun run = failing([&] { text = Save(internals); });
                failed += run.threw;
                EXPECT_TRUE(run.threw || text == clean) << nth << ": " << text;
                EXPECT_EQ(clean, Save(internals)) << nth;
            },
            100000, scope));
        EXPECT_GT(failed, 0u);
    }

    // Restores the state `after` over the state `before` with each allocation failing in turn:
    // every restore either takes `after` whole or leaves `before` as it was, with a shortage said
    // as std::bad_alloc.
    static void CheckRestoresWholeOrNone(CAudioPluginInternalsBase& internals, const std::string& before,
                                         const std::string& after, CAllocationFailure::EScope scope)
    {
        SCOPED_TRACE(ScopeName(scope));
        ASSERT_NE(before, after);
        size_t failed = 0;
        EXPECT_TRUE(Testing::FailEachAllocationInTurn(
            [&](size_t nth, auto failing) {
                ASSERT_TRUE(Restore(internals, before));
                ASSERT_EQ(before, Save(internals)) << nth;
                bool restored = false;
                const Testing::CFailedRun run = failing([&] { restored = Restore(internals, after); });
                failed += run.threw;
                EXPECT_EQ(!run.threw, restored) << nth;
                EXPECT_EQ(run.threw ? before : after, Save(internals)) << nth;
            },
            100000, scope));
        EXPECT_GT(failed, 0u);
    }
};

}  // namespace

TEST_F(WholeStateTest, ASaveThatRunsOutOfMemoryAnywhereFailsWholeAndNeverCutsTheStateShort)
{
    WriteModel(kModel);
    auto instance = NewInstance();
    ASSERT_NE(instance->internals->GetPluginModel().GetModel(), nullptr);
    Change(*instance, 1);
    const std::string text = Save(*instance->internals);
    for (const char* written : {"title 1", "<collectionCount>1</collectionCount>", "bands[2].gain"})
        EXPECT_NE(text.find(written), std::string::npos) << written;
    for (CAllocationFailure::EScope scope : {CAllocationFailure::eAnyThread, CAllocationFailure::eOtherThreads})
        CheckSavesWholeOrNone(*instance->internals, scope);
}

TEST_F(WholeStateTest, ARestoreThatRunsOutOfMemoryAnywhereLeavesTheInstanceAsItWas)
{
    WriteModel(kModel);
    auto instance = NewInstance();
    ASSERT_NE(instance->internals->GetPluginModel().GetModel(), nullptr);
    Change(*instance, 2);
    const std::string before = Save(*instance->internals);
    Change(*instance, 3);
    const std::string after = Save(*instance->internals);
    for (CAllocationFailure::EScope scope : {CAllocationFailure::eAnyThread, CAllocationFailure::eOtherThreads})
        CheckRestoresWholeOrNone(*instance->internals, before, after, scope);
}

// A model file refused (here damaged; running out of memory while it loads refuses it the same
// way) leaves no model to take the model's section of a restored state: the section is kept and
// the next save writes it back as it came, whole or not at all while memory runs out; a state
// with an empty section, or another section, replaces it.
TEST_F(WholeStateTest, AModelSectionNoModelTookIsWrittenBackAsItCame)
{
    WriteModel(kModel);
    auto loaded = NewInstance();
    ASSERT_NE(loaded->internals->GetPluginModel().GetModel(), nullptr);
    Change(*loaded, 4);
    const std::string saved = Save(*loaded->internals);
    Change(*loaded, 5);
    const std::string other = Save(*loaded->internals);
    ASSERT_NE(ModelSection(saved), ModelSection(other));
    loaded.reset();

    WriteModel("<MODEL id=\"x\"><PARAM id=\"level\" persistent=\"true\"/><PARAM");
    auto refused = NewInstance();
    ASSERT_EQ(refused->internals->GetPluginModel().GetModel(), nullptr);
    const std::string fresh = Save(*refused->internals);
    EXPECT_EQ("<model />", ModelSection(fresh));

    ASSERT_TRUE(Restore(*refused->internals, saved));
    EXPECT_EQ(saved, Save(*refused->internals));
    // An undo step is no XML state, whose values could be copied: a restore from one leaves what
    // was kept as it is.
    Serialization::CIncrementalMemDataObject step;
    ASSERT_TRUE(refused->internals->Serialize(step));
    ASSERT_TRUE(Restore(*refused->internals, fresh));
    EXPECT_EQ(fresh, Save(*refused->internals));
    ASSERT_TRUE(refused->internals->DeSerialize(step));
    EXPECT_EQ("<model />", ModelSection(Save(*refused->internals)));

    ASSERT_TRUE(Restore(*refused->internals, other));
    EXPECT_EQ(other, Save(*refused->internals));
    // Without a model nothing of the state is on the worker.
    CheckSavesWholeOrNone(*refused->internals, CAllocationFailure::eAnyThread);
    CheckRestoresWholeOrNone(*refused->internals, other, saved, CAllocationFailure::eAnyThread);
}
