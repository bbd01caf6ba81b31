#pragma once

#include <cstddef>

#include "Quarn/Containers/ValueIterator.h"
#include "Quarn/Core/CharString.h"

namespace Quarn {
namespace Containers {

namespace Private {
inline const char* KeyText(const Quarn::Core::CCharString& key)
{
    return key.GetCString();
}
template <class K>
inline const K& KeyText(const K& key)
{
    return key;
}
}  // namespace Private

// Value of a map element: its key (the text of a string key).
template <class T>
struct TStdPairFirstValueAccess
{
    template <class Pair>
    static T Get(const Pair& element)
    {
        return Private::KeyText(element.first);
    }
};

// Value of a map from texts to strings: the key text.
struct CFirstAdapt
{
    template <class Pair>
    static const char* Get(const Pair& element)
    {
        return element.first;
    }
};

// Value of a map from texts to strings: the text of the mapped string.
struct CSecondAdapt
{
    template <class Pair>
    static const char* Get(const Pair& element)
    {
        return element.second.GetCString();
    }
};

// Walks the elements of a standard hash map in bucket order (neither insertion order nor
// sorted) and hands each out through the access policy. It reads the live map, which must not
// change while the iterator is used. It is created at its end: call First before reading.
template <class T, class Container, class Access>
class TStdConstValueIterator : public virtual IConstValueIterator<T>
{
public:
    // The position is value-initialised: GCC warns of a default local iterator read by a copy.
    explicit TStdConstValueIterator(const Container& container)
        : container(&container), current(), bucket(0), atEnd(true)
    {}

    bool IsEnd() override { return atEnd; }
    void GoToEnd() override { atEnd = true; }

    void First() override
    {
        atEnd = true;
        FindFrom(0);
    }

    void Next() override
    {
        if (atEnd)
            return;
        ++current;
        if (current != container->end(bucket))
            return;
        atEnd = true;
        FindFrom(bucket + 1);
    }

    T GetValue() override { return Access::Get(*current); }

private:
    // Positions on the first element of the first non-empty bucket at or after first.
    void FindFrom(size_t first)
    {
        const size_t count = container->bucket_count();
        for (size_t b = first; b < count; ++b)
        {
            if (container->bucket_size(b) > 0)
            {
                bucket = b;
                current = container->begin(b);
                atEnd = false;
                return;
            }
        }
    }

    const Container* container;
    typename Container::const_local_iterator current;
    size_t bucket;
    bool atEnd;
};

}  // namespace Containers
}  // namespace Quarn
