#pragma once

#include <memory>

#include "Platform/AppKit/AppKit.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/Value.h"
#include "Quarn/DataModel/CaptureText.h"
#include "Quarn/Graphics/Color.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/GUI/Widget.h"
#include "Quarn/GUI/Window.h"

namespace Quarn {
namespace GUI {

class ILightWidget;

namespace Widgets {

// The native tooltip of a widget or window: a tooltip rectangle over the target's view whose
// text Cocoa asks for as the tooltip is about to show, read from a text value at that moment.
class CTooltipBase
{
public:
    // The text is not owned and must outlive the tooltip.
    explicit CTooltipBase(const Core::TIConstValue<const char*>& text);
    virtual ~CTooltipBase();

    CTooltipBase(const CTooltipBase&) = delete;
    CTooltipBase& operator=(const CTooltipBase&) = delete;

    // The tooltip covers the light widget's visible part in its host's view; false (and nothing
    // registered) while the light widget has no host.
    virtual bool AttachToLightWidget(ILightWidget* lightWidget);
    virtual bool AttachToWidget(IWidget* widget);
    // The window's content widget carries the tooltip; false without one.
    virtual bool AttachToWindow(IWindow* window);

    // The skin's look of the tooltip; Cocoa draws its own, so only the font is kept.
    void SetFont(const Graphics::IFont& value);
    Graphics::CColor GetBackgroundColor() const { return Graphics::CColor(0, 0, 0); }
    Graphics::CColor GetTextColor() const { return Graphics::CColor(0, 0, 0); }
    void SetBackgroundColor(const Graphics::CColor&) {}
    void SetTextColor(const Graphics::CColor&) {}
    void SetDelay(int) {}
    void SetShowTime(int) {}
    void SetShowOnClick(bool) {}

    // The text for a point of the target's view (Cocoa's bottom-left coordinates); null when the
    // target's hit test refuses the point.
    id StringForPoint(id view, NSPoint point);
    int GetTag() const { return tag; }

private:
    void Detach();
    // The view the tooltip lives on: the widget's, or the light widget's host's.
    id TargetView();
    void Register();
    void Refresh();
    void OnTextChanged() {}

    const Core::TIConstValue<const char*>& text;
    std::unique_ptr<Graphics::IFont> font;
    IWidget* widget;
    ILightWidget* lightWidget;
    Core::TCommand<CTooltipBase> textListener;
    Core::TCommand<CTooltipBase> sizeListener;
    int tag;
    id owner;
};

namespace Private {
struct CTooltipText
{
    DataModel::CCaptureText text;
};
}  // namespace Private

// A tooltip with a text of its own, initially empty.
class CTooltip : private Private::CTooltipText, public CTooltipBase
{
public:
    CTooltip() : CTooltipBase(Private::CTooltipText::text) {}

    void SetText(const char* value) { Private::CTooltipText::text.SetValue(value); }
};

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
