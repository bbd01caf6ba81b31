#pragma once

#include "Plugins/Trilune/HalfBandFilter.h"
#include "Quarn/Audio/DSP/BaseCoreDSPFilter.h"
#include "Quarn/Audio/DSP/DynamicAudioStream.h"
#include "Quarn/Audio/DSP/DynamicParamsValues.h"
#include "Quarn/Audio/DSP/DynamicParamsVariations.h"
#include "Quarn/Audio/DSP/FilterBypassManager.h"
#include "Quarn/Audio/DSP/Filters/BrickwallLimiter.h"
#include "Quarn/Audio/DSP/Filters/FastCompressor.h"
#include "Quarn/Audio/DSP/Filters/Gain.h"
#include "Quarn/Audio/DSP/Filters/HighPassFilter.h"
#include "Quarn/Audio/DSP/Filters/HighShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/LowPassFilter.h"
#include "Quarn/Audio/DSP/Filters/LowShelfFilter.h"
#include "Quarn/Audio/DSP/Filters/PeakFilter.h"
#include "Quarn/Audio/DSP/Filters/PeakMeter.h"
#include "Quarn/Audio/DSP/LegacyPresets.h"
#include "Quarn/Audio/DSP/ParamsValues.h"
#include "Quarn/Audio/DSP/ProcessContext.h"
#include "Quarn/Containers/PointersValueVector.h"
#include "Quarn/Core/Dirty.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/Math/FunctionsComposition.h"
#include "Quarn/Math/FunctionsOperation.h"

namespace PluginsFilters {

// The mono parametric equalizer: pre gain, a chain of sixteen items (low band as shelf or cut,
// five peaking bands, high band as shelf or cut, each band followed by a compressor of the
// non-linear stage), post gain, brickwall limiter and peak meter, with switchable 2x oversampling
// of the chain. Every chain item and the limiter run through their own bypass manager, so that
// the switches fade items in and out; the oversampling switch fades the chain input out,
// re-initialises the chain at the new rate and fades it back in.
//
// One audio input, one audio output, 35 input parameters, 3 output parameters ("Compression",
// "Peak", "Clip") and 9 response curves. The caller serialises every call; nothing locks, and
// processing allocates nothing once a block size has been seen.
class CTrilune : public Quarn::Audio::DSP::CBaseCoreDSPFilter
{
public:
    typedef Quarn::Audio::DSP::IFilter IFilter;
    typedef Quarn::Audio::DSP::IAudioStreams IAudioStreams;
    typedef Quarn::Audio::DSP::IParamsVariations IParamsVariations;
    typedef Quarn::Audio::DSP::IConstParamsValues IConstParamsValues;
    typedef Quarn::Audio::DSP::CFilterBypassManagerBase CFilterBypassManagerBase;

    // One item of the chain: the filter (a member of the equalizer, not owned) and its bypass
    // manager (owned, deleted by the equalizer).
    struct FilterChainItem
    {
        IFilter* filter;
        CFilterBypassManagerBase* bypass;
    };

    enum EParam
    {
        eLimiter = 0,
        eOversample,
        eNonLinear,
        eCompDist,
        eClipReset,
        ePre,
        eLowActive,
        eLowFreq,
        eLowGain,
        eLowCut,
        eHighActive,
        eHighFreq,
        eHighGain,
        eHighCut,
        // Band k (1 to 5): switch, frequency, bandwidth, gain at eBand1Active + 4 (k - 1) + 0..3.
        eBand1Active,
        eBand1Freq,
        eBand1Bandwidth,
        eBand1Gain,
        ePost = 34,
        eParamCount = 35
    };

    enum EOutput
    {
        eCompression = 0,
        ePeak,
        eClip,
        eOutputCount
    };

    enum ECurve
    {
        eResponseGain = 0,
        eResponseGaindB,
        eLowResponse,
        eHighResponse,
        eMid1Response,
        eCurveCount = 9
    };

    enum
    {
        eBandCount = 5,
        eCompressorCount = 7,
        eChainItemCount = 16,
        eMaxHalfBandSections = 6,
        eHalfBandType = 3,
        eCompressorControlRateShift = 4
    };

    // Fade time of the chain items and the limiter when they are switched, in milliseconds.
    static const float kBypassFadeTime;
    // The oversampling switch fades out and back in over sampleRate / 5 samples each.
    static const double kSwitchFadeRate;

    CTrilune();
    // The source's parameters, switches and oversampling state; the copy processes with them
    // from its first block.
    CTrilune(const CTrilune& source);
    CTrilune& operator=(const CTrilune&) = delete;
    ~CTrilune() override;

