#pragma once

// The memory behind a handle: the handle is the address of the block's first field, so that
// *handle is the data as the callers expect.

#include "Platform/Carbon/Carbon.h"

namespace Platform {

struct CHandleBlock
{
    Ptr data;
    Size size;
    SignedByte state;  // 0x80 locked, 0x20 a resource
};

enum
{
    handleLocked = 0x80,
    handleIsResource = 0x20
};

inline CHandleBlock* BlockOf(Handle handle)
{
    return reinterpret_cast<CHandleBlock*>(handle);
}

// The resource manager forgets a handle that is disposed of while it still counts as a resource.
void ForgetResourceHandle(Handle handle);

}  // namespace Platform
