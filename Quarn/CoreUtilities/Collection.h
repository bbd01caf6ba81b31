#pragma once

#include "Quarn/Containers/Vector.h"

namespace Quarn {
namespace CoreUtilities {

// A fixed number of owned heap objects of class E, seen as the vector interface VI of I.
template <class E, class I, class VI = Quarn::Containers::IVector<I>>
class TCollection : public virtual VI
{
public:
    // Element i is a copy of items[i], or a default E when items is null.
    explicit TCollection(int count, const E* items = nullptr) : items(nullptr), count(0)
    {
        if (count <= 0)
            return;
        this->items = new E*[count];
        for (int i = 0; i < count; ++i)
            this->items[i] = nullptr;
        try
        {
            for (int i = 0; i < count; ++i)
            {
                this->items[i] = items != nullptr ? new E(items[i]) : new E();
                this->count = i + 1;
            }
        }
        catch (...)
        {
            // No destructor runs for a collection that was never made.
            Clear();
            throw;
        }
    }

    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    ~TCollection() override { Clear(); }

    int GetCount() const override { return count; }
    const I& Get(int index) const override { return *items[index]; }
    I& Get(int index) override { return *items[index]; }

    E& GetElement(int index) { return *items[index]; }
    const E& GetElement(int index) const { return *items[index]; }

private:
    void Clear()
    {
        for (int i = 0; i < count; ++i)
        {
            delete items[i];
            items[i] = nullptr;
        }
        delete[] items;
        items = nullptr;
        count = 0;
    }

    E** items;
    int count;
};

}  // namespace CoreUtilities
}  // namespace Quarn
