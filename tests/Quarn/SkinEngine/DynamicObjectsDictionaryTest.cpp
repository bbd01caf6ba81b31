/*
 * Tests for CDynamicObjectsDictionary, which maps string ids to dynamic objects it either owns or
 * only references. It refuses duplicate ids (logging when a log is set), raises added and removed
 * events, hands objects back through Detach, and walks its entries in the order they were added.
 * CTrackedObject bumps a counter shared with the test when destroyed, so each test can count
 * exactly which objects the dictionary deleted. CEntryRecorder and CReentrantDeleter are event
 * listeners. Because they are declared after the dictionary, they are destroyed before it, so each
 * test removes them before returning.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Quarn/Core/Command.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/Runtime/DynamicObject.h"
#include "Quarn/SkinEngine/DynamicObjectsDictionary.h"

using namespace Quarn;
using Quarn::SkinEngine::CDynamicObjectsDictionary;
using Quarn::SkinEngine::ISkinDynamicObjectsDictionary;

namespace {

// A dynamic object that reports its deletion.
class CTrackedObject : public Runtime::CDynamicObject
{
public:
    // The counter belongs to the test and must outlive every tracked object, including any the
    // dictionary deletes when it is destroyed.
    explicit CTrackedObject(int* deletions) : deletions(deletions) {}
    ~CTrackedObject() override { ++*deletions; }

private:
    int* deletions;
};

// Records the ids an event announces, and what Find answers for them while it runs.
class CEntryRecorder : public Core::TIArgCommand<ISkinDynamicObjectsDictionary::Entry&>
{
public:
    explicit CEntryRecorder(CDynamicObjectsDictionary& dictionary) : dictionary(dictionary) {}
    // Checks that the announced entry can still be found, under its id and with the same object,
    // while listeners run. The tests expect true for both added and removed events.
    void Execute(ISkinDynamicObjectsDictionary::Entry& entry) override
    {
        ids.push_back(entry.id);
        foundDuringEvent.push_back(dictionary.Find(entry.id) == entry.object);
    }
    CDynamicObjectsDictionary& dictionary;
    std::vector<std::string> ids;
    std::vector<bool> foundDuringEvent;
};

// An owned duplicate is deleted by the dictionary at once (deletions becomes 1) while the first
// object stays under the id. The refusal logs one entry of type 0.
TEST(DynamicObjectsDictionary, DuplicateIdIsLoggedOnceAndTheNewOwnedObjectDeleted)
{
    CoreUtilities::CMemMessageLog log;
    CDynamicObjectsDictionary dictionary(&log);
    int deletions = 0;
    auto* first = new CTrackedObject(&deletions);
    ASSERT_TRUE(dictionary.Add("gain", first, true));
    EXPECT_FALSE(dictionary.Add("gain", new CTrackedObject(&deletions), true));

    EXPECT_EQ(1, deletions);
    EXPECT_EQ(first, dictionary.Find("gain"));
    ASSERT_EQ(1, log.GetEntriesCount());
    EXPECT_EQ(0, log.GetMessageType(0));
    EXPECT_STREQ("'gain' : this object identifier already exists, use another identifier.", log.GetMessageText(0));

    // Ids differ by letter case; without a log a duplicate is refused silently.
    EXPECT_TRUE(dictionary.Add("Gain", new CTrackedObject(&deletions), true));
    dictionary.SetLog(nullptr);
    // The object is on the stack, so it is added with ownership false; the refused add must not
    // delete it.
    Runtime::CDynamicObject unowned;
    EXPECT_FALSE(dictionary.Add("Gain", &unowned, false));
    EXPECT_EQ(1, log.GetEntriesCount());
}

// Detach returns the owned object and reports ownership through its flag. Clear then deletes only
// the remaining owned object and raises no removed event.
TEST(DynamicObjectsDictionary, DetachHandsTheObjectBackAndClearLeavesUnownedObjects)
{
    CDynamicObjectsDictionary dictionary;
    int deletions = 0;
    auto* owned = new CTrackedObject(&deletions);
    // This stack object is destroyed at the end of the test, after the count was checked, so its
    // increment does not affect the assertions.
    CTrackedObject unowned(&deletions);
    dictionary.Add("owned", owned, true);
    dictionary.Add("unowned", &unowned, false);
    dictionary.Add("other", new CTrackedObject(&deletions), true);

    // Starts at -1 so the test can see that Detach wrote the flag.
    int ownedFlag = -1;
    // The detached object now belongs to the test; unique_ptr destroys it only at scope end, so it
    // is not in the count checked below.
    std::unique_ptr<Runtime::IDynamicObject> detached(dictionary.Detach("owned", &ownedFlag));
    EXPECT_EQ(owned, detached.get());
    EXPECT_EQ(1, ownedFlag);
    EXPECT_EQ(nullptr, dictionary.Find("owned"));
    // A missing id and a null id both give null rather than failing.
    EXPECT_EQ(nullptr, dictionary.Detach("missing", &ownedFlag));
    EXPECT_EQ(nullptr, dictionary.Detach(nullptr, &ownedFlag));

    CEntryRecorder removed(dictionary);
    dictionary.GetRemovedEvent().AddListener(&removed);
    dictionary.Clear();
    // One deletion: "owned" was detached and "unowned" is never deleted by the dictionary.
    EXPECT_EQ(1, deletions);  // only "other"
    EXPECT_TRUE(removed.ids.empty());
    EXPECT_EQ(0, dictionary.GetCount());
    dictionary.GetRemovedEvent().RemoveListener(&removed);
}

// Two adds raise two added events, and deleting "a" raises one removed event. Deleting an unknown
// id or null raises nothing. In every event, Find must still return the announced object.
TEST(DynamicObjectsDictionary, EventsLetListenersFindTheObject)
{
    CDynamicObjectsDictionary dictionary;
    CEntryRecorder added(dictionary), removed(dictionary);
    dictionary.GetAddedEvent().AddListener(&added);
    dictionary.GetRemovedEvent().AddListener(&removed);
    int deletions = 0;
    dictionary.Add("a", new CTrackedObject(&deletions), true);
    dictionary.Add("b", new CTrackedObject(&deletions), true);
    dictionary.Delete("a");
    dictionary.Delete("unknown");
    dictionary.Delete(nullptr);

    EXPECT_EQ((std::vector<std::string>{"a", "b"}), added.ids);
    EXPECT_EQ((std::vector<bool>{true, true}), added.foundDuringEvent);
    EXPECT_EQ((std::vector<std::string>{"a"}), removed.ids);
    EXPECT_EQ((std::vector<bool>{true}), removed.foundDuringEvent);
    // "b" is still held; it is deleted only when the dictionary goes away, after this check.
    EXPECT_EQ(1, deletions);
    dictionary.GetAddedEvent().RemoveListener(&added);
    dictionary.GetRemovedEvent().RemoveListener(&removed);
}

// Deletes the announced entry itself from inside the removed event.
class CReentrantDeleter : public Core::TIArgCommand<ISkinDynamicObjectsDictionary::Entry&>
{
public:
    explicit CReentrantDeleter(CDynamicObjectsDictionary& dictionary) : dictionary(dictionary) {}
    // Calls Delete for the same id from inside that id's removed event.
    void Execute(ISkinDynamicObjectsDictionary::Entry& entry) override { dictionary.Delete(entry.id); }
    CDynamicObjectsDictionary& dictionary;
};

// The reentrant Delete must not delete the object a second time; the object is deleted exactly
// once and the dictionary ends empty.
TEST(DynamicObjectsDictionary, EntryDeletedByItsOwnRemovedEventIsDeletedOnce)
{
    CDynamicObjectsDictionary dictionary;
    CReentrantDeleter deleter(dictionary);
    dictionary.GetRemovedEvent().AddListener(&deleter);
    int deletions = 0;
    dictionary.Add("x", new CTrackedObject(&deletions), true);
    dictionary.Delete("x");
    EXPECT_EQ(1, deletions);
    EXPECT_EQ(0, dictionary.GetCount());
    dictionary.GetRemovedEvent().RemoveListener(&deleter);
}

// Ids were added as c, a, b, and every iterator must return that order, not sorted order. The
// object iterator also walks backwards: from Last, Previous moves toward the first entry, and one
// step past it gives null and sets IsEnd. First restarts the walk.
TEST(DynamicObjectsDictionary, IteratorsWalkEntriesInTheOrderAdded)
{
    CDynamicObjectsDictionary dictionary;
    Runtime::CDynamicObject a, b, c;
    dictionary.Add("c", &c, false);
    dictionary.Add("a", &a, false);
    dictionary.Add("b", &b, false);

    std::vector<std::string> ids;
    // The New*Iterator calls hand the iterator to the caller, so the test holds each one in a
    // unique_ptr.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> idIterator(dictionary.NewIdIterator());
    for (idIterator->First(); !idIterator->IsEnd(); idIterator->Next())
        ids.push_back(idIterator->GetValue());
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), ids);

    std::vector<Runtime::IDynamicObject*> objects;
    std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> constIterator(
        dictionary.NewConstObjectIterator());
    // The const object iterator signals its end with IsDone, while the id iterator uses IsEnd.
    for (constIterator->First(); !constIterator->IsDone(); constIterator->Next())
        objects.push_back(constIterator->Current());
    EXPECT_EQ((std::vector<Runtime::IDynamicObject*>{&c, &a, &b}), objects);

    std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> iterator(dictionary.NewObjectIterator());
    EXPECT_EQ(&b, iterator->Last());
    EXPECT_EQ(&a, iterator->Previous());
    EXPECT_EQ(&c, iterator->Previous());
    EXPECT_EQ(nullptr, iterator->Previous());
    EXPECT_TRUE(iterator->IsEnd());
    EXPECT_EQ(&c, iterator->First());
}

}  // namespace
