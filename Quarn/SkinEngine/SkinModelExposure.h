#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
    bool MatchesPattern(std::string_view id) const;

    // Patterns by their head (the text before the first "*") and their tail (after the last):
    // an id can only match a pattern whose head begins it and whose tail ends it. A collection's
    // body records a pattern per id it names ("c[*].gain"), and every object its items make is
    // looked up; trying the id's own heads and tails costs a few look-ups, however many patterns
    // there are, where matching each pattern in turn cost every item a second.
    struct CTails
    {
        // What lies between the first and the last "*" of the patterns with this head and tail;
        // a pattern of one "*" matches whatever lies there.
        struct CMiddles
        {
            bool any = false;
            std::vector<std::string> middles;
        };
        std::unordered_map<std::string_view, CMiddles> byTail;
        std::set<size_t> tailLengths;
    };

    std::unordered_set<std::string> exactIds;
    std::set<std::string> patterns;  // the texts the index below views
    std::unordered_map<std::string_view, CTails> byHead;
    std::set<size_t> headLengths;
};

}  // namespace SkinEngine
}  // namespace Quarn
