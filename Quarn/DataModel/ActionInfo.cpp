/*
 * Adds a picture to the object info, held through an ownership wrapper that the constructor and
 * SetGraphics fill with the pointer and whether it is owned.
 */
#include "Quarn/DataModel/ActionInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

CActionInfo::CActionInfo(const char* name, const char* comment, const Graphics::I2DGraphics* picture, bool owned)
    : CObjectInfo(name, comment), graphics(picture, owned)
{}

CActionInfo::~CActionInfo() {}

const Graphics::I2DGraphics* CActionInfo::GetGraphics() const
{
    return graphics.Get();
}

void CActionInfo::SetGraphics(const Graphics::I2DGraphics* picture, bool owned)
{
    graphics.Set(picture, owned);
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
