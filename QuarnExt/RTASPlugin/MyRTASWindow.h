#pragma once

#include "Quarn/GUI/OSX/Window.h"

namespace QuarnExt {
namespace RTASPlugin {

// The borderless child window of the host's window that holds the editor's views. Key strokes
// the editor leaves go on to the host's front window.
class CMyRTASWindow : public Quarn::GUI::CWindow
{
public:
    // Every editor window of the plug-in has this title, so none of them is taken for the host's.
    static const char* const kTitle;

    CMyRTASWindow() : lastKeyTimestamp(0.0) {}

    bool CreateNative(void* parentWindow) override;
    void OnKeyDown(Quarn::GUI::INativeEvent& event) override;

private:
    // The last key-down handed on: the same event coming back from the queue is not sent again.
    double lastKeyTimestamp;
};

}  // namespace RTASPlugin
}  // namespace QuarnExt
