// The editor of an instance in the host's window: the view the library gets, the size the host
// asks for, the child window over the host's window, and what follows the editor's size,
// opacity and key strokes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "HostPluginLibrary/Effects/EffectType.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Views/PlugInView.h"
#include "Platform/AppKit/Driver.h"
#include "Platform/Host/Engine/ControlDataService.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"
#include "Platform/QuickDraw/Recorder.h"
#include "Platform/QuickDraw/Windows.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/AllocationCounter.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/GUI/CustomWidget.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"
#include "QuarnExt/RTASPlugin/RTASPluginView.h"
#include "QuarnExt/RTASPlugin/RTASProcessGroup.h"
#include "tests/ScratchFolder.h"

using QuarnExt::RTASPlugin::CMyRTASWindow;
using QuarnExt::RTASPlugin::CRTASEffectProcess;
using QuarnExt::RTASPlugin::CRTASPluginViewHelper;

namespace {

const uint32_t kPluginId = FourCharCode("9rnv");
const int32_t kRTASHoldCode = 3;

// An editor that logs what the host side does with it: "attach placeholder", "attach content"
// (the content view of the helper's child window), "detach", "visible 1".
class CFakeEditor : public Quarn::Audio::Plugin::IPluginGUI
{
public:
    void SetConnections(const Quarn::Audio::Plugin::IPluginGUIConnections*) override {}
    bool Serialize(Quarn::Serialization::IWriteDataStream&) const override { return true; }
    bool DeSerialize(const Quarn::Serialization::IReadDataStream&) override { return true; }

    bool Attach(void* parentView) override
    {
        id window = ObjCSend<id>(static_cast<id>(parentView), "window");
        log.push_back(window == nullptr ? "attach placeholder" : "attach content");
        parent = parentView;
        if (withView && window != nullptr)
        {
            view.reset(new Quarn::GUI::CCustomWidget(false));
            view->SetSize(size);
            return view->CreateNSView(parentView);
        }
        return true;
    }
    void Detach() override
    {
        log.push_back("detach");
        if (view)
            view->Destroy();
    }
    void SetVisible(bool visible) override { log.push_back(std::string("visible ") + (visible ? "1" : "0")); }
    Quarn::Core::C2DSize GetSize() override { return size; }
    Quarn::Core::IEventProvider& GetSizeChangedEvent() override { return sizeChanged; }
    Quarn::Core::IEventProvider& GetOpacityChangedEvent() override { return opacityChanged; }
    float GetOpacity() override { return opacity; }

    void Resize(int width, int height)
    {
        size = Quarn::Core::C2DSize(width, height);
        sizeChanged.Notify();
    }
    void Fade(float value)
    {
        opacity = value;
        opacityChanged.Notify();
    }

