/*
 * Tests how a skin model saves, reads and applies its state. The areas covered are streams, XML
 * round trips, applies that reset what a state leaves out while links are paused, applies cut
 * short by failed allocations, copies of CState, and damaged or foreign documents. CSkin builds a
 * model with one object of each kind, plus a collection that adds a persistent parameter for each
 * new item. The fixture registers the math objects with the factory once for the suite, and saves
 * and loads through an XML document rooted at "Preset" with version 1. Parameterised cases damage
 * a serialized CState and check how many entries of each list survive the read.
 */
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/CaptureTestHelpers.h"
#include "Quarn/Math/ConstantBinaryFunction.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/RegisterObjects.h"
#include "Quarn/Runtime/ObjectFactory.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelTestSupport.h"

using namespace Quarn;
using namespace Quarn::SkinEngine;
using Quarn::DataModel::Objects::CCaptureCurve;
using Quarn::DataModel::Objects::CCaptureParam;
using Quarn::DataModel::Objects::CCaptureString;
using Quarn::DataModel::Objects::CCaptureSurface;
using QuarnTest::CTestCollection;
using QuarnTest::CTestLink;
using QuarnTest::EventLog;
using QuarnTest::Events;

namespace {

// Reads a nested object through a function, to look inside what a writer produced.
struct CInspector : public virtual Serialization::IDeSerialize
{
    explicit CInspector(std::function<bool(const Serialization::IReadDataStream&)> read) : read(std::move(read)) {}
    // Whatever the function returns is handed back as the outcome of the read.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override { return read(stream); }
    std::function<bool(const Serialization::IReadDataStream&)> read;
};

// A model of a small skin: a persistent parameter, curve, surface, writable and read-only
// string and a collection whose items each bring a persistent parameter.
class CSkin
{
public:
    CSkin() : model(nullptr, nullptr, nullptr)
    {
        // The default of 1 here is the value
        // ApplyingAStateResetsWhatItDoesNotMentionWithLinksPaused expects gain to return to.
        gain = new CCaptureParam();
        QuarnTest::SetRange(gain->GetParamInfo(), DataModel::Objects::eParamTypeFloat, -12.0f, 12.0f, 1.0f);
        // Flags 1 publish only the object itself, and the last argument of 1 gives the model
        // ownership, so Clear deletes it.
        model.AddParam("gain", gain, 1, 1);
        curve = new CCaptureCurve();
        model.AddCurve("shape", static_cast<ISkinCurve*>(curve), 1, 1);
        surface = new CCaptureSurface();
        model.AddSurface("map", static_cast<ISkinSurface*>(surface), 1, 1);
        title = new CCaptureString();
        // "untitled" is the text the title is expected to fall back to when an applied state does
        // not mention it.
        title->GetStringInfo().SetText("untitled");
        model.AddString("title", static_cast<ISkinString*>(title), 1, 1);
        status = new CCaptureString();
        model.AddReadOnlyString("status", static_cast<IConstSkinString*>(status), 1, 1);
        // For each index from `from` up to but not including `to`, adds a parameter
        // "bands[i].gain" with range 0..10 and default 0, and marks it persistent so that it is
        // saved and restored like the fixed objects.
        bands.onCount = [this](int from, int to) {
            for (int i = from; i < to; ++i)
            {
                const std::string id = "bands[" + std::to_string(i) + "].gain";
                auto* item = new CCaptureParam();
                QuarnTest::SetRange(item->GetParamInfo(), DataModel::Objects::eParamTypeFloat, 0.0f, 10.0f, 0.0f);
                model.AddParam(id.c_str(), item, 1, 1);
                model.MakePersistent(id.c_str(), true);
            }
        };
        model.AddCollection("bands", &bands, 0);
        // The hook is already set, so this count of 1 creates bands[0].gain.
        bands.SetCount(1);
        // MakePersistent fails for ids not yet added, so this loop must come after every Add call
        // above.
        for (const char* id : {"gain", "shape", "map", "title", "status", "bands"})
            model.MakePersistent(id, true);
    }
    // Clearing in the body releases the owned objects and the model's hold on bands before any
    // member is destroyed.
    ~CSkin() { model.Clear(); }

    ISkinParam* Band(int i)
    {
        const std::string id = "bands[" + std::to_string(i) + "].gain";
        // Returns null when the collection has fewer than i + 1 items, which is why callers assert
        // before dereferencing it.
        return FindSkinObject<ISkinParam>(model.GetObjects(), id.c_str(), false);
    }

