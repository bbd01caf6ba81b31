#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Core/Command.h"

namespace PluginTests {

// A fresh folder below the test run's own temporary folder.
std::string MakeTemporaryFolder();

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

// Paths whose data folder and per-user folder the test chooses.
class CTestPaths : public Quarn::Audio::Plugin::CAudioPluginFilePathsBase
{
public:
    CTestPaths(const std::string& dataFolder, const std::string& userFolder)
        : CAudioPluginFilePathsBase(dataFolder.c_str(), userFolder.c_str())
    {}
};

// Counts its runs and records them in a shared log under a name.
class CCountingCommand : public Quarn::Core::ICommand
{
public:
    explicit CCountingCommand(std::string* log = nullptr, const char* name = "") : log(log), name(name) {}
    void Execute() override
    {
        ++count;
        if (log != nullptr)
            *log += name;
    }
    int count = 0;

private:
    std::string* log;
    const char* name;
};

}  // namespace PluginTests
