#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/DataModel/DisconnectAndPause.h"
#include "Quarn/DataModel/HeldCapture.h"

namespace Quarn {
namespace DataModel {

// Makes a target capture object follow a source: every value change of the source is carried
// to the target by Update, and while the source is captured the link keeps the target captured
// too, so that observers of the target (a host control's touch and release) see one gesture.
//
// SourceObject is a read-only capture object interface, TargetObject a writable one. The link
// never owns its ends; whoever owns both disconnects or destroys the link first. It starts
// disabled: nothing moves until SetEnabled(true).
//
// A capture the link began on its target is always ended by the link itself: when it is
// disabled, disconnected, destroyed or given another target, so that no target stays captured
// after its link let go of it. Once someone else has ended it, it is no longer the link's, and a
// capture begun there since is left alone.
template <class SourceObject, class TargetObject>
class TBaseCaptureObjectLink : public virtual Core::IEnable, public virtual IDisconnectAndPause
{
public:
    TBaseCaptureObjectLink(SourceObject* source, TargetObject* target)
        : triggerOnModification(false), source(nullptr), target(target), targetCapture(target),
          sourceValueListener(this, &TBaseCaptureObjectLink::OnSourceValueChangedCommand),
          sourceCaptureBeginListener(this, &TBaseCaptureObjectLink::OnSourceCaptureBeginCommand),
          sourceCaptureEndListener(this, &TBaseCaptureObjectLink::OnSourceCaptureEndCommand), enabled(false),
          paused(false), updating(false)
    {
        AttachSource(source);
    }

    ~TBaseCaptureObjectLink() override
    {
        SetSource(nullptr);
        Activate(false);
        EndTargetCapture();
    }

    TBaseCaptureObjectLink(const TBaseCaptureObjectLink&) = delete;
    TBaseCaptureObjectLink& operator=(const TBaseCaptureObjectLink&) = delete;

    bool IsEnabled() const override { return enabled; }
    Core::IEventProvider& GetEnabledChangedEvent() const override { return enabledChanged; }
    Core::IEventProvider& GetEnabledEvent() const { return enabledChanged; }

    void SetEnabled(bool on) override
    {
        if (on == enabled)
            return;
        Activate(on);
        enabledChanged.Notify();
    }

    // Pausing only makes the link deaf to its source (a capture it holds is kept); resuming an
    // enabled link deactivates and reactivates it, which brings the target up to date.
    void Pause(bool pause) override
    {
        if (pause == paused)
            return;
        paused = pause;
        if (!paused && enabled)
        {
            Activate(false);
            Activate(true);
        }
    }

    bool IsPaused() const { return paused; }

    // Ends a capture the link holds on its target before letting go of both ends.
    void Disconnect() override
    {
        EndTargetCapture();
        target = nullptr;
        targetCapture.SetTarget(nullptr);
        OnTargetChanged();
        SetSource(nullptr);
    }

    // Carries the source's value into the target.
    virtual void Update() = 0;

    // Rebinding passes through disabled and back, so the new source gets a fresh activation.
    void SetSource(SourceObject* newSource)
    {
        const bool wasEnabled = enabled;
        SetEnabled(false);
        DetachSource();
        AttachSource(newSource);
        OnSourceChanged();
        SetEnabled(wasEnabled);
    }

    // A capture held on the old target ends there and, while the source is still captured,
    // moves on to the new target.
    void SetTarget(TargetObject* newTarget)
    {
        bool moveCapture = false;
        if (targetCapture.IsHeld() && newTarget != target)
        {
            EndTargetCapture();
            moveCapture = true;
        }
        target = newTarget;
        targetCapture.SetTarget(newTarget);
        OnTargetChanged();
        if (moveCapture && source != nullptr && source->IsCaptured())
            OnSourceCaptureBegin();
        if (!triggerOnModification && target != nullptr)
            OnSourceValueChanged();
    }

