/*
 * Tests for the container adapters: a vector that holds pointers to clonable function objects, a
 * vector of copied texts, an iterator that walks the keys or values of a std::unordered_map, and
 * the text-comparing hash and equality functors. The fake function counts its live instances in a
 * static counter. The fixture resets that counter before each test and checks it is back at zero
 * afterwards, so a clone kept alive too long or freed too early shows as a wrong count. The
 * iterator tests drive First, IsEnd and Next through the IConstValueIterator interface with one
 * template walker.
 */
#include "Quarn/Containers/ContainerInterfaces.h"
#include "Quarn/Containers/PointersValueVector.h"
#include "Quarn/Containers/StdConstValueIterator.h"
#include "Quarn/CoreUtilities/CharEquals.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <unordered_map>
#include <vector>

using Quarn::Containers::CFirstAdapt;
using Quarn::Containers::CSecondAdapt;
using Quarn::Containers::IConstValueIterator;
using Quarn::Containers::IValueVector;
using Quarn::Containers::TPointersValueVector;
using Quarn::Containers::TStdConstValueIterator;
using Quarn::Containers::TStdPairFirstValueAccess;
using Quarn::Containers::TValueVector;
using Quarn::Core::CCharString;
using Quarn::Core::CCharStringEquals;
using Quarn::Core::CCharStringHash;
using Quarn::CoreUtilities::CCharEquals;
using Quarn::CoreUtilities::CCharHash;

