#include "Quarn/GUI/OpenGL/OpenGLWidget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Quarn/GUI/OSX/WidgetAdapter.h"
#include "Quarn/GUI/OSX/WidgetTestSupport.h"
#include "Quarn/GUI/OpenGL/OffScreen.h"

namespace Quarn {
namespace GUI {
namespace OpenGL {
namespace {

const double kPi = 3.14159265358979323846;

// Writes what a widget announces, in order: "tx" .. "rz" for the values, "begin" and "end" for
// the capture.
class CAnnouncements
{
public:
    explicit CAnnouncements(COpenGLWidget& widget)
        : entries{{this, "tx"}, {this, "ty"}, {this, "tz"}, {this, "rx"}, {this, "ry"}, {this, "rz"}, {this, "begin"},
                  {this, "end"}}
    {
        Core::IEventProvider* events[] = {&widget.GetTranslationXChangedEvent(), &widget.GetTranslationYChangedEvent(),
                                          &widget.GetTranslationZChangedEvent(), &widget.GetRotationXChangedEvent(),
                                          &widget.GetRotationYChangedEvent(),    &widget.GetRotationZChangedEvent(),
                                          &widget.GetCaptureEvents().GetCaptureBeginEvent(),
                                          &widget.GetCaptureEvents().GetCaptureEndEvent()};
        for (int i = 0; i < 8; ++i)
        {
            providers[i] = events[i];
            providers[i]->AddListener(entries[i]);
        }
    }
    ~CAnnouncements()
    {
        for (int i = 0; i < 8; ++i)
            providers[i]->RemoveListener(&entries[i]);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

private:
    struct CEntry : Core::ICommand
    {
        CEntry(CAnnouncements* owner, const char* name) : owner(owner), name(name) {}
        void Execute() override { owner->log.push_back(name); }
        CAnnouncements* owner;
        const char* name;
    };
    CEntry entries[8];
    Core::IEventProvider* providers[8];
    std::vector<std::string> log;
};

typedef std::vector<std::string> Log;

// A 101 x 101 view at (20, 30) of the window's content, its scene 2 units away.
class OpenGLWidgetTest : public WidgetTest::CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        widget.SetPosition(Core::C2DPoint(20, 30));
        widget.SetSize(Core::C2DSize(101, 101));
        widget.SetInitialTranslationZ(-2);
        widget.ResetViewpoint();
    }
    void TearDown() override
    {
        widget.Destroy();
        OpenGLDriver::Reset();
        CWindowFixture::TearDown();
    }
    bool Create() { return widget.Create(OSXNative::WidgetFromNativeView(content)); }
    // Mouse input at a point of the widget.
    void Mouse(NSUInteger type, int x, int y, NSUInteger flags = 0)
    {
        CWindowFixture::Mouse(type, 20 + x, 30 + y, 1, flags);
    }
    void Drag(int fromX, int fromY, int toX, int toY, NSUInteger flags = 0)
    {
        Mouse(NSLeftMouseDown, fromX, fromY, flags);
        Mouse(NSLeftMouseDragged, toX, toY, flags);
        Mouse(NSLeftMouseUp, toX, toY, flags);
    }
    void Wheel(float delta, NSUInteger flags = 0) { AppKitDriver::SendScroll(window, At(70, 80), delta, flags); }

