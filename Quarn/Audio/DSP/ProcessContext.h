#pragma once

#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/ParamsVariations.h"

namespace Quarn {
namespace Audio {
namespace DSP {

// What one audio block hands to Process and ProcessTail, built by the caller for the block.
class CProcessContext
{
public:
    const IAudioStreams* inputs;  // may be null
    IAudioStreams* outputs;       // may be null
    int sampleCount;
    const IParamsVariations* variations;  // may be null; 0 sets means no parameter change
    int reserved;                         // 0 from every producer, passed on unchanged
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
