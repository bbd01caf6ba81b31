/*
 * Defines the NSObject and NSAutoreleasePool classes for the runtime, with plain functions as
 * their methods. Reference counting uses the runtime's counter, and the release that drops the
 * last reference sends dealloc, which disposes of the object. Autoreleased objects go onto one
 * stack per thread; a pool records the stack's size at init and, on release or drain, releases
 * everything pushed above that mark, newest first. The objc_ helpers at the end send messages
 * rather than calling the functions, so a subclass's overrides are used.
 */
#include "Platform/ObjC/Object.h"

#include <cstdio>
#include <vector>

#include "Platform/ObjC/RuntimePrivate.h"

namespace {

// Objects autoreleased on a thread, in pool order: each pool remembers where its part starts.
thread_local std::vector<id> autoreleased;

class CPoolState : public CObjCState
{
public:
    // start is the stack index where this pool's part begins; pushed is true between init and
    // drain.
    size_t start = 0;
    bool pushed = false;
};

id Init(id self, SEL)
{
    return self;
}

id Retain(id self, SEL)
{
    objc_retainObject(self);
    return self;
}

void Release(id self, SEL)
{
    // objc_releaseObject answers true only when the count went from 1 to 0.
    if (objc_releaseObject(self))
        ObjCSend(self, "dealloc");
}

id Autorelease(id self, SEL)
{
    // An object the pool cannot take for want of memory is released at once: the exception leaves
    // the caller without it, so nothing else would release it.
    try
    {
        autoreleased.push_back(self);
    }
    catch (...)
    {
        Release(self, nullptr);
        throw;
    }
    return self;
}

void Dealloc(id self, SEL)
{
    object_dispose(self);
}

Class GetClassOf(id self, SEL)
{
    return object_getClass(self);
}

BOOL IsKindOfClass(id self, SEL, Class cls)
{
    // Walks the superclass chain, so a pool is a kind of NSObject but not a member of it.
    for (Class c = object_getClass(self); c != nullptr; c = class_getSuperclass(c))
        if (c == cls)
            return YES;
    return NO;
}

BOOL IsMemberOfClass(id self, SEL, Class cls)
{
    return object_getClass(self) == cls ? YES : NO;
}

BOOL RespondsToSelector(id self, SEL, SEL selector)
{
    return class_respondsToSelector(object_getClass(self), selector) ? YES : NO;
}

unsigned long RetainCount(id self, SEL)
{
    return static_cast<unsigned long>(objc_retainCountOf(self));
}

id PerformSelector(id self, SEL, SEL selector)
{
    return objc_msgSend<id>(self, selector);
}

id PerformSelectorWithObject(id self, SEL, SEL selector, id object)
{
    return objc_msgSend<id>(self, selector, object);
}

BOOL IsEqual(id self, SEL, id other)
{
    return self == other ? YES : NO;
}

id PoolInit(id self, SEL)
{
    if (CPoolState* pool = ObjCStateOf<CPoolState>(self))
    {
        // E.g. with three objects pending, a new pool's start is 3 and its drain releases down to
        // three.
        pool->start = autoreleased.size();
        pool->pushed = true;
    }
    return self;
}

void PoolDrain(id self, SEL)
{
    CPoolState* pool = ObjCStateOf<CPoolState>(self);
    if (pool != nullptr && pool->pushed)
    {
        // Draining an outer pool first also releases the objects of pools made after it, since
        // everything above its start goes.
        pool->pushed = false;
        // Releasing may autorelease more objects (into this pool's part): drain until empty.
        while (autoreleased.size() > pool->start)
        {
            id object = autoreleased.back();
            autoreleased.pop_back();
            objc_release(object);
        }
    }
    // The pool is disposed at once, whatever its reference count, without going through dealloc.
    object_dispose(self);
}

id PoolRetain(id self, SEL)
{
    // retain and autorelease on a pool only print this and answer the pool.
    fprintf(stderr, "objc: an autorelease pool cannot be retained\n");
    return self;
}

const ObjCMethodEntry objectMethods[] = {
    {"init", ObjCImp(Init), "@@:"},
    {"retain", ObjCImp(Retain), "@@:"},
    {"release", ObjCImp(Release), "v@:"},
    {"autorelease", ObjCImp(Autorelease), "@@:"},
    {"dealloc", ObjCImp(Dealloc), "v@:"},
    {"class", ObjCImp(GetClassOf), "#@:"},
    {"isKindOfClass:", ObjCImp(IsKindOfClass), "c@:#"},
    {"isMemberOfClass:", ObjCImp(IsMemberOfClass), "c@:#"},
    {"respondsToSelector:", ObjCImp(RespondsToSelector), "c@::"},
    {"retainCount", ObjCImp(RetainCount), "Q@:"},
    {"performSelector:", ObjCImp(PerformSelector), "@@::"},
    {"performSelector:withObject:", ObjCImp(PerformSelectorWithObject), "@@::@"},
    {"isEqual:", ObjCImp(IsEqual), "c@:@"},
};

// release and drain both empty the pool; every other message falls back to NSObject's table.
const ObjCMethodEntry poolMethods[] = {
    {"init", ObjCImp(PoolInit), "@@:"},
    {"release", ObjCImp(PoolDrain), "v@:"},
    {"drain", ObjCImp(PoolDrain), "v@:"},
    {"retain", ObjCImp(PoolRetain), "@@:"},
    {"autorelease", ObjCImp(PoolRetain), "@@:"},
};

template <size_t N>
constexpr size_t CountOf(const ObjCMethodEntry (&)[N])
{
    return N;
}

}  // namespace

Class NSObjectClass()
{
    // Made on first use; objc_makeBuiltinClass answers an already registered class of that name.
    static Class cls = KeptOnce(objc_makeBuiltinClass("NSObject", nullptr, nullptr, objectMethods, CountOf(objectMethods)));
    return cls;
}

Class NSAutoreleasePoolClass()
{
    // NSObject is made first as the superclass, and the factory gives each pool instance its own
    // CPoolState.
    static Class cls = KeptOnce(objc_makeBuiltinClass("NSAutoreleasePool", NSObjectClass(),
                                                       []() -> CObjCState* { return new CPoolState; }, poolMethods,
                                                       CountOf(poolMethods)));
    return cls;
}

id objc_alloc(Class cls)
{
    // One reference and no init; nil when the class is not registered or memory runs out.
    return class_createInstance(cls, 0);
}

id objc_alloc_init(Class cls)
{
    return ObjCSend<id>(objc_alloc(cls), "init");
}

id objc_retain(id object)
{
    return ObjCSend<id>(object, "retain");
}

void objc_release(id object)
{
    ObjCSend(object, "release");
}

id objc_autorelease(id object)
{
    return ObjCSend<id>(object, "autorelease");
}

long NSAutoreleasePoolPendingCount()
{
    // Counts the objects of every pool on this thread, not only the innermost.
    return static_cast<long>(autoreleased.size());
}
