#pragma once

// The 3D view of the skins: draws a tree of 3D objects and redraws whenever anything in the
// tree changes.

#include "Quarn/Graphics/DrawAllowance.h"
#include "Quarn/Core/Command.h"
#include "Quarn/GUI/OpenGL/3DObject.h"
#include "Quarn/GUI/OpenGL/OpenGLWidget.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {

class CGUI3DObjectViewer : public COpenGLWidget
{
public:
    // Takes the root over; a null root draws nothing.
    explicit CGUI3DObjectViewer(C3DCompositeObject* root);
    ~CGUI3DObjectViewer() override;

    C3DCompositeObject* GetRoot() const { return root; }
    void DrawScene() override;
    // Once opened on a load's account, every size the view takes is charged to it as the pixels
    // of its buffers; a size the account cannot give leaves the view empty.
    Graphics::CDrawAllowance& GetPixelAllowance() { return pixels; }
    void SetSize(const Core::C2DSize& value) override;

private:
    C3DCompositeObject* root;
    Graphics::CDrawAllowance pixels;
    Core::TCommand<CWidgetBase> invalidate;
};

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
