// The equalizer's descriptions: input and output parameters, response curves, process and product
// information and the built-in preset. All are built once, on first use, and shared.

#include <cstdio>

#include "Plugins/Trilune/Trilune.h"
#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/DataModel/ParamValueToText.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/Math/FunctionsLibrary.h"

namespace PluginsFilters {

using Quarn::DataModel::Objects::CCurveInfo;
using Quarn::DataModel::Objects::CEnumToText;
using Quarn::DataModel::Objects::CParamInfo;
using Quarn::DataModel::Objects::CParamValueToText;
using Quarn::DataModel::Objects::CProductInfo;
using Quarn::DataModel::Objects::eParamTypeBoolean;
using Quarn::DataModel::Objects::eParamTypeFloat;
using Quarn::DataModel::Objects::eParamTypeTrigger;
using Quarn::DataModel::Objects::IParamValueToText;
using Quarn::Math::FunctionsLibrary::FromdB;

namespace {

// Builds the text conversion of a two-state parameter from its texts joined by semicolons, such as
// "Off;On". The converter is created with new and passed into the parameter info.
IParamValueToText* Switch(const char* texts)
{
    return new CEnumToText(texts, 0);
}

// Builds the display conversion from a printf-style format. The callers pass "%.0f", "%.2f" or
// "%+.1f"; the last shows a sign, so 3 dB reads +3.0.
IParamValueToText* Format(const char* format)
{
    return new CParamValueToText(format, false, "{value}");
}

// A switch always spans 0 to 1 and starts at 0, with no unit.
CParamInfo Boolean(const char* name, const char* texts)
{
    return CParamInfo(eParamTypeBoolean, 0.0f, 1.0f, 0.0f, name, "", "", Switch(texts));
}

CParamInfo Float(const char* name, float min, float max, float defaultValue, const char* unit, const char* format)
{
    return CParamInfo(eParamTypeFloat, min, max, defaultValue, name, unit, "", Format(format));
}

// Every parameter's description, indexed by the CTrilune parameter enumerators. The constructor
// assigns each slot by its enumerator, so the order of the statements is free, and a slot it does
// not assign keeps a default-constructed CParamInfo.
struct CInputParamInfoTable
{
    CParamInfo infos[CTrilune::eParamCount];

    CInputParamInfoTable()
    {
        infos[CTrilune::eLimiter] = Boolean("Limiter", "Off;On");
        infos[CTrilune::eOversample] = Boolean("Oversample", "Off;On");
        infos[CTrilune::eNonLinear] = Float("Non Linear", 0.0f, 100.0f, 0.0f, "%", "%.0f");
        infos[CTrilune::eCompDist] = Float("Comp-Dist", 0.0f, 100.0f, 30.0f, "%", "%.0f");
        // A trigger with the conversion its kind gets by default.
        infos[CTrilune::eClipReset] = CParamInfo(eParamTypeTrigger, 0.0f, 1.0f, 0.0f, "Clip Reset", "", "");
        infos[CTrilune::ePre] = Float("Pre", -40.0f, 40.0f, 0.0f, "dB", "%+.1f");
        infos[CTrilune::eLowActive] = Boolean("Low Active", "Off;On");
        infos[CTrilune::eLowFreq] = Float("Low Freq", 20.0f, 10000.0f, 100.0f, "Hz", "%.0f");
        infos[CTrilune::eLowGain] = Float("Low Gain", -40.0f, 40.0f, 0.0f, "dB", "%+.1f");
        infos[CTrilune::eLowCut] = Boolean("Low Cut", "Shelf;Cut");
        infos[CTrilune::eHighActive] = Boolean("High Active", "Off;On");
        infos[CTrilune::eHighFreq] = Float("High Freq", 200.0f, 20000.0f, 7000.0f, "Hz", "%.0f");
        infos[CTrilune::eHighGain] = Float("High Gain", -40.0f, 40.0f, 0.0f, "dB", "%+.1f");
        infos[CTrilune::eHighCut] = Boolean("High Cut", "Shelf;Cut");
        for (int k = 1; k <= CTrilune::eBandCount; ++k)
        {
            // Each band takes four consecutive slots from eBand1Active on (active, frequency,
            // bandwidth and gain), so the enumerators must keep that layout. For example, band 3
            // starts at eBand1Active + 8.
            const int first = CTrilune::eBand1Active + 4 * (k - 1);
            // The longest name, "Bandwidth " followed by the number, fits the 32 bytes for any
            // int.
            char name[32];
            std::snprintf(name, sizeof name, "Band %d Active", k);
            infos[first] = Boolean(name, "Off;On");
            std::snprintf(name, sizeof name, "Freq %d", k);
            // The default doubles from band to band: 200 Hz for band 1, 400 Hz for band 2 and 800
            // Hz for band 3.
            infos[first + 1] = Float(name, 20.0f, 20000.0f, 200.0f * float(1 << (k - 1)), "Hz", "%.0f");
            std::snprintf(name, sizeof name, "Bandwidth %d", k);
            infos[first + 2] = Float(name, 0.01f, 5.0f, 1.0f, "Oct", "%.2f");
            std::snprintf(name, sizeof name, "Gain %d", k);
            infos[first + 3] = Float(name, -40.0f, 40.0f, 0.0f, "dB", "%+.1f");
        }
        infos[CTrilune::ePost] = Float("Post", -40.0f, 40.0f, 0.0f, "dB", "%+.1f");
    }
};

// Curve descriptions: four whole-filter and shelf curves in slots 0 to 3, then band k's curve in
// slot 3 + k, so eCurveCount must be at least 4 + eBandCount.
struct COutputCurveInfoTable
{
    CCurveInfo infos[CTrilune::eCurveCount];

