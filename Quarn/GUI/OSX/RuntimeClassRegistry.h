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
// A new class pair of the layer's, not registered yet. Within a CClassBuild, one that is still
// not registered when the build ends (its methods, variables or registration ran out of memory) is
// disposed of then, so that its name is free for the next try instead of held for the process's
// life by a pair that can never be finished.
Class AllocateClassPair(Class superclass, const char* name);
// As AllocateClassPair, under the named superclass (under NSObject without one).
Class AllocateClass(const char* name, const char* superclassName);
bool RegisterClass(Class cls);

// The making of one class, from its pair's allocation to its registration, on this thread.
class CClassBuild
{
public:
    CClassBuild();
    ~CClassBuild();
    CClassBuild(const CClassBuild&) = delete;
    CClassBuild& operator=(const CClassBuild&) = delete;

    // What AllocateClassPair and RegisterClass tell the thread's innermost build.
    static void NoteAllocated(Class cls);
    static void NoteRegistered(Class cls);

private:
    CClassBuild* outer;
    Class unregistered;
};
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
