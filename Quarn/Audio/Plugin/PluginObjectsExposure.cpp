/*
 * Publishes an instance's input and output parameters, output curves, texts and surfaces, and its
 * MIDI controller into a skin model as timer proxies, each under an id formatted from a pattern
 * and an index. For every id the optional registry supplies form flags. When both the id's own
 * flags and its ".paused" flags are zero, no proxy is made. PublishProxy adds a proxy together
 * with a boolean pause parameter over it. PublishSettings and PublishLastMessage wrap MIDI CC
 * settings and the last received message as integer, float and boolean parameters. Listener
 * commands are attached through connections that the model holds as disconnectables.
 */
#include "Quarn/Audio/Plugin/PluginObjectsExposure.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Quarn/Audio/Plugin/GUIConnections.h"
#include "Quarn/Audio/Plugin/MIDICCMessage.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"
#include "Quarn/Audio/Plugin/MIDIController.h"
#include "Quarn/Core/Disconnect.h"
#include "Quarn/CoreUtilities/CallbackHelper.h"
#include "Quarn/CoreUtilities/DestroyAdapter.h"
#include "Quarn/DataModel/CaptureObjectTimerProxy.h"
#include "Quarn/DataModel/CaptureParamTimerProxy.h"
#include "Quarn/DataModel/CaptureValueWrapper.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/ParamValueToText.h"
#include "Quarn/Runtime/DynamicObject.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinObjects.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// Formatted with the surface's index, so index 2 gives "dsp.output_surface2". It sits outside the
// anonymous namespace and so has external linkage.
const char* const kOutputSurfaceIdPattern = "dsp.output_surface%d";

