#pragma once

// Where DebugStr and the other stand-ins report: standard error unless a test sets a sink.

#include <functional>

namespace Platform {

void Log(const char* message);
// Null returns to standard error.
void SetLogSink(std::function<void(const char*)> sink);

}  // namespace Platform
