#pragma once

// The Menu Manager calls of the library's pop-up editors: custom menus drawn by a menu definition
// procedure of their own, shown with PopUpMenuSelect. The stand-in runs the procedure as the
// Menu Manager does (size, place, draw, then find and highlight items while the scripted mouse
// is down) in a screen-sized menu port whose local coordinates are global ones.

#include <cstdint>

#include "Platform/QuickDraw/QuickDraw.h"

extern "C" {

typedef struct OpaqueMenuRef* MenuRef;
typedef int16_t MenuID;
typedef uint16_t MenuItemIndex;
typedef void (*MenuDefProcPtr)(int16_t message, MenuRef menu, Rect* menuRect, Point hitPt, int16_t* whichItem);
typedef MenuDefProcPtr MenuDefUPP;

enum
{
    kMenuDrawMsg = 0,
    kMenuSizeMsg = 2,
    kMenuPopUpMsg = 3,
    kMenuThemeSavvyMsg = 7,
    kMenuFindItemMsg = 10,
    kMenuHiliteItemMsg = 11,
    kMenuDefProcPtr = 1,
    hierMenu = -1
};

struct MenuDefSpec
{
    uint32_t defType;
    MenuDefUPP defProc;
};

// What whichItem points to for the highlight message.
struct HiliteMenuItemData
{
    MenuItemIndex previousItem;
    MenuItemIndex newItem;
};

MenuDefUPP NewMenuDefUPP(MenuDefProcPtr proc);
OSStatus CreateCustomMenu(const MenuDefSpec* definition, MenuID id, uint32_t attributes, MenuRef* outMenu);
void DisposeMenu(MenuRef menu);
void InsertMenu(MenuRef menu, MenuID beforeID);
void DeleteMenu(MenuID id);
// The menu id in the upper 16 bits and the item in the lower; 0 for no item.
int32_t PopUpMenuSelect(MenuRef menu, int16_t top, int16_t left, int16_t popUpItem);
// Reference values are pointer-wide here (item 0 is the menu's own).
OSStatus SetMenuItemRefCon(MenuRef menu, MenuItemIndex item, uintptr_t value);
OSStatus GetMenuItemRefCon(MenuRef menu, MenuItemIndex item, uintptr_t* value);
MenuID GetMenuID(MenuRef menu);
void SetMenuWidth(MenuRef menu, int16_t width);
void SetMenuHeight(MenuRef menu, int16_t height);
int16_t GetMenuWidth(MenuRef menu);
int16_t GetMenuHeight(MenuRef menu);

// The system font of menus.
int16_t LMGetSysFontFam(void);
void LMSetSysFontFam(int16_t family);
int16_t LMGetSysFontSize(void);
void LMSetSysFontSize(int16_t size);
void LMSetLastSPExtra(int32_t value);

}  // extern "C"
