#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/DataModel/BaseCaptureObjectLink.h"
#include "Quarn/System/PreciseCPUWatch.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace System {
class IClock;
}

namespace DataModel {

// A link that glides its target to the source's value over a duration instead of copying it:
// every source change starts a move from where the target stands, stepped by a timer that runs
// for the link's whole life. A move in progress always runs to its end, whatever the enabled
// and paused flags say; they only gate the start of moves.
//
// The source's capture end is carried to the target when the running move completes, so the
// glide belongs to the same gesture. With no move to wait for, it is carried at once.
template <class SourceObject, class TargetObject>
class TCaptureObjectTimeLink : public TBaseCaptureObjectLink<SourceObject, TargetObject>,
                               public virtual Core::IRefreshTime
{
    typedef TBaseCaptureObjectLink<SourceObject, TargetObject> Base;

public:
    // A null clock means the system clock. Without a timer provider every move completes at once.
    TCaptureObjectTimeLink(System::ITimerProvider* timer, SourceObject* source, TargetObject* target,
                           const System::IClock* clock = nullptr)
        : Base(source, target), stepping(false), watch(clock), moving(false), pendingCaptureEnd(false), timer(timer),
          duration(250.0), refreshTime(50), tickCommand(this, &TCaptureObjectTimeLink::Tick)
    {
        if (timer != nullptr)
        {
            Core::ICommand* command = &tickCommand;
            timer->StopTimer(command, false);
            timer->StartTimer(refreshTime, &tickCommand);
        }
    }

    ~TCaptureObjectTimeLink() override
    {
        if (timer != nullptr)
        {
            Core::ICommand* command = &tickCommand;
            timer->StopTimer(command, false);
        }
        moving = false;
        pendingCaptureEnd = false;
        this->EndTargetCapture();
    }

    // Starts a move; with no duration (or no timer) the move completes at once.
    void Update() override
    {
        watch.Start();
        moving = BeginMove();
        if (!moving)
        {
            FinishPendingCapture();
            return;
        }
        if (duration > 0.0 && timer != nullptr)
            return;
        RunStep(1.0);
    }

    // Periods below 1 ms are taken as 1 ms.
    void SetRefreshTime(int ms) override
    {
        if (ms < 1)
            ms = 1;
        if (ms == refreshTime)
            return;
        refreshTime = ms;
        if (timer != nullptr)
        {
            Core::ICommand* command = &tickCommand;
            timer->StopTimer(command, false);
            timer->StartTimer(refreshTime, &tickCommand);
        }
    }

    int GetRefreshTime() const override { return refreshTime; }

    // A move in progress uses the new duration from its next tick.
    virtual void SetDuration(int ms)
    {
        if (static_cast<double>(ms) != duration)
            duration = static_cast<double>(ms);
    }

    int GetDuration() const { return static_cast<int>(duration); }
    bool IsMoving() const { return moving; }

    // Set while a step writes the target, so that an owner that also listens to the target can
    // tell the link's own writes from others.
    bool stepping;

protected:
    // Prepares a move; false when there is nothing to move.
    virtual bool BeginMove() = 0;
    // Writes the target at fraction (0 to 1) of the move; false ends the move early.
    virtual bool StepMove(double fraction) = 0;

    // Only a begin the link takes on cancels a pending end: a disabled or paused link ignores
    // the begin, and still owes the release of the capture it holds when its move ends.
    void OnSourceCaptureBegin() override
    {
        if (this->IsPaused() || !this->IsEnabled() || this->target == nullptr)
            return;
        Base::OnSourceCaptureBegin();
        pendingCaptureEnd = false;
    }

    void OnSourceCaptureEnd() override
    {
        pendingCaptureEnd = true;
        // Nothing to wait for: a capture kept until some later move would outlive the gesture.
        if (!moving && !this->IsPaused())
            FinishPendingCapture();
    }

    // A deactivated link still lets a running move end the capture; otherwise it ends now.
    void ReleaseTarget() override
    {
        if (moving)
            pendingCaptureEnd = true;
        else
            Base::ReleaseTarget();
    }

    // A move belongs to the target it started on.
    void OnTargetChanged() override
    {
        moving = false;
        pendingCaptureEnd = false;
    }

    void Tick()
    {
        if (!moving)
            return;
        const double elapsedMs = static_cast<double>(watch.GetElapsedTicks()) * watch.GetNumer() /
                                 (static_cast<double>(watch.GetDenom()) * 1000000.0);
        double fraction = 1.0;
        if (duration > 0.0)
        {
            fraction = elapsedMs / duration;
            if (fraction > 1.0)
                fraction = 1.0;
        }
        if (fraction < 0.0)
            fraction = 0.0;
        RunStep(fraction);
    }

private:
    void RunStep(double fraction)
    {
        stepping = true;
        const bool continuing = StepMove(fraction);
        stepping = false;
        if (fraction == 1.0 || !continuing)
        {
            moving = false;
            FinishPendingCapture();
        }
    }

    void FinishPendingCapture()
    {
        if (!pendingCaptureEnd)
            return;
        pendingCaptureEnd = false;
        this->EndTargetCapture();
    }

    System::CPreciseCPUWatch watch;
    bool moving;
    bool pendingCaptureEnd;
    System::ITimerProvider* timer;
    double duration;
    int refreshTime;
    Core::TCommand<TCaptureObjectTimeLink> tickCommand;
};

}  // namespace DataModel
}  // namespace Quarn
