#pragma once

#include "Quarn/GUI/OSX/Widget.h"

namespace Quarn {
namespace GUI {

// A plain container that separates an editor's widgets from the foreign view it lives in.
class CIsolationWidget : public CWidget
{
public:
    CIsolationWidget() {}
    ~CIsolationWidget() override {}

    bool CreateNativeView(IWidget* parent) override { return CreateNSViewInWidget(parent); }
    // Inside a view that no framework widget owns (the host's).
    bool CreateInNativeView(void* view) { return CreateNSView(view); }
};

}  // namespace GUI
}  // namespace Quarn
