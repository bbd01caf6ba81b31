#pragma once

#include <cstdint>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "Platform/Host/HostABI.h"

// The port connections of an effect process: one array per direction, one connection value per
// port (index = port - 1, 0 = not connected). Ports are numbered from 1; a port outside 1 to the
// array's count answers -7106.

void ClearConnections(HostWord* inputs, HostWord* outputs, int32_t inputCount, int32_t outputCount);

// The stream format record: 16-bit fields at bytes 2, 4 and 6 and the sample rate (float) at
// byte 8.
struct SHostStreamFormat
{
    int16_t fReserved;
    int16_t fA;
    int16_t fB;
    int16_t fC;
    float fSampleRate;
};
int32_t GetDefaultStreamFormat(int16_t, int16_t, SHostStreamFormat* out);
int32_t CheckStreamFormat(int16_t, int16_t, const SHostStreamFormat* format);

int32_t IsPortFree(int32_t index, uint8_t* out, const HostWord* connections, int32_t count);
int32_t IsPortConnected(int32_t index, uint8_t* out, const HostWord* connections, int32_t count);
int32_t DisconnectPort(int32_t index, HostWord* connections, int32_t count);
// A null connection disconnects; a new one on a connected port answers -7100 / -7101.
int32_t ConnectInputPort(int32_t index, HostWord connection, HostWord* connections, int32_t count);
int32_t ConnectOutputPort(int32_t index, HostWord connection, HostWord* connections, int32_t count);
