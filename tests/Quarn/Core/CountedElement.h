#pragma once

// A non-trivial element that counts its constructions, destructions and assignments, so that
// tests see exactly which elements a vector or collection builds, copies and frees.
namespace QuarnTest {

class ICountedItem
{
public:
    virtual int GetValue() const = 0;
    virtual void SetValue(int value) = 0;
    virtual ~ICountedItem() {}
};

class CCountedElement : public virtual ICountedItem
{
public:
    static int constructions;
    static int destructions;
    static int assignments;
    static void ResetCounters() { constructions = destructions = assignments = 0; }
    static int Alive() { return constructions - destructions; }

    CCountedElement() : value(-1), heap(new int(7)) { ++constructions; }
    explicit CCountedElement(int value) : value(value), heap(new int(7)) { ++constructions; }
    CCountedElement(const CCountedElement& other) : ICountedItem(), value(other.value), heap(new int(*other.heap))
    {
        ++constructions;
    }
    explicit CCountedElement(const ICountedItem& item) : value(item.GetValue()), heap(new int(7)) { ++constructions; }
    CCountedElement& operator=(const CCountedElement& other)
    {
        value = other.value;
        *heap = *other.heap;
        ++assignments;
        return *this;
    }
    ~CCountedElement() override
    {
        delete heap;
        ++destructions;
    }

    int GetValue() const override { return value; }
    void SetValue(int newValue) override { value = newValue; }

private:
    int value;
    int* heap;  // makes a leak or double free visible to the sanitizer
};

inline int CCountedElement::constructions = 0;
inline int CCountedElement::destructions = 0;
inline int CCountedElement::assignments = 0;

}  // namespace QuarnTest
