/*
 * Records the ids a skin refers to, and answers whether an id or one of its derived forms is among
 * them. AddReference puts an id without a wildcard into an exact set. An id with one goes into an
 * index of patterns keyed first by head (the text before the first "*") and then by tail (the text
 * after the last), with the head and tail lengths kept sorted. IsReferenced checks the exact set
 * first and then lets MatchesPattern walk those lengths. The Get*Flags methods build their bit
 * masks from IsReferenced calls on the id and on the id plus suffixes.
 */
#include "Quarn/SkinEngine/SkinModelExposure.h"

#include "Quarn/CoreUtilities/StringUtilities.h"

namespace Quarn {
namespace SkinEngine {

CSkinModelExposure::CSkinModelExposure() {}

CSkinModelExposure::~CSkinModelExposure() {}

void CSkinModelExposure::AddReference(const char* id)
{
    // A null id is recorded as the empty id, the same text the queries below use for a null id.
    const std::string text = id != nullptr ? id : "";
    if (!CoreUtilities::HasWildcard(text.c_str()))
    {
        exactIds.insert(text);
        return;
    }
    // The stored pattern goes in first because the index keys are string_views into it, and a
    // std::set node never moves, so the views stay valid. A duplicate pattern returns here, so no
    // middle is listed twice.
    const auto inserted = patterns.insert(text);
    if (!inserted.second)
        return;
    const std::string_view pattern(*inserted.first);
    const size_t first = pattern.find('*');
    const size_t last = pattern.rfind('*');
    const std::string_view head = pattern.substr(0, first);
    const std::string_view tail = pattern.substr(last + 1);
    CTails& tails = byHead[head];
    headLengths.insert(head.size());
    tails.tailLengths.insert(tail.size());
    CTails::CMiddles& middles = tails.byTail[tail];
    // With one "*" nothing lies between head and tail to test: "c[*].gain" gives head "c[" and
    // tail "].gain" and sets any. With more stars the middle keeps its outer ones: "a*b*c" stores
    // "*b*" under head "a" and tail "c".
    if (first == last)
        middles.any = true;
    else
        middles.middles.emplace_back(pattern.substr(first, last - first + 1));
}

bool CSkinModelExposure::MatchesPattern(std::string_view id) const
{
    for (const size_t headLength : headLengths)
    {
        // Lengths come in ascending order, so once one head is longer than the id, every later
        // head is too.
        if (headLength > id.size())
            break;
        const auto tails = byHead.find(id.substr(0, headLength));
        if (tails == byHead.end())
            continue;
        for (const size_t tailLength : tails->second.tailLengths)
        {
            // Head and tail must fit side by side without overlapping. "ab*ba" cannot match "aba",
            // whose 3 characters are fewer than 2 + 2.
            if (headLength + tailLength > id.size())
                break;
            const auto middles = tails->second.byTail.find(id.substr(id.size() - tailLength));
            if (middles == tails->second.byTail.end())
                continue;
            if (middles->second.any)
                return true;
            // Only the text between the matched head and tail is compared with each middle, and
            // each middle begins and ends with "*".
            const std::string between(id.substr(headLength, id.size() - headLength - tailLength));
            for (const std::string& middle : middles->second.middles)
            {
                if (CoreUtilities::MatchWildcard(between.c_str(), middle.c_str(), true, '\0'))
                    return true;
            }
        }
    }
    return false;
}

bool CSkinModelExposure::IsReferenced(const char* id) const
{
    const std::string text = id != nullptr ? id : "";
    return exactIds.count(text) != 0 || MatchesPattern(text);
}

bool CSkinModelExposure::IsReferenced(const std::string& id, const char* suffix) const
{
    return IsReferenced((id + suffix).c_str());
}

int CSkinModelExposure::GetParamFlags(const char* id) const
{
    const std::string text = id != nullptr ? id : "";
    // Example: with "gain" and "gain.max" recorded, GetParamFlags("gain") returns 1 | 16 = 17.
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
