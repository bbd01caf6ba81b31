/*
 * Implements the host-independent core of one plug-in instance around its DSP filter. Construction
 * chains the bypass description ahead of the filter's input parameters, subscribes to the shared
 * default settings and loads the factory presets; the destructor and a failed construction both
 * take those subscriptions back. On the audio thread, PublishOutputData copies the filter's
 * changed outputs into lock-guarded publications and notifies their listeners. ConnectGUI hands
 * the connections to the model and the editor, and the host's parameter objects it stores are what
 * Serialize writes and ApplyState restores. DeSerialize snapshots the current state first, so that
 * a restore failing for memory can be rolled back.
 */
#include "Quarn/Audio/Plugin/AudioPluginInternals.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "Platform/Files/RegularFile.h"
#include "Quarn/Audio/Plugin/ReportOnce.h"
#include "Quarn/Core/AutoLock.h"
#include "Quarn/Core/Dirty.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/Serialization/MemDataObject.h"
#include "Quarn/Serialization/SerializationUtils.h"
#include "Quarn/Serialization/VectorSerializer.h"
#include "Quarn/System/TimerTick.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

// Element name of each entry inside a settings list written by WriteSettings and read by
// ReadSettings.
const char* const kSetting = "setting";
// Program name of a fresh instance; a restored document without "progName" gets
// kDefaultProgramName instead.
const char* const kInitialProgramName = "User";

// The entries of the state document.
const char kVersionKey[] = "version";
const char kProgramNameKey[] = "progName";
const char kBypassKey[] = "bypass";
const char kInputParamsKey[] = "inputParams";
const char kMIDIInputDefaultKey[] = "MIDIInputDefault";
const char kMIDIInputSettingsKey[] = "MIDIInputSettings";
const char kMIDIOutputDefaultKey[] = "MIDIOutputDefault";
const char kMIDIOutputSettingsKey[] = "MIDIOutputSettings";
const char kGUIKey[] = "GUI";
const char kModelKey[] = "model";
// The automation entries are read only from documents whose version is above 1.
const char kAutomationOutputDefaultKey[] = "AutomationOutputDefault";
const char kAutomationOutputSettingsKey[] = "AutomationOutputSettings";

// Every state this plug-in has saved holds its version and its settings flags, the editor's and
// the model's entries, and mostly its parameters; a program name alone is no more a state than
// any other XML that happens to have such an element (another program's text, an empty element).
// The version alone counts: it is the document's own mark, and such a document restores the
// defaults.
bool HoldsPluginState(const Serialization::IReadDataStream& stream)
{
    int version = 0;
    // Only the presence of these entries matters, not their values: a version of 0 or a bypass of
    // 0 still marks a state.
    if (stream.ReadInt(kVersionKey, version) || Serialization::HasFloatValue(stream, kBypassKey))
        return true;
    for (const char* flag : {kMIDIInputDefaultKey, kMIDIOutputDefaultKey, kAutomationOutputDefaultKey})
    {
        // The initial true is irrelevant; only whether the read succeeds counts.
        bool value = true;
        if (stream.ReadBool(flag, value))
            return true;
    }
    // Object entries count by presence alone, so even an empty GUI element marks the document as a
    // state.
    for (const char* object : {kInputParamsKey, kMIDIInputSettingsKey, kMIDIOutputSettingsKey, kGUIKey, kModelKey,
                               kAutomationOutputSettingsKey})
    {
        if (Serialization::HasObjectValue(stream, object))
            return true;
    }
    // A document with only a program name, or with none of these entries, lands here, and
    // DeSerialize leaves the instance untouched.
    return false;
}

const CParamInfo& GetBypassInfo()
{
    // Built on first call and shared by every instance in the process: a boolean parameter whose
    // value text comes from the "Off;On" list.
    static const CParamInfo bypass(DataModel::Objects::eParamTypeBoolean, 0.0f, 1.0f, 0.0f, "Bypass", "", "",
                                   new DataModel::Objects::CEnumToText("Off;On", 0), true);
    return bypass;
}

