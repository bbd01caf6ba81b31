/*
 * Provides the base of the 3D display tree: each object holds its visibility, opacity, translation
 * and the children it owns, and reports its changes on its changed event. A child's change reaches
 * its parent through childChanged, which passes it on only when the parent is visible. Draw
 * applies the translation inside a pushed matrix, draws the object's own content, then draws its
 * visible children.
 */
#include "Quarn/GUI/OpenGL/3DObject.h"

#include <GL/gl.h>

namespace Quarn {
namespace GUI {
namespace OpenGL {

C3DObjectBase::C3DObjectBase()
    : childChanged(this, &C3DObjectBase::OnChildChanged), opacity(1.0f), visible(true), position{0, 0, 0}
{
}

C3DObjectBase::~C3DObjectBase()
{
    // Each child is unsubscribed and then deleted: AddChild took it over.
    for (I3DObject* child : children)
    {
        child->GetChangedEvent().RemoveListener(&childChanged);
        delete child;
    }
}

void C3DObjectBase::SetVisible(bool v)
{
    // Hiding also notifies, so the view redraws without the object.
    if (v == visible)
        return;
    visible = v;
    changed.Notify();
}

bool C3DObjectBase::IsVisible() const
{
    return visible;
}

void C3DObjectBase::SetOpacity(float a)
{
    // Ordered comparison: a NaN is never a change.
    if (!(a < opacity || a > opacity))
        return;
    opacity = a;
    // A hidden object's new opacity needs no redraw.
    if (visible)
        changed.Notify();
}

float C3DObjectBase::GetOpacity() const
{
    return opacity;
}

void C3DObjectBase::SetPosition(const float p[3])
{
    position[0] = p[0];
    position[1] = p[1];
    position[2] = p[2];
    // Listeners rely on the established count: twice when visible, once when hidden.
    changed.Notify();
    if (visible)
        changed.Notify();
}

void C3DObjectBase::Draw()
{
    // The push and pop keep this translation from reaching siblings, while children are placed
    // relative to it.
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    DrawContent();
    for (I3DObject* child : children)
        if (child->IsVisible())
            child->Draw();
    glPopMatrix();
}

void C3DObjectBase::AddChild(I3DObject* child)
{
    // A null child is ignored.
    if (child == nullptr)
        return;
    child->GetChangedEvent().AddListener(&childChanged);
    children.push_back(child);
    changed.Notify();
}

Core::CEventProvider& C3DObjectBase::GetChangedEvent()
{
    return changed;
}

void C3DObjectBase::OnChildChanged()
{
    if (visible)
        changed.Notify();
}

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
