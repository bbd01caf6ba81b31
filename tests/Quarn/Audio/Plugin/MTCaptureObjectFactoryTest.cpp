/*
 * Unit tests for the multithread capture object factory over strings and curves, and for the
 * collection that builds one factory per description. Each read hands the caller a fresh heap copy
 * that the caller must free, which Take does. The value holder keeps a copy of its own. Writes
 * fire the factory's changed event on every call, but the holder's event fires only when the held
 * object is replaced. Reads and writes each take the shared lock once and release it before events
 * fire, and capture begin and end act as a flag whose events fire only on transitions.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "Quarn/Audio/Plugin/MTCaptureObjectFactory.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/StringInfo.h"
#include "Quarn/Math/ConstantFunction.h"

namespace {

using namespace Quarn::Audio::Plugin;
using PluginTests::CCountingCommand;
using Quarn::DataModel::Objects::CCurveInfo;
using Quarn::DataModel::Objects::CStringInfo;
using Quarn::DataModel::Objects::IConstCurveInfo;
using Quarn::DataModel::Objects::IConstStringInfo;
using Quarn::Math::CConstantFunction;
using Quarn::Math::IFunction;

// String factories take a const char* and hand out copies; curve factories do the same with const
// IFunction&.
typedef TMTCaptureObjectFactory<const char*, IConstStringInfo> CStringFactory;
typedef TMTCaptureObjectFactory<const IFunction&, IConstCurveInfo> CCurveFactory;
typedef TConstMTCaptureObjectFactories<const char*, IConstStringInfo> CStringFactories;
typedef TConstMTCaptureObjectFactories<const IFunction&, IConstCurveInfo> CCurveFactories;

// A lock that counts how deep it is held.
class CCountingLock : public Quarn::Core::ILock
{
public:
    int Lock() override
    {
        ++locks;
        return 0;
    }
    int Unlock() override
    {
        ++unlocks;
        return 0;
    }
    // Lock count minus unlock count gives the current depth, which the probe in the lock test
    // reads.
    int locks = 0;
    int unlocks = 0;
};

// Feeds a fixed list of texts, null included, to the factories collection as its initial values.
class CTexts : public Quarn::Containers::IConstValueVector<const char*>
{
public:
    explicit CTexts(std::vector<const char*> texts) : texts(texts) {}
    int GetCount() const override { return int(texts.size()); }
    const char* GetValue(int index) const override { return texts[size_t(index)]; }
    std::vector<const char*> texts;
};

class CCurves : public Quarn::Containers::IConstValueVector<const IFunction&>
{
public:
    int GetCount() const override { return int(curves.size()); }
    const IFunction& GetValue(int index) const override { return curves[size_t(index)]; }
    std::vector<CConstantFunction> curves;
};

typedef Quarn::CoreUtilities::TDynamicCollection<CStringInfo, IConstStringInfo> CStringInfos;
typedef Quarn::CoreUtilities::TDynamicCollection<CCurveInfo, IConstCurveInfo> CCurveInfos;

// Frees a string returned by GetValue with delete[] and returns its text, or "(null)" for a null
// pointer, so the copy must have been allocated as an array.
std::string Take(const char* copy)
{
    std::unique_ptr<const char[]> owned(copy);
    return copy != nullptr ? std::string(copy) : std::string("(null)");
}

// Takes ownership of a function returned by GetValue, deletes it, and returns its value at 0.
float Take(const IFunction& copy)
{
    std::unique_ptr<const IFunction> owned(&copy);
    return copy.GetValue(0.0f);
}

TEST(MTCaptureObjectFactory, StringWritesCompareTheText)
{
    CStringFactory factory;
    CCountingCommand holderEvent;
    CCountingCommand changedEvent;
    factory.GetValueHolder().GetValueChangedEvent().AddListener(holderEvent);
    factory.GetValueChangedEvent().AddListener(changedEvent);
    EXPECT_EQ(factory.GetValue(), nullptr);

    std::string text = "-3.0 dB";
    factory.SetValue(text.c_str());
    const char* held = factory.GetValueHolder().Get();
    EXPECT_EQ(Take(factory.GetValue()), "-3.0 dB");
    // The factory stores its own copy rather than the caller's buffer.
    EXPECT_NE(held, text.c_str());

    // Equal by content: kept as it is, but readers are still told.
    const std::string same = "-3.0 dB";
    factory.SetValue(same.c_str());
    // The held pointer is unchanged, so the holder event stays at 1 while the factory event has
    // fired for both writes.
    EXPECT_EQ(factory.GetValueHolder().Get(), held);
    EXPECT_EQ(holderEvent.count, 1);
    EXPECT_EQ(changedEvent.count, 2);

    factory.SetValue(nullptr);
    EXPECT_EQ(factory.GetValue(), nullptr);
    EXPECT_EQ(holderEvent.count, 2);
    factory.SetValue(nullptr);
    EXPECT_EQ(holderEvent.count, 2);
    // The second null write leaves the holder alone, yet the factory event counts every write:
    // text, same text, null, null gives 4.
    EXPECT_EQ(changedEvent.count, 4);

    // Copies are the reader's own.
    factory.SetValue("Clip");
    const char* first = factory.GetValue();
    const char* second = factory.GetValue();
    // Each read allocates a separate copy, so both must be freed.
    EXPECT_NE(first, second);
    EXPECT_EQ(Take(first), "Clip");
    EXPECT_EQ(Take(second), "Clip");
    EXPECT_EQ(Take(factory.GetValue()), "Clip");

    factory.GetValueHolder().GetValueChangedEvent().RemoveListener(&holderEvent);
    factory.GetValueChangedEvent().RemoveListener(&changedEvent);
}

TEST(MTCaptureObjectFactory, CurveWritesAlwaysReplaceTheFunction)
{
    CCurveFactory factory;
    // Never written: readers still get a function they can evaluate and delete.
    EXPECT_EQ(Take(factory.GetValue()), 0.0f);

    CCountingCommand holderEvent;
    CCountingCommand changedEvent;
    factory.GetValueHolder().GetValueChangedEvent().AddListener(holderEvent);
    factory.GetValueChangedEvent().AddListener(changedEvent);
    factory.SetValue(CConstantFunction(2.0f));
    const IFunction* held = factory.GetValueHolder().Get();
    // Writing back the very function the holder owns must still work: the factory copies it,
    // replaces the held one and fires the holder event a second time.
    factory.SetValue(*held);
    EXPECT_NE(factory.GetValueHolder().Get(), nullptr);
    EXPECT_EQ(Take(factory.GetValue()), 2.0f);
    EXPECT_EQ(holderEvent.count, 2);
    EXPECT_EQ(changedEvent.count, 2);

    const IFunction& first = factory.GetValue();
    const IFunction& second = factory.GetValue();
    EXPECT_NE(&first, &second);
    // Reads never expose the holder's own object.
    EXPECT_NE(&first, factory.GetValueHolder().Get());
    Take(first);
    // Freeing the first copy leaves the second intact.
    EXPECT_EQ(Take(second), 2.0f);
    factory.GetValueHolder().GetValueChangedEvent().RemoveListener(&holderEvent);
    factory.GetValueChangedEvent().RemoveListener(&changedEvent);
}

TEST(MTCaptureObjectFactory, CaptureIsAFlag)
{
    CStringFactory factory;
    CCountingCommand begin;
    CCountingCommand end;
    factory.GetCaptureBeginEvent().AddListener(begin);
    factory.GetCaptureEndEvent().AddListener(end);
    // Ending a capture that never began fires nothing.
    factory.EndCapture();
    EXPECT_EQ(end.count, 0);
    factory.BeginCapture();
    factory.BeginCapture();
    EXPECT_TRUE(factory.IsCaptured());
    // The second BeginCapture is a no-op, so there is one begin event.
    EXPECT_EQ(begin.count, 1);
    factory.EndCapture();
    factory.EndCapture();
    EXPECT_FALSE(factory.IsCaptured());
    EXPECT_EQ(end.count, 1);
    factory.GetCaptureBeginEvent().RemoveListener(&begin);
    factory.GetCaptureEndEvent().RemoveListener(&end);
}

TEST(MTCaptureObjectFactory, ReadsAndWritesHoldTheSharedLock)
{
    CStringFactory factory;
    // Lock and Unlock can be called before any shared lock is set.
    factory.Lock();
    factory.Unlock();
    factory.SetValue("a");

    CCountingLock lock;
    factory.SetSharedLock(&lock);
    factory.SetValue("b");
    Take(factory.GetValue());
    // One SetValue and one GetValue each lock and unlock the shared lock once.
    EXPECT_EQ(lock.locks, 2);
    EXPECT_EQ(lock.unlocks, 2);

    // The value-changed event of SetValue fires after the lock was released.
    struct CProbe : public Quarn::Core::ICommand
    {
        CCountingLock* lock = nullptr;
        int heldDepth = -1;
        void Execute() override { heldDepth = lock->locks - lock->unlocks; }
    } probe;
    probe.lock = &lock;
    factory.GetValueChangedEvent().AddListener(probe);
    factory.SetValue("c");
    // A depth of 0 means no lock was held when the listener ran.
    EXPECT_EQ(probe.heldDepth, 0);
    factory.GetValueChangedEvent().RemoveListener(&probe);
}

TEST(MTCaptureObjectFactories, BuiltFromTheDescriptionsAndValues)
{
    CCountingLock lock;
    CStringInfos infos(3);
    // Four values for three descriptions: the count follows the descriptions, so the surplus text
    // is never read.
    CTexts texts({"one", nullptr, "three", "surplus"});
    {
        CStringFactories factories(infos, texts, &lock);
        // Construction sets the initial values without taking the lock, so the three reads below
        // account for all three locks.
        EXPECT_EQ(lock.locks, 0);
        ASSERT_EQ(factories.GetCount(), 3);
        // Each factory refers to the description object itself, not a copy.
        EXPECT_EQ(&factories.Get(1).GetInfo(), &infos.Get(1));
        EXPECT_EQ(Take(factories.Get(0).GetValue()), "one");
        EXPECT_EQ(factories.Get(1).GetValue(), nullptr);
        EXPECT_EQ(Take(factories.Get(2).GetValue()), "three");
        EXPECT_EQ(lock.locks, 3);
        EXPECT_EQ(lock.unlocks, 3);

        // A listener left on an event is not the collection's to delete.
        CCountingCommand listener;
        factories.Get(2).GetValueChangedEvent().AddListener(listener);
    }

    CCurveInfos noInfos;
    CCurves noCurves;
    CCurveFactories empty(noInfos, noCurves, &lock);
    EXPECT_EQ(empty.GetCount(), 0);
    // With no descriptions, the underlying vector holds no data pointer.
    EXPECT_EQ(empty.GetVector().GetData(), nullptr);

    CCurveInfos curveInfos(2);
    CCurves curves;
    curves.curves = {CConstantFunction(1.0f), CConstantFunction(-4.0f)};
    CCurveFactories built(curveInfos, curves, &lock);
    // Curve values are taken from the source vector in order, so index 1 reads -4.
    EXPECT_EQ(Take(built.Get(1).GetValue()), -4.0f);
}

}  // namespace
