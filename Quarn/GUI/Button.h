#pragma once

#include "Quarn/GUI/Widget.h"

namespace Quarn {
namespace GUI {

// A push button as the window's default-button manager sees it.
class IButton : public virtual IWidget
{
public:
    // The default button answers the Return key and is drawn as such.
    virtual void SetDefault(bool isDefault) = 0;
    // Clicks the button as the user would.
    virtual void Click() = 0;
};

}  // namespace GUI
}  // namespace Quarn
