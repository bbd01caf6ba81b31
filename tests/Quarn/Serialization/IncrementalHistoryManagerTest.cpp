/*
 * Checks CIncrementalHistoryManager, an undo history made of snapshots of one ISerializable
 * target, and the CIncrementalMemDataObject snapshots it keeps. Store serialises the target into a
 * new step only when something differs from the current step. Undo and Redo deserialise a
 * neighbouring step back into the target, and Update rewrites the current step in place. The undo
 * and redo events fire when undo or redo becomes possible or impossible, and CEventLog records
 * their order as letters. The snapshot tests show a snapshot sharing unchanged value cells with
 * its base through reference counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Serialization/IncrementalHistoryManager.h"
#include "Quarn/Serialization/IncrementalMemDataObject.h"
#include "Quarn/Serialization/StreamTestHelpers.h"

namespace {

using namespace Quarn::Serialization;
using Quarn::Core::TCommand;
using QuarnTests::CRecord;

// The object whose state the history keeps: plain values and a nested record.
class CState : public virtual ISerializable
{
public:
    // Counts its calls and returns the failSerialize setting only after writing, so a failing
    // target still produces a full snapshot.
    bool Serialize(IWriteDataStream& stream) const override
    {
        ++serializeCalls;
        stream.WriteInt("a", a);
        stream.WriteFloat("f", f);
        if (writeText)
            stream.WriteString("text", text.c_str());
        stream.WriteObject("inner", inner);
        return !failSerialize;
    }

    bool DeSerialize(const IReadDataStream& stream) override
    {
        ++deserializeCalls;
        bool ok = stream.ReadInt("a", a);
        // Each read comes before && ok, so a failed read never short-circuits the remaining reads.
        ok = stream.ReadFloat("f", f) && ok;
        char* read = nullptr;
        // text changes only when present, and a stored null string becomes empty.
        if (stream.ReadString("text", read))
        {
            text = read != nullptr ? read : "";
            delete[] read;
        }
        ok = stream.ReadObject("inner", inner) && ok;
        return ok && !failDeSerialize;
    }

    int a = 0;
    float f = 0.0f;
    std::string text = "t";
    CRecord inner{1, 1.0f, "inner"};
    bool writeText = true;
    bool failSerialize = false;
    bool failDeSerialize = false;
    mutable int serializeCalls = 0;
    int deserializeCalls = 0;
};

// Records the order in which the two events fire.
class CEventLog
{
public:
    void OnUndo() { events += "U"; }
    void OnRedo() { events += "R"; }
    std::string events;
};

class IncrementalHistoryTest : public ::testing::Test
{
protected:
    // state is declared before history, so the target exists when the manager takes its address.
    IncrementalHistoryTest()
        : history(&state), undoListener(&log, &CEventLog::OnUndo), redoListener(&log, &CEventLog::OnRedo)
    {
        history.GetUndoStateEvent().AddListener(&undoListener);
        history.GetRedoStateEvent().AddListener(&redoListener);
    }

    // The destructor body runs before any member is destroyed. The listeners are removed while
    // still alive, because destroying the manager notifies them and they are destroyed before it.
    ~IncrementalHistoryTest() override
    {
        history.GetUndoStateEvent().RemoveListener(&undoListener);
        history.GetRedoStateEvent().RemoveListener(&redoListener);
    }

    // Stores the states a = first .. last, one step each.
    void StoreSteps(int first, int last)
    {
        // Each iteration changes a, so every Store adds a step.
        for (int i = first; i <= last; ++i)
        {
            state.a = i;
            history.Store();
        }
    }

    CState state;
    CIncrementalHistoryManager history;
    CEventLog log;
    TCommand<CEventLog> undoListener;
    TCommand<CEventLog> redoListener;
};

TEST_F(IncrementalHistoryTest, FirstStoreRecordsOneStepWithoutEvents)
{
    // One step is the current state; undo needs an earlier one, so neither event fires.
    history.Store();
    EXPECT_EQ(1, history.GetCount());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ("", log.events);
}

TEST_F(IncrementalHistoryTest, UnchangedStoreAddsNoStepAndAChangeDoes)
{
    history.Store();
    history.Store();
    EXPECT_EQ(1, history.GetCount());
    EXPECT_EQ("", log.events);

    // A change inside the nested record is enough for a new step.
    state.inner.label = "changed deep inside";
    history.Store();
    EXPECT_EQ(2, history.GetCount());
    EXPECT_TRUE(history.CanUndo());
    EXPECT_EQ("U", log.events);

    state.a = 5;
    history.Store();
    EXPECT_EQ(3, history.GetCount());
    EXPECT_EQ("U", log.events);  // undo was already possible
}

TEST_F(IncrementalHistoryTest, UndoAndRedoRestoreTheTarget)
{
    history.Store();
    state.a = 1;
    state.f = 0.5f;
    state.text = "second";
    state.inner.number = 42;
    history.Store();
    log.events.clear();

    history.Undo();
    EXPECT_EQ(0, state.a);
    EXPECT_EQ(0.0f, state.f);
    EXPECT_EQ("t", state.text);
    EXPECT_EQ(1, state.inner.number);
    EXPECT_FALSE(history.CanUndo());
    EXPECT_TRUE(history.CanRedo());
    // Undo became impossible and redo possible, in that order.
    EXPECT_EQ("UR", log.events);

    log.events.clear();
    history.Redo();
    EXPECT_EQ(1, state.a);
    EXPECT_EQ("second", state.text);
    EXPECT_EQ(42, state.inner.number);
    // Redo fires first as it becomes impossible, then undo as it becomes possible.
    EXPECT_EQ("RU", log.events);

    // Nothing to redo now: the call does nothing.
    const int reads = state.deserializeCalls;
    history.Redo();
    EXPECT_EQ(reads, state.deserializeCalls);
}

TEST_F(IncrementalHistoryTest, NewStepAfterUndoEndsTheRedoBranchOnlyWhenSomethingChanged)
{
    // The steps hold a = 0, 1, 2; after the undo the target is at a = 1, with one step to redo.
    StoreSteps(0, 2);
    history.Undo();
    log.events.clear();

    history.Store();  // the target is back at a = 1: nothing changed
    EXPECT_TRUE(history.CanRedo());
    EXPECT_EQ(3, history.GetCount());
    EXPECT_EQ("", log.events);

    state.a = 7;
    history.Store();
    EXPECT_FALSE(history.CanRedo());
    // The step for a = 2 is replaced by a = 7, so the count stays 3: steps 0, 1, 7.
    EXPECT_EQ(3, history.GetCount());
    EXPECT_EQ("R", log.events);
    history.Undo();
    EXPECT_EQ(1, state.a);
}

TEST_F(IncrementalHistoryTest, LimitDropsTheOldestStepAndKeepsTheRestIntact)
{
    history.SetMaxCount(128);
    // 129 stores against a limit of 128 drop the step for a = 1.
    StoreSteps(1, 129);
    EXPECT_EQ(128, history.GetCount());
    // 127 undos walk from a = 129 back to the oldest kept step, a = 2.
    for (int i = 0; i < 127; ++i)
        history.Undo();
    EXPECT_FALSE(history.CanUndo());
    // The new oldest state lost its base; its values, shared or not, are whole.
    EXPECT_EQ(2, state.a);
    EXPECT_EQ("t", state.text);
    EXPECT_EQ("inner", state.inner.label);
    for (int i = 0; i < 127; ++i)
        history.Redo();
    EXPECT_EQ(129, state.a);
}

TEST_F(IncrementalHistoryTest, LimitOfOneKeepsOnlyTheNewestStep)
{
    history.SetMaxCount(1);
    StoreSteps(1, 3);
    EXPECT_EQ(1, history.GetCount());
    EXPECT_FALSE(history.CanUndo());
    state.a = 3;  // unchanged against the kept step
    history.Store();
    EXPECT_EQ(1, history.GetCount());
    // Update rewrites the one step and adds none.
    history.Update();
    EXPECT_EQ(1, history.GetCount());
}

TEST_F(IncrementalHistoryTest, LimitOfZeroKeepsNothing)
{
    history.SetMaxCount(0);
    StoreSteps(1, 3);
    // A limit of zero keeps no step, so undo never becomes possible and no event fires.
    EXPECT_EQ(0, history.GetCount());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
    EXPECT_EQ("", log.events);
}

TEST_F(IncrementalHistoryTest, UpdateRefreshesTheCurrentStepInPlace)
{
    history.Update();  // empty history: a first step
    EXPECT_EQ(1, history.GetCount());

    state.a = 1;
    history.Store();
    history.Undo();
    log.events.clear();
    state.text = "edited after undo";
    // The target is at the first step (a = 0), so Update rewrites that step with the edited text
    // and keeps the step for a = 1 to redo.
    history.Update();
    EXPECT_EQ(2, history.GetCount());
    EXPECT_TRUE(history.CanRedo());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_EQ("", log.events);

    // Going forward and back reloads the first step, which now holds the edited text.
    history.Redo();
    history.Undo();
    EXPECT_EQ("edited after undo", state.text);
    EXPECT_EQ(0, state.a);
}

TEST_F(IncrementalHistoryTest, TargetThatStopsWritingAValueAddsNoStep)
{
    history.Store();
    state.writeText = false;
    // The missing text is not counted as a change, so no second step appears.
    history.Store();
    EXPECT_EQ(1, history.GetCount());
}

TEST_F(IncrementalHistoryTest, TargetResultsAreNotLookedAt)
{
    // Both steps are kept although every Serialize call reports failure, and the undo below moves
    // although DeSerialize fails.
    state.failSerialize = true;
    history.Store();
    state.a = 1;
    history.Store();
    EXPECT_EQ(2, history.GetCount());
    state.failDeSerialize = true;
    history.Undo();
    EXPECT_EQ(0, state.a);
    EXPECT_TRUE(history.CanRedo());
}

TEST_F(IncrementalHistoryTest, ClearNotifiesRedoThenUndo)
{
    // Clearing an empty history changes nothing, so no event fires.
    history.Clear();
    EXPECT_EQ("", log.events);

    StoreSteps(0, 2);
    history.Undo();
    log.events.clear();
    history.Clear();
    // With both undo and redo available, Clear reports redo lost first, then undo.
    EXPECT_EQ("RU", log.events);
    EXPECT_EQ(0, history.GetCount());
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.CanRedo());
}

TEST_F(IncrementalHistoryTest, DestructionTellsTheListeners)
{
    CEventLog late;
    TCommand<CEventLog> lateUndo(&late, &CEventLog::OnUndo);
    {
        CIncrementalHistoryManager other(&state);
        other.GetUndoStateEvent().AddListener(&lateUndo);
        other.Store();
        state.a = 1;
        other.Store();
        // Only what happens at destruction is logged: undo stops being possible.
        late.events.clear();
    }
    EXPECT_EQ("U", late.events);
}

TEST(IncrementalHistoryWithoutTargetTest, EveryOperationDoesNothing)
{
    // A manager with a null target ignores every call.
    CIncrementalHistoryManager history(nullptr);
    history.Store();
    history.Update();
    history.Undo();
    history.Redo();
    EXPECT_EQ(0, history.GetCount());
    EXPECT_FALSE(history.CanUndo());
}

// ---------------------------------------------------------------------------------------------
// Snapshots

TEST(IncrementalSnapshotTest, EqualValuesShareTheBaseCell)
{
    CRecord record(1, 1.0f, "r");
    CIncrementalMemDataObject base;
    EXPECT_FALSE(base.IsUnchanged());  // no base: everything is new
    base.WriteInt("same", 1);
    base.WriteString("text", "x");
    base.WriteInt("changed", 1);
    base.WriteObject("record", record);

    CIncrementalMemDataObject next(&base);
    // A snapshot with a base and nothing written yet counts as unchanged.
    EXPECT_TRUE(next.IsUnchanged());
    next.WriteInt("same", 1);
    next.WriteString("text", "x");
    next.WriteObject("record", record);
    EXPECT_TRUE(next.IsUnchanged());
    EXPECT_EQ(base.GetHolder("same"), next.GetHolder("same"));
    // The base and next each hold a reference to the one shared holder.
    EXPECT_EQ(2, next.GetHolder("same")->referenceCount);
    EXPECT_EQ(base.GetHolder("record"), next.GetHolder("record"));

    next.WriteInt("changed", 2);
    EXPECT_FALSE(next.IsUnchanged());
    EXPECT_NE(base.GetHolder("changed"), next.GetHolder("changed"));

    // A nested object with one changed value gets its own cell, which again shares the rest.
    CIncrementalMemDataObject third(&next);
    record.number = 2;
    third.WriteObject("record", record);
    EXPECT_FALSE(third.IsUnchanged());
    ASSERT_NE(next.GetHolder("record"), third.GetHolder("record"));
    const CIncrementalMemDataObject* nested = third.GetHolder("record")->cell->GetNested();
    const CIncrementalMemDataObject* previousNested = next.GetHolder("record")->cell->GetNested();
    ASSERT_NE(nullptr, nested);
    // Within the new nested object, the unchanged label is still shared with the previous nested
    // object, and only number is new.
    EXPECT_EQ(previousNested->GetHolder("label"), nested->GetHolder("label"));
    EXPECT_NE(previousNested->GetHolder("number"), nested->GetHolder("number"));
}

TEST(IncrementalSnapshotTest, ValuesReadBackOnlyAsTheirKind)
{
    const unsigned char bytes[] = {3, 2, 1};
    CIncrementalMemDataObject snapshot;
    snapshot.WriteString("null", nullptr);
    snapshot.WriteString("twice", "first");
    // Writing an int under a name already used replaces the string, and after that only an int
    // read succeeds.
    snapshot.WriteInt("twice", 2);
    snapshot.WriteData("data", bytes, 3);
    snapshot.WriteBool("flag", true);
    snapshot.WriteDouble("d", 0.25);

    // Any non-null pointer serves as a marker that the read must overwrite with null.
    char* text = reinterpret_cast<char*>(&snapshot);
    EXPECT_TRUE(snapshot.ReadString("null", text));
    EXPECT_EQ(nullptr, text);
    int number = 0;
    EXPECT_TRUE(snapshot.ReadInt("twice", number));
    EXPECT_EQ(2, number);
    EXPECT_FALSE(snapshot.ReadString("twice", text));
    float f = 0;
    EXPECT_FALSE(snapshot.ReadFloat("twice", f));
    void* data = nullptr;
    int size = 0;
    ASSERT_TRUE(snapshot.ReadData("data", data, size));
    EXPECT_EQ(3, size);
    // The copy was made as a char array.
    delete[] static_cast<char*>(data);
    bool flag = false;
    EXPECT_TRUE(snapshot.ReadBool("flag", flag));
    EXPECT_TRUE(flag);
    double d = 0;
    EXPECT_TRUE(snapshot.ReadDouble("d", d));
    EXPECT_EQ(0.25, d);
    EXPECT_TRUE(snapshot.HasValue("d"));
    EXPECT_TRUE(snapshot.RemoveValue("d"));
    EXPECT_FALSE(snapshot.HasValue("d"));
    snapshot.Clear();
    EXPECT_EQ(0, snapshot.GetCount());
}

TEST(IncrementalSnapshotTest, ComparisonsOfCells)
{
    CIncrementalDataBuffer cell;
    cell.SetString(nullptr);
    EXPECT_TRUE(cell.EqualsString(nullptr));
    // A null string and an empty one differ.
    EXPECT_FALSE(cell.EqualsString(""));
    cell.SetData(nullptr, 0);
    EXPECT_TRUE(cell.EqualsData(nullptr, 0));
    const char empty[1] = {0};
    EXPECT_FALSE(cell.EqualsData(empty, 0));  // no bytes through a pointer never equal an empty cell
    // Unlike the == operator, the cell counts NaN as equal to NaN and 0.0 as unequal to -0.0.
    cell.SetFloat(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(cell.EqualsFloat(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(cell.EqualsFloat(0.0f));
    cell.SetFloat(0.0f);
    EXPECT_FALSE(cell.EqualsFloat(-0.0f));
    // A float cell never equals an int, even one of the same value.
    EXPECT_FALSE(cell.EqualsInt(0));
}

TEST(IncrementalSnapshotTest, FailedNestedWriteLeavesTheValueOut)
{
    CRecord record(1, 1.0f, "r");
    record.failSerialize = true;
    CIncrementalMemDataObject snapshot;
    // The failed nested write stores nothing under the name, unlike CDataBuffer::WriteObject,
    // which keeps what the object wrote.
    EXPECT_FALSE(snapshot.WriteObject("record", record));
    EXPECT_FALSE(snapshot.HasValue("record"));
}

}  // namespace