    std::vector<std::string> log;
    void* parent = nullptr;
    // With a view: a widget of its own in the content it is attached to, as a skin's editor has.
    bool withView = false;
    std::unique_ptr<Quarn::GUI::CCustomWidget> view;
    Quarn::Core::C2DSize size = Quarn::Core::C2DSize(320, 200);
    float opacity = 1.0f;
    Quarn::Core::CEventProvider sizeChanged;
    Quarn::Core::CEventProvider opacityChanged;
};

CFakeEditor* nextEditor = nullptr;
CRTASEffectProcess* lastCreated = nullptr;

const Quarn::DataModel::Objects::CProductInfo& Product()
{
    static const Quarn::DataModel::Objects::CProductInfo product("Druvan's Trilune 3 (Mono)", "3.52", "", "");
    return product;
}

CProcess* CreateEqualizer(CEffectType*)
{
    CProcess* process = CRTASEffectProcess::Create(new PluginsFilters::CTrilune, 50.0, nextEditor, Product());
    lastCreated = dynamic_cast<CRTASEffectProcess*>(process);
    return process;
}

// One mono instance made by an in-process group, with the fake editor (or none), and the host's
// windows the test opens, disposed of at the end.
class PluginView : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TestSupport::UseScratchConfigurationFolder("rtas-view");
        AppKitDriver::Reset();
        pool = objc_alloc_init(NSAutoreleasePoolClass());
        Platform::RegisterStandInFrameworks();
        // The host's control data service, through which the resize token goes.
        Platform::CHostEngine::Get().SetGestalt(FourCharCode("hsds"), 1);
        const Quarn::Audio::DSP::CProcessInfo info(1, 1);
        group.reset(QuarnExt::RTASPlugin::CRTASProcessGroup::Create(kPluginId, CreateEqualizer, Product(), info, 1, false));
        group->SetHostCallback(&Platform::HostComponentCall);
        ASSERT_EQ(0, group->Initialize());
        ASSERT_EQ(0, FicMain());
        group->ConnectSharedData();
        group->EnableProcessType(kRTASHoldCode);
        type = dynamic_cast<CEffectType*>(group->GetProcessTypes()->front())->GetEffectTypeCode();
    }

    void TearDown() override
    {
        if (process != nullptr)
            group->FindProcessType(type)->DeleteProcess(processID);
        group.reset();
        CProcessGroupInterface::ClearHostCallback();
        Platform::CHostEngine::Get().ClearGestalt(FourCharCode("hsds"));
        Platform::UnregisterStandInFrameworks();
        for (GrafPtr window : windows)
            Platform::DisposePort(window);
        while (id event = ObjCSend<id>(NSApp_shared(), "nextEvent"))
            objc_release(event);
        objc_release(pool);
        AppKitDriver::Reset();
    }

    void Create(CFakeEditor* editor)
    {
        this->editor = editor;
        nextEditor = editor;
        lastCreated = nullptr;
        ASSERT_EQ(0, group->FindProcessType(type)->CreateProcessInstance(&processID));
        ASSERT_NE(nullptr, lastCreated);
        process = lastCreated;
    }

    GrafPtr HostWindow(const char* title, int16_t h = 100, int16_t v = 80)
    {
        windows.push_back(Platform::NewWindow(title, 400, 300, h, v));
        return windows.back();
    }

    CRTASPluginViewHelper& Helper() { return *process->GetViewHelper(); }
    id Child() { return static_cast<id>(Helper().GetWindow().GetNativeHandle()); }
    id ChildContent() { return ObjCSend<id>(Child(), "contentView"); }
    static Quarn::Core::C2DSize SizeOf(id view)
    {
        const NSRect frame = ObjCSend<NSRect>(view, "frame");
        return Quarn::Core::C2DSize(int(frame.size.width), int(frame.size.height));
    }
    std::vector<Platform::CControlDataService::SToken> ResizeTokens()
    {
        std::vector<Platform::CControlDataService::SToken> found;
        for (const auto& token : Platform::CControlDataService::Get().GetDispatchedTokens())
            if (token.SubType() == HostToken::kWindowResize)
                found.push_back(token);
        return found;
    }

    id pool = nullptr;
    std::unique_ptr<CProcessGroup> group;
    uint32_t type = 0;
    int32_t processID = 0;
    CRTASEffectProcess* process = nullptr;
    CFakeEditor* editor = nullptr;  // owned by the process
    std::vector<GrafPtr> windows;
};

TEST_F(PluginView, WithoutAnEditorTheLibraryAnswers)
{
    Create(nullptr);
    EXPECT_EQ(nullptr, process->GetViewHelper());
    Rect rect = {1, 2, 3, 4};
    EXPECT_EQ(0, process->GetViewRect(&rect));
    EXPECT_EQ(0, rect.top);
    EXPECT_EQ(0, rect.right);
    EXPECT_EQ(0, process->SetViewPort(HostWindow("Host")));
    EXPECT_EQ(0, process->SetViewPort(nullptr));
}

TEST_F(PluginView, ViewRectBeforeAnyPortAttachesTheEditorToThePlaceholder)
{
    Create(new CFakeEditor);
    ASSERT_NE(nullptr, dynamic_cast<QuarnExt::RTASPlugin::CRTASPluginView*>(process->GetView()));
    Rect rect = {};
    EXPECT_EQ(0, process->GetViewRect(&rect));
    EXPECT_EQ(0, rect.top);
    EXPECT_EQ(0, rect.left);
    EXPECT_EQ(200, rect.bottom);
    EXPECT_EQ(320, rect.right);
    EXPECT_EQ(std::vector<std::string>{"attach placeholder"}, editor->log);
    EXPECT_FALSE(Helper().IsAttached());
    EXPECT_FALSE(Helper().GetWindow().IsCreated());
    EXPECT_EQ(0, process->GetViewRect(nullptr));
}

// A helper that cannot be made for want of memory leaves no listener on the editor, and what it
// made (its placeholder view) is freed, as the leak checker sees.
TEST_F(PluginView, AHelperThatRunsOutOfMemoryWhileMadeLeavesNothingBehind)
{
    CFakeEditor fake;
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn([&](std::size_t nth, auto failing) {
        std::unique_ptr<CRTASPluginViewHelper> helper;
        const bool threw = failing([&] { helper.reset(new CRTASPluginViewHelper(&fake, nullptr)); }).threw;
        EXPECT_EQ(threw ? 0 : 1, fake.sizeChanged.GetListenerCount()) << nth;
        EXPECT_EQ(threw ? 0 : 1, fake.opacityChanged.GetListenerCount()) << nth;
    }));
}

