/*
 * Implements the headless NSNumber, NSPasteboard, NSCell and its kinds, NSButton and NSTextField
 * as builtin classes whose per-object C++ state is fetched with ObjCStateOf. Most methods are free
 * functions that look up that state and return a zero or nil result when the object carries none.
 * The button and text field method tables share the CCellControlState accessors for cell, font and
 * values. A text field is its own editor: keyDown: feeds Edit, which opens a session with
 * textDidBeginEditing:, stores the text and sends textDidChange:, and EndEditing closes it. Cut,
 * copy and paste go through one general pasteboard, which the AppKitDriver functions also read and
 * write directly.
 */
#include <algorithm>
#include <cstring>

#include "Platform/AppKit/ControlState.h"

namespace {

// Callers treat a null result as an object without this kind of state and fall back to a zero or
// nil answer.
template <class T>
T* S(id object)
{
    return ObjCStateOf<T>(object);
}

// Numbers ------------------------------------------------------------------------------------

class CNumberState : public CObjCState
{
public:
    // Stored as long so integerValue returns it whole; NSNumber_numberWithInt only ever stores an
    // int.
    long value = 0;
};

int IntValue(id self, SEL)
{
    CNumberState* n = S<CNumberState>(self);
    // Narrowed to int; only numberWithInt: fills it, so the value always fits.
    return n != nullptr ? static_cast<int>(n->value) : 0;
}

NSInteger IntegerValue(id self, SEL)
{
    CNumberState* n = S<CNumberState>(self);
    return n != nullptr ? n->value : 0;
}

// The type strings are Objective-C encodings: "i" returns int, "q" a 64-bit NSInteger, "@" is self
// and ":" the selector.
const ObjCMethodEntry numberMethods[] = {
    {"intValue", ObjCImp(IntValue), "i@:"},
    {"integerValue", ObjCImp(IntegerValue), "q@:"},
};

Class NSNumberClass()
{
    // A function-local static, so the class is registered once, on the first call.
    static Class cls = MakeBuiltin<CNumberState>("NSNumber", NSObjectClass(), numberMethods);
    return cls;
}

// Pasteboard ---------------------------------------------------------------------------------

class CPasteboardState : public CObjCState
{
public:
    // Separates "holds an empty string" from "holds nothing": after clearContents the text is ""
    // but stringForType: answers nil.
    bool has = false;
    CStringSlot text;
};

void ClearContents(id self, SEL)
{
    if (CPasteboardState* p = S<CPasteboardState>(self))
    {
        p->has = false;
        p->text.SetText("");
    }
}

BOOL SetStringForType(id self, SEL, id text, id)
{
    CPasteboardState* p = S<CPasteboardState>(self);
    // A nil string is refused and leaves the old contents; the type argument is ignored, so the
    // pasteboard holds one string whatever the type.
    if (p == nullptr || text == nullptr)
        return NO;
    p->text.Set(text);
    p->has = true;
    return YES;
}

id StringForType(id self, SEL, id)
{
    CPasteboardState* p = S<CPasteboardState>(self);
    // Returns the slot's own object without retaining it, so the pasteboard still owns it.
    return p != nullptr && p->has ? p->text.Get() : nullptr;
}

const ObjCMethodEntry pasteboardMethods[] = {
    {"clearContents", ObjCImp(ClearContents), "q@:"},
    {"setString:forType:", ObjCImp(SetStringForType), "c@:@@"},
    {"stringForType:", ObjCImp(StringForType), "@@:@"},
};

// Cells --------------------------------------------------------------------------------------

class CCellState : public CObjCState
{
public:
    id controlView = nullptr;  // not retained: the control owns the cell
    bool scrollable = false;
};

id ControlView(id self, SEL)
{
    CCellState* c = S<CCellState>(self);
    return c != nullptr ? c->controlView : nullptr;
}

void SetScrollable(id self, SEL, BOOL value)
{
    if (CCellState* c = S<CCellState>(self))
        c->scrollable = value != NO;
}

BOOL IsScrollable(id self, SEL)
{
    CCellState* c = S<CCellState>(self);
    return c != nullptr && c->scrollable ? YES : NO;
}

const ObjCMethodEntry cellMethods[] = {
    {"controlView", ObjCImp(ControlView), "@@:"},
    {"setScrollable:", ObjCImp(SetScrollable), "v@:c"},
    {"isScrollable", ObjCImp(IsScrollable), "c@:"},
};
// The cell kinds add nothing to NSCell; a method table needs one entry, and one without an
// implementation is skipped.
const ObjCMethodEntry noMethods[] = {{"cellKind", nullptr, nullptr}};


Class NSTextFieldCellClass()
{
    // Registered without a state type and with the placeholder method table, so everything it
    // answers comes from NSCell.
    static Class cls = MakeBuiltinStateless("NSTextFieldCell", NSCellClass(), noMethods);
    return cls;
}

// Controls with cells --------------------------------------------------------------------------

id Cell(id self, SEL)
{
    CCellControlState* c = S<CCellControlState>(self);
    if (c == nullptr)
        return nullptr;
    if (c->cell == nullptr)
    {
        // CellClass is virtual: NSCell by default, NSButtonCell for a button, NSTextFieldCell for
        // a text field. The +1 from alloc_init is the control's reference, dropped in
        // ~CCellControlState.
        c->cell = objc_alloc_init(c->CellClass());
        // The back pointer is set only when the new cell carries CCellState; controlView otherwise
        // reads nil.
        if (CCellState* cell = S<CCellState>(c->cell))
            cell->controlView = self;
    }
    return c->cell;
}

void SetFont(id self, SEL, CTFontRef font)
{
    CCellControlState* c = S<CCellControlState>(self);
    // Retaining before releasing would keep a repeated font alive anyway; the equality test just
    // skips the work.
    if (c == nullptr || c->font == font)
        return;
    CTFontRetain(font);
    CTFontRelease(c->font);
    c->font = font;
}

CTFontRef Font(id self, SEL)
{
    CCellControlState* c = S<CCellControlState>(self);
    return c != nullptr ? c->font : nullptr;
}

id StringValue(id self, SEL)
{
    CCellControlState* c = S<CCellControlState>(self);
    // Get builds the NSString from the stored text on first need, so a control never given a
    // string answers an empty one.
    return c != nullptr ? c->stringValue.Get() : nullptr;
}

void SetObjectValue(id self, SEL, id value)
{
    CCellControlState* c = S<CCellControlState>(self);
    if (c == nullptr)
        return;
    // Retain before release, so setting the value already held never frees it.
    objc_retain(value);
    objc_release(c->objectValue);
    c->objectValue = value;
}

id ObjectValue(id self, SEL)
{
    CCellControlState* c = S<CCellControlState>(self);
    return c != nullptr ? c->objectValue : nullptr;
}

// Buttons ------------------------------------------------------------------------------------


void SetTitle(id self, SEL, id title)
{
    // The title is the button's string value, which is why "title" reads back through StringValue.
    if (CButtonState* b = S<CButtonState>(self))
        b->stringValue.Set(title);
}

void SetButtonType(id self, SEL, NSUInteger type)
{
    if (CButtonState* b = S<CButtonState>(self))
        b->buttonType = type;
}

NSUInteger ButtonType(id self, SEL)
{
    CButtonState* b = S<CButtonState>(self);
    return b != nullptr ? b->buttonType : 0;
}

void SetBezelStyle(id self, SEL, NSUInteger style)
{
    if (CButtonState* b = S<CButtonState>(self))
        b->bezelStyle = style;
}

NSUInteger BezelStyle(id self, SEL)
{
    CButtonState* b = S<CButtonState>(self);
    return b != nullptr ? b->bezelStyle : 0;
}

void SetAllowsMixedState(id self, SEL, BOOL allows)
{
    if (CButtonState* b = S<CButtonState>(self))
        b->allowsMixed = allows != NO;
}

BOOL AllowsMixedState(id self, SEL)
{
    CButtonState* b = S<CButtonState>(self);
    return b != nullptr && b->allowsMixed ? YES : NO;
}

void SetState(id self, SEL, NSInteger state)
{
    CButtonState* b = S<CButtonState>(self);
    if (b == nullptr)
        return;
    // Without the mixed state any state that is not off is on.
    b->state = state == NSOffState ? NSOffState : (state < 0 && b->allowsMixed ? -1 : NSOnState);
}

NSInteger State(id self, SEL)
{
    CButtonState* b = S<CButtonState>(self);
    return b != nullptr ? b->state : 0;
}

void PerformClick(id self, SEL, id)
{
    CButtonState* b = S<CButtonState>(self);
    // A disabled button ignores clicks, including mouse downs, which arrive here.
    if (b == nullptr || !b->enabled)
        return;
    // Retained across the action because its target may release the button; balanced at the end.
    objc_retain(self);
    // Only push-on/push-off, toggle and switch buttons flip, before the action, so the target
    // reads the new state. A mixed -1 is not NSOnState and so becomes on.
    if (b->buttonType == NSPushOnPushOffButton || b->buttonType == NSToggleButton ||
        b->buttonType == NSSwitchButton)
        b->state = b->state == NSOnState ? NSOffState : NSOnState;
    ObjCSend<BOOL>(self, "sendAction:to:", b->action, b->target);
    objc_release(self);
}

void ButtonMouseDown(id self, SEL, id)
{
    // Sent as a message rather than called, so a class that overrides performClick: gets the mouse
    // down.
    ObjCSend(self, "performClick:", self);
}

const ObjCMethodEntry buttonMethods[] = {
    {"cell", ObjCImp(Cell), "@@:"},
    {"setFont:", ObjCImp(SetFont), "v@:^v"},
    {"font", ObjCImp(Font), "^v@:"},
    {"setObjectValue:", ObjCImp(SetObjectValue), "v@:@"},
    {"objectValue", ObjCImp(ObjectValue), "@@:"},
    {"setTitle:", ObjCImp(SetTitle), "v@:@"},
    {"title", ObjCImp(StringValue), "@@:"},
    {"setButtonType:", ObjCImp(SetButtonType), "v@:Q"},
    {"buttonType", ObjCImp(ButtonType), "Q@:"},
    {"setBezelStyle:", ObjCImp(SetBezelStyle), "v@:Q"},
    {"bezelStyle", ObjCImp(BezelStyle), "Q@:"},
    {"setAllowsMixedState:", ObjCImp(SetAllowsMixedState), "v@:c"},
    {"allowsMixedState", ObjCImp(AllowsMixedState), "c@:"},
    {"setState:", ObjCImp(SetState), "v@:q"},
    {"state", ObjCImp(State), "q@:"},
    {"performClick:", ObjCImp(PerformClick), "v@:@"},
    {"mouseDown:", ObjCImp(ButtonMouseDown), "v@:@"},
    {"acceptsFirstResponder", ObjCImp(+[](id, SEL) -> BOOL { return YES; }), "c@:"},
};

// Text fields ---------------------------------------------------------------------------------

class CTextFieldState : public CCellControlState
{
public:
    // Releases the colours only; cell, font and object value go in ~CCellControlState, which runs
    // after this.
    ~CTextFieldState() override
    {
        objc_release(textColor);
        objc_release(backgroundColor);
    }
    Class CellClass() const override { return NSTextFieldCellClass(); }

