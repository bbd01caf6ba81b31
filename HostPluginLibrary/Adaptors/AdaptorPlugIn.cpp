/*
 * Builds a plug-in that publishes one process to the host and supplies the per-block routines that
 * run it. The constructor sizes the ports from the process and its type, creates them through the
 * worker, and writes the process, connection arrays and counts into the custom data block in
 * SAdaptorCustomData order. At render time the routines read that block back from the instance,
 * point each connection record at the host's port buffer and call the process; otherwise every
 * output is aimed at the context's fallback buffer. Port buffer entries run as regular inputs,
 * then the side input, then outputs.
 */
#include "HostPluginLibrary/Adaptors/AdaptorPlugIn.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/HostFrameworks/HostFrameworks.h"
#include "HostPluginLibrary/Utilities/HostUtilities.h"
#include "HostPluginLibrary/Processes/Process.h"
#include "HostPluginLibrary/Processes/ProcessType.h"

namespace {

const int32_t kFixedBlockLength = 32;

// Asks the type for one property; a null type, or a query that leaves the value alone, answers 0.
int32_t Feature(CProcessType* type, int32_t selector)
{
    int32_t value = 0;
    if (type)
    {
        type->QueryTypeProperty(selector, &value);
    }
    return value;
}

// The counts the routines may use: never beyond the connection arrays.
struct SPorts
{
    int32_t inputs;
    int32_t outputs;
    int32_t side;  // 0 or a port number inside the arrays
    int32_t extra; // 1 with a side input
};

// Clamps every count to the connection capacity so no index built from them passes the arrays;
// e.g. capacity 4 with inputCount 6 gives 4 inputs. A side number outside 1..capacity becomes 0,
// yet extra stays 1 whenever any side number was stored, so the output entries still start one
// past the inputs.
SPorts Ports(const SAdaptorCustomData& data)
{
    int32_t capacity = std::max(data.connectionCapacity, 0);
    SPorts ports;
    ports.inputs = std::clamp(data.inputCount, 0, capacity);
    ports.outputs = std::clamp(data.outputCount, 0, capacity);
    ports.side = data.sideInputNumber >= 1 && data.sideInputNumber <= capacity ? data.sideInputNumber : 0;
    ports.extra = data.sideInputNumber != 0 ? 1 : 0;
    return ports;
}

// Each port entry holds a pointer to the buffer pointer; an empty entry answers null.
float* PortBuffer(SHostPlugInInstance* instance, int32_t entry)
{
    float** slot = GetHostInstancePorts(instance)[entry];
    return slot ? *slot : nullptr;
}

// Connection arrays hold connection records as host words; a null array answers null for every
// index.
SHostConnection* Connection(const HostWord* connections, int32_t index)
{
    return connections ? reinterpret_cast<SHostConnection*>(connections[index]) : nullptr;
}

// Shared by both routines. In default mode a missing input or output record stops the wiring and
// sends the outputs to the fallback; outputs get a sample count of 0 and the process gets argument
// 0. In alternate mode missing records are skipped, outputs carry the sample count, the argument
// is the context's block argument, and the process runs only when the first output record exists.
void RunRoutine(SHostPlugInInstance* instance, SHostRenderContext* context, bool alternate)
{
    const SAdaptorCustomData* data = GetAdaptorCustomData(instance);
    if (!data || !context)
    {
        return;
    }
    // Entry layout example: 2 inputs, a side input and 2 outputs put the inputs at entries 0 and
    // 1, the side at 2, and the outputs at 3 and 4.
    SPorts ports = Ports(*data);
    int32_t samples = GetAdaptorSampleCount(*data, context);
    bool complete = true;
    for (int32_t i = 0; i < ports.inputs && complete; ++i)
    {
        if (SHostConnection* record = Connection(data->inputConnections, i))
        {
            record->fBuffer = PortBuffer(instance, i);
            record->fSampleCount = samples;
        }
        else
        {
            complete = alternate;
        }
    }
    for (int32_t j = 0; j < ports.outputs && complete; ++j)
    {
        if (SHostConnection* record = Connection(data->outputConnections, j))
        {
            record->fBuffer = PortBuffer(instance, ports.inputs + ports.extra + j);
            record->fSampleCount = alternate ? samples : 0;
        }
        else
        {
            complete = alternate;
        }
    }
    if (complete && ports.side)
    {
        // The side number counts from 1, so its record sits one lower in the input connections,
        // while its buffer is the entry right after the regular inputs.
        if (SHostConnection* record = Connection(data->inputConnections, ports.side - 1))
        {
            record->fBuffer = PortBuffer(instance, ports.inputs);
            record->fSampleCount = samples;
        }
    }
    if (alternate)
    {
        complete = ports.outputs > 0 && Connection(data->outputConnections, 0) != nullptr;
    }
    // Only a zero result from the process returns early; an incomplete wiring, a missing process
    // or a nonzero result all fall through to the fallback.
    if (complete && data->process)
    {
        int32_t argument = alternate ? context->fBlockArgument : 0;
        int32_t result = data->process->ProcessLongQueryB(&argument);
        data->process->SetRenderedFlag(true);
        if (result == 0)
        {
            return;
        }
    }
    PointOutputsAtFallback(instance, *data, context);
}

}  // namespace

