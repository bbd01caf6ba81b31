/*
 * Checks the platform's Objective-C runtime functions by building classes with
 * objc_allocateClassPair, giving them methods and instance variables, registering, instantiating
 * and disposing of them, then checking reference counts, nested autorelease pools and pooling
 * while allocations fail. The free functions at the top are method implementations handed to
 * class_addMethod as IMP with matching type encodings. CountingDealloc counts into the file-wide
 * deallocs, which MakeCountedClass resets to 0, so each test reads deallocs relative to the moment
 * it made its counted class. Each test disposes of the classes it registered.
 */
#include <gtest/gtest.h>

#include <new>
#include <string>

#include "Platform/AppKit/AppKit.h"
#include "Platform/ObjC/Object.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"

namespace {

// Implementation of "answer" for the base class; its 1 keeps the base result apart from the
// override's 11.
int Answer(id, SEL)
{
    return 1;
}

// Sends the same selector to the superclass of the receiver's current class and adds 10, so a
// derived instance over a base answering 1 answers 11.
int OverridingAnswer(id self, SEL selector)
{
    // The superclass is looked up from the object at call time rather than fixed to one class.
    objc_super super{self, class_getSuperclass(object_getClass(self))};
    return 10 + objc_msgSendSuper<int>(&super, selector);
}

// Shared by every counted class; MakeCountedClass resets it, so counts are per test.
int deallocs = 0;
void CountingDealloc(id self, SEL selector)
{
    ++deallocs;
    // Passes dealloc on to NSObject after counting, so the instance is still freed.
    objc_super super{self, NSObjectClass()};
    objc_msgSendSuper(&super, selector);
}

Class MakeClass(const char* name, Class superclass)
{
    // Nil comes back for a taken or null name, as checked in the first test; the EXPECT records
    // that, and the class is returned either way.
    Class cls = objc_allocateClassPair(superclass, name, 0);
    EXPECT_NE(cls, nullptr);
    return cls;
}

// A registered class whose instances count their deallocations in deallocs, reset to 0.
Class MakeCountedClass(const char* name)
{
    Class cls = MakeClass(name, NSObjectClass());
    class_addMethod(cls, sel_registerName("dealloc"), reinterpret_cast<IMP>(&CountingDealloc), "v@:");
    // The dealloc override is added before registration, when methods can still be added freely.
    objc_registerClassPair(cls);
    deallocs = 0;
    return cls;
}

TEST(ObjCRuntime, ClassesAreMadeRegisteredFoundAndDisposedOf)
{
    Class base = MakeClass("RuntimeTestBase", NSObjectClass());
    EXPECT_TRUE(class_addMethod(base, sel_registerName("answer"), reinterpret_cast<IMP>(&Answer), "i@:"));
    // A second add of the same selector to the same class is refused.
    EXPECT_FALSE(class_addMethod(base, sel_registerName("answer"), reinterpret_cast<IMP>(&Answer), "i@:"));
    EXPECT_TRUE(class_addIvar(base, "m_member", sizeof(void*), 2, "^v"));
    EXPECT_FALSE(class_addIvar(base, "m_member", sizeof(void*), 2, "^v"));
    EXPECT_FALSE(class_addIvar(base, "m_wide", 16, 2, "^v"));
    // Not found by name and no instances before registration.
    EXPECT_EQ(objc_getClass("RuntimeTestBase"), nullptr);
    // Instances can be made only once the class is registered.
    EXPECT_EQ(class_createInstance(base, 0), nullptr);
    objc_registerClassPair(base);
    EXPECT_EQ(objc_getClass("RuntimeTestBase"), base);
    // No variables can be added after registration, since instance layout is fixed then.
    EXPECT_FALSE(class_addIvar(base, "m_late", sizeof(void*), 2, "^v"));
    // Allocating under a name already registered, or under no name, gives nil.
    EXPECT_EQ(objc_allocateClassPair(NSObjectClass(), "RuntimeTestBase", 0), nullptr);
    EXPECT_EQ(objc_allocateClassPair(NSObjectClass(), nullptr, 0), nullptr);

    Class derived = MakeClass("RuntimeTestDerived", base);
    class_addMethod(derived, sel_registerName("answer"), reinterpret_cast<IMP>(&OverridingAnswer), "i@:");
    objc_registerClassPair(derived);
    EXPECT_STREQ(class_getMethodTypes(derived, sel_registerName("answer")), "i@:");

    id object = class_createInstance(derived, 0);
    // 11 is the override's 10 plus the base implementation's 1, reached through objc_msgSendSuper.
    EXPECT_EQ(ObjCSend<int>(object, "answer"), 11);
    EXPECT_TRUE(ObjCSend<BOOL>(object, "isKindOfClass:", base));
    EXPECT_TRUE(ObjCSend<BOOL>(object, "respondsToSelector:", sel_registerName("answer")));
    EXPECT_FALSE(ObjCSend<BOOL>(object, "respondsToSelector:", sel_registerName("nothing")));

    // Variables: declared ones only, inherited ones included.
    int target = 0;
    // m_member was declared on the base class, so finding it on a derived instance shows inherited
    // variables are visible.
    EXPECT_TRUE(object_setInstanceVariable(object, "m_member", &target));
    void* read = nullptr;
    EXPECT_TRUE(object_getInstanceVariable(object, "m_member", &read));
    EXPECT_EQ(read, &target);
    EXPECT_FALSE(object_setInstanceVariable(object, "m_undeclared", &target));

    // The class of a live object changes; a disposed class is not found, and a message to an
    // instance that outlived its class stops the process, as the real runtime crashes there.
    EXPECT_EQ(object_setClass(object, base), derived);
    // With the class set to base, the base implementation answers 1 with no 10 added.
    EXPECT_EQ(ObjCSend<int>(object, "answer"), 1);
    objc_disposeClassPair(derived);
    objc_disposeClassPair(base);
    EXPECT_EQ(objc_getClass("RuntimeTestBase"), nullptr);
    EXPECT_DEATH(ObjCSend<int>(object, "answer"),
                 "-\\[RuntimeTestBase answer\\]: message sent to instance .* of a class disposed of");
    // Moving the object onto NSObject gives it a live class again, so the release below can run
    // dealloc.
    EXPECT_EQ(object_setClass(object, NSObjectClass()), base);
    objc_release(object);
    // A nil object takes no class and a message to nil returns zero.
    EXPECT_EQ(object_setClass(nullptr, base), nullptr);
    EXPECT_EQ(ObjCSend<int>(nullptr, "answer"), 0);
}

TEST(ObjCRuntime, ReferencesAndAutoreleasePools)
{
    Class cls = MakeCountedClass("RuntimeTestCounted");
    // A baseline, so the final check ignores instances other tests left alive.
    const long live = objc_liveInstanceCount();

    id object = objc_alloc_init(cls);
    // alloc_init leaves one reference, retain makes two; the first release drops to one and the
    // second frees the object.
    objc_retain(object);
    objc_release(object);
    EXPECT_EQ(deallocs, 0);
    objc_release(object);
    EXPECT_EQ(deallocs, 1);

    id outer = objc_alloc_init(NSAutoreleasePoolClass());
    // Goes into outer, the only pool so far.
    objc_autorelease(objc_alloc_init(cls));
    id inner = objc_alloc_init(NSAutoreleasePoolClass());
    // Goes into inner, the innermost pool when autoreleased.
    objc_autorelease(objc_alloc_init(cls));
    // Draining inner frees only its object (deallocs 2); outer still holds the first one, hence 1
    // pending.
    objc_release(inner);
    EXPECT_EQ(deallocs, 2);
    EXPECT_EQ(NSAutoreleasePoolPendingCount(), 1);
    objc_release(outer);
    EXPECT_EQ(deallocs, 3);
    EXPECT_EQ(objc_liveInstanceCount(), live);
    objc_disposeClassPair(cls);
}

// Memory running out as an object goes into the pool, or as a colour is made, leaves no object
// behind: the one the pool cannot take is released at once.
TEST(ObjCRuntime, AnObjectMadeOrPooledWhileMemoryRunsOutIsFreed)
{
    Class cls = MakeCountedClass("RuntimeTestPooled");
    const long live = objc_liveInstanceCount();
    id pool = objc_alloc_init(NSAutoreleasePoolClass());
    // The pool's list grows now and then: pool objects until one growth fails.
    int made = 0;
    bool threw = false;
    // The bound stops the loop if no growth ever fails.
    for (int i = 0; i < 100000 && !threw; ++i)
    {
        id object = objc_alloc_init(cls);
        ++made;
        // Scoped to one turn, so allocation failure covers only this turn's autorelease; made
        // counts the object whose pooling threw as well.
        Quarn::Testing::CAllocationFailure failure(1);
        try
        {
            objc_autorelease(object);
        }
        catch (const std::bad_alloc&)
        {
            threw = true;
        }
    }
    EXPECT_TRUE(threw);
    // Only the object the pool could not take was freed; all earlier ones still wait in the pool.
    EXPECT_EQ(1, deallocs);
    objc_release(pool);
    // Draining frees the rest, so each object made was freed once.
    EXPECT_EQ(made, deallocs);

    pool = objc_alloc_init(NSAutoreleasePoolClass());
    // The colour getter runs once per allocation it makes, that allocation failing each time, all
    // within one pool; the live count afterwards shows none of those runs left an object behind.
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(
        [&](std::size_t, auto failing) { failing([&] { NSColor_textBackgroundColor(); }); }));
    objc_release(pool);
    EXPECT_EQ(objc_liveInstanceCount(), live);
    objc_disposeClassPair(cls);
}

}  // namespace
