#include "Quarn/Audio/DSP/AudioStreams.h"

// Only the stereo wrapper uses this class; it is compiled on its own so that a bundle without the
// wrapper links none of it.

namespace Quarn {
namespace Audio {
namespace DSP {

CAudioStreamToStreams::CAudioStreamToStreams(IAudioStream* stream, bool owned)
    : stream(stream), owned(owned), count(stream != nullptr ? 1 : 0)
{}

CAudioStreamToStreams::~CAudioStreamToStreams()
{
    if (owned)
        delete stream;
    stream = nullptr;
}

int CAudioStreamToStreams::GetCount() const
{
    return count;
}

const IAudioStream& CAudioStreamToStreams::Get(int) const
{
    return *stream;
}

IAudioStream& CAudioStreamToStreams::Get(int)
{
    return *stream;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