    CTestCollection bands;
    CSkinModel model;
    CCaptureParam* gain;
    CCaptureCurve* curve;
    CCaptureSurface* surface;
    CCaptureString* title;
    CCaptureString* status;
};

class SkinModelStateTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { Math::RegisterObjects(Runtime::CObjectsFactory::Instance()); }

    // The text of an XML document holding the model's state, as the plug-in state keeps it.
    static std::string SaveToXml(const CSkinModel& model)
    {
        Serialization::CXmlDataObject xml("Preset", 1);
        EXPECT_TRUE(model.Serialize(xml));
        char* text = nullptr;
        EXPECT_TRUE(xml.SaveToString(text));
        // SaveToString hands back a new[] buffer that is freed with delete[] here; a null buffer
        // becomes an empty string.
        std::string result = text != nullptr ? text : "";
        delete[] text;
        return result;
    }

    static bool LoadFromXml(CSkinModel& model, const std::string& text)
    {
        Serialization::CXmlDataObject xml("Preset", 1);
        // The load result is not checked here. A document that does not parse must show up as a
        // false DeSerialize, which DamagedStateIsNotAppliedAndForeignDocumentsNeverCrash expects.
        xml.LoadFromBuffer(text.data(), int(text.size()));
        return model.DeSerialize(xml);
    }
};

TEST_F(SkinModelStateTest, EmptyModelWritesVersionTwoAndFiveEmptyLists)
{
    CSkinModel model(nullptr, nullptr, nullptr);
    Serialization::CMemDataObject stream;
    ASSERT_TRUE(model.Serialize(stream));
    std::vector<std::string> seen;
    CInspector inspector([&](const Serialization::IReadDataStream& state) {
        int version = 0;
        EXPECT_TRUE(state.ReadInt("version", version));
        EXPECT_EQ(2, version);
        // Each pair is a list key under "state" followed by the count key inside that list.
        const char* lists[][2] = {{"paramStates", "paramCount"},
                                  {"curveStates", "curveCount"},
                                  {"surfaceStates", "surfaceCount"},
                                  {"stringStates", "stringCount"},
                                  {"collectionCountStates", "collectionCount"}};
        for (auto& list : lists)
        {
            CInspector count([&](const Serialization::IReadDataStream& items) {
                int n = -1;
                EXPECT_TRUE(items.ReadInt(list[1], n)) << list[1];
                EXPECT_EQ(0, n) << list[1];
                seen.push_back(list[0]);
                return true;
            });
            EXPECT_TRUE(state.ReadObject(list[0], count)) << list[0];
        }
        return true;
    });
    ASSERT_TRUE(stream.ReadObject("state", inspector));
    // A count of five proves that every nested inspector actually ran, not just that each
    // ReadObject call returned true.
    EXPECT_EQ(5u, seen.size());
}

TEST_F(SkinModelStateTest, PersistentValuesRoundTripThroughXml)
{
    std::string text;
    {
        CSkin skin;
        // Growing to three items first creates bands[2].gain, so that Band(2) is not null.
        skin.bands.SetCount(3);
        skin.gain->SetValue(-6.5f);
        skin.curve->SetValue(Math::CConstantFunction(0.25f));
        skin.surface->SetValue(Math::CConstantBinaryFunction(0.75f));
        skin.title->SetValue("Vocal chain");
        skin.Band(2)->SetValue(7.0f);
        text = SaveToXml(skin.model);
    }

    CSkin restored;
    // This value is set before the load so the test can show that the read-only string is left
    // untouched.
    restored.status->SetValue("unchanged");
    EventLog events;
    events.Watch(restored.model.GetEnabledChangedEvent(), "enabled");
    ASSERT_TRUE(LoadFromXml(restored.model, text)) << text;

    EXPECT_EQ(-6.5f, restored.gain->GetValue());
    EXPECT_EQ(0.25f, restored.curve->GetValue().GetValue(0.9f));
    EXPECT_EQ(0.75f, restored.surface->GetValue().GetValue(0.1f, 0.2f));
    EXPECT_STREQ("Vocal chain", restored.title->GetValue());
    // Counts come first, so the third item exists when its value is applied.
    EXPECT_EQ(3, restored.bands.GetCount());
    ASSERT_NE(nullptr, restored.Band(2));
    EXPECT_EQ(7.0f, restored.Band(2)->GetValue());
    // A read-only string is saved but never written back.
    EXPECT_STREQ("unchanged", restored.status->GetValue());
    EXPECT_TRUE(restored.model.IsEnabled());
    // Exactly one enabled event, so loading a valid document switches the model on once.
    EXPECT_EQ((Events{"enabled"}), events.events);
}