    IFilter* Clone() const override;
    const Quarn::DataModel::Objects::IConstProductInfo& GetProductInfo() const override;
    // Resets every chain filter and empties the oversampling buffer, which keeps its memory.
    void Reset() override;
    // Applies 35 values at once; a vector with fewer values is ignored. Oversampling switches at
    // once, without a fade; so do the chain items and the limiter until the first block after a
    // reset.
    void SetInputParamValues(const IConstParamsValues& values) override;
    const Quarn::Audio::DSP::IProcessInfo* GetProcessInfo() const override;
    // The larger of the meter's and the limiter's tails.
    int GetTailLength() const override;
    Quarn::Audio::DSP::IOutputDataSync* GetOutputDataSync() override;
    // Outputs from the limiter and the meter; the curves are refreshed after parameter changes.
    void UpdateOutputs() override;
    const IConstParamsValues& GetOutputParamValues() const override;
    const IConstCurveValues& GetOutputCurveValues() const override;
    IChangeFlags& GetOutputCurveChangeFlags() override;
    const Quarn::Audio::DSP::ILegacyPresets& GetLegacyPresets() const override;

    // Inspection.
    const FilterChainItem& GetChainItem(int index) const;
    const CFilterBypassManagerBase& GetLimiterBypass() const;
    const IFilter& GetLowSource() const;
    const IFilter& GetHighSource() const;
    const Quarn::Audio::DSP::Filters::CGain& GetPreGain() const;
    const Quarn::Audio::DSP::Filters::CGain& GetPostGain() const;
    const Quarn::Audio::DSP::Filters::CLowShelfFilter& GetLowShelf() const;
    const Quarn::Audio::DSP::Filters::CHighPassFilter& GetHighPass() const;
    const Quarn::Audio::DSP::Filters::CHighShelfFilter& GetHighShelf() const;
    const Quarn::Audio::DSP::Filters::CLowPassFilter& GetLowPass() const;
    // Band 1 to 5.
    const Quarn::Audio::DSP::Filters::CPeakFilter& GetPeak(int band) const;
    // Compressor 0 to 6.
    const Quarn::Audio::DSP::Filters::CFastCompressor& GetCompressor(int index) const;
    const Quarn::Audio::DSP::Filters::CBrickwallLimiter& GetLimiter() const;
    const Quarn::Audio::DSP::Filters::CPeakMeter& GetMeter() const;
    const COversamplingFilters& GetOversamplingFilters() const;
    bool IsOversampling() const;
    float GetSwitchStep() const;
    float GetSwitchGain() const;
    // The latest whole parameter values: those applied at once, or reached at the end of the
    // last block with parameter sets. Re-applied to the members whenever they are re-initialised.
    const IConstParamsValues& GetCurrentValues() const;

    // The chain's fast path, on by default: consecutive items that are active, not fading and
    // without a parameter ramp in the block run their sections sample by sample all at once
    // instead of one block after the other; everything else takes the general path, each item
    // through its bypass manager. The output is the same to the bit either way; switching the fast
    // path off is for comparing the two.
    void SetFastChain(bool enabled);
    bool IsFastChain() const;
    // How many chain items ran their samples in the fast path during the last block, and how many
    // of them ran in two lanes beside the other channel of a stereo pair.
    int GetFastChainItemCount() const;
    int GetPairedChainItemCount() const;

    // Where the processor has AVX2, the steady sections of a stereo pair run in four lanes (two
    // sections of both channels at once) instead of two, to the same bit; on by default where
    // available. Switching it off is for comparing the two.
    void SetWideLanes(bool enabled);
    bool IsWideLanes() const;

    // One block of both channels of a stereo equalizer: the same as left.Process(leftContext), then
    // right.Process(rightContext), to the bit. Where both channels' chains take the fast path at
    // the same items, their stages run together, left and right in two lanes of one register.
    static void ProcessPair(CTrilune& left, CTrilune& right, const Quarn::Audio::DSP::CProcessContext& leftContext,
                            const Quarn::Audio::DSP::CProcessContext& rightContext);

    // The input descriptions in index order, shared by every equalizer.
    static const Quarn::DataModel::Objects::CParamInfo* GetInputParamInfoTable();
    static const Quarn::DataModel::Objects::CParamInfo* GetOutputParamInfoTable();
    static const Quarn::DataModel::Objects::CCurveInfo* GetOutputCurveInfoTable();

protected:
    void ProcessIdle(int sampleCount) override;
    void OnSampleRateChanged(const bool& reset) override;
    void ProcessBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                      const IParamsVariations* variations) override;

private:
    typedef Quarn::Audio::DSP::CDynamicParamsValues CDynamicParamsValues;

    // The product of the active sections' responses. Its entries are borrowed, and their number
    // moves within the room made at construction, so refreshing it allocates nothing.
    class CTotalResponse : public Quarn::Math::TFunctionsOperation<&Quarn::Math::FunctionsLibrary::Product>
    {
    public:
        explicit CTotalResponse(int room);
        void SetEntryCount(int count);
    };

