#pragma once

// What the validation tests share: the fixture that prepares the host environment, a signal to
// render, and the checks on rendered audio.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/Host/TestHostInstance.h"

namespace Validation {

// The bundles under test, by file name without the extension.
extern const char* const kStereoBundle;
extern const char* const kMonoBundle;
std::string BundlePath(const char* bundle);

// A bundle under test, by name.
class CBundle : public Platform::CTestHostBundle
{
public:
    explicit CBundle(const char* bundle) : CTestHostBundle(BundlePath(bundle)) {}
};
typedef Platform::CTestHostInstance CInstance;

// Planar channel buffers of one length.
struct SChannels
{
    SChannels(int channels, int frames, float value = 0.0f);
    SChannels(SChannels&&) = default;
    SChannels& operator=(SChannels&&) = default;
    SChannels(const SChannels&) = delete;
    SChannels& operator=(const SChannels&) = delete;
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
    float* const* Get() { return pointers.data(); }
};

// Each test keeps the instances' per-user settings in a fresh folder of its own, the stand-in
// engine frameworks registered, and a host that takes any block length.
void SetUpHostEnvironment();
void TearDownHostEnvironment();

class ValidationTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpHostEnvironment(); }
    void TearDown() override { TearDownHostEnvironment(); }
};

// Every chunk the instance announces and fills, by id. The instance fills at least one.
typedef std::map<uint32_t, std::vector<uint8_t>> CState;
CState SaveState(const CInstance& instance);

// Deterministic noise at about -12 dBFS peak, different in every channel.
void FillNoise(SChannels& channels, uint32_t seed = 1);

// Counts of what a rendered block holds that it must not.
struct SAudioFaults
{
    int nonFinite = 0;  // NaN or infinite samples
    int denormal = 0;   // subnormal samples
};
SAudioFaults Inspect(const SChannels& channels, int frames);
// Largest magnitude of the first frames of every channel.
float Peak(const SChannels& channels, int frames);

// Renders blocks of the given size until frames samples are done, noise in; false when a block
// was not rendered.
bool RenderNoise(CInstance& instance, int frames, int block, SChannels& output, uint32_t seed = 1);

// A value of a host control from a fraction of its range (0 the start, 1 the end).
int32_t ControlFromFraction(double fraction);

}  // namespace Validation
