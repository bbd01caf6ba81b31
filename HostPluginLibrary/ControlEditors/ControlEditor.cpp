/*
 * Edits a control's value through a bound CControlView when there is one, and otherwise keeps its
 * own value with a single step. Attach looks up the control view by id among the ancestors,
 * creating a process control view when none exists, and the view then binds itself to this editor.
 * Click reports touch and release to the bound process around the mouse drag. Editor and view
 * refer to each other, so Detach and the destructor unregister from the view.
 */
#include "HostPluginLibrary/ControlEditors/ControlEditor.h"

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Processes/Process.h"
#include "HostPluginLibrary/Views/ViewDescription.h"

namespace {

const uint16_t kOptionKey = 1 << 11;

}  // namespace

CControlEditor::~CControlEditor()
{
    // Unregistering here keeps the view from holding a pointer to a destroyed editor.
    if (controlView)
    {
        controlView->DetachEditor(this);
    }
}

int32_t CControlEditor::GetDefaultValue() const
{
    return controlView ? controlView->GetDefaultValue() : 0;
}

void CControlEditor::SetValue(int32_t value)
{
    if (controlView)
    {
        // The view's value is shared by all its editors, so all of them are refreshed, not only
        // this one.
        controlView->SetValue(value);
        controlView->RefreshEditors();
    }
    else
    {
        ownValue = value;
        Refresh();
    }
}

Point CControlEditor::GetHotSpot() const
{
    Rect bounds = GetRect();
    // The vertical midpoint comes first: a rect with top 10, bottom 30, left 0, right 40 gives
    // (20, 20).
    return Point{static_cast<int16_t>((bounds.top + bounds.bottom) / 2), static_cast<int16_t>((bounds.left + bounds.right) / 2)};
}

void CControlEditor::GetControlIndex(int32_t* out) const
{
    if (!out)
    {
        return;
    }
    *out = 0;
    // Only a process control has an index; otherwise the answer stays 0.
    if (controlView && controlView->IsProcessControl())
    {
        controlView->GetControlIndex(out);
    }
}

bool CControlEditor::IsControlHighlighted() const
{
    return controlView ? controlView->IsControlHighlighted() : false;
}

void CControlEditor::GetControlHighlight(int16_t* colour, int16_t* extra, char* text) const
{
    if (controlView)
    {
        controlView->GetControlHighlight(colour, extra, text);
        return;
    }
    // Unbound, the colour is left as the caller passed it.
    if (extra)
    {
        *extra = 0;
    }
    if (text)
    {
        text[0] = 0;
    }
}

void CControlEditor::Attach()
{
    // kNoID and both four-character spellings of "no id" leave the editor unbound.
    if (controlID != kNoID && controlID != FourCharCode("NoID") && controlID != FourCharCode("NoId"))
    {
        CPlugInView* found = nullptr;
        CPlugInView* root = this;
        // The walk continues to the topmost ancestor even after a match, because a created view is
        // placed under the root.
        for (CPlugInView* view = GetParent(); view; view = view->GetParent())
        {
            root = view;
            if (!found)
            {
                found = view->FindView(controlID);
            }
        }
        if (!found)
        {
            auto* created = new CProcessControlView();
            created->SetID(controlID);
            if (CPlugInView* first = root->GetFirstSubview())
            {
                first->AddSibling(created);
                created->Open();
                found = created;
            }
            else
            {
                // With no subview to attach to, the created view is discarded and the editor stays
                // unbound.
                delete created;
            }
        }
        // A found view that is not a control view is not bound.
        if (auto* view = dynamic_cast<CControlView*>(found))
        {
            view->AttachEditor(this);
        }
    }
    CCustomView::Attach();
}

void CControlEditor::Detach()
{
    if (controlView)
    {
        controlView->DetachEditor(this);
    }
    CCustomView::Detach();
}

CProcess* CControlEditor::GetBoundProcess(int32_t* index) const
{
    // The static cast relies on IsProcessControl; index is written only when a process is
    // returned.
    auto* processView = controlView && controlView->IsProcessControl() ? static_cast<CProcessControlView*>(controlView) : nullptr;
    if (!processView || !processView->GetProcess())
    {
        return nullptr;
    }
    if (index)
    {
        *index = processView->GetIndex();
    }
    return processView->GetProcess();
}

void CControlEditor::IdleRound()
{
    if (controlView)
    {
        controlView->Idle(0);
    }
    else
    {
        YieldToHost();
    }
}

void CControlEditor::Click(const EventRecord* event)
{
    if (!event)
    {
        return;
    }
    int32_t index = 0;
    CProcess* process = GetBoundProcess(&index);
    // Only a mouse-down touches the control, but the release below follows any click on a bound
    // process.
    if (process && event->what == mouseDown)
    {
        process->TouchControl(index);
    }
    if (!(event->modifiers & kOptionKey))
    {
        CCustomView::Click(event);
        while (StillDown())
        {
            Idle(0);
            // The process is looked up anew on each pass, so a binding that changes during the
            // drag is followed.
            if ((process = GetBoundProcess(&index)) != nullptr)
            {
                process->ServiceControlTokens();
            }
        }
    }
    else
    {
        // An option-click resets to the default and then only waits for the button to come up.
        SetValue(GetDefaultValue());
        while (StillDown())
        {
            IdleRound();
        }
    }
    if ((process = GetBoundProcess(&index)) != nullptr)
    {
        process->ReleaseControl(index);
    }
}

void CControlEditor::ReadDescription(CDescriptionReader& reader)
{
    CCustomView::ReadDescription(reader);
    const SParseNode* node = Expect(reader.NextGroup(), kNodeFourChar);
    // The description must end after the single four-character id; anything more throws.
    ThrowIfFalse(node->next == nullptr);
    controlID = static_cast<uint32_t>(node->value);
}

int32_t CControlEditor::GetNumSteps() const
{
    return controlView ? controlView->GetNumSteps() : 1;
}

int32_t CControlEditor::GetValue() const
{
    return controlView ? controlView->GetValue() : ownValue;
}

int32_t CControlEditor::GetStepIndex() const
{
    // Unbound, the step is always 0.
    return controlView ? CControlView::ValueToStep(GetValue(), GetNumSteps()) : 0;
}

void CControlEditor::SetStepIndex(int32_t step)
{
    if (controlView)
    {
        // Unbound, setting a step does nothing.
        SetValue(StepValue(step));
    }
}

int32_t CControlEditor::StepValue(int32_t step) const
{
    return controlView ? CControlView::StepToValue(step, GetNumSteps()) : 0;
}

void CControlEditor::SetControlView(CControlView* view)
{
    // The binding may go from none to a view, from a view to none, or stay the same view;
    // switching straight from one view to another throws.
    ThrowIfFalse(!controlView || !view || controlView == view);
    controlView = view;
}