    bool bordered = true;
    bool editable = true;
    id textColor = nullptr;        // retained
    id backgroundColor = nullptr;  // retained
    bool editing = false;          // a session under way (first change seen)
    // ClampSelection brings these to start ≤ end ≤ text length before they index the text.
    size_t selectionStart = 0;     // UTF-8 byte offsets into the text
    size_t selectionEnd = 0;
};

CTextFieldState* Field(id self)
{
    return S<CTextFieldState>(self);
}

void SendText(id self, const char* selector, id name)
{
    // The message goes to the field itself; its own implementations do nothing, so a class that
    // wants the notification overrides them.
    ObjCSend(self, selector, NSNotification_create(name, self));
}

void SelectAllText(CTextFieldState* f)
{
    f->selectionStart = 0;
    f->selectionEnd = f->stringValue.text.size();
}

void ClampSelection(CTextFieldState* f)
{
    const size_t size = f->stringValue.text.size();
    // Example: text "abc" (3 bytes), selection 5..7 becomes 3..3, an empty selection at the end.
    f->selectionEnd = std::min(f->selectionEnd, size);
    f->selectionStart = std::min(f->selectionStart, f->selectionEnd);
}

bool IsFirstResponder(id self)
{
    id window = ObjCSend<id>(self, "window");
    return window != nullptr && ObjCSend<id>(window, "firstResponder") == self;
}

// Replaces the selection with the text as the user's edit: opens the session on its first change.
void Edit(id self, const std::string& replacement)
{
    CTextFieldState* f = Field(self);
    // Non-editable fields ignore every edit, whether typed, cut or pasted.
    if (f == nullptr || !f->editable)
        return;
    // Kept alive across the notifications below, whose handlers may release the field.
    objc_retain(self);
    ClampSelection(f);
    // Built on a copy: the stored text does not change until the begin notification has run.
    std::string text = f->stringValue.text;
    text.replace(f->selectionStart, f->selectionEnd - f->selectionStart, replacement);
    // Caret after the inserted text. Example: "hello" with 1..3 selected and "XY" typed gives
    // "hXYlo", caret at 3.
    f->selectionStart = f->selectionEnd = f->selectionStart + replacement.size();
    const size_t caret = f->selectionStart;
    // The flag is set before the notification so an edit made from inside textDidBeginEditing:
    // does not send it twice.
    const bool begins = !f->editing;
    f->editing = true;
    if (begins)
        SendText(self, "textDidBeginEditing:", NSControlTextDidBeginEditingNotification());
    // State is fetched again and the session checked: a begin handler that ended editing drops
    // this change.
    if ((f = Field(self)) != nullptr && f->editing)
    {
        f->stringValue.SetText(text);
        f->selectionStart = f->selectionEnd = caret;
        SendText(self, "textDidChange:", NSControlTextDidChangeNotification());
    }
    objc_release(self);
}

void EndEditing(id self)
{
    CTextFieldState* f = Field(self);
    if (f == nullptr || !f->editing)
        return;
    // Cleared before the notification so a re-entrant EndEditing sends textDidEndEditing: only
    // once.
    f->editing = false;
    SendText(self, "textDidEndEditing:", NSControlTextDidEndEditingNotification());
}

void SetStringValue(id self, SEL, id value)
{
    CTextFieldState* f = Field(self);
    if (f == nullptr)
        return;
    f->stringValue.Set(value);
    // A programmatic set puts the caret at the end and neither opens nor closes an editing
    // session.
    f->selectionStart = f->selectionEnd = f->stringValue.text.size();
}

void SetBordered(id self, SEL, BOOL value)
{
    if (CTextFieldState* f = Field(self))
        f->bordered = value != NO;
}

BOOL IsBordered(id self, SEL)
{
    CTextFieldState* f = Field(self);
    return f != nullptr && f->bordered ? YES : NO;
}

void SetEditable(id self, SEL, BOOL value)
{
    if (CTextFieldState* f = Field(self))
        f->editable = value != NO;
}

BOOL IsEditable(id self, SEL)
{
    CTextFieldState* f = Field(self);
    return f != nullptr && f->editable ? YES : NO;
}

// Retain before release, as in SetObjectValue, so passing the value already held is harmless.
void Keep(id& slot, id value)
{
    objc_retain(value);
    objc_release(slot);
    slot = value;
}

void SetTextColor(id self, SEL, id colour)
{
    if (CTextFieldState* f = Field(self))
        Keep(f->textColor, colour);
}

id TextColor(id self, SEL)
{
    CTextFieldState* f = Field(self);
    return f != nullptr ? f->textColor : nullptr;
}

void SetBackgroundColor(id self, SEL, id colour)
{
    if (CTextFieldState* f = Field(self))
        Keep(f->backgroundColor, colour);
}

id BackgroundColor(id self, SEL)
{
    CTextFieldState* f = Field(self);
    return f != nullptr ? f->backgroundColor : nullptr;
}

void SelectText(id self, SEL, id)
{
    CTextFieldState* f = Field(self);
    if (f == nullptr)
        return;
    // Without a window the field only selects its text; with one it first takes the first
    // responder if it lacks it.
    if (id window = ObjCSend<id>(self, "window"))
        if (!IsFirstResponder(self))
            ObjCSend<BOOL>(window, "makeFirstResponder:", self);
    // Fetched again because making the field first responder runs other responders' code.
    if ((f = Field(self)) != nullptr)
        SelectAllText(f);
}

id CurrentEditor(id self, SEL)
{
    CTextFieldState* f = Field(self);
    // The field answers as its own editor only during a session, so currentEditor is nil before
    // the first change.
    return f != nullptr && f->editing ? self : nullptr;
}

void FieldKeyDown(id self, SEL, id event)
{
    CTextFieldState* f = Field(self);
    if (f == nullptr)
        return;
    // Command and Control combinations are shortcuts, never text.
    if ((ObjCSend<NSUInteger>(event, "modifierFlags") & (NSCommandKeyMask | NSControlKeyMask)) != 0)
        return;
    // The event's characters as UTF-8, compared below with single-byte key strings.
    const std::string typed = NSStringToStd(ObjCSend<id>(event, "characters"));
    // Return, newline and Tab only end the session; the text is left alone and focus does not move
    // here.
    if (typed == "\r" || typed == "\n" || typed == "\t")
    {
        EndEditing(self);
        return;
    }
    if (typed == "\x1b")
    {
        // The field editor reads Escape as the cancel command, which goes up the responder chain
        // to the first that takes it (a panel closing itself, for instance).
        SEL cancel = sel_registerName("cancelOperation:");
        objc_retain(self);
        // The search starts at the next responder, so the field never handles Escape itself; with
        // no taker the key is dropped.
        for (id r = ObjCSend<id>(self, "nextResponder"); r != nullptr; r = ObjCSend<id>(r, "nextResponder"))
            if (class_respondsToSelector(object_getClass(r), cancel))
            {
                objc_msgSend<void, id>(r, cancel, self);
                break;
            }
        objc_release(self);
        return;
    }
    // The Delete key: removes the selection, or one character before the caret when nothing is
    // selected.
    if (typed == "\x7f")
    {
        ClampSelection(f);
        if (f->selectionStart == f->selectionEnd)
        {
            // Caret at the start with nothing selected: nothing to delete and no session opened.
            if (f->selectionStart == 0)
                return;
            // One character back, whole in UTF-8.
            size_t start = f->selectionStart - 1;
            // Steps back over UTF-8 continuation bytes (10xxxxxx). Example: "aé" is 61 C3 A9;
            // caret 3 moves to 2 (A9), then 1 (C3), and both bytes go.
            while (start > 0 && (static_cast<unsigned char>(f->stringValue.text[start]) & 0xC0) == 0x80)
                --start;
            f->selectionStart = start;
        }
        Edit(self, std::string());
        return;
    }
    // Drops an empty string and control characters; a first byte of 0x80 or more passes, as
    // multi-byte UTF-8 text.
    if (typed.empty() || static_cast<unsigned char>(typed[0]) < 0x20)
        return;
    Edit(self, typed);
}

BOOL FieldResignFirstResponder(id self, SEL)
{
    EndEditing(self);
    // Always agrees to give up first responder, closing any session first.
    return YES;
}

void FieldWillMoveToWindow(id self, SEL, id window)
{
    // A nil window means the field is being taken out of its window.
    if (window == nullptr)
        EndEditing(self);
}

void Copy(id self, SEL, id)
{
    CTextFieldState* f = Field(self);
    // An empty selection copies nothing and leaves the pasteboard as it was.
    if (f == nullptr || f->selectionStart == f->selectionEnd)
        return;
    ClampSelection(f);
    const std::string selected = f->stringValue.text.substr(f->selectionStart, f->selectionEnd - f->selectionStart);
    id pasteboard = NSPasteboard_generalPasteboard();
    ObjCSend<NSInteger>(pasteboard, "clearContents");
    // Clears before setting, so the pasteboard holds only the selected text.
    ObjCSend<BOOL>(pasteboard, "setString:forType:", NSString_stringWithUTF8String(selected.c_str()),
                   NSStringPboardType());
}

void Cut(id self, SEL selector, id sender)
{
    CTextFieldState* f = Field(self);
    // Checked here too so a read-only field neither copies nor deletes on cut.
    if (f == nullptr || !f->editable || f->selectionStart == f->selectionEnd)
        return;
    Copy(self, selector, sender);
    Edit(self, std::string());
}

void Paste(id self, SEL, id)
{
    // Nothing on the pasteboard means no edit; otherwise the text replaces the selection and may
    // open a session.
    id text = ObjCSend<id>(NSPasteboard_generalPasteboard(), "stringForType:", NSStringPboardType());
    if (text != nullptr)
        Edit(self, NSStringToStd(text));
}

void SelectAll(id self, SEL, id)
{
    if (CTextFieldState* f = Field(self))
        SelectAllText(f);
}

// The field's default answers to its own text notifications.
void TextNothing(id, SEL, id)
{
}

// acceptsFirstResponder maps to IsEditable, so only editable fields take keyboard focus.
const ObjCMethodEntry textFieldMethods[] = {
    {"cell", ObjCImp(Cell), "@@:"},
    {"setFont:", ObjCImp(SetFont), "v@:^v"},
    {"font", ObjCImp(Font), "^v@:"},
    {"setObjectValue:", ObjCImp(SetObjectValue), "v@:@"},
    {"objectValue", ObjCImp(ObjectValue), "@@:"},
    {"setStringValue:", ObjCImp(SetStringValue), "v@:@"},
    {"stringValue", ObjCImp(StringValue), "@@:"},
    {"setBordered:", ObjCImp(SetBordered), "v@:c"},
    {"isBordered", ObjCImp(IsBordered), "c@:"},
    {"setEditable:", ObjCImp(SetEditable), "v@:c"},
    {"isEditable", ObjCImp(IsEditable), "c@:"},
    {"setTextColor:", ObjCImp(SetTextColor), "v@:@"},
    {"textColor", ObjCImp(TextColor), "@@:"},
    {"setBackgroundColor:", ObjCImp(SetBackgroundColor), "v@:@"},
    {"backgroundColor", ObjCImp(BackgroundColor), "@@:"},
    {"selectText:", ObjCImp(SelectText), "v@:@"},
    {"currentEditor", ObjCImp(CurrentEditor), "@@:"},
    {"keyDown:", ObjCImp(FieldKeyDown), "v@:@"},
    {"acceptsFirstResponder", ObjCImp(IsEditable), "c@:"},
    {"resignFirstResponder", ObjCImp(FieldResignFirstResponder), "c@:"},
    {"viewWillMoveToWindow:", ObjCImp(FieldWillMoveToWindow), "v@:@"},
    {"cut:", ObjCImp(Cut), "v@:@"},
    {"copy:", ObjCImp(Copy), "v@:@"},
    {"paste:", ObjCImp(Paste), "v@:@"},
    {"selectAll:", ObjCImp(SelectAll), "v@:@"},
    {"textDidBeginEditing:", ObjCImp(TextNothing), "v@:@"},
    {"textDidChange:", ObjCImp(TextNothing), "v@:@"},
    {"textDidEndEditing:", ObjCImp(TextNothing), "v@:@"},
};

}  // namespace

