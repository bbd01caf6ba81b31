#pragma once

#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/Dirty.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Graphics/2DSize.h"

namespace Quarn {
namespace Layout {

class IGroupLayoutCell;

// An integer rectangle of a layout tree that computes its size from its children and then
// places them.
class ILayoutCell : public virtual Graphics::I2DSize
{
public:
    virtual void RemoveAllChildren() = 0;
    // UpdateSize, then Place.
    virtual void Layout(const Core::C2DPoint& position) = 0;
    // Layout at the current position.
    virtual void Update() = 0;
    virtual void UpdateSize() = 0;
    virtual void Place(const Core::C2DPoint& position) = 0;
    virtual bool HasParent() = 0;
    // Only stores the parent (the group calls it when it takes the cell).
    virtual void SetParent(IGroupLayoutCell* parent) = 0;
    virtual void DetachFromParent() = 0;
    virtual void SetDisplay(bool display) = 0;
    virtual bool GetDisplay() = 0;
    // Displayed, and so are all ancestors.
    virtual bool IsDisplayed() = 0;
    virtual void SetAutoUpdate(bool autoUpdate) = 0;
    virtual bool GetAutoUpdate() = 0;
    // Lays out again as much of the tree as the change needs, or only marks the cell while
    // automatic updating is off.
    virtual void Relayout() = 0;
};

class CLayoutCell : public virtual ILayoutCell, public Core::CDirty
{
public:
    CLayoutCell();
    // A cell destroyed while a group still holds it leaves the group first.
    ~CLayoutCell() override;

    CLayoutCell(const CLayoutCell&) = delete;
    CLayoutCell& operator=(const CLayoutCell&) = delete;

    Core::C2DSize GetSize() const override { return size; }
    Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged; }
    void SetSize(const Core::C2DSize& size) override;
    void Layout(const Core::C2DPoint& position) override;
    void Update() override { Layout(position); }
    bool HasParent() override { return parent != nullptr; }
    void SetParent(IGroupLayoutCell* value) override { parent = value; }
    void DetachFromParent() override;
    void SetDisplay(bool display) override;
    bool GetDisplay() override { return display; }
    bool IsDisplayed() override;
    void SetAutoUpdate(bool autoUpdate) override;
    bool GetAutoUpdate() override { return autoUpdate; }
    void Relayout() override;

    // Where the cell was last placed.
    Core::C2DPoint GetPosition() const { return position; }
    IGroupLayoutCell* GetParent() const { return parent; }

protected:
    Core::C2DPoint position;
    Core::C2DSize size;
    IGroupLayoutCell* parent;
    Core::CEventProvider sizeChanged;
    bool autoUpdate;
    bool display;
    bool displayChanged;
};

}  // namespace Layout
}  // namespace Quarn
