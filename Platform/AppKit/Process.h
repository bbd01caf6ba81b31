#pragma once

// Starting helper programs. Always with an argument vector: no shell ever sees the arguments.

#include <functional>
#include <string>
#include <vector>

// Starts argv[0] (searched in PATH) with the arguments and waits for it: its exit status, or -1
// when it could not be started or did not exit normally.
int PlatformSpawnAndWait(const std::vector<std::string>& argv);

// Tests: every spawn goes to the recorder instead, which answers the exit status. An empty
// recorder restores real spawning.
typedef std::function<int(const std::vector<std::string>&)> PlatformSpawnRecorder;
void PlatformSetSpawnRecorder(PlatformSpawnRecorder recorder);
