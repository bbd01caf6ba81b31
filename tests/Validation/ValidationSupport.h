#pragma once

// What the validation tests share: the fixture that prepares the host environment, a signal to
// render, and the checks on rendered audio.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/Validation/BundleHost.h"

namespace Validation {

class ValidationTest : public ::testing::Test
{
protected:
    void SetUp() override { SetUpHostEnvironment(); }
    void TearDown() override { TearDownHostEnvironment(); }
};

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
