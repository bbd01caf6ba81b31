#include "Quarn/Audio/DSP/ParamsValues.h"

// Only the stereo wrapper uses this class; it is compiled on its own so that a bundle without the
// wrapper links none of it.

namespace Quarn {
namespace Audio {
namespace DSP {

CConstParamsValuesMux::CConstParamsValuesMux(const IConstParamsValues& first, const IConstParamsValues& second)
    : first(&first), second(&second)
{}

void CConstParamsValuesMux::SetSources(const IConstParamsValues& newFirst, const IConstParamsValues& newSecond)
{
    first = &newFirst;
    second = &newSecond;
}

int CConstParamsValuesMux::GetCount() const
{
    return first->GetCount() + second->GetCount();
}

float CConstParamsValuesMux::GetValue(int index) const
{
    const int firstCount = first->GetCount();
    if (index < firstCount)
        return first->GetValue(index);
    return second->GetValue(index - firstCount);
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
