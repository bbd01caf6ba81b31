#pragma once

// What the default skin's tests share: the two builds, where their skins are, and the mouse
// gestures a user makes on every control of a loaded skin.

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "Platform/AppKit/Driver.h"
#include "Quarn/Controls/GUIImageActionButton.h"
#include "Quarn/Controls/GUIImageParamButton.h"
#include "Quarn/Controls/GUIImageParamKnob.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/Graphics/DrawFrame.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/Graphics/Bitmap.h"
#include "Quarn/Graphics/GraphicsTestUtilities.h"

namespace SkinDriving {

// The bounds of the load's and the frames' clocks as a machine that many times slower or busier
// would see them, while one lives: each bound divided by the factor, or no bound at all for 0.
class CClockBounds
{
public:
    explicit CClockBounds(uint64_t divisor)
    {
        const uint64_t none = uint64_t(1) << 50;
        Quarn::Core::CLoadAccount::SetLoadTime(divisor != 0 ? Quarn::Core::CLoadAccount::kDefaultLoadTime / divisor
                                                            : size_t(none));
        Quarn::Graphics::CDrawFrame::SetFrameTimeLimit(
            divisor != 0 ? Quarn::Graphics::CDrawFrame::kDefaultTimeLimit / divisor : none);
    }
    ~CClockBounds()
    {
        Quarn::Core::CLoadAccount::SetLoadTime(0);
        Quarn::Graphics::CDrawFrame::SetFrameTimeLimit(0);
    }
    CClockBounds(const CClockBounds&) = delete;
    CClockBounds& operator=(const CClockBounds&) = delete;
};

struct CBuild
{
    const char* bundle;
    const char* name;
    int channels;
    const char* channelsText;  // PLUGIN_AUDIO_OUTPUTS_COUNT
};

const CBuild kBuilds[] = {
    {"TriluneStereo", "Druvan's Trilune 3 (Stereo)", 2, "2"},
    {"TriluneMono", "Druvan's Trilune 3 (Mono)", 1, "1"},
};

inline void PrintTo(const CBuild& build, std::ostream* out)
{
    *out << build.bundle;
}

// Whether the window's top-left area of the skin's size (the skin without the rest of the
// window) matches the stored picture of that name.
inline bool MatchesSnapshot(id window, Quarn::Core::C2DSize size, const std::string& name)
{
    auto pixels = WidgetTest::Snapshot(window);
    if (pixels == nullptr)
        return false;
    Quarn::Graphics::CDIBBitmap cropped(size, 32);
    uint32_t* words = reinterpret_cast<uint32_t*>(cropped.GetData());
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            words[y * size.width + x] = GraphicsTest::Pixel32(*pixels, x, y);
    return GraphicsTest::MatchesSnapshot(cropped, name.c_str(), "Plugins/Trilune/Skins/snapshots");
}

inline std::string BuildName(const ::testing::TestParamInfo<CBuild>& info)
{
    return info.param.bundle;
}

inline std::string DataFolder(const CBuild& build)
{
    return std::string(TRILUNE_BUNDLE_DIR) + "/" + build.bundle + " data";
}

inline std::string SkinFolder(const CBuild& build)
{
    return DataFolder(build) + "/Skins";
}

// The widget's top-left corner in the skin's coordinates.
inline Quarn::Core::C2DPoint Origin(Quarn::GUI::ILightWidget* widget)
{
    Quarn::Core::C2DPoint at;
    for (Quarn::GUI::ILightWidget* w = widget; w != nullptr; w = w->GetParent())
        at += w->GetPosition();
    return at;
}

// The widget's centre in the skin's coordinates.
inline Quarn::Core::C2DPoint Centre(Quarn::GUI::ILightWidget* widget)
{
    return Origin(widget) + Quarn::Core::C2DPoint(widget->GetSize().width / 2, widget->GetSize().height / 2);
}

// The mouse at a point of the skin, which fills a window of the given height from its top-left
// corner (the window's origin is at the bottom left).
inline void Mouse(id window, int windowHeight, NSUInteger type, const Quarn::Core::C2DPoint& at)
{
    AppKitDriver::SendMouse(window, type, NSMakePoint(float(at.x), float(windowHeight - 1 - at.y)), 0, 1);
}

// Parameter values by id ("dsp.input3").
typedef std::map<std::string, float> CValues;

// What the gestures reached: each control's single moved parameter, the controls driven, the
// menu buttons clicked.
struct CReach
{
    std::set<std::string> reached;
    int controls = 0;
    int actionButtons = 0;
};

// What a test looks at after a control moved its parameter (by id), the mouse released where
// the gesture ended.
typedef std::function<void(Quarn::GUI::ILightWidget* control, const std::string& param)> CAfterControl;

// Drives every knob, switch and momentary switch among the widgets as a user does (a knob is
// dragged up, a switch clicked) and asserts that each moves exactly one parameter of values(),
// a momentary one only while it is held; then clicks every action button.
inline CReach DriveEveryControl(const std::vector<Quarn::GUI::ILightWidget*>& widgets, id window, int windowHeight,
                                const std::function<CValues()>& values, const CAfterControl& afterControl = nullptr)
{
    using namespace Quarn::DataModel::GUIWidgets;
    CReach reach;
    const auto moved = [](const CValues& before, const CValues& now) {
        std::vector<std::string> names;
        for (const auto& value : before)
            if (now.at(value.first) != value.second)
                names.push_back(value.first);
        return names;
    };
    for (Quarn::GUI::ILightWidget* widget : widgets)
    {
        const bool knob = dynamic_cast<CGUIImageParamKnob*>(widget) != nullptr;
        const bool button = dynamic_cast<CGUIImageParamButton*>(widget) != nullptr;
        const bool momentary = dynamic_cast<CGUIImageParamToggleSwitch*>(widget) != nullptr;
        if (!knob && !button && !momentary)
            continue;
        ++reach.controls;
        const CValues before = values();
        Quarn::Core::C2DPoint at = Centre(widget);
        Mouse(window, windowHeight, NSMouseMoved, at);
        Mouse(window, windowHeight, NSLeftMouseDown, at);
        if (knob)
        {
            Mouse(window, windowHeight, NSLeftMouseDragged, Quarn::Core::C2DPoint(at.x, at.y - 10));
            at.y -= 20;
            Mouse(window, windowHeight, NSLeftMouseDragged, at);
        }
        // A momentary switch holds its parameter up only while it is pressed.
        const std::vector<std::string> held = momentary ? moved(before, values()) : std::vector<std::string>();
        Mouse(window, windowHeight, NSLeftMouseUp, at);
        const CValues after = values();
        const std::vector<std::string> changed = momentary ? held : moved(before, after);
        EXPECT_EQ(1u, changed.size()) << "control " << reach.controls << " at " << at.x << "," << at.y;
        if (changed.size() != 1)
            continue;
        reach.reached.insert(changed.front());
        if (momentary)
        {
            EXPECT_EQ(before.at(changed.front()), after.at(changed.front())) << changed.front();
        }
        if (afterControl)
            afterControl(widget, changed.front());
    }
    for (Quarn::GUI::ILightWidget* widget : widgets)
        if (dynamic_cast<CGUIImageActionButton*>(widget) != nullptr)
        {
            ++reach.actionButtons;
            const Quarn::Core::C2DPoint at = Centre(widget);
            Mouse(window, windowHeight, NSMouseMoved, at);
            Mouse(window, windowHeight, NSLeftMouseDown, at);
            Mouse(window, windowHeight, NSLeftMouseUp, at);
        }
    return reach;
}

}  // namespace SkinDriving
