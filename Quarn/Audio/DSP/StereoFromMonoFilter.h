#pragma once

#include "Quarn/Audio/DSP/AudioStreams.h"
#include "Quarn/Audio/DSP/Filter.h"
#include "Quarn/Audio/DSP/MonoToStereoInfo.h"
#include "Quarn/Audio/DSP/OutputDataSync.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Containers/VectorMux.h"
#include "Quarn/Core/Dirty.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/StringInfo.h"
#include "Quarn/DataModel/SurfaceInfo.h"
#include "Quarn/Math/ConstFunctionValuesMux.h"

namespace Quarn {
namespace Audio {
namespace DSP {

// A stereo filter made of two complete mono filters F: stream 0 runs through the left channel
// filter, stream 1 through the right one, each with its own signal state. Both channels share
// one set of input parameters (every value, initialisation and reset goes to both, so their
// settings never differ), while every output value, string, curve and surface is published once
// per channel: all left-channel items first, named with " (L)", then all right-channel items,
// named with " (R)".
//
// F is a CBaseCoreDSPFilter with at most one audio input and one audio output, default- and
// copy-constructible. The channel filters are called with statically bound calls to F's own
// operations. Nothing here allocates while processing.
template <class F>
class TStereoFromMonoFilter : public virtual IFilter
{
public:
    typedef TMonoToStereoInfo<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> CParamInfos;
    typedef TMonoToStereoInfo<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> CStringInfos;
    typedef TMonoToStereoInfo<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> CCurveInfos;
    typedef TMonoToStereoInfo<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo>
        CSurfaceInfos;
    typedef Containers::TConstValueVectorMux<const char*> CStringValuesMux;
    typedef Containers::TConstValueVectorMux<const Math::IBinaryFunction&> CSurfaceValuesMux;
    typedef Containers::TVectorMux<Core::IDirty> CChangeFlagsMux;

    TStereoFromMonoFilter()
        : left(), right(), outputParamInfos(left.F::GetOutputParamInfos()),
          outputStringInfos(left.F::GetOutputStringInfos()), outputCurveInfos(left.F::GetOutputCurveInfos()),
          outputSurfaceInfos(left.F::GetOutputSurfaceInfos()),
          outputParamValues(left.F::GetOutputParamValues(), right.F::GetOutputParamValues()),
          outputStringValues(&left.F::GetOutputStringValues(), &right.F::GetOutputStringValues()),
          outputCurveValues(&left.F::GetOutputCurveValues(), &right.F::GetOutputCurveValues()),
          outputSurfaceValues(&left.F::GetOutputSurfaceValues(), &right.F::GetOutputSurfaceValues()),
          outputCurveChangeFlags(&left.F::GetOutputCurveChangeFlags(), &right.F::GetOutputCurveChangeFlags()),
          outputSurfaceChangeFlags(&left.F::GetOutputSurfaceChangeFlags(), &right.F::GetOutputSurfaceChangeFlags()),
          inputChannelCount(2 * GetInputChannelCount(left.F::GetProcessInfo())),
          outputChannelCount(2 * GetOutputChannelCount(left.F::GetProcessInfo())),
          processInfo(inputChannelCount, outputChannelCount), outputDataSync(&left, &right)
    {
        // Every stereo channel is described by the mono filter's first channel.
        const IProcessInfo* monoInfo = left.F::GetProcessInfo();
        if (monoInfo == nullptr)
            return;
        if (monoInfo->GetInputInfos().GetCount() > 0)
        {
            CProcessInfo::CInputInfos& inputs = processInfo.EditInputInfos();
            for (int i = 0; i < inputs.GetCount(); ++i)
                inputs.GetElement(i).CopyFrom(monoInfo->GetInputInfos().Get(0));
        }
        if (monoInfo->GetOutputInfos().GetCount() > 0)
        {
            CProcessInfo::COutputInfos& outputs = processInfo.EditOutputInfos();
            for (int i = 0; i < outputs.GetCount(); ++i)
                outputs.GetElement(i).CopyFrom(monoInfo->GetOutputInfos().Get(0));
        }
    }

