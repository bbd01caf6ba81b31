/*
 * Implements the last received control change and a GUI-side proxy for it. The message keeps its
 * three numbers in relaxed atomics and notifies only when a value really changes. The proxy
 * listens to the message only to set a dirty flag. A timer it starts polls that flag, so many
 * changes on the audio thread become at most one notification per period on the timer's thread.
 * The constructor and the destructor both end in Detach, so the listener and the timer are removed
 * on every path.
 */
#include "Quarn/Audio/Plugin/MIDICCMessage.h"

#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

CMIDICCMessage::CMIDICCMessage() : channel(0), number(0), value(0) {}

CMIDICCMessage::~CMIDICCMessage() {}

int CMIDICCMessage::GetChannel() const
{
    return channel.load(std::memory_order_relaxed);
}

int CMIDICCMessage::GetNumber() const
{
    return number.load(std::memory_order_relaxed);
}

int CMIDICCMessage::GetValue() const
{
    return value.load(std::memory_order_relaxed);
}

Core::IEventProvider& CMIDICCMessage::GetChangedEvent() const
{
    return changed;
}

void CMIDICCMessage::SetChannel(int newChannel)
{
    // exchange stores the value and returns the old one in a single step, so the comparison and
    // the store cannot be split by another writer. An equal value changes nothing and notifies
    // nothing.
    if (channel.exchange(newChannel, std::memory_order_relaxed) != newChannel)
        changed.Notify();
}

void CMIDICCMessage::SetNumber(int newNumber)
{
    if (number.exchange(newNumber, std::memory_order_relaxed) != newNumber)
        changed.Notify();
}

void CMIDICCMessage::SetValue(int newValue)
{
    if (value.exchange(newValue, std::memory_order_relaxed) != newValue)
        changed.Notify();
}

void CMIDICCMessage::Assign(const IConstMIDICCMessage& source, bool force)
{
    // All three numbers are read before any is stored, so the comparison sees one consistent
    // source. Only a single notification follows, however many of the numbers differ.
    const int newValue = source.GetValue();
    const int newChannel = source.GetChannel();
    const int newNumber = source.GetNumber();
    if (!force && newValue == GetValue() && newChannel == GetChannel() && newNumber == GetNumber())
        return;
    value.store(newValue, std::memory_order_relaxed);
    channel.store(newChannel, std::memory_order_relaxed);
    number.store(newNumber, std::memory_order_relaxed);
    // Assigned on the audio thread, which never waits for the GUI.
    changed.NotifyWithoutWaiting();
}

namespace {
// Milliseconds, the unit SetRefreshTime takes.
const int kDefaultRefreshTime = 50;
}

CConstMIDICCMessageTimerProxy::CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage* source,
                                                             System::ITimerProvider* timerProvider)
    : source(source), timerProvider(timerProvider), dirty(false), sourceListener(nullptr), timerCommand(nullptr),
      refreshTime(kDefaultRefreshTime)
{
    // A proxy that runs out of memory half made leaves no listener on the source and no timer
    // behind to call it, and frees the commands it made.
    try
    {
        if (source != nullptr)
        {
            sourceListener = new Core::TCommand<CConstMIDICCMessageTimerProxy>(
                this, &CConstMIDICCMessageTimerProxy::OnSourceChanged);
            source->GetChangedEvent().AddListener(sourceListener);
        }
        if (timerProvider != nullptr)
        {
            timerCommand =
                new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::OnTimer);
            timerProvider->StartTimer(refreshTime, timerCommand);
        }
    }
    catch (...)
    {
        // Detach checks only whether source and timerProvider are non-null. This undoes a
        // registration made before the failure, and the exception is then passed on to the caller.
        Detach();
        throw;
    }
}

CConstMIDICCMessageTimerProxy::~CConstMIDICCMessageTimerProxy()
{
    Detach();
}

void CConstMIDICCMessageTimerProxy::Detach()
{
    // The true flag makes the source and the timer delete the commands, as the header states.
    if (source != nullptr)
        source->GetChangedEvent().RemoveListener(sourceListener, true);
    if (timerProvider != nullptr)
        timerProvider->StopTimer(timerCommand, true);
}

int CConstMIDICCMessageTimerProxy::GetChannel() const
{
    // Values are read from the source at the moment of the call. They can be newer than the last
    // notification, or 0 when there is no source.
    return source != nullptr ? source->GetChannel() : 0;
}

int CConstMIDICCMessageTimerProxy::GetNumber() const
{
    return source != nullptr ? source->GetNumber() : 0;
}

int CConstMIDICCMessageTimerProxy::GetValue() const
{
    return source != nullptr ? source->GetValue() : 0;
}

Core::IEventProvider& CConstMIDICCMessageTimerProxy::GetChangedEvent() const
{
    return changed;
}

void CConstMIDICCMessageTimerProxy::SetRefreshTime(int ms)
{
    // The new period is kept even without a timer provider, so GetRefreshTime reports it.
    refreshTime = ms;
    if (timerProvider == nullptr)
        return;
    // The old command is deleted as the timer stops, so a new one is made for the restart.
    timerProvider->StopTimer(timerCommand, true);
    timerCommand = new Core::TCommand<CConstMIDICCMessageTimerProxy>(this, &CConstMIDICCMessageTimerProxy::OnTimer);
    timerProvider->StartTimer(refreshTime, timerCommand);
}

int CConstMIDICCMessageTimerProxy::GetRefreshTime() const
{
    return refreshTime;
}

void CConstMIDICCMessageTimerProxy::OnTimer()
{
    // exchange clears the flag as it reads it. Five source changes between two ticks therefore
    // give one notification, and a change that arrives after the clear sets the flag again for the
    // next tick.
    if (dirty.exchange(false, std::memory_order_acq_rel))
        changed.Notify();
}

void CConstMIDICCMessageTimerProxy::OnSourceChanged()
{
    // The release store pairs with the acq_rel exchange in OnTimer, so a tick that sees the flag
    // also sees the source's new numbers.
    dirty.store(true, std::memory_order_release);
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
