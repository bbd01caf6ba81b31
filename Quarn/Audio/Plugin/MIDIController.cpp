/*
 * Holds an instance's MIDI mappings and hands them out by reference. Each getter, in both const
 * and non-const form, returns the same member object every time, so a caller may keep the
 * reference for as long as the controller lives. The three lists are sized only by the
 * constructor.
 */
#include "Quarn/Audio/Plugin/MIDIController.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

// A count below one gives an empty list. For example, (-1, 3) gives no input settings, three
// output settings and three automation settings, since the output and automation lists share
// outputCount.
CMIDIController::CMIDIController(int inputCount, int outputCount)
    : inputCCSettings(inputCount > 0 ? inputCount : 0), outputCCSettings(outputCount > 0 ? outputCount : 0),
      automationSettings(outputCount > 0 ? outputCount : 0)
{}

CMIDIController::~CMIDIController() {}

const IMIDICCSettings& CMIDIController::GetInputCCSettings() const
{
    return inputCCSettings;
}

IMIDICCSettings& CMIDIController::GetInputCCSettings()
{
    return inputCCSettings;
}

const IMIDICCSettings& CMIDIController::GetOutputCCSettings() const
{
    return outputCCSettings;
}

IMIDICCSettings& CMIDIController::GetOutputCCSettings()
{
    return outputCCSettings;
}

const IAutomationSettings& CMIDIController::GetAutomationSettings() const
{
    return automationSettings;
}

IAutomationSettings& CMIDIController::GetAutomationSettings()
{
    return automationSettings;
}

IMIDICCMessage& CMIDIController::GetLastMessage()
{
    return lastMessage;
}

Core::IEventProvider& CMIDIController::GetEvent()
{
    return event;
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
