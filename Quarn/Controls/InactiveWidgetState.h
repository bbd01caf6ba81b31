#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Update.h"
#include "Quarn/DataModel/MuxFunctions.h"
#include "Quarn/GUI/LightWidget.h"

namespace Quarn {
namespace DataModel {
namespace GUIWidgets {

namespace InactiveWidget {
enum EStateValue
{
    eDisabled = 0,
    eEnabled = 1,
};
}  // namespace InactiveWidget

// The two looks of a widget that cannot be operated: it follows only the widget's enabled flag,
// so focus and mouse-over changes fire nothing.
class CInactiveWidgetState : public virtual Core::TValue<InactiveWidget::EStateValue>, public virtual Core::IUpdate
{
public:
    // The widget must outlive the state.
    explicit CInactiveWidgetState(GUI::CLightWidget& widget);
    ~CInactiveWidgetState() override;

    void Update() override;

private:
    Core::TCommand<CInactiveWidgetState> updateCommand;
    GUI::CLightWidget& widget;
};

}  // namespace GUIWidgets
}  // namespace DataModel
}  // namespace Quarn
