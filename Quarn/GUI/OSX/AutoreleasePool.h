#pragma once

#include "Platform/ObjC/Runtime.h"

namespace Quarn {
namespace GUI {

// A scope for Cocoa calls that create autoreleased objects.
class CAutoreleasePool
{
public:
    CAutoreleasePool();
    ~CAutoreleasePool();

    CAutoreleasePool(const CAutoreleasePool&) = delete;
    CAutoreleasePool& operator=(const CAutoreleasePool&) = delete;

private:
    id pool;
};

}  // namespace GUI
}  // namespace Quarn
