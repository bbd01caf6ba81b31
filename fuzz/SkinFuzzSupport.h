#pragma once

// The files of one skin-format input: the fuzzer's bytes are split at each line "--8<--" into
// the main file and its neighbours part1.xml, part2.xml, ..., written beside it in a scratch
// folder of the process, so that INCLUDE and INCLUDE_ONCE reach files the fuzzer wrote too.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace QuarnFuzz {

inline const std::string& ScratchFolder()
{
    static const std::string folder = [] {
        char pattern[] = "/tmp/quarn-skin-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}

inline bool WriteFile(const std::string& path, const char* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

// Writes the main file as mainName and its neighbours; returns the main file's path, or an
// empty string when the folder cannot be written. Neighbours beyond the fourth are dropped, and
// those of an earlier input that this one lacks are emptied.
inline std::string WriteSkinFiles(const uint8_t* data, size_t size, const char* mainName)
{
    static const std::string separator = "\n--8<--\n";
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string& folder = ScratchFolder();
    size_t start = 0;
    for (int part = 0; part < 5; ++part)
    {
        size_t end = start <= input.size() ? input.find(separator, start) : std::string::npos;
        const size_t stop = end == std::string::npos ? input.size() : end;
        const std::string name = part == 0 ? std::string(mainName) : "part" + std::to_string(part) + ".xml";
        const char* text = start < stop ? input.data() + start : "";
        if (!WriteFile(folder + "/" + name, text, start < stop ? stop - start : 0))
            return std::string();
        start = end == std::string::npos ? input.size() + 1 : end + separator.size();
    }
    return folder + "/" + mainName;
}

}  // namespace QuarnFuzz
