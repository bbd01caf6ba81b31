#pragma once

// How the stand-in's files make their built-in classes.

#include <atomic>
#include <new>
#include <vector>

#include "Platform/AppKit/AppKit.h"
#include "Platform/ObjC/RuntimePrivate.h"

template <class TState, size_t N>
Class MakeBuiltin(const char* name, Class superclass, const ObjCMethodEntry (&methods)[N])
{
    return KeptOnce(objc_makeBuiltinClass(
        name, superclass, []() -> CObjCState* { return new TState; }, methods, N));
}

template <size_t N>
Class MakeBuiltinStateless(const char* name, Class superclass, const ObjCMethodEntry (&methods)[N])
{
    return KeptOnce(objc_makeBuiltinClass(name, superclass, nullptr, methods, N));
}

// An NSArray of the objects, each retained, that the caller owns (no pool is needed, as for what
// the stand-in keeps); throws std::bad_alloc when memory runs out.
id NewArrayOf(const std::vector<id>& objects);

// A string kept for the process (a notification's name, a colour space's); see KeptOnce.
inline id ConstantString(const char* text)
{
    return KeptOnce(objc_retain(NSString_stringWithUTF8String(text)));
}

// A built-in class by name (made on first use by its getter, found here afterwards).
inline Class BuiltinClass(const char* name)
{
    return objc_getClass(name);
}

// Says through the platform log that memory ran out at one place, the first time only (said is
// that place's flag): what ran out there is dropped and the work goes on. Never throws.
void ReportOutOfMemoryOnce(std::atomic<bool>& said, const char* text) noexcept;
