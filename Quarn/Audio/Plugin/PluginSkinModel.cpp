/*
 * Loads a plug-in's model file in two passes around the exposure of its objects. First the
 * plug-in's name and counts are set as parser variables. The pre-parse then records which ids the
 * file refers to, and the plug-in objects (and, when given, a shared model's exposed objects) are
 * added for just those ids. The full parse runs last and finds them already in the model. In any
 * other order the parse would lack the objects or the exposure would lack the references.
 */
#include "Quarn/Audio/Plugin/PluginSkinModel.h"

#include "Quarn/Audio/DSP/ProcessInfo.h"
#include "Quarn/Audio/Plugin/GUIConnections.h"
#include "Quarn/Audio/Plugin/PluginObjectsExposure.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/DataModel/ProductInfo.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelFactory.h"
#include "Quarn/SkinEngine/SkinModelLoading.h"
#include "Quarn/SkinEngine/SkinParser.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

// Variables hold text, so the count is written as its decimal string: 2 becomes "2".
void SetCount(Containers::INamedAttributes& variables, const char* name, int count)
{
    Core::CCharString text;
    Core::ValueToString(count, text);
    variables.SetValue(name, text.GetCString());
}

}  // namespace

void DefinePluginSkinVariables(const IPluginGUIConnections* connections, Containers::INamedAttributes* variables)
{
    if (connections == nullptr || variables == nullptr)
        return;
    // Each group is set only when its source exists; a missing one leaves the variable's earlier
    // value.
    if (const DSP::IProcessInfo* process = connections->GetProcessInfo())
    {
        SetCount(*variables, "PLUGIN_AUDIO_INPUTS_COUNT", process->GetInputInfos().GetCount());
        SetCount(*variables, "PLUGIN_AUDIO_OUTPUTS_COUNT", process->GetOutputInfos().GetCount());
    }
    if (const DataModel::Objects::IConstProductInfo* product = connections->GetProductInfo())
        variables->SetValue("PLUGIN_NAME", product->GetName());
    if (const IPluginParams* inputs = connections->GetInputParams())
        SetCount(*variables, "PLUGIN_INPUT_PARAMS_COUNT", inputs->GetCount());
    if (const IPluginParams* outputs = connections->GetOutputParams())
        SetCount(*variables, "PLUGIN_OUTPUT_PARAMS_COUNT", outputs->GetCount());
}

bool LoadPluginSkinModel(const char* path, SkinEngine::CSkinModel* model, IPluginGUIConnections* connections,
                         Core::IMessageLog* log, Core::ICommand* inputChangedCommand, Core::ICommand* editCommand,
                         SkinEngine::ISkinModel* sharedModel)
{
    if (path == nullptr || model == nullptr || log == nullptr)
        return false;
    SkinEngine::CSkinParser parser(log);
    SkinEngine::CSkinModelFactory factory(log, &parser, model, nullptr, nullptr);
    // Set before the pre-parse so that both passes start from them.
    DefinePluginSkinVariables(connections, &factory.variables);
    if (!factory.PreParse(path))
        return false;
    SkinEngine::ISkinModelExposure* references = model->GetReferenceRegistry();
    // The registry holds what the pre-parse found referenced; no MIDI commands are given, so MIDI
    // edits made through a model file reach only the two commands passed in.
    ExposePluginObjectsToSkinModel(connections, model, references, inputChangedCommand, editCommand, nullptr,
                                   nullptr);
    if (sharedModel != nullptr)
        SkinEngine::AddExposedObjects(model, sharedModel, references);
    return factory.Parse(path, true);
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