CCellControlState::~CCellControlState()
{
    // The back pointer is cleared before the release, since another owner may keep the cell alive
    // beyond its control.
    if (CCellState* c = ObjCStateOf<CCellState>(cell))
        c->controlView = nullptr;
    objc_release(cell);
    CTFontRelease(font);
    objc_release(objectValue);
}

Class CCellControlState::CellClass() const
{
    return NSCellClass();
}

id NSNumber_numberWithInt(int value)
{
    // Allocated without init; the int is stored straight into the state, and the caller gets an
    // autoreleased object.
    id number = objc_alloc(NSNumberClass());
    if (CNumberState* n = S<CNumberState>(number))
        n->value = value;
    return objc_autorelease(number);
}

Class NSPasteboardClass()
{
    static Class cls = MakeBuiltin<CPasteboardState>("NSPasteboard", NSObjectClass(), pasteboardMethods);
    return cls;
}

id NSPasteboard_generalPasteboard()
{
    // Made once; every call returns the same pasteboard object.
    static id pasteboard = KeptOnce(objc_alloc(NSPasteboardClass()));
    return pasteboard;
}

id NSStringPboardType()
{
    static id type = ConstantString("NSStringPboardType");
    return type;
}

Class NSButtonCellClass()
{
    static Class cls = MakeBuiltinStateless("NSButtonCell", NSCellClass(), noMethods);
    return cls;
}

