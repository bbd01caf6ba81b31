#pragma once

#include <cstdint>
#include <memory>

#include "Platform/AppKit/AppKit.h"
#include "Platform/Host/HostABI.h"
#include "Platform/QuickDraw/QuickDraw.h"
#include "Quarn/Audio/Plugin/PluginGUI.h"
#include "Quarn/Core/2DGeometry.h"
#include "Quarn/Core/Command.h"
#include "QuarnExt/RTASPlugin/MyRTASWindow.h"

namespace QuarnExt {
namespace RTASPlugin {

class CRTASEffectProcess;

// Hosts the editor of one instance in the host's window: wraps the host's Carbon window as a
// Cocoa window, keeps a borderless child window of it with the editor inside, places it over the
// host window's content, and follows the editor's size (telling the host through a token) and
// opacity. The host's user-interface thread only.
class CRTASPluginViewHelper
{
public:
    CRTASPluginViewHelper(Quarn::Audio::Plugin::IPluginGUI* editor, CRTASEffectProcess* process);
    virtual ~CRTASPluginViewHelper();
    CRTASPluginViewHelper(const CRTASPluginViewHelper&) = delete;
    CRTASPluginViewHelper& operator=(const CRTASPluginViewHelper&) = delete;

    // The editor's size as the classic rectangle; before the host gives a port the editor is
    // attached to a placeholder view so that it loads its skin and knows its size.
    void GetViewRect(Rect* out);
    // A port of the host's window opens (or moves) the editor there; null closes it.
    void SetViewPort(GrafPtr port);

    bool IsAttached() const { return attached; }
    CMyRTASWindow& GetWindow() { return *window; }
    id GetHostWindow() const { return hostWindow; }

    // A bare header: the host fits its window to the view again.
    static const int kResizeTokenSize = static_cast<int>(HostToken::kPayload);
    // The resize token for the host's id of the process.
    static void WriteResizeToken(uint8_t (&token)[kResizeTokenSize], int32_t hostID);

private:
    void Open(GrafPtr port);
    // Never throws: the editor is let go and its window closed however short memory is.
    void Close();
    void OnEditorSizeChanged();
    void OnEditorOpacityChanged();
    void ApplyOpacity();

    Quarn::Core::TCommand<CRTASPluginViewHelper> sizeListener;
    Quarn::Audio::Plugin::IPluginGUI* editor;
    CRTASEffectProcess* process;
    id placeholderView;
    std::unique_ptr<CMyRTASWindow> window;
    id hostWindow;
    Quarn::Core::C2DSize lastSize;
    Quarn::Core::TCommand<CRTASPluginViewHelper> opacityListener;
    bool attached;
};

}  // namespace RTASPlugin
}  // namespace QuarnExt