    // The "Flat" preset: the input defaults in index order, built once from the first
    // equalizer's descriptions.
    static const Quarn::Audio::DSP::CLegacyPreset& GetFlatPreset(const IConstParamInfos& infos);

    void Construct();
    // Construct, or, when it throws, ReleaseOwned before the exception goes on.
    void ConstructOrRelease();
    // Deletes what the equalizer owns (the legacy presets, the chain's bypass managers).
    void ReleaseOwned();
    void BuildChain();
    // Sets the chain's enables, the band sources, the limiter and the meter from whole values,
    // and handles the oversampling request (a fade when fromProcessing, else at once).
    void ApplySwitches(const IConstParamsValues& values, bool fromProcessing);
    // The enables of the chain items and the band sources (steps shared with the copy).
    void ApplyEnables(const IConstParamsValues& values);
    // Every member at the current rate with the current values, as after a rate change.
    void Reinitialize();
    // Ends the fades of the chain items and the limiter at their targets.
    void SettleBypasses();
    // Gives every member its values from the current values (after a re-initialisation).
    void ApplyCurrentValues();
    void ApplyItemValues(const IConstParamsValues& values);
    void StoreCurrentValues(const IParamsVariations& variations, int setCount, int sampleCount);

    void MapChainItemParams(int item, const IConstParamsValues& source, CDynamicParamsValues& target,
                            int setIndex) const;
    void MapLowShelfParams(const IConstParamsValues& source, CDynamicParamsValues& target) const;
    void MapHighShelfParams(const IConstParamsValues& source, CDynamicParamsValues& target) const;
    void MapPeakParams(int band, const IConstParamsValues& source, CDynamicParamsValues& target) const;
    void MapCompressorParams(const IConstParamsValues& source, CDynamicParamsValues& target, int setIndex) const;
    void MapPreGainParams(const IConstParamsValues& source, CDynamicParamsValues& target) const;
    void MapPostGainParams(const IConstParamsValues& source, CDynamicParamsValues& target) const;

    // A block in its steps, so that the two channels of a pair can run side by side: everything
    // before the oversampling switch; the switch's ramp; the chain (up-sampling, the items one by
    // one, down-sampling); everything after it. They run within Process or ProcessPair, where
    // denormals already flush, so the members run without guards of their own.
    void StartBlock(const IAudioStreams& inputs, IAudioStreams& outputs, int sampleCount,
                    const IParamsVariations* variations);
    // Everything after the chain but the meter, which only reads the block's output: the steps
    // end with the meter's block over GetMeterContext(). In its parts: the post gain, the limiter
    // (a pair's two limiters can run together while both are steadily on) and the values the
    // block leaves.
    void FinishBlock();
    void RunPostGain();
    void RunLimiter();
    bool IsLimiterSteadilyActive() const;
    Quarn::Audio::DSP::CProcessContext GetLimiterContext() const;
    void FinishValues();
    Quarn::Audio::DSP::CProcessContext GetMeterContext() const;
    void ProcessOversamplingSwitch(IAudioStreams& streams, int sampleCount, const IParamsVariations* variations,
                                   int setCount);
    void RampOversamplingSwitch(IAudioStreams& streams, int sampleCount);
    void ProcessChain(IAudioStreams& streams, int sampleCount, const IParamsVariations* variations, int setCount);
    void BeginChain(IAudioStreams& streams, int sampleCount, const IParamsVariations* variations, int setCount);
    void EndChain();

    // How a chain item's samples run: with the pending stages (its block without samples has
    // run); beside them (a steadily bypassed item, which never touches the signal); or after them.
    enum EItemPath
    {
        eItemPending,
        eItemBeside,
        eItemAfterStages
    };
    // Maps the item's parameter sets into the scratch and chooses its path.
    EItemPath PrepareChainItem(int item);
    // The item's block through its bypass manager, with the sets PrepareChainItem mapped.
    void RunChainItem(int item);

    // Whether the fast path can run on the chain's streams: a writable first stream of contiguous
    // samples that holds the whole block, so that running the stages one after the other in
    // place reads every sample from the stage before.
    static bool CanRunFastChain(IAudioStreams& streams, int sampleCount);
    // The samples of the pending steady stages, all at once; then none is pending.
    void RunPendingStages();
    // The same for both channels of a pair, in two lanes where their pending stages match.
    static void RunPendingStagePair(CTrilune& left, CTrilune& right);
    // Grows the oversampling and bypass buffers to what a block of this size needs with
    // oversampling, so that switching it on mid-stream allocates nothing.
    void PrepareBuffers(int sampleCount);
    void RefreshCurves();

