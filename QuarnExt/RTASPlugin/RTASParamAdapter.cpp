/*
 * Binds each DSP parameter to one host control. Each adapter keeps its value as an atomic float
 * and converts it to and from the host's long domain over its description's min and max. Changes,
 * touches and releases reach the host through IHostControls. A change from the host is only stored
 * and notified; a change from the plug-in is also posted or shown to the host. The set gives every
 * adapter one bit in a shared array of atomic change words.
 */
#include "QuarnExt/RTASPlugin/RTASParamAdapter.h"

#include "HostPluginLibrary/Processes/PluginControl.h"

namespace QuarnExt {
namespace RTASPlugin {

namespace {

// What an adapter that was never set up describes: an empty float range.
const Quarn::DataModel::Objects::CParamInfo& UnboundInfo()
{
    static const Quarn::DataModel::Objects::CParamInfo info;
    return info;
}

}  // namespace

CRTASParamAdapter::CRTASParamAdapter()
    : controlIndex(0), paramIndex(0), host(nullptr), infos(nullptr), captured(false), value(0.0f),
      changeWord(nullptr), changeBit(0)
{
}

CRTASParamAdapter::~CRTASParamAdapter() = default;

void CRTASParamAdapter::SetUp(IHostControls* host_, const IConstParamInfos* infos_, int paramIndex_,
                              int32_t controlIndex_)
{
    host = host_;
    infos = infos_;
    paramIndex = paramIndex_;
    controlIndex = controlIndex_;
    Store(GetInfo().GetDefault());
}

void CRTASParamAdapter::SetChangeMark(std::atomic<uint32_t>* word, uint32_t bit)
{
    changeWord = word;
    changeBit = bit;
}

void CRTASParamAdapter::Store(float x)
{
    // The value store is relaxed, but the change bit is set with release. A reader that acquires
    // the word and sees the bit also sees the value.
    value.store(x, std::memory_order_relaxed);
    if (changeWord != nullptr)
        changeWord->fetch_or(changeBit, std::memory_order_release);
}

const IConstParamInfo& CRTASParamAdapter::GetInfo() const
{
    // A missing description list or an index outside it falls back to the unbound description
    // instead of reading past the list.
    if (infos == nullptr || paramIndex < 0 || paramIndex >= infos->GetCount())
        return UnboundInfo();
    return infos->Get(paramIndex);
}

IConstParamInfo& CRTASParamAdapter::GetInfo()
{
    // The descriptions are only ever read through this interface.
    return const_cast<IConstParamInfo&>(static_cast<const CRTASParamAdapter*>(this)->GetInfo());
}

int32_t CRTASParamAdapter::GetHostValue() const
{
    return RangeValueToLong(double(GetValue()), GetMin(), GetMax());
}

void CRTASParamAdapter::SetHostValue(int32_t v)
{
    // Equality in the host's domain: a long that rounds to the value held is no change.
    if (GetHostValue() == v)
        return;
    Store(float(LongToRangeValue(v, GetMin(), GetMax())));
    valueChanged.NotifyWithoutWaiting();
}

bool CRTASParamAdapter::StoreIfChanged(float x)
{
    const float current = GetValue();
    // Equal values are no change. A NaN argument makes both comparisons false, so it is never
    // stored or sent.
    if (!(x < current) && !(x > current))
        return false;
    Store(x);
    return true;
}

void CRTASParamAdapter::SetPluginValue(float x)
{
    if (!StoreIfChanged(x))
        return;
    if (host != nullptr)
        host->PostHostControl(controlIndex, RangeValueToLong(double(x), GetMin(), GetMax()));
    valueChanged.NotifyWithoutWaiting();
}

void CRTASParamAdapter::SetDisplayedValue(float x)
{
    if (!StoreIfChanged(x))
        return;
    if (host != nullptr)
        host->ShowHostControl(controlIndex, RangeValueToLong(double(x), GetMin(), GetMax()));
    valueChanged.NotifyWithoutWaiting();
}

void CRTASParamAdapter::BeginCapture()
{
    // The exchange makes a repeated BeginCapture touch the host control only once.
    if (captured.exchange(true, std::memory_order_relaxed))
        return;
    if (host != nullptr)
        host->TouchHostControl(controlIndex);
    captureBegin.Notify();
}

void CRTASParamAdapter::EndCapture()
{
    // An EndCapture without an open capture does nothing.
    if (!captured.exchange(false, std::memory_order_relaxed))
        return;
    if (host != nullptr)
        host->ReleaseHostControl(controlIndex);
    captureEnd.Notify();
}

void CRTASParamsAdapter::SetUp(IHostControls* host, const IConstParamInfos& infos, int32_t firstControlIndex)
{
    const int count = infos.GetCount();
    SetSize(count);
    // With 32 bits per word, 40 parameters need (40+31)/32 = 2 words, and parameter 35 gets word
    // 1, bit 3.
    changeWordCount = (count + 31) / 32;
    changeWords.reset(new std::atomic<uint32_t>[size_t(changeWordCount)]);
    for (int w = 0; w < changeWordCount; ++w)
        changeWords[w].store(0, std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        // The change mark is set before SetUp, so the default that SetUp stores already raises the
        // parameter's bit.
        GetElement(i).SetChangeMark(&changeWords[i / 32], uint32_t(1) << (i % 32));
        GetElement(i).SetUp(host, &infos, i, firstControlIndex + i);
    }
}

}  // namespace RTASPlugin
}  // namespace QuarnExt
