#include "Quarn/Core/Random.h"

#include <cstdlib>
#include <ctime>

namespace Quarn {
namespace Core {

CRandom::CRandom()
{
    SeedRandom();
}

void CRandom::SeedRandom()
{
    srand(static_cast<unsigned>(clock()));
    // clock() varies little between runs; reseeding from the first output and skipping a
    // few values spreads nearby seeds apart.
    srand(static_cast<unsigned>(rand()));
    const int skip = rand() % 10;
    for (int i = 0; i < skip; ++i)
        rand();
}

float CRandom::RandomFloat(float min, float max)
{
    // 2^-31 scales rand() (at most 2^31 - 1) onto [0, 1].
    const float scale = (max - min) * (1.0f / 2147483648.0f);
    return scale * static_cast<float>(rand()) + min;
}

}  // namespace Core
}  // namespace Quarn
