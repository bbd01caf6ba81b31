/*
 * Keeps one capture flag and fires the begin or end event only when that flag actually flips, so
 * repeated begins or ends stay silent.
 */
#include "Quarn/DataModel/Capture.h"

namespace Quarn {
namespace Core {

CCapture::CCapture() : captured(false) {}

CCapture::~CCapture() {}

IEventProvider& CCapture::GetCaptureBeginEvent() const
{
    // The event members are mutable, so a const object can still hand out a writable event
    // provider.
    return captureBegin;
}

IEventProvider& CCapture::GetCaptureEndEvent() const
{
    return captureEnd;
}

bool CCapture::IsCaptured() const
{
    return captured;
}

void CCapture::BeginCapture()
{
    if (captured)
        return;
    captured = true;
    captureBegin.Notify();
}

void CCapture::EndCapture()
{
    if (!captured)
        return;
    captured = false;
    captureEnd.Notify();
}

}  // namespace Core
}  // namespace Quarn
