#pragma once

namespace Quarn {
namespace Core {

// Where long operations (skin parsing, model and widget building) report what went wrong
// without stopping. Types: 0 error, 1 warning, 2 information.
class IMessageLog
{
public:
    enum EMessageType
    {
        eError = 0,
        eWarning = 1,
        eInformation = 2
    };

    virtual void AddMessage(int type, const char* text, unsigned int level = 0) = 0;
    virtual ~IMessageLog() {}
    virtual void Clear() = 0;
    virtual void RemoveMessages(int type) = 0;
    virtual int GetMessagesCount() const = 0;
    virtual int GetMessagesCount(int type) const = 0;
};

}  // namespace Core
}  // namespace Quarn
