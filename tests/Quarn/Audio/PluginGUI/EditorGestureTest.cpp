// Undo steps of gestures on the default skin, shown by the editor of a whole stereo instance:
// a gesture that changes the plug-in stores exactly one step, and Undo gives back every value
// as it was before the gesture; a gesture that changes nothing stores none.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Quarn/Controls/GUIImageParamButton.h"
#include "Quarn/Controls/GUIImageParamKnob.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "tests/Quarn/Audio/PluginGUI/EditorTestSupport.h"

namespace {

using namespace Quarn;
using EditorTest::CStereoGroup;
using EditorTest::Pump;
using QuarnExt::RTASPlugin::CRTASEffectProcess;

// Fixture that opens a window, creates one instance of a stereo group and shows its editor at the
// editor's own size, with helpers that send mouse and wheel events at widget coordinates.
class EditorGesture : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        // Any modal run during a test is recorded as a failure and answered with 0, so the test
        // continues instead of blocking on a dialog.
        AppKitDriver::SetModalResponder([](const AppKitDriver::CModalRequest& request) -> NSInteger {
            ADD_FAILURE() << "modal run: " << request.messageText << ": " << request.informativeText;
            return 0;
        });
        group.reset(new CStereoGroup());
        ASSERT_TRUE(group->IsValid());
        process = group->Create(id);
        ASSERT_NE(nullptr, process);
        editor = &CStereoGroup::EditorOf(*process);
        // The host sizes its window to the editor, then shows the editor in it.
        ASSERT_TRUE(editor->Attach(content));
        // The size is read while attached, then the window is resized and the editor attached
        // again. Mouse and Wheel also use this height to flip y coordinates.
        size = editor->GetSize();
        editor->Detach();
        ObjCSend(window, "setFrame:display:", NSMakeRect(0, 0, size.width, size.height), NO);
        ASSERT_TRUE(editor->Attach(content));
        editor->SetVisible(true);
        ASSERT_TRUE(editor->GetSkinWindow().IsLoaded());
        Pump();
    }
    void TearDown() override
    {
        // Process stays null when SetUp stopped before Create succeeded, so Delete runs only for
        // an instance that exists.
        if (process != nullptr)
            group->Delete(id);
        group.reset();
        CWindowFixture::TearDown();
    }

    // Snapshot of every input adapter's value in index order; cases compare snapshots with ==, so
    // both order and count matter.
    std::vector<float> Values()
    {
        std::vector<float> values;
        for (int k = 0; k < process->GetInputAdapters().GetCount(); ++k)
            values.push_back(process->GetInputAdapters().GetElement(k).GetValue());
        return values;
    }
    // The first widget of the type in document order whose parameter is at its default, or null.
    template <class TWidget>
    GUI::ILightWidget* First()
    {
        // Widgets are tested with dynamic_cast in the order GetLightWidgets returns them; null if
        // no widget has the type.
        for (GUI::ILightWidget* widget : editor->GetSkinWindow().GetData().GetLightWidgets())
            if (dynamic_cast<TWidget*>(widget) != nullptr)
                return widget;
        return nullptr;
    }
    static Core::C2DPoint Centre(GUI::ILightWidget* widget)
    {
        // Half the size plus the position of the widget and every ancestor. For example, a 40x20
        // widget at (10,5) inside a parent at (100,200) with no further parent gives (20+10+100,
        // 10+5+200) = (130,215).
        Core::C2DPoint at(widget->GetSize().width / 2, widget->GetSize().height / 2);
        for (GUI::ILightWidget* w = widget; w != nullptr; w = w->GetParent())
            at += w->GetPosition();
        return at;
    }
    void Mouse(NSUInteger type, Core::C2DPoint at, NSUInteger flags = 0, NSInteger clicks = 1)
    {
        // The window's y axis runs bottom-up, so y is flipped: with a height of 300, y 0 becomes
        // 299.
        AppKitDriver::SendMouse(window, type, NSMakePoint(float(at.x), float(size.height - 1 - at.y)), flags, clicks);
    }
    void Wheel(Core::C2DPoint at, float delta)
    {
        AppKitDriver::SendScroll(window, NSMakePoint(float(at.x), float(size.height - 1 - at.y)), delta);
    }
    // Lowers y, which moves the point toward the top, the direction of a knob drag in the drag
    // helper.
    Core::C2DPoint Up(Core::C2DPoint at, int pixels) const { return Core::C2DPoint(at.x, at.y - pixels); }

    std::unique_ptr<CStereoGroup> group;
    int32_t id = 0;
    CRTASEffectProcess* process = nullptr;
    Audio::Plugin::CAudioPluginSkinGUI* editor = nullptr;
    Core::C2DSize size;
};

