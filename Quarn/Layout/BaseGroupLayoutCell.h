#pragma once

#include <utility>

#include "Quarn/Core/Command.h"
#include "Quarn/Layout/LayoutCell.h"
#include "Quarn/Layout/LayoutOptions.h"

namespace Quarn {
namespace Layout {

// A cell that holds children: margins, internal alignment of the content, and a size that
// follows the content or is fixed, per axis.
class IGroupLayoutCell : public virtual ILayoutCell
{
public:
    // The group's own copy of the options, through which they are changed afterwards; null
    // for a null child.
    virtual ILayoutOptions* AddChild(ILayoutCell* child, const CLayoutOptions& options, bool owned) = 0;
    virtual void RemoveChild(ILayoutCell* child, bool deleteIfOwned) = 0;
    // Null: the next child goes first.
    virtual void SetInsertAfter(ILayoutCell* child) = 0;
    virtual ILayoutCell* GetInsertAfter() = 0;
    virtual void SetAutoWidth(bool autoWidth) = 0;
    virtual void SetAutoHeight(bool autoHeight) = 0;
    virtual void SetFixedSize(const Core::C2DSize& size) = 0;
    // {horizontal, vertical}.
    virtual void SetInternalAlign(const std::pair<int, int>& align) = 0;
    virtual void SetInternalHAlign(int align) = 0;
    virtual int GetInternalHAlign() = 0;
    virtual void SetInternalVAlign(int align) = 0;
    virtual int GetInternalVAlign() = 0;
    virtual void SetHMargin(int margin) = 0;
    virtual int GetHMargin() = 0;
    virtual void SetVMargin(int margin) = 0;
    virtual int GetVMargin() = 0;
};

class CBaseGroupLayoutCell : public CLayoutCell, public virtual IGroupLayoutCell
{
public:
    CBaseGroupLayoutCell(int hMargin, int vMargin);

    void UpdateSize() override;

    void SetInternalAlign(const std::pair<int, int>& align) override;
    void SetInternalHAlign(int align) override { SetAndRelayout(internalHAlign, align); }
    int GetInternalHAlign() override { return internalHAlign; }
    void SetInternalVAlign(int align) override { SetAndRelayout(internalVAlign, align); }
    int GetInternalVAlign() override { return internalVAlign; }
    void SetAutoWidth(bool value) override { SetAndRelayout(autoWidth, value); }
    virtual void SetAutoSize(bool value);
    void SetAutoHeight(bool value) override { SetAndRelayout(autoHeight, value); }
    void SetFixedSize(const Core::C2DSize& value) override { SetAndRelayout(fixedSize, value); }
    void SetHMargin(int margin) override { SetAndRelayout(hMargin, margin); }
    int GetHMargin() override { return hMargin; }
    void SetVMargin(int margin) override { SetAndRelayout(vMargin, margin); }
    int GetVMargin() override { return vMargin; }
    // Measures the children (updating their sizes first when asked) into contentSize.
    virtual void ComputeContentSize(bool updateChildren) = 0;

    Core::C2DSize GetContentSize() const { return contentSize; }
    Core::C2DSize GetFixedSize() const { return fixedSize; }
    bool GetAutoWidth() const { return autoWidth; }
    bool GetAutoHeight() const { return autoHeight; }

protected:
    // A child as its group keeps it: the group's own copy of its options, and whether the
    // group deletes it.
    struct CChildEntry
    {
        ILayoutCell* child;
        CLayoutOptions options;
        bool owned;
    };

    // The entry's child leaves the group without laying anything out (deleted when owned and
    // asked); the entry is freed.
    void ReleaseEntry(CChildEntry* entry, bool deleteOwned);

    template <class T>
    void SetAndRelayout(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Relayout();
    }
    void OnOptionsChanged() { Relayout(); }

    Core::TCommand<CBaseGroupLayoutCell> relayoutCommand;
    int hMargin;
    int vMargin;
    Core::C2DSize fixedSize;
    int internalHAlign;
    int internalVAlign;
    bool autoWidth;
    bool autoHeight;
    Core::C2DSize contentSize;
};

}  // namespace Layout
}  // namespace Quarn
