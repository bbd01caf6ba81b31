#pragma once

// The call objects of the selector entries: each holds one operation of the process group and a
// copy of its arguments, and its call operator runs that operation on the bundle's current group.
// They live on the stack of their entry; no allocation happens on the way to the group.

#include <tuple>
#include <utility>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Utilities/GenFuncRetLong.h"
#include "HostPluginLibrary/EntryPoints/ProcessGroupInterface.h"

// The group the entries call: the one NewMachOPlugIn stored, null before and after.
CProcessGroupInterface* GetCurrentGroupInterface();

template <typename... Args>
struct TArgGroupFunc : public SGenFuncRetLong
{
    typedef int32_t (CProcessGroupInterface::*Operation)(Args...);

    explicit TArgGroupFunc(Operation operation, Args... args) : operation(operation), arguments(args...) {}

    // Without a group (an entry called outside load and unload) the answer is -7026.
    int32_t operator()() override
    {
        CProcessGroupInterface* group = GetCurrentGroupInterface();
        if (!group)
        {
            return kHostNoGroup;
        }
        return std::apply([&](Args... args) { return (group->*operation)(args...); }, arguments);
    }

    Operation operation;
    std::tuple<Args...> arguments;
};

struct S0ArgGroupFunc : public TArgGroupFunc<>
{
    using TArgGroupFunc<>::TArgGroupFunc;
};

template <typename A1>
struct S1ArgGroupFunc : public TArgGroupFunc<A1>
{
    using TArgGroupFunc<A1>::TArgGroupFunc;
};

template <typename A1, typename A2>
struct S2ArgGroupFunc : public TArgGroupFunc<A1, A2>
{
    using TArgGroupFunc<A1, A2>::TArgGroupFunc;
};

template <typename A1, typename A2, typename A3>
struct S3ArgGroupFunc : public TArgGroupFunc<A1, A2, A3>
{
    using TArgGroupFunc<A1, A2, A3>::TArgGroupFunc;
};

template <typename A1, typename A2, typename A3, typename A4>
struct S4ArgGroupFunc : public TArgGroupFunc<A1, A2, A3, A4>
{
    using TArgGroupFunc<A1, A2, A3, A4>::TArgGroupFunc;
};

template <typename A1, typename A2, typename A3, typename A4, typename A5>
struct S5ArgGroupFunc : public TArgGroupFunc<A1, A2, A3, A4, A5>
{
    using TArgGroupFunc<A1, A2, A3, A4, A5>::TArgGroupFunc;
};

template <typename A1, typename A2, typename A3, typename A4, typename A5, typename A6>
struct S6ArgGroupFunc : public TArgGroupFunc<A1, A2, A3, A4, A5, A6>
{
    using TArgGroupFunc<A1, A2, A3, A4, A5, A6>::TArgGroupFunc;
};

// Runs the call object, holding the host lock around it when takeHostLock is set and the host
// version number is not 0, and a ResourceFileGuard when useResourceFile is set. Never throws.
int32_t InvokeGroupFunctor(SGenFuncRetLong& functor, bool useResourceFile, bool takeHostLock);
