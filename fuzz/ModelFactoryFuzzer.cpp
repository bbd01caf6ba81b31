// A model file through the model factory into a skin model: the pre-pass and the main pass, the
// factory's MODEL vocabulary (parameters, strings, curves, formulas, links, animators, histories,
// collections), then time running over the timed objects, then the model's state captured and applied back.
#include <cstdint>
#include <memory>
#include <string>

#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/SkinEngine/SkinModelFactory.h"
#include "fuzz/SkinFuzzSupport.h"
#include "tests/Quarn/DataModel/LinkTestSupport.h"

using namespace Quarn;
using namespace Quarn::SkinEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Skins of any size a user may pick: the parser's budgets, not the input's length, bound
    // the work.
    if (size > (1 << 20))
        return -1;
    const std::string path = QuarnFuzz::WriteSkinFiles(data, size, "model.model");
    if (path.empty())
        return 0;

    QuarnTest::CManualClock clock;
    QuarnTest::CManualTimerProvider timer(clock);
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    CSkinModel model(&timer, nullptr, &log);
    for (bool prePass : {true, false})
    {
        {
            CSkinModelFactory factory(&log, &parser, &model, nullptr, nullptr);
            factory.SetClock(&clock);
            if (factory.Parse(path.c_str(), prePass))
            {
                timer.Advance(250);
                CSkinModel::CState state;
                model.CaptureState(state);
                model.ApplyState(state);
            }
        }
        model.Clear();
    }
    return 0;
}
