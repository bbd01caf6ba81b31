#pragma once

// State files: the instance's "dvrn" state chunk record exactly as the plug-in fills it (the
// 56-byte header with the total size at byte 0 and the id at byte 20, then the XML text and its
// NUL), little-endian as the host keeps it.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {
namespace HostTool {

const uint32_t kStateChunkID = 0x6476726E;  // "dvrn"
const char kStateChunkName[] = "Druvan Audio Plugin State";
// Far above any real state; a larger file is refused before it is read whole.
const size_t kStateFileLimit = 64 * 1024 * 1024;

// Whether the bytes are a whole state chunk: total size equal to the byte count and at least 57,
// id "dvrn", the text ending in its NUL. False with the reason.
bool CheckStateChunk(const std::vector<uint8_t>& chunk, std::string& error);

// The chunk record of a state text: the header with the total size and the id, the text, its NUL.
std::vector<uint8_t> MakeStateChunk(const std::string& text);

class COutputFile;

bool ReadStateFile(const std::string& path, std::vector<uint8_t>& chunk, std::string& error);
// Checks the chunk, then writes it to the output (abandoned when the chunk is unusable), so that
// a failure never leaves a damaged file at the path.
bool WriteStateFile(COutputFile& output, const std::vector<uint8_t>& chunk, std::string& error);

}  // namespace HostTool
}  // namespace Platform
