/*
 * A native pop-up list of plain texts. Every added item targets one shared menu item target bound
 * to the selection command. Choosing an item runs OnItemSelected with its index. That method shows
 * the choice in the pop-up, then calls the handler's begin, selection and end steps in order,
 * stopping if the list was destroyed between steps. The font is cloned and owned by the list, and
 * is applied again when the native view is created.
 */
#include "Quarn/GUI/OSX/DropDownListWidgetBase.h"

#include <memory>

#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/Menu.h"
#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

CDropDownListWidgetBase::CDropDownListWidgetBase()
    : selectionCommand(this, &CDropDownListWidgetBase::OnItemSelected), itemTarget(nullptr), font(nullptr)
{
    itemTarget = CMenuItemTarget::Create(&selectionCommand, nullptr);
    CWidget::SetSize(Core::C2DSize(80, 25));
    SetCanTakeFocus(true);
}

CDropDownListWidgetBase::~CDropDownListWidgetBase()
{
    delete font;
    CMenuItemTarget::Detach(itemTarget);
    objc_release(itemTarget);
}

id CDropDownListWidgetBase::PopUp()
{
    return OSXNative::IsKindOfClass(static_cast<id>(nativeView), NSPopUpButtonClass());
}

bool CDropDownListWidgetBase::CreateNativeView(IWidget* parent)
{
    const bool created = CreateView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSPopUpButtonClass(),
                                    "CDropDownListWidgetBase");
    id popUp = PopUp();
    if (!created || popUp == nullptr)
        return created;
    ObjCSend(popUp, "setPullsDown:", NO);
    // Items keep the enabled state they were given instead of being validated by the menu.
    ObjCSend(popUp, "setAutoenablesItems:", NO);
    if (font != nullptr)
        ObjCSend(popUp, "setFont:", static_cast<void*>(font->GetNativeFont()));
    CMenuItemTarget::SetMenu(itemTarget, ObjCSend<id>(popUp, "menu"));
    return created;
}

int CDropDownListWidgetBase::AddItem(const char* text)
{
    id popUp = PopUp();
    if (popUp == nullptr)
        return 0;
    // Catches autoreleased objects created by the item calls below.
    CAutoreleasePool pool;
    // The count before adding is the new item's index: with 3 items, the new one lands at index 3.
    const NSInteger index = ObjCSend<NSInteger>(popUp, "numberOfItems");
    id title = OSXGUIUtils::ToNSString(text);
    ObjCSend(popUp, "addItemWithTitle:", title);
    // The string from ToNSString belongs to this caller.
    objc_release(title);
    id item = ObjCSend<id>(popUp, "itemAtIndex:", index);
    ObjCSend(item, "setTarget:", itemTarget);
    ObjCSend(item, "setAction:", sel_registerName("menuItemSelected:"));
    return static_cast<int>(index);
}

int CDropDownListWidgetBase::GetItemsCount()
{
    return static_cast<int>(ObjCSend<NSInteger>(PopUp(), "numberOfItems"));
}

void CDropDownListWidgetBase::SelectItem(int index)
{
    ObjCSend(PopUp(), "selectItemAtIndex:", NSInteger(index));
}

void CDropDownListWidgetBase::SetFont(Graphics::IFont& newFont)
{
    delete font;
    // The list keeps its own clone, so the caller's font may go away afterwards.
    font = newFont.Clone();
    ObjCSend(PopUp(), "setFont:", static_cast<void*>(font->GetNativeFont()));
}

void CDropDownListWidgetBase::OnItemSelected(int index)
{
    {
        CAutoreleasePool pool;
        id popUp = PopUp();
        // The selection is set from the index before any handler runs, so handlers already see the
        // new choice in the list.
        ObjCSend(popUp, "setObjectValue:", NSNumber_numberWithInt(index));
        ObjCSend(popUp, "synchronizeTitleAndSelectedItem");
    }
    // A handler may delete the list.
    std::weak_ptr<int> alive = GetLifeToken();
    // The handler is fetched again before each step, so a handler replaced by an earlier step is
    // the one that receives the next step.
    if (IDropDownListEventsHandler* handler = GetEventsHandler())
        handler->OnBeginChange();
    if (alive.expired())
        return;
    if (IDropDownListEventsHandler* handler = GetEventsHandler())
        handler->OnSelectionChanged(index);
    if (alive.expired())
        return;
    if (IDropDownListEventsHandler* handler = GetEventsHandler())
        handler->OnEndChange(index);
}

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
