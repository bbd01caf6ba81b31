#include "fuzz/InstanceFuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "HostPluginLibrary/Effects/EffectType.h"
#include "Platform/Host/Engine/HostEngine.h"
#include "Platform/Host/Engine/HostObjectRegistry.h"
#include "Platform/Host/TestHost.h"
#include "Plugins/Trilune/Trilune.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/Graphics/Font.h"
#include "QuarnExt/RTASPlugin/RTASProcessGroup.h"
#include "fuzz/PluginFuzzSupport.h"

namespace QuarnFuzz {

namespace {

using QuarnExt::RTASPlugin::CRTASEffectProcess;

CRTASEffectProcess* created = nullptr;
Quarn::Audio::Plugin::IPluginGUI* nextEditor = nullptr;
CProcessGroup* group = nullptr;
uint32_t type = 0;
int32_t id = 0;

// At exit, before the statics it follows go: what the instance holds (its editor with its views
// and skin) is then freed rather than left to the leak checker.
void DeleteInstance()
{
    group->FindProcessType(type)->DeleteProcess(id);
}

const Quarn::DataModel::Objects::CProductInfo& Product()
{
    static const Quarn::DataModel::Objects::CProductInfo product("Druvan's Trilune 3 (Mono)", "3.52", "", "");
    return product;
}

CProcess* CreateEqualizer(CEffectType*)
{
    CProcess* process = CRTASEffectProcess::Create(new PluginsFilters::CTrilune, 50.0, nextEditor, Product());
    nextEditor = nullptr;
    created = dynamic_cast<CRTASEffectProcess*>(process);
    return process;
}

}  // namespace

CRTASEffectProcess& Process(Quarn::Audio::Plugin::IPluginGUI* editor)
{
    static CRTASEffectProcess* process = [editor] {
        DefaultSettings();
        Platform::RegisterStandInFrameworks();
        nextEditor = editor;
        const Quarn::Audio::DSP::CProcessInfo info(1, 1);
        group = QuarnExt::RTASPlugin::CRTASProcessGroup::Create(
            FourCharCode("9rne"), CreateEqualizer, Product(), info, 1, false);
        group->SetHostCallback(&Platform::HostComponentCall);
        if (group->Initialize() != 0)
            abort();
        group->EnableProcessType(3);
        type = dynamic_cast<CEffectType*>(group->GetProcessTypes()->front())->GetEffectTypeCode();
        if (group->FindProcessType(type)->CreateProcessInstance(&id) != 0 || created == nullptr)
            abort();
        // The shared fonts an editor's texts release are made lazily, maybe only when a skin
        // asks for one later; made now, they go after the instance at exit, not before it.
        if (editor != nullptr)
            Quarn::Graphics::CFont::GetDefaultFont();
        atexit(DeleteInstance);
        return created;
    }();
    // Our stand-in engine records every call it gets; a long run would fill the memory with them.
    Platform::CHostEngine::Get().ClearCalls();
    return *process;
}

void RenderFinite(CRTASEffectProcess& process)
{
    float input[64], output[64];
    for (int i = 0; i < 64; ++i)
        input[i] = 0.5f * std::sin(0.3f * float(i));
    float* in[] = {input};
    float* out[] = {output};
    process.Render(in, out, 64);
    for (float sample : output)
        if (!std::isfinite(sample))
            __builtin_trap();
}

void CheckStateChunkRoundTrip(CRTASEffectProcess& process)
{
    int32_t announced = 0;
    process.GetChunkSize(CRTASEffectProcess::kStateChunkID, &announced);
    if (announced < kChunkHeaderSize + 1)
        __builtin_trap();
    std::vector<uint8_t> chunk(size_t(announced), 0);
    if (process.FillChunk(CRTASEffectProcess::kStateChunkID, reinterpret_cast<SFicPlugInChunk*>(chunk.data())) != 0 ||
        process.ApplyStateChunk(chunk.data(), chunk.size()) != 0 || !process.CompareStateChunk(chunk.data(), chunk.size()))
        __builtin_trap();
}

}  // namespace QuarnFuzz

// The library's load entry asks the product for its group; these programs make their group
// themselves.
CProcessGroup* CProcessGroup::CreateProcessGroup()
{
    return nullptr;
}
