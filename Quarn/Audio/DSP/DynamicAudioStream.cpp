/*
 * Owns a heap buffer of float samples with unit stride, sized through the framework's step growth
 * strategy. Assign copies another stream's count and samples and reallocates only when the
 * strategy picks a different capacity. SetSampleCount resizes in place before a block and
 * reallocates only to grow, keeping the samples that fit. The destructor frees the buffer.
 */
#include "Quarn/Audio/DSP/DynamicAudioStream.h"

#include <cstring>

#include "Quarn/Core/DynamicVector.h"

namespace Quarn {
namespace Audio {
namespace DSP {

CDynamicAudioStream::CDynamicAudioStream() : data(nullptr), count(0), capacity(0) {}

CDynamicAudioStream::CDynamicAudioStream(const CDynamicAudioStream& source)
    : IAudioStream(), data(nullptr), count(0), capacity(0)
{
    Assign(source);
}

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& source)
{
    Assign(source);
    return *this;
}

CDynamicAudioStream::~CDynamicAudioStream()
{
    delete[] data;
    data = nullptr;
    count = 0;
    capacity = 0;
}

const float* CDynamicAudioStream::GetConstSamples() const
{
    return data;
}

float* CDynamicAudioStream::GetSamples()
{
    return data;
}

int CDynamicAudioStream::GetSampleCount() const
{
    return count;
}

int CDynamicAudioStream::GetStride() const
{
    return 1;
}

void CDynamicAudioStream::Assign(const CDynamicAudioStream& source)
{
    if (this == &source)
        return;
    const int newCount = source.count;
    // The strategy gets the current capacity and the needed count; an equal result reuses the
    // buffer as it is.
    const int newCapacity = Core::CStepGrowthStrategy().GetNewCapacity(capacity, newCount);
    if (newCapacity != capacity)
    {
        // The old samples are overwritten by the copy, so they are not kept.
        delete[] data;
        // New buffers are zero-filled; a capacity of 0 means no buffer at all.
        data = newCapacity > 0 ? new float[newCapacity]() : nullptr;
        capacity = newCapacity;
    }
    count = newCount;
    if (data != nullptr && source.data != nullptr && count > 0)
        std::memcpy(data, source.data, sizeof(float) * static_cast<size_t>(count));
}

void CDynamicAudioStream::SetSampleCount(int sampleCount)
{
    if (sampleCount < 0)
        sampleCount = 0;
    // Shrinking only lowers the count; the buffer and the samples past the new count stay.
    if (sampleCount > capacity)
    {
        const int newCapacity = Core::CStepGrowthStrategy().GetNewCapacity(capacity, sampleCount);
        float* newData = new float[newCapacity]();
        const int kept = count < newCapacity ? count : newCapacity;
        if (data != nullptr && kept > 0)
            std::memcpy(newData, data, sizeof(float) * static_cast<size_t>(kept));
        delete[] data;
        data = newData;
        capacity = newCapacity;
    }
    count = sampleCount;
}

int CDynamicAudioStream::GetCapacity() const
{
    return capacity;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