    // Each channel keeps a copy of the source channel's state; descriptions and views are rebuilt
    // from the new channels.
    TStereoFromMonoFilter(const TStereoFromMonoFilter& source)
        : IFilter(), left(source.left), right(source.right), outputParamInfos(left.F::GetOutputParamInfos()),
          outputStringInfos(left.F::GetOutputStringInfos()), outputCurveInfos(left.F::GetOutputCurveInfos()),
          outputSurfaceInfos(left.F::GetOutputSurfaceInfos()),
          outputParamValues(left.F::GetOutputParamValues(), right.F::GetOutputParamValues()),
          outputStringValues(&left.F::GetOutputStringValues(), &right.F::GetOutputStringValues()),
          outputCurveValues(&left.F::GetOutputCurveValues(), &right.F::GetOutputCurveValues()),
          outputSurfaceValues(&left.F::GetOutputSurfaceValues(), &right.F::GetOutputSurfaceValues()),
          outputCurveChangeFlags(&left.F::GetOutputCurveChangeFlags(), &right.F::GetOutputCurveChangeFlags()),
          outputSurfaceChangeFlags(&left.F::GetOutputSurfaceChangeFlags(), &right.F::GetOutputSurfaceChangeFlags()),
          inputChannelCount(source.inputChannelCount), outputChannelCount(source.outputChannelCount),
          processInfo(source.processInfo), outputDataSync(&left, &right)
    {
    }

    TStereoFromMonoFilter& operator=(const TStereoFromMonoFilter&) = delete;
    ~TStereoFromMonoFilter() override {}

    IFilter* Clone() const override { return new TStereoFromMonoFilter(*this); }
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override
    {
        return left.F::GetProductInfo();
    }

    void Initialize(double sampleRate, const bool& reset) override
    {
        left.F::Initialize(sampleRate, reset);
        right.F::Initialize(sampleRate, reset);
    }

    void Reset() override
    {
        left.F::Reset();
        right.F::Reset();
    }

    // The mono filter's own descriptions, without suffix: one set of parameters for both channels.
    IParamInfos& EditInputParamInfos() override { return left.F::EditInputParamInfos(); }
    const IConstParamInfos& GetInputParamInfos() const override { return left.F::GetInputParamInfos(); }

    void SetInputParamValues(const IConstParamsValues& values) override
    {
        left.F::SetInputParamValues(values);
        right.F::SetInputParamValues(values);
    }

    const IProcessInfo* GetProcessInfo() const override { return &processInfo; }

    int GetTailLength() const override
    {
        const int leftTail = left.F::GetTailLength();
        const int rightTail = right.F::GetTailLength();
        return leftTail > rightTail ? leftTail : rightTail;
    }

    int GetLatency() const override
    {
        const int leftLatency = left.F::GetLatency();
        const int rightLatency = right.F::GetLatency();
        return leftLatency > rightLatency ? leftLatency : rightLatency;
    }

    // Left, then right, each with a one-stream view of its own channel. Both channels receive the
    // caller's parameter variations unchanged.
    void Process(const CProcessContext& context) override
    {
        ProcessChannel(left, 0, context);
        ProcessChannel(right, 1, context);
    }

    // True while either channel still produced tail; the right channel runs in every case.
    bool ProcessTail(const CProcessContext& context) override
    {
        const bool leftTail = ProcessChannelTail(left, 0, context);
        const bool rightTail = ProcessChannelTail(right, 1, context);
        return leftTail || rightTail;
    }

    // Null unless a channel filter has a synchronisation of its own, so that the owner's applies.
    IOutputDataSync* GetOutputDataSync() override { return outputDataSync.GetActiveSync(); }

    void UpdateOutputs() override
    {
        left.F::UpdateOutputs();
        right.F::UpdateOutputs();
        // A channel may hand out other value vectors once it has updated them.
        outputParamValues.SetSources(left.F::GetOutputParamValues(), right.F::GetOutputParamValues());
        outputCurveValues.Set(&left.F::GetOutputCurveValues(), &right.F::GetOutputCurveValues());
    }

