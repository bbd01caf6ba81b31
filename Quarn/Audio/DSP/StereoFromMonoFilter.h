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
// One block of both channel filters of a stereo wrapper: left, then right. A channel filter class
// may offer its own overload, found by argument-dependent look-up, that gives the same results
// and runs the two channels side by side.
template <class F>
void ProcessChannels(F& left, F& right, const CProcessContext& leftContext, const CProcessContext& rightContext)
{
    left.F::Process(leftContext);
    right.F::Process(rightContext);
}

template <class F>
class TStereoFromMonoFilter : public virtual IFilter
{
public:
    typedef TMonoToStereoInfo<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo> CParamInfos;
    typedef TMonoToStereoInfo<DataModel::Objects::CStringInfo, DataModel::Objects::IConstStringInfo> CStringInfos;
    typedef TMonoToStereoInfo<DataModel::Objects::CCurveInfo, DataModel::Objects::IConstCurveInfo> CCurveInfos;
    typedef TMonoToStereoInfo<DataModel::Objects::CSurfaceInfo, DataModel::Objects::IConstSurfaceInfo> CSurfaceInfos;
    typedef Containers::TConstValueVectorMux<const char*> CStringValuesMux;
    typedef Containers::TConstValueVectorMux<const Math::IBinaryFunction&> CSurfaceValuesMux;
    typedef Containers::TVectorMux<Core::IDirty> CChangeFlagsMux;

    TStereoFromMonoFilter()
        : left(), right(), published(left, right),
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
        : IFilter(), left(source.left), right(source.right), published(left, right),
          inputChannelCount(source.inputChannelCount), outputChannelCount(source.outputChannelCount),
          processInfo(source.processInfo), outputDataSync(&left, &right)
    {}

    TStereoFromMonoFilter& operator=(const TStereoFromMonoFilter&) = delete;
    ~TStereoFromMonoFilter() override {}

    IFilter* Clone() const override { return new TStereoFromMonoFilter(*this); }
    const DataModel::Objects::IConstProductInfo& GetProductInfo() const override { return left.F::GetProductInfo(); }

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
        CAudioStreamToStreams leftInput(const_cast<IAudioStream*>(ChannelStream(context.inputs, inputChannelCount, 0)),
                                        false);
        CAudioStreamToStreams leftOutput(ChannelStream(context.outputs, outputChannelCount, 0), false);
        CAudioStreamToStreams rightInput(const_cast<IAudioStream*>(ChannelStream(context.inputs, inputChannelCount, 1)),
                                         false);
        CAudioStreamToStreams rightOutput(ChannelStream(context.outputs, outputChannelCount, 1), false);
        ProcessChannels(left, right, ChannelContext(context, leftInput, leftOutput),
                        ChannelContext(context, rightInput, rightOutput));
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
        published.paramValues.SetSources(left.F::GetOutputParamValues(), right.F::GetOutputParamValues());
        published.curveValues.Set(&left.F::GetOutputCurveValues(), &right.F::GetOutputCurveValues());
    }

    IParamInfos& EditOutputParamInfos() override { return published.paramInfos; }
    const IConstParamInfos& GetOutputParamInfos() const override { return published.paramInfos; }
    const IConstParamsValues& GetOutputParamValues() const override { return published.paramValues; }

    IStringInfos& EditOutputStringInfos() override { return published.stringInfos; }
    const IConstStringInfos& GetOutputStringInfos() const override { return published.stringInfos; }
    const IConstStringValues& GetOutputStringValues() const override { return published.stringValues; }

    ICurveInfos& EditOutputCurveInfos() override { return published.curveInfos; }
    const IConstCurveInfos& GetOutputCurveInfos() const override { return published.curveInfos; }
    const IConstCurveValues& GetOutputCurveValues() const override { return published.curveValues; }
    IChangeFlags& GetOutputCurveChangeFlags() override { return published.curveChangeFlags; }

    ISurfaceInfos& EditOutputSurfaceInfos() override { return published.surfaceInfos; }
    const IConstSurfaceInfos& GetOutputSurfaceInfos() const override { return published.surfaceInfos; }
    const IConstSurfaceValues& GetOutputSurfaceValues() const override { return published.surfaceValues; }
    IChangeFlags& GetOutputSurfaceChangeFlags() override { return published.surfaceChangeFlags; }

    const ILegacyPresets& GetLegacyPresets() const override { return left.F::GetLegacyPresets(); }

    // The channel filters, for owners that need to reach one channel.
    F& GetLeftFilter() { return left; }
    const F& GetLeftFilter() const { return left; }
    F& GetRightFilter() { return right; }
    const F& GetRightFilter() const { return right; }

