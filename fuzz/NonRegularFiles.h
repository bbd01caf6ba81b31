#pragma once

// Files that are no regular files, made beside the skin targets' inputs for the seeds to name:
// FIFOs that would keep a reader waiting for ever, and a folder.
#include <sys/stat.h>

#include <string>

namespace QuarnFuzz {

inline void MakeNonRegularFiles(const std::string& folder)
{
    for (const char* name : {"fifo.xml", "fifo.png", "fifo.jpg", "fifo.ttf"})
        mkfifo((folder + "/" + name).c_str(), 0600);
    mkdir((folder + "/folder.xml").c_str(), 0700);
}

}  // namespace QuarnFuzz
