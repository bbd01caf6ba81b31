/*
 * Keeps custom menus as small heap records holding an id, a definition procedure, one reference
 * value and a size, and a process-wide list of the menus inserted into the menu bar.
 * PopUpMenuSelect drives a menu's procedure through the size, pop-up placement and draw messages,
 * then repeats find and highlight messages while the mouse stays down, all inside a temporary port
 * as large as the gray region's bounds. Every call that changes state is written as one line into
 * the same call log as QuickDraw's. The menu system font's family and size are stored here for the
 * low-memory getters.
 */
#include "Platform/QuickDraw/Menus.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/QuickDraw/Recorder.h"

// Made by CreateCustomMenu and freed only by DisposeMenu; width and height stay zero until
// SetMenuWidth or SetMenuHeight store a value.
struct OpaqueMenuRef
{
    MenuID id;
    MenuDefUPP proc;
    // One value per menu: the item index passed to the reference-value calls is not used, so every
    // item shares it.
    uintptr_t refCon = 0;
    int16_t width = 0;
    int16_t height = 0;
};

namespace {

// Process-wide menu state; the inserted list holds menus it does not own, in insertion order.
struct CMenus
{
    std::vector<MenuRef> inserted;
    int16_t sysFontFamily = 0;
    int16_t sysFontSize = 12;
};

CMenus& Menus()
{
    // Allocated once and never deleted, so calls made late in process teardown still find it.
    static CMenus* menus = new CMenus();
    return *menus;
}

void Record(const std::string& line)
{
    // The recorder keeps QuickDraw's lines; the Menu Manager's go into the same record.
    Platform::RecordCall(line.c_str());
}

}  // namespace

