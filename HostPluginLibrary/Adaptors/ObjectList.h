#pragma once

#include <cstdint>
#include <list>
#include <new>
#include <unordered_map>

// A list of object pointers in insertion order, each object at most once, with an index from the
// object to its node so that finding and removing need no walk. A failed allocation throws the
// 16-bit value -1, as every allocation of the host adaptor objects does.
template <typename T>
class ObjectList
{
public:
    typedef typename std::list<T*>::const_iterator const_iterator;

    // False when the object is in the list already.
    bool Add(T* object)
    {
        if (Contains(object))
        {
            return false;
        }
        try
        {
            auto node = items.insert(items.end(), object);
            try
            {
                index.emplace(object, node);
            }
            catch (const std::bad_alloc&)
            {
                items.erase(node);
                throw;
            }
        }
        catch (const std::bad_alloc&)
        {
            throw static_cast<int16_t>(-1);
        }
        return true;
    }
    bool Remove(T* object)
    {
        auto found = index.find(object);
        if (found == index.end())
        {
            return false;
        }
        items.erase(found->second);
        index.erase(found);
        return true;
    }
    bool Contains(T* object) const { return index.find(object) != index.end(); }
    int32_t GetCount() const { return static_cast<int32_t>(items.size()); }
    // The n-th object from 1, or null.
    T* Get(int32_t n) const
    {
        if (n < 1 || n > GetCount())
        {
            return nullptr;
        }
        auto it = items.begin();
        std::advance(it, n - 1);
        return *it;
    }
    T* GetLast() const { return items.empty() ? nullptr : items.back(); }
    const_iterator begin() const { return items.begin(); }
    const_iterator end() const { return items.end(); }

private:
    std::list<T*> items;
    std::unordered_map<T*, typename std::list<T*>::iterator> index;
};
