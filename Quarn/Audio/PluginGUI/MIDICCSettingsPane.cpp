/*
 * Builds the MIDI control-change page as a table over the mapping and parameter lists, and takes
 * it apart again. Build pairs mapping i with parameter i and wraps each mapping's channel,
 * controller number, curve, minimum and maximum in fields that the row's controls edit; the
 * integer fields clamp what they store. The All row's channel, enable and response feed links that
 * write into every row's matching field. Each row's Learn box switches two learn links that copy
 * the last message's channel and number into that row, and one more link over all Learn boxes,
 * whose mux always yields 0, writes to them when any changes. TearDownOwn, also run by the
 * destructor, detaches the learn links and empties the row records.
 */
#include "Quarn/Audio/PluginGUI/MIDICCSettingsPane.h"

#include "Quarn/GUI/Cursor.h"
#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/Layout/TableLayoutCell.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

using DataModel::GUIWidgets::CGUIParamTextControl;
using DataModel::GUIWidgets::CGUISysParamDropDownList;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CMultipleCaptureParamLink;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::eParamTypeBoolean;
using DataModel::Objects::eParamTypeInteger;

namespace {

typedef DataModel::TConstCaptureValueWrapper<const IConstMIDICCMessage, IConstParamInfo, CParamInfo, int>
    CMessageField;
typedef DataModel::TCaptureValueWrapper<IMIDICCSetting, IConstParamInfo, CParamInfo, int, int> CIntField;
typedef DataModel::TCaptureValueWrapper<IMIDICCSetting, IConstParamInfo, CParamInfo, float, float> CRangeField;
typedef DataModel::TCaptureValueWrapper<CCaptureParam, IConstParamInfo, CParamInfo, float, float> CValueSetWrapper;

// The highest curve value; curves run from 0 to this, the range of every response field and list.
const int kLastCurve = DataModel::Objects::eParamValueCurveCount - 1;
const int kLinearCurve = DataModel::Objects::eParamValueCurveLinear;

// The mux of the Learn exclusion link: whatever the Learn boxes hold, the value it writes is 0.
float AlwaysZero(DataModel::Objects::IConstValuesIterator&)
{
    return 0.0f;
}

// Clamp(20, 1, 16) gives 16 and Clamp(0, 1, 16) gives 1.
int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

// A field of a mapping that never takes a value outside its range: the audio thread uses the
// channel, number and curve as they are, and a learned or typed value must not leave them
// unusable.
CIntField* NewIntField(IMIDICCSetting& mapping, int (IMIDICCSetting::*get)() const, void (IMIDICCSetting::*set)(int),
                       int low, int high, int defaultValue)
{
    // The setter clamps before it reaches the mapping, so a value outside low..high is stored as
    // the nearest end; the getter passes the mapping's value through unchanged. The info object
    // carries the same range and default, marked as integer, for the control that shows the field.
    auto* field = new CIntField(
        &mapping, [get](IMIDICCSetting& s) { return (s.*get)(); },
        [set, low, high](IMIDICCSetting& s, int v) { (s.*set)(Clamp(v, low, high)); });
    CParamInfo& info = field->GetInfoObject();
    info.SetMin(float(low));
    info.SetMax(float(high));
    info.SetDefault(float(defaultValue));
    info.SetType(eParamTypeInteger);
    return field;
}

}  // namespace

// Carries the last message's channel or controller number into a learning row. Until a
// message has come (channel 0 is no channel a message has) it carries nothing, so that pressing
// Learn early leaves the row's mapping as it was.
class CMIDICCSettingsPane::CLearnLink : public CPlainLink
{
public:
    // No target yet: Build sets it to the row's channel or number field right after making the
    // link.
    CLearnLink(DataModel::Objects::IConstCaptureParam* source, const IConstMIDICCMessage& message)
        : CPlainLink(source, nullptr), message(message)
    {}
    void Update() override
    {
        // Channel 0 means no message yet; once channel 5 and number 7 have arrived, the plain
        // update copies the source's value, 5 or 7, into the row.
        if (message.GetChannel() >= 1)
            CPlainLink::Update();
    }

private:
    const IConstMIDICCMessage& message;
};