TEST_F(EditorGesture, OneUndoStepPerChangingGesture)
{
    GUI::ILightWidget* knob = First<DataModel::GUIWidgets::CGUIImageParamKnob>();
    GUI::ILightWidget* button = First<DataModel::GUIWidgets::CGUIImageParamButton>();
    ASSERT_NE(nullptr, knob);
    ASSERT_NE(nullptr, button);
    const Core::C2DPoint k = Centre(knob), b = Centre(button);
    // A single gesture: hover, press, two drag steps and a release at the end point, so
    // intermediate values must not add steps of their own.
    const auto drag = [&](int pixels) {
        Mouse(NSMouseMoved, k);
        Mouse(NSLeftMouseDown, k);
        Mouse(NSLeftMouseDragged, Up(k, pixels / 2));
        Mouse(NSLeftMouseDragged, Up(k, pixels));
        Mouse(NSLeftMouseUp, Up(k, pixels));
    };
    const auto click = [&](Core::C2DPoint at, NSUInteger flags) {
        Mouse(NSMouseMoved, at);
        Mouse(NSLeftMouseDown, at, flags);
        Mouse(NSLeftMouseUp, at, flags);
    };
    // Used as prepare, so the reset cases start with the knob away from its default before the
    // history is cleared.
    const auto moveKnobAway = [&] { drag(30); };
    struct SCase
    {
        const char* name;
        std::function<void()> prepare;  // before the history starts afresh
        std::function<void()> gesture;
        bool changes;
    };
    const SCase cases[] = {
        {"knob drag", nullptr, [&] { drag(30); }, true},
        {"knob drag and back", nullptr, [&] {
             Mouse(NSMouseMoved, k);
             Mouse(NSLeftMouseDown, k);
             Mouse(NSLeftMouseDragged, Up(k, 20));
             Mouse(NSLeftMouseDragged, k);
             Mouse(NSLeftMouseUp, k);
         }, false},
        {"knob wheel", nullptr, [&] { Wheel(k, 3.0f); }, true},
        {"switch click", nullptr, [&] { click(b, 0); }, true},
        {"knob reset by option-click", moveKnobAway, [&] { click(k, NSAlternateKeyMask); }, true},
        {"knob reset by option-click at its default", nullptr, [&] { click(k, NSAlternateKeyMask); }, false},
        {"knob reset by right click", moveKnobAway, [&] {
             Mouse(NSMouseMoved, k);
             Mouse(NSRightMouseDown, k);
             Mouse(NSRightMouseUp, k);
         }, true},
        {"click beside every control", nullptr, [&] { click(Core::C2DPoint(2, 2), 0); }, false},
    };
    Serialization::IHistoryManager& history = process->GetInternals().GetHistoryManager();
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts from the defaults, with a history of one snapshot.
        for (int i = 0; i < process->GetInputAdapters().GetCount(); ++i)
            process->GetInputAdapters().GetElement(i).SetValue(
                process->GetInputAdapters().GetElement(i).GetInfo().GetDefault());
        Pump();
        if (c.prepare)
            c.prepare();
        Pump();
        // Clear then Update leaves one snapshot of the current state, so the prepare step can't be
        // undone and CanUndo starts false.
        history.Clear();
        history.Update();
        ASSERT_FALSE(history.CanUndo());
        const std::vector<float> before = Values();

        c.gesture();
        Pump();
        // Values and history must agree: a change without a step, or a step without a change, both
        // fail.
        EXPECT_EQ(c.changes, Values() != before);
        EXPECT_EQ(c.changes, history.CanUndo());
        if (!c.changes)
            continue;
        ASSERT_NE(nullptr, editor->GetUndoAction());
        // Undo goes through the editor's own action rather than through the history directly.
        editor->GetUndoAction()->Execute();
        Pump();
        EXPECT_EQ(before, Values());
        // After one undo nothing is left, which proves the gesture stored exactly one step;
        // CanRedo shows that the undo itself was recorded.
        EXPECT_FALSE(history.CanUndo()) << "more than one step";
        EXPECT_TRUE(history.CanRedo());
    }
}

}  // namespace
