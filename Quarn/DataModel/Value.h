#pragma once

// Observable values belong to the foundation (drawers below the data model observe texts too);
// kept here for the includes that name this place.
#include "Quarn/Core/Value.h"