// A stored value brought into the parameter's range; a NaN takes the default.
float Sanitize(float value, const IConstParamInfo& info)
{
    // fmin and fmax give a usable range even when a description's min exceeds its max. For
    // example, min 1 and max 0 give low 0 and high 1, so 1.5 becomes 1.
    const float low = std::fmin(info.GetMin(), info.GetMax());
    const float high = std::fmax(info.GetMin(), info.GetMax());
    // The default is clamped as well, so a default outside the range still yields an in-range
    // value.
    if (std::isnan(value))
        value = info.GetDefault();
    if (value < low)
        return low;
    if (value > high)
        return high;
    return value;
}

void SetParam(DataModel::TICaptureObject<float, IConstParamInfo>& param, float value)
{
    // Every value restored from a document passes through Sanitize before it reaches the host
    // parameter.
    param.SetValue(Sanitize(value, param.GetInfo()));
}

// Writes nothing: the entry of a part the instance does not have.
class CEmptyObject : public virtual Serialization::ISerialize
{
public:
    // Returning true lets the GUI entry be written as an empty object, without counting as a
    // failed write.
    bool Serialize(Serialization::IWriteDataStream&) const override { return true; }
};

template <class C>
bool WriteSettings(Serialization::IWriteDataStream& stream, const char* name, const C& list)
{
    // The list's vector is wrapped so that each element is written as a "setting" child of one
    // object named name.
    const Serialization::TVectorSerializer<typename C::VectorType> writer(&list.GetVector(), kSetting);
    return stream.WriteObject(name, writer);
}

template <class C>
void ReadSettings(const Serialization::IReadDataStream& stream, const char* name, C& list)
{
    // The result of ReadObject is ignored: when the entry is missing, the list keeps what it held,
    // which in ApplyState is the global mappings just copied in.
    Serialization::TVectorDeSerializer<typename C::VectorType> reader(&list.GetVector(), kSetting);
    stream.ReadObject(name, reader);
}

const DataModel::Objects::CProductInfo& GetEmptyProductInfo()
{
    // Built once; used when there is neither a copied product info nor a filter.
    static const DataModel::Objects::CProductInfo empty("", "", "", "");
    return empty;
}

}  // namespace

const char* const CAudioPluginInternalsBase::kDefaultProgramName = "Default";

// Members initialise in declaration order, so inputParamInfos is complete before midiController
// takes its count (bypass plus filter inputs). The curve, string and surface models dereference
// filter without a check, so filter must be non-null.
CAudioPluginInternalsBase::CAudioPluginInternalsBase(DSP::IFilter* filter, double defaultRefreshRate,
                                                     IPluginGUI* editor,
                                                     const DataModel::Objects::IConstProductInfo* productInfo,
                                                     IStaticSettings* staticSettings)
try : filter(filter), editor(editor), bypassManager(), bypassInfo(1, &GetBypassInfo()),
      inputParamInfos(&bypassInfo, filter != nullptr ? &filter->EditInputParamInfos() : nullptr), connections(),
      productInfo(),
      midiController(inputParamInfos.GetCount(), filter != nullptr ? filter->GetOutputParamInfos().GetCount() : 0),
      midiInputDefault(true), midiOutputDefault(true), automationOutputDefault(true),
      factoryPresetsDocument("Presets", Serialization::XmlLayoutElements), programName(kInitialProgramName),
      history(this), staticSettings(staticSettings), outputLock(),
      curves(filter->EditOutputCurveInfos(), filter->GetOutputCurveValues(), &outputLock),
      strings(filter->EditOutputStringInfos(), filter->GetOutputStringValues(), &outputLock),
      surfaces(filter->EditOutputSurfaceInfos(), filter->GetOutputSurfaceValues(), &outputLock),
      stringChanged(size_t(strings.GetCount()), true), inputCCListener(nullptr), outputCCListener(nullptr),
      automationListener(nullptr), refreshRateListener(nullptr), outputDataSync(), presets()
{
    // Prepare may throw after listeners were added to the shared settings, and a throwing
    // constructor never runs the destructor.
    try
    {
        Prepare(defaultRefreshRate, productInfo);
    }
    catch (...)
    {
        // The destructor will not run: what the preparation left on the shared settings goes now.
        RemoveDefaultsListeners();
        // Rethrown so that the outer handler also runs and frees editor and filter.
        throw;
    }
}
catch (...)
{
    // Both are ours from the call, so an instance that cannot be made for want of memory frees
    // them; the members (the models over the filter) are gone by now.
    delete editor;
    // As in any constructor function-try-block, the exception is rethrown automatically when this
    // handler ends, so the caller still sees the failure.
    delete filter;
}

