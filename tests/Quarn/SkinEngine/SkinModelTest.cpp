/*
 * Tests how CSkinModel publishes, owns, disconnects and removes skin objects. Covered are the ids
 * that flags publish, duplicate ids refused with a log entry, owned objects deleted newest first,
 * range sub-parameters of the model's own and of other parameters, and disconnection of wrappers,
 * collections and links. The persistent and exposed subsets with their change events, the enabled
 * flag and the placeholders are tested too. The fixture gives the model an in-memory message log
 * so tests can read what was logged, and Ids lists the all-objects dictionary in order.
 */
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/DataModel/CaptureValueWrapper.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelTestSupport.h"

using namespace Quarn;
using namespace Quarn::SkinEngine;
using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::IConstParamInfo;
using QuarnTest::CJournalParam;
using QuarnTest::CTestCollection;
using QuarnTest::CTestLink;
using QuarnTest::EventLog;
using QuarnTest::Events;

namespace {

class SkinModelTest : public ::testing::Test
{
protected:
    // log is declared before model, so it is constructed before the model receives its address.
    SkinModelTest() : model(nullptr, nullptr, &log) {}

    // The ids published in the all-objects dictionary, in order.
    std::vector<std::string> Ids() const
    {
        std::vector<std::string> ids;
        // The iterator comes from NewIdIterator and is owned by this unique_ptr.
        std::unique_ptr<Containers::IConstValueIterator<const char*>> it(model.GetObjects().NewIdIterator());
        for (it->First(); !it->IsEnd(); it->Next())
            ids.push_back(it->GetValue());
        return ids;
    }

    // A model's own parameter named "Gain", range -12..12, default 0, value 3.
    CCaptureParam* NewGain()
    {
        auto* param = new CCaptureParam();
        QuarnTest::SetRange(param->GetParamInfo(), DataModel::Objects::eParamTypeFloat, -12.0f, 12.0f, 0.0f);
        param->GetParamInfo().SetName("Gain");
        param->SetValue(3.0f);
        return param;
    }

