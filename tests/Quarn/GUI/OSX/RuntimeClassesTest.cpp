/*
 * Tests the helpers that make Objective-C classes at run time, the registry that counts them, and
 * CThreadSafeCommandList. Class names carry a per-image prefix from GetClassNamePrefix. Two copies
 * of the same code can therefore make distinct classes for one base name, as two test bundles
 * built from one source and loaded with dlopen show. Unloading one image removes only its own
 * classes and gives adopted views their class back. CBundle wraps dlopen and dlclose and looks up
 * the bundles' exported C functions by name.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <dlfcn.h>

#include "Platform/AppKit/AppKit.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"
#include "Quarn/GUI/OSX/ThreadSafeCommandList.h"

namespace {

using namespace Quarn::GUI;

TEST(RuntimeClasses, NamesCarryThePrefixOfThisImage)
{
    // Each entry point answers null or false for a null name. AllocateClass does the same for an
    // unknown superclass.
    EXPECT_EQ(OSXNative::MakeClassName(nullptr), nullptr);
    EXPECT_EQ(OSXNative::AllocateClass(nullptr, "NSView"), nullptr);
    EXPECT_EQ(OSXNative::AllocateClass("RuntimeClassesTestNoSuper", "NoSuchSuperclass"), nullptr);
    EXPECT_EQ(OSXNative::GetClass(nullptr), nullptr);
    EXPECT_FALSE(OSXNative::RegisterClass(nullptr));

    // Returns a new[] array that the caller deletes. It is the prefix, which starts with "0x" and
    // ends with '_', followed by the base name.
    char* name = OSXNative::MakeClassName("CWidget");
    const std::string prefix = OSXNative::GetClassNamePrefix();
    EXPECT_EQ(prefix.substr(0, 2), "0x");
    EXPECT_EQ(prefix.back(), '_');
    EXPECT_EQ(std::string(name), prefix + "CWidget");
    delete[] name;
}

TEST(RuntimeClasses, AClassIsMadeOncePerNameAndHeldOnce)
{
    char* name = OSXNative::MakeClassName("RuntimeClassesTestOnce");
    const OSXNative::CIvarDescription ivars[] = {{"m_member", "^v"}};
    const int before = CRuntimeClassRegistry::Instance().GetCount();
    // The second call returns the cached class, and the registry grows by one only. A null
    // superclass yields an NSObject subclass.
    Class first = OSXNative::GetOrMakeClass(name, nullptr, nullptr, 0, ivars, 1);
    Class second = OSXNative::GetOrMakeClass(name, nullptr, nullptr, 0, ivars, 1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(OSXNative::GetClass(name), first);
    EXPECT_EQ(class_getSuperclass(first), NSObjectClass());
    EXPECT_EQ(CRuntimeClassRegistry::Instance().GetCount(), before + 1);
    EXPECT_STREQ(class_getIvarTypes(first, "m_member"), "^v");
    delete[] name;

    id view = objc_alloc_init(NSViewClass());
    // Returns the object itself when it matches, and null otherwise or for a null object.
    EXPECT_EQ(OSXNative::IsKindOfClass(view, NSViewClass()), view);
    EXPECT_EQ(OSXNative::IsKindOfClass(view, NSWindowClass()), nullptr);
    EXPECT_EQ(OSXNative::IsKindOfClass(nullptr, NSViewClass()), nullptr);
    // Returns the previous class, or null for a null object.
    EXPECT_EQ(OSXNative::SetClass(view, NSControlClass()), NSViewClass());
    EXPECT_EQ(OSXNative::SetClass(nullptr, NSControlClass()), nullptr);
    objc_release(view);
}

// Logs its number when it runs and the negated number when deleted, so one log shows the order of
// runs and deletions.
class CRecordingCommand : public Quarn::Core::ICommand
{
public:
    CRecordingCommand(std::vector<int>& log, int number) : log(log), number(number) {}
    ~CRecordingCommand() override { log.push_back(-number); }
    void Execute() override { log.push_back(number); }

private:
    std::vector<int>& log;
    int number;
};

TEST(ThreadSafeCommandList, RunsAndDeletesInOrderEachCommandOnce)
{
    std::vector<int> log;
    {
        Quarn::System::CThreadSafeCommandList list;
        list.ExecuteAll();  // empty: nothing
        auto* one = new CRecordingCommand(log, 1);
        auto* two = new CRecordingCommand(log, 2);
        auto* three = new CRecordingCommand(log, 3);
        list.Add(one);
        list.Add(two);
        list.Add(one);
        list.Add(three);
        // Removing `one` drops both of its entries. Re-adding it twice keeps a single entry after
        // `three`, so ExecuteAll runs and deletes 2, 3, then 1. ExecuteAll also empties the list,
        // since 1 to 3 do not repeat at destruction.
        list.Remove(one);  // both entries; not deleted
        EXPECT_TRUE(log.empty());
        list.Add(one);
        list.Add(one);  // twice: run and deleted once
        list.ExecuteAll();
        EXPECT_EQ(log, (std::vector<int>{2, -2, 3, -3, 1, -1}));
        // A command still in the list when it is destroyed is run and then deleted, adding 4 and
        // -4.
        list.Add(new CRecordingCommand(log, 4));
    }
    EXPECT_EQ(log, (std::vector<int>{2, -2, 3, -3, 1, -1, 4, -4}));
}

struct CBundle
{
    // RTLD_LOCAL keeps each image's symbols private, so the two bundles' same-named exports
    // resolve separately.
    explicit CBundle(const char* path) : path(path), handle(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {}
    ~CBundle() { Unload(); }
    void Unload()
    {
        if (handle != nullptr)
            dlclose(handle);
        handle = nullptr;
    }
    template <class F>
    F Get(const char* name)
    {
        // The caller's F must match the exported function's signature.
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    bool IsLoaded() const
    {
        // RTLD_NOLOAD returns a handle only if the image is already loaded, without loading it.
        // The extra reference is dropped at once.
        void* again = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
        if (again != nullptr)
            dlclose(again);
        return again != nullptr;
    }
    const char* path;
    void* handle;
};

typedef const char* (*PrefixFunction)();
typedef Class (*MakeClassFunction)(const char*);
typedef int (*CountFunction)();
typedef void (*AdoptFunction)(id);

TEST(RuntimeClasses, TwoImagesKeepTheirClassesApartAndUnloadOnlyTheirOwn)
{
    CBundle a(QUARN_OSX_TEST_BUNDLE_A);
    CBundle b(QUARN_OSX_TEST_BUNDLE_B);
    ASSERT_NE(a.handle, nullptr) << dlerror();
    ASSERT_NE(b.handle, nullptr) << dlerror();

    const std::string prefixA = a.Get<PrefixFunction>("TestBundlePrefix")();
    const std::string prefixB = b.Get<PrefixFunction>("TestBundlePrefix")();
    EXPECT_NE(prefixA, prefixB);
    // Each image has its own prefix, distinct from the test executable's.
    EXPECT_NE(prefixA, OSXNative::GetClassNamePrefix());

    Class classA = a.Get<MakeClassFunction>("TestBundleMakeClass")("CWidget");
    Class classB = b.Get<MakeClassFunction>("TestBundleMakeClass")("CWidget");
    ASSERT_NE(classA, nullptr);
    ASSERT_NE(classB, nullptr);
    EXPECT_NE(classA, classB);
    // Asking image A again for the same name returns its cached class.
    EXPECT_EQ(a.Get<MakeClassFunction>("TestBundleMakeClass")("CWidget"), classA);
    EXPECT_EQ(std::string(class_getName(classA)), prefixA + "CWidget");
    EXPECT_EQ(std::string(class_getName(classB)), prefixB + "CWidget");
    EXPECT_EQ(a.Get<CountFunction>("TestBundleClassCount")(), 1);
    EXPECT_EQ(b.Get<CountFunction>("TestBundleClassCount")(), 1);

    // A foreign view adopted by the first image gets its class back before that image's classes go.
    id foreign = objc_alloc_init(NSViewClass());
    // Swaps the view's class for an A-made subclass whose isFlipped returns YES, and records how
    // to restore it.
    a.Get<AdoptFunction>("TestBundleAdopt")(foreign);
    EXPECT_NE(object_getClass(foreign), NSViewClass());
    EXPECT_TRUE(ObjCSend<BOOL>(foreign, "isFlipped"));
    id widgetB = class_createInstance(classB, 0);

    // Unloading A removes both of its classes and restores the foreign view's original class. B's
    // class and its instance keep working.
    a.Unload();
    EXPECT_FALSE(a.IsLoaded());
    EXPECT_EQ(objc_getClass((prefixA + "CWidget").c_str()), nullptr);
    EXPECT_EQ(objc_getClass((prefixA + "GUIWidgetAdapter_NSView").c_str()), nullptr);
    EXPECT_EQ(object_getClass(foreign), NSViewClass());
    EXPECT_FALSE(ObjCSend<BOOL>(foreign, "isFlipped"));
    EXPECT_EQ(objc_getClass((prefixB + "CWidget").c_str()), classB);
    EXPECT_TRUE(ObjCSend<BOOL>(widgetB, "isFlipped"));
    objc_release(widgetB);
    objc_release(foreign);

    // Loaded again, the image makes its classes afresh.
    CBundle again(QUARN_OSX_TEST_BUNDLE_A);
    ASSERT_NE(again.handle, nullptr);
    // A freshly loaded image starts with an empty registry.
    EXPECT_EQ(again.Get<CountFunction>("TestBundleClassCount")(), 0);
    Class fresh = again.Get<MakeClassFunction>("TestBundleMakeClass")("CWidget");
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(again.Get<CountFunction>("TestBundleClassCount")(), 1);
}

}  // namespace
