/*
 * Implements the stream record, a strided view into a float buffer that starts at an offset.
 * Copies and assignments share the source's memory with owned cleared, so the buffer is deleted
 * only by a record whose owned flag its user set.
 */
#include "Quarn/Audio/DSP/AudioStream.h"

namespace Quarn {
namespace Audio {
namespace DSP {

CAudioStream::CAudioStream() : buffer(nullptr), offset(0), size(0), stride(1), owned(false) {}

CAudioStream::CAudioStream(const CAudioStream& source)
    : IAudioStream(), buffer(source.buffer), offset(source.offset), size(source.size), stride(source.stride),
      owned(false)
{}

CAudioStream& CAudioStream::operator=(const CAudioStream& source)
{
    if (this != &source)
    {
        if (owned)
            delete[] buffer;
        buffer = source.buffer;
        offset = source.offset;
        size = source.size;
        stride = source.stride;
        owned = false;
    }
    return *this;
}

CAudioStream::~CAudioStream()
{
    if (owned)
    {
        delete[] buffer;
        buffer = nullptr;
    }
}

const float* CAudioStream::GetConstSamples() const
{
    // A null buffer gives null instead of an offset added to null.
    return buffer != nullptr ? buffer + offset : nullptr;
}

float* CAudioStream::GetSamples()
{
    return buffer != nullptr ? buffer + offset : nullptr;
}

int CAudioStream::GetSampleCount() const
{
    // Example: size 10 with stride 2 gives 5 samples, while stride 0 reports size itself.
    return stride != 0 ? size / stride : size;
}

int CAudioStream::GetStride() const
{
    return stride;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