namespace {

using DataModel::Objects::CCaptureParamTimerProxy;
using DataModel::Objects::CConstCaptureParamTimerProxy;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;
using SkinEngine::ISkinModel;
using SkinEngine::SkinCurveForms;
using SkinEngine::SkinParamForms;
using SkinEngine::SkinStringForms;
using SkinEngine::SkinSurfaceForms;

// Read-only timer proxies for output curves, texts and surfaces; one proxy is made per published
// element.
typedef DataModel::TConstCaptureObjectTimerProxy<const Math::IFunction&, IConstCurveInfo> CCurveProxy;
typedef DataModel::TConstCaptureObjectTimerProxy<const char*, IConstStringInfo> CStringProxy;
typedef DataModel::TConstCaptureObjectTimerProxy<const Math::IBinaryFunction&, IConstSurfaceInfo> CSurfaceProxy;

// Every form of an id, asked when there is no registry.
const int kAllFlags = 7;

// Formats the pattern with one index into a 96-byte buffer, where snprintf truncates any longer
// result. For example, ("dsp.input%d", 12) gives "dsp.input12".
std::string FormatId(const char* pattern, int index)
{
    char id[96];
    std::snprintf(id, sizeof(id), pattern, index);
    return id;
}

// The reference tests, each 7 without a registry.
class CReferenceTests
{
public:
    // A null registry is allowed and makes every test return kAllFlags.
    explicit CReferenceTests(SkinEngine::ISkinModelExposure* registry) : registry(registry) {}
    int Param(const std::string& id) const { return registry ? registry->GetParamFlags(id.c_str()) : kAllFlags; }
    int Curve(const std::string& id) const { return registry ? registry->GetCurveFlags(id.c_str()) : kAllFlags; }
    int Surface(const std::string& id) const { return registry ? registry->GetSurfaceFlags(id.c_str()) : kAllFlags; }
    int Plain(const std::string& id) const { return registry ? registry->GetFlags(id.c_str()) : kAllFlags; }

private:
    SkinEngine::ISkinModelExposure* registry;
};

// A listener on a published object's event that the model removes when it disconnects, before
// it deletes the object.
class CListenerConnection : public virtual Core::IDisconnect
{
public:
    // The helper is created here, and the connection owns it from then on.
    CListenerConnection(Core::IEventProvider* provider, Core::ICommand* listener)
        : helper(new CoreUtilities::CCallbackHelper(provider, listener))
    {}
    // Resets the helper, deleting it; a second call finds it already null and does nothing.
    void Disconnect() override { helper.reset(); }

private:
    std::unique_ptr<CoreUtilities::CCallbackHelper> helper;
};

// A null command is ignored, so callers can pass optional listeners straight through. Otherwise
// the model receives a new connection for the event and the command.
void Attach(ISkinModel& model, Core::IEventProvider& event, Core::ICommand* command)
{
    if (command != nullptr)
        model.AddDisconnectable(new CListenerConnection(&event, command), 1);
}

// A boolean capture parameter that reads and writes a proxy's paused state through the two lambdas
// passed at construction.
template <class Proxy>
using TPauseWrapper = DataModel::TCaptureValueWrapper<Proxy, IConstParamInfo, CParamInfo, bool, bool>;

// Publishes a proxy under its id and its pause flag under the id followed by ".paused". A
// proxy whose own id is not referenced still backs its pause flag: the model then keeps it
// among its owned objects, which outlive the published ones.
template <class Proxy, class Add>
void PublishProxy(ISkinModel& model, const std::string& id, int flags, int pausedFlags, Proxy* proxy, Add add)
{
    // Either branch hands the proxy to the model. The TDestroyAdapter route gives it no id, so it
    // only backs the pause flag.
    if (flags != 0)
        add(id.c_str(), proxy, flags);
    else
        model.AddOwnedObject(new CoreUtilities::TDestroyAdapter<Proxy>(proxy));
    // Without a referenced pause id no wrapper is made; the proxy was still handed over above.
    if (pausedFlags == 0)
        return;
    const std::string pausedId = id + ".paused";
    // The unique_ptr frees the wrapper if setting up its info fails before AddParam receives it.
    std::unique_ptr<TPauseWrapper<Proxy>> wrapper(new TPauseWrapper<Proxy>(
        proxy, [](Proxy& target) { return target.IsPaused(); },
        [](Proxy& target, bool paused) { target.SetPaused(paused); }));
    // The pause flag is described as a boolean parameter from 0 to 1, named by its own id, for
    // example "dsp.output3.paused".
    CParamInfo& info = wrapper->GetInfoObject();
    info.SetName(pausedId.c_str());
    info.SetMin(0.0f);
    info.SetMax(1.0f);
    info.SetType(DataModel::Objects::eParamTypeBoolean);
    // The wrapper is released in the same call that gives it to the model, so nothing else holds
    // it afterwards.
    model.AddParam(pausedId.c_str(), static_cast<SkinParamForms::Wrapper*>(wrapper.release()), pausedFlags, 1);
}

// One kind of output: a proxy per element of the collection, under pattern.
template <class Proxy, class Forms, class Collection, class Test, class Add>
void PublishOutputs(ISkinModel& model, System::ITimerProvider& timer, const CReferenceTests& tests,
                    Collection* collection, const char* pattern, Test test, Add add)
{
    // A null collection means this output kind is absent, and nothing is published for it.
    if (collection == nullptr)
        return;
    // Indices start at 0, so three curves give the ids "dsp.output_curve0" through
    // "dsp.output_curve2".
    for (int i = 0; i < collection->GetCount(); ++i)
    {
        const std::string id = FormatId(pattern, i);
        // test supplies the kind-specific flags, while the pause flag is always looked up as a
        // parameter.
        const int flags = test(id);
        const int pausedFlags = tests.Param(id + ".paused");
        if (flags == 0 && pausedFlags == 0)
            continue;
        // The proxy is allocated only after the flags show that something will use it. The lambda
        // casts it to the form's const timer proxy type before calling add.
        PublishProxy(model, id, flags, pausedFlags, new Proxy(collection->Get(i), timer),
                     [&](const char* name, Proxy* proxy, int f) {
                         add(name, static_cast<typename Forms::ConstTimerProxy*>(proxy), f);
                     });
    }
}

// The commands attached to each published MIDI setting field; any of them may be null, which
// Attach ignores.
struct SListeners
{
    Core::ICommand* inputChanged;
    Core::ICommand* edit;
    Core::ICommand* midi;
};

// A MIDI CC setting field: the wrapper belongs to the model's disconnectables, and a timer
// proxy over it is published, since the settings change on whatever thread edits them.
void PublishSettingField(ISkinModel& model, System::ITimerProvider& timer, const std::string& id, int flags,
                         DataModel::TICaptureObjectWrapper<float, IConstParamInfo>* wrapper, const SListeners& listeners)
{
    // The wrapper goes to the model first, since the timer proxy made next is built over it.
    model.AddDisconnectable(wrapper, 1);
    auto* proxy = new CCaptureParamTimerProxy(*wrapper, timer);
    model.AddParam(id.c_str(), static_cast<SkinParamForms::TimerProxy*>(proxy), flags, 1);
    // All three commands listen to the same value-changed event of the proxy, each through its own
    // connection.
    Attach(model, proxy->GetValueChangedEvent(), listeners.inputChanged);
    Attach(model, proxy->GetValueChangedEvent(), listeners.edit);
    Attach(model, proxy->GetValueChangedEvent(), listeners.midi);
}

// Integer info starting at 0. The text format prints no decimals, so 7.0 shows as "7".
void SetIntegerInfo(CParamInfo& info, const std::string& name, float max, float defaultValue)
{
    info.SetName(name.c_str());
    info.SetMin(0.0f);
    info.SetDefault(defaultValue);
    info.SetMax(max);
    info.SetType(DataModel::Objects::eParamTypeInteger);
    info.SetValueToText(new DataModel::Objects::CParamValueToText("%.0f", false, "{value}"), true);
}

void PublishSettings(ISkinModel& model, System::ITimerProvider& timer, const CReferenceTests& tests,
                     const char* prefix, IMIDICCSettings& settings, IPluginParams* params, const SListeners& listeners)
{
    // Field wrappers built over getter and setter lambdas of one setting. The enabled field binds
    // to the setting's Core::IEnable face instead.
    typedef DataModel::TCaptureValueWrapper<IMIDICCSetting, IConstParamInfo, CParamInfo, int, int> CIntField;
    typedef DataModel::TCaptureValueWrapper<IMIDICCSetting, IConstParamInfo, CParamInfo, float, float> CFloatField;
    typedef DataModel::TCaptureValueWrapper<Core::IEnable, IConstParamInfo, CParamInfo, bool, bool> CEnabledField;
    for (int i = 0; i < settings.GetCount(); ++i)
    {
        IMIDICCSetting& setting = settings.Get(i);
        // Settings pair with host parameters by index. With null params, or a setting past the
        // last parameter, there is no info and the name is empty, so field names then begin with a
        // space, such as " Channel".
        const IConstParamInfo* paramInfo =
            params != nullptr && i < params->GetCount() ? &params->Get(i).GetInfo() : nullptr;
        const std::string name = paramInfo != nullptr && paramInfo->GetName() != nullptr ? paramInfo->GetName() : "";
        // prefix carries %d and ends with a point. For example, "midi.input%d." with 2 gives
        // "midi.input2.", so the field ids read "midi.input2.channel" and so on.
        const std::string base = FormatId(prefix, i);
        // Every numeric field listens to this changed event; the enabled field uses the
        // enabled-changed event instead.
        Core::IEventProvider* changed = &setting.GetChangedEvent();

        std::string id = base + "channel";
        // The flags also act as the condition, so an unreferenced id builds no wrapper at all.
        if (int flags = tests.Param(id))
        {
            auto* field = new CIntField(
                &setting, [](IMIDICCSetting& s) { return s.GetChannel(); },
                [](IMIDICCSetting& s, int v) { s.SetChannel(v); }, nullptr, nullptr, changed);
            // Channel runs from 0 to 16 with default 0; the CC field below runs from 0 to 127 with
            // default 65.
            SetIntegerInfo(field->GetInfoObject(), name + " Channel", 16.0f, 0.0f);
            PublishSettingField(model, timer, id, flags, field, listeners);
        }
        id = base + "cc";
        if (int flags = tests.Param(id))
        {
            auto* field = new CIntField(
                &setting, [](IMIDICCSetting& s) { return s.GetNumber(); },
                [](IMIDICCSetting& s, int v) { s.SetNumber(v); }, nullptr, nullptr, changed);
            SetIntegerInfo(field->GetInfoObject(), name + " CC", 127.0f, 65.0f);
            PublishSettingField(model, timer, id, flags, field, listeners);
        }
        // Min and max share one loop through member-function pointers, each copied into its lambda
        // by value.
        const struct
        {
            const char* suffix;
            const char* nameSuffix;
            float (IMIDICCSetting::*get)() const;
            void (IMIDICCSetting::*set)(float);
        } ends[] = {{"min", " min", &IMIDICCSetting::GetMin, &IMIDICCSetting::SetMin},
                    {"max", " max", &IMIDICCSetting::GetMax, &IMIDICCSetting::SetMax}};
        for (const auto& end : ends)
        {
            id = base + end.suffix;
            const int flags = tests.Param(id);
            if (flags == 0)
                continue;
            auto get = end.get;
            auto set = end.set;
            auto* field = new CFloatField(
                &setting, [get](IMIDICCSetting& s) { return (s.*get)(); },
                [set](IMIDICCSetting& s, float v) { (s.*set)(v); }, nullptr, nullptr, changed);
            // The ends take a copy of the host parameter's info when there is one. They are then
            // renamed to the parameter's name plus " min" or " max".
            if (paramInfo != nullptr)
                field->GetInfoObject().CopyFrom(*paramInfo);
            field->GetInfoObject().SetName((name + end.nameSuffix).c_str());
            PublishSettingField(model, timer, id, flags, field, listeners);
        }
        id = base + "enabled";
        if (int flags = tests.Param(id))
        {
            // The setting is viewed through its IEnable face, which the enabled field reads,
            // writes and listens to.
            Core::IEnable& enable = setting;
            auto* field = new CEnabledField(
                &enable, [](Core::IEnable& e) { return e.IsEnabled(); },
                [](Core::IEnable& e, bool v) { e.SetEnabled(v); }, nullptr, nullptr, &enable.GetEnabledChangedEvent());
            CParamInfo& info = field->GetInfoObject();
            info.SetName((name + " Enabled").c_str());
            info.SetMin(0.0f);
            info.SetMax(1.0f);
            info.SetType(DataModel::Objects::eParamTypeBoolean);
            // The value texts come from the list "Off;On".
            info.SetValueToText(new DataModel::Objects::CEnumToText("Off;On", 0), true);
            PublishSettingField(model, timer, id, flags, field, listeners);
        }
    }
}

void PublishLastMessage(ISkinModel& model, System::ITimerProvider& timer, const CReferenceTests& tests,
                        IMIDIController& midi)
{
    // Each object is held until the model has it.
    std::unique_ptr<CConstMIDICCMessageTimerProxy> made(
        new CConstMIDICCMessageTimerProxy(&midi.GetLastMessage(), &timer));
    // The adapter is built while made still owns the proxy, so a failed allocation here frees the
    // proxy. Only after that is ownership released.
    auto* adapter = new CoreUtilities::TDestroyAdapter<CConstMIDICCMessageTimerProxy>(made.get());
    CConstMIDICCMessageTimerProxy* last = made.release();
    model.AddOwnedObject(adapter);
    // A plain dynamic object carries the proxy as its IRefreshTime face and is added to the
    // model's objects under "midi.last_message".
    std::unique_ptr<Runtime::CDynamicObject> refreshTime(new Runtime::CDynamicObject());
    SkinEngine::AddSkinInterface<Core::IRefreshTime>(*refreshTime, last);
    model.GetObjects().Add("midi.last_message", refreshTime.release(), true);

    // Read-only integer fields over the proxy; channel is declared from 1 to 16 and CC from 0 to
    // 127.
    typedef DataModel::TConstCaptureValueWrapper<IConstMIDICCMessage, IConstParamInfo, CParamInfo, int> CField;
    const struct
    {
        const char* id;
        const char* name;
        float min;
        float max;
        int (IConstMIDICCMessage::*get)() const;
    } fields[] = {{"midi.last_message.channel", "Channel", 1.0f, 16.0f, &IConstMIDICCMessage::GetChannel},
                  {"midi.last_message.cc", "CC", 0.0f, 127.0f, &IConstMIDICCMessage::GetNumber}};
    for (const auto& entry : fields)
    {
        // A field is built only when its id is referenced. Each field reads through last and
        // listens to last's changed event.
        const int flags = tests.Param(entry.id);
        if (flags == 0)
            continue;
        auto get = entry.get;
        auto* field = new CField(
            last, [get](IConstMIDICCMessage& message) { return (message.*get)(); }, &last->GetChangedEvent());
        CParamInfo& info = field->GetInfoObject();
        info.SetName(entry.name);
        info.SetMin(entry.min);
        info.SetMax(entry.max);
        // The default is the field's minimum, 1 for channel and 0 for CC.
        info.SetDefault(entry.min);
        info.SetType(DataModel::Objects::eParamTypeInteger);
        model.AddReadOnlyParam(entry.id, static_cast<SkinParamForms::ConstWrapper*>(field), flags, 1);
    }
}

}  // namespace

