#pragma once

#include "Quarn/Audio/DSP/Filters/BiquadFilter.h"
#include "Quarn/Audio/DSP/Filters/BiquadParams.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Filters {

// What the pass, shelf and peak filters share: the three ramp records of their parameter record
// TParams (see CBiquadFilter::ProcessRampedBlock), copying them, cloning, taking a set of values
// and the ramped block. TFilter supplies its descriptions and `void Design(const TParams&)`,
// which computes the coefficients through SetCoefficients.
template <class TFilter, class TParams>
class TBiquadDesignFilter : public CBiquadFilter
{
public:
    IFilter* Clone() const override { return new TFilter(static_cast<const TFilter&>(*this)); }

    // Ignored while the sample rate is 0 and unless every parameter has a value.
    void SetInputParamValues(const IConstParamsValues& values) override
    {
        if (!HasSampleRate() || values.GetCount() < TParams::kValueCount)
            return;
        params[0].Convert(values, biquad.invSampleRate);
        static_cast<TFilter*>(this)->Design(params[0]);
    }

protected:
    TBiquadDesignFilter() : params()
    {
        // The shared process description, which tail processing and bypass managers read, is
        // built here rather than on the audio thread.
        CBiquadFilter::GetProcessInfo();
    }
    TBiquadDesignFilter(const TBiquadDesignFilter& source) : IFilter(), CBiquadFilter(source) { CopyParams(source); }
    TBiquadDesignFilter& operator=(const TBiquadDesignFilter& source)
    {
        if (this != &source)
        {
            CBiquadFilter::operator=(source);
            CopyParams(source);
        }
        return *this;
    }

    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                      const IParamsVariations* variations) override
    {
        // Like the values themselves, a ramp designs nothing before the rate is known: the
        // current record has never been set then, and the filter stays silent.
        ProcessRampedBlock(inputs, outputs, sampleCount, variations, 0, params, [this](const TParams& values) {
            if (HasSampleRate())
                static_cast<TFilter*>(this)->Design(values);
        });
    }

    // Current values, per-sample increments and their per-sample increments.
    TParams params[3];

private:
    void CopyParams(const TBiquadDesignFilter& source)
    {
        for (int i = 0; i < 3; ++i)
            params[i] = source.params[i];
    }
};

}  // namespace Filters
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