    IParamInfos& EditOutputParamInfos() override { return outputParamInfos; }
    const IConstParamInfos& GetOutputParamInfos() const override { return outputParamInfos; }
    const IConstParamsValues& GetOutputParamValues() const override { return outputParamValues; }

    IStringInfos& EditOutputStringInfos() override { return outputStringInfos; }
    const IConstStringInfos& GetOutputStringInfos() const override { return outputStringInfos; }
    const IConstStringValues& GetOutputStringValues() const override { return outputStringValues; }

    ICurveInfos& EditOutputCurveInfos() override { return outputCurveInfos; }
    const IConstCurveInfos& GetOutputCurveInfos() const override { return outputCurveInfos; }
    const IConstCurveValues& GetOutputCurveValues() const override { return outputCurveValues; }
    IChangeFlags& GetOutputCurveChangeFlags() override { return outputCurveChangeFlags; }

    ISurfaceInfos& EditOutputSurfaceInfos() override { return outputSurfaceInfos; }
    const IConstSurfaceInfos& GetOutputSurfaceInfos() const override { return outputSurfaceInfos; }
    const IConstSurfaceValues& GetOutputSurfaceValues() const override { return outputSurfaceValues; }
    IChangeFlags& GetOutputSurfaceChangeFlags() override { return outputSurfaceChangeFlags; }

    const ILegacyPresets& GetLegacyPresets() const override { return left.F::GetLegacyPresets(); }

    // The channel filters, for owners that need to reach one channel.
    F& GetLeftFilter() { return left; }
    const F& GetLeftFilter() const { return left; }
    F& GetRightFilter() { return right; }
    const F& GetRightFilter() const { return right; }

private:
    // The channel's stream, or null when the wrapper has no such channel or the caller's vector
    // is missing or holds fewer streams.
    static IAudioStream* ChannelStream(const IAudioStreams* streams, int channelCount, int channel)
    {
        if (streams == nullptr || channel >= channelCount || channel >= streams->GetCount())
            return nullptr;
        return const_cast<IAudioStream*>(&streams->Get(channel));
    }

    // A missing stream vector stays missing, so that the channel skips its block as it would on
    // its own; a missing stream gives the channel an empty vector.
    void ProcessChannel(F& filter, int channel, const CProcessContext& context)
    {
        CAudioStreamToStreams input(ChannelStream(context.inputs, inputChannelCount, channel), false);
        CAudioStreamToStreams output(ChannelStream(context.outputs, outputChannelCount, channel), false);
        const CProcessContext channelContext = {context.inputs != nullptr ? &input : nullptr,
                                                context.outputs != nullptr ? &output : nullptr,
                                                context.sampleCount, context.variations, context.reserved};
        filter.F::Process(channelContext);
    }

    bool ProcessChannelTail(F& filter, int channel, const CProcessContext& context)
    {
        CAudioStreamToStreams output(ChannelStream(context.outputs, outputChannelCount, channel), false);
        const CProcessContext channelContext = {context.inputs, context.outputs != nullptr ? &output : nullptr,
                                                context.sampleCount, context.variations, context.reserved};
        return filter.F::ProcessTail(channelContext);
    }

    F left;
    F right;
    CParamInfos outputParamInfos;
    CStringInfos outputStringInfos;
    CCurveInfos outputCurveInfos;
    CSurfaceInfos outputSurfaceInfos;
    CConstParamsValuesMux outputParamValues;
    CStringValuesMux outputStringValues;
    Math::CConstFunctionValuesMux outputCurveValues;
    CSurfaceValuesMux outputSurfaceValues;
    CChangeFlagsMux outputCurveChangeFlags;
    CChangeFlagsMux outputSurfaceChangeFlags;
    int inputChannelCount;
    int outputChannelCount;
    CProcessInfo processInfo;
    COutputDataSyncMux outputDataSync;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