    COpenGLWidget widget;
};

TEST_F(OpenGLWidgetTest, ValuesAreStoredOnlyWhenTheyChangeAndAnnouncedPerAxis)
{
    CAnnouncements announced(widget);
    widget.SetRotationX(30);
    EXPECT_FLOAT_EQ(30, widget.GetRotationX());
    widget.SetRotationX(30);
    widget.SetRotationX(std::nanf(""));
    EXPECT_FLOAT_EQ(30, widget.GetRotationX());
    widget.SetTranslationY(0.5f);
    widget.SetTranslationY(0.5f);
    widget.SetRotationZ(-90);
    EXPECT_EQ((Log{"rx", "ty", "rz"}), announced.Take());

    // Ratios and initial values change what is drawn or restored, not the published values.
    widget.SetXRatio(2);
    widget.SetInitialTranslationX(0.25f);
    widget.SetInitialRotationY(45);
    EXPECT_EQ(2, widget.GetXRatio());
    EXPECT_TRUE(announced.Take().empty());

    widget.ResetViewpoint();
    EXPECT_EQ((Log{"tx", "ty", "tz", "rx", "ry", "rz"}), announced.Take());
    EXPECT_EQ(0.25f, widget.GetTranslationX());
    EXPECT_EQ(0, widget.GetTranslationY());
    EXPECT_EQ(-2, widget.GetTranslationZ());
    EXPECT_EQ(0, widget.GetRotationX());
    EXPECT_FLOAT_EQ(45, widget.GetRotationY());
}

TEST_F(OpenGLWidgetTest, WheelMovesTheSceneWithinItsDepthRangeOneCapturePerStep)
{
    ASSERT_TRUE(Create());
    CAnnouncements announced(widget);
    for (int i = 0; i < 10; ++i)
        Wheel(1, NSShiftKeyMask);
    EXPECT_NEAR(-2.3, widget.GetTranslationZ(), 1e-5);
    Log expected;
    for (int i = 0; i < 10; ++i)
        expected.insert(expected.end(), {"begin", "tz", "end"});
    EXPECT_EQ(expected, announced.Take());

    Wheel(-3);
    EXPECT_NEAR(-1.4, widget.GetTranslationZ(), 1e-5);
    Wheel(-10);
    EXPECT_EQ(0, widget.GetTranslationZ());
    Wheel(-1);  // already at the front: a capture, no change
    Wheel(0.5f);  // less than a whole step
    announced.Take();
    Wheel(-1);
    EXPECT_EQ((Log{"begin", "end"}), announced.Take());
    Wheel(40);
    EXPECT_EQ(-10, widget.GetTranslationZ());
}

TEST_F(OpenGLWidgetTest, DragTurnsTheSceneLikeATrackballInOneCapture)
{
    ASSERT_TRUE(Create());
    CAnnouncements announced(widget);
    // From the middle a quarter of the width to the right: about the scene's y axis by the angle
    // whose sine is the distance over the ball's radius, in OpenGL's opposite sense.
    Mouse(NSLeftMouseDown, 50, 50);
    EXPECT_EQ((Log{"begin"}), announced.Take());
    Mouse(NSLeftMouseDragged, 75, 50);
    EXPECT_EQ((Log{"rx", "ry", "rz"}), announced.Take());
    Mouse(NSLeftMouseUp, 75, 50);
    EXPECT_EQ((Log{"end"}), announced.Take());
    const double expected = -std::asin(0.5) * 180 / kPi;
    EXPECT_NEAR(expected, widget.GetRotationY(), 1.5);
    EXPECT_NEAR(0, widget.GetRotationX(), 1.5);
    EXPECT_NEAR(0, widget.GetRotationZ(), 1.5);

    // Upwards: about x.
    widget.ResetViewpoint();
    Drag(50, 50, 50, 25);
    EXPECT_NEAR(-expected, widget.GetRotationX(), 1.5);
    EXPECT_NEAR(0, widget.GetRotationY(), 1.5);

    // A drag that ends where it began turns nothing.
    widget.ResetViewpoint();
    announced.Take();
    Drag(60, 40, 60, 40);
    EXPECT_EQ((Log{"begin", "end"}), announced.Take());
    EXPECT_EQ(0, widget.GetRotationX() + widget.GetRotationY() + widget.GetRotationZ());
}

TEST_F(OpenGLWidgetTest, ControlDragOrBothButtonsPanOnTheScenePlane)
{
    ASSERT_TRUE(Create());
    // At depth 2 a pixel spans 2·2·tan(22.5°) / height scene units, in x as in y.
    const double unit = 2 * 2 * std::tan(22.5 * kPi / 180) / 101;
    CAnnouncements announced(widget);
    Drag(50, 50, 60, 54, NSControlKeyMask);
    EXPECT_EQ((Log{"begin", "tx", "ty", "end"}), announced.Take());
    EXPECT_NEAR(10 * unit, widget.GetTranslationX(), 1e-4);
    EXPECT_NEAR(-4 * unit, widget.GetTranslationY(), 1e-4);
    EXPECT_EQ(0, widget.GetRotationX() + widget.GetRotationY() + widget.GetRotationZ());

    // Both buttons: the right press restores the viewpoint, then the drag pans.
    Mouse(NSLeftMouseDown, 50, 50);
    Mouse(NSRightMouseDown, 50, 50);
    Mouse(NSRightMouseDragged, 40, 50);
    EXPECT_NEAR(-10 * unit, widget.GetTranslationX(), 1e-4);
    EXPECT_EQ(0, widget.GetTranslationY());
    EXPECT_EQ(0, widget.GetRotationY());
    Mouse(NSRightMouseUp, 40, 50);
    Mouse(NSLeftMouseUp, 40, 50);
}

TEST_F(OpenGLWidgetTest, RightClickRestoresTheSkinsViewpointInOneCapture)
{
    widget.SetInitialRotationX(20);
    widget.SetInitialTranslationY(0.1f);
    ASSERT_TRUE(Create());
    Drag(50, 50, 80, 30);
    Drag(50, 50, 60, 70, NSControlKeyMask);
    Wheel(2);
    CAnnouncements announced(widget);
    Mouse(NSRightMouseDown, 10, 10);
    Mouse(NSRightMouseUp, 10, 10);
    EXPECT_EQ((Log{"begin", "tx", "ty", "tz", "rx", "ry", "rz", "end"}), announced.Take());
    EXPECT_EQ(0, widget.GetTranslationX());
    EXPECT_EQ(0.1f, widget.GetTranslationY());
    EXPECT_EQ(-2, widget.GetTranslationZ());
    EXPECT_FLOAT_EQ(20, widget.GetRotationX());
    EXPECT_EQ(0, widget.GetRotationY());
    EXPECT_EQ(0, widget.GetRotationZ());
}

TEST_F(OpenGLWidgetTest, DrawsTheDemonstrationSceneInItsOwnContext)
{
    widget.SetInitialTranslationZ(-7);
    widget.SetInitialRotationX(20);
    widget.SetInitialRotationY(-30);
    widget.ResetViewpoint();
    ASSERT_TRUE(Create());
    ObjCSend(window, "display");
    const OpenGLDriver::CImage frame = OpenGLDriver::FrontImage(widget.GetNativeContext());
    ASSERT_EQ(101, frame.width);
    // The pyramid on the left, the cube on the right, and empty (transparent) corners.
    int left = 0, right = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            if (frame.Pixel(x, y)[3] != 0)
                ++(x < 50 ? left : right);
    EXPECT_GT(left, 300);
    EXPECT_GT(right, 300);
    EXPECT_EQ(0, frame.Pixel(0, 0)[3]);
    EXPECT_EQ(0, frame.Pixel(100, 100)[3]);
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
}

TEST_F(OpenGLWidgetTest, WithoutAPixelFormatTheCameraStillMovesAndNothingIsDrawn)
{
    OpenGLDriver::SetFormatsAvailable(false);
    ASSERT_TRUE(Create());
    EXPECT_FALSE(widget.HasContext());
    ObjCSend(window, "display");
    Wheel(1);
    EXPECT_NEAR(-2.3, widget.GetTranslationZ(), 1e-5);
    Drag(50, 50, 75, 50);
    EXPECT_NEAR(-std::asin(0.5) * 180 / kPi, widget.GetRotationY(), 1.5);
    ObjCSend(window, "display");
    EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());