CMIDICCSettingsPane::CMIDICCSettingsPane(const IConstMIDICCMessage* lastMessage, const IConstSettingsParams* params,
                                         IMIDICCSettings* mappings, CDefaultFlag* useGlobal)
    : CSettingsPaneBase(useGlobal, 15), lastMessage(lastMessage), params(params), mappings(mappings), outputPage(false)
{}

CMIDICCSettingsPane::~CMIDICCSettingsPane()
{
    // The learn links point at objects of the pane, so they are detached here as well as on an
    // ordinary tear-down.
    TearDownOwn();
}

void CMIDICCSettingsPane::TearDownOwn()
{
    for (auto& link : learnLinks)
    {
        link->SetSource(nullptr);
        link->SetTarget(nullptr);
    }
    learnLinks.clear();
    // A default SRow has all pointers null, which is how GetAllRow shows an unbuilt page.
    allRow = SRow();
    rows.clear();
}

CGUISysParamDropDownList* CMIDICCSettingsPane::NewResponseList(DataModel::Objects::ICaptureParam& param,
                                                               const Graphics::IFont& font)
{
    auto* list = KeepControl(new CGUISysParamDropDownList(param));
    list->Create(&content);
    // Items are added in the order of ParamValueCurveDisplayNames, the same for every list built
    // here.
    for (const char* name : DataModel::Objects::ParamValueCurveDisplayNames)
        list->AddItem(name);
    list->SetSize(Core::C2DSize(72, 22));
    list->SetFont(const_cast<Graphics::IFont&>(font));
    list->Invalidate();
    LinkEnableToUseGlobal(*list);
    return list;
}

CGUIParamTextControl* CMIDICCSettingsPane::NewRangeEnd(IMIDICCSetting& mapping, const IConstSettingsParam& param,
                                                       bool max, const Graphics::IFont& font)
{
    // One builder for both range ends: max picks whether the wrapper reads and writes the
    // mapping's maximum or its minimum.
    auto* field = KeepObject(new CRangeField(
        &mapping, [max](IMIDICCSetting& s) { return max ? s.GetMax() : s.GetMin(); },
        [max](IMIDICCSetting& s, float v) { max ? s.SetMax(v) : s.SetMin(v); }));
    const IConstParamInfo& own = param.GetInfo();
    CParamInfo& info = field->GetInfoObject();
    // The end takes the parameter's own info, range and unit included; then its default becomes
    // the parameter's minimum for Min and its maximum for Max.
    info.CopyFrom(own);
    info.SetDefault(max ? own.GetMax() : own.GetMin());

    auto* text = new CGUIParamTextControl(*field, true);
    content.GetRootWidget()->AddChild(text, true);
    const char* unit = own.GetUnit();
    DataModel::Objects::CParamDataToText& format = text->GetViewer().GetFormatter();
    // The unit follows the number only when the parameter has a non-empty one, so a unitless value
    // shows no trailing space.
    format.SetContent(unit != nullptr && unit[0] != '\0' ? "{text_value} {unit}" : "{text_value}");
    format.SetValueSuffix(true);
    Graphics::CTextDrawer& drawer = text->GetTextControlGraphics().GetTextDrawer();
    drawer.SetFont(font);
    drawer.SetTextFormat(Graphics::CTextFormat(Graphics::CTextFormat::eSingleLine, Core::Align::eVCenter,
                                               Core::Align::eRight));
    drawer.SetAutoSize(false, true);
    drawer.SetSize(Core::C2DSize(70, drawer.GetTextExtent(70, nullptr).height));
    text->SetSize(drawer.GetSize());
    text->SetPixelRange(100);
    GUI::CCursor cursor(GUI::OSXGUIUtils::GetSystemCursor(7));  // "size_v"
    text->SetCursor(&cursor);
    LinkEnableToUseGlobal(*text);
    return text;
}

