#pragma once

// The plain references of the table: direct form I sections in double precision with single
// precision samples between sections, without flushing or checks, over the equalizer's seven
// sets of coefficients.

#include <vector>

namespace QuarnBench {

struct CRefSection
{
    double b0, b1, b2, a1, a2;
    double x1, x2, y1, y2;
};

// The seven sections of the equalizer's static settings, silent.
std::vector<CRefSection> RefSections();

// Each section over the whole block, one after the other.
void RefSequential(std::vector<CRefSection>& sections, const float* in, float* out, int n);
// Every sample through all sections before the next sample.
void RefInterleaved(std::vector<CRefSection>& sections, const float* in, float* out, int n);
// In step t section k processes sample t - k, so the sections of one step do not wait for each
// other (what an out-of-order core can overlap).
void RefSkewed(std::vector<CRefSection>& sections, const float* in, float* out, int n);

}  // namespace QuarnBench
