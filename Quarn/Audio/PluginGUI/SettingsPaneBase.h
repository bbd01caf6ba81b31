#pragma once

#include <memory>
#include <vector>

#include "Quarn/Audio/Plugin/GUIConnections.h"
#include "Quarn/Containers/Vector.h"
#include "Quarn/Controls/NativeParamControls.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureValueWrapper.h"
#include "Quarn/DataModel/MultipleCaptureParamLink.h"
#include "Quarn/Graphics/Font.h"
#include "Quarn/GUI/LightWidgetAdapter.h"
#include "Quarn/GUI/OSX/ScrollablePane.h"
#include "Quarn/GUI/TextLightWidget.h"
#include "Quarn/GUI/WidgetEventsTarget.h"
#include "Quarn/Layout/GroupLayoutCell.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

typedef DataModel::TIConstCaptureObject<float, DataModel::Objects::IConstParamInfo> IConstSettingsParam;
typedef Containers::IConstVector<IConstSettingsParam> IConstSettingsParams;
// A use-global flag and a widget's (or a setting's, or a link's) enabled state as parameters.
typedef DataModel::TCaptureValueWrapper<CDefaultFlag, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool, bool>
    CFlagWrapper;
typedef DataModel::TCaptureValueWrapper<Core::IEnable, DataModel::Objects::IConstParamInfo,
                                        DataModel::Objects::CParamInfo, bool, bool>
    CEnableWrapper;

// The frame of a page of the settings dialog: a scrollable pane whose content hosts light
// widgets on the system's text background, and the use-global link that switches the page's
// controls off while the preset uses the global setting. Everything a page shows is built when
// its native view is created and torn down when that view goes, so the view can come again.
class CSettingsPaneBase : public GUI::Widgets::CScrollablePane, public GUI::CWidgetEventsTarget
{
public:
    ~CSettingsPaneBase() override;
    CSettingsPaneBase(const CSettingsPaneBase&) = delete;
    CSettingsPaneBase& operator=(const CSettingsPaneBase&) = delete;

    GUI::IWidgetEventsTarget* GetWidgetEventsTarget() override { return this; }
    bool OnCreated(GUI::IWindowCreateEvent& event) override;
    void OnDestroying(GUI::IEvent& event) override;

    // The widget is enabled exactly while the use-global flag is clear; nothing without a flag.
    void LinkEnableToUseGlobal(Core::IEnable& widget);

    // Null without a flag or before the page is built.
    DataModel::GUIWidgets::CGUISysParamCheckBox* GetUseGlobalBox() const { return useGlobalBox; }

protected:
    // useGlobal: null in the global settings, where nothing is switched off.
    CSettingsPaneBase(CDefaultFlag* useGlobal, int mainSpacing);

    // Adds the page's rows to the main column.
    virtual void Build(Layout::CGroupLayoutCell& main) = 0;
    // What a page built beyond the shared lists; runs first in the tear-down.
    virtual void TearDownOwn() {}

    // With a flag: a row of its check box and the label, added to the main column.
    void AddUseGlobalRow(Layout::CGroupLayoutCell& main, const char* text, const Layout::CLayoutOptions& options);

    // Owned until the tear-down.
    template <class W>
    W* KeepControl(W* control)
    {
        controls.emplace_back(control);
        return control;
    }
    template <class O>
    O* KeepObject(O* object)
    {
        objects.emplace_back(object);
        return object;
    }
    DataModel::Objects::CMultipleCaptureParamLink* NewLink();
    // A parameter of the page with the description and its default as value.
    DataModel::Objects::CCaptureParam* NewParam(int type, float min, float max, float defaultValue);
    // A wrapper over the enabled state of any enable-able object, owned by the page.
    CEnableWrapper* NewEnableWrapper(Core::IEnable& target);
    // A check box on the parameter, created in the content and kept.
    DataModel::GUIWidgets::CGUISysParamCheckBox* NewCheckBox(DataModel::Objects::ICaptureParam& param);
    // A text edit box on the parameter showing the bare number, created and kept.
    DataModel::GUIWidgets::CGUISysParamTextEditBox* NewNumberBox(DataModel::Objects::ICaptureParam& param,
                                                                 const Core::C2DSize& size);
    // A label owned by the content's root light widget, sized to its text.
    GUI::LightWidgets::CTextLightWidget* NewLabel(const char* text, const Graphics::IFont* font);
    // Layout cells of a native control and of a light widget (discarded with the layout).
    static Layout::ILayoutCell* Cell(GUI::IWidget& widget);
    static Layout::ILayoutCell* Cell(GUI::ILightWidget& widget);
    static Layout::CGroupLayoutCell* NewGroup(int hMargin, int vMargin, int spacing, int layoutType);
    static Layout::CLayoutOptions Options(int hAlign, int vAlign);

    // Float description, range and default 0, then the given range, default and kind.
    static void Describe(DataModel::Objects::CParamInfo& info, int type, float min, float max, float defaultValue);

    GUI::CLightWidgetAdapter content;

private:
    void TearDown();

    CDefaultFlag* useGlobal;
    int mainSpacing;
    std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink> useGlobalLink;
    DataModel::GUIWidgets::CGUISysParamCheckBox* useGlobalBox;
    std::vector<std::unique_ptr<DataModel::Objects::CMultipleCaptureParamLink>> links;
    std::vector<std::unique_ptr<GUI::CWidget>> controls;
    std::vector<std::unique_ptr<IConstSettingsParam>> objects;
};

// The fonts of the page's texts: regular 14 pixels high, bold and bold italic.
struct CSettingsFonts
{
    CSettingsFonts();
    Graphics::CFont regular;
    Graphics::CFont bold;
    Graphics::CFont boldItalic;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
