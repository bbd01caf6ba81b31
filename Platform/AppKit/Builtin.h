#pragma once

// How the stand-in's files make their built-in classes.

#include "Platform/AppKit/AppKit.h"
#include "Platform/ObjC/RuntimePrivate.h"

template <class TState, size_t N>
Class MakeBuiltin(const char* name, Class superclass, const ObjCMethodEntry (&methods)[N])
{
    return objc_makeBuiltinClass(
        name, superclass, []() -> CObjCState* { return new TState; }, methods, N);
}

template <size_t N>
Class MakeBuiltinStateless(const char* name, Class superclass, const ObjCMethodEntry (&methods)[N])
{
    return objc_makeBuiltinClass(name, superclass, nullptr, methods, N);
}

// A built-in class by name (made on first use by its getter, found here afterwards).
inline Class BuiltinClass(const char* name)
{
    return objc_getClass(name);
}
