#pragma once

// The editor of the run's instance (InstanceFuzzSupport.h), attached to the headless window of
// SkinFuzzSupport.h. Its data folder is the scratch folder, which holds two skins of the
// persistent-object kind, "editor-default.xml" (the global skin) and "editor-other.xml". Every
// message box is answered, menus are dismissed, and file dialogs take the answer set here.
//
// QUARN_FUZZ_SAVE=FILE makes a target write its seed (what the fresh editor saves) to FILE and
// exit.

#include <string>

#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"

namespace QuarnFuzz {

Quarn::Audio::Plugin::CAudioPluginSkinGUI& Editor();
QuarnExt::RTASPlugin::CRTASEffectProcess& EditorProcess();

// The path the next file dialogs choose; empty cancels them.
void SetFileDialogAnswer(const std::string& path);

// The file the fresh editor's seed goes to, or null.
const char* SeedFile();

}  // namespace QuarnFuzz
