#pragma once

#include "Quarn/Audio/DSP/Algorithm/LookupTable.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

typedef Core::TLookupTable<float, Core::TLinearInterpolator<float, float>> CFloatLookupTable;

// 20 log10(g) for gains from FromdB(-60) to FromdB(0), 2048 points, shared by the blocks that
// publish a gain reduction in dB once per output update instead of taking a logarithm. Built on
// first use (blocks touch it in their constructors, away from the audio thread) and only read
// afterwards.
const CFloatLookupTable& GetGainTodBTable();

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