namespace {

// A clonable function object like those of the math layer.
class IFakeFunction
{
public:
    virtual float Evaluate(float x) const = 0;
    // Clone returns a new heap copy; the vector tests rely on it to store copies the vector then
    // frees.
    virtual IFakeFunction* Clone() const = 0;
    virtual ~IFakeFunction() {}
};

class CFakeFunction : public IFakeFunction
{
public:
    // Constructed minus destroyed instances. The copy constructor counts too, so every clone made
    // by Clone is included.
    static int alive;
    explicit CFakeFunction(float gain) : gain(gain) { ++alive; }
    CFakeFunction(const CFakeFunction& other) : IFakeFunction(), gain(other.gain) { ++alive; }
    ~CFakeFunction() override { --alive; }
    float Evaluate(float x) const override { return gain * x; }
    IFakeFunction* Clone() const override { return new CFakeFunction(*this); }
    float gain;
};

int CFakeFunction::alive = 0;

class PointersValueVectorTest : public ::testing::Test
{
protected:
    void SetUp() override { CFakeFunction::alive = 0; }
    // Every instance, clones included, must be destroyed by the end of each test.
    void TearDown() override { EXPECT_EQ(0, CFakeFunction::alive); }
};

TEST_F(PointersValueVectorTest, OwnerPointersAreReadButNeverDeleted)
{
    CFakeFunction magnitude(2), phase(3);
    {
        TPointersValueVector<IFakeFunction> values(2);
        EXPECT_EQ(2, values.GetCount());
        EXPECT_EQ(nullptr, values.GetPointer(0));
        values.SetPointer(0, &magnitude);
        values.SetPointer(1, &phase);
        const IValueVector<const IFakeFunction&>& asInterface = values;
        EXPECT_EQ(&magnitude, &asInterface.GetValue(0));
        EXPECT_EQ(6.0f, asInterface.GetValue(1).Evaluate(2));
    }
    // Both stack objects are still counted after the vector is gone, so pointers given with
    // SetPointer were only borrowed.
    EXPECT_EQ(2, CFakeFunction::alive);
    magnitude.gain = 0;  // still alive: the vector did not delete it
}

TEST_F(PointersValueVectorTest, SetValueStoresAnOwnedClone)
{
    CFakeFunction source(4);
    {
        TPointersValueVector<const IFakeFunction> values(1);
        IValueVector<const IFakeFunction&>& asInterface = values;
        // SetValue stores a clone, so raising source.gain afterwards leaves the stored gain at 4:
        // 4 × 1 = 4.
        asInterface.SetValue(0, source);
        source.gain = 100;
        EXPECT_EQ(4.0f, asInterface.GetValue(0).Evaluate(1));
        EXPECT_NE(&source, &asInterface.GetValue(0));
        // Setting again frees the previous clone; the sanitizer and the counter see leaks.
        asInterface.SetValue(0, source);
        EXPECT_EQ(100.0f, asInterface.GetValue(0).Evaluate(1));
        // The count is source plus the second clone; the first clone was freed when the slot was
        // set again.
        EXPECT_EQ(2, CFakeFunction::alive);
        CFakeFunction owned(1);
        values.SetPointer(0, &owned);  // the clone in the slot is freed
        // Before the call, source, the clone and owned make 3; freeing the clone leaves 2.
        EXPECT_EQ(2, CFakeFunction::alive);
    }
    // Leaving the scope destroys owned without the vector deleting it again, so only source
    // remains.
    EXPECT_EQ(1, CFakeFunction::alive);
}

class CUncopyableFunction : public IFakeFunction
{
public:
    float Evaluate(float) const override { return 0; }
    // A null result models a copy that cannot be made.
    IFakeFunction* Clone() const override { return nullptr; }
};

TEST_F(PointersValueVectorTest, FailedCloneKeepsTheSlot)
{
    CFakeFunction kept(5);
    TPointersValueVector<IFakeFunction> values(1);
    values.SetPointer(0, &kept);
    // The clone fails, so the slot keeps the pointer it already held.
    values.SetValue(0, CUncopyableFunction());
    EXPECT_EQ(&kept, values.GetPointer(0));
}

TEST_F(PointersValueVectorTest, ResizingDropsClonesAtTheEnd)
{
    CFakeFunction source(1);
    TPointersValueVector<IFakeFunction> values(3);
    for (int i = 0; i < 3; ++i)
        values.SetValue(i, source);
    // Source plus three clones: 4.
    EXPECT_EQ(4, CFakeFunction::alive);
    values.SetSize(1);
    // Shrinking to one slot frees the clones in slots 1 and 2: 4 − 2 = 2.
    EXPECT_EQ(2, CFakeFunction::alive);
    values.SetSize(2);
    // Growing adds empty null slots, not clones.
    EXPECT_EQ(nullptr, values.GetPointer(1));
    EXPECT_EQ(1.0f, values.GetValue(0).Evaluate(1));
    values.SetSize(0);
    // Emptying frees the last clone, leaving only source.
    EXPECT_EQ(1, CFakeFunction::alive);
}

TEST(ValueVector, TextsAreCopiedAndNullEmpties)
{
    // Texts are stored as CCharString copies and handed out as const char*.
    TValueVector<const char*, CCharString> texts(2);
    IValueVector<const char*>& asInterface = texts;
    EXPECT_EQ(2, asInterface.GetCount());
    EXPECT_STREQ("", asInterface.GetValue(0));
    std::string name = "Low Gain";
    asInterface.SetValue(0, name.c_str());
    // Changing the caller's string must not reach the stored text, which proves it was copied.
    name = "changed";
    EXPECT_STREQ("Low Gain", asInterface.GetValue(0));
    // Null is stored as empty text, and reading it back never gives null.
    asInterface.SetValue(0, nullptr);
    ASSERT_NE(nullptr, asInterface.GetValue(0));
    EXPECT_STREQ("", asInterface.GetValue(0));

    asInterface.SetValue(1, "kept");
    texts.SetSize(5);
    EXPECT_EQ(5, texts.GetCount());
    EXPECT_STREQ("kept", texts.GetValue(1));
    EXPECT_STREQ("", texts.GetValue(4));

    // The copy holds its own texts, so writing into it leaves the original unchanged.
    TValueVector<const char*, CCharString> copy(texts);
    copy.SetValue(1, "other");
    EXPECT_STREQ("kept", texts.GetValue(1));
}

template <class Iterator>
std::vector<std::string> Walk(Iterator& iterator)
{
    // Each const char* becomes a std::string so the collected values do not depend on the map's
    // storage.
    std::vector<std::string> values;
    for (iterator.First(); !iterator.IsEnd(); iterator.Next())
        values.push_back(iterator.GetValue());
    return values;
}

// CCharString keys hashed and compared by their text.
typedef std::unordered_map<CCharString, int, CCharStringHash, CCharStringEquals> NameMap;
// Yields the key of each map entry through the pair's first member.
typedef TStdConstValueIterator<const char*, NameMap, TStdPairFirstValueAccess<const char*>> NameIterator;

TEST(StdConstValueIterator, EmptyMapIsAtItsEnd)
{
    NameMap map;
    NameIterator iterator(map);
    EXPECT_TRUE(iterator.IsEnd());  // created at the end
    iterator.First();
    EXPECT_TRUE(iterator.IsEnd());
    iterator.Next();
    EXPECT_TRUE(iterator.IsEnd());
}

TEST(StdConstValueIterator, YieldsEveryKeyOnceInBucketOrder)
{
    NameMap map;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i)
    {
        names.push_back("param" + std::to_string(i));
        map[CCharString(names.back().c_str())] = i;
    }
    NameIterator iterator(map);
    IConstValueIterator<const char*>& asInterface = iterator;
    std::vector<std::string> walked = Walk(asInterface);
    // Each of the 50 keys is yielded once.
    EXPECT_EQ(map.size(), walked.size());

