/*
 * Records every Objective-C class this image registers at run time so that all of them can be
 * disposed of together, and builds those classes under a name prefix of this image. CClassBuild
 * scopes form a stack on each thread: AllocateClassPair notes a new pair in the innermost build,
 * RegisterClass clears that note, and a build that ends with a pair still noted disposes of it.
 * GetOrMakeClass ties these together and returns a class that already exists by name.
 */
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

#include <cstdio>
#include <cstring>

#include "Platform/ObjC/Object.h"
#include "Quarn/Core/AutoLock.h"
#include "Quarn/System/ModuleInfo.h"

namespace Quarn {
namespace GUI {

CRuntimeClassRegistry& CRuntimeClassRegistry::Instance()
{
    // Made on the first call; its destructor runs during static destruction and disposes of every
    // class that was recorded.
    static CRuntimeClassRegistry registry;
    return registry;
}

CRuntimeClassRegistry::~CRuntimeClassRegistry()
{
    DisposeAll();
}

bool CRuntimeClassRegistry::RegisterClass(Class cls)
{
    if (cls == nullptr)
        return false;
    {
        // Listed before it is registered: a class the registry cannot list for want of memory is
        // never found by anyone (its build disposes of it), so none outlives the image that made
        // it.
        Core::CAutoLock guard(lock);
        // A later class with the same name replaces the earlier entry, so only the later one is
        // disposed of.
        classes[class_getName(cls)] = cls;
    }
    objc_registerClassPair(cls);
    // The note is cleared only after registration succeeds, so a build that unwinds before this
    // point still disposes of the pair.
    OSXNative::CClassBuild::NoteRegistered(cls);
    return true;
}

void CRuntimeClassRegistry::DisposeAll()
{
    Core::CAutoLock guard(lock);
    for (auto& entry : classes)
        objc_disposeClassPair(entry.second);
    classes.clear();
}

int CRuntimeClassRegistry::GetCount()
{
    Core::CAutoLock guard(lock);
    return static_cast<int>(classes.size());
}

namespace OSXNative {

namespace {
void ThisImage()
{
}
}  // namespace

const char* GetClassNamePrefix()
{
    // Computed once. ThisImage exists only to supply an address inside this image for the module
    // lookup.
    static const std::string prefix = []() {
        std::string text;
        text.reserve(50);
        char buffer[50];
        snprintf(buffer, sizeof(buffer), "%p_",
                 System::CModuleInfo::GetCurrentModule(reinterpret_cast<const void*>(&ThisImage)).GetBaseAddress());
        text = buffer;
        return text;
    }();
    return prefix.c_str();
}

char* MakeClassName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* prefix = GetClassNamePrefix();
    const size_t prefixLength = strlen(prefix);
    const size_t nameLength = strlen(name);
    // Prefix plus name plus a terminator, which the second memcpy copies from name. For example, a
    // 7-character prefix and "View" give 12 bytes. The caller frees the result with delete[].
    char* result = new char[prefixLength + nameLength + 1];
    memcpy(result, prefix, prefixLength);
    memcpy(result + prefixLength, name, nameLength + 1);
    return result;
}

Class GetClass(const char* name)
{
    return name != nullptr ? objc_getClass(name) : nullptr;
}

const char* GetClassName(Class cls)
{
    return class_getName(cls);
}

namespace {
// The innermost build on this thread. Each build keeps the one it replaced in outer, so nested
// builds restore it in reverse order.
thread_local CClassBuild* currentBuild = nullptr;
}  // namespace

CClassBuild::CClassBuild() : outer(currentBuild), unregistered(nullptr)
{
    currentBuild = this;
}

CClassBuild::~CClassBuild()
{
    currentBuild = outer;
    if (unregistered != nullptr)
        objc_disposeClassPair(unregistered);
}

void CClassBuild::NoteAllocated(Class cls)
{
    // Outside any build nothing is recorded, and an unregistered pair is left to its caller.
    if (currentBuild != nullptr && cls != nullptr)
        currentBuild->unregistered = cls;
}

void CClassBuild::NoteRegistered(Class cls)
{
    if (currentBuild != nullptr && currentBuild->unregistered == cls)
        currentBuild->unregistered = nullptr;
}

Class AllocateClassPair(Class superclass, const char* name)
{
    Class cls = objc_allocateClassPair(superclass, name, 0);
    CClassBuild::NoteAllocated(cls);
    return cls;
}

Class AllocateClass(const char* name, const char* superclassName)
{
    if (name == nullptr)
        return nullptr;
    // A null superclassName means NSObject. An unknown superclass name gives null before any pair
    // is allocated.
    Class superclass = superclassName != nullptr ? objc_getClass(superclassName) : NSObjectClass();
    if (superclass == nullptr)
        return nullptr;
    return AllocateClassPair(superclass, name);
}

bool RegisterClass(Class cls)
{
    return CRuntimeClassRegistry::Instance().RegisterClass(cls);
}

id IsKindOfClass(id object, Class cls)
{
    if (object == nullptr || cls == nullptr)
        return nullptr;
    // Returns the object itself, so the caller gets a checked pointer or null in one expression.
    return ObjCSend<BOOL>(object, "isKindOfClass:", cls) ? object : nullptr;
}

Class SetClass(id object, Class cls)
{
    return object_setClass(object, cls);
}

Class GetOrMakeClass(const char* fullName, const char* superclassName, const CMethodDescription* methods,
                     int methodCount, const CIvarDescription* ivars, int ivarCount)
{
    // An existing class is returned as it is, so methods and ivars are used only when the class is
    // first made.
    if (Class existing = GetClass(fullName))
        return existing;
    CClassBuild build;
    Class cls = AllocateClass(fullName, superclassName);
    if (cls == nullptr)
        return nullptr;
    for (int i = 0; i < methodCount; ++i)
        class_addMethod(cls, sel_registerName(methods[i].selector), methods[i].implementation, methods[i].types);
    for (int i = 0; i < ivarCount; ++i)
        class_addIvar(cls, ivars[i].name, sizeof(void*), 2, ivars[i].types);
    // If registration throws before objc_registerClassPair, the pair is still noted and the build
    // disposes of it while unwinding.
    return RegisterClass(cls) ? cls : nullptr;
}

}  // namespace OSXNative

}  // namespace GUI
}  // namespace Quarn
