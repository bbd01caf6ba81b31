#pragma once

namespace Quarn {
namespace Containers {

// Walks objects of a container; Current is null once IsDone.
template <class T>
class IConstIterator
{
public:
    virtual bool IsDone() const = 0;
    virtual void GoToEnd() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual T* Current() const = 0;
    virtual ~IConstIterator() {}
};

// An iterator over a standard list (or any container with forward iterators). Converter turns
// an element into the object handed out: static T* Convert(const List::value_type&). The list
// must not change while the iterator walks it. Created at its end: call First before reading.
template <class T, class List, class Converter>
class TStdConstIterator : public virtual IConstIterator<T>
{
public:
    explicit TStdConstIterator(const List& list) : list(&list), current(list.end()) {}

    bool IsDone() const override { return current == list->end(); }
    void GoToEnd() override { current = list->end(); }
    void First() override { current = list->begin(); }
    void Next() override
    {
        if (current != list->end())
            ++current;
    }
    T* Current() const override { return IsDone() ? nullptr : Converter::Convert(*current); }

private:
    const List* list;
    typename List::const_iterator current;
};

}  // namespace Containers
}  // namespace Quarn
