#pragma once

#include "HostPluginLibrary/ControlEditors/ControlEditor.h"

class CStaticTextView;

// Typing a value: the editor takes the keyboard focus; Enter, Tab and Return accept what was
// typed, Escape and clicks elsewhere drop it; the arrows step the value.
class CTextEditEditor : public CControlEditor
{
public:
    ~CTextEditEditor() override;

    bool WantsFocus() const override { return true; }
    bool IsControlHighlighted() const override { return false; }
    void HandleKey(int16_t charCode, bool* handled) override;
    void EndEdit(bool accept) override;
    void Activate() override;
    void Deactivate() override;
    void Idle(int32_t value) override;
    void TrackClick(const EventRecord* event, bool marked) override;
    void ReadDescription(CDescriptionReader& reader) override;

    bool IsEditing() const { return record != nullptr; }

    static constexpr int kMaxTypedLength = 30;

protected:
    // The text view the record edits over; null in this class.
    virtual CStaticTextView* GetTextView() const { return nullptr; }
    // Redraws the record while editing, inside a focus.
    void RedrawRecord();

    TEHandle record = nullptr;
    bool reverse = false;
    bool typed = false;
};

// A text editor over its text view (the subview with id 'text').
class CTextControlEditor : public CTextEditEditor
{
public:
    void BeginEdit() override;
    void Attach() override;
    void Refresh() override;
    void Draw(const Rect* area) override;
    void DrawContents(const Rect* area) override;

protected:
    CStaticTextView* GetTextView() const override { return textView; }

private:
    Rect TextRect() const;

    CStaticTextView* textView = nullptr;
};
