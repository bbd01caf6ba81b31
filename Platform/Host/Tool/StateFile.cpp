/*
 * Builds, checks, reads and writes state chunk records as raw little-endian bytes. CheckStateChunk
 * is the gate on both sides: a file is refused when its bytes fail it, and WriteStateFile abandons
 * the output before writing anything that fails it.
 */
#include "Platform/Host/Tool/StateFile.h"

#include <cstdio>
#include <cstring>

#include "Platform/Host/HostABI.h"
#include "Platform/Host/Tool/ToolFiles.h"

namespace Platform {
namespace HostTool {
namespace {

uint32_t ReadLittle32(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Low byte first: the bytes 57, 0, 0, 0 read as 57. The caller keeps offset + 3 within the
    // vector.
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

}  // namespace

bool CheckStateChunk(const std::vector<uint8_t>& chunk, std::string& error)
{
    const size_t header = static_cast<size_t>(kChunkHeaderSize);
    // At least the header and one byte for the text's NUL.
    if (chunk.size() < header + 1)
    {
        error = "the state is too short for a chunk (" + std::to_string(chunk.size()) + " bytes)";
        return false;
    }
    uint32_t size = ReadLittle32(chunk, 0);
    if (size != chunk.size())
    {
        error = "the state's size field (" + std::to_string(static_cast<int32_t>(size)) + ") does not match its " +
                std::to_string(chunk.size()) + " bytes";
        return false;
    }
    if (ReadLittle32(chunk, offsetof(SFicPlugInChunk, fChunkID)) != kStateChunkID)
    {
        error = "the state is not a \"dvrn\" chunk";
        return false;
    }
    // The last byte must be a NUL, and the first NUL after the header must be that byte, so the
    // text holds no NUL of its own.
    if (chunk.back() != 0 || std::memchr(chunk.data() + header, 0, chunk.size() - header) != &chunk.back())
    {
        error = "the state's text is not one NUL-terminated text";
        return false;
    }
    return true;
}

std::vector<uint8_t> MakeStateChunk(const std::string& text)
{
    // Zero-filled, so the header's other fields stay zero and the last byte is already the NUL; a
    // 100-byte text makes a chunk of the header size plus 101.
    std::vector<uint8_t> chunk(static_cast<size_t>(kChunkHeaderSize) + text.size() + 1, 0);
    uint32_t size = static_cast<uint32_t>(chunk.size());
    for (int byte = 0; byte < 4; ++byte)
    {
        chunk[static_cast<size_t>(byte)] = static_cast<uint8_t>(size >> (8 * byte));
        chunk[offsetof(SFicPlugInChunk, fChunkID) + static_cast<size_t>(byte)] = static_cast<uint8_t>(kStateChunkID >> (8 * byte));
    }
    std::memcpy(chunk.data() + kChunkHeaderSize, text.data(), text.size());
    return chunk;
}

bool ReadStateFile(const std::string& path, std::vector<uint8_t>& chunk, std::string& error)
{
    std::string content;
    if (!ReadSmallFile(path, kStateFileLimit, content, error))
    {
        return false;
    }
    std::vector<uint8_t> bytes(content.begin(), content.end());
    if (!CheckStateChunk(bytes, error))
    {
        error = path + " is damaged: " + error;
        return false;
    }
    // Swapped only on success, so a failed read leaves the caller's chunk untouched.
    chunk.swap(bytes);
    return true;
}

bool WriteStateFile(COutputFile& output, const std::vector<uint8_t>& chunk, std::string& error)
{
    if (!CheckStateChunk(chunk, error))
    {
        error = "the instance gave no usable state: " + error;
        output.Abandon();
        return false;
    }
    return WriteOutput(
        output,
        [&chunk](const std::string& temporary) {
            FILE* file = std::fopen(temporary.c_str(), "wb");
            if (!file)
            {
                return false;
            }
            bool written = std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
            // The file is closed even after a short write; both the write and the close must
            // succeed.
            return std::fclose(file) == 0 && written;
        },
        error);
}

}  // namespace HostTool
}  // namespace Platform
