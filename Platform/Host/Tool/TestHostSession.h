#pragma once

// The tool's plug-in session over the test host: loads the bundle with our stand-in engine
// frameworks registered and drives one instance through the host's selectors.

#include <memory>
#include <vector>

#include "Platform/Host/Engine/HostMIDIClient.h"
#include "Platform/Host/TestHost.h"
#include "Platform/Host/Tool/FactoryPresets.h"
#include "Platform/Host/Tool/PlugInSession.h"

namespace Platform {
namespace HostTool {

class CTestHostSession : public IPlugInSession
{
public:
    CTestHostSession();
    ~CTestHostSession() override;

    bool Open(const std::string& bundlePath, double sampleRate, int channels, std::string& error) override;
    std::vector<SControlInfo> GetControls() override;
    bool SetControl(int index, double value, std::string& error) override;
    std::vector<std::string> GetPresetNames() override;
    bool LoadPreset(int index, std::string& error) override;
    bool SendMidi(const std::vector<SMidiMessage>& messages, std::string& error) override;
    bool Render(const float* const* inputs, float* const* outputs, int frames, std::string& error) override;
    bool GetStateChunk(std::vector<uint8_t>& chunk, std::string& error) override;
    bool SetStateChunk(const std::vector<uint8_t>& chunk, std::string& error) override;
    std::vector<SControlInfo> GetOutputs() override;
    bool GetEditorPicture(OpenGLDriver::CImage& picture, std::string& error) override;
    // The message boxes and panels that the headless AppKit recorded since the last call.
    std::vector<std::string> TakeMessages() override;
    // The platform log's lines, taken from the session's making to its end.
    std::vector<std::string> TakeLoggedLines() override;

private:
    // Creates a process of the bundle's first type whose instance has as many inputs and outputs as
    // the channels, and attaches to its render routine.
    bool CreateInstance(int channels, std::string& error);
    void DeleteInstance();

    // Hands the instance the MIDI messages due at the offset (or before it), for its next block.
    void DeliverMidi(int offset);
    // One block through the routine, at most the length the instance renders per call.
    bool RenderPart(const float* const* inputs, float* const* outputs, int frames, std::string& error);
    // Controls as the host sees them: long values over the whole 32-bit range.
    struct SHostControl
    {
        int32_t number = 0;
        std::string name;
        bool continuous = true;
        int32_t steps = 0;
        double minimum = 0.0;
        double maximum = 1.0;
    };
    std::vector<SHostControl> ReadControls(bool outputs);
    SControlInfo Describe(const SHostControl& control);

    CTestHost host;
    int blockLimit;  // frames per call of the routine
    bool frameworksRegistered;
    uint32_t typeID;
    int32_t processID;
    int channels;
    CHostPlugInInstance instance;
    std::vector<std::vector<float>> portBuffers;  // the inputs, then the outputs
    std::vector<float> fallback;
    // How far into the input port buffers the copies and the routine may have written since they
    // were last known to hold only zeros past the block.
    size_t inputReach = 0;
    std::vector<SFactoryPreset> presets;
    CHostMIDIClient* midiClient;  // the instance's, while it lives
    int32_t midiEntry;            // the client's entry of the instance's input node, or 0
    std::vector<SMidiMessage> pendingMidi;  // sent for the coming Render, by offset
    size_t modalRequestsSeen;               // of the AppKit's record, reported already
    struct SLogged;
    std::shared_ptr<SLogged> logged;  // shared with the log's sink, which any thread may call
};

}  // namespace HostTool
}  // namespace Platform