TEST_F(SkinModelStateTest, ApplyingAStateResetsWhatItDoesNotMentionWithLinksPaused)
{
    std::vector<std::string> journal;
    CTestLink link(journal);
    CSkin skin;
    skin.model.AddLink(&link, 0);
    skin.gain->SetValue(5.0f);
    skin.curve->SetValue(Math::CConstantFunction(3.0f));
    skin.surface->SetValue(Math::CConstantBinaryFunction(0.5f));
    skin.title->SetValue("named");
    skin.bands.SetCount(2);
    EventLog events;
    events.Watch(skin.gain->GetValueChangedEvent(), "gain", [&] { journal.push_back("gain"); });

    // An empty CState mentions nothing, so gain goes back to its default of 1, the title to
    // "untitled" and the curve to its description's default function.
    skin.model.ApplyState(CSkinModel::CState());

    EXPECT_EQ(1.0f, skin.gain->GetValue());
    EXPECT_EQ(skin.curve->GetInfo().GetDefaultFunction().GetValue(0.3f), skin.curve->GetValue().GetValue(0.3f));
    EXPECT_STREQ("untitled", skin.title->GetValue());
    EXPECT_EQ(0.5f, skin.surface->GetValue().GetValue(0.0f, 0.0f));
    EXPECT_EQ(2, skin.bands.GetCount());
    // The single gain change is logged between the link's pause and its resume, so links never see
    // the values while they are being reset.
    EXPECT_EQ((std::vector<std::string>{"pause", "gain", "resume"}), journal);
    EXPECT_TRUE(skin.model.IsEnabled());
}

// An apply that memory cuts short anywhere leaves the model live, enabled and its links resumed,
// so that the skin follows its sources again; the same state applied once memory is back gives
// what a clean apply gives.
TEST_F(SkinModelStateTest, AnApplyCutShortByMemoryLeavesTheModelLive)
{
    CSkinModel::CState state;
    {
        CSkin source;
        source.bands.SetCount(3);
        source.gain->SetValue(-6.5f);
        source.title->SetValue("Vocal chain");
        source.Band(2)->SetValue(7.0f);
        // The state is captured and the source skin destroyed, so every pass below applies the
        // same captured copy.
        source.model.CaptureState(state);
    }
    bool reached = true;
    // On each pass the nth allocation made during the apply fails. reached stays true while that
    // allocation was hit, so the loop stops at the first nth past the apply's last allocation;
    // 100000 caps the loop.
    for (std::size_t nth = 1; reached && nth < 100000; ++nth)
    {
        std::vector<std::string> journal;
        journal.reserve(16);  // the stand-in link itself never runs out
        CTestLink link(journal);
        CSkin skin;
        skin.model.AddLink(&link, 0);
        // Counts as the state's: a real collection's growth cut short is its own test's. A live
        // model, as a loaded skin's is.
        skin.bands.SetCount(3);
        // The model is enabled beforehand, so a cut-short apply that leaves it disabled is caught
        // below.
        skin.model.SetEnabled(true);
        {
            Quarn::Testing::CAllocationFailure failure(nth);
            // The bad_alloc is swallowed because the check is on what the model looks like
            // afterwards, not on whether the apply threw.
            try
            {
                skin.model.ApplyState(state);
            }
            catch (const std::bad_alloc&)
            {
            }
            // HasFailed is read while the failure object is still in scope, before its destructor
            // runs.
            reached = failure.HasFailed();
        }
        EXPECT_TRUE(skin.model.IsEnabled()) << nth;
        EXPECT_TRUE(journal.empty() || journal.back() == "resume") << nth << ": the link was left paused";
        // With memory back, the same state must give the clean result whatever the cut-short pass
        // left behind.
        skin.model.ApplyState(state);
        EXPECT_EQ(-6.5f, skin.gain->GetValue()) << nth;
        EXPECT_STREQ("Vocal chain", skin.title->GetValue()) << nth;
        ASSERT_NE(nullptr, skin.Band(2)) << nth;
        EXPECT_EQ(7.0f, skin.Band(2)->GetValue()) << nth;
    }
    // A false value proves that the loop ended because some nth was never reached, not because it
    // hit the cap.
    EXPECT_FALSE(reached);
}

TEST_F(SkinModelStateTest, ChangesWhileApplyingFireTheModelsEvents)
{
    CSkin skin;
    CSkinModel::CState state;
    // "missing" names no object and adds no events; "title" names a string, so its parameter state
    // is not applied to it.
    state.AddParamState("gain", 4.0f);
    state.AddParamState("missing", 4.0f);
    state.AddParamState("title", 4.0f);
    EventLog events;
    events.Watch(skin.model.GetPersistentChangeEvent(), "persistent");
    events.Watch(skin.model.GetTrackedChangeEvent(), "tracked");
    skin.model.ApplyState(state);
    // The title goes back to its default (it is not a parameter), then gain takes its value.
    EXPECT_EQ((Events{"persistent", "tracked", "persistent", "tracked"}), events.events);
    EXPECT_EQ(4.0f, skin.gain->GetValue());
}

