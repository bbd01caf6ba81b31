#pragma once

#include "Quarn/Core/Command.h"
#include "Quarn/Core/Connect.h"
#include "Quarn/Core/Disconnect.h"
#include "Quarn/SkinEngine/SkinObjects.h"

namespace Quarn {
namespace SkinEngine {
class ISkinModel;
}
}  // namespace Quarn

// The command of a skin's OpenUrl action: opens the current text of a string object. The text
// may come from a string a user edits or a preset restores, so only web and mail addresses
// ("http:", "https:", "mailto:") are opened, through the system's shell-free document opener;
// anything else is refused and the refusal goes to the model's log.
class COpenUrlFunctionWrapperCommand : public virtual Quarn::Core::ICommand,
                                       public virtual Quarn::Core::TIConnect<Quarn::SkinEngine::IConstSkinString>,
                                       public virtual Quarn::Core::IDisconnect
{
public:
    // The model (may be null) whose log hears of refused addresses when the action runs.
    explicit COpenUrlFunctionWrapperCommand(Quarn::SkinEngine::ISkinModel* model = nullptr);
    ~COpenUrlFunctionWrapperCommand() override;

    void Execute() override;
    void Connect(Quarn::SkinEngine::IConstSkinString& text) override;
    void Disconnect() override;

    // Whether a text is an address a skin may open.
    static bool IsAllowedAddress(const char* text);

private:
    Quarn::SkinEngine::ISkinModel* model;
    Quarn::SkinEngine::IConstSkinString* text;
};
