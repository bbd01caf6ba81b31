#pragma once

#include <memory>
#include <vector>

#include "Quarn/Audio/Plugin/MIDICCMessage.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
#include "Quarn/Audio/PluginGUI/SettingsPaneBase.h"
#include "Quarn/Controls/ParamTextWidget.h"
#include "Quarn/DataModel/BaseCaptureObjectLink.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// The page of the MIDI control-change mappings of a list of parameters ("MIDI Input" over the
// input parameters, "MIDI Output" over the outputs): per parameter its channel, controller
// number, enable flag, Learn, response curve and range; an "All Parameters " row that sets a
// channel, enable flag or response in every row; in the preset settings a "Use global setting"
// box that switches the whole table off. Learn writes the channel and controller number of each
// incoming control change into its row; one row learns at a time.
class CMIDICCSettingsPane : public CSettingsPaneBase
{
public:
    // None is owned; useGlobal may be null.
    CMIDICCSettingsPane(const IConstMIDICCMessage* lastMessage, const IConstSettingsParams* params,
                        IMIDICCSettings* mappings, CDefaultFlag* useGlobal);
    ~CMIDICCSettingsPane() override;

    // The output page's channels run from 1; the input page's from 0 (any channel). Set it
    // before the page is created.
    void SetOutputPage(bool value) { outputPage = value; }
    bool IsOutputPage() const { return outputPage; }
    IMIDICCSettings* GetMappings() const { return mappings; }

    struct SRow
    {
        DataModel::GUIWidgets::CGUISysParamTextEditBox* channel = nullptr;
        DataModel::GUIWidgets::CGUISysParamTextEditBox* cc = nullptr;  // null in the All row
        DataModel::GUIWidgets::CGUISysParamCheckBox* enable = nullptr;
        DataModel::GUIWidgets::CGUISysParamCheckBox* learn = nullptr;  // null in the All row
        DataModel::GUIWidgets::CGUISysParamDropDownList* response = nullptr;
        DataModel::GUIWidgets::CGUIParamTextControl* min = nullptr;  // null in the All row
        DataModel::GUIWidgets::CGUIParamTextControl* max = nullptr;  // null in the All row
    };
    // The controls of the page as built; empty before it is created.
    const SRow& GetAllRow() const { return allRow; }
    const std::vector<SRow>& GetRows() const { return rows; }

protected:
    void Build(Layout::CGroupLayoutCell& main) override;
    void TearDownOwn() override;

private:
    typedef DataModel::TCaptureObjectLink<DataModel::Objects::IConstCaptureParam, DataModel::Objects::ICaptureParam>
        CPlainLink;
    class CLearnLink;

    DataModel::GUIWidgets::CGUISysParamDropDownList* NewResponseList(DataModel::Objects::ICaptureParam& param,
                                                                     const Graphics::IFont& font);
    DataModel::GUIWidgets::CGUIParamTextControl* NewRangeEnd(IMIDICCSetting& mapping, const IConstSettingsParam& param,
                                                             bool max, const Graphics::IFont& font);

    const IConstMIDICCMessage* lastMessage;
    const IConstSettingsParams* params;
    IMIDICCSettings* mappings;
    bool outputPage;
    std::vector<std::unique_ptr<CPlainLink>> learnLinks;
    SRow allRow;
    std::vector<SRow> rows;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