    SourceObject* GetSource() const { return source; }
    TargetObject* GetTarget() const { return target; }
    // Whether the link has begun its target's capture and not yet ended it.
    bool IsTargetHeld() const { return targetCapture.IsHeld(); }

    // When set, the link transfers only when the source reports a value change: never on
    // enabling, resuming, binding a target or changing a mapping setting.
    bool triggerOnModification;

protected:
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnSourceChanged() {}
    virtual void OnTargetChanged() {}

    virtual void OnSourceCaptureBegin()
    {
        if (paused || !enabled || target == nullptr)
            return;
        targetCapture.Begin();
    }

    virtual void OnSourceValueChanged()
    {
        // A link never runs inside its own transfer: a loop of links that leads back to this
        // source ends here even where an object on the way notifies through another provider.
        if (paused || !enabled || updating)
            return;
        updating = true;
        Update();
        updating = false;
    }

    virtual void OnSourceCaptureEnd()
    {
        if (paused || !enabled || target == nullptr)
            return;
        targetCapture.Forget();
        target->EndCapture();
    }

    // Lets go of the target's capture on deactivation, paused or not; a link that carries the
    // capture until a running move ends overrides it.
    virtual void ReleaseTarget() { EndTargetCapture(); }

    // Ends the capture the link holds on its target, now.
    void EndTargetCapture() { targetCapture.Release(); }

    void Activate(bool on)
    {
        if (source == nullptr)
        {
            if (!on && targetCapture.IsHeld())
                ReleaseTarget();
            enabled = on;
            return;
        }
        if (!on)
        {
            if (targetCapture.IsHeld())
                ReleaseTarget();
            enabled = false;
            OnDeactivate();
            return;
        }
        if (enabled)
            return;
        enabled = true;
        if (source->IsCaptured())
            OnSourceCaptureBegin();
        OnActivate();
        if (!triggerOnModification)
            OnSourceValueChanged();
    }

    SourceObject* source;
    TargetObject* target;
    // The capture the link began on its target; it watches the target for its end.
    CHeldCapture targetCapture;

private:
    // The listeners reach the virtual handlers through these, so that a subclass's override runs.
    void OnSourceValueChangedCommand() { OnSourceValueChanged(); }
    void OnSourceCaptureBeginCommand() { OnSourceCaptureBegin(); }
    void OnSourceCaptureEndCommand() { OnSourceCaptureEnd(); }

    void AttachSource(SourceObject* newSource)
    {
        source = newSource;
        if (source == nullptr)
            return;
        source->GetValueChangedEvent().AddListener(&sourceValueListener);
        source->GetCaptureBeginEvent().AddListener(&sourceCaptureBeginListener);
        source->GetCaptureEndEvent().AddListener(&sourceCaptureEndListener);
    }

    void DetachSource()
    {
        if (source == nullptr)
            return;
        source->GetValueChangedEvent().RemoveListener(&sourceValueListener);
        source->GetCaptureBeginEvent().RemoveListener(&sourceCaptureBeginListener);
        source->GetCaptureEndEvent().RemoveListener(&sourceCaptureEndListener);
        source = nullptr;
    }

    Core::TCommand<TBaseCaptureObjectLink> sourceValueListener;
    Core::TCommand<TBaseCaptureObjectLink> sourceCaptureBeginListener;
    Core::TCommand<TBaseCaptureObjectLink> sourceCaptureEndListener;
    bool enabled;
    bool paused;
    bool updating;
    mutable Core::CEventProvider enabledChanged;
};

// A link that copies the source's value into the target unchanged; the target decides whether
// that is a change.
template <class SourceObject, class TargetObject>
class TCaptureObjectLink : public TBaseCaptureObjectLink<SourceObject, TargetObject>
{
public:
    TCaptureObjectLink(SourceObject* source, TargetObject* target)
        : TBaseCaptureObjectLink<SourceObject, TargetObject>(source, target)
    {}

    void Update() override
    {
        if (this->source != nullptr && this->target != nullptr)
            this->target->SetValue(this->source->GetValue());
    }
};

}  // namespace DataModel
}  // namespace Quarn
