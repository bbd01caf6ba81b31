#include "MathTestUtils.h"

namespace MathTest {
int CCountedCurve::alive = 0;
}  // namespace MathTest
