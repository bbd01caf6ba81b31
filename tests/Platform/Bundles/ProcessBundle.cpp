// A plug-in bundle with a DSP process group of four types, whose processes carry three controls:
// 'PrA1' (two in, two out), 'PrB2' (held back with hold code 7 until the host enables it),
// 'PrC3' (one in, one out; its processes have an active control token service whose tokens reach
// the engine as FicSDSDispatchToken calls) and 'Fail' (its process cannot be made).

#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Utilities/PascalString.h"
#include "HostPluginLibrary/Processes/PluginControl.h"

namespace {

class CTestProcess : public CProcess
{
public:
    CTestProcess(int16_t channels, bool tokens) : channels(channels), tokens(tokens) {}

    void Initialize() override
    {
        CProcess::Initialize();
        AddControl(new CPluginControl_OnOff(FourCharCode("bypa"), "Master Bypass\nBypass\nByp", 0, true, nullptr,
                                            nullptr));
        AddControl(new CPluginControl_Discrete(FourCharCode("gain"), "Gain", 0, 10, 5, true));
        AddControl(new CPluginControl_Discrete(FourCharCode("note"), "Note", 0, 127, 64, false));
    }
    int32_t GetNumInputs(int16_t* out) override
    {
        *out = channels;
        return 0;
    }
    int32_t GetNumOutputs(int16_t* out) override
    {
        *out = channels;
        return 0;
    }
    bool IsControlTokenServiceActive() const override { return tokens; }
    int32_t SendControlValueToken(int32_t control, int32_t value) override { return Send(control, value); }
    int32_t SendSetValueToken(int32_t control, int32_t value) override { return Send(control, value); }

private:
    // The engine records the token: a value token addressed to the control's index.
    int32_t Send(int32_t control, int32_t value)
    {
        uint8_t token[HostToken::kValueSize];
        HostToken::WriteHeader(token, control, HostToken::kSetValue, HostToken::kControlValue, HostToken::kValueSize);
        HostToken::PutLong(token, HostToken::kPayload, static_cast<uint32_t>(value));
        return FicSDSDispatchToken(token);
    }

    int16_t channels;
    bool tokens;
};

class CTestType : public CDSPProcessType
{
public:
    CTestType(const char (&code)[5], int32_t hold, int16_t channels, bool tokens, bool fails)
        : code(FourCharCode(code)), channels(channels), tokens(tokens), fails(fails)
    {
        holdCode = hold;
    }

    int32_t GetTypeCode(uint32_t* out) override
    {
        *out = code;
        return 0;
    }
    int32_t GetNumInputs(int32_t, int16_t* out) override
    {
        *out = channels;
        return 0;
    }
    int32_t GetNumOutputs(int32_t, int16_t* out) override
    {
        *out = channels;
        return 0;
    }
    CProcess* NewProcess() override { return fails ? nullptr : new CTestProcess(channels, tokens); }

private:
    uint32_t code;
    int16_t channels;
    bool tokens;
    bool fails;
};

class CTestGroup : public CDSPProcessGroup
{
public:
    void CreateProcessTypes() override
    {
        AddProcessType(new CTestType("PrA1", 0, 2, false, false));
        AddProcessType(new CTestType("PrB2", 7, 1, false, false));
        AddProcessType(new CTestType("PrC3", 0, 1, true, false));
        AddProcessType(new CTestType("Fail", 0, 1, false, true));
    }
    int32_t GetTypeIDs(int32_t index, uint32_t* outManufacturerId, uint32_t* outTypeId, uint32_t* outThird) override
    {
        CProcessType* type = FindProcessTypeByIndex(static_cast<int16_t>(index + 1));
        *outManufacturerId = FourCharCode("dvrn");
        type->GetTypeCode(outTypeId);
        *outThird = 0;
        return 0;
    }
    int32_t GetProductName(unsigned char* out, int32_t maxLength) override
    {
        FitNameToLength(out, "Process Test\nPTest", maxLength);
        return 0;
    }
};

}  // namespace

CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    return new CTestGroup();
}
