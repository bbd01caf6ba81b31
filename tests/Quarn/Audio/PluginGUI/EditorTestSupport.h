#pragma once

// What the editor's tests share: running what was posted to the GUI thread, and instances of
// the stereo build with their skinned editor, made as its bundle makes them by an in-process
// process group, so that a test reaches the instance and its editor. The test program's data
// folder is the stereo bundle's (see the top-level CMakeLists.txt): its default skin, models and
// factory presets.

#include <cstdint>
#include <memory>
#include <mutex>

#include "HostPluginLibrary/Processes/ProcessGroup.h"
#include "Quarn/Audio/PluginGUI/AudioPluginSkinGUI.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"

namespace EditorTest {

// Runs what was posted to the GUI thread (the calling thread's run loop) for a few rounds.
void Pump(int rounds = 5);

// Keeps the instances' per-user settings in a fresh folder of the process; call before the first
// instance of the process is made (the settings of the module are read once).
void UseScratchUserFolder();

// The stereo build's process group; instances are created and deleted through its type, as the
// host does, on whichever thread calls.
class CStereoGroup
{
public:
    CStereoGroup();
    ~CStereoGroup();
    CStereoGroup(const CStereoGroup&) = delete;
    CStereoGroup& operator=(const CStereoGroup&) = delete;

    bool IsValid() const { return group != nullptr && type != 0; }
    // A new instance and its id (null when the type refused).
    QuarnExt::RTASPlugin::CRTASEffectProcess* Create(int32_t& id);
    void Delete(int32_t id);

    static Quarn::Audio::Plugin::CAudioPluginSkinGUI& EditorOf(QuarnExt::RTASPlugin::CRTASEffectProcess& process);

private:
    std::unique_ptr<CProcessGroup> group;
    uint32_t type = 0;
    std::mutex lock;  // the creator callback hands its process over through a static
};

}  // namespace EditorTest