// An editor open as its instance goes is closed whole however short memory is, also while it
// runs short for a while: no exception leaves the helper's teardown (it would end the host), its
// window over the host's is freed with the editor's views, and nothing listens to the editor.
TEST_F(PluginView, AnEditorOpenAsTheHelperGoesClosesWholeWhileMemoryRunsOut)
{
    CFakeEditor fake;
    fake.withView = true;
    GrafPtr port = HostWindow("Host");
    // What the first editor window makes once for the process.
    std::make_unique<CRTASPluginViewHelper>(&fake, nullptr)->SetViewPort(port);
    fake.view.reset();
    const long live = objc_liveInstanceCount();
    const auto life = [&](std::size_t nth, auto failing) {
        id lifePool = objc_alloc_init(NSAutoreleasePoolClass());
        auto helper = std::make_unique<CRTASPluginViewHelper>(&fake, nullptr);
        helper->SetViewPort(port);
        ASSERT_TRUE(helper->IsAttached());
        EXPECT_FALSE(failing([&] { helper.reset(); }).threw) << nth;
        EXPECT_EQ(0, fake.sizeChanged.GetListenerCount()) << nth;
        EXPECT_EQ(0, fake.opacityChanged.GetListenerCount()) << nth;
        EXPECT_EQ(nullptr, fake.view->GetNativeHandle()) << nth;
        fake.view.reset();
        fake.log.clear();
        objc_release(lifePool);
        EXPECT_EQ(live, objc_liveInstanceCount()) << nth;
    };
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(life));
    EXPECT_TRUE(Quarn::Testing::FailBurstsFromEachAllocationInTurn(life, 3, 200));
}

// A port the editor cannot be opened in for want of memory, at any step, leaves it closed with no
// window over the host's and nothing half made that the helper's teardown would trip over; once
// memory is back the same port opens it.
TEST_F(PluginView, APortThatRunsOutOfMemoryLeavesTheEditorClosedUntilMemoryIsBack)
{
    CFakeEditor fake;
    fake.withView = true;
    GrafPtr port = HostWindow("Host");
    std::make_unique<CRTASPluginViewHelper>(&fake, nullptr)->SetViewPort(port);
    fake.view.reset();
    const long live = objc_liveInstanceCount();
    const auto life = [&](std::size_t nth, auto failing) {
        id lifePool = objc_alloc_init(NSAutoreleasePoolClass());
        auto helper = std::make_unique<CRTASPluginViewHelper>(&fake, nullptr);
        if (failing([&] { helper->SetViewPort(port); }).threw)
        {
            EXPECT_FALSE(helper->IsAttached()) << nth;
            EXPECT_FALSE(helper->GetWindow().IsCreated()) << nth;
            EXPECT_EQ(nullptr, helper->GetHostWindow()) << nth;
            EXPECT_TRUE(fake.view == nullptr || fake.view->GetNativeHandle() == nullptr) << nth;
        }
        helper->SetViewPort(port);
        EXPECT_TRUE(helper->IsAttached()) << nth;
        EXPECT_TRUE(helper->GetWindow().IsCreated()) << nth;
        EXPECT_TRUE(ObjCSend<BOOL>(static_cast<id>(helper->GetWindow().GetNativeHandle()), "isVisible")) << nth;
        helper.reset();
        fake.view.reset();
        fake.log.clear();
        objc_release(lifePool);
        EXPECT_EQ(live, objc_liveInstanceCount()) << nth;
    };
    EXPECT_TRUE(Quarn::Testing::FailEachAllocationInTurn(life));
    EXPECT_TRUE(Quarn::Testing::FailBurstsFromEachAllocationInTurn(life, 3, 200));
}

