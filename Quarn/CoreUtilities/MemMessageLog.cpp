/*
 * Keeps each reported message in a vector in arrival order, dropping in AddMessage any message
 * whose level is above the filter. Removing by type keeps the order of the others, and both counts
 * apply the filter again.
 */
#include "Quarn/CoreUtilities/MemMessageLog.h"

#include <algorithm>
#include <limits>

namespace Quarn {
namespace CoreUtilities {

// The largest unsigned value, so no level is above the filter and every message is kept.
CMemMessageLog::CMemMessageLog() : filter(std::numeric_limits<unsigned int>::max()) {}

CMemMessageLog::~CMemMessageLog() {}

void CMemMessageLog::AddMessage(int type, const char* text, unsigned int level)
{
    if (level > filter)
        return;
    messages.push_back(CMessage{type, Quarn::Core::CCharString(text != nullptr ? text : ""), level});
}

void CMemMessageLog::Clear()
{
    messages.clear();
}

void CMemMessageLog::RemoveMessages(int type)
{
    messages.erase(
        std::remove_if(messages.begin(), messages.end(), [type](const CMessage& m) { return m.type == type; }),
        messages.end());
}

int CMemMessageLog::GetMessagesCount() const
{
    return int(
        std::count_if(messages.begin(), messages.end(), [this](const CMessage& m) { return m.level <= filter; }));
}

int CMemMessageLog::GetMessagesCount(int type) const
{
    return int(std::count_if(messages.begin(), messages.end(),
                             [this, type](const CMessage& m) { return m.type == type && m.level <= filter; }));
}

}  // namespace CoreUtilities
}  // namespace Quarn
