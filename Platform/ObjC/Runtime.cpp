#include "Platform/ObjC/RuntimePrivate.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

struct objc_selector
{
    std::string name;
};

struct ObjCMethod
{
    IMP implementation;
    std::string types;
};

struct ObjCIvar
{
    std::string name;
    std::string types;
};

struct objc_class
{
    std::string name;
    Class superclass = nullptr;
    bool registered = false;
    ObjCStateFactory factory = nullptr;
    std::unordered_map<SEL, ObjCMethod> methods;
    std::vector<ObjCIvar> ivars;
};

struct objc_object
{
    std::atomic<Class> isa;
    std::atomic<long> references{1};
    std::mutex ivarLock;
    // Looked up by the caller's text as it is: a value set again (a view cleared as it goes)
    // makes nothing.
    std::map<std::string, void*, std::less<>> ivars;
    std::unique_ptr<CObjCState> state;
};

namespace {

std::atomic<long> liveInstances{0};

// Classes live in one table guarded by one lock. Method look-ups take the lock too: classes are
// extended on the GUI thread while messages may be sent from others (perform-on-thread).
struct CRuntime
{
    std::recursive_mutex lock;
    std::unordered_map<std::string, Class> classes;  // registered and in construction
    std::unordered_set<Class> live;
    std::vector<Class> disposed;  // kept for instances that still point at them
    std::mutex selectorLock;
    // Looked up by the caller's text as it is: a message sent to a selector already known makes
    // nothing, so that a view's teardown, which sends many, cannot run out of memory there.
    std::map<std::string, std::unique_ptr<objc_selector>, std::less<>> selectors;
};

CRuntime& Runtime()
{
    // Never destroyed: classes of other images and late messages during exit may still use it.
    static CRuntime* runtime = new CRuntime;
    return *runtime;
}

bool IsLive(CRuntime& runtime, Class cls)
{
    return cls != nullptr && runtime.live.count(cls) != 0;
}

const ObjCIvar* FindIvar(Class cls, const char* name)
{
    for (; cls != nullptr; cls = cls->superclass)
        for (const ObjCIvar& ivar : cls->ivars)
            if (ivar.name == name)
                return &ivar;
    return nullptr;
}

}  // namespace

SEL sel_registerName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    CRuntime& runtime = Runtime();
    std::lock_guard<std::mutex> guard(runtime.selectorLock);
    const auto found = runtime.selectors.find(name);
    if (found != runtime.selectors.end() && found->second)
        return found->second.get();
    std::unique_ptr<objc_selector>& selector = runtime.selectors[name];
    if (!selector)
        selector.reset(new objc_selector{name});
    return selector.get();
}

const char* sel_getName(SEL selector)
{
    return selector != nullptr ? selector->name.c_str() : "<null selector>";
}

// The stand-in's own classes (defined beside the runtime in the platform library).
void ObjCLoadBuiltinClasses() __attribute__((weak));

namespace {

Class FindClass(const char* name)
{
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    auto found = runtime.classes.find(name);
    return found != runtime.classes.end() && found->second->registered ? found->second : nullptr;
}

// The built-in classes are made on the first look-up by name, so that every one of them is
// found before anything made an instance (and never during static initialisation, when their
// method tables may not be filled yet).
void EnsureBuiltinClasses()
{
    static std::atomic<bool> loaded{false};
    if (loaded.load(std::memory_order_acquire))
        return;
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    static bool loading = false;
    if (loading)
        return;
    loading = true;
    if (ObjCLoadBuiltinClasses != nullptr)
        ObjCLoadBuiltinClasses();
    loaded.store(true, std::memory_order_release);
}

}  // namespace

Class objc_getClass(const char* name)
{
    if (name == nullptr)
        return nullptr;
    EnsureBuiltinClasses();
    return FindClass(name);
}