TEST_F(PluginView, APortOpensABorderlessChildWindowOverTheHostWindow)
{
    Create(new CFakeEditor);
    editor->opacity = 0.75f;
    GrafPtr port = HostWindow("Host", 100, 80);
    EXPECT_EQ(0, process->SetViewPort(port));

    ASSERT_NE(nullptr, Child());
    id host = Helper().GetHostWindow();
    EXPECT_EQ(host, ObjCSend<id>(Child(), "parentWindow"));
    EXPECT_EQ(static_cast<void*>(port), ObjCSend<void*>(host, "windowRef"));
    EXPECT_STREQ(CMyRTASWindow::kTitle, NSStringToStd(ObjCSend<id>(Child(), "title")).c_str());
    EXPECT_TRUE(ObjCSend<BOOL>(Child(), "isExcludedFromWindowsMenu"));
    EXPECT_FALSE(ObjCSend<BOOL>(Child(), "hasShadow"));
    EXPECT_TRUE(ObjCSend<BOOL>(Child(), "isVisible"));
    // The child window lies over the host's content, at the host window's top-left.
    const NSRect screen = ObjCSend<NSRect>(NSScreen_mainScreen(), "frame");
    const NSRect frame = ObjCSend<NSRect>(Child(), "frame");
    EXPECT_EQ(100, int(frame.origin.x));
    EXPECT_EQ(80, int(screen.size.height - frame.origin.y - frame.size.height));
    EXPECT_EQ(Quarn::Core::C2DSize(320, 200), SizeOf(ChildContent()));
    const std::vector<id> ordered = NSApp_orderedWindows();
    ASSERT_GE(ordered.size(), 2u);
    EXPECT_EQ(Child(), ordered.back());
    EXPECT_EQ(host, ordered[ordered.size() - 2]);

    EXPECT_EQ((std::vector<std::string>{"attach content", "visible 1"}), editor->log);
    EXPECT_EQ(ChildContent(), static_cast<id>(editor->parent));
    EXPECT_TRUE(Helper().IsAttached());
    EXPECT_FLOAT_EQ(0.75f, ObjCSend<float>(host, "alphaValue"));
}

TEST_F(PluginView, ASecondPortReparentsTheChildWindowAndANullPortClosesIt)
{
    Create(new CFakeEditor);
    GrafPtr first = HostWindow("Host");
    GrafPtr second = HostWindow("Host again", 300, 200);
    process->SetViewPort(first);
    id child = Child();
    id firstHost = objc_retain(Helper().GetHostWindow());

    process->SetViewPort(second);
    EXPECT_EQ(child, Child());
    id host = Helper().GetHostWindow();
    EXPECT_NE(firstHost, host);
    EXPECT_EQ(static_cast<void*>(second), ObjCSend<void*>(host, "windowRef"));
    EXPECT_EQ(host, ObjCSend<id>(Child(), "parentWindow"));
    EXPECT_EQ(0, ObjCSend<NSUInteger>(ObjCSend<id>(firstHost, "childWindows"), "count"));
    objc_release(firstHost);

    process->SetViewPort(nullptr);
    EXPECT_FALSE(Helper().GetWindow().IsCreated());
    EXPECT_EQ(nullptr, Helper().GetHostWindow());
    EXPECT_FALSE(Helper().IsAttached());
    EXPECT_EQ("detach", editor->log.back());

    editor->log.clear();
    process->SetViewPort(first);
    EXPECT_TRUE(Helper().GetWindow().IsCreated());
    EXPECT_EQ((std::vector<std::string>{"attach content", "visible 1"}), editor->log);
}

// The Cocoa window over the host's window holds it: the host may dispose of its window first.
TEST_F(PluginView, TheHostWindowOutlivesItsDisposalWhileTheCocoaWindowHoldsIt)
{
    Create(new CFakeEditor);
    GrafPtr port = Platform::NewWindow("Host", 400, 300, 10, 10);
    process->SetViewPort(port);
    Platform::DisposePort(port);
    EXPECT_FALSE(IsValidWindowPtr(reinterpret_cast<WindowRef>(port)));
    process->SetViewPort(nullptr);
}

