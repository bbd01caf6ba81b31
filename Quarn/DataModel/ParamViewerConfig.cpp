/*
 * Converts between a parameter's value and a normalized widget position in both directions.
 * ValueToPosition normalizes the value over the cached range, linearly or logarithmically, then
 * applies the response function, reversal, snapping to the positions count, zoom and optional
 * clamping; SnappedValue runs the same steps backwards. UpdateRange rebuilds the cached range
 * whenever the description is set or fires its changed event. Setters that alter the mapping fire
 * configChanged, some after a more specific event.
 */
#include "Quarn/DataModel/ParamViewerConfig.h"

#include <cmath>

#include "Quarn/Core/Truncate.h"

namespace Quarn {
namespace DataModel {
namespace Controls {

using Objects::IConstParamInfo;

namespace {

float Apply(const Math::IFunction* function, float x)
{
    return function != nullptr ? function->GetValue(x) : x;
}

}  // namespace

CParamViewerConfig::CParamViewerConfig(const IConstParamInfo* info)
    : positionsCount(-1), reverse(false), logScale(false), paramInfo(nullptr), positionToValue(nullptr),
      valueToPosition(nullptr), zoom(1.0f), zoomPosition(0.0f), minimum(0.0f), maximum(0.0f), inverseRange(0.0f),
      inverseLogRatio(0.0f),
      // Finite from the start, so a log scale over a range that starts at 0 yields 0.
      ratio(1.0f), shift(0.0f), inverseZoom(1.0f), infoListener(this, &CParamViewerConfig::UpdateRange),
      zoomPositions(true)
{
    Math::IFunction* first = nullptr;
    Math::IFunction* second = nullptr;
    Objects::GetParamValueCurveFunctions(Objects::eParamValueCurveLinear, first, second);
    positionToValue = first;
    valueToPosition = second;
    // Registers infoListener on the description and fills the cached range and positions count.
    SetParamInfo(info);
}

CParamViewerConfig::~CParamViewerConfig()
{
    if (paramInfo != nullptr)
        paramInfo->GetChangedEvent().RemoveListener(&infoListener);
}

void CParamViewerConfig::SetReverse(bool value)
{
    if (value == reverse)
        return;
    reverse = value;
    reverseChanged.Notify();
    configChanged.Notify();
}

bool CParamViewerConfig::IsReverse() const
{
    return reverse;
}

Core::IEventProvider& CParamViewerConfig::GetReverseChangedEvent() const
{
    return reverseChanged;
}

const IConstParamInfo* CParamViewerConfig::GetParamInfo() const
{
    return paramInfo;
}

void CParamViewerConfig::SetResponseCurve(Objects::EParamValueCurve curve)
{
    Math::IFunction* first = nullptr;
    Math::IFunction* second = nullptr;
    Objects::GetParamValueCurveFunctions(curve, first, second);
    positionToValue = first;
    valueToPosition = second;
    configChanged.Notify();
}

void CParamViewerConfig::SetResponseFunctions(const Math::IFunction* newPositionToValue,
                                              const Math::IFunction* newValueToPosition)
{
    positionToValue = newPositionToValue;
    valueToPosition = newValueToPosition;
    configChanged.Notify();
}

void CParamViewerConfig::SetLogScale(bool value)
{
    if (value == logScale)
        return;
    logScale = value;
    configChanged.Notify();
}

void CParamViewerConfig::SetZoom(float value)
{
    // Compared with the stored, already raised zoom: asking for less than 1 at zoom 1 still
    // fires. An infinite zoom would make the shift 0 x infinity, and every position NaN.
    if (value == zoom || !std::isfinite(value))
        return;
    // With zoom 2 and zoom position 0.5 the shift is 0.5, so normalized 0.25 maps to 0 and 0.75 to
    // 1: the middle half fills the widget.
    zoom = value < 1.0f ? 1.0f : value;
    shift = (zoom - 1.0f) * zoomPosition;
    inverseZoom = 1.0f / zoom;
    zoomChanged.Notify();
    configChanged.Notify();
}

float CParamViewerConfig::GetZoom() const
{
    return zoom;
}

void CParamViewerConfig::SetZoomPosition(float value)
{
    // An infinite zoom position would shift every position out of reach, or make it NaN.
    if (value == zoomPosition || !std::isfinite(value))
        return;
    zoomPosition = value;
    // At zoom 1 the shift stays 0, so a new zoom position moves nothing until the zoom rises.
    shift = value * (zoom - 1.0f);
    zoomPositionChanged.Notify();
    configChanged.Notify();
}

float CParamViewerConfig::GetZoomPosition() const
{
    return zoomPosition;
}

void CParamViewerConfig::SetZoomPositions(bool value)
{
    if (value == zoomPositions)
        return;
    zoomPositions = value;
    configChanged.Notify();
}

bool CParamViewerConfig::GetZoomPositions() const
{
    return zoomPositions;
}

void CParamViewerConfig::SetPositionsCount(int count)
{
    // The event depends on the count as ApplyPositionsCount left it: asking for 10 on an integer
    // parameter 0..4 stores 5, and if 5 was stored already nothing fires.
    const int old = positionsCount;
    ApplyPositionsCount(count);
    if (positionsCount != old)
        configChanged.Notify();
}

int CParamViewerConfig::GetPositionsCount() const
{
    // A continuous parameter stays continuous whatever the zoom.
    if (zoomPositions || positionsCount < 0)
        return positionsCount;
    // When positions are not zoomed, the steps grow with the zoom: 5 positions at zoom 2 give 4 x
    // 2 + 1 = 9.
    return Core::TruncateToInt(static_cast<float>(positionsCount - 1) * zoom + 1.0f);
}

float CParamViewerConfig::GetVisiblePositionsCount() const
{
    if (positionsCount < 0)
        return -1.0f;
    // Positions that fit in the zoomed window: 5 at zoom 2 show 4 x 0.5 + 1 = 3, while a count
    // grown to 9 at zoom 2 shows 5 again.
    return static_cast<float>(GetPositionsCount() - 1) * inverseZoom + 1.0f;
}

void CParamViewerConfig::ResetPositionsCount()
{
    SetPositionsCount(GetInfoPositionsCount());
}

float CParamViewerConfig::GetDefaultPosition(bool clamp) const
{
    return ValueToPosition(paramInfo != nullptr ? paramInfo->GetDefault() : 0.0f, clamp);
}

float CParamViewerConfig::GetStartPosition(bool clamp) const
{
    if (paramInfo == nullptr)
        return ValueToPosition(0.0f, clamp);
    // Reversal swaps the ends here and flips them back inside ValueToPosition, so at zoom 1, with
    // a response that keeps 0 at 0, the start position is 0 either way.
    return ValueToPosition(reverse ? paramInfo->GetMax() : paramInfo->GetMin(), clamp);
}

float CParamViewerConfig::GetEndPosition(bool clamp) const
{
    if (paramInfo == nullptr)
        return ValueToPosition(0.0f, clamp);
    return ValueToPosition(reverse ? paramInfo->GetMin() : paramInfo->GetMax(), clamp);
}

float CParamViewerConfig::ValueToPosition(float value, bool clamp) const
{
    float normalized;
    // On a log scale 10..1000 the value 100 gives ln 10 / ln 100 = 0.5. A minimum of 0, or a zero
    // linear range (inverseRange 0), normalizes every value to 0.
    if (logScale)
        normalized = minimum == 0.0f ? 0.0f : logf(value / minimum) * inverseLogRatio;
    else
        normalized = (value - minimum) * inverseRange;

    float position = Apply(valueToPosition, normalized);
    if (reverse)
        position = 1.0f - position;

    if (positionsCount != -1)
    {
        const int count = GetPositionsCount();
        // Rounds to the nearest step: with 5 positions, 0.6 gives trunc(2.4 + 0.5) = 2 steps,
        // position 0.5. A single position has no steps to divide by and lands on 0.
        const double steps = std::trunc(static_cast<double>(static_cast<float>(count - 1) * position) + 0.5);
        if (count - 1 > 0)
            position = static_cast<float>(steps) / static_cast<float>(count - 1);
        else
            position = static_cast<float>(steps);
    }

    position = position * zoom - shift;

    if (clamp)
    {
        // Tested as at least 1 first, then as not above 0, so +infinity lands on 1 and NaN on 0.
        if (position >= 1.0f)
            position = 1.0f;
        else if (!(position > 0.0f))
            position = 0.0f;
    }
    return position;
}

float CParamViewerConfig::PositionToValue(float position) const
{
    // Rounding toward the nearest integer from below 0.5 gives -0: zero has one sign here, so
    // that no text or comparison downstream tells the two apart.
    const float value = SnappedValue(position);
    return value == 0.0f ? 0.0f : value;
}

float CParamViewerConfig::SnappedValue(float position) const
{
    // Undoes the zoom of ValueToPosition: at zoom 2 and shift 0.5, position 0 goes back to 0.25.
    float q = (position + shift) * inverseZoom;

    const int count = GetPositionsCount();
    if (count > 1)
        q = static_cast<float>(std::trunc(static_cast<double>(q * static_cast<float>(count - 1)) + 0.5)) /
            static_cast<float>(count - 1);
    else if (count == 1)
        q = 0.0f;

    // Reversal is undone before the response function, the reverse of ValueToPosition's order.
    const float g = reverse ? Apply(positionToValue, 1.0f - q) : Apply(positionToValue, q);

    float value;
    // On a log scale 10..1000, g 0.5 gives 100^0.5 x 10 = 100; with minimum 0 every value is 0.
    if (logScale)
        value = powf(ratio, g) * minimum;
    else
        value = (maximum - minimum) * g + minimum;

    if (paramInfo == nullptr)
        return value;
    switch (paramInfo->GetType())
    {
    case Objects::eParamTypeFloat: return value;
    case Objects::eParamTypeBoolean:
    case Objects::eParamTypeTrigger:
    {
        const float min = paramInfo->GetMin();
        const float max = paramInfo->GetMax();
        // The threshold is half the width max - min, which for 0..1 is 0.5.
        return value > (max - min) * 0.5f ? max : min;
    }
    default:
        // Nearest integer, halves away from zero.
        if (value > 0.0f)
            return static_cast<float>(std::trunc(static_cast<double>(value) + 0.5));
        // For -0.3 this is trunc(-0.8), a negative zero that PositionToValue turns into 0.
        return static_cast<float>(std::trunc(static_cast<double>(value) - 0.5));
    }
}

Core::IEventProvider& CParamViewerConfig::GetConfigChangedEvent() const
{
    return configChanged;
}

Core::IEventProvider& CParamViewerConfig::GetZoomChangedEvent() const
{
    return zoomChanged;
}

Core::IEventProvider& CParamViewerConfig::GetZoomPositionChangedEvent() const
{
    return zoomPositionChanged;
}

Core::IEventProvider& CParamViewerConfig::GetParamInfoChangedEvent() const
{
    return paramInfoChanged;
}

void CParamViewerConfig::ApplyPositionsCount(int count)
{
    // An integer, boolean or trigger parameter never has more positions than values and never
    // becomes continuous.
    if (paramInfo != nullptr && paramInfo->GetType() != Objects::eParamTypeFloat)
    {
        const int limit = GetInfoPositionsCount();
        // For an integer parameter 0..4 the limit is 5, so -1 and 9 both become 5.
        if (count > limit || count < 0)
            count = limit;
    }
    if (count == positionsCount)
        return;
    positionsCount = count;
    if (positionsCount == 0)
        positionsCount = 1;
    else if (positionsCount < 0)
        positionsCount = -1;
}

void CParamViewerConfig::SetParamInfo(const IConstParamInfo* info)
{
    if (paramInfo != nullptr)
        paramInfo->GetChangedEvent().RemoveListener(&infoListener);
    paramInfo = info;
    if (paramInfo != nullptr)
        paramInfo->GetChangedEvent().AddListener(&infoListener);
    // UpdateRange fires configChanged before paramInfoChanged, so configuration listeners see the
    // new range first.
    UpdateRange();
    paramInfoChanged.Notify();
}

void CParamViewerConfig::UpdateRange()
{
    const int infoCount = GetInfoPositionsCount();
    const int current = positionsCount;
    int applied = current;
    // A continuous count adopts the kind's count, and a count above the kind's shrinks to it; a
    // smaller count is kept. A float description, whose kind count is -1, keeps any discrete
    // count.
    if (current == -1 || (infoCount != -1 && infoCount < current))
        applied = infoCount;
    ApplyPositionsCount(applied);

    minimum = paramInfo != nullptr ? paramInfo->GetMin() : 0.0f;
    maximum = paramInfo != nullptr ? paramInfo->GetMax() : 0.0f;
    inverseRange = 0.0f;
    inverseLogRatio = 0.0f;
    if (maximum - minimum != 0.0f)
        inverseRange = 1.0f / (maximum - minimum);
    // With minimum 0 the ratio keeps its earlier value and inverseLogRatio stays 0; equal ends
    // also leave it 0.
    if (minimum != 0.0f)
    {
        ratio = maximum / minimum;
        if (ratio != 1.0f)
            inverseLogRatio = 1.0f / logf(ratio);
    }
    configChanged.Notify();
}

int CParamViewerConfig::GetInfoPositionsCount() const
{
    if (paramInfo == nullptr)
        return -1;
    switch (paramInfo->GetType())
    {
    case Objects::eParamTypeFloat: return -1;
    // Counts both ends: 0..4 or -2..2 give 5.
    case Objects::eParamTypeInteger: return Core::TruncateToInt(paramInfo->GetMax() + 1.0f - paramInfo->GetMin());
    case Objects::eParamTypeBoolean:
    case Objects::eParamTypeTrigger: return 2;
    default: return -1;
    }
}

}  // namespace Controls
}  // namespace DataModel
}  // namespace Quarn