Class objc_allocateClassPair(Class superclass, const char* name, size_t)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (runtime.classes.count(name) != 0 || (superclass != nullptr && !IsLive(runtime, superclass)))
        return nullptr;
    // Listed whole or not at all when memory runs out.
    std::unique_ptr<objc_class> made(new objc_class);
    made->name = name;
    made->superclass = superclass;
    auto named = runtime.classes.emplace(name, made.get()).first;
    try
    {
        runtime.live.insert(made.get());
    }
    catch (...)
    {
        runtime.classes.erase(named);
        throw;
    }
    return made.release();
}

void objc_registerClassPair(Class cls)
{
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (IsLive(runtime, cls))
        cls->registered = true;
}

void objc_disposeClassPair(Class cls)
{
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (!IsLive(runtime, cls))
        return;
    runtime.classes.erase(cls->name);
    runtime.live.erase(cls);
    // The class object itself stays allocated: instances that still point at it must not read
    // freed memory. It answers nothing any more and is found by no name.
    cls->methods.clear();
    cls->superclass = nullptr;
    cls->registered = false;
    try
    {
        runtime.disposed.push_back(cls);
    }
    catch (const std::bad_alloc&)
    {
        // A disposal is a teardown: a class that cannot be listed stays allocated all the same.
    }
}

const char* class_getName(Class cls)
{
    return cls != nullptr ? cls->name.c_str() : "nil";
}

Class class_getSuperclass(Class cls)
{
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    return cls != nullptr ? cls->superclass : nullptr;
}

bool class_addMethod(Class cls, SEL selector, IMP implementation, const char* types)
{
    if (cls == nullptr || selector == nullptr || implementation == nullptr)
        return false;
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (!IsLive(runtime, cls))
        return false;
    return cls->methods.emplace(selector, ObjCMethod{implementation, types != nullptr ? types : ""}).second;
}

bool class_addIvar(Class cls, const char* name, size_t size, uint8_t, const char* types)
{
    if (cls == nullptr || name == nullptr || size > sizeof(void*))
        return false;
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (!IsLive(runtime, cls) || cls->registered || FindIvar(cls, name) != nullptr)
        return false;
    cls->ivars.push_back(ObjCIvar{name, types != nullptr ? types : ""});
    return true;
}

namespace {
const ObjCMethod* FindMethod(Class cls, SEL selector)
{
    for (; cls != nullptr; cls = cls->superclass)
    {
        auto found = cls->methods.find(selector);
        if (found != cls->methods.end())
            return &found->second;
    }
    return nullptr;
}
}  // namespace

bool class_respondsToSelector(Class cls, SEL selector)
{
    return class_getMethodImplementation(cls, selector) != nullptr;
}

IMP class_getMethodImplementation(Class cls, SEL selector)
{
    if (cls == nullptr || selector == nullptr)
        return nullptr;
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    const ObjCMethod* method = FindMethod(cls, selector);
    return method != nullptr ? method->implementation : nullptr;
}

const char* class_getMethodTypes(Class cls, SEL selector)
{
    if (cls == nullptr || selector == nullptr)
        return nullptr;
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    const ObjCMethod* method = FindMethod(cls, selector);
    return method != nullptr ? method->types.c_str() : nullptr;
}

const char* class_getIvarTypes(Class cls, const char* name)
{
    if (cls == nullptr || name == nullptr)
        return nullptr;
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    const ObjCIvar* ivar = FindIvar(cls, name);
    return ivar != nullptr ? ivar->types.c_str() : nullptr;
}

