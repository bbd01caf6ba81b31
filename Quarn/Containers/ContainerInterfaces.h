#pragma once

// Every container interface in one include.
#include "Quarn/Containers/Count.h"
#include "Quarn/Containers/ValueIterator.h"
#include "Quarn/Containers/ValueVector.h"
#include "Quarn/Containers/Vector.h"
