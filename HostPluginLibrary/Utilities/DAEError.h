#pragma once

#include <cstdint>

#include "HostPluginLibrary/Utilities/GenFuncRetLong.h"

// The host's error codes that this library produces. The host reads them as 16-bit results.
enum EHostError : int32_t
{
    kHostNoEffectTypeAtIndex = -77,
    kHostDSPStateTooSmall = -108,
    kHostFunctionNotResolved = -2802,
    kHostFrameworkNotBound = -2812,
    kHostNotSupported = -7000,
    kHostNoGroupCreated = -7003,
    kHostNoGroup = -7026,
    kHostDSPTypeIncomplete = -7027,
    kHostNullObject = -7053,
    kHostSpecNotAccepted = -7055,
    kHostNoCriticalSectionSupport = -7060,
    kHostDSPCardObjectError = -7061,
    kHostCriticalSectionFailed = -7075,
    kHostNoDSPChip = -7077,
    kHostNoDSPManager = -7080,
    kHostNoMIDIConnectionData = -7082,
    kHostInputAlreadyConnected = -7100,
    kHostOutputAlreadyConnected = -7101,
    kHostUnreachableGroupDefault = -7102,
    kHostIndexOutOfRange = -7103,
    kHostStreamFormatMismatch = -7104,
    kHostPortOutOfRange = -7106,
    kHostPortNotConnected = -7107,
    kHostNoStemFormats = -7110,
    kHostUnknownTypeCode = -7125,
    kHostUnknownProcessID = -7126,
    kHostDSPEntryInError = -7150,
    kHostInputCountRefused = -7152,
    kHostOutputCountRefused = -7153,
    kHostChunkNotSupported = -7157,
    kHostNoCallback = -7175,
    kHostCallbackMemory = -7176,
    kHostNoDSPAttached = -7201,
    kHostDSPWaitTimedOut = -7218,
    kHostControlIndexOutOfRange = -7300,
    kHostUnsupportedProcessQuery = -7304,
    kHostConditionFailed = -7400,
    kHostUnexpectedException = -7401,
    kHostDSPMessageRefused = -7433,
    kHostOutOfMemory = -9006,
    kHostNotAvailable = -9007,
    kHostNullOutput = -9013,
    kHostAdaptorOutOfRange = -9060,
    kHostFrameworkFileNotFound = -9064,
    kHostFrameworkNotLoadable = -9065,
    kHostMIDINodeNotAvailable = -9145
};

// The library's exception: inside the library a failure travels as a CDAEError carrying its host
// code; the selector entries turn it back into that code. Thrown by value, caught by reference.
class CDAEError
{
public:
    explicit CDAEError(int32_t code) : code(code) {}
    virtual ~CDAEError() {}

    int32_t code;
};

void ThrowIfFalse(bool condition);      // -7400
void ThrowIfNull(const void* pointer);  // -7053
void ThrowIfError(int16_t result);      // the result itself when it is not 0

// Runs the call object and answers its result; no exception leaves: a CDAEError gives its code,
// the standard allocation failure -9006, anything else -7401.
int32_t CallGroupFunctorSafely(SGenFuncRetLong& functor);
