/*
 * Gives a widget, a light widget's area or a window's content a native tooltip. An owner object of
 * a run-time made class answers the view's requests for tooltip text by calling the tooltip back
 * through an instance variable. Attaching detaches first, records the target, registers a tooltip
 * rectangle on the target's view and listens to the target's size, so that each resize remakes the
 * rectangle. The tag the view returns names the rectangle for removal, and the text is read only
 * when asked.
 */
#include "Quarn/GUI/OSX/Tooltip.h"

#include "Quarn/GUI/LightWidget.h"

#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

namespace {

const char* const callbackMember = "m_CallbackDataMember";

// The destructor clears the owner's variable, so a request arriving afterwards returns nil and no
// tooltip shows.
id StringForToolTip(id self, SEL, id view, NSInteger, NSPoint point, void*)
{
    void* value = nullptr;
    object_getInstanceVariable(self, callbackMember, &value);
    CTooltipBase* tooltip = static_cast<CTooltipBase*>(value);
    return tooltip != nullptr ? tooltip->StringForPoint(view, point) : nullptr;
}

Class OwnerClass()
{
    static const OSXNative::CMethodDescription methods[] = {
        {"view:stringForToolTip:point:userData:", reinterpret_cast<IMP>(&StringForToolTip),
         "@@:@q{_NSPoint=ff}^v"},
    };
    static const OSXNative::CIvarDescription ivars[] = {{callbackMember, "^v"}};
    std::unique_ptr<char[]> name(OSXNative::MakeClassName("CTooltipBase_COSXTooltipOwner"));
    return OSXNative::GetOrMakeClass(name.get(), "NSObject", methods, 1, ivars, 1);
}

}  // namespace

CTooltipBase::CTooltipBase(const Core::TIConstValue<const char*>& text)
    : text(text), font(Graphics::CFont::GetDefaultFont()->Clone()), widget(nullptr), lightWidget(nullptr),
      textListener(this, &CTooltipBase::OnTextChanged), sizeListener(this, &CTooltipBase::Refresh), tag(-1),
      owner(objc_alloc_init(OwnerClass()))
{
    object_setInstanceVariable(owner, callbackMember, this);
    // textListener's handler does nothing: the text is read at each request, so a changed value
    // needs no new rectangle.
    text.GetValueChangedEvent().AddListener(textListener);
}

CTooltipBase::~CTooltipBase()
{
    text.GetValueChangedEvent().RemoveListener(&textListener);
    Detach();
    object_setInstanceVariable(owner, callbackMember, nullptr);
    objc_release(owner);
}

void CTooltipBase::SetFont(const Graphics::IFont& value)
{
    font.reset(value.Clone());
}

void CTooltipBase::Detach()
{
    // -1 means nothing is registered. This runs while widget and lightWidget are still set, since
    // TargetView finds the view through them.
    if (tag != -1)
        if (id view = TargetView())
            ObjCSend(view, "removeToolTip:", NSInteger(tag));
    tag = -1;
    if (widget != nullptr)
        widget->GetSizeChangedEvent().RemoveListener(&sizeListener);
    if (lightWidget != nullptr)
        lightWidget->GetSizeChangedEvent().RemoveListener(&sizeListener);
    widget = nullptr;
    lightWidget = nullptr;
}

id CTooltipBase::TargetView()
{
    // A direct widget wins over a light widget; a light widget without a host gives no view.
    IWidget* carrier = widget != nullptr ? widget : lightWidget != nullptr ? lightWidget->GetHostWidget() : nullptr;
    return carrier != nullptr ? OSXGUIUtils::AsNSView(static_cast<id>(carrier->GetNativeHandle())) : nullptr;
}

void CTooltipBase::Register()
{
    id view = TargetView();
    if (view == nullptr)
        return;
    // A widget's rectangle is its whole size from its own origin; a light widget's is its visible
    // part.
    const Core::C2DRectangle area = widget != nullptr
                                        ? Core::C2DRectangle(Core::C2DPoint(0, 0), widget->GetSize())
                                        : GetLightWidgetVisibleRectangle(lightWidget);
    const NSRect rect = OSXGUIUtils::ToNSRectInView(view, area);
    // The view's tag is kept for removeToolTip:; the this passed as user data is not read back,
    // since StringForToolTip finds the tooltip through the owner's variable.
    tag = static_cast<int>(ObjCSend<NSInteger>(view, "addToolTipRect:owner:userData:", rect, owner,
                                               static_cast<void*>(this)));
}

bool CTooltipBase::AttachToLightWidget(ILightWidget* target)
{
    Detach();
    lightWidget = target;
    // Without a host there is no view: nothing is registered and no size listener is added.
    if (lightWidget == nullptr || lightWidget->GetHostWidget() == nullptr)
        return false;
    Register();
    lightWidget->GetSizeChangedEvent().AddListener(sizeListener);
    return true;
}

bool CTooltipBase::AttachToWidget(IWidget* target)
{
    Detach();
    widget = target;
    if (widget == nullptr)
        return false;
    Register();
    widget->GetSizeChangedEvent().AddListener(sizeListener);
    return true;
}

bool CTooltipBase::AttachToWindow(IWindow* window)
{
    IWidget* content = window != nullptr ? window->GetContent() : nullptr;
    return content != nullptr && AttachToWidget(content);
}

void CTooltipBase::Refresh()
{
    // Runs on each size change of the target: the old rectangle goes and one of the current size
    // is registered.
    if (widget == nullptr && lightWidget == nullptr)
        return;
    if (tag != -1)
        if (id view = TargetView())
            ObjCSend(view, "removeToolTip:", NSInteger(tag));
    tag = -1;
    Register();
}

id CTooltipBase::StringForPoint(id view, NSPoint point)
{
    const Core::C2DPoint p = OSXGUIUtils::FromNSPointInView(view, point);
    bool shown = false;
    if (widget != nullptr)
    {
        shown = widget->HitTest(p);
    }
    else if (lightWidget != nullptr)
    {
        const Core::C2DRectangle area(lightWidget->GetAbsolutePosition(), lightWidget->GetSize());
        // The point must lie in the light widget's absolute rectangle, and its hit test gets it
        // relative to that position, e.g. (110,45) with the light widget at (100,40) is tested as
        // (10,5).
        shown = p.IsInside(area) && lightWidget->HitTest(p - area.position);
    }
    return shown ? NSString_stringWithUTF8String(text.GetValue()) : nullptr;
}

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
