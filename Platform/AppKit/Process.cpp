/*
 * Runs a helper program through posix_spawnp, which searches PATH and passes the current
 * environment, and waits for its exit status. An installed recorder receives each request instead.
 * The recorder is swapped and called under one mutex.
 */
#include "Platform/AppKit/Process.h"

#include <cerrno>
#include <mutex>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {
std::mutex recorderLock;
PlatformSpawnRecorder& Recorder()
{
    static PlatformSpawnRecorder recorder;
    return recorder;
}
}  // namespace

void PlatformSetSpawnRecorder(PlatformSpawnRecorder recorder)
{
    std::lock_guard<std::mutex> guard(recorderLock);
    Recorder() = std::move(recorder);
}

int PlatformSpawnAndWait(const std::vector<std::string>& argv)
{
    // Empty requests fail before the recorder is consulted.
    if (argv.empty() || argv[0].empty())
        return -1;
    {
        std::lock_guard<std::mutex> guard(recorderLock);
        // The recorder runs with the lock held, so it must not call PlatformSetSpawnRecorder,
        // which would block on the same lock.
        if (Recorder())
            return Recorder()(argv);
    }
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
        return -1;
    int status = 0;
    // A wait interrupted by a signal is retried; any other failure answers -1.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    // A child ended by a signal answers -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
