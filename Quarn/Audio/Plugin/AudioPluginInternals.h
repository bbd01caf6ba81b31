#pragma once

#include <memory>
#include <vector>

#include "Quarn/Audio/DSP/Filter.h"
#include "Quarn/Audio/DSP/FilterBypassManager.h"
#include "Quarn/Audio/DSP/OutputDataSync.h"
#include "Quarn/Audio/Plugin/AudioPluginConfig.h"
#include "Quarn/Audio/Plugin/AudioPluginModel.h"
#include "Quarn/Audio/Plugin/GUIConnections.h"
#include "Quarn/Audio/Plugin/MIDIController.h"
#include "Quarn/Audio/Plugin/MTCaptureObjectFactory.h"
#include "Quarn/Audio/Plugin/PluginGUI.h"
#include "Quarn/Audio/Plugin/Preset.h"
#include "Quarn/Containers/VectorMux.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/CoreUtilities/Collection.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/MuxFunctions.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/DataModel/StringInfo.h"
#include "Quarn/DataModel/SurfaceInfo.h"
#include "Quarn/Serialization/IncrementalHistoryManager.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/System/CriticalSection.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

typedef TConstMTCaptureObjectFactories<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>
    COutputCurveFactories;
typedef TConstMTCaptureObjectFactories<const char*, DataModel::Objects::IConstStringInfo> COutputStringFactories;
typedef TConstMTCaptureObjectFactories<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>
    COutputSurfaceFactories;

// The host-independent core of one plug-in instance around its DSP object: bypass and
// parameter descriptions, MIDI and automation settings, the flags that make the instance follow
// the global settings, program name, presets, undo history, output synchronisation and the
// publication of the DSP object's output strings, curves and surfaces for the editor. Its
// serialised form is the plug-in state document (root "Preset" in XML).
//
// Threads: the audio thread calls AdvanceOutputDataSync, GetOutputDataSync and
// PublishOutputData; everything else runs on the host's main (GUI) thread.
class CAudioPluginInternalsBase : public virtual Serialization::ISerializable
{
public:
    typedef IAudioPluginStaticSettings IStaticSettings;
    typedef Containers::IVector<DataModel::Objects::IConstParamInfo> IParamInfos;

    static const char* const kDefaultProgramName;  // "Default": a document without "progName"
    static constexpr int kStateVersion = 2;
    // The root element of the state document in XML (the host's chunk, preset files).
    static constexpr char kStateRootName[] = "Preset";
    // Whether a loaded document is rooted as a state document; a document of another kind
    // (another program's XML, the global settings) is refused before its content is read.
    static bool HasStateRoot(const Serialization::CXmlDataObject& document);
    static constexpr int kUndoSteps = 128;

    // Owns filter (required) and editor (may be null) from the call, even when the construction
    // throws; copies productInfo when given. Without static settings the instance has no global
    // settings and no presets file.
    CAudioPluginInternalsBase(DSP::IFilter* filter, double defaultRefreshRate, IPluginGUI* editor,
                              const DataModel::Objects::IConstProductInfo* productInfo, IStaticSettings* staticSettings);
    ~CAudioPluginInternalsBase() override;
    CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
    CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;

    // The output sync's rate (due at once afterwards), the bypass fade, then the filter.
    void SetSampleRate(double rate, const bool& reset);
    // The filter's own synchronisation when it has one, else the internals'.
    DSP::IOutputDataSync* GetOutputDataSync();
    void AdvanceOutputDataSync(int sampleCount);
    // Copies the filter's changed curves and surfaces and its changed strings into the
    // publications under the output lock, then fires their value-changed events (still under
    // the lock) without waiting: an event whose listeners are being changed on another thread
    // at that moment is run by that thread when it lets go. Call on the audio thread after the filter's UpdateOutputs. Without wait, a round
    // that finds the lock held by the editor publishes nothing and answers false, so that the
    // audio thread never waits for the editor: the change flags stay set and the next round
    // publishes what changed meanwhile.
    bool PublishOutputData(bool wait = true);
    const DataModel::Objects::IConstProductInfo* GetProductInfo() const;

    // Fills the connections (the host's parameter objects, input 0 being the bypass) and hands
    // them to the plug-in model, which loads its model files, and to the editor.
    void ConnectGUI(IPluginParams* inputParams, IPluginParams* outputParams);
    // Takes them back; the model unloads, so the host's parameter objects may go afterwards.
    void DisconnectGUI();

