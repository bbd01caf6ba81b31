/*
 * Turns failed checks into thrown CDAEError values and, in CallGroupFunctorSafely, turns
 * exceptions back into host result codes, so no exception leaves a selector entry.
 */
#include "HostPluginLibrary/Utilities/DAEError.h"

#include <new>

void ThrowIfFalse(bool condition)
{
    if (!condition)
    {
        throw CDAEError(kHostConditionFailed);
    }
}

void ThrowIfNull(const void* pointer)
{
    if (!pointer)
    {
        throw CDAEError(kHostNullObject);
    }
}

void ThrowIfError(int16_t result)
{
    if (result != 0)
    {
        throw CDAEError(result);
    }
}

int32_t CallGroupFunctorSafely(SGenFuncRetLong& functor)
{
    try
    {
        return functor();
    }
    catch (const std::bad_alloc&)
    {
        return kHostOutOfMemory;
    }
    catch (const CDAEError& error)
    {
        return error.code;
    }
    catch (...)
    {
        // Kept last so the two typed handlers above are tried first; an exception of any other
        // type becomes -7401.
        return kHostUnexpectedException;
    }
}