// Publication order: input parameters, output parameters, then curves, texts and surfaces, then
// the MIDI objects.
void ExposePluginObjectsToSkinModel(IPluginGUIConnections* connections, SkinEngine::ISkinModel* model,
                                    SkinEngine::ISkinModelExposure* references, Core::ICommand* inputChangedCommand,
                                    Core::ICommand* editCommand, Core::ICommand* midiInputCommand,
                                    Core::ICommand* midiOutputCommand)
{
    // Nothing is published without connections, a model and its timer provider, since every proxy
    // is built on that timer.
    if (connections == nullptr || model == nullptr || model->GetTimerProvider() == nullptr)
        return;
    System::ITimerProvider& timer = *model->GetTimerProvider();
    const CReferenceTests tests(references);

    // The inputs are kept for PublishSettings below, which names the MIDI input fields after them.
    IPluginParams* inputs = connections->GetInputParams();
    if (inputs != nullptr)
    {
        for (int i = 0; i < inputs->GetCount(); ++i)
        {
            const std::string id = FormatId("dsp.input%d", i);
            const int flags = tests.Param(id);
            const int pausedFlags = tests.Param(id + ".paused");
            if (flags == 0 && pausedFlags == 0)
                continue;
            // Inputs use the writable timer proxy and AddParam, whereas outputs below use the
            // read-only form.
            auto* proxy = new CCaptureParamTimerProxy(inputs->Get(i), timer);
            PublishProxy(*model, id, flags, pausedFlags, proxy,
                         [model](const char* name, CCaptureParamTimerProxy* p, int f) {
                             model->AddParam(name, static_cast<SkinParamForms::TimerProxy*>(p), f, 1);
                         });
            // Listeners are attached even when only the pause flag is referenced, because the
            // proxy exists in that case too.
            Attach(*model, proxy->GetValueChangedEvent(), inputChangedCommand);
            // Trigger-typed inputs get only the input-changed listener, not the edit one.
            if (proxy->GetInfo().GetType() != DataModel::Objects::eParamTypeTrigger)
                Attach(*model, proxy->GetValueChangedEvent(), editCommand);
        }
    }

    IPluginParams* outputs = connections->GetOutputParams();
    // Without output parameters, no curves, texts, surfaces or MIDI objects are published either.
    if (outputs == nullptr)
        return;
    for (int i = 0; i < outputs->GetCount(); ++i)
    {
        const std::string id = FormatId("dsp.output%d", i);
        const int flags = tests.Param(id);
        const int pausedFlags = tests.Param(id + ".paused");
        if (flags == 0 && pausedFlags == 0)
            continue;
        PublishProxy(*model, id, flags, pausedFlags, new CConstCaptureParamTimerProxy(outputs->Get(i), timer),
                     [model](const char* name, CConstCaptureParamTimerProxy* p, int f) {
                         model->AddReadOnlyParam(name, static_cast<SkinParamForms::ConstTimerProxy*>(p), f, 1);
                     });
    }
    // Each output kind uses its own flag lookup; texts use the plain one.
    PublishOutputs<CCurveProxy, SkinCurveForms>(
        *model, timer, tests, connections->GetOutputCurves(), "dsp.output_curve%d",
        [&](const std::string& id) { return tests.Curve(id); },
        [model](const char* name, SkinCurveForms::ConstTimerProxy* p, int f) { model->AddReadOnlyCurve(name, p, f, 1); });
    PublishOutputs<CStringProxy, SkinStringForms>(
        *model, timer, tests, connections->GetOutputStrings(), "dsp.output_string%d",
        [&](const std::string& id) { return tests.Plain(id); },
        [model](const char* name, SkinStringForms::ConstTimerProxy* p, int f) {
            model->AddReadOnlyString(name, p, f, 1);
        });
    PublishOutputs<CSurfaceProxy, SkinSurfaceForms>(
        *model, timer, tests, connections->GetOutputSurfaces(), kOutputSurfaceIdPattern,
        [&](const std::string& id) { return tests.Surface(id); },
        [model](const char* name, SkinSurfaceForms::ConstTimerProxy* p, int f) {
            model->AddReadOnlySurface(name, p, f, 1);
        });

    // The MIDI objects need a controller; without one, publication ends after the outputs.
    IMIDIController* midi = connections->GetMIDIController();
    if (midi == nullptr)
        return;
    PublishLastMessage(*model, timer, tests, *midi);
    // Input settings take their names from the input parameters and report to midiInputCommand.
    // Output settings take theirs from the outputs and report to midiOutputCommand.
    PublishSettings(*model, timer, tests, "midi.input%d.", midi->GetInputCCSettings(), inputs,
                    SListeners{inputChangedCommand, editCommand, midiInputCommand});
    PublishSettings(*model, timer, tests, "midi.output%d.", midi->GetOutputCCSettings(), outputs,
                    SListeners{inputChangedCommand, editCommand, midiOutputCommand});
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