    std::vector<std::string> journal;
    CoreUtilities::CMemMessageLog log;
    CSkinModel model;
};

TEST_F(SkinModelTest, FlagsDecideWhichSubObjectsArePublished)
{
    // The expected ids read the flags as bits: 1 is the object, 2 its info, 4 its default, 8 its
    // min, 16 its max. So 3 = 1 + 2 gives b and b.info, 29 = 1 + 4 + 8 + 16 gives c and its three
    // range objects, and 16 gives only d.max.
    EXPECT_TRUE(model.AddParam("a", NewGain(), 1, 1));
    EXPECT_TRUE(model.AddParam("b", NewGain(), 3, 1));
    EXPECT_TRUE(model.AddParam("c", NewGain(), 29, 1));
    EXPECT_TRUE(model.AddParam("d", NewGain(), 16, 1));
    // Ids come in the order they were added, each object before its sub-objects.
    EXPECT_EQ((std::vector<std::string>{"a", "b", "b.info", "c", "c.default", "c.min", "c.max", "d.max"}), Ids());

    ISkinParam* b = FindSkinObject<ISkinParam>(model.GetObjects(), "b", true);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(&b->GetInfo(), FindSkinObject<IConstParamInfo>(model.GetObjects(), "b.info", true));
    // Finds of the right type log nothing.
    EXPECT_EQ(0, log.GetEntriesCount());
}

TEST_F(SkinModelTest, DuplicateIdIsRefusedLoggedAndItsObjectDestroyedWithTheModel)
{
    EXPECT_TRUE(model.AddParam("gain", new CJournalParam(journal, "first"), 1, 1));
    // The refused duplicate is not deleted at once (the journal stays empty); it is destroyed on
    // Clear like the accepted one.
    EXPECT_FALSE(model.AddParam("gain", new CJournalParam(journal, "second"), 1, 1));
    ASSERT_EQ(1, log.GetEntriesCount());
    EXPECT_STREQ("'gain' : this object identifier already exists, use another identifier.", log.GetMessageText(0));
    EXPECT_TRUE(journal.empty());

    // Owned with flags 0: nobody refers to it, so it goes at once.
    EXPECT_TRUE(model.AddParam("unused", new CJournalParam(journal, "unused"), 0, 1));
    EXPECT_EQ((std::vector<std::string>{"~unused"}), journal);

    // Newest first.
    model.Clear();
    EXPECT_EQ((std::vector<std::string>{"~unused", "~second", "~first"}), journal);
}

TEST_F(SkinModelTest, ObjectsNotOwnedAreNeverDeleted)
{
    CJournalParam param(journal, "mine");
    // An ownership argument of 0 means neither the refused duplicate nor Clear deletes the object
    // on the stack.
    EXPECT_TRUE(model.AddParam("p", &param, 29, 0));
    EXPECT_FALSE(model.AddParam("p", &param, 1, 0));
    model.Clear();
    EXPECT_TRUE(journal.empty());
}

TEST_F(SkinModelTest, RangeOfTheModelsOwnParameterEditsItsDescription)
{
    CCaptureParam* gain = NewGain();
    ASSERT_TRUE(model.AddParam("gain", gain, 29, 1));
    ISkinParam* max = FindSkinObject<ISkinParam>(model.GetObjects(), "gain.max", true);
    ISkinParam* min = FindSkinObject<ISkinParam>(model.GetObjects(), "gain.min", true);
    ISkinParam* def = FindSkinObject<ISkinParam>(model.GetObjects(), "gain.default", true);
    ASSERT_NE(nullptr, max);
    ASSERT_NE(nullptr, min);
    ASSERT_NE(nullptr, def);

    EXPECT_STREQ("Gain Max", max->GetInfo().GetName());
    EXPECT_EQ(12.0f, max->GetInfo().GetDefault());
    // The max parameter's own range is unbounded, and its default is gain's max of 12.
    EXPECT_EQ(-FLT_MAX, max->GetInfo().GetMin());
    EXPECT_EQ(FLT_MAX, max->GetInfo().GetMax());
    EXPECT_EQ(-12.0f, min->GetInfo().GetDefault());
    EXPECT_STREQ("Gain Default", def->GetInfo().GetName());
    EXPECT_EQ(0.0f, def->GetInfo().GetDefault());

    EventLog events;
    events.Watch(min->GetValueChangedEvent(), "min");
    events.Watch(max->GetValueChangedEvent(), "max");
    // Writing 24 to max edits gain's description, which fires both range parameters, min's before
    // max's.
    max->SetValue(24.0f);
    EXPECT_EQ(24.0f, gain->GetInfo().GetMax());
    EXPECT_EQ(24.0f, max->GetValue());
    EXPECT_EQ((Events{"min", "max"}), events.events);

    // Capturing a range captures only the range.
    def->BeginCapture();
    EXPECT_TRUE(def->IsCaptured());
    EXPECT_FALSE(gain->IsCaptured());
}

TEST_F(SkinModelTest, RangeOfAnotherParameterOnlyShowsIt)
{
    CCaptureParam output;
    QuarnTest::SetRange(output.GetParamInfo(), DataModel::Objects::eParamTypeFloat, -60.0f, 6.0f, -60.0f);
    output.GetParamInfo().SetName("Level");
    // Flags 8 | 16 publish only min and max, and 0 leaves output owned by the test.
    ASSERT_TRUE(model.AddReadOnlyParam("dsp.output1", static_cast<IConstSkinParam*>(&output), 8 | 16, 0));

    // Asking for the writable type logs "wrong object type" and returns null; the read-only type
    // then finds it.
    EXPECT_EQ(nullptr, FindSkinObject<ISkinParam>(model.GetObjects(), "dsp.output1.min", true));
    EXPECT_STREQ("dsp.output1.min: Unknown parameter identifier (wrong object type).", log.GetMessageText(0));
    IConstSkinParam* min = FindSkinObject<IConstSkinParam>(model.GetObjects(), "dsp.output1.min", true);
    IConstSkinParam* max = FindSkinObject<IConstSkinParam>(model.GetObjects(), "dsp.output1.max", true);
    ASSERT_NE(nullptr, min);
    ASSERT_NE(nullptr, max);
    EXPECT_STREQ("Level Min", min->GetInfo().GetName());
    // The min parameter's own range is pinned to its published value of -60.
    EXPECT_EQ(-60.0f, min->GetInfo().GetMin());
    EXPECT_EQ(-60.0f, min->GetInfo().GetMax());
    EXPECT_EQ(-60.0f, min->GetInfo().GetDefault());
    EXPECT_EQ(6.0f, max->GetInfo().GetMin());
    EXPECT_EQ(6.0f, max->GetInfo().GetDefault());

    // The value follows the live description, while the wrapper's own range stays as it was when
    // it was published.
    output.GetParamInfo().SetMin(-90.0f);
    EXPECT_EQ(-90.0f, min->GetValue());
    EXPECT_EQ(-60.0f, min->GetInfo().GetMin());
    // The wrappers leave the description's event before the output goes.
    model.Clear();
}

TEST_F(SkinModelTest, CurveAndSurfaceDescriptionsPublishEveryAxis)
{
    auto* curve = new DataModel::Objects::CCaptureCurve();
    curve->GetCurveInfo().SetName("Response");
    // Flags 2 on a curve publish both axis infos but not the curve; flags 3 on a surface publish
    // the surface and its three axes.
    ASSERT_TRUE(model.AddCurve("response", static_cast<ISkinCurve*>(curve), 2, 1));
    auto* surface = new DataModel::Objects::CCaptureSurface();
    ASSERT_TRUE(model.AddSurface("map", static_cast<ISkinSurface*>(surface), 3, 1));
    EXPECT_EQ((std::vector<std::string>{"response.x_info", "response.y_info", "map", "map.x_info", "map.y_info",
                                        "map.z_info"}),
              Ids());
    // y_info is the curve's own info object, found by address, not a copy.
    EXPECT_EQ(&curve->GetInfo().GetYInfo(), FindSkinObject<IConstParamInfo>(model.GetObjects(), "response.y_info", true));
}

TEST_F(SkinModelTest, EachFormJoinsTheListItNeeds)
{
    // A wrapper is disconnected with the model, a collection too; actions are published.
    DataModel::Objects::CCaptureParam target;
    // The wrapper reads target's max through GetMax and listens on its changed event, which
    // DisconnectAll must drop.
    auto* wrapper = new DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstParamInfo,
                                                             DataModel::Objects::CParamInfo, float>(
        &target.GetInfo(), &IConstParamInfo::GetMax, &target.GetInfo().GetChangedEvent());
    ASSERT_TRUE(model.AddReadOnlyParam("max", wrapper, 1, 1));
    CTestCollection collection;
    ASSERT_TRUE(model.AddCollection("bands", &collection, 0));
    CTestLink link(journal);
    model.AddLink(&link, 0);
    DataModel::Objects::CAction action(nullptr, false);
    ASSERT_TRUE(model.AddAction("reset", &action, 0));

    EXPECT_EQ(&action, FindSkinObject<DataModel::Objects::IConstAction>(model.GetObjects(), "reset", true));
    EXPECT_EQ(&collection, FindSkinObject<DataModel::ICollection>(model.GetObjects(), "bands", true));
    EXPECT_EQ(&collection, FindSkinObject<DataModel::IConstCollection>(model.GetObjects(), "bands", true));

    // One DisconnectAll disconnects the collection once, the link once, and removes the wrapper's
    // listener.
    model.DisconnectAll();
    EXPECT_EQ(1, collection.disconnects);
    EXPECT_EQ((std::vector<std::string>{"disconnect"}), journal);
    EXPECT_EQ(0, QuarnTest::ListenerCount(target.GetInfo().GetChangedEvent()));
    // Only disconnected: the lists are emptied, the objects stay published.
    model.DisconnectAll();
    EXPECT_EQ(1, collection.disconnects);
    EXPECT_NE(nullptr, model.GetObjects().Find("max"));
}

TEST_F(SkinModelTest, PersistentAndExposedSubsets)
{
    CCaptureParam* gain = NewGain();
    model.AddParam("gain", gain, 1, 1);
    // Unknown ids are refused, and a repeated Expose or MakePersistent returns false, so each
    // subset holds an object once.
    EXPECT_FALSE(model.MakePersistent("missing", true));
    EXPECT_TRUE(model.Expose("gain"));
    EXPECT_FALSE(model.Expose("gain"));
    EXPECT_TRUE(model.MakePersistent("gain", true));
    EXPECT_FALSE(model.MakePersistent("gain", true));
    EXPECT_EQ(model.GetObjects().Find("gain"), model.GetPersistentObjects().Find("gain"));
    EXPECT_EQ(model.GetObjects().Find("gain"), model.GetExposedObjects().Find("gain"));

    // Duplicate subscriptions would fire the model's events twice.
    EventLog events;
    events.Watch(model.GetPersistentChangeEvent(), "persistent");
    events.Watch(model.GetTrackedChangeEvent(), "tracked");
    gain->SetValue(5.0f);
    // One change fires persistent and tracked once each.
    EXPECT_EQ((Events{"persistent", "tracked"}), events.events);

    model.RemoveObject("gain");
    // Removing an unknown id has no effect.
    model.RemoveObject("unknown");
    EXPECT_EQ(nullptr, model.GetPersistentObjects().Find("gain"));
    EXPECT_EQ(nullptr, model.GetExposedObjects().Find("gain"));
    EXPECT_EQ(nullptr, model.GetObjects().Find("gain"));
    gain->SetValue(6.0f);
    // After removal the change reaches neither event, so the count stays at 2.
    EXPECT_EQ(2u, events.events.size());
}

TEST_F(SkinModelTest, UntrackedPersistenceAndCollectionsFireOnlyWhatTheyShould)
{
    CCaptureParam* gain = NewGain();
    model.AddParam("gain", gain, 1, 1);
    CTestCollection collection;
    model.AddCollection("bands", &collection, 0);
    DataModel::Objects::CAction action(nullptr, false);
    model.AddAction("reset", &action, 0);
    // Persistent but untracked: gain's change fires only the persistent event, while the
    // collection's count change fires both.
    ASSERT_TRUE(model.MakePersistent("gain", false));
    ASSERT_TRUE(model.MakePersistent("bands", true));
    ASSERT_TRUE(model.MakePersistent("reset", true));

    EventLog events;
    events.Watch(model.GetPersistentChangeEvent(), "persistent");
    events.Watch(model.GetTrackedChangeEvent(), "tracked");
    gain->SetValue(5.0f);
    collection.SetCount(2);
    EXPECT_EQ((Events{"persistent", "persistent", "tracked"}), events.events);
    // The collection is this test's: the model lets go of it first.
    model.Clear();
}

TEST_F(SkinModelTest, ObjectRemovedWhileItsChangeIsDeliveredIsSafe)
{
    CCaptureParam* gain = NewGain();
    CCaptureParam* other = NewGain();
    model.AddParam("gain", gain, 1, 1);
    model.AddParam("other", other, 1, 1);
    model.MakePersistent("gain", true);
    model.MakePersistent("other", true);
    EventLog events;
    // The handler removes both objects while the persistent event is still being delivered.
    events.Watch(model.GetPersistentChangeEvent(), "persistent", [&] {
        model.RemoveObject("gain");
        model.RemoveObject("other");
    });
    events.Watch(model.GetTrackedChangeEvent(), "tracked");
    gain->SetValue(1.0f);
    // The tracked relay was removed while the persistent one ran.
    EXPECT_EQ((Events{"persistent"}), events.events);
    EXPECT_EQ(nullptr, model.GetObjects().Find("gain"));
    // other was removed inside the handler, so its change no longer fires anything.
    other->SetValue(2.0f);
    EXPECT_EQ((Events{"persistent"}), events.events);
}

TEST_F(SkinModelTest, EnabledFlagFiresOnlyOnChangesAndClearResetsTheModel)
{
    EventLog events;
    events.Watch(model.GetEnabledChangedEvent(), "enabled");
    // The model starts disabled, so setting false changes nothing and only the first true fires.
    model.SetEnabled(false);
    model.SetEnabled(true);
    model.SetEnabled(true);
    EXPECT_EQ((Events{"enabled"}), events.events);

    model.AddParam("gain", NewGain(), 29, 1);
    model.MakePersistent("gain", true);
    // Clear empties every list, disables the model and frees the ids, so "gain" can be added
    // again.
    model.Clear();
    EXPECT_FALSE(model.IsEnabled());
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(nullptr, model.GetPersistentObjects().Find("gain"));
    EXPECT_TRUE(model.AddParam("gain", NewGain(), 1, 1));
}

TEST_F(SkinModelTest, PlaceholdersStandInForMissingObjects)
{
    const IConstParamInfo& info = model.GetPlaceholderParam().GetInfo();
    EXPECT_STREQ("?", info.GetName());
    EXPECT_STREQ("?", info.GetUnit());
    EXPECT_STREQ("Parameter not found", info.GetComment());
    EXPECT_EQ(DataModel::Objects::eParamTypeFloat, info.GetType());
    EXPECT_EQ(0.0f, model.GetPlaceholderParam().GetValue());
    EXPECT_STREQ("Curve not found", model.GetPlaceholderCurve().GetInfo().GetComment());
    EXPECT_STREQ("?", model.GetPlaceholderCurve().GetInfo().GetXInfo().GetUnit());
    EXPECT_STREQ("", model.GetPlaceholderCurve().GetInfo().GetYInfo().GetComment());
    EXPECT_STREQ("Surface not found", model.GetPlaceholderSurface().GetInfo().GetComment());
    EXPECT_STREQ("?", model.GetPlaceholderSurface().GetInfo().GetZInfo().GetName());
    EXPECT_STREQ("?", model.GetPlaceholderString().GetValue());
    EXPECT_STREQ("String not found", model.GetPlaceholderString().GetInfo().GetComment());
    EXPECT_STREQ("Action not found", model.GetPlaceholderAction().GetInfo().GetComment());
    EXPECT_STREQ("", model.GetId());
    model.SetId("main");
    EXPECT_STREQ("main", model.GetId());
    // A null id reads back as an empty string.
    model.SetId(nullptr);
    EXPECT_STREQ("", model.GetId());
}

}  // namespace