void CAudioPluginInternalsBase::Prepare(double defaultRefreshRate,
                                        const DataModel::Objects::IConstProductInfo* productInfo)
{
    // Each listener is a command bound to this instance and one of its handlers.
    typedef Core::TCommand<CAudioPluginInternalsBase> CListener;
    CAudioPluginDefaultSettings* defaults = GetDefaultSettings();
    if (defaults != nullptr)
    {
        inputCCListener = new CListener(this, &CAudioPluginInternalsBase::OnDefaultInputCCSettingsChanged);
        outputCCListener = new CListener(this, &CAudioPluginInternalsBase::OnDefaultOutputCCSettingsChanged);
        automationListener = new CListener(this, &CAudioPluginInternalsBase::OnDefaultAutomationSettingsChanged);
        refreshRateListener = new CListener(this, &CAudioPluginInternalsBase::OnDefaultOutputRefreshRateChanged);
        defaults->GetInputCCSettingsChangedEvent().AddListener(inputCCListener);
        defaults->GetOutputCCSettingsChangedEvent().AddListener(outputCCListener);
        defaults->GetAutomationSettingsChangedEvent().AddListener(automationListener);
        defaults->GetOutputRefreshRateChangedEvent().AddListener(refreshRateListener);
    }
    // The given info is copied, so the caller's object need not outlive the instance.
    if (productInfo != nullptr)
        this->productInfo.reset(new DataModel::Objects::CProductInfo(*productInfo));
    // The undo history keeps at most kUndoSteps (128) steps.
    history.SetMaxCount(kUndoSteps);

    if (defaults != nullptr)
    {
        // The default rate is handed over before the effective rate is read back below.
        defaults->SetDefaultOutputRefreshRate(defaultRefreshRate);
        // staticSettings is non-null here, because defaults is non-null only when it is.
        staticSettings->Initialize(inputParamInfos, GetOutputParamInfos());
        defaults->GetInputCCSettings(midiController.GetInputCCSettings());
        defaults->GetOutputCCSettings(midiController.GetOutputCCSettings());
        defaults->GetAutomationSettings(midiController.GetAutomationSettings());
        // The rate goes both to the internal sync and to the filter's own, so whichever one
        // GetOutputDataSync returns is set.
        const double rate = defaults->GetOutputRefreshRate();
        outputDataSync.SetRefreshRate(rate);
        DSP::IOutputDataSync* own = filter->GetOutputDataSync();
        if (own != nullptr)
            own->SetRefreshRate(rate);
    }

    // Without static settings the path is empty, which LoadFactoryPresets treats as having no
    // file.
    LoadFactoryPresets(staticSettings != nullptr ? staticSettings->GetDataPaths().GetFactoryPresetsPath() : "");
}

