#pragma once

// What the control, menu and panel files share.

#include <string>

#include "Platform/AppKit/Builtin.h"
#include "Platform/AppKit/ViewState.h"
#include "Platform/CoreGraphics/CoreText.h"

// A string object kept with its text (retained).
class CStringSlot
{
public:
    CStringSlot() = default;
    CStringSlot(const CStringSlot&) = delete;
    CStringSlot& operator=(const CStringSlot&) = delete;
    ~CStringSlot() { objc_release(object); }

    void Set(id value)
    {
        objc_retain(value);
        objc_release(object);
        object = value;
        text = NSStringToStd(value);
    }
    void SetText(const std::string& value)
    {
        id made = ObjCSend<id>(objc_alloc(NSStringClass()), "initWithUTF8String:", value.c_str());
        objc_release(object);
        object = made;
        text = value;
    }
    // The object; an empty string is made for a slot never set.
    id Get()
    {
        if (object == nullptr)
            SetText(text);
        return object;
    }

    id object = nullptr;
    std::string text;
};

// A control with a cell, a font, a string and an object value.
class CCellControlState : public CControlState
{
public:
    ~CCellControlState() override;
    virtual Class CellClass() const;

    id cell = nullptr;  // retained, made on first use
    CTFontRef font = nullptr;
    CStringSlot stringValue;
    id objectValue = nullptr;  // retained
};

Class NSButtonCellClass();

class CButtonState : public CCellControlState
{
public:
    Class CellClass() const override { return NSButtonCellClass(); }

    NSUInteger buttonType = NSMomentaryLightButton;
    NSUInteger bezelStyle = 0;
    bool allowsMixed = false;
    NSInteger state = NSOffState;
};

// The menu a pop-up button or cell runs: answered by the scripted responder, submenus in turn;
// the chosen item (null when dismissed, or when a separator or disabled item was chosen).
id MenuTrack(id menu);
// Sends the item's action to its target (up the responder chain without one).
void MenuItemPerform(id item);
