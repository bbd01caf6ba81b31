/*
 * Feeds a signal read in blocks through a plug-in session and writes what it renders, measuring
 * both sides. Each block is cut at the frames of scheduled control changes. Before each part the
 * due controls are set and the MIDI events before its end are sent, then the part is rendered at
 * its place in the block. The control and MIDI cursors only move forward, so both lists must be
 * sorted.
 */
#include "Platform/Host/Tool/Renderer.h"

#include <cmath>

namespace Platform {
namespace HostTool {

bool Render(IPlugInSession& session, const SRenderJob& job, SRenderResult& result, std::string& error)
{
    if (job.channels < 1 || job.blockSize < 1 || job.sampleRate < 1 || !job.read || !job.write)
    {
        error = "nothing to render";
        return false;
    }
    const size_t channels = static_cast<size_t>(job.channels);
    std::vector<std::vector<float>> inputs(channels, std::vector<float>(static_cast<size_t>(job.blockSize)));
    // Same shape as the inputs: one buffer of blockSize samples per channel.
    std::vector<std::vector<float>> outputs = inputs;
    std::vector<float*> in(channels), out(channels);
    std::vector<const float*> inPart(channels), outPart(channels);
    std::vector<float*> outWrite(channels);
    for (size_t channel = 0; channel < channels; ++channel)
    {
        in[channel] = inputs[channel].data();
        out[channel] = outputs[channel].data();
    }
    // Reset first so that counts from an earlier run do not carry over.
    result = SRenderResult();
    result.input = CSignalStats(job.channels);
    result.output = CSignalStats(job.channels);

    size_t nextControl = 0, nextMidi = 0;
    std::vector<SMidiMessage> messages;
    int64_t start = 0;
    for (;;)
    {
        int frames = job.read(in.data(), job.blockSize, error);
        if (frames < 0)
        {
            return false;
        }
        if (frames == 0)
        {
            break;
        }
        result.input.Add(in.data(), frames);
        int done = 0;
        while (done < frames)
        {
            int64_t at = start + done;
            while (nextControl < job.controls.size() && job.controls[nextControl].frame <= at)
            {
                const SScheduledControl& control = job.controls[nextControl++];
                if (!session.SetControl(control.index, control.value, error))
                {
                    return false;
                }
            }
            // A part ends at the read block's end or at the next control inside it. With start
            // 1024, 512 frames and a control at 1200, the first part runs 176 frames to 1200, and
            // the next part sets the control and runs the remaining 336.
            int64_t end = start + frames;
            if (nextControl < job.controls.size() && job.controls[nextControl].frame < end)
            {
                end = job.controls[nextControl].frame;
            }
            int part = static_cast<int>(end - at);
            messages.clear();
            while (nextMidi < job.midi.size())
            {
                const SMidiCCEvent& event = job.midi[nextMidi];
                // Event times are in seconds: 0.5 s at 48000 Hz is frame 24000.
                int64_t frame = std::llround(event.time * job.sampleRate);
                if (frame >= end)
                {
                    break;
                }
                SMidiMessage message;
                // An event earlier than the part is sent at offset 0 rather than dropped.
                message.offset = static_cast<int>(std::max<int64_t>(frame - at, 0));
                message.status = event.Status();
                message.data1 = static_cast<uint8_t>(event.controller);
                message.data2 = static_cast<uint8_t>(event.value);
                messages.push_back(message);
                ++nextMidi;
            }
            if (!messages.empty() && !session.SendMidi(messages, error))
            {
                return false;
            }
            for (size_t channel = 0; channel < channels; ++channel)
            {
                inPart[channel] = in[channel] + done;
                outWrite[channel] = out[channel] + done;
            }
            if (!session.Render(inPart.data(), outWrite.data(), part, error))
            {
                return false;
            }
            // Counts rendered parts, so a block split by controls counts more than once.
            ++result.blocks;
            done += part;
        }
        for (size_t channel = 0; channel < channels; ++channel)
        {
            outPart[channel] = out[channel];
        }
        result.output.Add(outPart.data(), frames);
        if (!job.write(outPart.data(), frames, error))
        {
            return false;
        }
        start += frames;
        if (job.progress)
        {
            job.progress(start);
        }
    }
    // Controls and MIDI events at or past the last frame are never reached and are counted here.
    result.unusedControls = static_cast<int64_t>(job.controls.size() - nextControl);
    result.unusedMidi = static_cast<int64_t>(job.midi.size() - nextMidi);
    return true;
}

}  // namespace HostTool
}  // namespace Platform