void CAudioPluginInternalsBase::LoadFactoryPresets(const char* path)
{
    // Stays null unless LoadFromFile sets it.
    const char* reason = nullptr;
    // The empty-path test short-circuits, so an empty path never reaches LoadFromFile.
    if (path[0] == '\0' || !factoryPresetsDocument.LoadFromFile(path, kFactoryPresetsFileLimit, &reason))
    {
        // A missing file is silent, while any other failure is passed to ReportOnce; a null reason
        // is shown as Platform::kFileUnreadable.
        if (path[0] != '\0' && reason != Platform::kFileMissing)
            ReportOnce(std::string("The factory presets file ") + path + " cannot be read (" +
                       (reason != nullptr ? reason : Platform::kFileUnreadable) + "); the built-in presets are offered instead.");
        // Fallback: the legacy presets built on this instance.
        presets.reset(new CAudioPluginLegacyPresets(this));
        return;
    }
    std::unique_ptr<CAudioPluginXMLPresets> read(new CAudioPluginXMLPresets(this));
    // For example, a file claiming 10 presets that holds 7 is reported, and those 7 are offered.
    if (read->GetClaimedCount() > read->GetHeldCount())
        ReportOnce(std::string("The factory presets file ") + path + " claims " + std::to_string(read->GetClaimedCount()) +
                   " presets and holds " + std::to_string(read->GetHeldCount()) + "; those it holds are offered.");
    // For example, a file holding 7 presets when GetCount is 5 is reported, and only the first 5
    // are offered.
    if (read->GetHeldCount() > read->GetCount())
        ReportOnce(std::string("The factory presets file ") + path + " holds " + std::to_string(read->GetHeldCount()) +
                   " presets; the first " + std::to_string(read->GetCount()) + " are offered.");
    // The unique_ptr holds the object until here, so a throw while building a report message frees
    // it.
    presets = std::move(read);
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
    // Editor and model let go of the connections before the filter they reach through them is
    // deleted.
    if (editor != nullptr)
        editor->SetConnections(nullptr);
    // The models' proxies stand on the filter's outputs and the MIDI controller.
    pluginModel.SetConnections(nullptr);
    delete editor;
    editor = nullptr;
    delete filter;
    filter = nullptr;
    presets.reset();
    productInfo.reset();
    // After this the shared settings no longer hold commands bound to this instance.
    RemoveDefaultsListeners();
}

void CAudioPluginInternalsBase::RemoveDefaultsListeners()
{
    CAudioPluginDefaultSettings* defaults = GetDefaultSettings();
    if (defaults != nullptr)
    {
        defaults->GetInputCCSettingsChangedEvent().RemoveListener(inputCCListener, true);
        defaults->GetOutputCCSettingsChangedEvent().RemoveListener(outputCCListener, true);
        defaults->GetAutomationSettingsChangedEvent().RemoveListener(automationListener, true);
        defaults->GetOutputRefreshRateChangedEvent().RemoveListener(refreshRateListener, true);
    }
}

CAudioPluginDefaultSettings* CAudioPluginInternalsBase::GetDefaultSettings() const
{
    // Null without static settings; the settings-changed handlers dereference the result, which
    // holds because they are registered only when it is non-null.
    return staticSettings != nullptr ? &staticSettings->GetDefaultSettings() : nullptr;
}

const DSP::IFilter::IConstParamInfos& CAudioPluginInternalsBase::GetOutputParamInfos() const
{
    return filter->GetOutputParamInfos();
}

void CAudioPluginInternalsBase::SetSampleRate(double rate, const bool& reset)
{
    outputDataSync.SetSampleRate(rate);
    bypassManager.SetSampleRate(rate);
    bypassManager.SetFadeTime(10.0f);
    // Sample rate and bypass fade are updated even when there is no filter.
    if (filter != nullptr)
        filter->Initialize(rate, reset);
}

DSP::IOutputDataSync* CAudioPluginInternalsBase::GetOutputDataSync()
{
    // The filter's own sync takes precedence; the internal one serves only when the filter has
    // none.
    DSP::IOutputDataSync* own = filter != nullptr ? filter->GetOutputDataSync() : nullptr;
    return own != nullptr ? own : &outputDataSync;
}

