/*
 * Declares what an editor and a plug-in model reach an instance's parts through: an abstract
 * interface of seventeen const getters, and a record class that returns its public fields from
 * them. The builder assigns the fields directly and then passes the record on as the interface.
 * Readers only call the getters and must check each result for null, because every field starts
 * null and nothing requires it to be set. The typedefs name the vectors of parameters, output
 * factories and presets that the getters hand out.
 */
#pragma once

#include "Quarn/Containers/Vector.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/CaptureObjectFactory.h"
#include "Quarn/DataModel/MuxFunctions.h"

namespace Quarn {
namespace Math {
// The getters use these types only through pointers and references, so forward declarations are
// enough.
class IFunction;
class IBinaryFunction;
}
namespace Serialization {
class ISerializable;
class IHistoryManager;
}
namespace DataModel {
namespace Objects {
class IConstProductInfo;
class IConstParamInfo;
class IConstCurveInfo;
class IConstStringInfo;
class IConstSurfaceInfo;
}
}
namespace Audio {
namespace DSP {
class IProcessInfo;
}
namespace Plugin {

class IAudioPluginModel;
class IAudioPluginDataPath;
class IAudioPluginDefaultSettings;
class IMIDIController;
class IPreset;

// The host adapter's parameter objects (input 0 is the bypass).
typedef Containers::IVector<DataModel::TICaptureObject<float, DataModel::Objects::IConstParamInfo>> IPluginParams;
typedef Containers::IVector<DataModel::TIConstCaptureObjectFactory<const char*, DataModel::Objects::IConstStringInfo>>
    IOutputStringFactories;
typedef Containers::IVector<
    DataModel::TIConstCaptureObjectFactory<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>>
    IOutputCurveFactories;
typedef Containers::IVector<
    DataModel::TIConstCaptureObjectFactory<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>>
    IOutputSurfaceFactories;
typedef Containers::IVector<IPreset> IPresets;
// Used below only as a pointee, so the flags can be read and changed through the record.
typedef Core::TValue<bool> CDefaultFlag;

// Everything the editor and the plug-in model need of an instance. Nothing is owned.
class IPluginGUIConnections
{
public:
    // Each getter is const yet may return a pointer to something the caller can change; a const
    // record does not make the objects it points to read-only.
    virtual const DataModel::Objects::IConstProductInfo* GetProductInfo() const = 0;
    virtual const DSP::IProcessInfo* GetProcessInfo() const = 0;
    virtual IPluginParams* GetInputParams() const = 0;
    virtual IPluginParams* GetOutputParams() const = 0;
    virtual IOutputCurveFactories* GetOutputCurves() const = 0;
    virtual IOutputStringFactories* GetOutputStrings() const = 0;
    virtual IOutputSurfaceFactories* GetOutputSurfaces() const = 0;
    virtual IAudioPluginModel* GetModel() const = 0;
    virtual Serialization::ISerializable* GetPluginState() const = 0;
    virtual Serialization::IHistoryManager* GetHistoryManager() const = 0;
    virtual IMIDIController* GetMIDIController() const = 0;
    virtual IAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
    virtual CDefaultFlag* GetMIDIInputDefault() const = 0;
    virtual CDefaultFlag* GetMIDIOutputDefault() const = 0;
    virtual CDefaultFlag* GetAutomationOutputDefault() const = 0;
    virtual IPresets* GetPresets() const = 0;
    virtual IAudioPluginDataPath* GetDataPaths() const = 0;
    // Virtual, so a record can be destroyed through an interface pointer; it frees nothing that it
    // points to.
    virtual ~IPluginGUIConnections() {}
};

// The plain record: public fields, all null until filled.
class CGUIConnections : public virtual IPluginGUIConnections
{
public:
    // Every field is set to null by its member initializer, so a new record gives null from all
    // seventeen getters.
    CGUIConnections() {}
    ~CGUIConnections() override {}

    // Each getter returns its field unchanged, so assigning a field is enough to publish it to
    // every reader.
    const DataModel::Objects::IConstProductInfo* GetProductInfo() const override { return productInfo; }
    const DSP::IProcessInfo* GetProcessInfo() const override { return processInfo; }
    IPluginParams* GetInputParams() const override { return inputParams; }
    IPluginParams* GetOutputParams() const override { return outputParams; }
    IOutputCurveFactories* GetOutputCurves() const override { return curves; }
    IOutputStringFactories* GetOutputStrings() const override { return strings; }
    IOutputSurfaceFactories* GetOutputSurfaces() const override { return surfaces; }
    IAudioPluginModel* GetModel() const override { return model; }
    Serialization::ISerializable* GetPluginState() const override { return state; }
    Serialization::IHistoryManager* GetHistoryManager() const override { return history; }
    IMIDIController* GetMIDIController() const override { return midiController; }
    IAudioPluginDefaultSettings* GetDefaultSettings() const override { return defaultSettings; }
    CDefaultFlag* GetMIDIInputDefault() const override { return midiInputDefault; }
    CDefaultFlag* GetMIDIOutputDefault() const override { return midiOutputDefault; }
    CDefaultFlag* GetAutomationOutputDefault() const override { return automationOutputDefault; }
    IPresets* GetPresets() const override { return presets; }
    IAudioPluginDataPath* GetDataPaths() const override { return dataPaths; }

    // The fields are declared in a different order from the getters; each getter reads its field
    // by name, so the order has no effect.
    const DataModel::Objects::IConstProductInfo* productInfo = nullptr;
    const DSP::IProcessInfo* processInfo = nullptr;
    IPluginParams* inputParams = nullptr;
    IPluginParams* outputParams = nullptr;
    IOutputStringFactories* strings = nullptr;
    IOutputCurveFactories* curves = nullptr;
    IOutputSurfaceFactories* surfaces = nullptr;
    IAudioPluginModel* model = nullptr;
    Serialization::ISerializable* state = nullptr;
    Serialization::IHistoryManager* history = nullptr;
    IMIDIController* midiController = nullptr;
    IAudioPluginDefaultSettings* defaultSettings = nullptr;
    CDefaultFlag* midiInputDefault = nullptr;
    CDefaultFlag* midiOutputDefault = nullptr;
    CDefaultFlag* automationOutputDefault = nullptr;
    IAudioPluginDataPath* dataPaths = nullptr;
    IPresets* presets = nullptr;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
