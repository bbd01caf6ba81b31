#pragma once

// The three geometry types are declared together: a point tests itself against a rectangle.
#include "Quarn/Core/2DGeometry.h"
