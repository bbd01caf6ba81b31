#pragma once

// The scripted input state behind EventAvail, GetKeys, Button, StillDown and GetMouse: tests set
// keys, the mouse and pending events, and may watch the queries as they happen.

#include <functional>
#include <vector>

#include "Platform/Carbon/Carbon.h"

namespace Platform {

void SetKeyDown(int keyCode, bool down);
void SetMouse(Point where);
// The button reads as down; with releaseAfter >= 0 StillDown answers true that many more times
// and then reports the release (press-and-hold loops end without a second thread).
void SetButton(bool down, int releaseAfter = -1);
// Presses the button and scripts the mouse for a press-and-hold loop: each StillDown answers true
// and moves the mouse to the next point; after the last point StillDown reports the release.
void ScriptMouse(const std::vector<Point>& path);
// Queues an event that EventAvail reports (it stays queued: EventAvail never removes events).
void PostEvent(const EventRecord& event);
// Forgets keys, button, mouse, events and the watcher.
void ResetInput();
// Called at the start of every EventAvail, on the caller's thread.
void SetEventAvailWatcher(std::function<void(EventMask)> watcher);

}  // namespace Platform