void CAudioPluginInternalsBase::AdvanceOutputDataSync(int sampleCount)
{
    // When the filter has its own sync, the internal counter is not advanced.
    if (filter == nullptr || filter->GetOutputDataSync() == nullptr)
        outputDataSync.AddSamples(sampleCount);
}

bool CAudioPluginInternalsBase::PublishOutputData(bool wait)
{
    // The filter's counts and value references are fetched before locking; only the copies below
    // are done under the lock.
    const int curveCount = filter->GetOutputCurveInfos().GetCount();
    const DSP::IFilter::IConstCurveValues& curveValues = filter->GetOutputCurveValues();
    DSP::IFilter::IChangeFlags& curveFlags = filter->GetOutputCurveChangeFlags();
    const int surfaceCount = filter->GetOutputSurfaceInfos().GetCount();
    const DSP::IFilter::IConstSurfaceValues& surfaceValues = filter->GetOutputSurfaceValues();
    DSP::IFilter::IChangeFlags& surfaceFlags = filter->GetOutputSurfaceChangeFlags();
    const int stringCount = filter->GetOutputStringInfos().GetCount();
    const DSP::IFilter::IConstStringValues& stringValues = filter->GetOutputStringValues();

    // Without wait, a held lock ends the round here, leaving every change flag set for the next
    // call.
    if (!wait && !outputLock.TryLock())
        return false;
    if (wait)
        outputLock.Lock();
    // SUnlock releases the lock on every exit from here on, including an exception thrown by
    // SetValue or by a listener.
    struct SUnlock
    {
        System::CCriticalSection& lock;
        ~SUnlock() { lock.Unlock(); }
    } unlock{outputLock};
    // The first pass only copies values. Notification waits for the second pass, so every listener
    // sees all of this round's outputs already updated.
    for (int i = 0; i < curveCount; ++i)
        if (curveFlags.Get(i).IsDirty())
            curves.GetElement(i).GetValueHolder().SetValue(curveValues.GetValue(i));
    for (int i = 0; i < surfaceCount; ++i)
        if (surfaceFlags.Get(i).IsDirty())
            surfaces.GetElement(i).GetValueHolder().SetValue(surfaceValues.GetValue(i));
    // Strings have no change flags; what SetValue returns is kept per string and decides in the
    // second pass whether that string is notified.
    for (int i = 0; i < stringCount; ++i)
        stringChanged[size_t(i)] = strings.GetElement(i).GetValueHolder().SetValue(stringValues.GetValue(i));

    for (int i = 0; i < curveCount; ++i)
    {
        if (curveFlags.Get(i).IsDirty())
        {
            // The flag is cleared before the notification.
            curveFlags.Get(i).ResetDirty();
            curves.GetElement(i).NotifyValueChanged();
        }
    }
    for (int i = 0; i < surfaceCount; ++i)
    {
        if (surfaceFlags.Get(i).IsDirty())
        {
            surfaceFlags.Get(i).ResetDirty();
            surfaces.GetElement(i).NotifyValueChanged();
        }
    }
    for (int i = 0; i < stringCount; ++i)
    {
        if (stringChanged[size_t(i)])
        {
            strings.GetElement(i).NotifyValueChanged();
            // Cleared after notifying; the next round overwrites every entry anyway.
            stringChanged[size_t(i)] = false;
        }
    }
    return true;
}

const DataModel::Objects::IConstProductInfo* CAudioPluginInternalsBase::GetProductInfo() const
{
    // Precedence: the info copied at construction, then the filter's, then the shared empty one.
    if (productInfo)
        return productInfo.get();
    if (filter != nullptr)
        return &filter->GetProductInfo();
    return &GetEmptyProductInfo();
}

