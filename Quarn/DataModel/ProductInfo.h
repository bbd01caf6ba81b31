#pragma once

#include <memory>

#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/ObjectInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

class IConstProductInfo : public virtual IConstObjectInfo
{
public:
    virtual const char* GetVersion() const = 0;
    virtual const char* GetCopyright() const = 0;
    // The maker's name for its credit line, or null when the description does not say.
    virtual const char* GetMaker() const = 0;
};

// A product's or a DSP block's description. It has no setters; its changed event is there for
// the interface and never fires.
class CProductInfo : public virtual IConstProductInfo
{
public:
    // Null texts stay null.
    CProductInfo(const char* name = nullptr, const char* version = nullptr, const char* copyright = nullptr,
                 const char* comment = nullptr, const char* maker = nullptr);
    CProductInfo(const IConstProductInfo& other);
    CProductInfo(const CProductInfo& other);
    ~CProductInfo() override;

    const char* GetName() const override;
    const char* GetComment() const override;
    Core::IEventProvider& GetChangedEvent() const override;
    const char* GetVersion() const override;
    const char* GetCopyright() const override;
    const char* GetMaker() const override;

private:
    CProductInfo& operator=(const CProductInfo&) = delete;

    std::unique_ptr<char[]> name;
    std::unique_ptr<char[]> version;
    std::unique_ptr<char[]> copyright;
    std::unique_ptr<char[]> comment;
    std::unique_ptr<char[]> maker;
    mutable Core::CEventProvider changed;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
