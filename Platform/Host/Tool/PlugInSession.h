#pragma once

// What the command-line tool needs of a plug-in instance, kept narrow so that the tool's own parts
// are tested against a small fake and the test host's side is one class (CTestHostSession).

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/OpenGL/OpenGL.h"

namespace Platform {
namespace HostTool {

// A control as the user sees it: its value in the control's own units and its display text.
struct SControlInfo
{
    std::string name;
    double value = 0.0;
    double minimum = 0.0;
    double maximum = 0.0;
    std::string text;
};

// A MIDI Control Change for the coming block; offset in samples from the block's start.
struct SMidiMessage
{
    int offset = 0;
    uint8_t status = 0xB0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

class IPlugInSession
{
public:
    virtual ~IPlugInSession() {}

    // Loads the bundle and creates one instance at the rate with the channel count. False with a
    // message when either fails.
    virtual bool Open(const std::string& bundlePath, double sampleRate, int channels, std::string& error) = 0;

    virtual std::vector<SControlInfo> GetControls() = 0;
    // The value in the control's units, already checked against its range by the caller.
    virtual bool SetControl(int index, double value, std::string& error) = 0;
    virtual std::vector<std::string> GetPresetNames() = 0;
    virtual bool LoadPreset(int index, std::string& error) = 0;

    // The events reach the instance with the next Render.
    virtual bool SendMidi(const std::vector<SMidiMessage>& messages, std::string& error) = 0;
    // One block, planar, as many channels as Open was given.
    virtual bool Render(const float* const* inputs, float* const* outputs, int frames, std::string& error) = 0;

    // The instance's state chunk record (header and data), and the way back.
    virtual bool GetStateChunk(std::vector<uint8_t>& chunk, std::string& error) = 0;
    virtual bool SetStateChunk(const std::vector<uint8_t>& chunk, std::string& error) = 0;

    // The instance's outputs (meters, clip) as they stand.
    virtual std::vector<SControlInfo> GetOutputs() = 0;

    // Opens the instance's editor as a host does, lets it catch up with the instance's state,
    // draws it and closes it again. False with a message when the instance shows no editor.
    virtual bool GetEditorPicture(OpenGLDriver::CImage& picture, std::string& error) = 0;

    // What the instance has shown its user since the last call (its editor's message boxes, a
    // skin's parse report, a file chooser), one text each in order: a run without a screen has
    // no one else to see them.
    virtual std::vector<std::string> TakeMessages() = 0;
    // What the plug-in has logged since the last call (a settings or presets file it could not
    // read), one line each in order.
    virtual std::vector<std::string> TakeLoggedLines() { return {}; }
};

}  // namespace HostTool
}  // namespace Platform
