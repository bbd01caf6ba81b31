#pragma once

#include <cstdint>

#include "Quarn/Audio/DSP/Filter.h"
#include "Quarn/Audio/DSP/LegacyPresets.h"
#include "Quarn/Audio/DSP/OutputDataSync.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Core/Dirty.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/DataModel/StringInfo.h"
#include "Quarn/DataModel/SurfaceInfo.h"

namespace Quarn {
namespace Audio {
namespace DSP {

// The base of every DSP block: keeps the sample rate and the description collections, implements
// the generic operations of IFilter, and reduces a block's work to a few protected operations,
// above all ProcessBlock. Process and ProcessTail flush denormals while they run.
class CBaseCoreDSPFilter : public virtual IFilter
{
public:
    typedef CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>
        CParamInfos;
    typedef CoreUtilities::TDynamicCollection<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo>
        CStringInfos;
    typedef CoreUtilities::TDynamicCollection<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo>
        CCurveInfos;
    typedef CoreUtilities::TDynamicCollection<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>
        CSurfaceInfos;

    ~CBaseCoreDSPFilter() override;

    // Sets the rate, lets the block follow it, applies the defaults (with reset), restarts the
    // tail, clears the processing state and refreshes the outputs.
    void Initialize(double sampleRate, const bool& reset) override;
    void Reset() override;

    IParamInfos& EditInputParamInfos() override;
    const IConstParamInfos& GetInputParamInfos() const override;
    void SetInputParamValues(const IConstParamsValues& values) override;

    int GetTailLength() const override;
    int GetLatency() const override;

    // Restarts the tail counter; runs ProcessBlock when both stream vectors are given, then
    // PostProcess.
    void Process(const CProcessContext& context) override;
    // Process for a composite that runs this block as a member of its own block, while denormals
    // already flush on the thread: the same, without saving and restoring the control register
    // once more (reading it waits for every floating-point operation under way).
    void ProcessFlushed(const CProcessContext& context);
    // Runs the block on silence until its tail length is used up, then idles and zeroes the
    // outputs (applying set 0 of the variations so that parameter changes still arrive).
    bool ProcessTail(const CProcessContext& context) override;

    IOutputDataSync* GetOutputDataSync() override;
    void UpdateOutputs() override;

    IParamInfos& EditOutputParamInfos() override;
    const IConstParamInfos& GetOutputParamInfos() const override;
    const IConstParamsValues& GetOutputParamValues() const override;

    IStringInfos& EditOutputStringInfos() override;
    const IConstStringInfos& GetOutputStringInfos() const override;
    const IConstStringValues& GetOutputStringValues() const override;

    ICurveInfos& EditOutputCurveInfos() override;
    const IConstCurveInfos& GetOutputCurveInfos() const override;
    const IConstCurveValues& GetOutputCurveValues() const override;
    IChangeFlags& GetOutputCurveChangeFlags() override;

    ISurfaceInfos& EditOutputSurfaceInfos() override;
    const IConstSurfaceInfos& GetOutputSurfaceInfos() const override;
    const IConstSurfaceValues& GetOutputSurfaceValues() const override;
    IChangeFlags& GetOutputSurfaceChangeFlags() override;

    const ILegacyPresets& GetLegacyPresets() const override;

    double GetSampleRate() const;
    // Samples emitted since the input stopped.
    int64_t GetTailCounter() const;

protected:
    CBaseCoreDSPFilter();
    CBaseCoreDSPFilter(const CBaseCoreDSPFilter& source);
    CBaseCoreDSPFilter& operator=(const CBaseCoreDSPFilter& source);

    // Advance or clear state for samples that were not processed (tail over).
    virtual void ProcessIdle(int sampleCount);
    virtual void UpdateOutputParamValues();
    // Refresh the output curves and set the change flag of each curve that changed.
    virtual void UpdateOutputCurves();
    virtual void OnSampleRateChanged(const bool& reset);
    // Clear the processing state (filter memories, envelopes).
    virtual void ResetState();
    virtual void PostProcess(const CProcessContext& context);
    // The block's DSP. The stream vectors may hold fewer streams than the block expects.
    virtual void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                              const IParamsVariations* variations);

    // Copy the descriptions into the block's own collections; blocks call them once in their
    // constructors.
    void SetInputParamInfos(const IConstParamInfos& infos);
    void SetInputParamInfos(int count, const DataModel::Objects::CParamInfo* infos);
    void SetOutputParamInfos(const IConstParamInfos& infos);
    void SetOutputParamInfos(int count, const DataModel::Objects::CParamInfo* infos);
    void SetOutputCurveInfos(const IConstCurveInfos& infos);
    void SetOutputCurveInfos(int count, const DataModel::Objects::CCurveInfo* infos);

    void SetTailLength(int samples);
    void SetLatency(int samples);

    double sampleRate;
    int tailLength;
    int latency;
    CParamInfos inputParamInfos;
    CParamInfos outputParamInfos;
    CStringInfos outputStringInfos;
    CCurveInfos outputCurveInfos;
    CSurfaceInfos outputSurfaceInfos;
    int64_t tailCounter;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
