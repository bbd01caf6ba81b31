#include "Quarn/GUI/NativeTargets.h"

namespace Quarn {
namespace GUI {

namespace {

void PassOn(IWindowProc* windowProc, const IEvent& e)
{
    // The event interfaces hand out their native event only from a non-const object; the
    // event itself is not changed.
    if (windowProc != nullptr)
        windowProc->ProcessNativeEvent(const_cast<IEvent&>(e).GetNativeEvent());
}

}  // namespace

void CNativeMouseTarget::Default(const IEvent& e)
{
    PassOn(windowProc, e);
}

void CNativeKeyboardTarget::Default(const IEvent& e)
{
    PassOn(windowProc, e);
}

void CNativeWidgetEventsHandler::Default(const IEvent& e)
{
    PassOn(windowProc, e);
}

}  // namespace GUI
}  // namespace Quarn
