// The bundles carry the editor, whose text drawing starts fontconfig in the host process.
#include "LeakSuppressions.h"
