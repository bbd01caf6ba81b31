#pragma once

#include "HostPluginLibrary/Views/CustomView.h"

namespace QuarnExt {
namespace RTASPlugin {

// The view the host library asks the process for. The editor lives in a window of its own over
// the host's window (CRTASPluginViewHelper), so this view draws nothing.
class CRTASPluginView : public CCustomView
{
public:
    void DrawContents(const Rect* /*area*/) override {}
};

}  // namespace RTASPlugin
}  // namespace QuarnExt
