#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace TestSupport {

// A fresh folder under /tmp named "<prefix>-XXXXXX", removed with everything in it when the
// process exits. For folders a whole test program or fixture points the environment at (the
// user's configuration folder): they must outlive the tests that use them, yet every run
// leaving its folders behind fills the disk of a machine that runs the tests often. Returns ""
// when no folder could be made.
inline std::string MakeScratchFolderRemovedAtExit(const std::string& prefix)
{
    static std::mutex mutex;
    static std::vector<std::string>* folders = nullptr;
    static pid_t owner = 0;
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(&pattern[0]) == nullptr)
        return std::string();
    std::lock_guard<std::mutex> lock(mutex);
    if (folders == nullptr)
    {
        // Never freed: the exit handler is the last to read it.
        folders = new std::vector<std::string>;
        owner = getpid();
        std::atexit([] {
            // A forked child leaving through exit() (a death test) leaves its parent's folders.
            if (getpid() != owner)
                return;
            std::lock_guard<std::mutex> atExit(mutex);
            for (const std::string& folder : *folders)
            {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
            folders->clear();
        });
    }
    folders->push_back(pattern);
    return pattern;
}

// Points the user's configuration folder (global settings, stored skins) at a scratch folder
// removed at exit, so that no test reads or writes the user's own.
inline void UseScratchConfigurationFolder(const std::string& prefix)
{
    const std::string folder = MakeScratchFolderRemovedAtExit(prefix);
    setenv("XDG_CONFIG_HOME", folder.empty() ? "/tmp" : folder.c_str(), 1);
}

}  // namespace TestSupport
