#pragma once

#include <vector>

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/MessageLog.h"

namespace Quarn {
namespace CoreUtilities {

// Keeps the reported messages in memory, oldest first, for the report built afterwards.
class CMemMessageLog : public Quarn::Core::IMessageLog
{
public:
    struct CMessage
    {
        int type;
        Quarn::Core::CCharString text;  // the log's own copy
        unsigned int level;
    };

    CMemMessageLog();
    ~CMemMessageLog() override;

    // Kept unless level is above the filter; a null text is kept as an empty text.
    void AddMessage(int type, const char* text, unsigned int level = 0) override;
    void Clear() override;
    void RemoveMessages(int type) override;
    int GetMessagesCount() const override;
    int GetMessagesCount(int type) const override;

    // The kept entries in arrival order, for the report.
    int GetEntriesCount() const { return int(messages.size()); }
    const CMessage& GetEntry(int index) const { return messages[size_t(index)]; }
    int GetMessageType(int index) const { return messages[size_t(index)].type; }
    const char* GetMessageText(int index) const { return messages[size_t(index)].text.GetCString(); }
    unsigned int GetMessageLevel(int index) const { return messages[size_t(index)].level; }

    unsigned int GetFilter() const { return filter; }

private:
    unsigned int filter;
    std::vector<CMessage> messages;
};

}  // namespace CoreUtilities
}  // namespace Quarn
