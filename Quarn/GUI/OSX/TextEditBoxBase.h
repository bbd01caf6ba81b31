#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/GUI/OSX/Widget.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

// A native one-line text field bound to a capturable text value: the value decides what is
// shown, and an editing session writes the typed text back inside one capture.
class CTextEditBoxBase : public CWidget
{
public:
    // The value is not owned and must outlive the box.
    explicit CTextEditBoxBase(DataModel::TICaptureValue<const char*>* value);
    ~CTextEditBoxBase() override;

    void Invalidate() override;
    Class CreateNativeClass(Class superclass, const char* className) override;
    void OnNativeEvent(Private::COSXNativeNSEvent& event) override;
    void OnNativeClose(Private::COSXNativeEvent& event) override;
    bool CreateNativeView(IWidget* parent) override;

    // With it on, the value follows every change while typing; else it gets the text at the end.
    void SetUpdateWhileTyping(bool value) { updateWhileTyping = value; }
    DataModel::TICaptureValue<const char*>* GetTextControl() { return value; }
    void SetFont(Graphics::IFont& font);
    void SetTextColor(const Graphics::CColor& colour);
    void SetBackgroundColor(const Graphics::CColor& colour);
    void SetEditBackgroundColor(const Graphics::CColor& colour);
    void SetBordered(bool value);
    void SelectAll();
    // Notified when Return is released in the field.
    Core::IEventProvider& GetReturnKeyEvent() { return returnKey; }

    // The handlers of the field's methods (public for the method table).
    void OnBeginEditing(Private::COSXNativeNotificationEvent& event);
    void OnTextChanged(Private::COSXNativeNotificationEvent& event);
    void OnEndEditing(Private::COSXNativeNotificationEvent& event);
    BOOL OnKeyEquivalent(Private::COSXNativeNSEvent& event);

private:
    id Field();
    // The field's text; null when it has none.
    const char* FieldText();
    void EndCaptureIfOpen();

    DataModel::TICaptureValue<const char*>* value;
    Core::TCommand<CTextEditBoxBase>* refreshListener;
    bool updating;
    bool updateWhileTyping;
    Core::CEventProvider returnKey;
    Graphics::CColor textColor;
    Graphics::CColor backgroundColor;
    Graphics::CColor editBackgroundColor;
    Graphics::IFont* font;
    bool bordered;
    // A capture this box opened and has not closed yet.
    bool capturing;
};

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
