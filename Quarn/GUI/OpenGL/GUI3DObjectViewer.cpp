/*
 * Hosts a 3D object tree in the OpenGL widget: any change in the root's tree invalidates the
 * widget, and each scene draw draws the root when it is visible. The view owns the root and
 * deletes it after unhooking the listener.
 */
#include "Quarn/GUI/OpenGL/GUI3DObjectViewer.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {

CGUI3DObjectViewer::CGUI3DObjectViewer(C3DCompositeObject* root)
    : root(root), invalidate(this, &CWidgetBase::Invalidate)
{
    if (root != nullptr)
        root->GetChangedEvent().AddListener(invalidate);
}

CGUI3DObjectViewer::~CGUI3DObjectViewer()
{
    if (root == nullptr)
        return;
    root->GetChangedEvent().RemoveListener(&invalidate);
    delete root;
}

void CGUI3DObjectViewer::SetSize(const Core::C2DSize& value)
{
    if (pixels.IsOpen())
    {
        // Negative sides count as zero, so a 200 by 100 size charges 20000 pixels.
        const double area = double(value.width > 0 ? value.width : 0) * double(value.height > 0 ? value.height : 0);
        if (!pixels.Charge(area, area, false))
            SetBuffersAllowed(false);
    }
    COpenGLWidget::SetSize(value);
}

void CGUI3DObjectViewer::DrawScene()
{
    if (root != nullptr && root->IsVisible())
        root->Draw();
}

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
