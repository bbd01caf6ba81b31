#pragma once

// IBinaryFunction lives beside IConstant and IFunction.
#include "Quarn/Math/Function.h"
