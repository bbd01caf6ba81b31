#pragma once

// Where DebugStr and the other stand-ins report: standard error unless a test sets a sink.

#include <functional>

namespace Platform {

// Never throws: a line the sink cannot take goes to standard error.
void Log(const char* message) noexcept;
// Null returns to standard error.
void SetLogSink(std::function<void(const char*)> sink);

}  // namespace Platform
