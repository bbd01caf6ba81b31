#pragma once

#include "Quarn/Audio/PluginGUI/SettingsPaneBase.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/Value.h"
#include "Quarn/DataModel/CaptureText.h"
#include "Quarn/GUI/OSX/Button.h"
#include "Quarn/GUI/OSX/TextEditBoxBase.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// The output data refresh rate in Hz, as the global settings dialog edits it.
typedef Core::TValue<double, Core::CEventProvider> CRefreshRate;

// The "General" page: the skin file path (typed or chosen with "Browse..."), in the preset
// settings the "Use global skin" flag that switches the path controls off, in the global
// settings the output data refresh rate. The controls write straight into the objects given,
// none of which the page owns.
class CGeneralSettingsPane : public CSettingsPaneBase
{
public:
    // useGlobalSkin and refreshRate may be null (global and preset settings respectively).
    CGeneralSettingsPane(DataModel::CCaptureText* skinPath, CDefaultFlag* useGlobalSkin, CRefreshRate* refreshRate);
    ~CGeneralSettingsPane() override;

    // Lets the user pick a skin file, starting in the folder of the current one.
    void OnBrowse();

    GUI::Widgets::CTextEditBoxBase& GetPathField() { return pathField; }
    GUI::Widgets::CButton& GetBrowseButton() { return browseButton; }
    // Null without a refresh rate or before the page is built.
    DataModel::GUIWidgets::CGUISysParamTextEditBox* GetRefreshField() const { return refreshField; }

protected:
    void Build(Layout::CGroupLayoutCell& main) override;
    void TearDownOwn() override;

private:
    DataModel::CCaptureText* skinPath;
    CRefreshRate* refreshRate;
    GUI::Widgets::CTextEditBoxBase pathField;
    GUI::Widgets::CButton browseButton;
    Core::TCommand<CGeneralSettingsPane> browseListener;
    DataModel::GUIWidgets::CGUISysParamTextEditBox* refreshField;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
