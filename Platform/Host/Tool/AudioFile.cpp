#include "Platform/Host/Tool/AudioFile.h"

#include <sndfile.h>

#include <cstdio>

#include "Platform/Host/Tool/ToolFiles.h"

namespace Platform {
namespace HostTool {

CAudioFileReader::CAudioFileReader() : file(nullptr), channels(0), sampleRate(0), frames(0)
{
}

CAudioFileReader::~CAudioFileReader()
{
    Close();
}

bool CAudioFileReader::Open(const std::string& path, std::string& error)
{
    Close();
    SF_INFO info = {};
    SNDFILE* opened = sf_open(path.c_str(), SFM_READ, &info);
    if (!opened)
    {
        error = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_AIFF && major != SF_FORMAT_FLAC)
    {
        sf_close(opened);
        error = path + ": unsupported format (WAV, AIFF or FLAC only)";
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0)
    {
        sf_close(opened);
        error = path + ": no channels or no sample rate";
        return false;
    }
    file = opened;
    channels = info.channels;
    sampleRate = info.samplerate;
    frames = info.frames;
    return true;
}

void CAudioFileReader::Close()
{
    if (file)
    {
        sf_close(file);
        file = nullptr;
    }
}

int CAudioFileReader::Read(float* const* channelBuffers, int count, std::string& error)
{
    if (!file || count <= 0)
    {
        return 0;
    }
    interleaved.resize(static_cast<size_t>(count) * static_cast<size_t>(channels));
    sf_count_t read = sf_readf_float(file, interleaved.data(), count);
    if (read < count && sf_error(file) != SF_ERR_NO_ERROR)
    {
        error = std::string("reading the input failed: ") + sf_strerror(file);
        return -1;
    }
    for (sf_count_t frame = 0; frame < read; ++frame)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            channelBuffers[channel][frame] = interleaved[static_cast<size_t>(frame) * channels + channel];
        }
    }
    return static_cast<int>(read);
}

CAudioFileWriter::CAudioFileWriter() : file(nullptr), channels(0)
{
}

CAudioFileWriter::~CAudioFileWriter()
{
    Abandon();
}

bool CAudioFileWriter::Open(const std::string& target, int sampleRate, int channelCount, std::string& error)
{
    Abandon();
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = channelCount;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    std::string temporary = PartialPath(target);
    SNDFILE* opened = sf_open(temporary.c_str(), SFM_WRITE, &info);
    if (!opened)
    {
        error = "cannot write " + temporary + ": " + sf_strerror(nullptr);
        return false;
    }
    // Samples are written as they are, without clipping floats into [-1, 1].
    sf_command(opened, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    file = opened;
    channels = channelCount;
    path = target;
    return true;
}

bool CAudioFileWriter::Write(const float* const* channelBuffers, int count, std::string& error)
{
    if (!file)
    {
        error = "the output is not open";
        return false;
    }
    interleaved.resize(static_cast<size_t>(count) * static_cast<size_t>(channels));
    for (int frame = 0; frame < count; ++frame)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            interleaved[static_cast<size_t>(frame) * channels + channel] = channelBuffers[channel][frame];
        }
    }
    if (sf_writef_float(file, interleaved.data(), count) != count)
    {
        error = "writing " + path + " failed: " + sf_strerror(file);
        return false;
    }
    return true;
}

bool CAudioFileWriter::Finish(std::string& error)
{
    if (!file)
    {
        error = "the output is not open";
        return false;
    }
    int closed = sf_close(file);
    file = nullptr;
    std::string temporary = PartialPath(path);
    if (closed != 0 || std::rename(temporary.c_str(), path.c_str()) != 0)
    {
        error = "cannot write " + path;
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void CAudioFileWriter::Abandon()
{
    if (file)
    {
        sf_close(file);
        file = nullptr;
        std::remove(PartialPath(path).c_str());
    }
}

}  // namespace HostTool
}  // namespace Platform
