/*
 * Implements a handle as a small heap block whose first field points at separately allocated data.
 * The handle handed out is the address of that field, so dereferencing it gives the data. Data is
 * allocated one byte larger than the recorded size. Allocation, disposal, sizing and MoveHHi
 * record their outcome in a per-thread code that MemError returns. A handle marked as a resource
 * is first unregistered from the resource manager before it is freed.
 */
#include <cstdlib>
#include <cstring>

#include "Platform/Carbon/HandleBlock.h"

namespace {

// Kept per thread, so one thread's result never overwrites another's before that thread reads
// MemError.
thread_local OSErr lastMemError = noErr;

Handle Allocate(Size size, bool clear)
{
    if (size < 0)
    {
        lastMemError = memFullErr;
        return nullptr;
    }
    Platform::CHandleBlock* block = static_cast<Platform::CHandleBlock*>(std::malloc(sizeof(Platform::CHandleBlock)));
    // One byte at least, so that an empty handle still has a valid master pointer.
    Ptr data = static_cast<Ptr>(clear ? std::calloc(size + 1, 1) : std::malloc(size + 1));
    if (!block || !data)
    {
        std::free(block);
        std::free(data);
        lastMemError = memFullErr;
        return nullptr;
    }
    block->data = data;
    block->size = size;
    block->state = 0;
    lastMemError = noErr;
    // The handle is &block->data, which is the block's own address because data is the first
    // field; BlockOf casts it back.
    return &block->data;
}

}  // namespace

extern "C" {

Handle NewHandle(Size size)
{
    return Allocate(size, false);
}

Handle NewHandleClear(Size size)
{
    return Allocate(size, true);
}

void DisposeHandle(Handle handle)
{
    if (!handle)
    {
        lastMemError = nilHandleErr;
        return;
    }
    Platform::CHandleBlock* block = Platform::BlockOf(handle);
    // ForgetResourceHandle takes the resource manager's lock and clears the resource bit, so it
    // must not be reached while that lock is held.
    if (block->state & Platform::handleIsResource)
    {
        Platform::ForgetResourceHandle(handle);
    }
    std::free(block->data);
    std::free(block);
    lastMemError = noErr;
}

Size GetHandleSize(Handle handle)
{
    if (!handle)
    {
        lastMemError = nilHandleErr;
        return 0;
    }
    lastMemError = noErr;
    return Platform::BlockOf(handle)->size;
}

void SetHandleSize(Handle handle, Size size)
{
    if (!handle || size < 0)
    {
        lastMemError = handle ? memFullErr : nilHandleErr;
        return;
    }
    Platform::CHandleBlock* block = Platform::BlockOf(handle);
    // The extra byte is kept as for NewHandle; if realloc fails, the old data and size stay in
    // place.
    Ptr data = static_cast<Ptr>(std::realloc(block->data, size + 1));
    if (!data)
    {
        lastMemError = memFullErr;
        return;
    }
    block->data = data;
    block->size = size;
    lastMemError = noErr;
}

void HLock(Handle handle)
{
    if (handle)
    {
        Platform::BlockOf(handle)->state |= Platform::handleLocked;
    }
}

void HUnlock(Handle handle)
{
    if (handle)
    {
        Platform::BlockOf(handle)->state &= ~Platform::handleLocked;
    }
}

SignedByte HGetState(Handle handle)
{
    return handle ? Platform::BlockOf(handle)->state : 0;
}

void HSetState(Handle handle, SignedByte state)
{
    if (handle)
    {
        // The resource bit belongs to the resource manager.
        Platform::CHandleBlock* block = Platform::BlockOf(handle);
        // For example, a block in state 0xA0 given state 0x00 ends in 0x20: the caller's value is
        // kept except for the resource bit.
        block->state = (state & ~Platform::handleIsResource) | (block->state & Platform::handleIsResource);
    }
}

void MoveHHi(Handle handle)
{
    // Data never moves here, so only a null handle is reported.
    lastMemError = handle ? noErr : nilHandleErr;
}

OSErr MemError(void)
{
    return lastMemError;
}

}  // extern "C"
