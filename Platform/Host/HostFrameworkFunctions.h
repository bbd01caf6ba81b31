#pragma once

// The functions of the host's audio-engine frameworks that a bundle calls, with their ids in the
// frameworks' name tables and their signatures in this build's host ABI (32-bit host values as
// int32_t, handles and pointers as machine words). The bundle's forwarding functions and our
// stand-in frameworks are both written from these lists, so the two sides always agree.
//
// X(kind, name, id, result, (parameters), (arguments))
//   kind: code   — the result is a host code (0 success), read as 16 bits by the bundle
//         handle — the result is a handle or value, 0 meaning failure
//         own    — the bundle's forwarding function has rules of its own

#include "Platform/Host/HostABI.h"

#define QUARN_DAE_FUNCTIONS(X)                                                                                         \
    X(own, FicMain, 0, int32_t, (), ())                                                                                \
    X(handle, FicNewServer, 2, HostWord, (), ())                                                                       \
    X(handle, FicNewObject, 5, HostWord, (HostWord server, HostWord type), (server, type))                             \
    X(code, FicDelete, 6, int32_t, (HostWord object), (object))                                                        \
    X(handle, FicFindStandardType, 162, HostWord, (HostWord server, int16_t type), (server, type))                     \
    X(code, FicCreatePlugInSpec, 197, int32_t, (HostWord a, HostWord b, HostWord c, HostWord d), (a, b, c, d))         \
    X(code, FicPrepareForConnections, 234, int32_t, (void* record, int16_t value), (record, value))                    \
    X(code, FicGestalt, 302, int32_t, (uint32_t selector, HostWord * answer), (selector, answer))                      \
    X(code, FicSDSReserveName, 327, int32_t, (HostWord object, const char* name, HostWord* out), (object, name, out))  \
    X(code, FicSDSFreeName, 328, int32_t, (HostWord object, const char* name), (object, name))                         \
    X(code, FicSDSGetNameId, 329, int32_t, (HostWord object, const char* name, int32_t* outId), (object, name, outId)) \
    X(code, FicSDSSetListenerName, 341, int32_t, (HostWord listener, HostWord a, HostWord b), (listener, a, b))        \
    X(code, FicSDSSetListenerType, 343, int32_t, (HostWord listener, HostWord value), (listener, value))               \
    X(code, FicSDSSetListenerSubType, 345, int32_t, (HostWord listener, HostWord value), (listener, value))            \
    X(code, FicSDSSetListenerGoal, 347, int32_t, (HostWord listener, HostWord value), (listener, value))               \
    X(code, FicSDSSetListenerCriticalFlag, 349, int32_t, (HostWord listener, int16_t value), (listener, value))        \
    X(code, FicSDSSetListenerLatestFlag, 351, int32_t, (HostWord listener, int16_t value), (listener, value))          \
    X(code, FicSDSSetListenerTask, 353, int32_t, (HostWord listener, HostWord value), (listener, value))               \
    X(code, FicSDSSetListenerTaskVal, 355, int32_t, (HostWord listener, HostWord value), (listener, value))            \
    X(code, FicSDSDispatchToken, 357, int32_t, (void* token), (token))                                                 \
    X(code, FicSDSDoneWithToken, 359, int32_t, (HostWord token), (token))                                              \
    X(own, FicPersonalityDoIdle, 366, int32_t, (), ())                                                                 \
    X(code, FicSDSSetListenerProtocol, 403, int32_t, (HostWord listener, HostWord value), (listener, value))           \
    X(code, FicSDSSetListenerManufacturer, 405, int32_t, (HostWord listener, HostWord value), (listener, value))       \
    X(code, FicSDSGetTokenAndTaskVal, 410, int32_t, (HostWord listener, HostWord * a, HostWord * b, HostWord * c),     \
      (listener, a, b, c))                                                                                             \
    X(code, FicDeactivateTalker, 434, int32_t, (HostWord handle, int16_t value), (handle, value))                      \
    X(code, FicReactivateTalker, 435, int32_t, (HostWord handle, int16_t value), (handle, value))                      \
    X(code, FicDeactivateListener, 436, int32_t, (HostWord handle, int16_t value), (handle, value))                    \
    X(code, FicReactivateListener, 437, int32_t, (HostWord handle, int16_t value), (handle, value))                    \
    X(own, FicPrepareForConnectionsStatus, 479, int32_t, (void* record), (record))                                     \
    X(code, FicRegisterDirectMIDIClient, 487, int32_t, (HostWord client, HostWord b, void* plugInRecord, HostWord c),          \
      (client, b, plugInRecord, c))                                                                                            \
    X(code, FicUnRegisterDirectMIDIClient, 488, int32_t, (HostWord client), (client))                                  \
    X(own, FicIsAlive, 489, int32_t, (), ())                                                                           \
    X(handle, FicCreateCriticalSection, 495, HostWord, (), ())                                                         \
    X(code, FicDeleteCriticalSection, 496, int32_t, (HostWord section), (section))                                     \
    X(code, FicEnterCriticalSection, 497, int32_t, (HostWord section), (section))                                      \
    X(code, FicLeaveCriticalSection, 498, int32_t, (HostWord section), (section))

