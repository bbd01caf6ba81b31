/*
 * Logs each distinct message once per process: a mutex-guarded static set records the messages met
 * so far, and the log call runs after the lock is released.
 */
#include "Quarn/Audio/Plugin/ReportOnce.h"

#include <mutex>
#include <set>

#include "Platform/Carbon/Log.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

void ReportOnce(const std::string& message)
{
    static std::mutex lock;
    static std::set<std::string> reported;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (!reported.insert(message).second)
            return;
    }
    Platform::Log(message.c_str());
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
