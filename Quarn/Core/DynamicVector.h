#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>

namespace Quarn {
namespace Core {

// Growth by a fixed step: the rule of every element vector. A vector asked for more than it
// holds grows at least by the step; it gives memory back (when allowed) only once the request
// falls more than a step below the capacity, so a size that wobbles by one never reallocates.
class CStepGrowthStrategy
{
public:
    explicit CStepGrowthStrategy(int step = 1) : step(step) {}

    int GetNewCapacity(int capacity, int size) const
    {
        if (size > capacity)
            return size > capacity + step ? size : capacity + step;
        return size < capacity - step ? size : capacity;
    }

    int GetStep() const { return step; }
    void SetStep(int newStep) { step = newStep; }

private:
    int step;
};

// Growth by half the capacity in multiples of 4 bytes: the rule of strings, which are appended
// to piece by piece and should not reallocate on every append.
class CExpGrowthStrategy
{
public:
    int GetNewCapacity(int capacity, int size) const
    {
        if (size > capacity)
        {
            // 64-bit arithmetic: 3c / 2 of a large capacity must not wrap.
            int64_t target = (int64_t(capacity) * 3) / 2;
            if (target < size)
                target = size;
            target = RoundUp4(target);
            // Beyond int the growth is capped; the request itself is still met.
            const int64_t largest = 0x7FFFFFFC;
            if (target > largest)
                target = size > largest ? size : largest;
            return int(target);
        }
        if (size >= (int64_t(capacity) * 2) / 3)
            return capacity;
        return size == 0 ? 0 : int(RoundUp4(size));
    }

private:
    static int64_t RoundUp4(int64_t value) { return (value + 3) & ~int64_t(3); }
};

// Kept elements copied as raw memory: for plain element types only.
template <class T>
struct TMemoryCopier
{
    static_assert(std::is_trivially_copyable<T>::value, "TMemoryCopier copies raw memory");

    static void Copy(T* destination, const T* source, int count)
    {
        if (count > 0 && destination != nullptr && source != nullptr)
            std::memcpy(destination, source, size_t(count) * sizeof(T));
    }
};

// Kept elements copied one by one, in index order, with the element's assignment.
template <class T>
struct TEqualOperatorCopier
{
    static void Copy(T* destination, const T* source, int count)
    {
        for (int i = 0; i < count; ++i)
            destination[i] = source[i];
    }
};

// Growable array whose elements do not survive a reallocation: a new array of default
// elements replaces the old one. Every element of the capacity is constructed and lives as
// long as the array; SetSize only moves the size, so elements beyond the size keep their
// values until the array is replaced.
template <class T, class G = CStepGrowthStrategy>
class TNCDynamicVector
{
public:
    typedef T ElementType;

    explicit TNCDynamicVector(int count = 0) : data(nullptr), size(0), capacity(0), growthStrategy()
    {
        if (count > 0)
        {
            data = new T[count]();
            size = capacity = count;
        }
    }

    TNCDynamicVector(const TNCDynamicVector&) = delete;
    TNCDynamicVector& operator=(const TNCDynamicVector&) = delete;

    virtual ~TNCDynamicVector() { Release(); }

    // Sets the size; reallocates only when the capacity must grow, or may shrink and shrink is
    // true. The old elements are not kept when the array is replaced. When memory runs out the
    // vector stays as it was.
    virtual void SetSize(int newSize, bool shrink = false)
    {
        if (newSize < 0)
            newSize = 0;
        const int newCapacity = growthStrategy.GetNewCapacity(capacity, newSize);
        if (newCapacity > capacity || (newCapacity < capacity && shrink))
            ReplaceArray(newCapacity);
        size = newSize;
    }

    int GetSize() const { return size; }
    int GetCapacity() const { return capacity; }
    T* GetData() { return data; }
    const T* GetData() const { return data; }
    T& operator[](int index) { return data[index]; }
    const T& operator[](int index) const { return data[index]; }
    G& GetGrowthStrategy() { return growthStrategy; }
    const G& GetGrowthStrategy() const { return growthStrategy; }

protected:
    // Installs a new array of newCapacity default elements (none when 0) and returns the old
    // one, which the caller destroys with array delete after taking what it keeps from it.
    T* SwapInNewArray(int newCapacity)
    {
        T* old = data;
        data = newCapacity > 0 ? new T[newCapacity]() : nullptr;
        capacity = newCapacity > 0 ? newCapacity : 0;
        return old;
    }

    void ReplaceArray(int newCapacity) { delete[] SwapInNewArray(newCapacity); }

    void Release()
    {
        delete[] data;
        data = nullptr;
        size = 0;
        capacity = 0;
    }

    T* data;
    int size;
    int capacity;
    G growthStrategy;
};

// Growable array that keeps its first min(old size, new capacity) elements through a
// reallocation, copied with the copier C.
template <class T, class G = CStepGrowthStrategy, template <class> class C = TEqualOperatorCopier>
class TDynamicVector : public TNCDynamicVector<T, G>
{
    typedef TNCDynamicVector<T, G> Base;

public:
    explicit TDynamicVector(int count = 0) : Base(count) {}

    TDynamicVector(const TDynamicVector& other) : Base(other.size)
    {
        for (int i = 0; i < other.size; ++i)
            this->data[i] = other.data[i];
    }

    TDynamicVector& operator=(const TDynamicVector& other)
    {
        if (this != &other)
        {
            Base::SetSize(other.size, false);
            for (int i = 0; i < other.size; ++i)
                this->data[i] = other.data[i];
        }
        return *this;
    }

    // When memory runs out (or an element's copy throws) the vector stays as it was.
    void SetSize(int newSize, bool shrink = false) override
    {
        if (newSize < 0)
            newSize = 0;
        const int oldSize = this->size;
        const int newCapacity = this->growthStrategy.GetNewCapacity(this->capacity, newSize);
        if (newCapacity > this->capacity || (newCapacity < this->capacity && shrink))
        {
            std::unique_ptr<T[]> fresh(newCapacity > 0 ? new T[newCapacity]() : nullptr);
            if (this->data != nullptr && fresh != nullptr)
                C<T>::Copy(fresh.get(), this->data, oldSize < newCapacity ? oldSize : newCapacity);
            delete[] this->data;
            this->data = fresh.release();
            this->capacity = newCapacity > 0 ? newCapacity : 0;
        }
        this->size = newSize;
    }
};

}  // namespace Core
}  // namespace Quarn
