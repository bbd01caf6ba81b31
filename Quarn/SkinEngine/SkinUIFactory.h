#pragma once

#include "Quarn/Core/MessageLog.h"
#include "Quarn/GUI/ResourcesManager.h"
#include "Quarn/SkinEngine/SkinParser.h"
#include "Quarn/SkinEngine/SkinUI.h"
#include "Quarn/SkinEngine/SkinUIElementsHandler.h"

namespace Quarn {
namespace SkinEngine {

// Turns one skin file into the widget tree of a skin window, in two passes over the file: the
// pre-pass records which ids the skin refers to, the main pass builds the model objects and
// the widgets. The SKIN root element configures the window and makes the root of the tree.
class CSkinUIFactory
{
public:
    CSkinUIFactory(Core::IMessageLog* log, CSkinParser* parser, ISkinWindow* window,
                   GUI::CResourcesManager* resourcesManager);
    ~CSkinUIFactory();

    CSkinUIFactory(const CSkinUIFactory&) = delete;
    CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;

    bool PreParse(const char* path);
    // Runs the pre-pass first when it has not run since the last main pass.
    bool Parse(const char* path);
    void RegisterElements();
    // Forgets everything a previous parse left.
    void ResetHandlerState();

    bool BeginSkin(const Containers::IConstNamedAttributes& attributes);
    bool EndSkin();

    CSkinUIElementsHandler& GetHandler() { return handler; }
    bool IsPreParsed() const { return preParsed; }

private:
    void Report(int type, const char* text);
    // Whether a SKIN size attribute (-1 when absent) is one a window can have; logs an error when
    // not.
    bool CheckWindowExtent(const char* name, int value);

    Core::IMessageLog* log;
    CSkinParser* parser;
    bool preParsed;
    ISkinWindow* window;
    bool lightRoot;
    CSkinUIElementsHandler handler;
};

}  // namespace SkinEngine
}  // namespace Quarn
