#pragma once

#include <atomic>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/System/MTEventProvider.h"

namespace Quarn {
namespace System {
class ITimerProvider;
}
namespace Audio {
namespace Plugin {

// The last MIDI control change an instance received.
class IConstMIDICCMessage
{
public:
    virtual int GetChannel() const = 0;
    virtual int GetNumber() const = 0;
    virtual int GetValue() const = 0;
    virtual Core::IEventProvider& GetChangedEvent() const = 0;
    virtual ~IConstMIDICCMessage() {}
};

class IMIDICCMessage : public virtual IConstMIDICCMessage
{
public:
    virtual void SetChannel(int channel) = 0;
    virtual void SetNumber(int number) = 0;
    virtual void SetValue(int value) = 0;
    // Takes the source's three numbers and notifies once when any differs, or always with force.
    virtual void Assign(const IConstMIDICCMessage& source, bool force) = 0;
};

// Written on the audio thread; its plain event fires there. The GUI reads the numbers through
// a timer proxy at any time, so they are atomic.
class CMIDICCMessage : public virtual IMIDICCMessage
{
public:
    CMIDICCMessage();
    ~CMIDICCMessage() override;
    CMIDICCMessage(const CMIDICCMessage&) = delete;
    CMIDICCMessage& operator=(const CMIDICCMessage&) = delete;

    int GetChannel() const override;
    int GetNumber() const override;
    int GetValue() const override;
    Core::IEventProvider& GetChangedEvent() const override;
    void SetChannel(int channel) override;
    void SetNumber(int number) override;
    void SetValue(int value) override;
    void Assign(const IConstMIDICCMessage& source, bool force) override;

private:
    std::atomic<int> channel;
    std::atomic<int> number;
    std::atomic<int> value;
    // The last received message is assigned on the audio thread while proxies come and go on
    // the GUI side.
    mutable System::CMTEventProvider changed;
};

// The GUI-side view of a message changed on the audio thread: the source's event only marks
// the proxy dirty, and the proxy's own event fires on the timer's thread, at most once per
// refresh period. Destroy it before its source and its timer provider.
class CConstMIDICCMessageTimerProxy : public virtual IConstMIDICCMessage, public virtual Core::IRefreshTime
{
public:
    CConstMIDICCMessageTimerProxy(const IConstMIDICCMessage* source, System::ITimerProvider* timerProvider);
    ~CConstMIDICCMessageTimerProxy() override;
    CConstMIDICCMessageTimerProxy(const CConstMIDICCMessageTimerProxy&) = delete;
    CConstMIDICCMessageTimerProxy& operator=(const CConstMIDICCMessageTimerProxy&) = delete;

    // Read from the source directly.
    int GetChannel() const override;
    int GetNumber() const override;
    int GetValue() const override;
    Core::IEventProvider& GetChangedEvent() const override;

    // Restarts the timer with the new period (milliseconds).
    void SetRefreshTime(int ms) override;
    int GetRefreshTime() const override;
    virtual void OnTimer();

private:
    // Stops listening to the source and the timer and deletes their commands.
    void Detach();
    void OnSourceChanged();

    const IConstMIDICCMessage* source;
    System::ITimerProvider* timerProvider;
    mutable Core::CEventProvider changed;
    std::atomic<bool> dirty;
    Core::ICommand* sourceListener;
    Core::ICommand* timerCommand;
    int refreshTime;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
