#pragma once

#include <string>

#include "Quarn/Containers/Vector.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"

namespace Quarn {
namespace Audio {
namespace DSP {

// The descriptions a mono filter publishes once, published per channel for a stereo filter: every
// duplicated mono description occurs first as a left-channel copy named with " (L)", then, in the
// same order, as a right-channel copy named with " (R)". Built in the same left-then-right order
// as the value views over the two channels, so that stereo index k is the left channel's item k
// and index n + k the right channel's item k.
//
// Info is the description class (CParamInfo, CStringInfo, CCurveInfo, CSurfaceInfo), IInfo its
// read-only interface. The copies are owned and filled once: a later change to a mono description
// does not reach them.
template <class Info, class IInfo, class VI = Containers::IVector<IInfo>>
class TMonoToStereoInfo : public CoreUtilities::TDynamicCollection<Info, IInfo, VI>
{
public:
    typedef CoreUtilities::TDynamicCollection<Info, IInfo, VI> CCollection;

    // Descriptions firstDuplicated .. lastDuplicated (-1: the last one) are duplicated; those
    // before and after are copied once, unchanged. Indices outside the collection are clamped.
    explicit TMonoToStereoInfo(const Containers::IConstVector<IInfo>& monoInfos, int firstDuplicated = 0,
                               int lastDuplicated = -1)
        : CCollection(), firstDuplicated(firstDuplicated), lastDuplicated(lastDuplicated)
    {
        Build(monoInfos);
    }

    ~TMonoToStereoInfo() override {}

private:
    void Build(const Containers::IConstVector<IInfo>& monoInfos)
    {
        const int count = monoInfos.GetCount() > 0 ? monoInfos.GetCount() : 0;
        int first = firstDuplicated;
        int last = lastDuplicated == -1 ? count - 1 : lastDuplicated;
        // A range that does not fit the mono collection would index past it.
        if (first < 0)
            first = 0;
        if (first > count)
            first = count;
        if (last > count - 1)
            last = count - 1;
        if (last < first - 1)
            last = first - 1;

        this->SetSize(count + (last - first + 1), true);
        for (int i = 0; i < first; ++i)
            this->GetElement(i) = monoInfos.Get(i);
        int k = first;
        for (int i = first; i <= last; ++i)
            SetSuffixedCopy(k++, monoInfos.Get(i), " (L)");
        for (int i = first; i <= last; ++i)
            SetSuffixedCopy(k++, monoInfos.Get(i), " (R)");
        for (int i = last + 1; i < count; ++i)
            this->GetElement(k++) = monoInfos.Get(i);
    }

    // Only the description's own name changes: axes, units, comments and texts keep their mono
    // wording.
    void SetSuffixedCopy(int index, const IInfo& monoInfo, const char* suffix)
    {
        const char* monoName = monoInfo.GetName();
        const std::string name = std::string(monoName != nullptr ? monoName : "") + suffix;
        Info copy(monoInfo);
        copy.SetName(name.c_str());
        this->GetElement(index) = copy;
    }

    int firstDuplicated;
    int lastDuplicated;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