    COutputCurveInfoTable()
    {
        const CParamInfo frequency(eParamTypeFloat, 20.0f, 22000.0f, 20.0f, "Frequency", "Hz", "");
        // The linear gain curve spans the same ±40 dB as the dB curves, turned into factors by
        // FromdB.
        const CParamInfo linearGain(eParamTypeFloat, FromdB(-40.0f), FromdB(40.0f), FromdB(0.0f), "Gain", "", "");
        const CParamInfo gaindB(eParamTypeFloat, -40.0f, 40.0f, 0.0f, "Gain", "dB", "");
        infos[0] = CCurveInfo("Frequency Response (Gain)", "", frequency, linearGain);
        infos[1] = CCurveInfo("Frequency Response (Gain dB)", "", frequency, gaindB);
        infos[2] = CCurveInfo("Low Frequency Response", "", frequency, gaindB);
        infos[3] = CCurveInfo("High Frequency Response", "", frequency, gaindB);
        for (int k = 1; k <= CTrilune::eBandCount; ++k)
        {
            char name[40];
            std::snprintf(name, sizeof name, "Mid %d Frequency Response", k);
            infos[3 + k] = CCurveInfo(name, "", frequency, gaindB);
        }
    }
};

}  // namespace

// The table is a function-local static, built on the first call and shared by all later ones, so
// the pointer stays valid for the program's life.
const CParamInfo* CTrilune::GetInputParamInfoTable()
{
    static const CInputParamInfoTable table;
    return table.infos;
}

const CParamInfo* CTrilune::GetOutputParamInfoTable()
{
    // Three meters: compression and peak in dB from -60 to 0, with peak resting at -60, and the
    // clip flag.
    static const CParamInfo infos[eOutputCount] = {
        CParamInfo(eParamTypeFloat, -60.0f, 0.0f, 0.0f, "Compression", "dB", ""),
        CParamInfo(eParamTypeFloat, -60.0f, 0.0f, -60.0f, "Peak", "dB", ""),
        CParamInfo(eParamTypeBoolean, 0.0f, 1.0f, 0.0f, "Clip", "", ""),
    };
    return infos;
}

const CCurveInfo* CTrilune::GetOutputCurveInfoTable()
{
    static const COutputCurveInfoTable table;
    return table.infos;
}

const Quarn::DataModel::Objects::IConstProductInfo& CTrilune::GetProductInfo() const
{
    static const CProductInfo info("Trilune", "3.0", "Copyright (c) 2004-2007 Druvan Audio", "Parametric Equalizer");
    return info;
}

const Quarn::Audio::DSP::IProcessInfo* CTrilune::GetProcessInfo() const
{
    static const Quarn::Audio::DSP::CProcessInfo info(1, 1);
    return &info;
}

// A preset named "Flat" that holds each parameter's default, taken from the infos of the first
// call only. Later calls return that same preset whatever infos they pass.
const Quarn::Audio::DSP::CLegacyPreset& CTrilune::GetFlatPreset(const IConstParamInfos& infos)
{
    struct CFlat
    {
        // defaults is declared before preset, so it exists when preset's initializer runs Fill and
        // reads it. Swapping the two members would hand preset an unbuilt object.
        explicit CFlat(const IConstParamInfos& infos) : defaults(infos.GetCount()), preset(0, Fill(infos), "Flat", "")
        {}

        const Quarn::Audio::DSP::CParamsValues& Fill(const IConstParamInfos& infos)
        {
            for (int i = 0; i < infos.GetCount(); ++i)
                defaults.SetValue(i, infos.Get(i).GetDefault());
            return defaults;
        }

        Quarn::Audio::DSP::CParamsValues defaults;
        Quarn::Audio::DSP::CLegacyPreset preset;
    };
    static const CFlat flat(infos);
    return flat.preset;
}

}  // namespace PluginsFilters
