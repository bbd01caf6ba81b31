#pragma once

#include "Quarn/Containers/ValueVector.h"
#include "Quarn/Containers/Vector.h"

// Views that join two vectors end to end without copying them: with c items in the first
// source, index k < c is the first source's item k and index c + j the second source's item j.
// The sources are borrowed and must outlive the view. Counts are asked anew on every call, so a
// view always reflects the sources' current sizes. Indices are passed on unchecked, like those
// of every vector interface; a missing (null) source counts as empty.

namespace Quarn {
namespace Containers {

template <class T, class VI = IVector<T>>
class TConstVectorMux : public virtual IConstVector<T>
{
public:
    TConstVectorMux(VI* first, VI* second) : first(first), second(second) {}
    TConstVectorMux(const TConstVectorMux&) = delete;
    TConstVectorMux& operator=(const TConstVectorMux&) = delete;

    int GetCount() const override { return CountOf(first) + CountOf(second); }
    ~TConstVectorMux() override {}

    const T& Get(int index) const override
    {
        const int firstCount = CountOf(first);
        if (index < firstCount)
            return static_cast<const VI&>(*first).Get(index);
        return static_cast<const VI&>(*second).Get(index - firstCount);
    }

    // The second source's items come first afterwards.
    virtual void Swap()
    {
        VI* former = first;
        first = second;
        second = former;
    }

protected:
    static int CountOf(const VI* source) { return source != nullptr ? source->GetCount() : 0; }

    VI* first;
    VI* second;
};

template <class T, class VI = IVector<T>>
class TVectorMux : public TConstVectorMux<T, VI>, public virtual IVector<T>
{
public:
    TVectorMux(VI* first, VI* second)
        : TConstVectorMux<T, VI>(first, second), writableFirst(first), writableSecond(second)
    {}

    using TConstVectorMux<T, VI>::GetCount;
    using TConstVectorMux<T, VI>::Get;
    ~TVectorMux() override {}

    void Swap() override
    {
        TConstVectorMux<T, VI>::Swap();
        VI* former = writableFirst;
        writableFirst = writableSecond;
        writableSecond = former;
    }

    // The same item as the read-only access.
    T& Get(int index) override
    {
        const int firstCount = TConstVectorMux<T, VI>::CountOf(writableFirst);
        if (index < firstCount)
            return writableFirst->Get(index);
        return writableSecond->Get(index - firstCount);
    }

private:
    VI* writableFirst;
    VI* writableSecond;
};

// Values rather than items (texts, function references); the sources cannot be swapped.
template <class T, class VI = IConstValueVector<T>>
class TConstValueVectorMux : public virtual IConstValueVector<T>
{
public:
    TConstValueVectorMux(const VI* first, const VI* second) : first(first), second(second) {}
    TConstValueVectorMux(const TConstValueVectorMux&) = delete;
    TConstValueVectorMux& operator=(const TConstValueVectorMux&) = delete;

    int GetCount() const override { return CountOf(first) + CountOf(second); }
    ~TConstValueVectorMux() override {}

    T GetValue(int index) const override
    {
        const int firstCount = CountOf(first);
        if (index < firstCount)
            return first->GetValue(index);
        return second->GetValue(index - firstCount);
    }

private:
    static int CountOf(const VI* source) { return source != nullptr ? source->GetCount() : 0; }

    const VI* first;
    const VI* second;
};

}  // namespace Containers
}  // namespace Quarn
