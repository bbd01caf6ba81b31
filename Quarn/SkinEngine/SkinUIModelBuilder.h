#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/DataModel/Reverse.h"
#include "Quarn/SkinEngine/DynamicObjectsDictionary.h"
#include "Quarn/SkinEngine/SkinModel.h"

namespace Quarn {
namespace SkinEngine {

class CSkinParser;

// What the UI builder asks of the model side of a skin, which is built in the same two passes:
// the MODEL elements' handlers, the ids the pre-pass reports, the deferred links (widget
// bindings among them) run when the model ends, and the enable and reverse switches a widget
// publishes to the model.
//
// CSkinUIModelBuilder below does the part the UI builder cannot do without: it keeps the
// reported ids in the model's reference registry and runs the queued links at the end of the
// model. The skin model factory, which also builds the MODEL vocabulary and collections, takes
// its place behind this interface.
class ISkinUIModelBuilder
{
public:
    virtual void RegisterHandlers() = 0;
    virtual void RegisterPrePassHandlers() = 0;
    virtual void PassVariablesToParser() = 0;
    // The model that receives new objects (a collection item's handler adds to its parent's).
    virtual void SetTargetModel(ISkinModel* model) = 0;
    virtual ISkinModel& GetTargetModel() = 0;
    virtual ISkinModelExposure& GetReferenceRegistry() = 0;
    virtual ISkinDynamicObjectsDictionary& GetDictionary() = 0;
    virtual bool BeginModel(const Containers::IConstNamedAttributes& attributes) = 0;
    // Runs the queued links in order; false when any failed (all run).
    virtual bool EndModel() = 0;
    // Records the id named by the attribute, when present, as referenced.
    virtual void ReportReferencedId(const Containers::IConstNamedAttributes& attributes, const char* name) = 0;
    // Appends the id to the persistent ids.
    virtual void AppendId(const char* id) = 0;
    // The builder owns the command; it runs at the next end of the model.
    virtual void AddLink(Core::TIReturnCommand<bool>* command) = 0;
    // Drops pending links and id lists.
    virtual void Clean() = 0;
    // Enabled unless prefix + "enabled" is "false"; id + "." + prefix + "enabled" published
    // where referenced. False when the model refuses it.
    virtual bool ExposeEnabled(Core::IEnable& target, const Containers::IConstNamedAttributes& attributes,
                               const char* prefix) = 0;
    // Reversed when prefix + "reverse" is "true"; id + "." + prefix + "reverse" published where
    // referenced.
    virtual bool ExposeReverse(DataModel::IReverse& target, const Containers::IConstNamedAttributes& attributes,
                               const char* prefix) = 0;
    virtual bool BeginCollection(const Containers::IConstNamedAttributes& attributes) = 0;
    virtual bool BeginForEach(const Containers::IConstNamedAttributes& attributes) = 0;
    virtual ~ISkinUIModelBuilder() {}
};

class CSkinUIModelBuilder : public ISkinUIModelBuilder
{
public:
    CSkinUIModelBuilder(Core::IMessageLog* log, CSkinParser* parser, ISkinModel* model);
    ~CSkinUIModelBuilder() override;

    void RegisterHandlers() override {}
    void RegisterPrePassHandlers() override {}
    void PassVariablesToParser() override {}
    void SetTargetModel(ISkinModel* value) override { model = value; }
    ISkinModel& GetTargetModel() override { return *model; }
    ISkinModelExposure& GetReferenceRegistry() override { return *model->GetReferenceRegistry(); }
    ISkinDynamicObjectsDictionary& GetDictionary() override { return model->GetObjects(); }
    bool BeginModel(const Containers::IConstNamedAttributes&) override { return true; }
    bool EndModel() override;
    void ReportReferencedId(const Containers::IConstNamedAttributes& attributes, const char* name) override;
    void AppendId(const char* id) override;
    void AddLink(Core::TIReturnCommand<bool>* command) override { links.emplace_back(command); }
    void Clean() override;
    bool ExposeEnabled(Core::IEnable& target, const Containers::IConstNamedAttributes& attributes,
                       const char* prefix) override;
    bool ExposeReverse(DataModel::IReverse& target, const Containers::IConstNamedAttributes& attributes,
                       const char* prefix) override;
    // Collections need the model factory: the body is built in place, once.
    bool BeginCollection(const Containers::IConstNamedAttributes&) override { return true; }
    bool BeginForEach(const Containers::IConstNamedAttributes&) override { return true; }

    const std::string& GetPersistentIds() const { return persistentIds; }

private:
    ISkinModel* model;
    std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> links;
    std::string persistentIds;
};

}  // namespace SkinEngine
}  // namespace Quarn