TEST_F(SkinModelStateTest, StateCopiesOwnTheirFunctions)
{
    CSkinModel::CState state;
    state.AddCurveState("shape", Math::CConstantFunction(2.0f));
    state.AddSurfaceState("map", Math::CConstantBinaryFunction(3.0f));
    CSkinModel::CState copy(state);
    // Resetting the original after copying shows that the copy holds its own functions; the
    // assignment from the copy is checked the same way.
    state.Reset();
    CSkinModel::CState assigned;
    assigned = copy;
    ASSERT_EQ(1u, assigned.GetCurveStates().size());
    EXPECT_EQ(2.0f, assigned.GetCurveStates().front().GetObject()->GetValue(0.0f));
    EXPECT_EQ(3.0f, copy.GetSurfaceStates().front().GetObject()->GetValue(0.0f, 0.0f));
}

// Writes a state, lets the case damage it, and reads it back.
struct DamageCase
{
    const char* name;
    std::function<void(Serialization::CMemDataObject& state)> damage;
    // The expected return of DeSerialize, followed by the expected size of each list after the
    // read.
    bool readOk;
    size_t params;
    size_t curves;
    size_t strings;
    size_t collections;
};

// GoogleTest calls this to print a case, so failures name the case instead of dumping its bytes.
void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class SkinModelStateDamage : public SkinModelStateTest, public ::testing::WithParamInterface<DamageCase>
{};

TEST_P(SkinModelStateDamage, IsReadAsFarAsItIsSound)
{
    CSkinModel::CState written;
    // Writes p0 to p3 with values 0 to 3, one curve, one string and a count of 3 for "bands", then
    // hands the stream to the case's damage.
    for (int i = 0; i < 4; ++i)
        written.AddParamState(("p" + std::to_string(i)).c_str(), float(i));
    written.AddCurveState("shape", Math::CConstantFunction(1.0f));
    written.AddStringState("title", "t");
    written.AddCollectionCountState("bands", 3);
    Serialization::CMemDataObject state;
    ASSERT_TRUE(written.Serialize(state));
    GetParam().damage(state);

    CSkinModel::CState read;
    // The stale entry is there to show that reading replaces earlier content: "count of zero"
    // expects no parameters at all.
    read.AddParamState("stale", 1.0f);
    EXPECT_EQ(GetParam().readOk, read.DeSerialize(state));
    EXPECT_EQ(GetParam().params, read.GetParamStates().size());
    EXPECT_EQ(GetParam().curves, read.GetCurveStates().size());
    EXPECT_EQ(GetParam().strings, read.GetStringStates().size());
    EXPECT_EQ(GetParam().collections, read.GetCollectionCountStates().size());
}

// Writes a nested object through a function, to lay out damaged documents.
struct CWriter : public virtual Serialization::ISerialize
{
    explicit CWriter(std::function<bool(Serialization::IWriteDataStream&)> write) : write(std::move(write)) {}
    // The function's result is returned as the outcome of the write.
    bool Serialize(Serialization::IWriteDataStream& stream) const override { return write(stream); }
    std::function<bool(Serialization::IWriteDataStream&)> write;
};

// Replaces "paramStates" by a list of p0 to p3 (values 0 to 3) written under count, without
// the keys listed; item 0's value is a text when wrongType is set.
std::function<void(Serialization::CMemDataObject&)> ParamList(int count, std::vector<std::string> without,
                                                              bool wrongType = false)
{
    // Captures by value so the returned lambda keeps count, without and wrongType after ParamList
    // returns.
    return [=](Serialization::CMemDataObject& state) {
        auto absent = [&](const std::string& key) {
            return std::find(without.begin(), without.end(), key) != without.end();
        };
        CWriter list([&](Serialization::IWriteDataStream& items) {
            if (!absent("paramCount"))
                items.WriteInt("paramCount", count);
            for (int i = 0; i < 4; ++i)
            {
                // Items are keyed param0 to param3 while their names are p0 to p3, matching what
                // CState writes for the intact case.
                const std::string key = "param" + std::to_string(i);
                if (absent(key))
                    continue;
                CWriter item([&](Serialization::IWriteDataStream& fields) {
                    fields.WriteString("name", ("p" + std::to_string(i)).c_str());
                    // Writes the value as text instead of a float, so reading item 0 fails on the
                    // type.
                    if (wrongType && i == 0)
                        return fields.WriteString("value", "loud");
                    return fields.WriteFloat("value", float(i));
                });
                items.WriteObject(key.c_str(), item);
            }
            return true;
        });
        state.WriteObject("paramStates", list);
    };
}

