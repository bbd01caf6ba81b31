#pragma once

#include <memory>

#include "Quarn/Core/Ownership.h"
#include "Quarn/DataModel/ObjectInfo.h"
#include "Quarn/Graphics/2DGraphics.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

class IConstActionInfo : public virtual IConstObjectInfo
{
public:
    // The picture of the action, or null.
    virtual const Graphics::I2DGraphics* GetGraphics() const = 0;
};

class IActionInfo : public virtual IConstActionInfo, public virtual IObjectInfo
{
public:
    // Deletes the previous picture when it was owned. Fires nothing.
    virtual void SetGraphics(const Graphics::I2DGraphics* graphics, bool owned) = 0;
};

class CActionInfo : public CObjectInfo, public virtual IActionInfo
{
public:
    CActionInfo(const char* name = "", const char* comment = "", const Graphics::I2DGraphics* graphics = nullptr,
                bool owned = false);
    ~CActionInfo() override;

    const Graphics::I2DGraphics* GetGraphics() const override;
    void SetGraphics(const Graphics::I2DGraphics* graphics, bool owned) override;

private:
    // A picture may be owned: copies would share it.
    CActionInfo(const CActionInfo&) = delete;
    CActionInfo& operator=(const CActionInfo&) = delete;

    Core::TOwnership<const Graphics::I2DGraphics> graphics;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