// The worker keeps the name array's address, so the text written below is what it publishes. When
// a port allocation throws, the members and the base are destroyed, and the base destructor
// deletes the ports already made.
CAdaptorPlugIn::CAdaptorPlugIn(const SPlugInIdentity& identity, CProcess* process, HostWord* inputConnections,
                               HostWord* outputConnections, int32_t connectionCapacity, HostProcessRoutine routine)
    : CPlugIn(identity),
      inputCount(0),
      outputCount(0),
      name(),
      worker(this, routine ? routine : &DefaultProcessRoutine, name)
{
    CProcessType* type = process ? process->GetOwner() : nullptr;
    char typeName[sizeof name + 1] = {};
    if (type && type->GetTypeName(sizeof name, typeName) == 0)
    {
        // A length-prefixed text, made NUL-terminated in place.
        size_t length = std::min<size_t>(static_cast<unsigned char>(typeName[0]), sizeof name - 1);
        // A prefix byte of 5 copies bytes 1 to 5 and ends the text at name[5]; any prefix above 63
        // is cut to 63 so the terminator stays inside name.
        std::memcpy(name, typeName + 1, length);
        name[length] = 0;
    }
    else
    {
        std::strcpy(name, "<unknown>");
    }

    // Offsets come out in the order fields are added, which must match SAdaptorCustomData: three
    // pointers, then the counts, side number, block size flag, capacity and the reserved long.
    const int32_t processOffset = customData.AddPointerField();
    const int32_t inputsOffset = customData.AddPointerField();
    const int32_t outputsOffset = customData.AddPointerField();
    const int32_t inputCountOffset = customData.AddLongField();
    const int32_t outputCountOffset = customData.AddLongField();
    const int32_t sideOffset = customData.AddLongField();
    const int32_t variableOffset = customData.AddLongField();
    const int32_t capacityOffset = customData.AddLongField();
    customData.AddLongField();

    // An explicit routine always wins; the type's property only chooses between the two built-in
    // ones.
    if (!routine && Feature(type, 38) != 0)
    {
        worker.SetRoutine(&AlternateProcessRoutine);
    }

    int16_t inputs = 0, outputs = 0;
    if (process)
    {
        process->GetNumInputs(&inputs);
        process->GetNumOutputs(&outputs);
    }
    int32_t inputTotal = std::max<int32_t>(inputs, 0);
    int32_t outputTotal = std::max<int32_t>(outputs, 0);
    const int32_t stemFeature = Feature(type, 41);
    // Each present stem adds its channel count to both inputs and outputs; presence is preset to
    // 1, so a stem the process leaves unchanged still counts.
    if (stemFeature != 0 && process)
    {
        int32_t stems = 0;
        if (process->ProcessExtH(&stems) == 0)
        {
            for (int32_t i = 0; i < stems; ++i)
            {
                SFicPlugInStemInfo stem = {};
                stem.present = 1;
                process->GetStemInfo(i, &stem);
                if (stem.present)
                {
                    int32_t channels = GetStemChannelCount(stem.b);
                    inputTotal += channels;
                    outputTotal += channels;
                }
            }
        }
    }
    const int32_t side = Feature(type, 5);
    if (side != 0)
    {
        ++inputTotal;
    }
    // The property is kept only when the host's gestalt answer is nonzero; otherwise the routines
    // use 32-sample blocks.
    int32_t variableBlockSize = Feature(type, 48);
    if (variableBlockSize != 0)
    {
        HostWord answer = 0;
        FicGestalt(FourCharCode("vqta"), &answer);
        if (answer == 0)
        {
            variableBlockSize = 0;
        }
    }
    // With stems, inputs are raised to at least the output count.
    if (stemFeature != 0 && inputTotal < outputTotal)
    {
        inputTotal = outputTotal;
    }
    // Never more ports than the process has connections for.
    const int32_t capacity = std::max(connectionCapacity, 0);
    // The side input may take one slot beyond capacity because the stored input count excludes it;
    // e.g. capacity 4 with a side input and 6 inputs gives 5 ports, 4 of them regular.
    inputTotal = std::min(inputTotal, capacity + (side != 0 ? 1 : 0));
    outputTotal = std::min(outputTotal, capacity);
    inputCount = static_cast<int16_t>(inputTotal);
    outputCount = static_cast<int16_t>(outputTotal);

    for (int32_t number = 1; number <= inputTotal; ++number)
    {
        // With a side input the last port takes the side number instead of its position, so it
        // ends the input list as the buffer layout expects.
        CPlugInInput* input = new (std::nothrow) CPlugInInput(this, side != 0 && number == inputTotal ? side : number);
        if (!input)
        {
            throw static_cast<int32_t>(kHostOutOfMemory);
        }
        worker.GetInputs().Add(input);
    }
    for (int32_t number = 1; number <= outputTotal; ++number)
    {
        CPlugInOutput* output = new (std::nothrow) CPlugInOutput(this, number);
        if (!output)
        {
            throw static_cast<int32_t>(kHostOutOfMemory);
        }
        worker.GetOutputs().Add(output);
    }

    worker.GetDataBlocks().Add(&customData);
    customData.WritePointer(processOffset, ToHostWord(process));
    customData.WritePointer(inputsOffset, ToHostWord(inputConnections));
    customData.WritePointer(outputsOffset, ToHostWord(outputConnections));
    // The stored count excludes the side input, matching how Ports and the routines lay out the
    // entries.
    customData.WriteLong(inputCountOffset, inputTotal - (side != 0 ? 1 : 0));
    customData.WriteLong(outputCountOffset, outputTotal);
    customData.WriteLong(sideOffset, side);
    customData.WriteLong(variableOffset, variableBlockSize);
    customData.WriteLong(capacityOffset, capacity);
}

