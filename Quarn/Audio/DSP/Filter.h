#pragma once

#include "Quarn/Audio/DSP/ProcessContext.h"
#include "Quarn/Containers/ValueVector.h"
#include "Quarn/Containers/Vector.h"

namespace Quarn {
namespace Core {
class IDirty;
}
namespace Math {
class IFunction;
class IBinaryFunction;
}  // namespace Math
namespace DataModel {
namespace Objects {
class IConstParamInfo;
class IConstStringInfo;
class IConstCurveInfo;
class IConstSurfaceInfo;
class IConstProductInfo;
}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn

namespace Quarn {
namespace Audio {
namespace DSP {

class IProcessInfo;
class IOutputDataSync;
class ILegacyPresets;

// Every DSP block and the plug-in's whole signal path: describes its parameters, audio channels
// and outputs, accepts parameter values and per-block ramps, processes blocks of audio streams,
// keeps producing its tail after the input went silent, and publishes its outputs on request.
// The caller serialises every call on one object; nothing here locks.
class IFilter
{
public:
    typedef Containers::IVector<DataModel::Objects::IConstParamInfo> IParamInfos;
    typedef Containers::IConstVector<DataModel::Objects::IConstParamInfo> IConstParamInfos;
    typedef Containers::IVector<DataModel::Objects::IConstStringInfo> IStringInfos;
    typedef Containers::IConstVector<DataModel::Objects::IConstStringInfo> IConstStringInfos;
    typedef Containers::IVector<DataModel::Objects::IConstCurveInfo> ICurveInfos;
    typedef Containers::IConstVector<DataModel::Objects::IConstCurveInfo> IConstCurveInfos;
    typedef Containers::IVector<DataModel::Objects::IConstSurfaceInfo> ISurfaceInfos;
    typedef Containers::IConstVector<DataModel::Objects::IConstSurfaceInfo> IConstSurfaceInfos;
    typedef Containers::IConstValueVector<const char*> IConstStringValues;
    typedef Containers::IConstValueVector<const Math::IFunction&> IConstCurveValues;
    typedef Containers::IConstValueVector<const Math::IBinaryFunction&> IConstSurfaceValues;
    typedef Containers::IVector<Core::IDirty> IChangeFlags;

    // A new copy, owned by the caller.
    virtual IFilter* Clone() const = 0;
    virtual const DataModel::Objects::IConstProductInfo& GetProductInfo() const = 0;
    // Sets the sample rate and, with reset, returns every input parameter to its default.
    virtual void Initialize(double sampleRate, const bool& reset) = 0;
    // Releases memory held for processing; processing afterwards reallocates what it needs.
    virtual void Reset() = 0;

    virtual IParamInfos& EditInputParamInfos() = 0;
    virtual const IConstParamInfos& GetInputParamInfos() const = 0;
    // One value per input parameter, in the order of the descriptions.
    virtual void SetInputParamValues(const IConstParamsValues& values) = 0;

    // The audio channels; never null for the blocks of this framework.
    virtual const IProcessInfo* GetProcessInfo() const = 0;
    // Samples of output still produced after the input stops.
    virtual int GetTailLength() const = 0;
    virtual int GetLatency() const = 0;

    virtual void Process(const CProcessContext& context) = 0;
    // For a block whose input is silent: true while the block still produced tail.
    virtual bool ProcessTail(const CProcessContext& context) = 0;

    // The block's own output synchronisation, or null to use the owner's.
    virtual IOutputDataSync* GetOutputDataSync() = 0;
    // Computes the output values and refreshes the curves (setting their change flags).
    virtual void UpdateOutputs() = 0;

    virtual IParamInfos& EditOutputParamInfos() = 0;
    virtual const IConstParamInfos& GetOutputParamInfos() const = 0;
    virtual const IConstParamsValues& GetOutputParamValues() const = 0;

    virtual IStringInfos& EditOutputStringInfos() = 0;
    virtual const IConstStringInfos& GetOutputStringInfos() const = 0;
    virtual const IConstStringValues& GetOutputStringValues() const = 0;

    virtual ICurveInfos& EditOutputCurveInfos() = 0;
    virtual const IConstCurveInfos& GetOutputCurveInfos() const = 0;
    virtual const IConstCurveValues& GetOutputCurveValues() const = 0;
    // One flag per curve; the reader copies each flagged curve and clears its flag.
    virtual IChangeFlags& GetOutputCurveChangeFlags() = 0;

    virtual ISurfaceInfos& EditOutputSurfaceInfos() = 0;
    virtual const IConstSurfaceInfos& GetOutputSurfaceInfos() const = 0;
    virtual const IConstSurfaceValues& GetOutputSurfaceValues() const = 0;
    virtual IChangeFlags& GetOutputSurfaceChangeFlags() = 0;

    // Presets built into the block's code.
    virtual const ILegacyPresets& GetLegacyPresets() const = 0;

    virtual ~IFilter() {}
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
