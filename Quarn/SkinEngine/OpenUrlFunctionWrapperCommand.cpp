/*
 * Opens the current text of a connected string object as an address if it passes a scheme check,
 * and logs a refusal otherwise. Connect stores a pointer to the object and Disconnect clears it.
 * Execute reads the text on every run, so the check applies to whatever the object holds at that
 * moment.
 */
#include "Quarn/SkinEngine/OpenUrlFunctionWrapperCommand.h"

#include <cctype>
#include <cstring>
#include <string>

#include "Quarn/GUI/OSX/OSXSystemUtils.h"
#include "Quarn/SkinEngine/SkinModel.h"

COpenUrlFunctionWrapperCommand::COpenUrlFunctionWrapperCommand(Quarn::SkinEngine::ISkinModel* model)
    : model(model), text(nullptr)
{}

COpenUrlFunctionWrapperCommand::~COpenUrlFunctionWrapperCommand() {}

bool COpenUrlFunctionWrapperCommand::IsAllowedAddress(const char* address)
{
    if (address == nullptr)
        return false;
    // Control characters never belong in an address; an opener could read them as separators.
    for (const char* c = address; *c != '\0'; ++c)
    {
        if (static_cast<unsigned char>(*c) < 0x20 || *c == 0x7F)
            return false;
    }
    // Schemes are case-insensitive; anything else (file:, a local path, another program's
    // scheme) could make the opener start a program of the skin's choosing.
    for (const char* scheme : {"http:", "https:", "mailto:"})
    {
        const size_t length = std::strlen(scheme);
        // An address no longer than the scheme is skipped, so "http:" alone never passes; at least
        // one character must follow the colon.
        if (std::strlen(address) <= length)
            continue;
        bool same = true;
        for (size_t i = 0; i < length && same; ++i)
            same = std::tolower(static_cast<unsigned char>(address[i])) == scheme[i];
        if (same)
            return true;
    }
    return false;
}

void COpenUrlFunctionWrapperCommand::Execute()
{
    // Before Connect or after Disconnect, a run does nothing and logs nothing.
    if (text == nullptr)
        return;
    const char* address = text->GetValue();
    if (IsAllowedAddress(address))
    {
        Quarn::System::OpenDocument(address);
        return;
    }
    // With no model, or a model without a log, a refusal goes unreported.
    Quarn::Core::IMessageLog* log = model != nullptr ? model->GetObjects().GetLog() : nullptr;
    if (log != nullptr)
    {
        const std::string message = std::string("'") + (address != nullptr ? address : "") +
                                    "' : not opened, only http:, https: and mailto: addresses can be opened.";
        log->AddMessage(Quarn::Core::IMessageLog::eError, message.c_str(), 0);
    }
}

void COpenUrlFunctionWrapperCommand::Connect(Quarn::SkinEngine::IConstSkinString& object)
{
    text = &object;
}

void COpenUrlFunctionWrapperCommand::Disconnect()
{
    text = nullptr;
}
