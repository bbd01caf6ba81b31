#pragma once

// Leaf cells of a fixed natural size for the layout tests.

#include "Quarn/Layout/GroupLayoutCell.h"

namespace LayoutTest {

// A cell of a natural size: a parent may stretch it, its next measurement gives the natural size
// back. It counts its placements.
class CLeaf : public Quarn::Layout::CLayoutCell
{
public:
    CLeaf(int width, int height, int* deletions = nullptr) : natural(width, height), deletions(deletions) {}
    ~CLeaf() override
    {
        if (deletions != nullptr)
            ++*deletions;
    }

    void RemoveAllChildren() override {}
    void UpdateSize() override
    {
        if (!IsDirty())
            return;
        SetSize(natural);
        ResetDirty();
    }
    void Place(const Quarn::Core::C2DPoint& at) override
    {
        position = at;
        ++placements;
    }

    Quarn::Core::C2DSize natural;
    int placements = 0;
    int* deletions;
};

inline Quarn::Layout::CLayoutOptions Options(float flex = 0.0f)
{
    Quarn::Layout::CLayoutOptions o;
    o.SetFlex(flex);
    return o;
}

}  // namespace LayoutTest