    // Bucket order: bucket indices never decrease along the walk.
    size_t lastBucket = 0;
    for (const std::string& name : walked)
    {
        const size_t bucket = map.bucket(CCharString(name.c_str()));
        EXPECT_GE(bucket, lastBucket);
        lastBucket = bucket;
    }
    // Both lists are sorted so they compare as sets, whatever the bucket order.
    std::sort(walked.begin(), walked.end());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, walked);

    iterator.Next();
    EXPECT_TRUE(iterator.IsEnd());  // Next at the end stays there
    iterator.First();
    EXPECT_FALSE(iterator.IsEnd());
    iterator.GoToEnd();
    EXPECT_TRUE(iterator.IsEnd());
}

TEST(StdConstValueIterator, NamesAndValuesOfTextMapsInTheSameOrder)
{
    // Raw const char* keys, hashed and compared by their text rather than by address.
    typedef std::unordered_map<const char*, CCharString, CCharHash, CCharEquals> AttributeMap;
    // Keys with equal text but different pointers are one key.
    std::string keyA = "width", keyA2 = "width", keyB = "height";
    AttributeMap map;
    map[keyA.c_str()] = "10";
    map[keyB.c_str()] = "20";
    // keyA2 has the same text as keyA, so this overwrites "10" with "30" instead of adding a third
    // entry.
    map[keyA2.c_str()] = "30";
    EXPECT_EQ(2u, map.size());

    // Both iterators walk the same map, so the names and values line up by position: "width" pairs
    // with "30" and "height" with "20".
    TStdConstValueIterator<const char*, AttributeMap, CFirstAdapt> names(map);
    TStdConstValueIterator<const char*, AttributeMap, CSecondAdapt> values(map);
    std::vector<std::string> walkedNames = Walk(names);
    std::vector<std::string> walkedValues = Walk(values);
    ASSERT_EQ(2u, walkedNames.size());
    ASSERT_EQ(2u, walkedValues.size());
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(walkedNames[i] == "width" ? "30" : "20", walkedValues[i]);
}

TEST(CharEquals, TextsNotPointers)
{
    std::string a = "key", b = "key";
    EXPECT_TRUE(CCharEquals()(a.c_str(), b.c_str()));
    EXPECT_FALSE(CCharEquals()(a.c_str(), "kez"));
    EXPECT_EQ(CCharHash()(a.c_str()), CCharHash()(b.c_str()));
    // Null is never equal to a real text.
    EXPECT_FALSE(CCharEquals()(nullptr, "x"));
    // Null hashes like the empty text.
    EXPECT_EQ(CCharHash()(""), CCharHash()(nullptr));
}

TEST(StdConstValueIterator, DeletionThroughTheInterface)
{
    typedef std::unordered_map<const char*, int, CCharHash, CCharEquals> IdMap;
    IdMap map{{"a", 1}};
    IConstValueIterator<const char*>* iterator =
        new TStdConstValueIterator<const char*, IdMap, TStdPairFirstValueAccess<const char*>>(map);
    iterator->First();
    EXPECT_STREQ("a", iterator->GetValue());
    delete iterator;
}

}  // namespace
