#include "Platform/Host/Tool/TestHostSession.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "Platform/AppKit/Driver.h"
#include "Platform/Carbon/Log.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/TestHostEditor.h"
#include "Platform/Host/Tool/StateFile.h"
#include "Platform/Host/Tool/Summary.h"

namespace Platform {
namespace HostTool {
namespace {

// How long the editor runs before its picture is taken: several refreshes of its timers.
const double kEditorSettleSeconds = 0.25;

// The group's selectors the host calls.
const uint32_t kSelectorGetTypeIDs = 6;
const uint32_t kSelectorSetSampleRate = 7;
const uint32_t kSelectorGetNumControls = 40;
const uint32_t kSelectorGetControlNumSteps = 42;
const uint32_t kSelectorGetControlValue = 45;
const uint32_t kSelectorIsControlContinuous = 88;
const uint32_t kSelectorGetControlValueString = 90;
const uint32_t kSelectorEnableProcessType = 91;
const uint32_t kSelectorSetControlValue = 99;
const uint32_t kSelectorGetControlNameOfLength = 131;
// The real-time kind of process types, which the host enables before creating processes.
const int32_t kRealTimeTypes = 3;
const uint32_t kSelectorCreateProcess = 19;
const uint32_t kSelectorDeleteProcess = 20;
const uint32_t kSelectorCountTypes = 22;
const uint32_t kSelectorGetChunkSize = 65;
const uint32_t kSelectorGetChunk = 66;
const uint32_t kSelectorSetChunk = 67;

const size_t kMinimumPortBuffer = 4096;
// The engine's answer to whether it renders blocks of varying length.
const uint32_t kVariableBlockSizeGestalt = FourCharCode("vqta");
// What an instance without variable block sizes renders per call, whatever the host asks.
const int kFixedBlockLength = 32;
// Where the published custom data of an instance says whether it takes variable block sizes:
// after its three pointers (process, input and output connections) and three longs.
const size_t kVariableBlockSizeOffset = 3 * sizeof(void*) + 3 * sizeof(int32_t);
// Output controls are named with this prefix.
const char kOutputPrefix[] = "OUT:";

// The plug-in's answer when memory ran out, and how the tool says it.
const HostWord kPlugInOutOfMemory = -9006;
const HostWord kPlugInUnexpectedException = -7401;
std::string Answer(HostWord result)
{
    return (result == kPlugInOutOfMemory ? "memory ran out, code " : "code ") + std::to_string(result);
}

// Why a bundle's start-up was refused, as " (...)" after the refusal, from the code it last
// answered (0: none). Any exception but a host error comes back as -7401, memory running out
// among them: the code alone cannot say which, so the user is told what it covers. A failure of
// the host's own engine meanwhile reaches the bundle as a call's failure (no critical section,
// say), which it reports in its own terms: the engine, which counts its shortages from the
// start-up on, says why.
std::string Because(HostWord result)
{
    const bool engineShort = CHostEngine::Get().TakeOutOfMemoryCount() > 0;
    std::string answer = result == kPlugInUnexpectedException
                             ? "code -7401: its start-up ended in an exception, such as memory running out"
                             : result != 0 ? Answer(result) : "";
    if (engineShort && result != kPlugInOutOfMemory)
        answer += (answer.empty() ? "" : "; ") + std::string("memory ran out in the host's engine meanwhile");
    return answer.empty() ? answer : " (" + answer + ")";
}

const double kLongSpan = 4294967295.0;  // from the lowest long to the highest
const double kLongOffset = 2147483648.0;

int32_t ToLong(double whole)
{
    return whole >= 2147483647.0 ? INT32_MAX : whole <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(whole);
}

// The host's long value of a fraction of a control's range, and back.
int32_t FractionToLong(double fraction)
{
    return ToLong(std::floor(fraction * kLongSpan - kLongOffset + 0.5));
}

double LongToFraction(int32_t value)
{
    return (static_cast<double>(value) + kLongOffset) / kLongSpan;
}

}  // namespace

struct CTestHostSession::SLogged
{
    std::mutex lock;
    std::vector<std::string> lines;
};

CTestHostSession::CTestHostSession()
    : blockLimit(kFixedBlockLength), frameworksRegistered(false), typeID(0), processID(0), channels(0), midiClient(nullptr), midiEntry(0),
      modalRequestsSeen(AppKitDriver::ModalRequests().size()), logged(std::make_shared<SLogged>())
{
    std::shared_ptr<SLogged> into = logged;
    SetLogSink([into](const char* line) {
        std::lock_guard<std::mutex> guard(into->lock);
        into->lines.push_back(line);
    });
}

CTestHostSession::~CTestHostSession()
{
    DeleteInstance();
    host.Unload();
    if (frameworksRegistered)
    {
        UnregisterStandInFrameworks();
        CHostEngine::Get().ClearGestalt(kVariableBlockSizeGestalt);
    }
    SetLogSink(nullptr);
}

bool CTestHostSession::Open(const std::string& bundlePath, double sampleRate, int channelCount, std::string& error)
{
    if (channelCount < 1 || channelCount > 2)
    {
        error = "only mono and stereo instances are made";
        return false;
    }
    struct stat info;
    if (stat(bundlePath.c_str(), &info) != 0)
    {
        error = "no bundle at " + bundlePath;
        return false;
    }
    if (!frameworksRegistered)
    {
        RegisterStandInFrameworks();
        // The host takes blocks of any length, so that an instance renders exactly the frames it
        // is given: a fixed-length instance would render its own length, past a short block.
        CHostEngine::Get().SetGestalt(kVariableBlockSizeGestalt, 1);
        frameworksRegistered = true;
    }
    CHostEngine::Get().TakeOutOfMemoryCount();
    int32_t result = host.Load(bundlePath);
    if (result != 0)
    {
        error = "the bundle did not load" + Because(result);
        host.Unload();
        return false;
    }
    if (!CreateInstance(channelCount, error))
    {
        return false;
    }
    host.Call(kSelectorSetSampleRate, static_cast<int32_t>(std::lround(sampleRate)));
    const char* data = static_cast<const char*>(instance.GetCustomData());
    int32_t variable = 0;
    if (data)
    {
        std::memcpy(&variable, data + kVariableBlockSizeOffset, sizeof variable);
    }
    blockLimit = variable != 0 ? INT32_MAX : kFixedBlockLength;
    // A bundle without factory presets simply offers none.
    std::string ignored;
    LoadFactoryPresets(GetFactoryPresetsPath(bundlePath), presets, ignored);
    return true;
}

bool CTestHostSession::CreateInstance(int channelCount, std::string& error)
{
    // The last code the bundle refused a call with: what memory running out looks like to it.
    HostWord refusal = 0;
    if ((refusal = host.InstallHostCallback()) != 0)
    {
        error = "the bundle refused the host callback" + Because(refusal);
        return false;
    }
    host.Call(kSelectorEnableProcessType, kRealTimeTypes);
    int16_t types = 0;
    if ((refusal = host.Call(kSelectorCountTypes, &types)) != 0 || types < 1)
    {
        error = "the bundle has no effect types" + Because(refusal);
        return false;
    }
    // Groups differ in where they number their types from and in which of the two codes after
    // the manufacturer names the type: every candidate is tried.
    for (int16_t index = 0; index <= types; ++index)
    {
        uint32_t manufacturer = 0, codes[2] = {};
        if (const HostWord result = host.Call(kSelectorGetTypeIDs, index, &manufacturer, &codes[0], &codes[1]))
        {
            refusal = result;
            continue;
        }
        for (uint32_t type : codes)
        {
            const std::vector<CHostMIDIClient*> clientsBefore = CHostEngine::Get().GetMIDIClients();
            int32_t id = 0;
            if (type == 0)
            {
                continue;
            }
            if (const HostWord result = host.Call(kSelectorCreateProcess, type, &id))
            {
                refusal = result;
                continue;
            }
            if (id == 0)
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
                // The instance's MIDI client is the one its creation registered.
                for (CHostMIDIClient* client : CHostEngine::Get().GetMIDIClients())
                {
                    if (std::find(clientsBefore.begin(), clientsBefore.end(), client) == clientsBefore.end())
                    {
                        midiClient = client;
                    }
                }
                for (int32_t entry = 1; midiClient && entry < CHostMIDIClient::kInputEntries && midiEntry == 0; ++entry)
                {
                    const SHostMIDIInputNode* node = midiClient->GetInputNode(entry);
                    midiEntry = node && node->registered ? entry : 0;
                }
                return true;
            }
            DeleteInstance();
        }
    }
    error = "the bundle has no effect type with " + std::to_string(channelCount) + " inputs and outputs that renders" + Because(refusal);
    return false;
}

void CTestHostSession::DeleteInstance()
{
    if (processID != 0)
    {
        host.Call(kSelectorDeleteProcess, typeID, processID);
        processID = 0;
        channels = 0;
        midiClient = nullptr;
        midiEntry = 0;
        pendingMidi.clear();
        instance = CHostPlugInInstance();
    }
}

std::vector<CTestHostSession::SHostControl> CTestHostSession::ReadControls(bool outputs)
{
    std::vector<SHostControl> controls;
    int16_t count = 0;
    if (channels == 0 || host.Call(kSelectorGetNumControls, typeID, processID, &count) != 0)
    {
        return controls;
    }
    const size_t prefix = sizeof kOutputPrefix - 1;
    for (int32_t number = 1; number <= count; ++number)
    {
        unsigned char name[260] = {};
        int16_t length = 0;
        if (host.Call(kSelectorGetControlNameOfLength, typeID, processID, number, name, 31, FourCharCode("PcTL"), &length) != 0)
        {
            continue;
        }
        SHostControl control;
        control.number = number;
        control.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        bool output = control.name.compare(0, prefix, kOutputPrefix) == 0;
        if (output != outputs)
        {
            continue;
        }
        if (output)
        {
            control.name.erase(0, prefix);
        }
        int32_t continuous = 1, steps = 0;
        host.Call(kSelectorIsControlContinuous, typeID, processID, number, &continuous);
        host.Call(kSelectorGetControlNumSteps, typeID, processID, number, &steps);
        control.continuous = continuous != 0 || steps < 2;
        control.steps = steps;
        if (control.continuous)
        {
            // The range in the control's own units, read from the texts of its ends; a control whose
            // texts are not numbers is set as a fraction from 0 to 1.
            char low[64] = {}, high[64] = {};
            double minimum = 0.0, maximum = 0.0;
            host.Call(kSelectorGetControlValueString, typeID, processID, number, INT32_MIN, low, 31);
            host.Call(kSelectorGetControlValueString, typeID, processID, number, INT32_MAX, high, 31);
            int decimals = 0;
            if (ReadShownNumber(low, minimum, decimals) && ReadShownNumber(high, maximum, decimals) && minimum != maximum)
            {
                control.minimum = minimum;
                control.maximum = maximum;
            }
        }
        else
        {
            control.minimum = 0.0;
            control.maximum = steps - 1;
        }
        controls.push_back(control);
    }
    return controls;
}

SControlInfo CTestHostSession::Describe(const SHostControl& control)
{
    SControlInfo info;
    info.name = control.name;
    info.minimum = control.minimum;
    info.maximum = control.maximum;
    int32_t value = 0;
    host.Call(kSelectorGetControlValue, typeID, processID, control.number, &value);
    double fraction = LongToFraction(value);
    info.value = control.continuous ? control.minimum + (control.maximum - control.minimum) * fraction
                                    : std::floor(control.maximum * fraction + 0.5);
    char text[64] = {};
    host.Call(kSelectorGetControlValueString, typeID, processID, control.number, value, text, 31);
    info.text = text;
    return info;
}

std::vector<SControlInfo> CTestHostSession::GetControls()
{
    std::vector<SControlInfo> infos;
    for (const SHostControl& control : ReadControls(false))
    {
        infos.push_back(Describe(control));
    }
    return infos;
}

bool CTestHostSession::SetControl(int index, double value, std::string& error)
{
    std::vector<SHostControl> controls = ReadControls(false);
    if (index < 0 || static_cast<size_t>(index) >= controls.size())
    {
        error = "no control " + std::to_string(index + 1);
        return false;
    }
    const SHostControl& control = controls[static_cast<size_t>(index)];
    double span = control.maximum - control.minimum;
    double fraction = span != 0.0 ? (value - control.minimum) / span : 0.0;
    int32_t setting = FractionToLong(std::min(1.0, std::max(0.0, fraction)));
    if (!control.continuous)
    {
        // Steps sit at the truncated long of their fraction, as the plug-in's own steps do.
        double step = std::floor(std::min(control.maximum, std::max(0.0, value)) + 0.5);
        setting = ToLong(std::trunc((control.maximum > 0.0 ? step / control.maximum : 0.0) * kLongSpan - kLongOffset));
    }
    HostWord result = host.Call(kSelectorSetControlValue, typeID, processID, control.number, setting);
    if (result != 0)
    {
        error = "the instance refused the value (code " + std::to_string(result) + ")";
        return false;
    }
    return true;
}

std::vector<std::string> CTestHostSession::GetPresetNames()
{
    std::vector<std::string> names;
    for (const SFactoryPreset& preset : presets)
    {
        names.push_back(preset.name);
    }
    return names;
}

bool CTestHostSession::LoadPreset(int index, std::string& error)
{
    if (index < 0 || static_cast<size_t>(index) >= presets.size())
    {
        error = "no preset " + std::to_string(index + 1);
        return false;
    }
    // A factory preset is a whole state document: it reaches the instance as its state chunk,
    // under the header the instance's own chunk carries (the group checks its ids).
    std::vector<uint8_t> current;
    if (!GetStateChunk(current, error))
    {
        return false;
    }
    std::vector<uint8_t> chunk = MakeStateChunk(presets[static_cast<size_t>(index)].state);
    std::copy(current.begin() + 4, current.begin() + kChunkHeaderSize, chunk.begin() + 4);
    return SetStateChunk(chunk, error);
}

bool CTestHostSession::SendMidi(const std::vector<SMidiMessage>& messages, std::string& error)
{
    if (channels == 0)
    {
        error = "no instance";
        return false;
    }
    if (midiEntry == 0)
    {
        error = "the instance has no MIDI input";
        return false;
    }
    for (const SMidiMessage& message : messages)
    {
        auto at = std::upper_bound(pendingMidi.begin(), pendingMidi.end(), message,
                                   [](const SMidiMessage& a, const SMidiMessage& b) { return a.offset < b.offset; });
        pendingMidi.insert(at, message);
    }
    return true;
}

void CTestHostSession::DeliverMidi(int offset)
{
    std::vector<SHostMIDIEvent> events;
    size_t due = 0;
    for (; due < pendingMidi.size() && pendingMidi[due].offset <= offset; ++due)
    {
        const SMidiMessage& message = pendingMidi[due];
        SHostMIDIEvent event = {};
        event.bytes[4] = 3;  // the length of a Control Change
        event.bytes[8] = message.status;
        event.bytes[9] = message.data1;
        event.bytes[10] = message.data2;
        events.push_back(event);
    }
    pendingMidi.erase(pendingMidi.begin(), pendingMidi.begin() + static_cast<std::ptrdiff_t>(due));
    if (!events.empty() && midiClient)
    {
        midiClient->QueueInputEvents(midiEntry, events);
    }
}

bool CTestHostSession::Render(const float* const* inputs, float* const* outputs, int frames, std::string& error)
{
    if (channels == 0)
    {
        error = "no instance";
        return false;
    }
    const float* in[2] = {};
    float* out[2] = {};
    // The instance reads its MIDI at the start of a block: a block is split where a message is due.
    for (int done = 0; done < frames;)
    {
        DeliverMidi(done);
        int part = std::min(frames - done, blockLimit);
        if (!pendingMidi.empty() && pendingMidi.front().offset < done + part)
        {
            part = pendingMidi.front().offset - done;
        }
        for (int channel = 0; channel < channels && channel < 2; ++channel)
        {
            in[channel] = inputs[channel] + done;
            out[channel] = outputs[channel] + done;
        }
        if (!RenderPart(in, out, part, error))
        {
            return false;
        }
        done += part;
    }
    // Messages at or after the end go with the next block.
    for (SMidiMessage& message : pendingMidi)
    {
        message.offset = std::max(0, message.offset - frames);
    }
    return true;
}

bool CTestHostSession::RenderPart(const float* const* inputs, float* const* outputs, int frames, std::string& error)
{
    // The port buffers are our own and never shorter than kMinimumPortBuffer: an instance of a
    // fixed block size renders its own length whatever the host asks, and must not run past the
    // caller's buffers. The inputs are copies, zero after the block, since a routine may write
    // into them: only as far as the earlier blocks and renders reached needs clearing again. The
    // buffers only grow.
    const size_t count = static_cast<size_t>(frames);
    const size_t length = std::max(count, kMinimumPortBuffer);
    const size_t ports = static_cast<size_t>(2 * channels);
    if (portBuffers.size() != ports || portBuffers[0].size() < length)
    {
        portBuffers.assign(ports, std::vector<float>(length));
        fallback.assign(length, 0.0f);
        inputReach = 0;
    }
    for (int channel = 0; channel < channels; ++channel)
    {
        std::vector<float>& input = portBuffers[static_cast<size_t>(channel)];
        std::copy(inputs[channel], inputs[channel] + frames, input.begin());
        if (inputReach > count)
        {
            std::fill(input.begin() + frames, input.begin() + static_cast<std::ptrdiff_t>(inputReach), 0.0f);
        }
        instance.SetPortBuffer(channel, input.data());
        instance.SetPortBuffer(channels + channel, portBuffers[static_cast<size_t>(channels + channel)].data());
    }
    instance.Render(frames, fallback.data());
    // An instance of a fixed block length renders that length whatever the host asks.
    inputReach = std::min(portBuffers[0].size(), std::max(count, blockLimit == INT32_MAX
                                                                     ? count
                                                                     : std::max(count, static_cast<size_t>(blockLimit))));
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
        error = "the instance announced no state chunk (" + Answer(result) + ", size " + std::to_string(size) + ")";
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
        error = "the instance did not fill its state chunk (" + Answer(result) + ")";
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
        error = "the instance refused the state (" + Answer(result) + ")";
        return false;
    }
    return true;
}

