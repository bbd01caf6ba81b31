// The plug-in state chunk through the adapter. The input is a whole chunk record (the 56-byte
// header, then the text): it is applied to one equalizer instance, through ApplyChunk when its
// size field is its length and with only the input's bytes trusted otherwise. Whatever it left,
// a block renders to finite samples and the instance's own state chunk reads back.
#include <cmath>
#include <cstring>
#include <vector>

#include "HostPluginLibrary/Effects/EffectType.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "QuarnExt/RTASPlugin/RTASEffectProcess.h"
#include "QuarnExt/RTASPlugin/RTASProcessGroup.h"
#include "fuzz/PluginFuzzSupport.h"

namespace {

using QuarnExt::RTASPlugin::CRTASEffectProcess;

CRTASEffectProcess* created = nullptr;

const Quarn::DataModel::Objects::CProductInfo& Product()
{
    static const Quarn::DataModel::Objects::CProductInfo product("Druvan's Trilune 3 (Mono)", "3.52", "", "");
    return product;
}

CProcess* CreateEqualizer(CEffectType*)
{
    CProcess* process = CRTASEffectProcess::Create(new PluginsFilters::CTrilune, 50.0, nullptr, Product());
    created = dynamic_cast<CRTASEffectProcess*>(process);
    return process;
}

// One mono instance for the whole run, made by its group as the host makes it (without the
// bundle's resources), its settings in the run's temporary folder. The group is never deleted:
// its instance follows the global settings, which go with the other statics at exit.
CRTASEffectProcess& Process()
{
    static CRTASEffectProcess* process = [] {
        QuarnFuzz::DefaultSettings();
        Platform::RegisterStandInFrameworks();
        const Quarn::Audio::DSP::CProcessInfo info(1, 1);
        static CProcessGroup* group = QuarnExt::RTASPlugin::CRTASProcessGroup::Create(
            FourCharCode("9rne"), CreateEqualizer, Product(), info, 1, false);
        group->SetHostCallback(&Platform::HostComponentCall);
        if (group->Initialize() != 0)
            abort();
        group->EnableProcessType(3);
        const uint32_t type = dynamic_cast<CEffectType*>(group->GetProcessTypes()->front())->GetEffectTypeCode();
        int32_t id = 0;
        if (group->FindProcessType(type)->CreateProcessInstance(&id) != 0 || created == nullptr)
            abort();
        return created;
    }();
    return *process;
}

}  // namespace

// The library's load entry asks the product for its group; this program makes its group itself.
CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    return nullptr;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CRTASEffectProcess& process = Process();
    // Our stand-in engine records every call it gets; a long run would fill the memory with them.
    Platform::CHostEngine::Get().ClearCalls();
    int32_t sizeField = 0;
    if (size >= sizeof(sizeField))
        std::memcpy(&sizeField, data, sizeof(sizeField));
    if (size >= size_t(kChunkHeaderSize) && sizeField >= 0 && size_t(sizeField) == size)
    {
        // The record as the host hands it over, in memory of its own.
        std::vector<uint8_t> record(data, data + size);
        reinterpret_cast<SFicPlugInChunk*>(record.data())->fChunkID = CRTASEffectProcess::kStateChunkID;
        process.SetChunk(CRTASEffectProcess::kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(record.data()));
        uint8_t equal = 0;
        process.CompareChunk(reinterpret_cast<SFicPlugInChunk*>(record.data()), &equal);
    }
    else
    {
        process.ApplyStateChunk(data, size);
        process.CompareStateChunk(data, size);
    }

    float input[64], output[64];
    for (int i = 0; i < 64; ++i)
        input[i] = 0.5f * std::sin(0.3f * float(i));
    float* in[] = {input};
    float* out[] = {output};
    process.Render(in, out, 64);
    for (float sample : output)
        if (!std::isfinite(sample))
            __builtin_trap();

    int32_t announced = 0;
    process.GetChunkSize(CRTASEffectProcess::kStateChunkID, &announced);
    if (announced < kChunkHeaderSize + 1)
        __builtin_trap();
    std::vector<uint8_t> chunk(size_t(announced), 0);
    if (process.FillChunk(CRTASEffectProcess::kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(chunk.data())) != 0 ||
        process.ApplyStateChunk(chunk.data(), chunk.size()) != 0 || !process.CompareStateChunk(chunk.data(), chunk.size()))
        __builtin_trap();
    return 0;
}