private:
    // What the wrapper publishes of its channels, left items first: the per-channel descriptions,
    // copied from the left channel filter, and the views over both channels' own output vectors.
    // Both constructors build it alike from their two channel filters.
    struct CPublished
    {
        CPublished(F& left, F& right)
            : paramInfos(left.F::GetOutputParamInfos()), stringInfos(left.F::GetOutputStringInfos()),
              curveInfos(left.F::GetOutputCurveInfos()), surfaceInfos(left.F::GetOutputSurfaceInfos()),
              paramValues(left.F::GetOutputParamValues(), right.F::GetOutputParamValues()),
              stringValues(&left.F::GetOutputStringValues(), &right.F::GetOutputStringValues()),
              curveValues(&left.F::GetOutputCurveValues(), &right.F::GetOutputCurveValues()),
              surfaceValues(&left.F::GetOutputSurfaceValues(), &right.F::GetOutputSurfaceValues()),
              curveChangeFlags(&left.F::GetOutputCurveChangeFlags(), &right.F::GetOutputCurveChangeFlags()),
              surfaceChangeFlags(&left.F::GetOutputSurfaceChangeFlags(), &right.F::GetOutputSurfaceChangeFlags())
        {}

        CParamInfos paramInfos;
        CStringInfos stringInfos;
        CCurveInfos curveInfos;
        CSurfaceInfos surfaceInfos;
        CConstParamsValuesMux paramValues;
        CStringValuesMux stringValues;
        Math::CConstFunctionValuesMux curveValues;
        CSurfaceValuesMux surfaceValues;
        CChangeFlagsMux curveChangeFlags;
        CChangeFlagsMux surfaceChangeFlags;
    };

    // The channel's stream (read-only from an input vector, writable from an output vector), or
    // null when the wrapper has no such channel or the caller's vector is missing or shorter.
    template <class Streams>
    static auto ChannelStream(Streams* streams, int channelCount, int channel) -> decltype(&streams->Get(0))
    {
        if (streams == nullptr || channel >= channelCount || channel >= streams->GetCount())
            return nullptr;
        return &streams->Get(channel);
    }

    // The caller's vector is read only when the wrapper has channels of its kind. A channel whose
    // caller's vector is missing gets none either, and skips its block as it would on its own.
    static bool IsWithheld(const IAudioStreams* streams, int channelCount)
    {
        return streams == nullptr && channelCount > 0;
    }

    // A channel's context over its one-stream views; the channel filter sees its input through a
    // read-only vector.
    CProcessContext ChannelContext(const CProcessContext& context, CAudioStreamToStreams& input,
                                   CAudioStreamToStreams& output) const
    {
        return CProcessContext{IsWithheld(context.inputs, inputChannelCount) ? nullptr : &input,
                               IsWithheld(context.outputs, outputChannelCount) ? nullptr : &output, context.sampleCount,
                               context.variations, context.reserved};
    }

    bool ProcessChannelTail(F& filter, int channel, const CProcessContext& context)
    {
        CAudioStreamToStreams output(ChannelStream(context.outputs, outputChannelCount, channel), false);
        const CProcessContext channelContext = {context.inputs,
                                                IsWithheld(context.outputs, outputChannelCount) ? nullptr : &output,
                                                context.sampleCount, context.variations, context.reserved};
        return filter.F::ProcessTail(channelContext);
    }

    F left;
    F right;
    CPublished published;
    int inputChannelCount;
    int outputChannelCount;
    CProcessInfo processInfo;
    COutputDataSyncMux outputDataSync;
};

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