std::vector<SControlInfo> CTestHostSession::GetOutputs()
{
    std::vector<SControlInfo> infos;
    for (const SHostControl& control : ReadControls(true))
    {
        infos.push_back(Describe(control));
    }
    return infos;
}

bool CTestHostSession::GetEditorPicture(OpenGLDriver::CImage& picture, std::string& error)
{
    if (processID == 0)
    {
        error = "no instance";
        return false;
    }
    CTestHostEditor editor(host, typeID, processID);
    if (!editor.Open())
    {
        error = "the instance shows no editor" +
                (editor.GetOpenAnswer() != 0 ? " (" + Answer(editor.GetOpenAnswer()) + ")" : std::string());
        return false;
    }
    // Its timers bring the last values of the outputs to the meters.
    CTestHostEditor::RunFor(kEditorSettleSeconds);
    editor.Fit();
    return editor.Capture(picture);
}

std::vector<std::string> CTestHostSession::TakeLoggedLines()
{
    std::vector<std::string> lines;
    std::lock_guard<std::mutex> guard(logged->lock);
    lines.swap(logged->lines);
    return lines;
}

std::vector<std::string> CTestHostSession::TakeMessages()
{
    // Without a responder the headless AppKit answers a box with its first button and cancels a
    // panel, as a user who cannot see them would; it records each.
    const std::vector<AppKitDriver::CModalRequest> requests = AppKitDriver::ModalRequests();
    if (requests.size() < modalRequestsSeen)
    {
        modalRequestsSeen = 0;  // the record was reset meanwhile
    }
    std::vector<std::string> messages;
    for (size_t index = modalRequestsSeen; index < requests.size(); ++index)
    {
        const AppKitDriver::CModalRequest& request = requests[index];
        if (request.kind == AppKitDriver::CModalRequest::eAlert)
        {
            messages.push_back(request.messageText.empty() ? request.informativeText
                                                           : request.messageText + ": " + request.informativeText);
        }
        else if (request.kind == AppKitDriver::CModalRequest::eOpenPanel || request.kind == AppKitDriver::CModalRequest::eSavePanel)
        {
            messages.push_back("a file chooser, \"" + request.messageText + "\", which was cancelled");
        }
    }
    modalRequestsSeen = requests.size();
    return messages;
}

}  // namespace HostTool
}  // namespace Platform
