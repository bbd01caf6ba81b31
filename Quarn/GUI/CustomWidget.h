#pragma once

#include "Quarn/GUI/OSX/Widget.h"

namespace Quarn {
namespace GUI {

// The base of application-defined native widgets: a plain view that the derived class draws
// through its drawer and drives through its targets.
class CCustomWidget : public CWidget
{
public:
    // The flag is kept for the platforms that use it.
    explicit CCustomWidget(bool flag) : flag(flag) {}
    ~CCustomWidget() override {}

    bool CreateNativeView(IWidget* parent) override { return CreateNSViewInWidget(parent); }
    bool GetFlag() const { return flag; }

private:
    bool flag;
};

}  // namespace GUI
}  // namespace Quarn
