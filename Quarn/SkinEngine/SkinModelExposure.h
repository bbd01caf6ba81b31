#pragma once

#include <set>
#include <string>
#include <unordered_set>

namespace Quarn {
namespace SkinEngine {

// The ids a skin refers to, recorded by the pre-pass, so that a model publishes an object and
// the sub-objects derived from it only when something will look for them. The flags answer
// which forms of an id are referenced: 1 the id itself, 2 its description (".info", or an axis
// description ".x_info", ".y_info", ".z_info"), 4 ".default", 8 ".min", 16 ".max".
class ISkinModelExposure
{
public:
    enum EFlags
    {
        eFlagId = 1,
        eFlagInfo = 2,
        eFlagDefault = 4,
        eFlagMin = 8,
        eFlagMax = 16
    };

    // An id containing "*" is recorded as a pattern over ids.
    virtual void AddReference(const char* id) = 0;
    virtual int GetParamFlags(const char* id) const = 0;
    // 1 when the id is referenced (strings, actions).
    virtual int GetFlags(const char* id) const = 0;
    virtual int GetCurveFlags(const char* id) const = 0;
    virtual int GetSurfaceFlags(const char* id) const = 0;
    // Recorded exactly, or matched by a recorded pattern ("*" any run of characters, letter
    // case significant).
    virtual bool IsReferenced(const char* id) const = 0;
    virtual ~ISkinModelExposure() {}
};

class CSkinModelExposure : public virtual ISkinModelExposure
{
public:
    CSkinModelExposure();
    ~CSkinModelExposure() override;

    void AddReference(const char* id) override;
    int GetParamFlags(const char* id) const override;
    int GetFlags(const char* id) const override;
    int GetCurveFlags(const char* id) const override;
    int GetSurfaceFlags(const char* id) const override;
    bool IsReferenced(const char* id) const override;

private:
    bool IsReferenced(const std::string& id, const char* suffix) const;

    std::unordered_set<std::string> exactIds;
    std::set<std::string> patterns;
};

}  // namespace SkinEngine
}  // namespace Quarn
