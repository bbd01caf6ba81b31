#pragma once

// What the stand-in's own classes need of the runtime beyond the public calls: every instance of
// a built-in class carries a C++ state object made by the nearest built-in class it descends
// from, so run-time subclasses inherit it.

#include <new>

#include "Platform/ObjC/Runtime.h"

class CObjCState
{
public:
    virtual ~CObjCState() {}
};

typedef CObjCState* (*ObjCStateFactory)();

// Given to a built-in class before it is registered.
void objc_setStateFactory(Class cls, ObjCStateFactory factory);
CObjCState* objc_getState(id object);
// Reference counting underneath retain and release; the release answers true for the last one.
long objc_retainCountOf(id object);
bool objc_retainObject(id object);
bool objc_releaseObject(id object);

// Frees an instance at once, whatever its reference count (NSObject's dealloc).
void object_dispose(id object);

// What the stand-ins keep once for the process in a getter's static (a built-in class, a shared
// object, a constant string) is kept only when it was made: nil for want of memory throws
// instead, which leaves the static unmade, so that the next use makes it again rather than every
// later use getting nil for the rest of the process.
template <class T>
T KeptOnce(T made)
{
    if (made == nullptr)
        throw std::bad_alloc();
    return made;
}

template <class T>
T* ObjCStateOf(id object)
{
    return dynamic_cast<T*>(objc_getState(object));
}

// Makes and registers a built-in class with its methods; reused when it already exists.
struct ObjCMethodEntry
{
    const char* selector;
    IMP implementation;
    const char* types;
};
Class objc_makeBuiltinClass(const char* name, Class superclass, ObjCStateFactory factory,
                            const ObjCMethodEntry* methods, size_t count);

template <class F>
IMP ObjCImp(F function)
{
    return reinterpret_cast<IMP>(function);
}
