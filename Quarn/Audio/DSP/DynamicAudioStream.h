#pragma once

#include "Quarn/Audio/DSP/AudioStream.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"

// A stream that owns a growable buffer: the intermediate signals of bypass managers and of
// composite blocks. The buffer follows the step rule of the framework's vectors (step 1): it grows
// to max(n, capacity + 1), so a steady block size allocates only on the first block.

namespace Quarn {
namespace Audio {
namespace DSP {

class CDynamicAudioStream : public IAudioStream
{
public:
    CDynamicAudioStream();
    CDynamicAudioStream(const CDynamicAudioStream& source);
    CDynamicAudioStream& operator=(const CDynamicAudioStream& source);  // Assign
    ~CDynamicAudioStream() override;

    const float* GetConstSamples() const override;
    float* GetSamples() override;
    int GetSampleCount() const override;
    int GetStride() const override;  // always 1

    // Takes the source's sample count and samples. The capacity follows the step rule and may
    // shrink; a reallocation does not keep the old samples.
    void Assign(const CDynamicAudioStream& source);
    // Resizes before a block: grows the capacity when needed (keeping the samples that fit),
    // never shrinks it. Samples beyond the kept ones are undefined until written.
    void SetSampleCount(int sampleCount);

    int GetCapacity() const;

private:
    float* data;
    int count;
    int capacity;
};

// Intermediate buffers, one stream per channel, seen as a stream vector; resized with SetSize.
typedef CoreUtilities::TDynamicCollection<CDynamicAudioStream, IAudioStream> CDynamicAudioStreams;

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
