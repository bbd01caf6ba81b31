#include "Quarn/Controls/ParamKnobGraphics.h"

#include <cmath>

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

int GetFilmStripFrame(float position, int framesCount)
{
    const float last = static_cast<float>(framesCount - 1);
    if (!(last > 0.0f) || !std::isfinite(position))
        return 0;
    // Kept inside the strip before the conversion, so that no position can overflow it.
    const float frame = std::trunc(position * last + 0.5f);
    if (frame <= 0.0f)
        return 0;
    return frame >= last ? framesCount - 1 : static_cast<int>(frame);
}

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
