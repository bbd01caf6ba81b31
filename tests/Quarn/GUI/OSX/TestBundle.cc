// A bundle that makes run-time classes the way the layer does, built twice from this source so
// that tests can load two images side by side and unload one of them.

#include <string>

#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"
#include "Quarn/GUI/OSX/ThreadSafeCommandList.h"

#define TEST_BUNDLE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using namespace Quarn::GUI;

// Gives an adopted view its own class back.
class CRestoreClass : public Quarn::Core::ICommand
{
public:
    CRestoreClass(id view, Class original) : view(view), original(original) {}
    void Execute() override { OSXNative::SetClass(view, original); }

private:
    id view;
    Class original;
};

// Made after the first class was registered, so destroyed before the registry at unload.
Quarn::System::CThreadSafeCommandList& Adopted()
{
    static Quarn::System::CThreadSafeCommandList list;
    return list;
}

BOOL Yes(id, SEL)
{
    return YES;
}

}  // namespace

TEST_BUNDLE_EXPORT const char* TestBundlePrefix()
{
    return OSXNative::GetClassNamePrefix();
}

TEST_BUNDLE_EXPORT Class TestBundleMakeClass(const char* baseName)
{
    char* name = OSXNative::MakeClassName(baseName);
    const OSXNative::CMethodDescription methods[] = {{"isFlipped", reinterpret_cast<IMP>(&Yes), "c@:"}};
    const OSXNative::CIvarDescription ivars[] = {{"m_GUIWidgetBaseMember", "^{CWidgetBase=}"}};
    Class cls = OSXNative::GetOrMakeClass(name, "NSView", methods, 1, ivars, 1);
    delete[] name;
    return cls;
}

TEST_BUNDLE_EXPORT int TestBundleClassCount()
{
    return CRuntimeClassRegistry::Instance().GetCount();
}

TEST_BUNDLE_EXPORT void TestBundleAdopt(id view)
{
    Class original = object_getClass(view);
    char* prefixed = OSXNative::MakeClassName("GUIWidgetAdapter");
    const std::string name = std::string(prefixed) + "_" + OSXNative::GetClassName(original);
    delete[] prefixed;
    const OSXNative::CMethodDescription methods[] = {{"isFlipped", reinterpret_cast<IMP>(&Yes), "c@:"}};
    Class adapter = OSXNative::GetOrMakeClass(name.c_str(), OSXNative::GetClassName(original), methods, 1, nullptr, 0);
    OSXNative::SetClass(view, adapter);
    Adopted().Add(new CRestoreClass(view, original));
}
