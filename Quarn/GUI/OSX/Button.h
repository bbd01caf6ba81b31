#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/GUI/Button.h"
#include "Quarn/GUI/OSX/Widget.h"

namespace Quarn {
namespace GUI {

// What a check box reports its clicks to (not owned by the check box).
class IButtonEventsHandler
{
public:
    virtual void OnClick() = 0;
    virtual ~IButtonEventsHandler() {}
};

namespace Widgets {

// A native push button that reports clicks through its clicked event.
class CButton : public CWidget, public virtual IButton
{
public:
    CButton();
    ~CButton() override;

    bool CreateNativeView(IWidget* parent) override;
    void SetDefault(bool isDefault) override;
    void Click() override;

    // Stored, and sent to the native button when it exists.
    void SetTitle(const char* text);
    Core::IEventProvider& GetClickedEvent() { return clicked; }

private:
    void OnClicked();

    Core::CEventProvider clicked;
    id actionTarget;
    Core::TCommand<CButton> clickCommand;
    Core::CCharString title;
};

// A two-state native button (check box look or push-on/push-off look). A click reaches the
// events handler first, then the clicked event; the native state has already changed by then.
class CCheckBoxBase : public CWidget
{
public:
    CCheckBoxBase();
    ~CCheckBoxBase() override;

    bool CreateNativeView(IWidget* parent) override;
    virtual IButtonEventsHandler* GetEventsHandler() = 0;

    void SetTitle(const char* text);
    void SetPushButtonLook(bool pushButtonLook);
    void SetChecked(bool checked);
    // False without a native button.
    bool IsChecked();
    Core::IEventProvider& GetClickedEvent() { return clicked; }

private:
    void OnClicked();

    Core::CEventProvider clicked;
    id actionTarget;
    Core::TCommand<CCheckBoxBase> clickCommand;
    bool pushButtonLook;
    Core::CCharString title;
};

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
