#pragma once

#include <list>
#include <memory>

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/DisconnectAndPause.h"
#include "Quarn/DataModel/HeldCapture.h"

namespace Quarn {
namespace DataModel {

// Combines any number of sources into one value and writes it into any number of targets. A
// target may also be a source: the busy flag makes the link ignore the value changes its own
// update causes, and two guards do the same for captures.
//
// Capturing a source captures every other target; ending a source's capture ends every other
// captured target. Captures the link began, and that are still its own, are ended by the link
// when it is disabled, disconnected or destroyed, so that no target stays captured after the
// link let go, and no capture someone else began since is cut short.
template <class SourceObject, class TargetObject>
class TMultipleCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    typedef Core::TArgCommandWrapper<Core::TArgCommand<TMultipleCaptureObjectLink, SourceObject*>> CListener;

    // One source with the listeners the link put on its events.
    struct CItem
    {
        SourceObject* source;
        std::unique_ptr<CListener> captureBegin;
        std::unique_ptr<CListener> captureEnd;
        std::unique_ptr<CListener> valueChanged;
    };

    TMultipleCaptureObjectLink()
        : triggerOnModification(false), enabled(false), paused(false), busy(false), captureBeginGuard(false),
          captureEndGuard(false)
    {}

    ~TMultipleCaptureObjectLink() override
    {
        SetEnabled(false);
        RemoveSources();
        targets.clear();
    }

    TMultipleCaptureObjectLink(const TMultipleCaptureObjectLink&) = delete;
    TMultipleCaptureObjectLink& operator=(const TMultipleCaptureObjectLink&) = delete;

    bool IsEnabled() const override { return enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return enabledChanged; }
    Core::IEventProvider& GetEnabledEvent() const { return enabledChanged; }

    void SetEnabled(bool on) override
    {
        if (on == enabled)
            return;
        if (!on)
        {
            ReleaseTargets();
            enabled = false;
        }
        else
        {
            enabled = true;
            if (!paused && IsAnySourceCaptured())
                BeginTargetCaptures(nullptr);
            if (!paused && !triggerOnModification)
                RunUpdate(nullptr);
        }
        enabledChanged.Notify();
    }

    void Pause(bool pause) override
    {
        if (pause == paused)
            return;
        paused = pause;
        if (!paused && enabled)
        {
            SetEnabled(false);
            SetEnabled(true);
        }
    }

    bool IsPaused() const { return paused; }

    void Disconnect() override
    {
        ReleaseTargets();
        targets.clear();
        RemoveSources();
    }

    // Combines the sources and writes the targets; changed is the source that triggered the
    // update, null for a full refresh.
    virtual void Update(SourceObject* changed) = 0;

    // A null source is ignored.
    void AddSource(SourceObject* source)
    {
        if (source == nullptr)
            return;
        sources.push_back(CItem());
        CItem& item = sources.back();
        item.source = source;
        item.captureBegin.reset(new CListener(this, &TMultipleCaptureObjectLink::OnSourceCaptureBegin, source));
        item.captureEnd.reset(new CListener(this, &TMultipleCaptureObjectLink::OnSourceCaptureEnd, source));
        item.valueChanged.reset(new CListener(this, &TMultipleCaptureObjectLink::OnSourceValueChanged, source));
        source->GetCaptureBeginEvent().AddListener(item.captureBegin.get());
        source->GetCaptureEndEvent().AddListener(item.captureEnd.get());
        source->GetValueChangedEvent().AddListener(item.valueChanged.get());
        OnSourceAdded();
        if (enabled && !paused && !triggerOnModification)
            RunUpdate(source);
    }

    // A null target is ignored.
    void AddTarget(TargetObject* target)
    {
        if (target == nullptr)
            return;
        targets.emplace_back(target);
        if (enabled && !paused && !triggerOnModification)
            RunUpdate(nullptr);
    }

    int GetSourcesCount() const { return static_cast<int>(sources.size()); }
    int GetTargetsCount() const { return static_cast<int>(targets.size()); }

    // Set by the skin model builder from trigger_condition="modify".
    bool triggerOnModification;

protected:
    struct CTarget
    {
        explicit CTarget(TargetObject* target) : target(target), capture(target) {}

        TargetObject* target;
        CHeldCapture capture;  // a capture of this target that the link began
    };

    virtual void OnSourceAdded() {}
    virtual void OnSourcesRemoved() {}

    static bool IsSame(const TargetObject* target, const SourceObject* source)
    {
        return source != nullptr && static_cast<const SourceObject*>(target) == source;
    }

    // Runs an update unless one is running: the busy flag keeps feedback from targets that are
    // also sources out.
    void RunUpdate(SourceObject* changed)
    {
        if (busy)
            return;
        busy = true;
        Update(changed);
        busy = false;
    }

    std::list<CItem> sources;
    std::list<CTarget> targets;

private:
    void OnSourceValueChanged(SourceObject* source)
    {
        if (paused || !enabled)
            return;
        RunUpdate(source);
    }

    void OnSourceCaptureBegin(SourceObject* source)
    {
        if (paused || !enabled || captureBeginGuard)
            return;
        BeginTargetCaptures(source);
    }

    void OnSourceCaptureEnd(SourceObject* source)
    {
        if (paused || !enabled || captureEndGuard)
            return;
        captureEndGuard = true;
        for (CTarget& target : targets)
        {
            if (IsSame(target.target, source) || !target.target->IsCaptured())
                continue;
            target.target->EndCapture();
        }
        captureEndGuard = false;
    }

    void BeginTargetCaptures(SourceObject* except)
    {
        captureBeginGuard = true;
        for (CTarget& target : targets)
        {
            if (IsSame(target.target, except) || target.target->IsCaptured())
                continue;
            target.capture.Begin();
        }
        captureBeginGuard = false;
    }

    // Ends the captures the link began and that are still its own.
    void ReleaseTargets()
    {
        captureEndGuard = true;
        for (CTarget& target : targets)
            target.capture.Release();
        captureEndGuard = false;
    }

    bool IsAnySourceCaptured() const
    {
        for (const CItem& item : sources)
            if (item.source->IsCaptured())
                return true;
        return false;
    }

    void RemoveSources()
    {
        for (CItem& item : sources)
        {
            Core::ICommand* begin = item.captureBegin.get();
            Core::ICommand* end = item.captureEnd.get();
            Core::ICommand* changed = item.valueChanged.get();
            item.source->GetCaptureBeginEvent().RemoveListener(begin);
            item.source->GetCaptureEndEvent().RemoveListener(end);
            item.source->GetValueChangedEvent().RemoveListener(changed);
        }
        sources.clear();
        OnSourcesRemoved();
    }

    bool enabled;
    bool paused;
    bool busy;
    bool captureBeginGuard;
    bool captureEndGuard;
    mutable Core::CEventProvider enabledChanged;
};

}  // namespace DataModel
}  // namespace Quarn