// Every result here is an int32_t host code, and ids again ascend, from 1 to 224. Parameters
// narrower than a word (int16_t, uint16_t, uint8_t) keep their exact types, so both sides expanded
// from this list declare the same C signature. DsiDoHostCommandWithDataList has the longest
// parameter list, seven parameters. The three own entries are InitSADriver and the two
// host-command variants, DsiDoHostCommandOnEmptyHostPort and DsiDoHostCommandWithDataList. An
// entry that spans lines keeps a trailing backslash on every line except the list's last; dropping
// one ends the macro early and breaks every expansion.
#define QUARN_DSI_FUNCTIONS(X)                                                                                         \
    X(own, InitSADriver, 1, int32_t, (), ())                                                                           \
    X(code, GetShellList, 9, int32_t, (void** out), (out))                                                             \
    X(code, GetCardList, 12, int32_t, (void** out), (out))                                                             \
    X(code, GetDSPList, 15, int32_t, (void** out), (out))                                                              \
    X(code, ResetDSP, 18, int32_t, (void* dsp), (dsp))                                                                 \
    X(code, DsiLoadShell, 20, int32_t, (HostWord a, HostWord b, HostWord c), (a, b, c))                                \
    X(code, SGetXWord, 73, int32_t, (void* dsp, HostWord a, HostWord b), (dsp, a, b))                                 \
    X(code, SGetYWord, 74, int32_t, (void* dsp, HostWord a, HostWord b), (dsp, a, b))                                 \
    X(code, SGetPWord, 75, int32_t, (void* dsp, HostWord a, HostWord b), (dsp, a, b))                                 \
    X(code, SChangeXBits, 76, int32_t, (void* dsp, HostWord a, HostWord b, HostWord c), (dsp, a, b, c))               \
    X(code, SChangeYBits, 77, int32_t, (void* dsp, HostWord a, HostWord b, HostWord c), (dsp, a, b, c))               \
    X(code, SChangePBits, 78, int32_t, (void* dsp, HostWord a, HostWord b, HostWord c), (dsp, a, b, c))               \
    X(code, SExecute, 79, int32_t, (void* dsp, int16_t value), (dsp, value))                                          \
    X(code, SSetLeftRightBit, 80, int32_t, (void* dsp, HostWord value), (dsp, value))                                 \
    X(code, SGetControlLatch, 81, int32_t, (void* dsp, HostWord value), (dsp, value))                                 \
    X(code, SSetControlLatch, 82, int32_t, (void* dsp, HostWord value), (dsp, value))                                 \
    X(code, SInitShell, 83, int32_t, (void* dsp), (dsp))                                                              \
    X(code, SStartShell, 84, int32_t, (void* dsp), (dsp))                                                             \
    X(code, SPauseShell, 85, int32_t, (void* dsp), (dsp))                                                             \
    X(code, SResumeShell, 86, int32_t, (void* dsp), (dsp))                                                            \
    X(code, SSetInputDelay, 87, int32_t, (void* dsp, HostWord value), (dsp, value))                                   \
    X(code, SSetOutputDelay, 88, int32_t, (void* dsp, HostWord value), (dsp, value))                                  \
    X(code, SUpdateDSPPeripheral, 89, int32_t, (void* dsp), (dsp))                                                    \
    X(code, SGetDSPCodeInfo, 90, int32_t, (void* dsp, int16_t selector, HostWord value), (dsp, selector, value))      \
    X(code, DsiSendLo24of32, 165, int32_t, (void* dsp, int32_t word, int32_t timeout), (dsp, word, timeout))           \
    X(code, DsiSendLo24of32Check, 168, int32_t, (void* dsp, const int32_t* words, int32_t count, int32_t timeout),     \
      (dsp, words, count, timeout))                                                                                    \
    X(code, DsiGetLo24ofS32, 169, int32_t, (void* dsp, int32_t* word, int32_t timeout), (dsp, word, timeout))          \
    X(code, DsiGetLo24ofS32Check, 173, int32_t, (void* dsp, int32_t* words, int32_t count, int32_t timeout),           \
      (dsp, words, count, timeout))                                                                                    \
    X(code, DsiDoHostCommand, 175, int32_t, (void* dsp, uint16_t command, int32_t timeout), (dsp, command, timeout))   \
    X(code, DsiSetHostBit, 176, int32_t, (void* dsp, int32_t bit, uint8_t value), (dsp, bit, value))                   \
    X(code, DsiGetHostBit, 177, int32_t, (void* dsp, int32_t bit, uint8_t* out), (dsp, bit, out))                      \
    X(code, DsiWaitHostBit, 178, int32_t, (void* dsp, int32_t bit, uint8_t value, int32_t timeout),                    \
      (dsp, bit, value, timeout))                                                                                      \
    X(code, DsiGetNextCard, 181, int32_t, (void* card, void** out), (card, out))                                       \
    X(code, DsiGetCardType, 186, int32_t, (void* card, int32_t* out), (card, out))                                     \
    X(code, DsiIsDSP321, 190, int32_t, (void* dsp, uint8_t* out), (dsp, out))                                          \
    X(code, DsiIsPresto, 191, int32_t, (void* dsp, uint8_t* out), (dsp, out))                                          \
    X(code, DsiIsTDM2, 192, int32_t, (void* dsp, uint8_t* out), (dsp, out))                                            \
    X(code, DsiGetCardTypeFromDSP, 193, int32_t, (void* dsp, int32_t* out), (dsp, out))                                \
    X(code, DsiDSPToDriverType, 194, int32_t, (void* dsp, int32_t* out), (dsp, out))                                   \
    X(code, DsiGetNextDSP, 195, int32_t, (void* dsp, void** out), (dsp, out))                                          \
    X(code, DsiGetDSPClient, 196, int32_t, (void* dsp, HostWord* out), (dsp, out))                                     \
    X(code, DsiGetDSPClientVal, 197, int32_t, (void* dsp, HostWord* out), (dsp, out))                                  \
    X(code, DsiSetDSPClientVal, 198, int32_t, (void* dsp, HostWord value), (dsp, value))                               \
    X(code, DsiGetDSPShell, 199, int32_t, (void* dsp, void** out), (dsp, out))                                         \
    X(code, DsiGetDSPInfoRecord, 200, int32_t, (void* dsp, void* out), (dsp, out))                                     \
    X(code, DsiGetDSPCoreType, 201, int32_t, (void* dsp, int32_t* out), (dsp, out))                                    \
    X(code, DsiCreateShell, 202, int32_t, (void** out), (out))                                                         \
    X(code, DsiDestroyShell, 203, int32_t, (void* shell), (shell))                                                     \
    X(code, DsiSetShellID, 206, int32_t, (void* shell, HostWord value), (shell, value))                                \
    X(code, DsiSetShellIsStandard, 208, int32_t, (void* shell, uint8_t value), (shell, value))                         \
    X(code, DsiSetShellMaxLocation, 209, int32_t, (void* shell, HostWord value), (shell, value))                       \
    X(code, DsiSetShellDSPCode, 210, int32_t, (void* shell, void* code), (shell, code))                                \
    X(code, DsiSetShellHostCodeHandler, 212, int32_t, (void* shell, void* handler), (shell, handler))                  \
    X(own, DsiDoHostCommandOnEmptyHostPort, 223, int32_t, (void* dsp, uint16_t command, int32_t timeout),              \
      (dsp, command, timeout))                                                                                         \
    X(own, DsiDoHostCommandWithDataList, 224, int32_t,                                                                 \
      (void* dsp, uint16_t command, int32_t sendFirst, int32_t readCount, int32_t* readWords, int32_t sendCount,       \
       const int32_t* sendWords),                                                                                      \
      (dsp, command, sendFirst, readCount, readWords, sendCount, sendWords))

