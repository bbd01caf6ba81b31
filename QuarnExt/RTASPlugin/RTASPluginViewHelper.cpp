#include "QuarnExt/RTASPlugin/RTASPluginViewHelper.h"

#include <algorithm>
#include <cstdint>

#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Views/PlugInView.h"
#include "Platform/Host/HostABI.h"
#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/WidgetRoot.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"

namespace QuarnExt {
namespace RTASPlugin {

namespace {

// The host's rectangle holds 16-bit coordinates: an editor that grew past them is shown as far
// as they reach, never as a wrapped (or negative, hence empty) size.
int16_t ViewExtent(int extent)
{
    return static_cast<int16_t>(std::min(std::max(extent, 0), static_cast<int>(INT16_MAX)));
}

Rect SizeRect(const Quarn::Core::C2DSize& size)
{
    return Rect{0, 0, ViewExtent(size.height), ViewExtent(size.width)};
}

}  // namespace

CRTASPluginViewHelper::CRTASPluginViewHelper(Quarn::Audio::Plugin::IPluginGUI* editor, CRTASEffectProcess* process)
    : sizeListener(this, &CRTASPluginViewHelper::OnEditorSizeChanged),
      editor(editor),
      process(process),
      placeholderView(nullptr),
      window(new CMyRTASWindow()),
      hostWindow(nullptr),
      opacityListener(this, &CRTASPluginViewHelper::OnEditorOpacityChanged),
      attached(false)
{
    // Made here rather than among the members, so that a construction that runs out of memory
    // releases it and leaves no listener of a helper that never was on the editor.
    try
    {
        placeholderView = objc_alloc_init(NSViewClass());
        editor->GetSizeChangedEvent().AddListener(sizeListener);
        editor->GetOpacityChangedEvent().AddListener(opacityListener);
    }
    catch (...)
    {
        editor->GetSizeChangedEvent().RemoveListener(&sizeListener);
        editor->GetOpacityChangedEvent().RemoveListener(&opacityListener);
        objc_release(placeholderView);
        throw;
    }
}

CRTASPluginViewHelper::~CRTASPluginViewHelper()
{
    Quarn::GUI::CAutoreleasePool pool;
    objc_release(placeholderView);
    placeholderView = nullptr;
    window->Destroy();
    objc_release(hostWindow);
    hostWindow = nullptr;
    editor->GetSizeChangedEvent().RemoveListener(&sizeListener);
    editor->GetOpacityChangedEvent().RemoveListener(&opacityListener);
}

void CRTASPluginViewHelper::GetViewRect(Rect* out)
{
    if (!attached && placeholderView != nullptr)
        editor->Attach(placeholderView);
    *out = SizeRect(editor->GetSize());
}

void CRTASPluginViewHelper::SetViewPort(GrafPtr port)
{
    Quarn::GUI::CAutoreleasePool pool;
    if (port == nullptr)
    {
        editor->Detach();
        window->Destroy();
        objc_release(hostWindow);
        hostWindow = nullptr;
        attached = false;
        return;
    }
    WindowRef windowRef = GetWindowFromPort(port);
    if (windowRef == nullptr)
        return;
    id native = static_cast<id>(window->GetNativeHandle());
    ObjCSend(native, "setParentWindow:", static_cast<id>(nullptr));
    objc_release(hostWindow);
    // The Cocoa window takes over this reference of the Carbon window.
    CFRetain(windowRef);
    hostWindow = ObjCSend<id>(objc_alloc(NSWindowClass()), "initWithWindowRef:", static_cast<void*>(windowRef));
    if (window->IsCreated())
    {
        ObjCSend(native, "setParentWindow:", hostWindow);
        ObjCSend(native, "orderWindow:relativeTo:", NSInteger(NSWindowAbove),
                 ObjCSend<NSInteger>(hostWindow, "windowNumber"));
    }
    else
    {
        window->SetSize(Quarn::Core::C2DSize(0, 0));
        window->SetVisible(false);
        window->CreateWithParent(hostWindow);
    }
    Quarn::GUI::IWidget* content = window->GetContent();
    if (content == nullptr)
        return;
    editor->Attach(content->GetNativeHandle());
    attached = true;

    // A host that scrolled its port shows the view's top-left at the port's origin.
    Quarn::Core::C2DPoint offset(0, 0);
    Rect bounds = {};
    GetPortBounds(port, &bounds);
    if (bounds.left <= 0 && bounds.top <= 0)
        offset = Quarn::Core::C2DPoint(-bounds.left, -bounds.top);
    id hostContent = ObjCSend<id>(hostWindow, "contentView");
    Quarn::GUI::IWidget* bound = Quarn::GUI::CWidgetRoot::FromNativeHandle(hostContent);
    Quarn::Core::C2DPoint position =
        bound != nullptr ? bound->GetScreenPosition() : Quarn::GUI::OSXNative::GetScreenPosition(hostContent);
    position.x += offset.x;
    position.y += offset.y;

    lastSize = editor->GetSize();
    window->SetPosition(position);
    editor->SetVisible(true);
    content->SetSize(editor->GetSize());
    window->SetVisible(true);
    ApplyOpacity();
}

void CRTASPluginViewHelper::OnEditorSizeChanged()
{
    CPlugInView* view = process->GetView();
    if (!attached || view == nullptr)
        return;
    const Quarn::Core::C2DSize size = editor->GetSize();
    if (size == lastSize)
        return;
    lastSize = size;
    const Rect bounds = SizeRect(size);
    view->SetBounds(&bounds);
    if (Quarn::GUI::IWidget* content = window->GetContent())
        content->SetSize(size);
    uint8_t token[kResizeTokenSize];
    WriteResizeToken(token, process->GetHostID());
    FicSDSDispatchToken(token);
}

void CRTASPluginViewHelper::OnEditorOpacityChanged()
{
    ApplyOpacity();
}

void CRTASPluginViewHelper::ApplyOpacity()
{
    ObjCSend(hostWindow, "setAlphaValue:", 0.0f);
    ObjCSend(hostWindow, "setAlphaValue:", editor->GetOpacity());
}

void CRTASPluginViewHelper::WriteResizeToken(uint8_t (&token)[kResizeTokenSize], int32_t hostID)
{
    HostToken::WriteHeader(token, hostID, HostToken::kSetValue, HostToken::kWindowResize, kResizeTokenSize);
    HostToken::PutLong(token, HostToken::kProtocol, HostToken::kProcessProtocolCode);
}

}  // namespace RTASPlugin
}  // namespace QuarnExt
