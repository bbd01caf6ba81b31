#pragma once

// Light widgets whose drawers count their paints and whose targets record what reaches them, a
// hand-made mouse event, and a window with a light-widget host for the light widget tests.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Quarn/Graphics/2DGraphicsBase.h"
#include "Quarn/Graphics/DrawSurface.h"
#include "Quarn/Graphics/Simple2DRegion.h"
#include "Quarn/GUI/LightWidget.h"
#include "Quarn/GUI/LightWidgetAdapter.h"
#include "Quarn/GUI/OSX/OSXNativeEvent.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"

namespace LightWidgetTest {

// A plain fill that counts its paints; it accepts hits inside hitArea (all of it by default).
class CCountingDrawer : public Quarn::Graphics::C2DGraphicsBase
{
public:
    CCountingDrawer(const Quarn::Graphics::CColor& color, bool transparent) : color(color), transparent(transparent)
    {}

    void Draw(Quarn::Graphics::IDrawSurface& surface, const Quarn::Graphics::ISimple2DRegion* region) override
    {
        ++draws;
        if (region != nullptr)
            regions.push_back(region->GetBounds());
        surface.SetBrushColor(color);
        surface.FillRectangle(Quarn::Core::C2DRectangle(Quarn::Core::C2DPoint(0, 0), GetSize()));
    }
    bool HitTest(const Quarn::Core::C2DPoint& p) const override
    {
        const Quarn::Core::C2DRectangle area =
            hitArea.IsEmpty() ? Quarn::Core::C2DRectangle(Quarn::Core::C2DPoint(0, 0), GetSize()) : hitArea;
        return hits && p.IsInside(area);
    }
    bool IsTransparent() const override { return transparent; }
    void Changed() { NotifyRedraw(); }

    Quarn::Graphics::CColor color;
    bool transparent;
    bool hits = true;
    Quarn::Core::C2DRectangle hitArea;
    int draws = 0;
    std::vector<Quarn::Core::C2DRectangle> regions;
};

// A light widget over a counting drawer whose user targets record as "<name>:<entry>" into a
// log the test shares between widgets.
class CTestLightWidget : public Quarn::GUI::CLightWidget
{
public:
    CTestLightWidget(const std::string& name, const Quarn::Core::C2DRectangle& frame, std::vector<std::string>* log,
                     bool transparent = false, const Quarn::Graphics::CColor& color = Quarn::Graphics::CColor(200, 40, 40),
                     int* deletions = nullptr)
        : drawer(color, transparent), name(name), log(log), deletions(deletions)
    {
        drawer.SetSize(frame.size);
        SetPosition(frame.position);
        recorder.hook = [this](const std::string& entry) {
            if (this->log != nullptr)
                this->log->push_back(this->name + ":" + entry);
            if (onEntry)
                onEntry(entry);
        };
        ConnectGraphics();
    }
    ~CTestLightWidget() override
    {
        DisconnectGraphics();
        if (deletions != nullptr)
            ++*deletions;
    }

    Quarn::Graphics::C2DGraphicsBase* GetGraphics() override { return &drawer; }
    Quarn::GUI::IMouseTarget* GetOwnMouseTarget() override { return &recorder; }
    Quarn::GUI::IKeyboardTarget* GetOwnKeyboardTarget() override { return &recorder; }

    CCountingDrawer drawer;
    WidgetTest::CRecorder recorder;
    std::string name;
    std::vector<std::string>* log;
    int* deletions;
    // Runs after each entry (a test may delete widgets from here).
    std::function<void(const std::string&)> onEntry;
};

// A mouse event at a point with the buttons given.
struct CMouse : Quarn::GUI::IMouseEvent
{
    CMouse(int x, int y, bool left = false, bool right = false) : at(x, y), left(left), right(right) {}

    Quarn::GUI::INativeEvent& GetNativeEvent() override { return native; }
    Quarn::Core::C2DPoint GetPosition() const override { return at; }
    bool IsModifierDown(int) const override { return false; }
    bool IsButtonDown(int button) const override { return (button == 0 && left) || (button == 1 && right); }
    bool IsAnyButtonDown() const override { return left || right; }

    Quarn::Core::C2DPoint at;
    bool left, right;
    Quarn::GUI::Private::CDummyEvent native;
};

struct CWheel : Quarn::GUI::IMouseWheelEvent
{
    Quarn::GUI::INativeEvent& GetNativeEvent() override { return native; }
    int GetDelta() const override { return 3; }
    bool IsModifierDown(int) const override { return false; }
    Quarn::GUI::Private::CDummyEvent native;
};

struct CKey : Quarn::GUI::IKeyEvent
{
    Quarn::GUI::INativeEvent& GetNativeEvent() override { return native; }
    int GetKeyCode() const override { return 0; }
    int GetCharacter() const override { return 'a'; }
    bool IsModifierDown(int) const override { return false; }
    bool IsValid() const override { return true; }
    Quarn::GUI::Private::CDummyEvent native;
};

// A root of 200 x 150 hosted by an adapter whose view sits at (0, 0) of the fixture's window.
class CHostFixture : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        root = new CTestLightWidget("root", Quarn::Core::C2DRectangle(0, 0, 200, 150), &log, false,
                                    Quarn::Graphics::CColor(20, 20, 20));
        adapter = std::make_unique<Quarn::GUI::CLightWidgetAdapter>(root, true);
        ASSERT_TRUE(adapter->CreateNSView(content));
    }
    void TearDown() override
    {
        adapter.reset();
        CWindowFixture::TearDown();
    }

    CTestLightWidget* Add(Quarn::GUI::ILightWidget* parent, const std::string& name, const Quarn::Core::C2DRectangle& frame,
                          bool transparent = false)
    {
        auto* w = new CTestLightWidget(name, frame, &log, transparent);
        parent->AddChild(w, true);
        return w;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }
    Quarn::GUI::IMouseTarget& Router() { return *adapter->GetMouseTarget(); }

    std::vector<std::string> log;
    CTestLightWidget* root = nullptr;
    std::unique_ptr<Quarn::GUI::CLightWidgetAdapter> adapter;
};

}  // namespace LightWidgetTest
