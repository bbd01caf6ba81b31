#include "Platform/Host/Tool/TestHostSession.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "Platform/Host/Tool/StateFile.h"

namespace Platform {
namespace HostTool {
namespace {

// What the test host cannot do yet: controls, presets and MIDI of an instance come with the effect
// processes of the adapter.
const char kNoInstances[] = "this test host does not reach the instance's controls, presets and MIDI yet";

// The group's selectors the host calls.
const uint32_t kSelectorGetTypeIDs = 6;
const uint32_t kSelectorCreateProcess = 19;
const uint32_t kSelectorDeleteProcess = 20;
const uint32_t kSelectorCountTypes = 22;
const uint32_t kSelectorGetChunkSize = 65;
const uint32_t kSelectorGetChunk = 66;
const uint32_t kSelectorSetChunk = 67;

const size_t kMinimumPortBuffer = 4096;

}  // namespace

CTestHostSession::CTestHostSession() : frameworksRegistered(false), typeID(0), processID(0), channels(0)
{
}

CTestHostSession::~CTestHostSession()
{
    DeleteInstance();
    host.Unload();
    if (frameworksRegistered)
    {
        UnregisterStandInFrameworks();
    }
}

bool CTestHostSession::Open(const std::string& bundlePath, double, int channelCount, std::string& error)
{
    struct stat info;
    if (stat(bundlePath.c_str(), &info) != 0)
    {
        error = "no bundle at " + bundlePath;
        return false;
    }
    if (!frameworksRegistered)
    {
        RegisterStandInFrameworks();
        frameworksRegistered = true;
    }
    int32_t result = host.Load(bundlePath);
    if (result != 0)
    {
        error = "the bundle did not load (code " + std::to_string(result) + ")";
        host.Unload();
        return false;
    }
    return CreateInstance(channelCount, error);
}

bool CTestHostSession::CreateInstance(int channelCount, std::string& error)
{
    if (host.InstallHostCallback() != 0)
    {
        error = "the bundle refused the host callback";
        return false;
    }
    int16_t types = 0;
    if (host.Call(kSelectorCountTypes, &types) != 0 || types < 1)
    {
        error = "the bundle has no effect types";
        return false;
    }
    for (int16_t index = 0; index < types; ++index)
    {
        uint32_t manufacturer = 0, type = 0, third = 0;
        int32_t id = 0;
        if (host.Call(kSelectorGetTypeIDs, index, &manufacturer, &type, &third) != 0 ||
            host.Call(kSelectorCreateProcess, type, &id) != 0)
        {
            continue;
        }
        typeID = type;
        processID = id;
        void* plugIn = CHostPlugInInstance::FindPlugIn(id);
        if (plugIn && instance.Attach(plugIn) && instance.GetInputCount() == channelCount &&
            instance.GetOutputCount() == channelCount)
        {
            channels = channelCount;
            return true;
        }
        DeleteInstance();
    }
    error = "the bundle has no effect type with " + std::to_string(channelCount) + " inputs and outputs that renders";
    return false;
}

void CTestHostSession::DeleteInstance()
{
    if (processID != 0)
    {
        host.Call(kSelectorDeleteProcess, typeID, processID);
        processID = 0;
        channels = 0;
        instance = CHostPlugInInstance();
    }
}

std::vector<SControlInfo> CTestHostSession::GetControls()
{
    return {};
}

bool CTestHostSession::SetControl(int, double, std::string& error)
{
    error = kNoInstances;
    return false;
}

std::vector<std::string> CTestHostSession::GetPresetNames()
{
    return {};
}

bool CTestHostSession::LoadPreset(int, std::string& error)
{
    error = kNoInstances;
    return false;
}

bool CTestHostSession::SendMidi(const std::vector<SMidiMessage>&, std::string& error)
{
    error = kNoInstances;
    return false;
}

bool CTestHostSession::Render(const float* const* inputs, float* const* outputs, int frames, std::string& error)
{
    if (channels == 0)
    {
        error = "no instance";
        return false;
    }
    // The port buffers are our own and never shorter than kMinimumPortBuffer: an instance of a
    // fixed block size renders its own length whatever the host asks, and must not run past the
    // caller's buffers. The inputs are copies, zero after the block, since a routine may write
    // into them. The buffers only grow.
    const size_t count = static_cast<size_t>(frames);
    const size_t length = std::max(count, kMinimumPortBuffer);
    const size_t ports = static_cast<size_t>(2 * channels);
    if (portBuffers.size() != ports || portBuffers[0].size() < length)
    {
        portBuffers.assign(ports, std::vector<float>(length));
        fallback.assign(length, 0.0f);
    }
    for (int channel = 0; channel < channels; ++channel)
    {
        std::vector<float>& input = portBuffers[static_cast<size_t>(channel)];
        std::copy(inputs[channel], inputs[channel] + frames, input.begin());
        std::fill(input.begin() + frames, input.end(), 0.0f);
        instance.SetPortBuffer(channel, input.data());
        instance.SetPortBuffer(channels + channel, portBuffers[static_cast<size_t>(channels + channel)].data());
    }
    instance.Render(frames, fallback.data());
    for (int channel = 0; channel < channels; ++channel)
    {
        const float* rendered = portBuffers[static_cast<size_t>(channels + channel)].data();
        // An instance that rendered nothing left its outputs on the fallback buffer.
        if (instance.GetPortBuffer(channels + channel) != rendered)
        {
            error = "the instance did not render the block";
            return false;
        }
        std::copy(rendered, rendered + frames, outputs[channel]);
    }
    return true;
}

bool CTestHostSession::GetStateChunk(std::vector<uint8_t>& chunk, std::string& error)
{
    if (channels == 0)
    {
        error = "no instance";
        return false;
    }
    int32_t size = 0;
    HostWord result = host.Call(kSelectorGetChunkSize, typeID, processID, kStateChunkID, &size);
    if (result != 0 || size <= kChunkHeaderSize || static_cast<size_t>(size) > kStateFileLimit)
    {
        error = "the instance announced no state chunk (code " + std::to_string(result) + ", size " + std::to_string(size) + ")";
        return false;
    }
    // The host's part of the header: the size, the id and the chunk's name; then the plug-in fills
    // it, never beyond the size it announced.
    std::vector<uint8_t> record(static_cast<size_t>(size), 0);
    SFicPlugInChunk header = {};
    header.fSize = size;
    header.fChunkID = kStateChunkID;
    header.fName[0] = static_cast<unsigned char>(sizeof kStateChunkName - 1);
    std::memcpy(header.fName + 1, kStateChunkName, sizeof kStateChunkName - 1);
    std::memcpy(record.data(), &header, static_cast<size_t>(kChunkHeaderSize));
    result = host.Call(kSelectorGetChunk, typeID, processID, kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(record.data()));
    int32_t filled = 0;
    std::memcpy(&filled, record.data(), sizeof filled);
    if (result != 0 || filled <= kChunkHeaderSize || filled > size)
    {
        error = "the instance did not fill its state chunk (code " + std::to_string(result) + ")";
        return false;
    }
    record.resize(static_cast<size_t>(filled));
    chunk.swap(record);
    return true;
}

bool CTestHostSession::SetStateChunk(const std::vector<uint8_t>& chunk, std::string& error)
{
    if (channels == 0)
    {
        error = "no instance";
        return false;
    }
    // A copy: the plug-in gets a record it may read but the caller's bytes stay as they were.
    std::vector<uint8_t> record = chunk;
    HostWord result = host.Call(kSelectorSetChunk, typeID, processID, kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(record.data()));
    if (result != 0)
    {
        error = "the instance refused the state (code " + std::to_string(result) + ")";
        return false;
    }
    return true;
}

std::vector<SControlInfo> CTestHostSession::GetOutputs()
{
    return {};
}

}  // namespace HostTool
}  // namespace Platform
