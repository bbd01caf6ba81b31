#pragma once

#include "Quarn/Audio/Plugin/AutomationSetting.h"
#include "Quarn/Audio/Plugin/MIDICCMessage.h"
#include "Quarn/Audio/Plugin/MIDICCSetting.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// An instance's MIDI mappings: one input setting per host input parameter (the bypass first),
// one output setting and one automation setting per output parameter, and the last control
// change received.
class IMIDIController
{
public:
    virtual const IMIDICCSettings& GetInputCCSettings() const = 0;
    virtual IMIDICCSettings& GetInputCCSettings() = 0;
    virtual const IMIDICCSettings& GetOutputCCSettings() const = 0;
    virtual IMIDICCSettings& GetOutputCCSettings() = 0;
    virtual const IAutomationSettings& GetAutomationSettings() const = 0;
    virtual IAutomationSettings& GetAutomationSettings() = 0;
    virtual IMIDICCMessage& GetLastMessage() = 0;
    virtual ~IMIDIController() {}
};

// The list sizes are fixed at construction; every later copy fills the existing elements, so
// the audio thread never sees a list move.
class CMIDIController : public virtual IMIDIController
{
public:
    CMIDIController(int inputCount, int outputCount);
    ~CMIDIController() override;
    CMIDIController(const CMIDIController&) = delete;
    CMIDIController& operator=(const CMIDIController&) = delete;

    const IMIDICCSettings& GetInputCCSettings() const override;
    IMIDICCSettings& GetInputCCSettings() override;
    const IMIDICCSettings& GetOutputCCSettings() const override;
    IMIDICCSettings& GetOutputCCSettings() override;
    const IAutomationSettings& GetAutomationSettings() const override;
    IAutomationSettings& GetAutomationSettings() override;
    IMIDICCMessage& GetLastMessage() override;
    // The lists as their collections, for their serialisers.
    CMIDICCSettings& GetInputCCList() { return inputCCSettings; }
    const CMIDICCSettings& GetInputCCList() const { return inputCCSettings; }
    CMIDICCSettings& GetOutputCCList() { return outputCCSettings; }
    const CMIDICCSettings& GetOutputCCList() const { return outputCCSettings; }
    CAutomationSettings& GetAutomationList() { return automationSettings; }
    const CAutomationSettings& GetAutomationList() const { return automationSettings; }
    // Nothing fires it; kept for listeners that ask for it.
    Core::IEventProvider& GetEvent();

private:
    CMIDICCSettings inputCCSettings;
    CMIDICCSettings outputCCSettings;
    CAutomationSettings automationSettings;
    CMIDICCMessage lastMessage;
    Core::CEventProvider event;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
