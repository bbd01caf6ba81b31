#pragma once

#include <cstdint>

// The base of the call objects through which every host selector reaches the process group: one
// call operator that runs the operation with its stored arguments and answers its result. Call
// objects live on the stack of their entry and are never deleted through the base.
struct SGenFuncRetLong
{
    virtual int32_t operator()() = 0;
};
