#include "Quarn/SkinEngine/SkinModelExposure.h"

#include "Quarn/CoreUtilities/StringUtilities.h"

namespace Quarn {
namespace SkinEngine {

CSkinModelExposure::CSkinModelExposure() {}

CSkinModelExposure::~CSkinModelExposure() {}

void CSkinModelExposure::AddReference(const char* id)
{
    const std::string text = id != nullptr ? id : "";
    if (CoreUtilities::HasWildcard(text.c_str()))
        patterns.insert(text);
    else
        exactIds.insert(text);
}

bool CSkinModelExposure::IsReferenced(const char* id) const
{
    const std::string text = id != nullptr ? id : "";
    if (exactIds.count(text) != 0)
        return true;
    for (const std::string& pattern : patterns)
    {
        if (CoreUtilities::MatchWildcard(text.c_str(), pattern.c_str(), true, '\0'))
            return true;
    }
    return false;
}

bool CSkinModelExposure::IsReferenced(const std::string& id, const char* suffix) const
{
    return IsReferenced((id + suffix).c_str());
}

int CSkinModelExposure::GetParamFlags(const char* id) const
{
    const std::string text = id != nullptr ? id : "";
    int flags = 0;
    if (IsReferenced(text.c_str()))
        flags |= eFlagId;
    if (IsReferenced(text, ".info"))
        flags |= eFlagInfo;
    if (IsReferenced(text, ".default"))
        flags |= eFlagDefault;
    if (IsReferenced(text, ".min"))
        flags |= eFlagMin;
    if (IsReferenced(text, ".max"))
        flags |= eFlagMax;
    return flags;
}

int CSkinModelExposure::GetFlags(const char* id) const
{
    return IsReferenced(id) ? eFlagId : 0;
}

int CSkinModelExposure::GetCurveFlags(const char* id) const
{
    const std::string text = id != nullptr ? id : "";
    int flags = IsReferenced(text.c_str()) ? eFlagId : 0;
    if (IsReferenced(text, ".x_info") || IsReferenced(text, ".y_info"))
        flags |= eFlagInfo;
    return flags;
}

int CSkinModelExposure::GetSurfaceFlags(const char* id) const
{
    const std::string text = id != nullptr ? id : "";
    int flags = IsReferenced(text.c_str()) ? eFlagId : 0;
    if (IsReferenced(text, ".x_info") || IsReferenced(text, ".y_info") || IsReferenced(text, ".z_info"))
        flags |= eFlagInfo;
    return flags;
}

}  // namespace SkinEngine
}  // namespace Quarn
