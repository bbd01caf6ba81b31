#pragma once

// Audio files through libsndfile: WAV, AIFF and FLAC in, 32-bit float WAV out, block by block in
// planar channels.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/Host/Tool/ToolFiles.h"

typedef struct sf_private_tag SNDFILE;

namespace Platform {
namespace HostTool {

class CAudioFileReader
{
public:
    CAudioFileReader();
    ~CAudioFileReader();
    CAudioFileReader(const CAudioFileReader&) = delete;
    CAudioFileReader& operator=(const CAudioFileReader&) = delete;

    // False with a message for a missing or unreadable file, a format other than WAV, AIFF or
    // FLAC, or a file without channels or sample rate.
    bool Open(const std::string& path, std::string& error);
    void Close();

    int GetChannels() const { return channels; }
    int GetSampleRate() const { return sampleRate; }
    int64_t GetFrames() const { return frames; }
    // The frames that the file's header announces: more than it holds when the file was cut short.
    int64_t GetAnnouncedFrames() const { return announcedFrames; }

    // Reads up to `count` frames into the channel buffers (each at least `count` long); the frames
    // read, 0 at the end, -1 on a read error (with the message).
    int Read(float* const* channelBuffers, int count, std::string& error);

private:
    SNDFILE* file;
    int channels;
    int sampleRate;
    int64_t frames;
    int64_t announcedFrames;
    std::vector<float> interleaved;
};

class CAudioFileWriter
{
public:
    CAudioFileWriter();
    ~CAudioFileWriter();  // abandons an unfinished file
    CAudioFileWriter(const CAudioFileWriter&) = delete;
    CAudioFileWriter& operator=(const CAudioFileWriter&) = delete;

    // Writes to the output's file (see COutputFile): Finish puts it in place, so that a failed run
    // never leaves a half-written file at the path nor replaces what was there.
    bool Open(const std::string& path, int sampleRate, int channels, std::string& error);
    bool Write(const float* const* channelBuffers, int count, std::string& error);
    bool Finish(std::string& error);
    void Abandon();

private:
    SNDFILE* file;
    int channels;
    COutputFile output;
    std::vector<float> interleaved;
};

}  // namespace HostTool
}  // namespace Platform
