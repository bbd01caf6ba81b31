/*
 * Tracks whether a capture this object began on its target is still open. Begin sets held and
 * begins the capture, the target's capture-end event clears held, and Release ends the capture
 * only while it is held, so a capture that someone else ended and restarted is left alone.
 */
#include "Quarn/DataModel/HeldCapture.h"

namespace Quarn {
namespace DataModel {

CHeldCapture::CHeldCapture(Core::ICapture* target)
    : target(nullptr), held(false), endListener(this, &CHeldCapture::OnCaptureEnd)
{
    SetTarget(target);
}

CHeldCapture::~CHeldCapture()
{
    SetTarget(nullptr);
}

void CHeldCapture::SetTarget(Core::ICapture* newTarget)
{
    if (newTarget == target)
        return;
    // held is dropped before switching, so a capture on the old target is never ended through this
    // object.
    held = false;
    if (target != nullptr)
        target->GetCaptureEndEvent().RemoveListener(&endListener);
    target = newTarget;
    if (target != nullptr)
        target->GetCaptureEndEvent().AddListener(&endListener);
}

void CHeldCapture::Begin()
{
    if (target == nullptr)
        return;
    held = true;
    target->BeginCapture();
}

void CHeldCapture::Release()
{
    if (!held)
        return;
    // held is cleared before EndCapture, so the end event that EndCapture triggers finds it
    // already false.
    held = false;
    if (target != nullptr)
        target->EndCapture();
}

}  // namespace DataModel
}  // namespace Quarn