    // A widget one pixel wide ignores drags.
    widget.SetSize(Core::C2DSize(1, 101));
    widget.ResetViewpoint();
    CAnnouncements announced(widget);
    Drag(0, 50, 0, 10);
    EXPECT_EQ((Log{"begin", "end"}), announced.Take());
    EXPECT_EQ(0, widget.GetRotationX());
}


// A skin or an editor may delete the widget from a listener of its own events, in the middle of
// a gesture: the gesture stops there, nothing after the deleting listener is announced, the rest
// of the gesture's mouse input goes nowhere, and no context is left current.
class OpenGLWidgetDeletedByAListener : public WidgetTest::CWindowFixture
{
protected:
    enum EGesture
    {
        eDrag,
        ePan,
        eWheel,
        eReset
    };
    struct CCase
    {
        const char* title;
        EGesture gesture;
        int event;  // 0 .. 5: tx .. rz, 6: capture begin
        Log expected;
    };

    // Logs each announcement by name; the one of the chosen event then deletes the widget.
    struct CListener : Core::ICommand
    {
        void Execute() override
        {
            log->push_back(name);
            if (deletes)
            {
                COpenGLWidget* doomed = *widget;
                *widget = nullptr;
                delete doomed;
            }
        }
        Log* log = nullptr;
        COpenGLWidget** widget = nullptr;
        const char* name = nullptr;
        bool deletes = false;
    };