id class_createInstance(Class cls, size_t)
{
    if (cls == nullptr)
        return nullptr;
    ObjCStateFactory factory = nullptr;
    {
        CRuntime& runtime = Runtime();
        std::lock_guard<std::recursive_mutex> guard(runtime.lock);
        if (!IsLive(runtime, cls) || !cls->registered)
            return nullptr;
        for (Class c = cls; c != nullptr && factory == nullptr; c = c->superclass)
            factory = c->factory;
    }
    // Memory running out gives nil, as an allocation of the platform's runtime does: its callers
    // meet a failed allocation as nil (a teardown's autorelease pool, a colour), never as an
    // exception out of the runtime.
    std::unique_ptr<objc_object> object(new (std::nothrow) objc_object);
    if (object == nullptr)
        return nullptr;
    object->isa.store(cls);
    if (factory != nullptr)
    {
        try
        {
            object->state.reset(factory());
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }
    liveInstances.fetch_add(1);
    return object.release();
}

Class object_getClass(id object)
{
    return object != nullptr ? object->isa.load() : nullptr;
}

Class object_setClass(id object, Class cls)
{
    if (object == nullptr)
        return nullptr;
    return object->isa.exchange(cls);
}

bool object_setInstanceVariable(id object, const char* name, void* value)
{
    if (object == nullptr || name == nullptr || class_getIvarTypes(object_getClass(object), name) == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(object->ivarLock);
    const auto found = object->ivars.find(name);
    if (found != object->ivars.end())
        found->second = value;
    // An unset variable reads as null already: clearing one allocates nothing, so that it can be
    // done when memory is out.
    else if (value != nullptr)
        object->ivars.emplace(name, value);
    return true;
}

bool object_getInstanceVariable(id object, const char* name, void** value)
{
    if (value != nullptr)
        *value = nullptr;
    if (object == nullptr || name == nullptr || class_getIvarTypes(object_getClass(object), name) == nullptr)
        return false;
    std::lock_guard<std::mutex> guard(object->ivarLock);
    auto found = object->ivars.find(name);
    if (value != nullptr && found != object->ivars.end())
        *value = found->second;
    return true;
}

long objc_liveInstanceCount()
{
    return liveInstances.load();
}

void objc_reportUnrecognized(id object, SEL selector)
{
    Class cls = object_getClass(object);
    bool disposed = false;
    {
        CRuntime& runtime = Runtime();
        std::lock_guard<std::recursive_mutex> guard(runtime.lock);
        disposed = cls != nullptr && !IsLive(runtime, cls);
    }
    if (disposed)
    {
        // The real runtime frees a disposed class (and its image's code may be gone with it): a
        // message to an instance that outlived its class crashes there, so it stops here too
        // instead of passing unnoticed.
        fprintf(stderr, "objc: -[%s %s]: message sent to instance %p of a class disposed of\n", class_getName(cls),
                sel_getName(selector), static_cast<void*>(object));
        abort();
    }
    fprintf(stderr, "objc: -[%s %s]: unrecognized selector sent to instance %p\n", class_getName(cls),
            sel_getName(selector), static_cast<void*>(object));
}

void objc_setStateFactory(Class cls, ObjCStateFactory factory)
{
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (IsLive(runtime, cls))
        cls->factory = factory;
}

CObjCState* objc_getState(id object)
{
    return object != nullptr ? object->state.get() : nullptr;
}

void object_dispose(id object)
{
    if (object == nullptr)
        return;
    liveInstances.fetch_sub(1);
    delete object;
}

long objc_retainCountOf(id object)
{
    return object != nullptr ? object->references.load() : 0;
}

bool objc_retainObject(id object)
{
    if (object == nullptr)
        return false;
    object->references.fetch_add(1, std::memory_order_relaxed);
    return true;
}

bool objc_releaseObject(id object)
{
    return object != nullptr && object->references.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

Class objc_makeBuiltinClass(const char* name, Class superclass, ObjCStateFactory factory,
                            const ObjCMethodEntry* methods, size_t count)
{
    CRuntime& runtime = Runtime();
    std::lock_guard<std::recursive_mutex> guard(runtime.lock);
    if (Class existing = FindClass(name))
        return existing;
    Class cls = objc_allocateClassPair(superclass, name, 0);
    if (cls == nullptr)
        return nullptr;
    cls->factory = factory;
    try
    {
        for (size_t i = 0; i < count; ++i)
            class_addMethod(cls, sel_registerName(methods[i].selector), methods[i].implementation, methods[i].types);
    }
    catch (...)
    {
        // A class without all its methods is found by no one: the next use makes it again.
        objc_disposeClassPair(cls);
        throw;
    }
    objc_registerClassPair(cls);
    return cls;
}