void CMIDICCSettingsPane::Build(Layout::CGroupLayoutCell& main)
{
    // Without any of the three objects the page stays empty, without even the use-global row.
    if (mappings == nullptr || params == nullptr || lastMessage == nullptr)
        return;
    // Output channels run 1 to 16; input channels 0 to 16, where 0 stands for any channel.
    const float firstChannel = outputPage ? 1.0f : 0.0f;
    // Read-only fields over the last message, given its changed event; they are the sources of
    // every row's learn links.
    auto* messageChannel = KeepObject(new CMessageField(
        lastMessage, [](const IConstMIDICCMessage& m) { return m.GetChannel(); }, &lastMessage->GetChangedEvent()));
    Describe(messageChannel->GetInfoObject(), eParamTypeInteger, firstChannel, 16.0f, firstChannel);
    auto* messageNumber = KeepObject(new CMessageField(
        lastMessage, [](const IConstMIDICCMessage& m) { return m.GetNumber(); }, &lastMessage->GetChangedEvent()));
    Describe(messageNumber->GetInfoObject(), eParamTypeInteger, 0.0f, 127.0f, 0.0f);

    // Every row's Learn param becomes both a source and a target of this link; it fires on
    // modification, and because its mux is AlwaysZero, what it writes to the Learn params is
    // always 0.
    CMultipleCaptureParamLink* learnExclusion = NewLink();
    learnExclusion->triggerOnModification = true;
    learnExclusion->SetEnabled(true);
    learnExclusion->SetMuxFunction(&AlwaysZero);

    AddUseGlobalRow(main, "Use global setting", Options(0, 1));

    CSettingsFonts fonts;
    auto* table = new Layout::CTableLayoutCell(0, 0, 0, 0, 10, 5);
    main.AddChild(table, Layout::CLayoutOptions(), true);
    const std::pair<float, int> plainRow(-1.0f, -1);
    const Layout::CLayoutOptions top = Options(1, 0);
    const auto empty = [] { return NewGroup(0, 0, 0, Layout::eLayoutColumn); };
    const auto titled = [&](const char* upper, const Graphics::IFont& upperFont, const char* lower,
                            const Graphics::IFont& lowerFont) {
        Layout::CGroupLayoutCell* cell = empty();
        cell->AddChild(Cell(*NewLabel(upper, &upperFont)), Layout::CLayoutOptions(), true);
        cell->AddChild(Cell(*NewLabel(lower, &lowerFont)), Layout::CLayoutOptions(), true);
        return cell;
    };

    // The heading row has eleven cells: name, spacer, Channel, CC, Enable, three spacers,
    // Response, Min, Max. Each parameter row fills the same columns with Learn in the first of the
    // three spacers; the All row stops after Response.
    table->AddRow(plainRow);
    table->AddCell(Cell(*NewLabel("Parameter Name", &fonts.bold)), top, true);
    table->AddCell(empty(), top, true);
    table->AddCell(titled("Channel", fonts.bold, outputPage ? "(1-16)" : "(0-16)", fonts.regular), top, true);
    table->AddCell(titled("CC", fonts.bold, "(0-127)", fonts.regular), top, true);
    table->AddCell(titled("Enable", fonts.bold, "MIDI", fonts.bold), top, true);
    for (int i = 0; i < 3; ++i)
        table->AddCell(empty(), top, true);
    table->AddCell(Cell(*NewLabel("Response", &fonts.bold)), top, true);
    table->AddCell(Cell(*NewLabel("Min", &fonts.bold)), top, true);
    table->AddCell(Cell(*NewLabel("Max", &fonts.bold)), top, true);

    // The All row: its objects keep their values in range, so they never write a channel or a
    // curve the rows cannot take.
    table->AddRow(plainRow);
    // The row added just before this one gets no cells and stays empty between the headings and
    // the All row.
    table->AddRow(plainRow);
    table->AddCell(Cell(*NewLabel("All Parameters ", &fonts.boldItalic)), Options(0, 1), true);
    table->AddCell(empty(), Layout::CLayoutOptions(), true);

    CCaptureParam* allChannel = NewParam(eParamTypeInteger, firstChannel, 16.0f, firstChannel);
    allRow.channel = NewNumberBox(*allChannel, Core::C2DSize(30, 20));
    LinkEnableToUseGlobal(*allRow.channel);
    table->AddCell(Cell(*allRow.channel), Layout::CLayoutOptions(), true);
    // Every commit of the field reaches the rows, also one of the value it already shows.
    const auto valueSet = [this](CCaptureParam& param) {
        return KeepObject(new CValueSetWrapper(
            &param, [](CCaptureParam& p) { return p.GetValue(); }, [](CCaptureParam& p, float v) { p.SetValue(v); },
            [](CCaptureParam& p) { p.BeginCapture(); }, [](CCaptureParam& p) { p.EndCapture(); },
            &param.GetValueSetEvent(), &param.GetCaptureBeginEvent(), &param.GetCaptureEndEvent()));
    };
    // Makes a link that fires when its one source is modified; the per-parameter fields are added
    // as its targets in the loop below.
    const auto modifyOnly = [this](DataModel::Objects::IConstCaptureParam* source) {
        CMultipleCaptureParamLink* link = NewLink();
        link->triggerOnModification = true;
        link->AddSource(source);
        link->SetEnabled(true);
        return link;
    };
    CMultipleCaptureParamLink* allChannelLink = modifyOnly(valueSet(*allChannel));
    table->AddCell(empty(), Layout::CLayoutOptions(), true);

    CCaptureParam* allEnable = NewParam(eParamTypeBoolean, 0.0f, 1.0f, 0.0f);
    allRow.enable = NewCheckBox(*allEnable);
    LinkEnableToUseGlobal(*allRow.enable);
    table->AddCell(Cell(*allRow.enable), Layout::CLayoutOptions(), true);
    // Unlike channel and response, the enable box feeds its link directly, without the value-set
    // wrapper.
    CMultipleCaptureParamLink* allEnableLink = modifyOnly(allEnable);
    for (int i = 0; i < 3; ++i)
        table->AddCell(empty(), Layout::CLayoutOptions(), true);

    // Defaults to the linear curve, the same default each row's response field gets.
    CCaptureParam* allResponse = NewParam(eParamTypeInteger, 0.0f, float(kLastCurve), float(kLinearCurve));
    allRow.response = NewResponseList(*allResponse, fonts.regular);
    table->AddCell(Cell(*allRow.response), Layout::CLayoutOptions(), true);
    CMultipleCaptureParamLink* allResponseLink = modifyOnly(valueSet(*allResponse));
    table->AddRow(std::pair<float, int>(-1.0f, 5));

    // A row needs both a mapping and a parameter: with 8 mappings and 6 parameters only the first
    // 6 get rows.
    const int count = std::min(mappings->GetCount(), params->GetCount());
    for (int i = 0; i < count; ++i)
    {
        IMIDICCSetting& mapping = mappings->Get(i);
        const IConstSettingsParam& param = params->Get(i);
        SRow row;
        table->AddRow(plainRow);
        // learnLinks owns both learn links; the message fields are their sources, and the row's
        // channel and number fields become their targets below.
        auto* channelLearn = new CLearnLink(messageChannel, *lastMessage);
        learnLinks.emplace_back(channelLearn);
        auto* numberLearn = new CLearnLink(messageNumber, *lastMessage);
        learnLinks.emplace_back(numberLearn);
        // Switches over the two links' enabled state, driven below by the row's Learn param.
        CEnableWrapper* channelLearnSwitch = NewEnableWrapper(*channelLearn);
        CEnableWrapper* numberLearnSwitch = NewEnableWrapper(*numberLearn);

        const char* name = param.GetInfo().GetName();
        table->AddCell(Cell(*NewLabel(name != nullptr ? name : "", &fonts.regular)), Options(0, 1), true);
        table->AddCell(empty(), Layout::CLayoutOptions(), true);

        // On the output page this field stores 1..16 with default 1, on the input page 0..16 with
        // default 0; a typed 20 is stored as 16.
        CIntField* channel = KeepObject(NewIntField(mapping, &IMIDICCSetting::GetChannel, &IMIDICCSetting::SetChannel,
                                                    int(firstChannel), 16, int(firstChannel)));
        channelLearn->SetTarget(channel);
        // The All channel link writes into this field, so its clamping applies to values set from
        // the All row too.
        allChannelLink->AddTarget(channel);
        row.channel = NewNumberBox(*channel, Core::C2DSize(30, 20));
        LinkEnableToUseGlobal(*row.channel);
        table->AddCell(Cell(*row.channel), Layout::CLayoutOptions(), true);

        CIntField* number =
            KeepObject(NewIntField(mapping, &IMIDICCSetting::GetNumber, &IMIDICCSetting::SetNumber, 0, 127, 65));
        numberLearn->SetTarget(number);
        row.cc = NewNumberBox(*number, Core::C2DSize(30, 20));
        LinkEnableToUseGlobal(*row.cc);
        table->AddCell(Cell(*row.cc), Layout::CLayoutOptions(), true);

        CEnableWrapper* enabled = NewEnableWrapper(mapping);
        allEnableLink->AddTarget(enabled);
        row.enable = NewCheckBox(*enabled);
        LinkEnableToUseGlobal(*row.enable);
        table->AddCell(Cell(*row.enable), Layout::CLayoutOptions(), true);

        CCaptureParam* learn = NewParam(eParamTypeBoolean, 0.0f, 1.0f, 0.0f);
        learnExclusion->AddSource(learn);
        learnExclusion->AddTarget(learn);
        // The Learn param is the source of this link and the row's two learn switches its targets,
        // so both learn links follow the row's Learn box.
        CMultipleCaptureParamLink* learnSwitch = NewLink();
        learnSwitch->AddSource(learn);
        learnSwitch->AddTarget(channelLearnSwitch);
        learnSwitch->AddTarget(numberLearnSwitch);
        learnSwitch->SetEnabled(true);
        row.learn = KeepControl(new DataModel::GUIWidgets::CGUISysParamCheckBox(*learn));
        row.learn->SetPushButtonLook(true);
        row.learn->Create(&content);
        row.learn->SetTitle("Learn");
        row.learn->SetSize(Core::C2DSize(60, 25));
        row.learn->Invalidate();
        LinkEnableToUseGlobal(*row.learn);
        table->AddCell(Cell(*row.learn), Layout::CLayoutOptions(), true);

        table->AddCell(empty(), Layout::CLayoutOptions(), true);
        table->AddCell(empty(), Layout::CLayoutOptions(), true);

        // Curve values clamp to 0..kLastCurve and default to linear.
        CIntField* response =
            KeepObject(NewIntField(mapping, &IMIDICCSetting::GetCurve, &IMIDICCSetting::SetCurve, 0, kLastCurve,
                                   kLinearCurve));
        allResponseLink->AddTarget(response);
        row.response = NewResponseList(*response, fonts.regular);
        table->AddCell(Cell(*row.response), Layout::CLayoutOptions(), true);

        // Min and Max edit the mapping's range ends, not the parameter itself.
        row.min = NewRangeEnd(mapping, param, false, fonts.regular);
        table->AddCell(Cell(*row.min), Layout::CLayoutOptions(), true);
        row.max = NewRangeEnd(mapping, param, true, fonts.regular);
        table->AddCell(Cell(*row.max), Layout::CLayoutOptions(), true);
        rows.push_back(row);
    }
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
