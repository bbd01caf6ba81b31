/*
 * Builds the gain-to-dB table once, on the first call, and returns that one instance from then on.
 */
#include "Quarn/Audio/DSP/Algorithm/GainTodBTable.h"

#include "Quarn/Math/FunctionsLibrary.h"

namespace Quarn {
namespace Audio {
namespace DSP {
namespace Algorithm {

const CFloatLookupTable& GetGainTodBTable()
{
    using Math::FunctionsLibrary::FromdB;
    // Gains outside this range read as the value at the nearer end.
    static const CFloatLookupTable table(2048, &Math::FunctionsLibrary::TodB, FromdB(-60.0f), FromdB(0.0f));
    return table;
}

}  // namespace Algorithm
}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
