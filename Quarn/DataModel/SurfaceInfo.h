/*
 * Declares the read-only interface of a surface description and its owning implementation. The
 * interface adds three axis descriptions to the object info's name and comment. The implementation
 * keeps its axes by value and relays their changes through one listener command.
 */
#pragma once

#include <memory>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/ObjectInfo.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

class IConstSurfaceInfo : public virtual IConstObjectInfo
{
public:
    virtual const IConstParamInfo& GetXInfo() const = 0;
    virtual const IConstParamInfo& GetYInfo() const = 0;
    virtual const IConstParamInfo& GetZInfo() const = 0;
};

// The description of a surface, a function of two variables.
class CSurfaceInfo : public virtual IConstSurfaceInfo
{
public:
    // Three empty float axes. Null texts stay null.
    CSurfaceInfo(const char* name = "", const char* comment = "");
    CSurfaceInfo(const char* name, const char* comment, const IConstParamInfo& xInfo, const IConstParamInfo& yInfo,
                 const IConstParamInfo& zInfo);
    CSurfaceInfo(const IConstSurfaceInfo& other);
    CSurfaceInfo(const CSurfaceInfo& other);
    ~CSurfaceInfo() override;

    CSurfaceInfo& operator=(const IConstSurfaceInfo& other);
    CSurfaceInfo& operator=(const CSurfaceInfo& other);

    const char* GetName() const override;
    const char* GetComment() const override;
    Core::IEventProvider& GetChangedEvent() const override;

    const IConstParamInfo& GetXInfo() const override;
    const IConstParamInfo& GetYInfo() const override;
    const IConstParamInfo& GetZInfo() const override;

    void SetName(const char* name);
    void SetComment(const char* comment);
    // Axis setters copy into the owned axis. Any notification comes from that axis through the
    // relay.
    void SetXInfo(const IConstParamInfo& info);
    void SetYInfo(const IConstParamInfo& info);
    void SetZInfo(const IConstParamInfo& info);

    // Axes and texts; fires once.
    void CopyFrom(const IConstSurfaceInfo& source);

private:
    void OnAxisChanged();
    void JoinAxes();
    void LeaveAxes();

    // Owned copies, not references, so callers' descriptions can go away after construction or
    // CopyFrom.
    CParamInfo xInfo;
    CParamInfo yInfo;
    CParamInfo zInfo;
    std::unique_ptr<char[]> name;
    std::unique_ptr<char[]> comment;
    mutable Core::CEventProvider changed;
    // One command shared by the changed events of the three axes. It must be removed from each
    // axis before the axes are copied over or destroyed.
    Core::TCommand<CSurfaceInfo> axisListener;
};

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
