#include "Quarn/GUI/OSX/Tooltip.h"

#include "Quarn/GUI/OSX/OSXGUIUtils.h"
#include "Quarn/GUI/OSX/RuntimeClassRegistry.h"

namespace Quarn {
namespace GUI {
namespace Widgets {

namespace {

const char* const callbackMember = "m_CallbackDataMember";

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
    : text(text), font(Graphics::CFont::GetDefaultFont()->Clone()), widget(nullptr),
      textListener(this, &CTooltipBase::OnTextChanged), sizeListener(this, &CTooltipBase::Refresh), tag(-1),
      owner(objc_alloc_init(OwnerClass()))
{
    object_setInstanceVariable(owner, callbackMember, this);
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
    if (widget == nullptr)
        return;
    if (tag != -1)
        ObjCSend(static_cast<id>(widget->GetNativeHandle()), "removeToolTip:", NSInteger(tag));
    tag = -1;
    widget->GetSizeChangedEvent().RemoveListener(&sizeListener);
    widget = nullptr;
}

void CTooltipBase::Register()
{
    id view = OSXGUIUtils::AsNSView(static_cast<id>(widget->GetNativeHandle()));
    if (view == nullptr)
        return;
    const NSRect rect =
        OSXGUIUtils::ToNSRectInView(view, Core::C2DRectangle(Core::C2DPoint(0, 0), widget->GetSize()));
    tag = static_cast<int>(ObjCSend<NSInteger>(view, "addToolTipRect:owner:userData:", rect, owner,
                                               static_cast<void*>(this)));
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
    if (widget == nullptr)
        return;
    if (tag != -1)
        ObjCSend(static_cast<id>(widget->GetNativeHandle()), "removeToolTip:", NSInteger(tag));
    tag = -1;
    Register();
}

id CTooltipBase::StringForPoint(id view, NSPoint point)
{
    if (widget == nullptr || !widget->HitTest(OSXGUIUtils::FromNSPointInView(view, point)))
        return nullptr;
    return NSString_stringWithUTF8String(text.GetValue());
}

}  // namespace Widgets
}  // namespace GUI
}  // namespace Quarn