void CAudioPluginInternalsBase::ConnectGUI(IPluginParams* inputParams, IPluginParams* outputParams)
{
    connections.productInfo = GetProductInfo();
    connections.processInfo = filter != nullptr ? filter->GetProcessInfo() : nullptr;
    connections.inputParams = inputParams;
    connections.outputParams = outputParams;
    connections.curves = &curves;
    connections.strings = &strings;
    connections.surfaces = &surfaces;
    // The remaining fields point at members of this instance, which outlives the connection.
    connections.state = this;
    connections.history = &history;
    connections.midiController = &midiController;
    connections.defaultSettings = GetDefaultSettings();
    connections.midiInputDefault = &midiInputDefault;
    connections.midiOutputDefault = &midiOutputDefault;
    connections.automationOutputDefault = &automationOutputDefault;
    connections.presets = presets.get();
    connections.dataPaths = staticSettings != nullptr ? &staticSettings->GetDataPaths() : nullptr;
    connections.model = &pluginModel;
    // The model is connected before the editor, and both receive the same connections object.
    pluginModel.SetConnections(&connections);
    if (editor != nullptr)
        editor->SetConnections(&connections);
}

void CAudioPluginInternalsBase::DisconnectGUI()
{
    // A teardown: an editor or a model that runs out of memory letting go of the instance (a
    // widget's update, a notification) has that work dropped, and the teardown goes on.
    static std::atomic<bool> said(false);
    // said is a single function-local flag, shared by both calls below and by every instance.
    if (editor != nullptr)
        System::RunWithinMemory([&] { editor->SetConnections(nullptr); }, said,
                                "Out of memory: the editor's last updates were dropped as it closed.");
    System::RunWithinMemory([&] { pluginModel.SetConnections(nullptr); }, said,
                            "Out of memory: the model's last updates were dropped as it closed.");
    // Cleared only after both the editor and the model have let go.
    connections.model = nullptr;
}

void CAudioPluginInternalsBase::OnDefaultInputCCSettingsChanged()
{
    // The instance follows the global mappings only while its flag is set; otherwise its own
    // mappings stay untouched.
    if (midiInputDefault.GetValue())
        GetDefaultSettings()->GetInputCCSettings(midiController.GetInputCCSettings());
}

void CAudioPluginInternalsBase::OnDefaultOutputCCSettingsChanged()
{
    if (midiOutputDefault.GetValue())
        GetDefaultSettings()->GetOutputCCSettings(midiController.GetOutputCCSettings());
}

void CAudioPluginInternalsBase::OnDefaultAutomationSettingsChanged()
{
    if (automationOutputDefault.GetValue())
        GetDefaultSettings()->GetAutomationSettings(midiController.GetAutomationSettings());
}

void CAudioPluginInternalsBase::OnDefaultOutputRefreshRateChanged()
{
    // The refresh rate has no per-instance flag: every change goes to whichever sync is in use.
    GetOutputDataSync()->SetRefreshRate(GetDefaultSettings()->GetOutputRefreshRate());
}

bool CAudioPluginInternalsBase::HasStateRoot(const Serialization::CXmlDataObject& document)
{
    const char* root = document.GetRootName();
    // A document without a root name is refused.
    return root != nullptr && std::strcmp(root, kStateRootName) == 0;
}