#define QUARN_DSPMGR_FUNCTIONS(X) X(own, GetDSPManager, 0, IHostUnknown*, (), ())

// The bundle identifiers and file names the bundle searches for.
#define QUARN_DAE_IDENTIFIER "com.digidesign.framework.DAE"
// These are string literals, so they concatenate with adjacent literals at compile time. Each
// pairs by its last component with the list of the same name above; this one pairs with
// QUARN_DSI_FUNCTIONS.
#define QUARN_DSI_IDENTIFIER "com.digidesign.framework.DSI"
// Pairs with QUARN_DSPMGR_FUNCTIONS, whose only entry is GetDSPManager.
#define QUARN_DSPMGR_IDENTIFIER "com.digidesign.framework.DSPManager"
// No function list in this header goes with the stream manager, so the typedef expansion below
// creates no types for it.
#define QUARN_STREAMMGR_IDENTIFIER "com.digidesign.framework.StreamManager"

// One function-pointer type per function: <name>Proc.
#define QUARN_HOST_FUNCTION_TYPE(kind, name, id, result, parameters, arguments) typedef result(*name##Proc) parameters;
// Each expansion keeps only the result, name and parameters. For example, X(code, FicDelete, 6,
// int32_t, (HostWord object), (object)) becomes typedef int32_t(*FicDeleteProc)(HostWord object);,
// and the GetDSPManager entry gives typedef IHostUnknown*(*GetDSPManagerProc)();. All three lists
// share one namespace. A name repeated with a different signature would fail to compile as a
// conflicting typedef, while an identical repeat is allowed in C++. The helper macro is undefined
// right after, leaving its name free for other expansions.
QUARN_DAE_FUNCTIONS(QUARN_HOST_FUNCTION_TYPE)
QUARN_DSI_FUNCTIONS(QUARN_HOST_FUNCTION_TYPE)
QUARN_DSPMGR_FUNCTIONS(QUARN_HOST_FUNCTION_TYPE)
#undef QUARN_HOST_FUNCTION_TYPE
