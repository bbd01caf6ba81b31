// A plug-in bundle with one effect type whose processes publish themselves to the host's object
// registry with a render routine that doubles the first input into the first output, so that a
// test host finds the routine and the port buffers through the registry alone.

#include <memory>

#include "HostPluginLibrary/Adaptors/AdaptorPlugIn.h"
#include "HostPluginLibrary/EntryPoints/EntryPoints.h"
#include "HostPluginLibrary/Utilities/PascalString.h"

namespace {

// Each process of the single effect type builds an adaptor in Initialize and publishes it. The
// adaptor holds the process's identity, pointers to its two port-word arrays and RenderDoubling.
// Free drops the adaptor before the base process frees. The render routine reaches back through
// the instance's adaptor data to gather the port buffers, writes output 0 as twice input 0 and
// marks the process rendered.
const int32_t kPorts = 8;

void RenderDoubling(SHostPlugInInstance* instance, SHostRenderContext* context)
{
    const SAdaptorCustomData* data = GetAdaptorCustomData(instance);
    // With no adaptor data the routine leaves the buffers and the rendered flag untouched.
    if (!data)
    {
        return;
    }
    // Zeroed so that any slot CollectPortBuffers leaves unset stays null for the check below.
    float* inputs[kPorts] = {};
    float* outputs[kPorts] = {};
    CollectPortBuffers(instance, *data, inputs, outputs, kPorts);
    if (!inputs[0] || !outputs[0])
    {
        // Without a first input or output, the outputs go to the fallback and the rendered flag
        // stays unset.
        PointOutputsAtFallback(instance, *data, context);
        return;
    }
    // The sample count is read again on each pass; with 0 samples nothing is written but the flag
    // is still set.
    for (int32_t i = 0; i < GetAdaptorSampleCount(*data, context); ++i)
    {
        outputs[0][i] = 2.0f * inputs[0][i];
    }
    data->process->SetRenderedFlag(true);
}

class CEffectTestProcess : public CProcess
{
public:
    void Initialize() override
    {
        CProcess::Initialize();
        SPlugInIdentity identity = {FourCharCode("dvrn"), FourCharCode("Efx1"), FourCharCode("Efx1"), 0,
                                    GetProcessID()};
        // The adaptor keeps pointers into this process's arrays. Both are kPorts long, the same
        // length RenderDoubling hands to CollectPortBuffers.
        adaptor.reset(new CAdaptorPlugIn(identity, this, inputs, outputs, kPorts, &RenderDoubling));
        adaptor->Publish();
    }
    void Free() override
    {
        // Released first, since the adaptor points at this process and its arrays.
        adaptor.reset();
        CProcess::Free();
    }
    int32_t GetNumInputs(int16_t* out) override
    {
        *out = 1;
        return 0;
    }
    int32_t GetNumOutputs(int16_t* out) override
    {
        *out = 1;
        return 0;
    }

private:
    HostWord inputs[kPorts] = {};
    HostWord outputs[kPorts] = {};
    std::unique_ptr<CAdaptorPlugIn> adaptor;
};

class CEffectTestType : public CDSPProcessType
{
public:
    int32_t GetTypeCode(uint32_t* out) override
    {
        *out = FourCharCode("Efx1");
        return 0;
    }
    int32_t GetNumInputs(int32_t, int16_t* out) override
    {
        *out = 1;
        return 0;
    }
    int32_t GetNumOutputs(int32_t, int16_t* out) override
    {
        *out = 1;
        return 0;
    }
    CProcess* NewProcess() override { return new CEffectTestProcess(); }
};

class CEffectTestGroup : public CDSPProcessGroup
{
public:
    void CreateProcessTypes() override { AddProcessType(new CEffectTestType()); }
    int32_t GetTypeIDs(int32_t, uint32_t* outManufacturerId, uint32_t* outTypeId, uint32_t* outThird) override
    {
        *outManufacturerId = FourCharCode("dvrn");
        *outTypeId = FourCharCode("Efx1");
        *outThird = 0;
        return 0;
    }
    int32_t GetProductName(unsigned char* out, int32_t maxLength) override
    {
        FitNameToLength(out, "Effect Test", maxLength);
        return 0;
    }
};

}  // namespace

CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    return new CEffectTestGroup();
}
