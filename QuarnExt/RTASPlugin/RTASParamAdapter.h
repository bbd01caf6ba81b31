#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "Quarn/Containers/Vector.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/System/MTEventProvider.h"

namespace QuarnExt {
namespace RTASPlugin {

typedef Quarn::DataModel::Objects::IConstParamInfo IConstParamInfo;
typedef Quarn::Containers::IConstVector<IConstParamInfo> IConstParamInfos;
typedef Quarn::DataModel::TICaptureObject<float, IConstParamInfo> ICaptureParam;
typedef Quarn::DataModel::TIConstCaptureObject<float, IConstParamInfo> IConstCaptureParam;

// What a parameter adapter tells the host about its control (1-based index): a plug-in-side
// change to record as automation, a value only to show, and the begin and end of a user's edit.
class IHostControls
{
public:
    virtual void PostHostControl(int32_t controlIndex, int32_t value) = 0;
    virtual void ShowHostControl(int32_t controlIndex, int32_t value) = 0;
    virtual void TouchHostControl(int32_t controlIndex) = 0;
    virtual void ReleaseHostControl(int32_t controlIndex) = 0;
    virtual ~IHostControls() {}
};

// The one owner of a parameter's value between the host, which sees a long over the whole
// 32-bit range, and the framework, which sees a float capture object in the parameter's range.
// The audio thread (host controls, MIDI input, render) and the editor's threads read and write
// the value; it is a relaxed atomic, since nothing else is ordered by it, and the events lock.
class CRTASParamAdapter : public virtual ICaptureParam
{
public:
    CRTASParamAdapter();
    ~CRTASParamAdapter() override;
    CRTASParamAdapter(const CRTASParamAdapter&) = delete;
    CRTASParamAdapter& operator=(const CRTASParamAdapter&) = delete;

    // Binds the adapter to description paramIndex of infos (not owned) and to the host's control
    // controlIndex; the value becomes the default without telling anyone.
    void SetUp(IHostControls* host, const IConstParamInfos* infos, int paramIndex, int32_t controlIndex);
    // Where the adapter marks that its value was stored (bit of word), for a reader that wants
    // only the values that changed; null marks nothing.
    void SetChangeMark(std::atomic<uint32_t>* word, uint32_t bit);

    Quarn::Core::IEventProvider& GetValueChangedEvent() const override { return valueChanged; }
    float GetValue() const override { return value.load(std::memory_order_relaxed); }
    const IConstParamInfo& GetInfo() const override;
    IConstParamInfo& GetInfo() override;
    void SetValue(float x) override { SetPluginValue(x); }
    void BeginCapture() override;
    void EndCapture() override;
    bool IsCaptured() const override { return captured.load(std::memory_order_relaxed); }
    Quarn::Core::IEventProvider& GetCaptureBeginEvent() const override { return captureBegin; }
    Quarn::Core::IEventProvider& GetCaptureEndEvent() const override { return captureEnd; }

    // From the host: a long that stands for the value already held changes nothing; the host
    // is not told, it sent the value.
    void SetHostValue(int32_t v);
    // From the framework: stored unclamped when it differs (a NaN never does), posted to the
    // host clamped, which records it as automation.
    void SetPluginValue(float x);
    // As SetPluginValue, but the host only shows the value (an output without automation).
    void SetDisplayedValue(float x);

    int32_t GetControlIndex() const { return controlIndex; }
    int GetParamIndex() const { return paramIndex; }
    // The value as the host's long.
    int32_t GetHostValue() const;

private:
    bool StoreIfChanged(float x);
    // The value first, then the mark, released: a reader that takes the mark reads the value.
    void Store(float x);
    double GetMin() const { return double(GetInfo().GetMin()); }
    double GetMax() const { return double(GetInfo().GetMax()); }

    int32_t controlIndex;
    int paramIndex;
    IHostControls* host;
    const IConstParamInfos* infos;
    // Values change on the audio thread too (MIDI, outputs, automation): their notification
    // never waits for a GUI-side listener change, it is handed over instead.
    mutable Quarn::System::CMTEventProvider valueChanged;
    mutable Quarn::System::CMTEventProvider captureBegin;
    mutable Quarn::System::CMTEventProvider captureEnd;
    std::atomic<bool> captured;
    std::atomic<float> value;
    std::atomic<uint32_t>* changeWord;
    uint32_t changeBit;
};

typedef Quarn::Core::TNCDynamicVector<CRTASParamAdapter, Quarn::Core::CStepGrowthStrategy> CRTASParamAdapterVector;

// The adapters of the input (or output) parameters, owned, seen as the framework's parameter
// vector; sized once by SetUp.
class CRTASParamsAdapter
    : public Quarn::CoreUtilities::TDynamicCollection<CRTASParamAdapter, ICaptureParam,
                                                      Quarn::Containers::IVector<ICaptureParam>, CRTASParamAdapterVector>
{
public:
    // One adapter per description, with the control indices firstControlIndex, +1, ...
    void SetUp(IHostControls* host, const IConstParamInfos& infos, int32_t firstControlIndex);

    // Calls take(index) once for every adapter whose value was stored since the last call, in
    // index order, and forgets them: a block where nothing moved costs a load per 32 adapters.
    // One reader at a time (the audio thread); writers may store meanwhile.
    template <class F>
    void TakeChanges(F take)
    {
        for (int w = 0; w < changeWordCount; ++w)
        {
            if (changeWords[w].load(std::memory_order_relaxed) == 0)
                continue;
            uint32_t bits = changeWords[w].exchange(0, std::memory_order_acquire);
            while (bits != 0)
            {
                take(w * 32 + __builtin_ctz(bits));
                bits &= bits - 1;
            }
        }
    }

private:
    std::unique_ptr<std::atomic<uint32_t>[]> changeWords;
    int changeWordCount = 0;
};

// The output adapters: the same collection, also seen as a vector of read-only parameters.
class CConstRTASParamsAdapter : public CRTASParamsAdapter,
                                public virtual Quarn::Containers::IVector<IConstCaptureParam>
{
public:
    int GetCount() const override { return CRTASParamsAdapter::GetCount(); }
    const ICaptureParam& Get(int index) const override { return CRTASParamsAdapter::Get(index); }
    ICaptureParam& Get(int index) override { return CRTASParamsAdapter::Get(index); }
};

}  // namespace RTASPlugin
}  // namespace QuarnExt