    Quarn::Core::TDynamicVector<FilterChainItem, Quarn::Core::CStepGrowthStrategy, Quarn::Core::TMemoryCopier> chain;
    Quarn::Audio::DSP::Filters::CLowShelfFilter lowShelf;
    Quarn::Audio::DSP::Filters::CHighPassFilter highPass;
    Quarn::Audio::DSP::Filters::CHighShelfFilter highShelf;
    Quarn::Audio::DSP::Filters::CLowPassFilter lowPass;
    Quarn::Core::TDynamicVector<Quarn::Audio::DSP::Filters::CPeakFilter> peaks;
    Quarn::Core::TDynamicVector<Quarn::Audio::DSP::Filters::CFastCompressor> compressors;
    Quarn::Audio::DSP::Filters::CGain preGain;
    Quarn::Audio::DSP::Filters::CGain postGain;
    Quarn::Audio::DSP::Filters::CBrickwallLimiter limiter;
    CFilterBypassManagerBase limiterBypass;
    Quarn::Audio::DSP::Filters::CPeakMeter meter;
    Quarn::Audio::DSP::CDynamicParamsVariations scratch;
    Quarn::Audio::DSP::CDynamicAudioStreams oversamplingStreams;
    Quarn::Audio::DSP::CDynamicAudioStreams bypassStreams;
    Quarn::Audio::DSP::Filters::CBiquadFilter* lowSource;
    bool lowSourceSwitched;
    Quarn::Audio::DSP::Filters::CBiquadFilter* highSource;
    bool highSourceSwitched;
    bool oversampling;
    float switchStep;
    float switchGain;
    CDynamicParamsValues pendingValues;
    COversamplingFilters oversamplingFilters;
    Quarn::Audio::DSP::CParamsValues outputValues;
    Quarn::Containers::TPointersValueVector<const Quarn::Math::IFunction> curveValues;
    CTotalResponse totalResponse;
    Quarn::Math::CFunctionsComposition totalResponsedB;
    Quarn::Math::CFunctionsComposition lowResponse;
    Quarn::Math::CFunctionsComposition highResponse;
    Quarn::Audio::DSP::CLegacyPresets* legacyPresets;
    bool parametersChanged;
    Quarn::CoreUtilities::TDynamicCollection<Quarn::Core::CDirty, Quarn::Core::IDirty> curveChangeFlags;

    // The limiter's fixed values ("Decay Time" 0.5 s, "Knee" 3 dB) and the meter's values.
    Quarn::Audio::DSP::CParamsValues limiterValues;
    Quarn::Audio::DSP::CParamsValues meterValues;
    Quarn::Audio::DSP::CParamsValues currentValues;

public:
    // A stage whose samples wait in the fast path: a biquad section or a compressor.
    struct CPendingStage
    {
        Quarn::Audio::DSP::Filters::CBiquadFilter* section;
        Quarn::Audio::DSP::Filters::CFastCompressor* compressor;
    };

private:
    // The block under way: its streams, counts and parameter sets, and the chain's streams.
    struct CBlockPass
    {
        IAudioStreams* outputs = nullptr;
        int sampleCount = 0;
        const IParamsVariations* variations = nullptr;
        int setCount = 0;
        IAudioStreams* streams = nullptr;
        IAudioStreams* chainStreams = nullptr;
        int chainCount = 0;
        bool upsampled = false;
        bool fast = false;
    };

    // The biquad section or the compressor of every chain item, and the stages whose samples are
    // pending in the fast path, in chain order.
    Quarn::Audio::DSP::Filters::CBiquadFilter* itemSections[eChainItemCount];
    Quarn::Audio::DSP::Filters::CFastCompressor* itemCompressors[eChainItemCount];
    CPendingStage pendingStages[eChainItemCount];
    int pendingStageCount;
    int pendingCompressorCount;
    // Samples at the start of the bypass scratch known to be zero since a steadily bypassed item
    // cleared them in this chain pass: the next such item finds its idle block's output there.
    int clearedBypassSamples;
    CBlockPass pass;
    bool fastChain;
    bool wideLanes;
    int fastChainItemCount;
    int pairedChainItemCount;
    // From a reset until the first block with samples: values switch everything at once, so that
    // the first block is already the settled output of the values it starts with.
    bool starting;
};

// The stereo wrapper's hook for a pair of channel filters (found by argument-dependent look-up).
inline void ProcessChannels(CTrilune& left, CTrilune& right, const Quarn::Audio::DSP::CProcessContext& leftContext,
                            const Quarn::Audio::DSP::CProcessContext& rightContext)
{
    CTrilune::ProcessPair(left, right, leftContext, rightContext);
}

}  // namespace PluginsFilters
