#pragma once

// The root class NSObject and autorelease pools.

#include "Platform/ObjC/Runtime.h"

// alloc: a new instance with one reference (no init sent).
id objc_alloc(Class cls);
// alloc, then init; answers what init answers.
id objc_alloc_init(Class cls);
id objc_retain(id object);
void objc_release(id object);
id objc_autorelease(id object);

Class NSObjectClass();
Class NSAutoreleasePoolClass();

// The number of objects waiting in the current thread's pools.
long NSAutoreleasePoolPendingCount();
