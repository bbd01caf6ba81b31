#pragma once

#include <cstddef>
#include <cstdint>

#include "HostPluginLibrary/Adaptors/PlugIn.h"
#include "HostPluginLibrary/Adaptors/SmartStructure.h"

class CProcess;

// The adaptor's custom data, as its data block lays it out (fields in this order, no alignment
// gaps as every pointer comes first). The process routines read it from the block's shared
// buffer; the connection capacity bounds every port index they use.
struct SAdaptorCustomData
{
    CProcess* process;
    HostWord* inputConnections;
    HostWord* outputConnections;
    int32_t inputCount;  // without the side input
    int32_t outputCount;
    int32_t sideInputNumber;  // 0 = none
    int32_t variableBlockSize;
    int32_t connectionCapacity;  // entries of each connection array
    int32_t reserved;
};
static_assert(offsetof(SAdaptorCustomData, inputCount) == 3 * sizeof(void*) &&
                  sizeof(SAdaptorCustomData) == 3 * sizeof(void*) + 6 * sizeof(int32_t),
              "laid out as the data block adds its fields");

// Publishes one process to the host: its input ports (the side input last among them), output
// ports and one worker whose routine the host calls for every block, with the custom data block.
// The counts come from the process and its type's features; ports beyond the connection capacity
// are not made. A failed port allocation throws the long -9006.
class CAdaptorPlugIn : public CPlugIn
{
public:
    // routine null: the default routine (or the alternate one when the type has feature 38).
    CAdaptorPlugIn(const SPlugInIdentity& identity, CProcess* process, HostWord* inputConnections,
                   HostWord* outputConnections, int32_t connectionCapacity, HostProcessRoutine routine);
    ~CAdaptorPlugIn() override;

    const char* GetName() const { return name; }
    CPlugInWorker& GetWorker() { return worker; }
    S_RTASP_CustomDataAdmin& GetCustomData() { return customData; }

    static void DefaultProcessRoutine(SHostPlugInInstance* instance, SHostRenderContext* context);
    static void AlternateProcessRoutine(SHostPlugInInstance* instance, SHostRenderContext* context);

private:
    int16_t inputCount;
    int16_t outputCount;
    char name[64];
    CPlugInWorker worker;
    S_RTASP_CustomDataAdmin customData;
};

// For the render routines of effect processes: the custom data of the instance record (null when
// the host gave none), the block's sample count (the context's block length when the block size
// varies, else 32), the buffer pointers of the ports (inputs with the side input, then outputs,
// at most capacity of each; answers how many inputs were filled), and the fallback that points
// every output at the context's buffer.
const SAdaptorCustomData* GetAdaptorCustomData(const SHostPlugInInstance* instance);
int32_t GetAdaptorSampleCount(const SAdaptorCustomData& data, const SHostRenderContext* context);
int32_t CollectPortBuffers(SHostPlugInInstance* instance, const SAdaptorCustomData& data, float** inputs,
                           float** outputs, int32_t capacity);
void PointOutputsAtFallback(SHostPlugInInstance* instance, const SAdaptorCustomData& data,
                            const SHostRenderContext* context);
