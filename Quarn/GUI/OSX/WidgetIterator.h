#pragma once

#include "Quarn/GUI/Widget.h"

namespace Quarn {
namespace GUI {

// Walks the subviews of a widget's view, handing each out as a widget (foreign views adopted).
class CWidgetIterator : public virtual Containers::IIterator<IWidget>
{
public:
    explicit CWidgetIterator(IWidget* parent) : parent(parent), current(nullptr), index(-1) {}

    bool IsEnd() override { return current == nullptr; }
    void SetToEnd() override { current = nullptr; }
    IWidget* First() override;
    IWidget* Next() override;
    IWidget* GetCurrent() const override { return current; }
    IWidget* GetCurrent() override { return current; }
    IWidget* Last() override;
    IWidget* Previous() override;

private:
    IWidget* ChildAt(int i);
    int Count();

    IWidget* parent;
    IWidget* current;
    int index;
};

}  // namespace GUI
}  // namespace Quarn