bool CAudioPluginInternalsBase::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each write comes before "&& result", so every entry is written even after a failure; result
    // ends false if any write failed.
    bool result = stream.WriteInt(kVersionKey, kStateVersion);
    result = stream.WriteString(kProgramNameKey, programName.GetCString()) && result;
    IPluginParams* params = connections.inputParams;
    // Parameter 0 is the bypass, written on its own as a float; "inputParams" holds the parameters
    // after it. Before ConnectGUI neither entry is written.
    if (params != nullptr && params->GetCount() > 0)
    {
        result = stream.WriteFloat(kBypassKey, params->Get(0).GetValue()) && result;
        result = stream.WriteObject(kInputParamsKey, CInputParamsSerializer(params)) && result;
    }
    const bool inputDefault = midiInputDefault.GetValue();
    result = stream.WriteBool(kMIDIInputDefaultKey, inputDefault) && result;
    // Custom mappings are written only when the instance does not follow the global settings.
    if (!inputDefault)
        result = WriteSettings(stream, kMIDIInputSettingsKey, midiController.GetInputCCList()) && result;
    const bool outputDefault = midiOutputDefault.GetValue();
    result = stream.WriteBool(kMIDIOutputDefaultKey, outputDefault) && result;
    if (!outputDefault)
        result = WriteSettings(stream, kMIDIOutputSettingsKey, midiController.GetOutputCCList()) && result;
    const CEmptyObject empty;
    // The GUI entry is always present: empty when there is no editor.
    if (editor != nullptr)
        result = stream.WriteObject(kGUIKey, *editor) && result;
    else
        result = stream.WriteObject(kGUIKey, empty) && result;
    result = stream.WriteObject(kModelKey, pluginModel) && result;
    const bool automationDefault = automationOutputDefault.GetValue();
    result = stream.WriteBool(kAutomationOutputDefaultKey, automationDefault) && result;
    // Same pattern as the MIDI entries, for automation.
    if (!automationDefault)
        result = WriteSettings(stream, kAutomationOutputSettingsKey, midiController.GetAutomationList()) && result;
    return result;
}

void CAudioPluginInternalsBase::ReadDefaultFlag(const Serialization::IReadDataStream& stream, const char* name,
                                                CDefaultFlag& flag)
{
    // A missing entry leaves true, so a document without the flag makes the instance follow the
    // global settings.
    bool value = true;
    stream.ReadBool(name, value);
    flag.SetValue(value);
}

bool CAudioPluginInternalsBase::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // A document that is not a state is refused before any snapshot or change.
    if (!HoldsPluginState(stream))
        return false;
    // A restore is taken whole or not at all: what the instance holds now is written first (a
    // shortage there changes nothing), and a restore that runs out of memory part-way, on this
    // thread or on the models' worker, puts it back before the shortage goes on to the caller.
    Serialization::CXmlDataObject before(kStateRootName, Serialization::XmlLayoutElements);
    // Snapshot of the current state; its write result is not checked.
    Serialize(before);
    try
    {
        ApplyState(stream);
    }
    catch (const std::bad_alloc&)
    {
        // If this reapplication throws too, that exception leaves the handler instead of the
        // original one.
        ApplyState(before);
        throw;
    }
    return true;
}

