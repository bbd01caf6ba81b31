#include "Quarn/GUI/OSX/OpenGLWidgetBase.h"

#include <memory>

#include "Quarn/Graphics/DrawFrame.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {

namespace {

const char* const openGLMember = "m_COpenGLWidgetBaseMember";

COpenGLWidgetBase* OpenGLWidgetOf(id view)
{
    void* value = nullptr;
    object_getInstanceVariable(view, openGLMember, &value);
    return static_cast<COpenGLWidgetBase*>(value);
}

void LockFocusMethod(id self, SEL cmd)
{
    Private::COSXNativeEvent event(self, cmd);
    if (COpenGLWidgetBase* w = OpenGLWidgetOf(self))
    {
        w->OnLockFocus(event);
        return;
    }
    event.CallDefault(class_getSuperclass(object_getClass(self)));
}

}  // namespace

COpenGLWidgetBase::COpenGLWidgetBase()
{
}

COpenGLWidgetBase::~COpenGLWidgetBase()
{
    // The view may outlive the widget (held elsewhere): its lockFocus then goes to Cocoa alone.
    if (nativeView != nullptr)
        object_setInstanceVariable(static_cast<id>(nativeView), openGLMember, nullptr);
}

Class COpenGLWidgetBase::CreateNativeClass(Class cls, const char* className)
{
    Class created = CWidget::CreateNativeClass(cls, className);
    if (created == nullptr)
        return nullptr;
    class_addIvar(created, openGLMember, sizeof(void*), 3, "^v");
    class_addMethod(created, sel_registerName("lockFocus"), reinterpret_cast<IMP>(LockFocusMethod), "v@:");
    return created;
}

bool COpenGLWidgetBase::CreateNativeView(IWidget* parent)
{
    const bool made =
        CreateView(parent != nullptr ? parent->GetNativeHandle() : nullptr, NSViewClass(), "COpenGLWidgetBase");
    if (made)
        object_setInstanceVariable(static_cast<id>(nativeView), openGLMember, this);
    return made;
}

bool COpenGLWidgetBase::OnCreated(IWindowCreateEvent& event)
{
    // Without a pixel format there is no context: the widget stays and draws nothing.
    context.Create();
    return CWidget::OnCreated(event);
}

void COpenGLWidgetBase::OnLockFocus(Private::COSXNativeEvent& event)
{
    DefaultProcessing(event);
    if (nativeView != nullptr)
        context.OnLockFocus(static_cast<id>(nativeView), *this);
}

void COpenGLWidgetBase::OnFrameChanged()
{
    std::weak_ptr<int> alive = GetLifeToken();
    CWidget::OnFrameChanged();
    if (!alive.expired())
        context.OnFrameChanged(*this);
}

void COpenGLWidgetBase::OnDraw(Private::COSXNativeDrawEvent&)
{
    // A render costs its pixels (cleared, rasterised, read back) before any object is drawn; a
    // frame that has stopped, or that this render would take past its budget, skips it.
    if (Graphics::CDrawFrame::IsCurrentStopped() ||
        !Graphics::CDrawFrame::Weigh(Graphics::CDrawFrame::WeightOfRender(GetSize())))
        return;
    context.OnDraw(*this);
}

void COpenGLWidgetBase::SetSize(const Core::C2DSize& value)
{
    CWidget::SetSize(value);
    context.OnResize();
}

void COpenGLWidgetBase::OnNativeClose(Private::COSXNativeEvent& event)
{
    // Neither the context nor the view may keep pointing at the other side once the view goes.
    context.ClearDrawable();
    if (nativeView != nullptr)
        object_setInstanceVariable(static_cast<id>(nativeView), openGLMember, nullptr);
    CWidget::OnNativeClose(event);
}

}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
