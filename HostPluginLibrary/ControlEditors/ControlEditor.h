#pragma once

#include "HostPluginLibrary/ControlEditors/ControlView.h"

// The visible widget of a control: it finds the control view of its control id when the tree is
// attached (creating a process control view for an id that no view has) and turns the mouse and
// keys into values; without a control view it edits a value of its own.
class CControlEditor : public CCustomView
{
    friend class CControlView;

public:
    ~CControlEditor() override;

    virtual int32_t GetDefaultValue() const;
    virtual void SetValue(int32_t value);
    // Redraws the value display now.
    virtual void Refresh() {}
    virtual Point GetHotSpot() const;

    void GetControlIndex(int32_t* out) const override;
    bool IsControlHighlighted() const override;
    void GetControlHighlight(int16_t* colour, int16_t* extra, char* text) const override;
    void Attach() override;
    void Detach() override;
    void Click(const EventRecord* event) override;
    void ReadDescription(CDescriptionReader& reader) override;

    int32_t GetNumSteps() const;
    int32_t GetValue() const;
    int32_t GetStepIndex() const;
    void SetStepIndex(int32_t step);
    int32_t StepValue(int32_t step) const;
    // CDAEError -7400 when another control view is bound and the new one is not null.
    void SetControlView(CControlView* view);
    CControlView* GetControlView() const { return controlView; }
    uint32_t GetControlID() const { return controlID; }
    void SetControlID(uint32_t id) { controlID = id; }
    CControlEditor* GetNextEditor() const { return nextEditor; }

protected:
    // Gives the host its time for one round of a press-and-hold loop: through the control view's
    // idle when there is one, else directly.
    void IdleRound();
    // The process behind a bound process control view, else null.
    CProcess* GetBoundProcess(int32_t* index) const;

private:
    uint32_t controlID = kNoID;
    CControlView* controlView = nullptr;
    int32_t ownValue = 0;
    CControlEditor* nextEditor = nullptr;
};
