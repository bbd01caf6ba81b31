/*
 * Reads WAV, AIFF and FLAC and writes 32-bit float WAV through libsndfile, converting between
 * interleaved frames and the caller's planar buffers in a vector each object reuses. The reader's
 * Open checks the file and records its shape and the frames its header announces; Read then hands
 * out blocks until it returns 0. The writer goes Open, Write as often as needed, then Finish: it
 * writes into the COutputFile's work path, Finish commits that file, and Abandon or the destructor
 * discards it.
 */
#include "Platform/Host/Tool/AudioFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace Platform {
namespace HostTool {
namespace {

// The bytes of one sample of the subtype; 0 for a compressed one, whose length says nothing plain
// about its frames.
int SampleBytes(int format)
{
    // Only the subtype bits count; WAV | PCM_24, for example, gives 3.
    switch (format & SF_FORMAT_SUBMASK)
    {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// The frames that the header's sample data chunk announces. libsndfile counts only the frames the
// file holds, so a file cut short would read as a shorter whole one. Writers that stream without
// knowing the length leave the size 0 or all ones: those announce nothing.
int64_t AnnouncedFrames(SNDFILE* file, const SF_INFO& info)
{
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const bool aiff = major == SF_FORMAT_AIFF;
    const int64_t frameBytes = static_cast<int64_t>(SampleBytes(info.format)) * info.channels;
    SF_CHUNK_INFO chunk = {};
    std::strcpy(chunk.id, aiff ? "SSND" : "data");
    chunk.id_size = 4;
    // The sound chunk of an AIFF file starts with its offset and block size.
    const uint32_t skip = aiff ? 8 : 0;
    // FLAC is excluded by its major type because its subtype names a PCM width, so frameBytes is
    // nonzero, yet its frames are compressed.
    SF_CHUNK_ITERATOR* iterator = frameBytes > 0 && major != SF_FORMAT_FLAC ? sf_get_chunk_iterator(file, &chunk) : nullptr;
    // A missing chunk, a failed size query, a length with no sample data past the skip (0 among
    // them) or the all-ones marker falls back to the frames libsndfile counted.
    if (!iterator || sf_get_chunk_size(iterator, &chunk) != SF_ERR_NO_ERROR || chunk.datalen <= skip || chunk.datalen == 0xFFFFFFFFu)
    {
        return info.frames;
    }
    // For 16-bit stereo a 400000-byte data chunk announces 100000 frames, reported even when the
    // file holds 60000; the max never drops below what it holds.
    return std::max<int64_t>(info.frames, (chunk.datalen - skip) / frameBytes);
}

}  // namespace

CAudioFileReader::CAudioFileReader() : file(nullptr), channels(0), sampleRate(0), frames(0), announcedFrames(0)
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
    // Members change only after every check has passed, so a failed Open leaves no file open.
    file = opened;
    channels = info.channels;
    sampleRate = info.samplerate;
    frames = info.frames;
    announcedFrames = AnnouncedFrames(opened, info);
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
    // Resizing to a size already reached keeps the capacity, so equal blocks after the first
    // allocate nothing.
    interleaved.resize(static_cast<size_t>(count) * static_cast<size_t>(channels));
    sf_count_t read = sf_readf_float(file, interleaved.data(), count);
    // A short read without a library error is the end of the file: the fewer frames are returned,
    // and the next call gives 0.
    if (read < count && sf_error(file) != SF_ERR_NO_ERROR)
    {
        error = std::string("reading the input failed: ") + sf_strerror(file);
        return -1;
    }
    for (sf_count_t frame = 0; frame < read; ++frame)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            // Frame f of channel c sits at f * channels + c; in stereo, frame 3 of the right
            // channel is index 7.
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
    if (!output.Open(target, error))
    {
        return false;
    }
    SF_INFO info = {};
    info.samplerate = sampleRate;
    info.channels = channelCount;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* opened = sf_open(output.GetWorkPath().c_str(), SFM_WRITE, &info);
    if (!opened)
    {
        error = "cannot write " + target + ": " + sf_strerror(nullptr);
        output.Abandon();
        return false;
    }
    // Samples are written as they are, without clipping floats into [-1, 1].
    sf_command(opened, SFC_SET_CLIPPING, nullptr, SF_FALSE);
    file = opened;
    channels = channelCount;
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
    // A short write is a failure; the work file stays open for Abandon or the destructor to
    // discard.
    if (sf_writef_float(file, interleaved.data(), count) != count)
    {
        error = "writing " + output.GetPath() + " failed: " + sf_strerror(file);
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
    // Closing lets libsndfile finish the header; the handle is cleared before the result is
    // checked so that a later Abandon or Finish never closes it again.
    int closed = sf_close(file);
    file = nullptr;
    if (closed != 0)
    {
        error = "cannot write " + output.GetPath() + ": " + sf_error_number(closed);
        output.Abandon();
        return false;
    }
    // Only a clean close reaches Commit, which puts the work file in place at the target.
    return output.Commit(error);
}

void CAudioFileWriter::Abandon()
{
    if (file)
    {
        sf_close(file);
        file = nullptr;
    }
    output.Abandon();
}

}  // namespace HostTool
}  // namespace Platform