TEST_F(PluginView, SizeChangesReachTheHostOncePerDistinctSize)
{
    Create(new CFakeEditor);
    editor->Resize(100, 50);  // not attached: nothing follows
    EXPECT_TRUE(ResizeTokens().empty());

    Platform::CControlDataService::Get().ClearDispatchedTokens();
    process->SetViewPort(HostWindow("Host"));
    editor->Resize(500, 320);
    editor->Resize(500, 320);
    Rect bounds = {};
    process->GetView()->GetBounds(&bounds);
    EXPECT_EQ(320, bounds.bottom);
    EXPECT_EQ(500, bounds.right);
    EXPECT_EQ(Quarn::Core::C2DSize(500, 320), SizeOf(ChildContent()));
    std::vector<Platform::CControlDataService::SToken> tokens = ResizeTokens();
    ASSERT_EQ(1u, tokens.size());

    const int32_t host = process->GetHostID();
    EXPECT_NE(0, host);
    std::vector<uint8_t> expected(38, 0);
    HostToken::PutLong(expected.data(), 0, uint32_t(host));
    HostToken::PutLong(expected.data(), 4, FourCharCode("SETV"));
    HostToken::PutLong(expected.data(), 8, FourCharCode("WNRS"));
    HostToken::PutLong(expected.data(), 12, FourCharCode("DGDN"));
    HostToken::PutLong(expected.data(), 16, FourCharCode("Proc"));
    HostToken::PutLong(expected.data(), 20, uint32_t(host));
    HostToken::PutShort(expected.data(), 36, 38);
    EXPECT_EQ(expected, tokens[0].bytes);

    editor->Resize(480, 320);
    EXPECT_EQ(2u, ResizeTokens().size());
    process->SetViewPort(nullptr);
    editor->Resize(200, 100);
    EXPECT_EQ(2u, ResizeTokens().size());
}

// The host's rectangle holds 16-bit coordinates: an editor larger than that (one that grew
// after its skin loaded) is given as the largest rectangle, never a wrapped or negative one.
TEST_F(PluginView, AnEditorBeyondTheHostsCoordinatesGetsTheLargestRectangle)
{
    Create(new CFakeEditor);
    const struct
    {
        int width, height;
        int16_t right, bottom;
    } cases[] = {
        {8, 150000, 8, 32767},
        {45000, 32767, 32767, 32767},
        {2147483647, 2147483647, 32767, 32767},
        {-5, -2147483647 - 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        editor->size = Quarn::Core::C2DSize(c.width, c.height);
        Rect rect = {};
        EXPECT_EQ(0, process->GetViewRect(&rect));
        EXPECT_EQ(c.right, rect.right) << c.width;
        EXPECT_EQ(c.bottom, rect.bottom) << c.height;
    }
    process->SetViewPort(HostWindow("Host"));
    editor->Resize(8, 150000);
    Rect bounds = {};
    process->GetView()->GetBounds(&bounds);
    EXPECT_EQ(32767, bounds.bottom);
    EXPECT_EQ(8, bounds.right);
}

TEST_F(PluginView, OpacityFollowsTheEditor)
{
    Create(new CFakeEditor);
    process->SetViewPort(HostWindow("Host"));
    editor->Fade(0.5f);
    EXPECT_FLOAT_EQ(0.5f, ObjCSend<float>(Helper().GetHostWindow(), "alphaValue"));
}

// A key-down the editor leaves goes to the host's front window once: the event it posts comes
// back to the editor window with the same timestamp and is not posted again. Other editor
// windows (they share the title) are passed over.
TEST_F(PluginView, KeyDownsGoOnToTheHostsFrontWindowOnce)
{
    Create(new CFakeEditor);
    HostWindow("Session");
    GrafPtr host = HostWindow("Plug-in");
    process->SetViewPort(host);
    GrafPtr otherEditor = HostWindow(CMyRTASWindow::kTitle);
    ASSERT_EQ(reinterpret_cast<WindowRef>(otherEditor), FrontNonFloatingWindow());

    CEventDescription key;
    key.type = NSKeyDown;
    key.window = Child();
    key.characters = "a";
    key.timestamp = 12.5;
    ObjCSend(Child(), "sendEvent:", NSEvent_create(key));
    ObjCSend(Child(), "sendEvent:", NSEvent_create(key));
    key.type = NSKeyUp;
    ObjCSend(Child(), "sendEvent:", NSEvent_create(key));

    EXPECT_EQ(reinterpret_cast<WindowRef>(host), Platform::GetActiveWindow());
    id posted = ObjCSend<id>(NSApp_shared(), "nextEvent");
    ASSERT_NE(nullptr, posted);
    EXPECT_EQ(NSUInteger(NSKeyDown), ObjCSend<NSUInteger>(posted, "type"));
    EXPECT_EQ(12.5, ObjCSend<double>(posted, "timestamp"));
    objc_release(posted);
    EXPECT_EQ(nullptr, ObjCSend<id>(NSApp_shared(), "nextEvent"));

    // A new key stroke goes on again.
    key.type = NSKeyDown;
    key.timestamp = 13.0;
    ObjCSend(Child(), "sendEvent:", NSEvent_create(key));
    id again = ObjCSend<id>(NSApp_shared(), "nextEvent");
    EXPECT_NE(nullptr, again);
    objc_release(again);
}

}  // namespace