// Read as in these cases: a gap keeps the items before it ("third param missing" keeps 2); a bad
// type at item 0 keeps none; a count above the items keeps the 4 present; versions 1 or none skip
// collection counts but still succeed. Other lists are read even when one fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinModelStateDamage,
    ::testing::Values(
        DamageCase{"intact", [](Serialization::CMemDataObject&) {}, true, 4, 1, 1, 1},
        DamageCase{"rewritten params", ParamList(4, {}), true, 4, 1, 1, 1},
        DamageCase{"missing param count", ParamList(4, {"paramCount"}), false, 0, 1, 1, 1},
        DamageCase{"third param missing", ParamList(4, {"param2"}), false, 2, 1, 1, 1},
        DamageCase{"param value of another type", ParamList(4, {}, true), false, 0, 1, 1, 1},
        DamageCase{"count larger than the items", ParamList(9, {}), false, 4, 1, 1, 1},
        DamageCase{"count of zero", ParamList(0, {}), true, 0, 1, 1, 1},
        DamageCase{"no curve list", [](Serialization::CMemDataObject& s) { s.RemoveValue("curveStates"); }, false, 4,
                   0, 1, 1},
        DamageCase{"curve of an unknown class",
                   [](Serialization::CMemDataObject& s) {
                       const CWriter content([](Serialization::IWriteDataStream&) { return true; });
                       // A value object with isNull false, a type and empty content; the case
                       // expects the read to fail and to leave no curve state.
                       const CWriter value([&](Serialization::IWriteDataStream& v) {
                           v.WriteBool("isNull", false);
                           v.WriteString("type", "{00000000-0000-0000-0000-000000000000}");
                           return v.WriteObject("content", content);
                       });
                       const CWriter item([&](Serialization::IWriteDataStream& i) {
                           i.WriteString("name", "shape");
                           return i.WriteObject("value", value);
                       });
                       const CWriter list([&](Serialization::IWriteDataStream& l) {
                           l.WriteInt("curveCount", 1);
                           return l.WriteObject("curve0", item);
                       });
                       s.WriteObject("curveStates", list);
                   },
                   false, 4, 0, 1, 1},
        DamageCase{"version 1 ignores collection counts",
                   [](Serialization::CMemDataObject& s) { s.WriteInt("version", 1); }, true, 4, 1, 1, 0},
        DamageCase{"no version ignores collection counts",
                   [](Serialization::CMemDataObject& s) { s.RemoveValue("version"); }, true, 4, 1, 1, 0},
        DamageCase{"lists of another type",
                   [](Serialization::CMemDataObject& s) {
                       // Lists replaced by scalars of other types: parameters and strings come out
                       // empty, while curves and collection counts are still read.
                       s.WriteString("paramStates", "none");
                       s.WriteInt("stringStates", 3);
                   },
                   false, 0, 1, 0, 1},
        DamageCase{"empty document", [](Serialization::CMemDataObject& s) { s.Clear(); }, false, 0, 0, 0, 0}));

TEST_F(SkinModelStateTest, DamagedStateIsNotAppliedAndForeignDocumentsNeverCrash)
{
    CSkin skin;
    // gain at 3 and the model enabled, so each failed load below must leave both as they were.
    skin.gain->SetValue(3.0f);
    skin.model.SetEnabled(true);
    const char* documents[] = {
        "",
        "not xml at all <<<",
        "<Preset/>",
        "<Preset><state>12</state></Preset>",
        "<GlobalSettings><version>3</version><skin>x</skin></GlobalSettings>",
        "<Preset><state><version>2</version><paramStates><paramCount>100000000</paramCount></paramStates>"
        "</state></Preset>",
        "<Preset><state><version>-5</version><paramStates><paramCount>-1</paramCount></paramStates></state>"
        "</Preset>",
        "<Preset><state><state><state><state/></state></state></state></Preset>",
    };
    for (const char* document : documents)
    {
        // Every document must fail to load without applying part of itself: gain keeps 3 and the
        // model stays enabled.
        EXPECT_FALSE(LoadFromXml(skin.model, document)) << document;
        EXPECT_EQ(3.0f, skin.gain->GetValue()) << document;
        EXPECT_TRUE(skin.model.IsEnabled()) << document;
    }
}

}  // namespace
