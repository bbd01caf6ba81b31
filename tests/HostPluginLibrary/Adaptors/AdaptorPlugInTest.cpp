/*
 * Tests the adaptor plug-in that wraps a CProcess for the test host. It builds its ports from the
 * process's counts, a side-input selector and the connection arrays' capacity. It publishes a
 * custom data block pointing at those arrays and picks a render routine from the type's features
 * unless one is given. Each test sets features or process fields, calls Build, which constructs
 * and publishes the adaptor, then checks the registry or attaches a CHostPlugInInstance and
 * renders into the arrays' SHostConnection records.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "HostPluginLibrary/Adaptors/AdaptorPlugIn.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Processes/Process.h"
#include "HostPluginLibrary/EntryPoints/ProcessGroupInterface.h"
#include "HostPluginLibrary/Processes/ProcessType.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"

namespace {

// Exists only to call SetHostCallback; the callback stays set after this throwaway group is gone,
// and TearDown clears it through the static ClearHostCallback.
class CCallbackGroup : public CProcessGroupInterface
{
public:
    int32_t GetTypeIDs(int32_t, uint32_t*, uint32_t*, uint32_t*) override { return 0; }
};

class CFeatureType : public CProcessType
{
public:
    int32_t GetNumInputs(int32_t, int16_t* out) override { return *out = 0; }
    int32_t GetNumOutputs(int32_t, int16_t* out) override { return *out = 0; }
    int32_t GetTypeName(int32_t maxLength, char* out) override
    {
        // The leading byte counts the eleven characters after it, and the first test expects
        // GetName to give them without it; at most maxLength bytes are copied, so a short buffer
        // gets no terminating zero.
        const char name[] = "\x0BTest Effect";
        std::memcpy(out, name, std::min<size_t>(sizeof name, static_cast<size_t>(maxLength)));
        return 0;
    }
    // Any selector a test did not put in features reads as 0.
    int32_t QueryTypeProperty(int32_t selector, int32_t* out) override
    {
        *out = features.count(selector) ? features[selector] : 0;
        return 0;
    }
    std::map<int32_t, int32_t> features;
};

class CBlockProcess : public CProcess
{
public:
    int32_t GetNumInputs(int16_t* out) override
    {
        *out = inputs;
        return 0;
    }
    int32_t GetNumOutputs(int16_t* out) override
    {
        *out = outputs;
        return 0;
    }
    // Records each block argument so tests can count calls and see what was passed; a nonzero
    // blockResult makes the call fail, which leaves the outputs on the fallback buffer.
    int32_t ProcessLongQueryB(int32_t* argument) override
    {
        arguments.push_back(*argument);
        return blockResult;
    }
    int16_t inputs = 2;
    int16_t outputs = 1;
    int32_t blockResult = 0;
    std::vector<int32_t> arguments;
};

// Slots in each connection array; ports beyond it are not created, as
// PortsNeverOutnumberTheConnectionArrays shows.
const int32_t kCapacity = 8;

class AdaptorPlugInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Platform::CHostEngine::Get().Reset();
        CCallbackGroup group;
        group.SetHostCallback(&Platform::HostComponentCall);
        // Links the process to type, which is how the features a test sets reach the adaptor when
        // Build hands it only the process.
        process.SetOwner(&type);
    }
    void TearDown() override { CProcessGroupInterface::ClearHostCallback(); }

    std::unique_ptr<CAdaptorPlugIn> Build(HostProcessRoutine routine = nullptr)
    {
        // The fifth identity word carries the context's address, read back later as description
        // word 4, and the last word, 3, is the number FindPlugIn looks the plug-in up by; a null
        // routine leaves the choice to the features.
        SPlugInIdentity identity = {FourCharCode("dvrn"), FourCharCode("Tril"), FourCharCode("TrST"),
                                    ToHostWord(&context), 3};
        std::unique_ptr<CAdaptorPlugIn> adaptor(
            new CAdaptorPlugIn(identity, &process, inputs, outputs, kCapacity, routine));
        adaptor->Publish();
        return adaptor;
    }

    CFeatureType type;
    CBlockProcess process;
    HostWord inputs[kCapacity] = {};
    HostWord outputs[kCapacity] = {};
    int context = 0;
    Platform::CHostObjectRegistry& registry = Platform::CHostObjectRegistry::Get();
};

TEST_F(AdaptorPlugInTest, ASideInputAddsALastInputPortWithItsNumber)
{
    // Selector 5 gives the side-input number: the process's inputs 1 and 2 are followed by one
    // more port numbered 2, and the custom data records 2 as sideInputNumber.
    type.features[5] = 2;
    auto adaptor = Build();
    std::vector<int32_t> numbers;
    for (CPlugInInput* input : adaptor->GetInputs())
    {
        numbers.push_back(input->GetNumber());
    }
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 2}));
    EXPECT_EQ(adaptor->GetOutputCount(), 1);
    EXPECT_STREQ(adaptor->GetName(), "Test Effect");
    EXPECT_EQ(adaptor->GetWorker().GetRoutine(), &CAdaptorPlugIn::DefaultProcessRoutine);

    // The custom data reached the host's shared buffer, pointers whole.
    const SAdaptorCustomData* data = static_cast<const SAdaptorCustomData*>(adaptor->GetCustomData().GetSharedBuffer());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(adaptor->GetCustomData().GetLength(), static_cast<int32_t>(sizeof(SAdaptorCustomData)));
    EXPECT_EQ(data->process, &process);
    EXPECT_EQ(data->inputConnections, inputs);
    EXPECT_EQ(data->outputConnections, outputs);
    EXPECT_EQ(data->inputCount, 2);
    EXPECT_EQ(data->outputCount, 1);
    EXPECT_EQ(data->sideInputNumber, 2);
    EXPECT_EQ(data->connectionCapacity, kCapacity);

    // Three, the current input count, is accepted, while 4 is refused.
    EXPECT_EQ(adaptor->SetInputCount(3), 0);
    EXPECT_EQ(adaptor->SetInputCount(4), kHostInputCountRefused);
}

TEST_F(AdaptorPlugInTest, PortsNeverOutnumberTheConnectionArrays)
{
    process.inputs = 60;
    process.outputs = 9;
    type.features[5] = 100;  // a side-input number outside the arrays
    auto adaptor = Build();
    // The 60 inputs are clipped to kCapacity and the side input still adds its own port, giving 9;
    // the 9 outputs are clipped to 8.
    EXPECT_EQ(adaptor->GetInputCount(), kCapacity + 1);
    EXPECT_EQ(adaptor->GetOutputCount(), kCapacity);
    SHostConnection records[2 * kCapacity] = {};
    for (int i = 0; i < kCapacity; ++i)
    {
        inputs[i] = ToHostWord(&records[i]);
        outputs[i] = ToHostWord(&records[kCapacity + i]);
    }
    Platform::CHostPlugInInstance instance;
    ASSERT_TRUE(instance.Attach(adaptor.get()));
    std::vector<float> buffer(32);
    for (int32_t port = 0; port < instance.GetInputCount() + instance.GetOutputCount(); ++port)
    {
        instance.SetPortBuffer(port, buffer.data());
    }
    // One render calls the block operation once, and the record in the last input slot receives
    // its port's buffer.
    instance.Render(32, nullptr);
    EXPECT_EQ(process.arguments.size(), 1u);
    EXPECT_EQ(records[kCapacity - 1].fBuffer, buffer.data());
}

TEST_F(AdaptorPlugInTest, TheTestHostRendersThroughTheDefaultRoutineItFoundInTheRegistry)
{
    auto adaptor = Build();
    SHostConnection in1 = {}, in2 = {}, out1 = {};
    inputs[0] = ToHostWord(&in1);
    inputs[1] = ToHostWord(&in2);
    outputs[0] = ToHostWord(&out1);

    void* found = Platform::CHostPlugInInstance::FindPlugIn(3);
    ASSERT_EQ(found, adaptor.get());
    EXPECT_EQ(registry.GetDescription(found)[4], ToHostWord(&context));
    Platform::CHostPlugInInstance instance;
    ASSERT_TRUE(instance.Attach(found));
    EXPECT_EQ(instance.GetRoutine(), &CAdaptorPlugIn::DefaultProcessRoutine);
    std::vector<float> a(64), b(64), out(64), fallback(64);
    instance.SetPortBuffer(0, a.data());
    instance.SetPortBuffer(1, b.data());
    instance.SetPortBuffer(2, out.data());

    process.SetRenderedFlag(false);
    instance.Render(64, fallback.data());  // fixed block size: 32 samples whatever the host's length
    EXPECT_EQ(in1.fBuffer, a.data());
    EXPECT_EQ(in2.fBuffer, b.data());
    // Inputs get the fixed 32 samples, while the output record's count stays 0.
    EXPECT_EQ(in1.fSampleCount, 32);
    EXPECT_EQ(out1.fBuffer, out.data());
    EXPECT_EQ(out1.fSampleCount, 0);
    // The default routine passes 0 as the block argument and marks the process rendered.
    EXPECT_EQ(process.arguments, (std::vector<int32_t>{0}));
    EXPECT_TRUE(process.GetRenderedFlag());
    EXPECT_EQ(instance.GetPortBuffer(2), out.data());

    // A missing output record renders nothing and points the outputs at the fallback buffer.
    outputs[0] = 0;
    instance.Render(64, fallback.data());
    // Still one call: no block operation ran for the render without an output record.
    EXPECT_EQ(process.arguments.size(), 1u);
    EXPECT_EQ(instance.GetPortBuffer(2), fallback.data());

    // Only the two inputs are registered as input objects; destroying the adaptor withdraws the
    // plug-in together with its inputs, worker and data block.
    std::vector<void*> objects = registry.GetObjects(kHostObjectInput);
    EXPECT_EQ(objects.size(), 2u);
    adaptor.reset();
    EXPECT_FALSE(registry.IsRegistered(found));
    EXPECT_TRUE(registry.GetObjects(kHostObjectInput).empty());
    EXPECT_TRUE(registry.GetObjects(kHostObjectWorker).empty());
    EXPECT_TRUE(registry.GetObjects(kHostObjectDataBlock).empty());
}

TEST_F(AdaptorPlugInTest, TheAlternateRoutineSkipsMissingRecordsAndPassesTheBlockArgument)
{
    // With selectors 38 and 48 set and the vqta gestalt at 1, while the frameworks are registered
    // and the library bound, Build picks the alternate routine; the choice is made inside Build,
    // so it survives releasing them right after.
    type.features[38] = 1;
    type.features[48] = 1;
    Platform::RegisterStandInFrameworks();
    ASSERT_EQ(BindDAELibrary(), 0);
    Platform::CHostEngine::Get().SetGestalt(FourCharCode("vqta"), 1);
    auto adaptor = Build();
    ReleaseDAELibrary();
    Platform::UnregisterStandInFrameworks();
    EXPECT_EQ(adaptor->GetWorker().GetRoutine(), &CAdaptorPlugIn::AlternateProcessRoutine);
    SHostConnection in2 = {}, out1 = {};
    // inputs[0] stays 0 from the fixture, so the first input has no record and the routine skips
    // it yet still fills the rest.
    inputs[1] = ToHostWord(&in2);
    outputs[0] = ToHostWord(&out1);
    Platform::CHostPlugInInstance instance;
    ASSERT_TRUE(instance.Attach(adaptor.get()));
    std::vector<float> b(16), out(16), fallback(16);
    instance.SetPortBuffer(1, b.data());
    instance.SetPortBuffer(2, out.data());
    // The third argument, 77, reaches ProcessLongQueryB unchanged.
    instance.Render(16, fallback.data(), 77);
    EXPECT_EQ(in2.fSampleCount, 16);  // variable block size
    EXPECT_EQ(out1.fSampleCount, 16);
    EXPECT_EQ(process.arguments, (std::vector<int32_t>{77}));
    EXPECT_EQ(instance.GetPortBuffer(2), out.data());

    process.blockResult = 1;  // a block operation that fails leaves the outputs on the fallback
    instance.Render(16, fallback.data(), 0);
    EXPECT_EQ(instance.GetPortBuffer(2), fallback.data());

    // A given routine is kept whatever the features say.
    auto given = Build(&CAdaptorPlugIn::DefaultProcessRoutine);
    EXPECT_EQ(given->GetWorker().GetRoutine(), &CAdaptorPlugIn::DefaultProcessRoutine);
}

}  // namespace
