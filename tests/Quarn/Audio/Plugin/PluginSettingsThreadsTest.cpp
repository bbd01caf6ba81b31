#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "Quarn/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Quarn/Audio/Plugin/MIDIController.h"
#include "Quarn/CoreUtilities/DynamicCollection.h"
#include "Quarn/DataModel/ParamInfo.h"

namespace {

using namespace Quarn::Audio::Plugin;

// The GUI thread rewrites an instance's mappings (through the global settings and through the
// setters) while the audio thread reads every field without a lock, as the MIDI input and
// output do; ThreadSanitizer checks that no read races with a write.
TEST(PluginSettingsThreads, AudioThreadReadsWhileTheGUIWrites)
{
    PluginTests::CTestPaths paths("/nowhere data", "");
    CAudioPluginDefaultSettings defaults(paths);
    Quarn::CoreUtilities::TDynamicCollection<Quarn::DataModel::Objects::CParamInfo,
                                             Quarn::DataModel::Objects::IConstParamInfo>
        inputs(8), outputs(4);
    defaults.SetParamInfos(inputs, outputs);
    CMIDIController controller(8, 4);
    CMIDICCSettings edited(8);
    CAutomationSettings flags(4);

    std::atomic<bool> stop(false);
    std::atomic<long> seen(0);
    std::thread audio([&]() {
        long sum = 0;
        CMIDICCMessage received;
        while (!stop.load())
        {
            const IMIDIController& reader = controller;
            for (int i = 0; i < reader.GetInputCCSettings().GetCount(); ++i)
            {
                const IMIDICCSetting& s = reader.GetInputCCSettings().Get(i);
                sum += s.GetChannel() + s.GetNumber() + s.GetCurve() + (s.IsEnabled() ? 1 : 0);
                sum += long(s.GetMin() + s.GetMax());
            }
            for (int i = 0; i < reader.GetAutomationSettings().GetCount(); ++i)
                sum += reader.GetAutomationSettings().Get(i).IsEnabled() ? 1 : 0;
            received.SetValue(int(sum & 127));
            controller.GetLastMessage().Assign(received, true);
        }
        seen.store(sum);
    });

    for (int round = 0; round < 300; ++round)
    {
        for (int i = 0; i < 8; ++i)
        {
            edited.Get(i).SetChannel((round + i) % 17);
            edited.Get(i).SetNumber((round * 3 + i) % 128);
            edited.Get(i).SetEnabled(round % 2 == 0);
            edited.Get(i).SetCurve(round % 13);
            edited.Get(i).SetMin(float(-round));
            edited.Get(i).SetMax(float(round));
        }
        for (int i = 0; i < 4; ++i)
            flags.Get(i).SetEnabled(round % 3 == 0);
        defaults.SetInputCCSettings(edited);
        defaults.SetAutomationSettings(flags);
        // What an instance following the global lists does on their change, then what the
        // preset dialog and a state restoration do.
        defaults.GetInputCCSettings(controller.GetInputCCSettings());
        defaults.GetAutomationSettings(controller.GetAutomationSettings());
        for (int i = 0; i < 8; ++i)
            dynamic_cast<CMIDICCSetting&>(controller.GetInputCCSettings().Get(i)) = edited.GetElement(7 - i);
        for (int i = 0; i < 4; ++i)
            dynamic_cast<CAutomationSetting&>(controller.GetAutomationSettings().Get(i)) = flags.GetElement(3 - i);
        (void)controller.GetLastMessage().GetValue();
    }
    stop.store(true);
    audio.join();
    EXPECT_GE(seen.load(), 0);
}

}  // namespace
