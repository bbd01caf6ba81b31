#pragma once

#include "Quarn/GUI/OSX/Widget.h"

namespace Quarn {
namespace GUI {

// The base of application-defined native widgets: a plain view that the derived class draws
// through its drawer and drives through its targets.
class CCustomWidget : public CWidget
{
public:
    // The flag matters only on platforms whose custom widgets need it; here it has no use.
    explicit CCustomWidget(bool /*flag*/) {}
    ~CCustomWidget() override {}

    bool CreateNativeView(IWidget* parent) override { return CreateNSViewInWidget(parent); }
};

}  // namespace GUI
}  // namespace Quarn
