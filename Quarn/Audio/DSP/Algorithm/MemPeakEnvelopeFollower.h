#pragma once

#include "Quarn/Audio/DSP/Algorithm/PeakEnvelopeFollower.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

// A peak envelope follower that also remembers the largest envelope of each channel until the
// user clears it.
template <class T>
class TMemPeakEnvelopeFollower : public TPeakEnvelopeFollower<T>
{
    typedef TPeakEnvelopeFollower<T> Base;

public:
    explicit TMemPeakEnvelopeFollower(int channelCount = 1) : Base(channelCount)
    {
        maxima.SetSize(this->channelCount);
        for (int i = 0; i < this->channelCount; ++i)
            maxima[i] = 0;
    }

    void Process(const T* inputs) override
    {
        Base::Process(inputs);
        for (int i = 0; i < this->channelCount; ++i)
        {
            if (this->envelopes[i] > maxima[i])
                maxima[i] = this->envelopes[i];
        }
    }

    T GetMaximum(int channel) const { return maxima[channel]; }
    void SetMaximum(int channel, T value) { maxima[channel] = value; }

private:
    typename Base::CValues maxima;
};

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