// Deleting from the worker's lists ends because each port's destructor removes it from the plug-in
// and every worker; the now portless graph is then republished, and a shortage of memory there
// does not stop the teardown.
CAdaptorPlugIn::~CAdaptorPlugIn()
{
    while (CPlugInInput* input = worker.GetInputs().GetLast())
    {
        delete input;
    }
    while (CPlugInOutput* output = worker.GetOutputs().GetLast())
    {
        delete output;
    }
    PublishWithinMemory();
    worker.GetDataBlocks().Remove(&customData);
}

void CAdaptorPlugIn::DefaultProcessRoutine(SHostPlugInInstance* instance, SHostRenderContext* context)
{
    RunRoutine(instance, context, false);
}

void CAdaptorPlugIn::AlternateProcessRoutine(SHostPlugInInstance* instance, SHostRenderContext* context)
{
    RunRoutine(instance, context, true);
}

const SAdaptorCustomData* GetAdaptorCustomData(const SHostPlugInInstance* instance)
{
    // Reads the instance's custom data with the block's layout; a null instance answers null.
    return instance ? static_cast<const SAdaptorCustomData*>(instance->fCustomData) : nullptr;
}

int32_t GetAdaptorSampleCount(const SAdaptorCustomData& data, const SHostRenderContext* context)
{
    // E.g. a variable block size with a context block length of 64 answers 64; without a context
    // or the flag, 32.
    return data.variableBlockSize != 0 && context ? context->fBlockLength : kFixedBlockLength;
}

int32_t CollectPortBuffers(SHostPlugInInstance* instance, const SAdaptorCustomData& data, float** inputs,
                           float** outputs, int32_t capacity)
{
    SPorts ports = Ports(data);
    // Each side is capped at the caller's array capacity, and the answer counts the inputs filled
    // with the side input included; e.g. 2 inputs plus a side input with capacity 2 fills 2 and
    // answers 2.
    int32_t in = std::min(ports.inputs + ports.extra, std::max(capacity, 0));
    int32_t out = std::min(ports.outputs, std::max(capacity, 0));
    for (int32_t i = 0; i < in; ++i)
    {
        inputs[i] = PortBuffer(instance, i);
    }
    for (int32_t j = 0; j < out; ++j)
    {
        outputs[j] = PortBuffer(instance, ports.inputs + ports.extra + j);
    }
    return in;
}

void PointOutputsAtFallback(SHostPlugInInstance* instance, const SAdaptorCustomData& data,
                            const SHostRenderContext* context)
{
    SPorts ports = Ports(data);
    float*** entries = GetHostInstancePorts(instance);
    // Outputs with an empty entry are left alone; without a context the others are set to null.
    for (int32_t j = 0; j < ports.outputs; ++j)
    {
        if (float** slot = entries[ports.inputs + ports.extra + j])
        {
            *slot = context ? context->fFallbackBuffer : nullptr;
        }
    }
}
