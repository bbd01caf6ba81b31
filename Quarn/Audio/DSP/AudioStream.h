#pragma once

// Views of audio sample buffers: sample k of a stream lies at samples[k * stride]. A stride of 1
// is a plain mono buffer, n one channel of an n-channel interleaved buffer, and 0 a single float
// read for every sample (silence, a dummy sink).

namespace Quarn {
namespace Audio {
namespace DSP {

class IAudioStream
{
public:
    virtual const float* GetConstSamples() const = 0;
    // Null for a stream that cannot be written.
    virtual float* GetSamples() = 0;
    virtual int GetSampleCount() const = 0;
    virtual int GetStride() const = 0;
    virtual ~IAudioStream() {}
};

// A plain record over memory its user describes field by field.
class CAudioStream : public IAudioStream
{
public:
    CAudioStream();
    // A copy is a second view of the same memory and never owns it, so that the buffer is
    // freed once.
    CAudioStream(const CAudioStream& source);
    CAudioStream& operator=(const CAudioStream& source);
    ~CAudioStream() override;

    const float* GetConstSamples() const override;
    float* GetSamples() override;
    // size / stride, or size for a stride of 0.
    int GetSampleCount() const override;
    int GetStride() const override;

    float* buffer;
    int offset;  // in floats; the first sample is buffer + offset
    int size;    // floats spanned
    int stride;
    bool owned;  // destroying the record frees buffer as an array
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
