#pragma once

// A headless window with a plain container widget that native controls are created in.

#include "Quarn/GUI/OSX/WidgetTestSupport.h"

namespace WidgetTest {

class CControlFixture : public CWindowFixture
{
protected:
    void SetUp() override
    {
        CWindowFixture::SetUp();
        container.SetSize(Quarn::Core::C2DSize(300, 200));
        ASSERT_TRUE(container.CreateIn(content));
    }

    static id Native(Quarn::GUI::IWidget& widget) { return static_cast<id>(widget.GetNativeHandle()); }

    CTestWidget container{false};
};

// Counts calls of a command, with a log shared by several of them.
class CLogCommand : public Quarn::Core::ICommand
{
public:
    CLogCommand(std::vector<std::string>& log, const char* entry) : log(log), entry(entry) {}
    void Execute() override { log.push_back(entry); }

private:
    std::vector<std::string>& log;
    std::string entry;
};

}  // namespace WidgetTest
