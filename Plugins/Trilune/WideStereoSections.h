#pragma once

#include "Quarn/Audio/DSP/Filters/BiquadFilter.h"

namespace PluginsFilters {

// The stereo equalizer's steady sections in four lanes of double precision where the processor
// has AVX2: two sections of both channels in one register, so that a step of the skewed chain
// (section k on sample t - k) takes half the operations of two lanes. Every lane computes what
// CBiquadFilter::ProcessSample computes, with the same operations in the same order and no fused
// multiply-add, so the output is that of the two-lane kernel to the bit; a step whose result is
// not a normal single in some lane runs that pair of sections through ProcessSample itself.
//
// Whether this processor can run it (checked once).
bool HasWideStereoSections();
// Runs count sections of each channel (left[k], right[k], in chain order) over the samples, in
// place. False, with nothing touched, without AVX2 or with fewer samples than sections.
bool RunWideStereoSections(Quarn::Audio::DSP::Filters::CBiquadRecord* const* left,
                           Quarn::Audio::DSP::Filters::CBiquadRecord* const* right, int count, float* leftSamples,
                           float* rightSamples, int sampleCount);

}  // namespace PluginsFilters
