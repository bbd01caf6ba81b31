#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace TestSupport {

// A FIFO made at a path with a writer that never ends while the object lives: it stands for a
// device that never ends (a reader that took it would read for ever), made in a test's own
// folder. The writer holds the FIFO open for reading too, so its open never waits and a full
// pipe only makes it pause.
class CEndlessFifo
{
public:
    explicit CEndlessFifo(const std::string& path)
    {
        made = mkfifo(path.c_str(), 0600) == 0;
        descriptor = made ? open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC) : -1;
        if (descriptor >= 0)
            writer = std::thread([this] {
                const char block[4096] = {'<'};
                while (!stop.load())
                {
                    if (write(descriptor, block, sizeof block) < 0)
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~CEndlessFifo()
    {
        stop.store(true);
        if (writer.joinable())
            writer.join();
        if (descriptor >= 0)
            close(descriptor);
    }
    CEndlessFifo(const CEndlessFifo&) = delete;
    CEndlessFifo& operator=(const CEndlessFifo&) = delete;

    bool IsWriting() const { return descriptor >= 0; }

private:
    bool made = false;
    int descriptor = -1;
    std::atomic<bool> stop{false};
    std::thread writer;
};

}  // namespace TestSupport
