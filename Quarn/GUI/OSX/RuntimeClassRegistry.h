#pragma once

#include <string>
#include <unordered_map>

#include "Platform/ObjC/Runtime.h"
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace GUI {

// Every Cocoa class this image creates at run time, disposed of when the image is unloaded, so
// that a bundle loaded again (or a second build of it beside this one) makes fresh classes.
class CRuntimeClassRegistry
{
public:
    // The image's one registry, made on first use and destroyed at unload.
    static CRuntimeClassRegistry& Instance();

    ~CRuntimeClassRegistry();

    // Registers the finished class with the runtime and records it; false for a null class.
    bool RegisterClass(Class cls);
    void DisposeAll();

    int GetCount();

private:
    CRuntimeClassRegistry() = default;

    std::unordered_map<std::string, Class> classes;
    System::CCriticalSection lock;
};

namespace OSXNative {

// A new[] string holding this image's class-name prefix followed by name; null for a null name.
char* MakeClassName(const char* name);
// The prefix itself: the image's load address printed with "%p_".
const char* GetClassNamePrefix();
Class GetClass(const char* name);
const char* GetClassName(Class cls);
// A new class pair under the named superclass (under NSObject without one); not registered yet.
Class AllocateClass(const char* name, const char* superclassName);
bool RegisterClass(Class cls);
// The object when it is not null and is of the class or a subclass, else null.
id IsKindOfClass(id object, Class cls);
Class SetClass(id object, Class cls);

// The common pattern: the class prefix + baseName under superclassName, made, given its methods
// and pointer-sized variables, and registered on first use; the existing one afterwards.
struct CMethodDescription
{
    const char* selector;
    IMP implementation;
    const char* types;
};
struct CIvarDescription
{
    const char* name;
    const char* types;
};
Class GetOrMakeClass(const char* fullName, const char* superclassName, const CMethodDescription* methods,
                     int methodCount, const CIvarDescription* ivars, int ivarCount);

}  // namespace OSXNative

}  // namespace GUI
}  // namespace Quarn
