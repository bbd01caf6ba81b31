#pragma once

namespace Quarn {
namespace SkinEngine {

// Plugs in VIEW_3D and the 3D objects inside it: XY_CURVES_3D, COLOR_SURFACE_3D and GRID_3D.
void RegisterView3DElementBuilders();

}  // namespace SkinEngine
}  // namespace Quarn
