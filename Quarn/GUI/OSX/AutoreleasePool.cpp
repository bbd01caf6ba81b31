/*
 * Holds a Cocoa autorelease pool from construction to destruction, loading the application
 * framework first.
 */
#include "Quarn/GUI/OSX/AutoreleasePool.h"

#include "Platform/AppKit/AppKit.h"

namespace Quarn {
namespace GUI {

CAutoreleasePool::CAutoreleasePool()
{
    NSApplicationLoad();
    pool = objc_alloc_init(NSAutoreleasePoolClass());
}

CAutoreleasePool::~CAutoreleasePool()
{
    objc_release(pool);
}

}  // namespace GUI
}  // namespace Quarn
