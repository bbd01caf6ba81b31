#pragma once

#include "Quarn/DataModel/Capture.h"
#include "Quarn/Core/Command.h"

namespace Quarn {
namespace DataModel {

// A capture that a link began on one of its targets. It stays the link's own only until the
// target's capture ends, whoever ends it: a user may end it and begin a capture of their own,
// and a link letting go later must not end that one.
class CHeldCapture
{
public:
    explicit CHeldCapture(Core::ICapture* target = nullptr);
    // Stops watching the target; ends nothing.
    ~CHeldCapture();

    CHeldCapture(const CHeldCapture&) = delete;
    CHeldCapture& operator=(const CHeldCapture&) = delete;

    // Watches another target (the same one changes nothing). A capture held on the old one is
    // forgotten, not ended.
    void SetTarget(Core::ICapture* target);
    Core::ICapture* GetTarget() const { return target; }

    // Begins the target's capture and holds it until it ends.
    void Begin();
    // Ends the target's capture when the link holds it.
    void Release();
    // Forgets the capture without ending it.
    void Forget() { held = false; }
    bool IsHeld() const { return held; }

private:
    void OnCaptureEnd() { held = false; }

    Core::ICapture* target;
    bool held;
    Core::TCommand<CHeldCapture> endListener;
};

}  // namespace DataModel
}  // namespace Quarn
