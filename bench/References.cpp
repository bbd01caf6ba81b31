#include "bench/References.h"

#include "bench/EqualizerSettings.h"

namespace QuarnBench {

namespace {

// A plain section: no flushing, no checks.
inline float RefStep(CRefSection& s, float sample)
{
    const double x = sample;
    const double y = s.b0 * x + s.b1 * s.x1 + s.b2 * s.x2 + s.a1 * s.y1 + s.a2 * s.y2;
    s.x2 = s.x1;
    s.x1 = x;
    s.y2 = s.y1;
    s.y1 = y;
    return float(y);
}

}  // namespace

std::vector<CRefSection> RefSections()
{
    std::vector<CRefSection> sections;
    for (const CSectionCoefficients& c : StaticSections())
        sections.push_back(CRefSection{c.b0, c.b1, c.b2, c.a1, c.a2, 0.0, 0.0, 0.0, 0.0});
    return sections;
}

// Each section over the whole block, one after the other.
void RefSequential(std::vector<CRefSection>& sections, const float* in, float* out, int n)
{
    const float* source = in;
    for (CRefSection& s : sections)
    {
        for (int i = 0; i < n; ++i)
            out[i] = RefStep(s, source[i]);
        source = out;
    }
}

// Every sample through all sections before the next sample.
void RefInterleaved(std::vector<CRefSection>& sections, const float* in, float* out, int n)
{
    CRefSection* s = sections.data();
    const int count = int(sections.size());
    for (int i = 0; i < n; ++i)
    {
        float v = in[i];
        for (int k = 0; k < count; ++k)
            v = RefStep(s[k], v);
        out[i] = v;
    }
}

// Every section on its own sample at once: in step t section k processes sample t - k, so the
// sections of one step do not wait for each other (what an out-of-order core can overlap).
void RefSkewed(std::vector<CRefSection>& sections, const float* in, float* out, int n)
{
    CRefSection* s = sections.data();
    const int count = int(sections.size());
    float carry[16];
    for (int t = 0; t < n + count - 1; ++t)
    {
        const int first = t - n + 1 > 0 ? t - n + 1 : 0;  // lowest section with a sample left
        const int last = t < count - 1 ? t : count - 1;   // highest section already reached
        if (last == count - 1)
            out[t - count + 1] = RefStep(s[count - 1], carry[count - 2]);
        for (int k = (last == count - 1 ? count - 2 : last); k >= first && k >= 1; --k)
            carry[k] = RefStep(s[k], carry[k - 1]);
        if (first == 0)
            carry[0] = RefStep(s[0], in[t]);
    }
}

}  // namespace QuarnBench