    // The plug-in state document.
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads as far as the document is sound; values are clamped to their descriptions and
    // whatever is missing or damaged takes its default. A document that holds nothing of a state
    // but perhaps a program name is no state of this plug-in: false, and nothing changes. A
    // restore that runs out of memory, here or on the models' worker, is undone (the state held
    // before is applied again) and std::bad_alloc goes on to the caller.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    DSP::IFilter* GetFilter() const { return filter; }
    IPluginGUI* GetEditor() const { return editor; }
    DSP::CFilterBypassManager& GetBypassManager() { return bypassManager; }
    const IParamInfos& GetInputParamInfos() const { return inputParamInfos; }
    const DSP::IFilter::IConstParamInfos& GetOutputParamInfos() const;
    const CGUIConnections& GetConnections() const { return connections; }
    CMIDIController& GetMIDIController() { return midiController; }
    CDefaultFlag& GetMIDIInputDefault() { return midiInputDefault; }
    CDefaultFlag& GetMIDIOutputDefault() { return midiOutputDefault; }
    CDefaultFlag& GetAutomationOutputDefault() { return automationOutputDefault; }
    Serialization::CXmlDataObject& GetFactoryPresetsDocument() { return factoryPresetsDocument; }
    const char* GetProgramName() const { return programName.GetCString(); }
    void SetProgramName(const char* name) { programName = name; }
    Serialization::CIncrementalHistoryManager& GetHistoryManager() { return history; }
    IStaticSettings* GetStaticSettings() const { return staticSettings; }
    Core::ILock& GetOutputLock() { return outputLock; }
    COutputCurveFactories& GetOutputCurves() { return curves; }
    COutputStringFactories& GetOutputStrings() { return strings; }
    COutputSurfaceFactories& GetOutputSurfaces() { return surfaces; }
    IPresets* GetPresets() const { return presets.get(); }
    CAudioPluginModel& GetPluginModel() { return pluginModel; }

    // The host's input parameters as connected (null before ConnectGUI).
    IPluginParams* GetInputParams() const { return connections.inputParams; }

private:
    // Writes and reads "inputParams": the host input parameters after the bypass.
    class CInputParamsSerializer : public virtual Serialization::ISerializable
    {
    public:
        explicit CInputParamsSerializer(IPluginParams* params) : params(params) {}
        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    private:
        IPluginParams* params;
    };

    void OnDefaultInputCCSettingsChanged();
    void OnDefaultOutputCCSettingsChanged();
    void OnDefaultAutomationSettingsChanged();
    void OnDefaultOutputRefreshRateChanged();
    void ReadDefaultFlag(const Serialization::IReadDataStream& stream, const char* name, CDefaultFlag& flag);
    // The restore of a document known to hold a state, as far as it goes.
    void ApplyState(const Serialization::IReadDataStream& stream);
    CAudioPluginDefaultSettings* GetDefaultSettings() const;
    // The construction's work on the shared settings and presets; it may run out of memory.
    void Prepare(double defaultRefreshRate, const DataModel::Objects::IConstProductInfo* productInfo);
    void RemoveDefaultsListeners();
    // The factory presets of the file at path (at most kFactoryPresetsFileLimit bytes, only a
    // regular file), else the DSP object's built-in ones; a file that is there and cannot be
    // read, or claims more presets than it holds, is logged once.
    void LoadFactoryPresets(const char* path);

    DSP::IFilter* filter;
    IPluginGUI* editor;
    DSP::CFilterBypassManager bypassManager;
    CoreUtilities::TCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> bypassInfo;
    Containers::TVectorMux<DataModel::Objects::IConstParamInfo> inputParamInfos;
    CGUIConnections connections;
    std::unique_ptr<DataModel::Objects::CProductInfo> productInfo;
    CMIDIController midiController;
    CDefaultFlag midiInputDefault;
    CDefaultFlag midiOutputDefault;
    CDefaultFlag automationOutputDefault;
    Serialization::CXmlDataObject factoryPresetsDocument;
    Core::CCharString programName;
    Serialization::CIncrementalHistoryManager history;
    IStaticSettings* staticSettings;
    System::CCriticalSection outputLock;
    COutputCurveFactories curves;
    COutputStringFactories strings;
    COutputSurfaceFactories surfaces;
    std::vector<bool> stringChanged;
    Core::ICommand* inputCCListener;
    Core::ICommand* outputCCListener;
    Core::ICommand* automationListener;
    Core::ICommand* refreshRateListener;
    DSP::COutputDataSync outputDataSync;
    std::unique_ptr<IPresets> presets;
    // Last: its models reach the objects above.
    CAudioPluginModel pluginModel;
};

// The instance of this bundle, on the configuration every instance of the module shares.
class CAudioPluginInternals : public CAudioPluginInternalsBase
{
public:
    CAudioPluginInternals(DSP::IFilter* filter, double defaultRefreshRate, IPluginGUI* editor,
                          const DataModel::Objects::IConstProductInfo* productInfo);
    ~CAudioPluginInternals() override;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
