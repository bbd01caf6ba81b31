#pragma once

// Display objects of the 3D view: a tree drawn with OpenGL in immediate mode, in coordinates
// where each axis runs over 0..1. A change anywhere in a visible subtree reaches the root's
// changed event, so the view redraws.

#include <vector>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {

class I3DObject
{
public:
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetOpacity(float opacity) = 0;
    virtual float GetOpacity() const = 0;
    virtual void SetPosition(const float position[3]) = 0;
    // With the view's context current.
    virtual void Draw() = 0;
    // Takes the child over.
    virtual void AddChild(I3DObject* child) = 0;
    virtual Core::CEventProvider& GetChangedEvent() = 0;
    virtual ~I3DObject() {}
};

class C3DObjectBase : public virtual I3DObject
{
public:
    C3DObjectBase();
    ~C3DObjectBase() override;

    void SetVisible(bool visible) override;
    bool IsVisible() const override;
    void SetOpacity(float opacity) override;
    float GetOpacity() const override;
    void SetPosition(const float position[3]) override;
    void Draw() override;
    void AddChild(I3DObject* child) override;
    Core::CEventProvider& GetChangedEvent() override;

    // The object's own drawing, in its translated coordinates, before its children.
    virtual void DrawContent() = 0;

protected:
    // Redraw when visible: a hidden subtree does not redraw the view.
    void OnChildChanged();

    Core::TCommand<C3DObjectBase> childChanged;

private:
    C3DObjectBase(const C3DObjectBase&) = delete;
    C3DObjectBase& operator=(const C3DObjectBase&) = delete;

    float opacity;
    bool visible;
    float position[3];
    Core::CEventProvider changed;
    std::vector<I3DObject*> children;
};

// A group without a drawing of its own; the root of a viewer.
class C3DCompositeObject : public C3DObjectBase
{
public:
    void DrawContent() override {}
};

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
