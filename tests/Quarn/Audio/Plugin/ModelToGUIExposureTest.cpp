/*
 * Tests that ExposeModelToGUI mirrors exposed objects of a plug-in model into an editor model as
 * proxies whose values travel both ways across threads. The source model's work runs on a message
 * loop thread. The target's posted updates wait in a queue that the test drains with RunPending,
 * so each test controls when a change reaches the editor side.
 */
#include <memory>

#include <gtest/gtest.h>

#include "Quarn/Audio/Plugin/ModelToGUIExposure.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelExposure.h"
#include "Quarn/System/CancellablePost.h"
#include "Quarn/System/MessageLoop.h"
#include "Quarn/System/SystemTestSupport.h"

namespace {

using namespace Quarn;
using Audio::Plugin::ExposeModelToGUI;
using SkinEngine::GetSkinInterface;

// A plug-in-side model on its own loop thread and an editor model whose posted updates wait
// in a queue that the test runs.
class ModelToGUIExposureThreads : public ::testing::Test
{
protected:
    ModelToGUIExposureThreads() : source(&timer, &loop, nullptr), target(&timer, &gui, nullptr)
    {
        EXPECT_TRUE(loop.StartThread());
        source.SetId("plugin");
        auto* param = new DataModel::Objects::CCaptureParam();
        QuarnTest::SetRange(param->GetParamInfo(), DataModel::Objects::eParamTypeFloat, 0, 10);
        source.AddParam("level", param, 7, 1);
        source.Expose("level");
        source.AddString("title", new DataModel::Objects::CCaptureString(), 7, 1);
        source.Expose("title");
        // Added but never exposed, so no proxy should appear for it.
        source.AddParam("hidden", new DataModel::Objects::CCaptureParam(), 7, 1);
        // Kept so tests can read and write the source parameter directly on the loop thread.
        sourceLevel = param;
    }
    ~ModelToGUIExposureThreads() override
    {
        // The editor model and its queued posts go first, then the source is cleared on its loop
        // thread before that thread stops.
        target.Clear();
        gui.RunPending();
        loop.Invoke(System::NewCallCommand([this] { source.Clear(); }), true);
        loop.StopThread();
    }
    template <class T>
    T* Find(const char* id)
    {
        Runtime::IDynamicObject* object = target.GetObjects().Find(id);
        return object != nullptr ? GetSkinInterface<T>(*object) : nullptr;
    }
    // Runs the call on the loop thread and, with the wait flag set, returns only after it has run.
    void OnOwner(std::function<void()> call) { loop.Invoke(System::NewCallCommand(call), true); }

    System::CMessageLoop loop;
    QuarnTest::CQueueInvoker gui;
    QuarnTest::CManualTimerProvider timer;
    SkinEngine::CSkinModel source;
    SkinEngine::CSkinModel target;
    DataModel::Objects::CCaptureParam* sourceLevel = nullptr;
};

}  // namespace

TEST_F(ModelToGUIExposureThreads, ExposedObjectsGetProxiesThatCarryValuesBothWays)
{
    ASSERT_TRUE(ExposeModelToGUI(&target, &source, nullptr));
    // Proxy ids join the source id and the object name with a dot.
    auto* level = Find<SkinEngine::ISkinParam>("plugin.level");
    ASSERT_NE(level, nullptr);
    EXPECT_NE(Find<SkinEngine::ISkinString>("plugin.title"), nullptr);
    EXPECT_EQ(target.GetObjects().Find("plugin.hidden"), nullptr);  // not exposed

    level->SetValue(20);  // clamped by the source on its own thread
    float ownerValue = 0;
    OnOwner([&] { ownerValue = sourceLevel->GetValue(); });
    // The source clamped 20 to its range of 0 to 10.
    EXPECT_EQ(ownerValue, 10.0f);
    gui.RunPending();
    EXPECT_EQ(level->GetValue(), 10.0f);

    OnOwner([&] { sourceLevel->SetValue(3); });
    // The change sits in the GUI queue until RunPending delivers it.
    EXPECT_EQ(level->GetValue(), 10.0f);
    gui.RunPending();
    EXPECT_EQ(level->GetValue(), 3.0f);

    // Unloading the editor's model with an update still queued.
    OnOwner([&] { sourceLevel->SetValue(4); });
    // The update stays queued, so teardown clears the target with it still pending.
    EXPECT_GT(gui.GetPendingCount(), 0);
}

TEST_F(ModelToGUIExposureThreads, OnlyReferencedNamesGetAProxy)
{
    SkinEngine::CSkinModelExposure references;
    references.AddReference("plugin.level");
    // Only names in the reference list get proxies, even among exposed objects.
    ASSERT_TRUE(ExposeModelToGUI(&target, &source, &references));
    EXPECT_NE(Find<SkinEngine::ISkinParam>("plugin.level"), nullptr);
    EXPECT_EQ(target.GetObjects().Find("plugin.title"), nullptr);
}