extern "C" {

MenuDefUPP NewMenuDefUPP(MenuDefProcPtr proc)
{
    // The procedure pointer is the UPP itself: nothing is allocated, so there is nothing to
    // dispose of.
    return proc;
}

OSStatus CreateCustomMenu(const MenuDefSpec* definition, MenuID id, uint32_t, MenuRef* outMenu)
{
    // Recorded before the arguments are checked, so failed calls also appear in the log.
    Record("CreateCustomMenu " + std::to_string(id));
    if (!definition || !definition->defProc || !outMenu)
    {
        // -50 is the Mac OS parameter error, returned without allocating when the definition, its
        // procedure or the out pointer is null.
        return -50;
    }
    *outMenu = new OpaqueMenuRef{id, definition->defProc};
    return noErr;
}

void DisposeMenu(MenuRef menu)
{
    if (!menu)
    {
        return;
    }
    Record("DisposeMenu " + std::to_string(menu->id));
    auto& inserted = Menus().inserted;
    // Removes the menu from the inserted list first, so the list never keeps a pointer to a freed
    // menu.
    inserted.erase(std::remove(inserted.begin(), inserted.end(), menu), inserted.end());
    delete menu;
}

void InsertMenu(MenuRef menu, MenuID beforeID)
{
    Record("InsertMenu " + std::to_string(menu ? menu->id : 0) + " " + std::to_string(beforeID));
    // Inserting a menu twice keeps one entry; beforeID only reaches the log and does not change
    // the order.
    if (menu && std::find(Menus().inserted.begin(), Menus().inserted.end(), menu) == Menus().inserted.end())
    {
        Menus().inserted.push_back(menu);
    }
}

void DeleteMenu(MenuID id)
{
    Record("DeleteMenu " + std::to_string(id));
    auto& inserted = Menus().inserted;
    // Takes every inserted menu with this id out of the list without freeing it; DisposeMenu is
    // still needed.
    inserted.erase(std::remove_if(inserted.begin(), inserted.end(), [id](MenuRef menu) { return menu->id == id; }),
                   inserted.end());
}

int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem)
{
    Record("PopUpMenuSelect " + std::to_string(menu ? menu->id : 0) + " " + std::to_string(top) + " " +
           std::to_string(left) + " " + std::to_string(popUpItem));
    if (!menu)
    {
        return 0;
    }
    // Saves the caller's port so it can be restored once tracking ends.
    GrafPtr saved = nullptr;
    GetPort(&saved);
    Rect screen;
    GetRegionBounds(GetGrayRgn(), &screen);
    // Uses the screen's right and bottom as the port's size, so with the default screen
    // {0,0,768,1024} the port is 1024 by 768.
    GrafPtr menuPort = Platform::NewPort(static_cast<int16_t>(screen.right), static_cast<int16_t>(screen.bottom));
    SetPort(menuPort);

    Rect menuRect = {0, 0, 0, 0};
    Point none = {0, 0};
    int16_t item = popUpItem;
    menu->proc(kMenuSizeMsg, menu, &menuRect, none, &item);
    // The click reaches the placement with its coordinates exchanged, as on the original system.
    Point exchanged = {left, top};
    // Reset because the size message may have written through the item pointer.
    item = popUpItem;
    menu->proc(kMenuPopUpMsg, menu, &menuRect, exchanged, &item);
    item = 0;
    menu->proc(kMenuDrawMsg, menu, &menuRect, none, &item);

    MenuItemIndex current = 0;
    // Highlights change only when the item under the mouse changes; a negative find result counts
    // as no item.
    while (StillDown())
    {
        Point mouse;
        GetMouse(&mouse);
        int16_t found = 0;
        menu->proc(kMenuFindItemMsg, menu, &menuRect, mouse, &found);
        if (found < 0)
        {
            found = 0;
        }
        if (static_cast<MenuItemIndex>(found) != current)
        {
            HiliteMenuItemData data = {current, static_cast<MenuItemIndex>(found)};
            // The highlight message gets the previous and new item through the whichItem pointer,
            // as a HiliteMenuItemData.
            menu->proc(kMenuHiliteItemMsg, menu, &menuRect, mouse, reinterpret_cast<int16_t*>(&data));
            current = static_cast<MenuItemIndex>(found);
        }
    }
    // Restores the caller's port before the menu port is released.
    SetPort(saved);
    Platform::DisposePort(menuPort);
    Record("PopUpMenuSelect chose " + std::to_string(current));
    // For menu id 130 and item 3 this gives 130 << 16 | 3 = 8519683; releasing with no item
    // highlighted gives 0.
    return current ? (static_cast<int32_t>(menu->id) << 16 | current) : 0;
}

OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex, uintptr_t value)
{
    if (!menu)
    {
        return -50;
    }
    menu->refCon = value;
    return noErr;
}

OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex, uintptr_t* value)
{
    if (!menu || !value)
    {
        return -50;
    }
    *value = menu->refCon;
    return noErr;
}

MenuID GetMenuID(MenuRef menu)
{
    return menu ? menu->id : 0;
}

void SetMenuWidth(MenuRef menu, int16_t width)
{
    if (menu)
    {
        menu->width = width;
    }
}

void SetMenuHeight(MenuRef menu, int16_t height)
{
    if (menu)
    {
        menu->height = height;
    }
}

int16_t GetMenuWidth(MenuRef menu)
{
    return menu ? menu->width : 0;
}

int16_t GetMenuHeight(MenuRef menu)
{
    return menu ? menu->height : 0;
}

int16_t LMGetSysFontFam(void)
{
    return Menus().sysFontFamily;
}

void LMSetSysFontFam(int16_t family)
{
    Record("LMSetSysFontFam " + std::to_string(family));
    Menus().sysFontFamily = family;
}

int16_t LMGetSysFontSize(void)
{
    return Menus().sysFontSize;
}

void LMSetSysFontSize(int16_t size)
{
    Record("LMSetSysFontSize " + std::to_string(size));
    Menus().sysFontSize = size;
}

void LMSetLastSPExtra(int32_t value)
{
    // The value is only recorded; nothing stores it.
    Record("LMSetLastSPExtra " + std::to_string(value));
}

}  // extern "C"
