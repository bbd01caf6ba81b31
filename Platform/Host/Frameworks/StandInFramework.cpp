// One of our stand-in audio-engine frameworks, chosen at build time (QUARN_FRAMEWORK_LIST): every
// function of the list records its call and answers what the engine state says. A build with
// QUARN_FRAMEWORK_WITHOUT_OWN leaves out the functions whose forwarding has rules of its own, so
// tests can see those rules for missing functions.

#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/HostFrameworkFunctions.h"

#define QUARN_STANDIN_FUNCTION(kind, name, id, result, parameters, arguments)                                        \
    extern "C" __attribute__((visibility("default"))) result name parameters                                         \
    {                                                                                                                \
        return Platform::FromHostWord<result>(                                                                       \
            Platform::CHostEngine::Get().Call(#name, Platform::HostWords arguments));                                \
    }
#define QUARN_STANDIN_code(kind, name, id, result, parameters, arguments)                                            \
    QUARN_STANDIN_FUNCTION(kind, name, id, result, parameters, arguments)
#define QUARN_STANDIN_handle(kind, name, id, result, parameters, arguments)                                          \
    QUARN_STANDIN_FUNCTION(kind, name, id, result, parameters, arguments)
#ifdef QUARN_FRAMEWORK_WITHOUT_OWN
#define QUARN_STANDIN_own(kind, name, id, result, parameters, arguments)
#else
#define QUARN_STANDIN_own(kind, name, id, result, parameters, arguments)                                             \
    QUARN_STANDIN_FUNCTION(kind, name, id, result, parameters, arguments)
#endif
#define QUARN_STANDIN(kind, name, id, result, parameters, arguments)                                                 \
    QUARN_STANDIN_##kind(kind, name, id, result, parameters, arguments)

QUARN_FRAMEWORK_LIST(QUARN_STANDIN)
