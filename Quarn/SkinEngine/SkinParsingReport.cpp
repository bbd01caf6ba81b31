/*
 * Turns the memory log of a skin parse into the one message box a user sees, and shows it through
 * the macOS native utilities. MakeSkinParsingReport chooses the kind of report by severity: errors
 * come before warnings, and warnings before information. A parse with neither logs a success note
 * before deciding whether to show anything. ShowSkinParsingReport maps the chosen kind to the
 * matching native box, owned by the window's native handle when a window is given.
 */
#include "Quarn/SkinEngine/SkinParsingReport.h"

#include "Quarn/GUI/OSX/OSXNative.h"
#include "Quarn/GUI/Widget.h"

namespace Quarn {
namespace SkinEngine {

using Core::IMessageLog;

namespace {

void AppendLine(Core::CCharString& text, const char* prefix, const char* message)
{
    text.Append("\n- ");
    text.Append(prefix);
    text.Append(message);
}

// Every entry the report shows, in logged order, with its type's prefix.
void AppendEntries(const CoreUtilities::CMemMessageLog& log, bool showErrors, bool showWarnings, bool showInfo,
                   Core::CCharString& text)
{
    // Entries are walked by index in logged order; a type that is not enabled, or is none of the
    // three checked, is skipped.
    for (int i = 0; i < log.GetEntriesCount(); ++i)
    {
        const int type = log.GetMessageType(i);
        if (type == IMessageLog::eError && showErrors)
            AppendLine(text, "error: ", log.GetMessageText(i));
        else if (type == IMessageLog::eWarning && showWarnings)
            AppendLine(text, "warning: ", log.GetMessageText(i));
        else if (type == IMessageLog::eInformation && showInfo)
            AppendLine(text, "info: ", log.GetMessageText(i));
    }
}

}  // namespace

ESkinParsingReport MakeSkinParsingReport(CoreUtilities::CMemMessageLog& log, bool showWarnings, bool showInfo,
                                         Core::CCharString& text, Core::CCharString& title)
{
    // Errors are shown whatever the flags say, and the flags still decide about warnings and
    // information, so an error report can mix all three.
    if (log.GetMessagesCount(IMessageLog::eError) > 0)
    {
        text = "There were errors while parsing the skin:";
        AppendEntries(log, true, showWarnings, showInfo, text);
        title = "Skin Parsing Error";
        return eSkinParsingErrorReport;
    }
    if (showWarnings && log.GetMessagesCount(IMessageLog::eWarning) > 0)
    {
        text = "There were warnings while parsing the skin:";
        // Errors are turned off here only because the first branch has already ruled them out.
        AppendEntries(log, false, true, showInfo, text);
        title = "Skin Parsing Warning";
        return eSkinParsingWarningReport;
    }
    // The note is added only on this path, so it appears itself in the information report below
    // when showInfo is set.
    log.AddMessage(IMessageLog::eInformation, "Skin parsing successful", 0);
    if (!showInfo)
    {
        // Both are cleared so that the caller never keeps text left from an earlier report.
        text.Empty();
        title.Empty();
        return eNoSkinParsingReport;
    }
    text = "Information logged during skin parsing:";
    // Only information entries are listed, without a prefix: no errors exist here, and warnings
    // are either hidden or absent.
    for (int i = 0; i < log.GetEntriesCount(); ++i)
    {
        if (log.GetMessageType(i) == IMessageLog::eInformation)
            AppendLine(text, "", log.GetMessageText(i));
    }
    title = "Skin Parsing Info";
    return eSkinParsingInfoReport;
}

void ShowSkinParsingReport(CoreUtilities::CMemMessageLog& log, GUI::IWidget* window, bool showWarnings, bool showInfo)
{
    Core::CCharString text;
    Core::CCharString title;
    void* owner = window != nullptr ? window->GetNativeHandle() : nullptr;
    switch (MakeSkinParsingReport(log, showWarnings, showInfo, text, title))
    {
    case eSkinParsingErrorReport:
        GUI::OSXGUIUtils::ShowErrorMessage(owner, text.GetCString(), title.GetCString());
        break;
    case eSkinParsingWarningReport:
        GUI::OSXGUIUtils::ShowWarningMessage(owner, text.GetCString(), title.GetCString());
        break;
    case eSkinParsingInfoReport:
        GUI::OSXGUIUtils::ShowInfoMessage(owner, text.GetCString(), title.GetCString());
        break;
    case eNoSkinParsingReport:
        break;
    }
}

}  // namespace SkinEngine
}  // namespace Quarn
