#pragma once

// The axis grid of the 3D view: lines at every position step of three parameter mappings, in
// the three planes through the axes' default point.

#include "Quarn/DataModel/ParamViewerConfig.h"
#include "Quarn/GUI/OpenGL/3DObject.h"
#include "Quarn/Graphics/Color.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

class C3DGrid : public GUI::OpenGL::C3DObjectBase
{
public:
    // The descriptions are not owned and must outlive the grid.
    C3DGrid(const Objects::IConstParamInfo* x, const Objects::IConstParamInfo* y, const Objects::IConstParamInfo* z);
    ~C3DGrid() override;

    Controls::CParamViewerConfig& GetConfig(int axis) { return *configs[axis]; }
    void DrawContent() override;

private:
    Controls::CParamViewerConfig xConfig;
    Controls::CParamViewerConfig yConfig;
    Controls::CParamViewerConfig zConfig;
    Controls::CParamViewerConfig* configs[3];
    Graphics::CColor color;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
