#pragma once

#include <list>

#include "Quarn/Core/Command.h"
#include "Quarn/GUI/Button.h"

namespace Quarn {
namespace GUI {

// Keeps a window's push buttons and makes the one that last gained or lost the keyboard focus
// the default one. The buttons are not owned; each must outlive the manager or stay registered
// no longer than it lives.
class CDefaultButtonManager
{
public:
    CDefaultButtonManager() : current(nullptr) {}
    virtual ~CDefaultButtonManager();

    CDefaultButtonManager(const CDefaultButtonManager&) = delete;
    CDefaultButtonManager& operator=(const CDefaultButtonManager&) = delete;

    // Null only forgets the current default button (it is not told).
    void SetDefaultButton(IButton* button);
    IButton* GetDefaultButton() const { return current; }
    void RegisterButton(IButton* button);

private:
    class CButtonFocusCommand : public Core::ICommand
    {
    public:
        CButtonFocusCommand(IButton* button, CDefaultButtonManager* manager) : button(button), manager(manager) {}
        void Execute() override { manager->SetDefaultButton(button); }

    private:
        IButton* button;
        CDefaultButtonManager* manager;
    };

    struct CItem
    {
        IButton* button;
        Core::ICommand* listener;  // owned
    };

    IButton* current;
    std::list<CItem> items;
};

}  // namespace GUI
}  // namespace Quarn
