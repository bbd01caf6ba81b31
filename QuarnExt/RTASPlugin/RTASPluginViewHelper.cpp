#include "QuarnExt/RTASPlugin/RTASPluginViewHelper.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Views/PlugInView.h"
#include "Platform/Host/HostABI.h"
#include "Quarn/GUI/OSX/AutoreleasePool.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/WidgetRoot.h"
#include "Quarn/System/TimerTick.h"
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
        // The runtime answers nil only for want of memory: an instance without its view would
        // show no editor and never say why.
        if (placeholderView == nullptr)
            throw std::bad_alloc();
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
        Close();
        return;
    }
    // A port the editor cannot be opened in for want of memory leaves it closed, as a null port
    // does, rather than a window half made over the host's.
    try
    {
        Open(port);
    }
    catch (...)
    {
        Close();
        throw;
    }
}

void CRTASPluginViewHelper::Close()
{
    // What the editor does as it lets go of the window is its own: running out of memory there
    // leaves the window to close all the same.
    static std::atomic<bool> said(false);
    Quarn::System::RunWithinMemory([this] { editor->Detach(); }, said,
                                   "Out of memory: the editor's closing was not done whole.");
    window->Destroy();
    objc_release(hostWindow);
    hostWindow = nullptr;
    attached = false;
}

void CRTASPluginViewHelper::Open(GrafPtr port)
{
    WindowRef windowRef = GetWindowFromPort(port);
    if (windowRef == nullptr)
        return;
    id native = static_cast<id>(window->GetNativeHandle());
    ObjCSend(native, "setParentWindow:", static_cast<id>(nullptr));
    objc_release(hostWindow);
    hostWindow = nullptr;
    // Nothing refuses the host's window or the editor's but memory running out. The Cocoa window
    // takes over this reference of the Carbon window, and lets it go when its init fails.
    id made = objc_alloc(NSWindowClass());
    if (made == nullptr)
        throw std::bad_alloc();
    CFRetain(windowRef);
    hostWindow = ObjCSend<id>(made, "initWithWindowRef:", static_cast<void*>(windowRef));
    if (hostWindow == nullptr)
        throw std::bad_alloc();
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
        if (!window->CreateWithParent(hostWindow))
            throw std::bad_alloc();
    }
    Quarn::GUI::IWidget* content = window->GetContent();
    if (content == nullptr)
        throw std::bad_alloc();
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
