#pragma once

#include "HostPluginLibrary/Views/CustomView.h"
#include "Quarn/Audio/Plugin/PluginGUI.h"

namespace QuarnExt {
namespace RTASPlugin {

// The view the host library asks the process for. The editor lives in a window of its own over
// the host's window (CRTASPluginViewHelper), so this view draws nothing.
class CRTASPluginView : public CCustomView
{
public:
    explicit CRTASPluginView(Quarn::Audio::Plugin::IPluginGUI* editor) : editor(editor) {}

    void DrawContents(const Rect* /*area*/) override {}
    Quarn::Audio::Plugin::IPluginGUI* GetEditor() const { return editor; }

private:
    Quarn::Audio::Plugin::IPluginGUI* editor;  // not owned; may be null
};

}  // namespace RTASPlugin
}  // namespace QuarnExt
