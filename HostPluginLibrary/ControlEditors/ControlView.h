#pragma once

#include <string>

#include "HostPluginLibrary/Views/CustomView.h"

class CControlEditor;
class CItemListView;

// The invisible model of one control that any number of editors show: value over the full long
// range, steps, default, name, value texts and the host's highlight.
class CControlView : public CCustomView
{
public:
    ~CControlView() override;

    virtual int32_t GetNumSteps() const { return steps; }
    virtual int32_t GetDefaultValue() const { return defaultValue; }
    virtual int32_t GetValue() const { return value; }
    virtual void SetValue(int32_t newValue) { value = newValue; }
    virtual void GetName(unsigned char* out) const;
    // The decimal text of the value's upper 16 bits.
    virtual void GetValueText(int32_t forValue, unsigned char* out, int32_t maxLength) const;
    virtual int32_t ValueFromText(int32_t* out, const char* text);
    virtual void AcceptsCharacter(int16_t character, bool* ok) const;
    void SetControlHighlight(bool on) override;
    void SetControlHighlightInfo(int16_t colour, int16_t extra, const char* text) override;

    bool IsControlHighlighted() const override { return highlightOn; }
    void GetControlHighlight(int16_t* colour, int16_t* extra, char* text) const override;
    void ReadDescription(CDescriptionReader& reader) override;
    void RefreshEditors() override;

    void AttachEditor(CControlEditor* editor);
    void DetachEditor(CControlEditor* editor);
    CControlEditor* GetFirstEditor() const { return editors; }

    // The long of a step of n steps, and back (an odd n has its middle step at exactly 0).
    static int32_t StepToValue(int32_t step, int32_t numSteps);
    static int32_t ValueToStep(int32_t value, int32_t numSteps);

protected:
    void SetSteps(int32_t newSteps) { steps = newSteps; }

private:
    CControlEditor* editors = nullptr;
    int32_t steps = 1;
    int32_t value = INT32_MIN;
    int32_t defaultValue = 0;
    std::string name;  // up to 63 characters
    bool highlightOn = false;
    int16_t highlightColour = 0;
    int16_t highlightExtra = 0;
    std::string highlightText;  // up to 255 characters
};

// A control view that answers from the process's control of its id while bound.
class CProcessControlView : public CControlView
{
public:
    int32_t GetNumSteps() const override;
    int32_t GetDefaultValue() const override;
    int32_t GetValue() const override;
    void SetValue(int32_t newValue) override;
    void GetValueText(int32_t forValue, unsigned char* out, int32_t maxLength) const override;
    int32_t ValueFromText(int32_t* out, const char* text) override;
    void AcceptsCharacter(int16_t character, bool* ok) const override;
    bool IsProcessControl() const override { return true; }
    void GetControlIndex(int32_t* out) const override;
    void Idle(int32_t value) override;
    void Bind(CProcess* process, int32_t index, bool refresh) override;

    CProcess* GetProcess() const { return process; }
    int32_t GetIndex() const { return index; }

private:
    CProcess* process = nullptr;
    int32_t index = 0;
};

// A control view that scrolls an item list along one axis (1 horizontal, 2 vertical): one step
// per page, the lowest value at the content's start.
class CScrollControlView : public CControlView
{
public:
    int32_t GetNumSteps() const override { return pageCount; }
    void SetValue(int32_t newValue) override;
    // A scroll control view binds to an item list, not to a process.
    using CControlView::Bind;
    void Bind(CItemListView* target, int16_t axis);

private:
    // Lengths along the axis: the target's, its content's, and the target's offset into it.
    bool Measure(int32_t* targetLength, int32_t* contentLength, int32_t* offset) const;

    CItemListView* target = nullptr;
    int16_t axis = 0;
    int32_t pageCount = 1;
};
