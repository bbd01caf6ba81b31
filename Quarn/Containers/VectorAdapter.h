#pragma once

#include "Quarn/Containers/Vector.h"

namespace Quarn {
namespace Containers {

// A read-only view of a run of another vector's items, seen through a base interface
// ConstI of their interface I (a writable parameter seen as a read-only one). The source is
// not owned and must outlive the view; a null source is an empty view.
template <class I, class ConstI = I>
class TConstVectorAdapter : public virtual IConstVector<ConstI>
{
public:
    // count -1: every item of the source from start on, as many as it has at each call.
    explicit TConstVectorAdapter(const IConstVector<I>* source, int start = 0, int count = -1)
        : source(source), start(start < 0 ? 0 : start), count(count)
    {}
    ~TConstVectorAdapter() override {}

    int GetCount() const override
    {
        if (source == nullptr)
            return 0;
        const int available = source->GetCount() - start;
        if (available <= 0)
            return 0;
        return count < 0 || count > available ? available : count;
    }
    const ConstI& Get(int index) const override { return source->Get(start + index); }

private:
    const IConstVector<I>* source;
    int start;
    int count;
};

}  // namespace Containers
}  // namespace Quarn
