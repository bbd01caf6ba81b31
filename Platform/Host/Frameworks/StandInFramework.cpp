// One of our stand-in audio-engine frameworks, chosen at build time (QUARN_FRAMEWORK_LIST): every
// function of the list records its call and answers what the engine state says. A build with
// QUARN_FRAMEWORK_WITHOUT_OWN leaves out the functions whose forwarding has rules of its own, so
// tests can see those rules for missing functions.

#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/HostFrameworkFunctions.h"

#include <new>

namespace {

// What a framework answers when the engine itself has no memory left for the call: an engine's
// C function never lets an exception into the plug-in that called it. A code is the engine's
// out-of-memory error, a handle or an object null.
const HostWord kEngineOutOfMemory = -9006;

template <class Result>
Result EngineOutOfMemory(HostWord failure)
{
    Platform::CHostEngine::Get().NoteOutOfMemory();
    if constexpr (std::is_pointer<Result>::value)
        return nullptr;
    else
        return Platform::FromHostWord<Result>(failure);
}

}  // namespace

#define QUARN_STANDIN_FUNCTION(kind, name, id, result, parameters, arguments, failure)                                 \
    extern "C" __attribute__((visibility("default"))) result name parameters                                           \
    {                                                                                                                  \
        try                                                                                                            \
        {                                                                                                              \
            return Platform::FromHostWord<result>(                                                                     \
                Platform::CHostEngine::Get().Call(#name, Platform::HostWords arguments));                              \
        }                                                                                                              \
        catch (const std::bad_alloc&)                                                                                  \
        {                                                                                                              \
            return EngineOutOfMemory<result>(failure);                                                                 \
        }                                                                                                              \
    }
#define QUARN_STANDIN_code(kind, name, id, result, parameters, arguments)                                              \
    QUARN_STANDIN_FUNCTION(kind, name, id, result, parameters, arguments, kEngineOutOfMemory)
#define QUARN_STANDIN_handle(kind, name, id, result, parameters, arguments)                                            \
    QUARN_STANDIN_FUNCTION(kind, name, id, result, parameters, arguments, 0)
#ifdef QUARN_FRAMEWORK_WITHOUT_OWN
#define QUARN_STANDIN_own(kind, name, id, result, parameters, arguments)
#else
#define QUARN_STANDIN_own(kind, name, id, result, parameters, arguments)                                               \
    QUARN_STANDIN_FUNCTION(kind, name, id, result, parameters, arguments, kEngineOutOfMemory)
#endif
#define QUARN_STANDIN(kind, name, id, result, parameters, arguments)                                                   \
    QUARN_STANDIN_##kind(kind, name, id, result, parameters, arguments)

QUARN_FRAMEWORK_LIST(QUARN_STANDIN)
