/*
 * Keeps registered buttons by listening to each one's focus-changed event. A focus change runs a
 * command that calls SetDefaultButton, which clears the previous default flag and sets the new
 * one, so the last button whose focus changed is the default.
 */
#include "Quarn/GUI/DefaultButtonManager.h"

namespace Quarn {
namespace GUI {

CDefaultButtonManager::~CDefaultButtonManager()
{
    for (CItem& item : items)
        item.button->GetFocusChangedEvent().RemoveListener(item.listener, true);
    items.clear();
}

void CDefaultButtonManager::RegisterButton(IButton* button)
{
    // A button registered twice keeps its single listener.
    for (const CItem& item : items)
        if (item.button == button)
            return;
    CItem item{button, new CButtonFocusCommand(button, this)};
    button->GetFocusChangedEvent().AddListener(item.listener);
    items.push_back(item);
}

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
    if (button == nullptr)
    {
        current = nullptr;
        return;
    }
    RegisterButton(button);
    if (current != nullptr)
        current->SetDefault(false);
    button->SetDefault(true);
    current = button;
}

}  // namespace GUI
}  // namespace Quarn
