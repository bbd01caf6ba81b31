#pragma once

// A small object runtime in the manner of the Cocoa one: classes made, extended, registered and
// disposed of at run time, instances whose class can change, pointer-sized instance variables
// read and written by name, and messages dispatched through per-class method tables so that a
// subclass made at run time overrides what its superclass does.

#include <cstddef>
#include <cstdint>
#include <type_traits>

struct objc_class;
struct objc_object;
struct objc_selector;

typedef objc_class* Class;
typedef objc_object* id;
typedef const objc_selector* SEL;
typedef void (*IMP)();
typedef signed char BOOL;

constexpr BOOL YES = 1;
constexpr BOOL NO = 0;

// The receiver of a superclass call and the class whose implementation is wanted.
struct objc_super
{
    id receiver;
    Class super_class;
};

// Selectors are interned: equal names give the same pointer.
SEL sel_registerName(const char* name);
const char* sel_getName(SEL selector);

Class objc_getClass(const char* name);
// Null for a null or already used name (a registered class or a pair still being built).
Class objc_allocateClassPair(Class superclass, const char* name, size_t extraBytes);
void objc_registerClassPair(Class cls);
// Forgets the class; instances that still have it keep a class that answers nothing (a message to
// one of them stops the process, see objc_reportUnrecognized).
void objc_disposeClassPair(Class cls);

const char* class_getName(Class cls);
Class class_getSuperclass(Class cls);
// Replaces an implementation the class itself already has: answers false then, as the runtime
// does; false for a null class, selector or implementation.
bool class_addMethod(Class cls, SEL selector, IMP implementation, const char* types);
// Only while the pair is being built, and only pointer-sized variables (the layer asks for no
// others); false otherwise or when the class already has a variable of that name.
bool class_addIvar(Class cls, const char* name, size_t size, uint8_t alignment, const char* types);
bool class_respondsToSelector(Class cls, SEL selector);
// The implementation the class or its nearest superclass has; null when none has one.
IMP class_getMethodImplementation(Class cls, SEL selector);
// The type string given to class_addMethod; null when the class answers nothing to it.
const char* class_getMethodTypes(Class cls, SEL selector);
// The type encoding of a declared variable, searched up the superclasses; null when undeclared.
const char* class_getIvarTypes(Class cls, const char* name);
// A new instance with one reference; null for a null class or one that is not registered.
id class_createInstance(Class cls, size_t extraBytes);

Class object_getClass(id object);
// Answers the previous class; null (and nothing changes) for a null object.
Class object_setClass(id object, Class cls);
// Writes or reads a variable the object's class (or a superclass) declares; false otherwise.
// Safe to call from any thread.
bool object_setInstanceVariable(id object, const char* name, void* value);
bool object_getInstanceVariable(id object, const char* name, void** value);
// The number of instances alive, for leak checks in tests.
long objc_liveInstanceCount();

// A message the receiver's class does not answer: logged, and the send answers zero. A message to
// an instance whose class was disposed of is logged and aborts the process, as the real runtime
// crashes there.
void objc_reportUnrecognized(id object, SEL selector);

namespace ObjCPrivate {
template <class R>
R Zero()
{
    if constexpr (std::is_void<R>::value)
        return;
    else
        return R();
}
}  // namespace ObjCPrivate

// Sends a message. The argument types must be those the implementation was written with, as
// with the real runtime; a message to nil answers zero.
template <class R = void, class... A>
R objc_msgSend(id self, SEL selector, A... arguments)
{
    if (self == nullptr)
        return ObjCPrivate::Zero<R>();
    IMP imp = class_getMethodImplementation(object_getClass(self), selector);
    if (imp == nullptr)
    {
        objc_reportUnrecognized(self, selector);
        return ObjCPrivate::Zero<R>();
    }
    return reinterpret_cast<R (*)(id, SEL, A...)>(imp)(self, selector, arguments...);
}

// Sends a message to the receiver with the implementation of the given class (a superclass
// call); nothing happens and zero is answered when that class does not answer the selector.
template <class R = void, class... A>
R objc_msgSendSuper(objc_super* super, SEL selector, A... arguments)
{
    if (super == nullptr || super->receiver == nullptr || super->super_class == nullptr)
        return ObjCPrivate::Zero<R>();
    IMP imp = class_getMethodImplementation(super->super_class, selector);
    if (imp == nullptr)
    {
        objc_reportUnrecognized(super->receiver, selector);
        return ObjCPrivate::Zero<R>();
    }
    return reinterpret_cast<R (*)(id, SEL, A...)>(imp)(super->receiver, selector, arguments...);
}

// Shorthand used throughout the stand-in and the layer: the selector by name.
template <class R = void, class... A>
R ObjCSend(id self, const char* selector, A... arguments)
{
    return objc_msgSend<R, A...>(self, sel_registerName(selector), arguments...);
}
