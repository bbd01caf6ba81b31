#pragma once

#include "Quarn/Containers/Vector.h"
#include "Quarn/Core/DynamicVector.h"

namespace Quarn {
namespace CoreUtilities {

// A resizable vector of E values seen as the vector interface VI of I. The count is the
// embedded vector's size and changes only at the end, through SetSize.
template <class E, class I, class VI = Quarn::Containers::IVector<I>,
          class V = Quarn::Core::TDynamicVector<E, Quarn::Core::CStepGrowthStrategy, Quarn::Core::TEqualOperatorCopier>>
class TDynamicCollection : public virtual VI
{
public:
    typedef V VectorType;

    TDynamicCollection() : vector() {}
    explicit TDynamicCollection(int count) : vector(count) {}
    // Equal, independent elements (the element's assignment); not for no-copy vectors.
    TDynamicCollection(const TDynamicCollection& other) = default;
    TDynamicCollection& operator=(const TDynamicCollection& other) = default;
    ~TDynamicCollection() override {}

    int GetCount() const override { return vector.GetSize(); }
    const I& Get(int index) const override { return vector[index]; }
    I& Get(int index) override { return vector[index]; }

    // Resizes at the end; the vector decides which elements come into the count.
    void SetSize(int count, bool shrink = false) { vector.SetSize(count, shrink); }

    // Copies every element of source through a temporary E built from its interface.
    // (A member template, so that only element classes built from their interface need it.)
    template <class SourceItem = I>
    void CopyFrom(const Quarn::Containers::IConstVector<SourceItem>& source)
    {
        const int count = source.GetCount();
        vector.SetSize(count, true);
        for (int i = 0; i < count; ++i)
        {
            E temporary(source.Get(i));
            vector[i] = temporary;
        }
    }

    E& GetElement(int index) { return vector[index]; }
    const E& GetElement(int index) const { return vector[index]; }
    V& GetVector() { return vector; }
    const V& GetVector() const { return vector; }

private:
    V vector;
};

}  // namespace CoreUtilities
}  // namespace Quarn
