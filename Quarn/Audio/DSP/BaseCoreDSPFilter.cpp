/*
 * Implements the generic part of a DSP block. The base stores the sample rate, tail length,
 * latency, tail counter and the description collections, answers the IFilter queries from them,
 * and leaves the signal work to virtual hooks that do nothing here. Initialize sets the rate,
 * applies the defaults, resets state and refreshes the outputs. Process runs ProcessBlock under a
 * denormals guard and restarts the tail counter; ProcessTail then feeds silence until the tail
 * length is used up, and afterwards idles and zeroes the outputs. The output value getters return
 * shared empty vectors whose GetValue falls back to a default value, an empty string or a
 * default-constructed constant function.
 */
#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"

#include "Quarn/Audio/DSP/DenormalsGuard.h"
#include "Quarn/Math/ConstantBinaryFunction.h"
#include "Quarn/Math/ConstantFunction.h"

namespace Quarn {
namespace Audio {
namespace DSP {

namespace {

// The value an empty vector could give for an index nobody may ask for.
template <class T>
struct TNoValue
{
    // The general case returns a value-initialized T, so numeric element types give zero.
    static T Get() { return T(); }
};

template <>
struct TNoValue<const char*>
{
    // A string element never comes back null: readers get an empty literal that lives for the
    // whole program.
    static const char* Get() { return ""; }
};

// An empty vector has no element to refer to; a reader that asks anyway gets a flat zero
// instead of a crash.
template <>
struct TNoValue<const Math::IFunction&>
{
    static const Math::IFunction& Get()
    {
        // A function-local static is built once, on first use, and outlives every caller, so the
        // returned reference never dangles.
        static const Math::CConstantFunction zero;
        return zero;
    }
};

template <>
struct TNoValue<const Math::IBinaryFunction&>
{
    static const Math::IBinaryFunction& Get()
    {
        // Same pattern as the curve case, for the two-argument functions of surfaces.
        static const Math::CConstantBinaryFunction zero;
        return zero;
    }
};

// The shared empty outputs of blocks that have none.
template <class T>
class TEmptyValueVector : public Containers::IConstValueVector<T>
{
public:
    // With a count of 0 every index is out of range, and GetValue returns the fallback without
    // looking at the index it gets.
    int GetCount() const override { return 0; }
    T GetValue(int) const override { return TNoValue<T>::Get(); }
};

typedef CoreUtilities::TDynamicCollection<Core::CDirty, Core::IDirty> CChangeFlags;

// One static collection, created on the first call, is handed out for both the curve and the
// surface change flags of every filter that uses the base getters, so anything put into it is seen
// by all of them.
CChangeFlags& EmptyChangeFlags()
{
    static CChangeFlags flags;
    return flags;
}

}  // namespace

// The rate stays 0 until Initialize gives one; tail and latency stay 0 until a block sets them.
CBaseCoreDSPFilter::CBaseCoreDSPFilter() : sampleRate(0.0), tailLength(0), latency(0), tailCounter(0) {}

// IFilter is a virtual base and holds no state copied here, so it is default-constructed; every
// stored member, the tail counter included, is copied.
CBaseCoreDSPFilter::CBaseCoreDSPFilter(const CBaseCoreDSPFilter& source)
    : IFilter(), sampleRate(source.sampleRate), tailLength(source.tailLength), latency(source.latency),
      inputParamInfos(source.inputParamInfos), outputParamInfos(source.outputParamInfos),
      outputStringInfos(source.outputStringInfos), outputCurveInfos(source.outputCurveInfos),
      outputSurfaceInfos(source.outputSurfaceInfos), tailCounter(source.tailCounter)
{}

CBaseCoreDSPFilter& CBaseCoreDSPFilter::operator=(const CBaseCoreDSPFilter& source)
{
    // Self-assignment is skipped so that no collection is assigned to itself.
    if (this != &source)
    {
        sampleRate = source.sampleRate;
        tailLength = source.tailLength;
        latency = source.latency;
        inputParamInfos = source.inputParamInfos;
        outputParamInfos = source.outputParamInfos;
        outputStringInfos = source.outputStringInfos;
        outputCurveInfos = source.outputCurveInfos;
        outputSurfaceInfos = source.outputSurfaceInfos;
        tailCounter = source.tailCounter;
    }
    return *this;
}

CBaseCoreDSPFilter::~CBaseCoreDSPFilter() {}

void CBaseCoreDSPFilter::Initialize(double newSampleRate, const bool& reset)
{
    // The rate comes first so that the block's own code, which ignores parameter values while
    // the rate is 0, sees the new one.
    sampleRate = newSampleRate;
    // The hook runs before the defaults are applied, so whatever rate-dependent state it sets up
    // already exists when SetInputParamValues is called.
    OnSampleRateChanged(reset);
    if (reset)
    {
        // Builds one value vector that holds each input parameter's default in description order,
        // and sends it through the virtual SetInputParamValues so the block's override receives
        // it.
        const int count = inputParamInfos.GetCount();
        CParamsValues defaults(count);
        for (int i = 0; i < count; ++i)
            defaults.SetValue(i, inputParamInfos.Get(i).GetDefault());
        SetInputParamValues(defaults);
    }
    // The tail counter and the processing state are cleared after the defaults, and UpdateOutputs
    // then reports outputs for the new rate and parameters.
    tailCounter = 0;
    ResetState();
    UpdateOutputs();
}

// The base Reset does nothing; Initialize does its clearing through ResetState.
void CBaseCoreDSPFilter::Reset() {}

IFilter::IParamInfos& CBaseCoreDSPFilter::EditInputParamInfos()
{
    return inputParamInfos;
}

const IFilter::IConstParamInfos& CBaseCoreDSPFilter::GetInputParamInfos() const
{
    return inputParamInfos;
}

// The base ignores the values; Initialize and ProcessTail still call this, so a block's override
// receives them.
void CBaseCoreDSPFilter::SetInputParamValues(const IConstParamsValues&) {}

int CBaseCoreDSPFilter::GetTailLength() const
{
    return tailLength;
}

int CBaseCoreDSPFilter::GetLatency() const
{
    return latency;
}

void CBaseCoreDSPFilter::Process(const CProcessContext& context)
{
    // The guard lives for the whole call and restores the previous flush modes when ProcessFlushed
    // returns.
    CDenormalsGuard denormals;
    ProcessFlushed(context);
}

void CBaseCoreDSPFilter::ProcessFlushed(const CProcessContext& context)
{
    // A local copy lets the count be clamped without touching the caller's context: a negative
    // count becomes 0.
    CProcessContext block = context;
    if (block.sampleCount < 0)
        block.sampleCount = 0;

    // Every real block restarts the tail, so ProcessTail counts from the last block that had
    // input.
    tailCounter = 0;
    // Without both stream vectors the DSP is skipped, but PostProcess still runs with the clamped
    // context.
    if (block.inputs != nullptr && block.outputs != nullptr)
        ProcessBlock(*block.inputs, *block.outputs, block.sampleCount, block.variations);
    PostProcess(block);
}

bool CBaseCoreDSPFilter::ProcessTail(const CProcessContext& context)
{
    // With nowhere to write, the call returns false and leaves the counter and the state
    // untouched.
    if (context.outputs == nullptr)
        return false;

    CDenormalsGuard denormals;
    const int sampleCount = context.sampleCount > 0 ? context.sampleCount : 0;

    // The check comes before the count, so a tail of T samples takes ceil(T / n) blocks.
    if (tailCounter < static_cast<int64_t>(GetTailLength()))
    {
        // Example: a tail length of 1000 with blocks of 256 passes the check at counters 0, 256,
        // 512 and 768; the fourth block leaves 1024, so the fifth call idles.
        tailCounter += sampleCount;
        // The block sees silence on as many input streams as its process info reports, with the
        // same sample count as the outputs.
        CEmptyStreams silence(GetInputChannelCount(GetProcessInfo()), sampleCount);
        ProcessBlock(silence, *context.outputs, sampleCount, context.variations);
        // PostProcess gets the silence as inputs, matching what ProcessBlock just saw, along with
        // the caller's outputs, variations and reserved field.
        const CProcessContext tailContext = {&silence, context.outputs, sampleCount, context.variations,
                                             context.reserved};
        PostProcess(tailContext);
        return true;
    }

    // The tail is over: parameter changes still reach the block although it does not process.
    if (context.variations != nullptr && context.variations->GetCount() > 0)
        SetInputParamValues(context.variations->Get(0));
    // Only set 0 of the variations was applied above; ProcessIdle then lets the block account for
    // the skipped samples before the outputs are cleared.
    ProcessIdle(sampleCount);
    ClearStreams(*context.outputs);
    // The counter keeps counting past the tail but stops growing when the next addition would pass
    // INT64_MAX.
    if (tailCounter <= INT64_MAX - sampleCount)
        tailCounter += sampleCount;
    return false;
}

// The base offers no output data sync, so callers get null.
IOutputDataSync* CBaseCoreDSPFilter::GetOutputDataSync()
{
    return nullptr;
}

// Values first, then curves, each through its hook, which the base leaves empty.
void CBaseCoreDSPFilter::UpdateOutputs()
{
    UpdateOutputParamValues();
    UpdateOutputCurves();
}

IFilter::IParamInfos& CBaseCoreDSPFilter::EditOutputParamInfos()
{
    return outputParamInfos;
}

const IFilter::IConstParamInfos& CBaseCoreDSPFilter::GetOutputParamInfos() const
{
    return outputParamInfos;
}

// The base keeps no output values, so every instance shares one static default-constructed vector.
const IConstParamsValues& CBaseCoreDSPFilter::GetOutputParamValues() const
{
    static const CParamsValues empty;
    return empty;
}

IFilter::IStringInfos& CBaseCoreDSPFilter::EditOutputStringInfos()
{
    return outputStringInfos;
}

const IFilter::IConstStringInfos& CBaseCoreDSPFilter::GetOutputStringInfos() const
{
    return outputStringInfos;
}

const IFilter::IConstStringValues& CBaseCoreDSPFilter::GetOutputStringValues() const
{
    // GetCount gives 0, and any GetValue gives an empty string.
    static const TEmptyValueVector<const char*> empty;
    return empty;
}

IFilter::ICurveInfos& CBaseCoreDSPFilter::EditOutputCurveInfos()
{
    return outputCurveInfos;
}

const IFilter::IConstCurveInfos& CBaseCoreDSPFilter::GetOutputCurveInfos() const
{
    return outputCurveInfos;
}

const IFilter::IConstCurveValues& CBaseCoreDSPFilter::GetOutputCurveValues() const
{
    // Zero curves; any GetValue call gets the shared default-constructed constant function.
    static const TEmptyValueVector<const Math::IFunction&> empty;
    return empty;
}

IFilter::IChangeFlags& CBaseCoreDSPFilter::GetOutputCurveChangeFlags()
{
    return EmptyChangeFlags();
}

IFilter::ISurfaceInfos& CBaseCoreDSPFilter::EditOutputSurfaceInfos()
{
    return outputSurfaceInfos;
}

const IFilter::IConstSurfaceInfos& CBaseCoreDSPFilter::GetOutputSurfaceInfos() const
{
    return outputSurfaceInfos;
}

const IFilter::IConstSurfaceValues& CBaseCoreDSPFilter::GetOutputSurfaceValues() const
{
    static const TEmptyValueVector<const Math::IBinaryFunction&> empty;
    return empty;
}

IFilter::IChangeFlags& CBaseCoreDSPFilter::GetOutputSurfaceChangeFlags()
{
    // The same static collection serves the curve change flags.
    return EmptyChangeFlags();
}

const ILegacyPresets& CBaseCoreDSPFilter::GetLegacyPresets() const
{
    static const CLegacyPresets empty;
    return empty;
}

double CBaseCoreDSPFilter::GetSampleRate() const
{
    return sampleRate;
}

int64_t CBaseCoreDSPFilter::GetTailCounter() const
{
    return tailCounter;
}

// The hooks below do nothing in the base, so a block overrides only those it needs while the calls
// in Initialize, ProcessFlushed, ProcessTail and UpdateOutputs stay in place.
void CBaseCoreDSPFilter::ProcessIdle(int) {}

void CBaseCoreDSPFilter::UpdateOutputParamValues() {}

void CBaseCoreDSPFilter::UpdateOutputCurves() {}

void CBaseCoreDSPFilter::OnSampleRateChanged(const bool&) {}

void CBaseCoreDSPFilter::ResetState() {}

void CBaseCoreDSPFilter::PostProcess(const CProcessContext&) {}

void CBaseCoreDSPFilter::ProcessBlock(const IAudioStreams&, IAudioStreams&, int, const IParamsVariations*) {}

void CBaseCoreDSPFilter::SetInputParamInfos(const IConstParamInfos& infos)
{
    const int count = infos.GetCount();
    // The collection is first resized to the source count; each element then takes its description
    // through CopyFrom.
    inputParamInfos.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        inputParamInfos.GetElement(i).CopyFrom(infos.Get(i));
}

void CBaseCoreDSPFilter::SetInputParamInfos(int count, const DataModel::Objects::CParamInfo* infos)
{
    // A null array or a negative count yields an empty collection and nothing is read through the
    // pointer.
    if (infos == nullptr || count < 0)
        count = 0;
    inputParamInfos.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        inputParamInfos.GetElement(i).CopyFrom(infos[i]);
}

void CBaseCoreDSPFilter::SetOutputParamInfos(const IConstParamInfos& infos)
{
    const int count = infos.GetCount();
    outputParamInfos.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        outputParamInfos.GetElement(i).CopyFrom(infos.Get(i));
}

void CBaseCoreDSPFilter::SetOutputParamInfos(int count, const DataModel::Objects::CParamInfo* infos)
{
    if (infos == nullptr || count < 0)
        count = 0;
    outputParamInfos.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        outputParamInfos.GetElement(i).CopyFrom(infos[i]);
}

void CBaseCoreDSPFilter::SetOutputCurveInfos(const IConstCurveInfos& infos)
{
    // Curve descriptions are taken by assignment instead of CopyFrom; the null and negative-count
    // rule of the array overload below is the same as for parameters.
    const int count = infos.GetCount();
    outputCurveInfos.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        outputCurveInfos.GetElement(i) = infos.Get(i);
}

void CBaseCoreDSPFilter::SetOutputCurveInfos(int count, const DataModel::Objects::CCurveInfo* infos)
{
    if (infos == nullptr || count < 0)
        count = 0;
    outputCurveInfos.SetSize(count, true);
    for (int i = 0; i < count; ++i)
        outputCurveInfos.GetElement(i) = infos[i];
}

// Stored as given: with a tail of 0 or less, ProcessTail idles on its first call after Process.
void CBaseCoreDSPFilter::SetTailLength(int samples)
{
    tailLength = samples;
}

// Stored as given and reported unchanged by GetLatency; the base does not use it otherwise.
void CBaseCoreDSPFilter::SetLatency(int samples)
{
    latency = samples;
}

}  // namespace DSP
}  // namespace Audio
}  // namespace Quarn
