#pragma once

namespace Quarn {
namespace GUI {

class INativeEvent;

// The native event entry of a widget or window: hands an event to the platform's own handling.
class IWindowProc
{
public:
    virtual void ProcessNativeEvent(INativeEvent& event) = 0;
    virtual ~IWindowProc() {}
};

}  // namespace GUI
}  // namespace Quarn
