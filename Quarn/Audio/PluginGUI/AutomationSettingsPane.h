#pragma once

#include <vector>

#include "Quarn/Audio/Plugin/AutomationSetting.h"
#include "Quarn/Audio/PluginGUI/SettingsPaneBase.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// The "Automation Output" page: per output parameter an Enable box saying whether the output
// reaches the host as automation, an "All Parameters " row that sets them all, and in the preset
// settings a "Use global setting" box that switches the boxes off.
class CAutomationSettingsPane : public CSettingsPaneBase
{
public:
    // None is owned; useGlobal may be null.
    CAutomationSettingsPane(const IConstSettingsParams* params, IAutomationSettings* settings,
                            CDefaultFlag* useGlobal);
    ~CAutomationSettingsPane() override;

    // The boxes as built (empty before the page is created); the All row's first.
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetAllEnableBox() const { return allEnable; }
    const std::vector<DataModel::GUIWidgets::CGUISysParamCheckBox*>& GetEnableBoxes() const { return enableBoxes; }

protected:
    void Build(Layout::CGroupLayoutCell& main) override;
    void TearDownOwn() override;

private:
    const IConstSettingsParams* params;
    IAutomationSettings* settings;
    DataModel::GUIWidgets::CGUISysParamCheckBox* allEnable;
    std::vector<DataModel::GUIWidgets::CGUISysParamCheckBox*> enableBoxes;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
