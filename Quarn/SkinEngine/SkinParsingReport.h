#pragma once

#include "Quarn/Core/CharString.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"

namespace Quarn {
namespace GUI {
class IWidget;
}

namespace SkinEngine {

enum ESkinParsingReport
{
    eNoSkinParsingReport,
    eSkinParsingErrorReport,
    eSkinParsingWarningReport,
    eSkinParsingInfoReport
};

// The one report a user sees after a parse: errors always, warnings unless hidden, information
// on request, in the order they were logged. A parse without errors or shown warnings adds
// "Skin parsing successful" to the log. Returns the kind of box to show, with its text and title.
ESkinParsingReport MakeSkinParsingReport(CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo,
                                         Core::CCharString& text, Core::CCharString& title);

// Shows the report as a modal message box owned by the window's native view (none without a
// window); shows nothing when there is nothing to tell.
void ShowSkinParsingReport(CoreUtilities::CMemMessageLog& log, GUI::IWidget* window, bool showWarnings,
                           bool showInfo);

}  // namespace SkinEngine
}  // namespace Quarn
