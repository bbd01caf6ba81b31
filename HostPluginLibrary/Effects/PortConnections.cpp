/*
 * Provides free helpers over an effect process's per-direction connection arrays. Each helper
 * takes the array and its count, checks the 1-based port, and reads or writes slot port - 1.
 * Connecting input and output ports shares one routine that differs only in the code returned for
 * an occupied port. The stream format helpers fill in, and accept, one fixed format.
 */
#include "HostPluginLibrary/Effects/PortConnections.h"

namespace {

bool InRange(int32_t index, const HostWord* connections, int32_t count)
{
    // A null array counts as out of range, whatever the index.
    return connections && index >= 1 && index <= count;
}

int32_t ConnectPort(int32_t index, HostWord connection, HostWord* connections, int32_t count, int32_t refusal)
{
    if (!InRange(index, connections, count))
    {
        return kHostPortOutOfRange;
    }
    // Only a non-zero connection onto an occupied port is refused. Zero clears any port in range,
    // and a non-zero value fills a free one.
    if (connections[index - 1] != 0 && connection != 0)
    {
        return refusal;
    }
    connections[index - 1] = connection;
    return 0;
}

}  // namespace

void ClearConnections(HostWord* inputs, HostWord* outputs, int32_t inputCount, int32_t outputCount)
{
    for (int32_t i = 0; inputs && i < inputCount; ++i)
    {
        inputs[i] = 0;
    }
    for (int32_t i = 0; outputs && i < outputCount; ++i)
    {
        outputs[i] = 0;
    }
}

int32_t GetDefaultStreamFormat(int16_t, int16_t, SHostStreamFormat* out)
{
    if (out)
    {
        // The fixed format is 1, 2, 1 at 44100, whatever the two stream arguments are.
        out->fA = 1;
        out->fB = 2;
        out->fC = 1;
        out->fSampleRate = 44100.0f;
    }
    return 0;
}

int32_t CheckStreamFormat(int16_t, int16_t, const SHostStreamFormat* format)
{
    // Any non-zero sample rate is accepted with the three fixed fields. For example, 48000
    // matches, while 0, or fB set to 1, answers kHostStreamFormatMismatch.
    bool matches = format && format->fA == 1 && format->fB == 2 && format->fC == 1 && format->fSampleRate != 0.0f;
    return matches ? 0 : kHostStreamFormatMismatch;
}

int32_t IsPortFree(int32_t index, uint8_t* out, const HostWord* connections, int32_t count)
{
    if (out)
    {
        *out = InRange(index, connections, count) && connections[index - 1] == 0 ? 1 : 0;
    }
    return 0;
}

int32_t IsPortConnected(int32_t index, uint8_t* out, const HostWord* connections, int32_t count)
{
    if (!InRange(index, connections, count))
    {
        return kHostPortOutOfRange;
    }
    if (out)
    {
        *out = connections[index - 1] != 0 ? 1 : 0;
    }
    return 0;
}

int32_t DisconnectPort(int32_t index, HostWord* connections, int32_t count)
{
    if (!InRange(index, connections, count))
    {
        return kHostPortOutOfRange;
    }
    // Disconnecting a free port is an error rather than a no-op.
    if (connections[index - 1] == 0)
    {
        return kHostPortNotConnected;
    }
    connections[index - 1] = 0;
    return 0;
}

int32_t ConnectInputPort(int32_t index, HostWord connection, HostWord* connections, int32_t count)
{
    return ConnectPort(index, connection, connections, count, kHostInputAlreadyConnected);
}

int32_t ConnectOutputPort(int32_t index, HostWord connection, HostWord* connections, int32_t count)
{
    return ConnectPort(index, connection, connections, count, kHostOutputAlreadyConnected);
}
