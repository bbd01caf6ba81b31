#pragma once

namespace Quarn {
namespace Core {

// Uniform random floats from the standard library generator (srand/rand), whose state is
// process-wide.
class CRandom
{
public:
    CRandom();

    // Reseeds the generator from the processor time used so far.
    static void SeedRandom();
    // A value in [min, max].
    static float RandomFloat(float min, float max);
};

}  // namespace Core
}  // namespace Quarn
