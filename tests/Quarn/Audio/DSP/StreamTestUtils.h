#pragma once

#include <vector>

#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/DynamicAudioStream.h"

// Stream vectors over std::vector buffers for the DSP tests.

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Testing {

// Channels of plain mono buffers seen as a stream vector.
class CTestStreams
{
public:
    CTestStreams(int channels, int samples, float value = 0.0f)
        : buffers(channels, std::vector<float>(samples, value)), records(new CAudioStream[channels]),
          streams(channels, records, true)
    {
        for (int i = 0; i < channels; ++i)
            Point(i);
    }

    IAudioStreams& Get() { return streams; }
    std::vector<float>& Channel(int i) { return buffers[i]; }
    float At(int channel, int k) const { return buffers[channel][k]; }

    void Fill(int channel, float (*f)(int))
    {
        for (size_t k = 0; k < buffers[channel].size(); ++k)
            buffers[channel][k] = f(int(k));
    }

private:
    void Point(int i)
    {
        records[i].buffer = buffers[i].empty() ? nullptr : buffers[i].data();
        records[i].offset = 0;
        records[i].size = int(buffers[i].size());
        records[i].stride = 1;
    }

    std::vector<std::vector<float>> buffers;
    CAudioStream* records;
    CAudioStreams streams;
};

}  // namespace Testing
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
