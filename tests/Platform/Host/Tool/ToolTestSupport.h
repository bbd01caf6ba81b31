/*
 * Test support for the host tool: a scratch folder that deletes itself, libsndfile helpers that
 * turn planar float channels into audio files and back, and CFakeSession, a gain plug-in behind
 * IPlugInSession. Tests configure the session through its public switches before use, then read
 * back what it recorded. Its frame counter advances only in Render and stamps each control change
 * and MIDI event. Messages and log lines wait in pending queues until the Take methods empty them.
 */
#pragma once

// A small gain plug-in behind the tool's session interface, a scratch folder and audio file
// helpers for the tool's tests.

#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "Platform/Host/HostABI.h"
#include "Platform/Host/Tool/PlugInSession.h"
#include "Platform/Host/Tool/StateFile.h"

namespace ToolTest {

using namespace Platform::HostTool;

class CScratchFolder
{
public:
    CScratchFolder()
    {
        // mkdtemp rewrites the trailing XXXXXX of this array in place, so the array must be
        // writable; on failure path stays empty.
        char pattern[] = "/tmp/quarnhost-test-XXXXXX";
        path = mkdtemp(pattern) ? pattern : "";
    }
    ~CScratchFolder() { std::filesystem::remove_all(path); }
    // Joins a name onto the folder with a slash, so folder / "in.wav" gives path + "/in.wav".
    std::string operator/(const std::string& name) const { return path + "/" + name; }

    std::string path;
};

// Writes planar channels in the format (SF_FORMAT_WAV | SF_FORMAT_PCM_16 and so on).
inline bool WriteAudio(const std::string& path, int format, int rate, const std::vector<std::vector<float>>& channels)
{
    SF_INFO info = {};
    info.samplerate = rate;
    info.channels = static_cast<int>(channels.size());
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file)
    {
        return false;
    }
    // Every channel is assumed to hold as many samples as the first; an empty list writes no
    // frames.
    size_t frames = channels.empty() ? 0 : channels[0].size();
    std::vector<float> interleaved;
    // libsndfile takes frame-major data: for two channels L and R the buffer runs L0 R0 L1 R1.
    for (size_t frame = 0; frame < frames; ++frame)
    {
        for (const auto& channel : channels)
        {
            interleaved.push_back(channel[frame]);
        }
    }
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(frames));
    // Success is judged by whether the file closes cleanly.
    return sf_close(file) == 0;
}

// Reads a whole file as planar channels; the format in *format when asked.
inline std::vector<std::vector<float>> ReadAudio(const std::string& path, int* format = nullptr, int* rate = nullptr)
{
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file)
    {
        // On a failed open the result is empty and *format and *rate are left untouched.
        return {};
    }
    std::vector<float> interleaved(static_cast<size_t>(info.frames * info.channels));
    sf_readf_float(file, interleaved.data(), info.frames);
    sf_close(file);
    std::vector<std::vector<float>> channels(static_cast<size_t>(info.channels), std::vector<float>(static_cast<size_t>(info.frames)));
    for (size_t frame = 0; frame < static_cast<size_t>(info.frames); ++frame)
    {
        for (size_t channel = 0; channel < channels.size(); ++channel)
        {
            // De-interleaves: with two channels, frame 3 of channel 1 sits at index 3 * 2 + 1 = 7.
            channels[channel][frame] = interleaved[frame * channels.size() + channel];
        }
    }
    if (format)
    {
        *format = info.format;
    }
    if (rate)
    {
        *rate = info.samplerate;
    }
    return channels;
}