Class NSCellClass()
{
    static Class cls = MakeBuiltin<CCellState>("NSCell", NSObjectClass(), cellMethods);
    return cls;
}

Class NSTextFieldClass()
{
    static Class cls = MakeBuiltin<CTextFieldState>("NSTextField", NSControlClass(), textFieldMethods);
    return cls;
}

Class NSButtonClass()
{
    static Class cls = MakeBuiltin<CButtonState>("NSButton", NSControlClass(), buttonMethods);
    return cls;
}

namespace AppKitDriver {

std::string PasteboardString()
{
    CPasteboardState* p = S<CPasteboardState>(NSPasteboard_generalPasteboard());
    // Reads the stored text directly, making no string object; "" when nothing is held.
    return p != nullptr && p->has ? p->text.text : std::string();
}

void SetPasteboardString(const char* text)
{
    if (CPasteboardState* p = S<CPasteboardState>(NSPasteboard_generalPasteboard()))
    {
        // A null text stores "" with has false, leaving the pasteboard as clearContents would.
        p->text.SetText(text != nullptr ? text : "");
        p->has = text != nullptr;
    }
}

}  // namespace AppKitDriver

namespace AppKitDriver {

void GetTextSelection(id field, NSUInteger& start, NSUInteger& length)
{
    start = length = 0;
    if (CTextFieldState* f = Field(field))
    {
        // Clamping here also corrects the field's stored selection, not just the values returned.
        ClampSelection(f);
        start = f->selectionStart;
        length = f->selectionEnd - f->selectionStart;
    }
}

}  // namespace AppKitDriver
