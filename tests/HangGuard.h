#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace TestSupport {

// Ends the test program with a message when the scope it guards is not left within the time
// given: a call that regresses into waiting for ever (on a FIFO, a device) then fails the run
// instead of stalling it. The time is generous; it measures nothing.
class CHangGuard
{
public:
    explicit CHangGuard(std::string what, std::chrono::seconds limit = std::chrono::seconds(30))
        : what(std::move(what)), watcher([this, limit] {
              std::unique_lock<std::mutex> lock(mutex);
              if (!condition.wait_for(lock, limit, [this] { return left; }))
              {
                  std::fprintf(stderr, "%s: still waiting after %lld s\n", this->what.c_str(),
                               static_cast<long long>(limit.count()));
                  std::fflush(stderr);
                  std::abort();
              }
          })
    {}
    ~CHangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            left = true;
        }
        condition.notify_all();
        watcher.join();
    }
    CHangGuard(const CHangGuard&) = delete;
    CHangGuard& operator=(const CHangGuard&) = delete;

private:
    std::string what;
    std::mutex mutex;
    std::condition_variable condition;
    bool left = false;
    std::thread watcher;  // last: started once everything it reads is in place
};

}  // namespace TestSupport
