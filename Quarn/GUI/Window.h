#pragma once

#include "Quarn/GUI/Widget.h"

namespace Quarn {
namespace GUI {

class CDefaultButtonManager;

// A top-level window.
class IWindow : public virtual IObject, public virtual ISystemObject
{
public:
    virtual void* GetNativeHandle() = 0;
    // Puts the window above every other window and makes it key.
    virtual void BringToTopLevel() = 0;
    virtual void SetTitle(const char* title) = 0;
    virtual const char* GetTitle() = 0;
    virtual IWidget* GetContent() = 0;
    virtual void SetContent(IWidget& widget, bool owned) = 0;
    virtual CDefaultButtonManager& GetDefaultButtonManager() = 0;
    virtual void SetCloseOnEscape(bool close) = 0;
};

}  // namespace GUI
}  // namespace Quarn
