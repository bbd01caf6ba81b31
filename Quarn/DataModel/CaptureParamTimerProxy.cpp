#include "Quarn/DataModel/CaptureParamTimerProxy.h"

namespace Quarn {
namespace DataModel {
namespace Objects {

namespace {
const std::memory_order relaxed = std::memory_order_relaxed;
}

CConstCaptureParamTimerProxy::CConstCaptureParamTimerProxy(TIConstCaptureObject<float, IConstParamInfo>& source,
                                                           System::ITimerProvider& timerProvider)
    : captured(false), sourceCaptured(kNotReported), dirty(false), source(&source), timerProvider(&timerProvider),
      valueListener(nullptr), timerCommand(nullptr), captureBeginListener(nullptr), captureEndListener(nullptr),
      active(true), refreshTime(kDefaultRefreshTime)
{
    typedef Core::TCommand<CConstCaptureParamTimerProxy> Command;
    try
    {
        valueListener = new Command(this, &CConstCaptureParamTimerProxy::OnSourceValueChanged);
        timerCommand = new Command(this, &CConstCaptureParamTimerProxy::OnTimer);
        captureBeginListener = new Command(this, &CConstCaptureParamTimerProxy::OnSourceCaptureBegin);
        captureEndListener = new Command(this, &CConstCaptureParamTimerProxy::OnSourceCaptureEnd);
        source.GetCaptureBeginEvent().AddListener(captureBeginListener);
        source.GetCaptureEndEvent().AddListener(captureEndListener);
        source.GetValueChangedEvent().AddListener(valueListener);
        timerProvider.StartTimer(kDefaultRefreshTime, timerCommand);
    }
    catch (...)
    {
        // No destructor runs for a constructor that throws: nothing the source or the timer holds
        // may go on pointing here.
        Unhook();
        throw;
    }
    // A source that is captured already shows as captured, without a begin event. The state is
    // read after the listeners are in place; a capture event that arrives from the source's
    // thread after the read is newer and wins, so the proxy cannot keep a stale state.
    const bool sourceIsCaptured = source.IsCaptured();
    captured.store(sourceIsCaptured, relaxed);
    signed char notReported = kNotReported;
    sourceCaptured.compare_exchange_strong(notReported, sourceIsCaptured ? kCaptured : kReleased,
                                           std::memory_order_acq_rel);
    refreshTime = kDefaultRefreshTime;
}

CConstCaptureParamTimerProxy::~CConstCaptureParamTimerProxy()
{
    Unhook();
}

void CConstCaptureParamTimerProxy::Unhook()
{
    source->GetCaptureBeginEvent().RemoveListener(captureBeginListener, true);
    source->GetCaptureEndEvent().RemoveListener(captureEndListener, true);
    source->GetValueChangedEvent().RemoveListener(valueListener, true);
    if (timerCommand != nullptr)
        timerProvider->StopTimer(timerCommand, true);
}

Core::IEventProvider& CConstCaptureParamTimerProxy::GetValueChangedEvent() const
{
    return valueChanged;
}

float CConstCaptureParamTimerProxy::GetValue() const
{
    return source->GetValue();
}

const IConstParamInfo& CConstCaptureParamTimerProxy::GetInfo() const
{
    const TIConstCaptureObject<float, IConstParamInfo>& constSource = *source;
    return constSource.GetInfo();
}

IConstParamInfo& CConstCaptureParamTimerProxy::GetInfo()
{
    return source->GetInfo();
}

Core::IEventProvider& CConstCaptureParamTimerProxy::GetCaptureBeginEvent() const
{
    return captureBegin;
}

Core::IEventProvider& CConstCaptureParamTimerProxy::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CConstCaptureParamTimerProxy::IsCaptured() const
{
    return captured.load(relaxed);
}

void CConstCaptureParamTimerProxy::SetRefreshTime(int ms)
{
    timerProvider->StopTimer(timerCommand, true);
    timerCommand = new Core::TCommand<CConstCaptureParamTimerProxy>(this, &CConstCaptureParamTimerProxy::OnTimer);
    timerProvider->StartTimer(ms, timerCommand);
    refreshTime = ms;
}

int CConstCaptureParamTimerProxy::GetRefreshTime() const
{
    return refreshTime;
}

void CConstCaptureParamTimerProxy::Update()
{
    // exchange, so that a change arriving between the test and the clear is not lost.
    if (dirty.exchange(false, std::memory_order_acq_rel))
        valueChanged.Notify();
}

void CConstCaptureParamTimerProxy::OnTimer()
{
    if (!active.load(relaxed))
        return;
    const bool wasCaptured = captured.load(relaxed);
    const bool nowCaptured = sourceCaptured.load(std::memory_order_acquire) == kCaptured;
    captured.store(nowCaptured, relaxed);
    if (wasCaptured == nowCaptured)
    {
        Update();
        return;
    }
    if (nowCaptured)
        captureBegin.Notify();
    Update();
    if (!captured.load(relaxed))
        captureEnd.Notify();
}

void CConstCaptureParamTimerProxy::SetPaused(bool paused)
{
    active.store(!paused, relaxed);
}

bool CConstCaptureParamTimerProxy::IsPaused() const
{
    return !active.load(relaxed);
}

void CConstCaptureParamTimerProxy::OnSourceCaptureBegin()
{
    sourceCaptured.store(kCaptured, std::memory_order_release);
}

void CConstCaptureParamTimerProxy::OnSourceCaptureEnd()
{
    sourceCaptured.store(kReleased, std::memory_order_release);
}

void CConstCaptureParamTimerProxy::OnSourceValueChanged()
{
    dirty.store(true, std::memory_order_release);
}

CCaptureParamTimerProxy::CCaptureParamTimerProxy(TICaptureObject<float, IConstParamInfo>& source,
                                                 System::ITimerProvider& timerProvider)
    : CConstCaptureParamTimerProxy(source, timerProvider), writableSource(&source)
{}

CCaptureParamTimerProxy::~CCaptureParamTimerProxy() {}

void CCaptureParamTimerProxy::BeginCapture()
{
    const bool wasCaptured = captured.exchange(true, relaxed);
    writableSource->BeginCapture();
    if (!wasCaptured)
        captureBegin.Notify();
}

void CCaptureParamTimerProxy::EndCapture()
{
    const bool wasCaptured = captured.exchange(false, relaxed);
    writableSource->EndCapture();
    if (wasCaptured)
        captureEnd.Notify();
}

void CCaptureParamTimerProxy::SetValue(float value)
{
    const float previous = writableSource->GetValue();
    const bool wasPending = dirty.exchange(false, std::memory_order_acq_rel);
    writableSource->SetValue(value);
    // The source's own change, caught by the listener during the call, is consumed here. It
    // still counts: a source that clamps (a NaN, a value outside a range changed since) can
    // change although the requested value equals the previous one, and the change would
    // otherwise never be published.
    const bool sourceChanged = dirty.exchange(false, std::memory_order_acq_rel);
    if (previous < value || previous > value || wasPending || sourceChanged)
        valueChanged.Notify();
}

}  // namespace Objects
}  // namespace DataModel
}  // namespace Quarn