void CAudioPluginInternalsBase::ApplyState(const Serialization::IReadDataStream& stream)
{
    int version = 0;
    // A missing version stays 0, so the automation entries below are skipped.
    stream.ReadInt(kVersionKey, version);

    char* name = nullptr;
    // Attach takes the buffer ReadString allocated; on a failed read any buffer is freed, and the
    // default name applies.
    if (stream.ReadString(kProgramNameKey, name) && name != nullptr)
        programName.Attach(name);
    else
    {
        delete[] name;
        programName = kDefaultProgramName;
    }

    IPluginParams* params = connections.inputParams;
    if (params != nullptr && params->GetCount() > 0)
    {
        float bypass = 0.0f;
        // A missing bypass stays 0.0 and is then sanitized.
        stream.ReadFloat(kBypassKey, bypass);
        SetParam(params->Get(0), bypass);
        CInputParamsSerializer reader(params);
        // When the entry is missing, the reader runs on an empty document, so every parameter
        // takes its default.
        if (!stream.ReadObject(kInputParamsKey, reader))
        {
            const Serialization::CMemDataObject empty;
            reader.DeSerialize(empty);
        }
    }

    CAudioPluginDefaultSettings* defaults = GetDefaultSettings();
    // The global mappings are copied in first, so a set flag, or a missing custom list, leaves the
    // instance on the global ones.
    if (defaults != nullptr)
        defaults->GetInputCCSettings(midiController.GetInputCCSettings());
    ReadDefaultFlag(stream, kMIDIInputDefaultKey, midiInputDefault);
    if (!midiInputDefault.GetValue())
    {
        ReadSettings(stream, kMIDIInputSettingsKey, midiController.GetInputCCList());
        // A state or preset is anyone's text: its mappings drive each control within its range.
        HoldMIDICCSettingsToParams(midiController.GetInputCCSettings(), inputParamInfos);
    }

    if (defaults != nullptr)
        defaults->GetOutputCCSettings(midiController.GetOutputCCSettings());
    ReadDefaultFlag(stream, kMIDIOutputDefaultKey, midiOutputDefault);
    if (!midiOutputDefault.GetValue())
    {
        ReadSettings(stream, kMIDIOutputSettingsKey, midiController.GetOutputCCList());
        HoldMIDICCSettingsToParams(midiController.GetOutputCCSettings(), GetOutputParamInfos());
    }

    // A missing GUI entry makes the editor deserialize an empty document.
    if (editor != nullptr && !stream.ReadObject(kGUIKey, *editor))
    {
        const Serialization::CMemDataObject empty;
        editor->DeSerialize(empty);
    }
    // A document without the entry, or an instance without a model, leaves the model as it is.
    stream.ReadObject(kModelKey, pluginModel);

    if (defaults != nullptr)
        defaults->GetAutomationSettings(midiController.GetAutomationSettings());
    // Reset before the version check, so a version-1 document leaves automation on the global
    // settings.
    automationOutputDefault.SetValue(true);
    if (version > 1)
    {
        ReadDefaultFlag(stream, kAutomationOutputDefaultKey, automationOutputDefault);
        if (!automationOutputDefault.GetValue())
            ReadSettings(stream, kAutomationOutputSettingsKey, midiController.GetAutomationList());
    }
}

bool CAudioPluginInternalsBase::CInputParamsSerializer::Serialize(Serialization::IWriteDataStream& stream) const
{
    // The bypass is excluded from the count. For example, 5 parameters give paramCount 4, with
    // param0..param3 holding Get(1)..Get(4).
    const int count = params->GetCount() - 1;
    // With no parameters after the bypass, nothing is written and the call succeeds.
    if (count <= 0)
        return true;
    bool result = stream.WriteInt("paramCount", count);
    for (int i = 0; i < count; ++i)
        result = stream.WriteFloat(("param" + std::to_string(i)).c_str(), params->Get(i + 1).GetValue()) && result;
    return result;
}

bool CAudioPluginInternalsBase::CInputParamsSerializer::DeSerialize(const Serialization::IReadDataStream& stream)
{
    const int count = params->GetCount() - 1;
    if (count <= 0)
        return true;
    int stored = 0;
    // The stored count is not used in the loop: the instance's own count drives it, so extra
    // stored entries are ignored and missing ones take the default.
    const bool countRead = stream.ReadInt("paramCount", stored);
    for (int i = 0; i < count; ++i)
    {
        DataModel::TICaptureObject<float, IConstParamInfo>& param = params->Get(i + 1);
        // A stored text that is no number leaves the NaN, which takes the default.
        float value = std::numeric_limits<float>::quiet_NaN();
        // A read that succeeds still passes through Sanitize, so a NaN or out-of-range value
        // becomes the default or a bound.
        if (stream.ReadFloat(("param" + std::to_string(i)).c_str(), value))
            SetParam(param, value);
        else
            param.SetValue(param.GetInfo().GetDefault());
    }
    // The answer reflects only whether "paramCount" was present; the parameters are set either
    // way.
    return countRead;
}

CAudioPluginInternals::CAudioPluginInternals(DSP::IFilter* filter, double defaultRefreshRate, IPluginGUI* editor,
                                             const DataModel::Objects::IConstProductInfo* productInfo)
    : CAudioPluginInternalsBase(filter, defaultRefreshRate, editor, productInfo, &GetPluginStaticSettings())
{}

CAudioPluginInternals::~CAudioPluginInternals() {}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