    void TearDown() override
    {
        delete widget;
        OpenGLDriver::Reset();
        CWindowFixture::TearDown();
    }
    void Run(const CCase& c)
    {
        delete widget;  // left by a case that failed
        widget = new COpenGLWidget;
        widget->SetPosition(Core::C2DPoint(20, 30));
        widget->SetSize(Core::C2DSize(101, 101));
        widget->SetInitialTranslationZ(-2);
        widget->ResetViewpoint();
        ASSERT_TRUE(widget->Create(OSXNative::WidgetFromNativeView(content)));
        ASSERT_TRUE(widget->HasContext());
        const char* names[] = {"tx", "ty", "tz", "rx", "ry", "rz", "begin", "end"};
        Core::IEventProvider* events[] = {&widget->GetTranslationXChangedEvent(), &widget->GetTranslationYChangedEvent(),
                                          &widget->GetTranslationZChangedEvent(), &widget->GetRotationXChangedEvent(),
                                          &widget->GetRotationYChangedEvent(),    &widget->GetRotationZChangedEvent(),
                                          &widget->GetCaptureEvents().GetCaptureBeginEvent(),
                                          &widget->GetCaptureEvents().GetCaptureEndEvent()};
        for (int i = 0; i < 8; ++i)
        {
            listeners[i].log = &log;
            listeners[i].widget = &widget;
            listeners[i].name = names[i];
            listeners[i].deletes = i == c.event;
            events[i]->AddListener(listeners[i]);
        }
        switch (c.gesture)
        {
        case eDrag:
        case ePan:
        {
            const NSUInteger flags = c.gesture == ePan ? NSControlKeyMask : 0;
            Mouse(NSLeftMouseDown, 70, 80, 1, flags);
            Mouse(NSLeftMouseDragged, 90, 90, 1, flags);
            Mouse(NSLeftMouseDragged, 95, 95, 1, flags);
            Mouse(NSLeftMouseUp, 95, 95, 1, flags);
            break;
        }
        case eWheel:
            AppKitDriver::SendScroll(window, At(70, 80), 1, 0);
            AppKitDriver::SendScroll(window, At(70, 80), 1, 0);
            break;
        case eReset:
            Mouse(NSRightMouseDown, 70, 80);
            Mouse(NSRightMouseUp, 70, 80);
            break;
        }
        EXPECT_EQ(nullptr, widget);
        EXPECT_EQ(c.expected, log);
        EXPECT_EQ(nullptr, NSOpenGLContext_currentContext());
        ObjCSend(window, "display");
    }

    COpenGLWidget* widget = nullptr;
    CListener listeners[8];
    Log log;
};

TEST_F(OpenGLWidgetDeletedByAListener, EveryGestureStopsWhereItsWidgetWasDeleted)
{
    // The reset starts away from the skin's viewpoint so that it announces every value.
    const CCase cases[] = {
        {"drag: rotation", eDrag, 3, {"begin", "rx"}},
        {"pan: translation", ePan, 0, {"begin", "tx"}},
        {"wheel: capture begin", eWheel, 6, {"begin"}},
        {"wheel: depth", eWheel, 2, {"begin", "tz"}},
        {"reset: capture begin", eReset, 6, {"begin"}},
        {"reset: translation", eReset, 0, {"begin", "tx"}},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        Run(c);
        log.clear();
    }
}

}  // namespace
}  // namespace OpenGL
}  // namespace GUI
}  // namespace Quarn