// A gain in dB with a mute switch; its output is the last block's peak. It writes zero for
// non-finite input (the real plug-in keeps its output finite too) and records what it was asked.
class CFakeSession : public IPlugInSession
{
public:
    bool Open(const std::string& bundle, double rate, int channelCount, std::string& error) override
    {
        bundlePath = bundle;
        sampleRate = rate;
        channels = channelCount;
        // The open log is queued before the failure check, so a failed open still yields its log
        // lines.
        pendingLog.insert(pendingLog.end(), openLog.begin(), openLog.end());
        if (failOpen)
        {
            error = "no such bundle";
            return false;
        }
        return true;
    }
    std::vector<SControlInfo> GetControls() override
    {
        char text[32];
        // A gain of 6 reads "+6.0 dB"; the sign is always printed.
        std::snprintf(text, sizeof text, "%+.1f dB", gain);
        return {SControlInfo{"Gain", gain, -40.0, 40.0, text}, SControlInfo{"Mute", mute, 0.0, 1.0, mute > 0.5 ? "On" : "Off"}};
    }
    bool SetControl(int index, double value, std::string&) override
    {
        (index == 0 ? gain : mute) = value;
        sets.push_back({frame, index, value});
        return true;
    }
    std::vector<std::string> GetPresetNames() override { return {"Flat", "Loud"}; }
    bool LoadPreset(int index, std::string&) override
    {
        // Preset 0 gives 0 dB and any other index gives 12 dB.
        gain = index == 0 ? 0.0 : 12.0;
        return true;
    }
    bool SendMidi(const std::vector<SMidiMessage>& messages, std::string&) override
    {
        for (const SMidiMessage& message : messages)
        {
            // Events are stamped with the rendered frame count plus their offset within the block.
            midi.push_back({frame + message.offset, message.status, message.data1, message.data2});
            // Controller 7 drives the gain over its whole range.
            if (message.data1 == 7)
            {
                gain = -40.0 + 80.0 * message.data2 / 127.0;
            }
        }
        return true;
    }
    bool Render(const float* const* inputs, float* const* outputs, int frames, std::string& error) override
    {
        // Once the frame count reaches failRenderAt, every later block is refused and neither
        // frames nor block sizes are recorded.
        if (failRenderAt >= 0 && frame >= failRenderAt)
        {
            error = "render refused";
            return false;
        }
        blockSizes.push_back(frames);
        // The gain turns from dB into a factor: 6 dB gives 10^(6/20), about 1.995.
        float factor = mute > 0.5 ? 0.0f : static_cast<float>(std::pow(10.0, gain / 20.0));
        // The loop runs over the channel count given to Open, so inputs and outputs must hold at
        // least that many channels.
        for (int channel = 0; channel < channels; ++channel)
        {
            for (int i = 0; i < frames; ++i)
            {
                float x = inputs[channel][i];
                outputs[channel][i] = std::isfinite(x) ? x * factor : 0.0f;
                // peak is never reset, so it holds the largest magnitude over all blocks rendered
                // so far.
                peak = std::max(peak, std::fabs(outputs[channel][i]));
            }
        }
        frame += frames;
        return true;
    }
    bool GetStateChunk(std::vector<uint8_t>& chunk, std::string&) override
    {
        chunk = MakeStateChunk("<Preset gain=\"" + std::to_string(gain) + "\" mute=\"" + std::to_string(mute) + "\"/>");
        return true;
    }
    bool SetStateChunk(const std::vector<uint8_t>& chunk, std::string& error) override
    {
        // Text is read from just past the header as a nul-terminated string.
        std::string text(reinterpret_cast<const char*>(chunk.data()) + kChunkHeaderSize);
        // Both numbers must parse for the state to be accepted.
        if (std::sscanf(text.c_str(), "<Preset gain=\"%lf\" mute=\"%lf\"/>", &gain, &mute) != 2)
        {
            error = "not a state of this plug-in";
            return false;
        }
        return true;
    }
    std::vector<SControlInfo> GetOutputs() override
    {
        // Clip turns on only once peak exceeds 1.0.
        return {SControlInfo{"Peak", peak, 0.0, 1.0, ""}, SControlInfo{"Clip", peak > 1.0f ? 1.0 : 0.0, 0.0, 1.0, peak > 1.0f ? "On" : "Off"}};
    }
    // A grey picture of 8 x 4 whose first pixel carries the gain in dB.
    bool GetEditorPicture(OpenGLDriver::CImage& picture, std::string& error) override
    {
        if (noEditor)
        {
            error = "the instance shows no editor";
            return false;
        }
        if (editorOutOfMemory)
            throw std::bad_alloc();
        picture.width = 8;
        picture.height = 4;
        // Four bytes per pixel, so 8 x 4 pixels take 128 bytes, each set to 128.
        picture.rgba.assign(8 * 4 * 4, 128);
        picture.rgba[0] = static_cast<uint8_t>(gain);
        // The editor's messages are queued again on every successful picture.
        pendingMessages.insert(pendingMessages.end(), editorMessages.begin(), editorMessages.end());
        return true;
    }
    std::vector<std::string> TakeMessages() override
    {
        std::vector<std::string> taken;
        // Swapping hands over the queue and leaves it empty, so each message is returned once.
        taken.swap(pendingMessages);
        return taken;
    }
    std::vector<std::string> TakeLoggedLines() override
    {
        std::vector<std::string> taken;
        taken.swap(pendingLog);
        return taken;
    }

    struct SSet
    {
        int64_t frame;
        int index;
        double value;
    };
    struct SMidi
    {
        int64_t frame;
        uint8_t status, data1, data2;
    };

    bool failOpen = false;
    bool noEditor = false;
    // The editor's picture runs out of memory (its windows drawn, its pixels).
    bool editorOutOfMemory = false;
    std::vector<std::string> editorMessages;  // what its editor shows each time it opens
    std::vector<std::string> pendingMessages;
    std::vector<std::string> openLog;  // what the plug-in logs as its instance is made
    std::vector<std::string> pendingLog;
    // A negative value never refuses a render.
    int64_t failRenderAt = -1;
    std::string bundlePath;
    double sampleRate = 0.0;
    int channels = 0;
    double gain = 0.0;
    double mute = 0.0;
    float peak = 0.0f;
    // The number of frames rendered so far; it stamps the entries in sets and midi.
    int64_t frame = 0;
    std::vector<int> blockSizes;
    std::vector<SSet> sets;
    std::vector<SMidi> midi;
};

}  // namespace ToolTest
