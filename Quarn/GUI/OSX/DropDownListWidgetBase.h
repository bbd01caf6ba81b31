#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/GUI/OSX/Widget.h"

// What a drop-down list reports the user's choices to (not owned by the list).
class IDropDownListEventsHandler
{
public:
    virtual void OnBeginChange() = 0;
    virtual void OnSelectionChanged(int index) = 0;
    virtual void OnEndChange(int index) = 0;
    virtual ~IDropDownListEventsHandler() {}
};

namespace Quarn {
namespace GUI {
namespace Widgets {

// A native drop-down list of plain texts. Only a choice made by the user reaches the handler.
class CDropDownListWidgetBase : public CWidget
{
public:
    CDropDownListWidgetBase();
    ~CDropDownListWidgetBase() override;

    bool CreateNativeView(IWidget* parent) override;
    virtual IDropDownListEventsHandler* GetEventsHandler() = 0;

    // The index of the new item; 0 (and nothing added) without a native list.
    int AddItem(const char* text);
    int GetItemsCount();
    void SelectItem(int index);
    void SetFont(Graphics::IFont& font);
    // The list shows as the platform decides: nothing to set here.
    void SetDropDownSize(int, int) {}
    void OnItemSelected(int index);

private:
    id PopUp();

    Core::TArgCommand<CDropDownListWidgetBase, int> selectionCommand;
    id itemTarget;
    Graphics::IFont* font;
};

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
