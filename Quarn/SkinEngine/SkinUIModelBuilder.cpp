/*
 * Collects deferred links and persistent ids while the model part of a skin is parsed, and
 * publishes the enabled and reverse flags of skin objects into the model. EndModel runs the queued
 * links and then marks each collected id persistent; Clean drops both without acting on them.
 * ExposeEnabled and ExposeReverse apply the flag from the attributes. They publish it as
 * "<id>.<prefix>enabled" or "<id>.<prefix>reverse" through ExposeWhereReferenced, so only names
 * the skin refers to are added.
 */
#include "Quarn/SkinEngine/SkinUIModelBuilder.h"

#include <string>

#include "Quarn/Core/Enable.h"
#include "Quarn/SkinEngine/SkinUIExposure.h"

namespace Quarn {
namespace SkinEngine {

namespace {

// Exact, case-sensitive match; an absent attribute never matches.
bool Is(const Containers::IConstNamedAttributes& attributes, const std::string& name, const char* text)
{
    const char* value = attributes.GetValue(name.c_str());
    return value != nullptr && std::string(value) == text;
}

std::string IdOf(const Containers::IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    return id != nullptr ? id : "";
}

}  // namespace

// The log and parser are not kept.
CSkinUIModelBuilder::CSkinUIModelBuilder(Core::IMessageLog*, CSkinParser*, ISkinModel* model)
    : model(model)
{}

CSkinUIModelBuilder::~CSkinUIModelBuilder() {}

bool CSkinUIModelBuilder::EndModel()
{
    // ok is computed as Execute() && ok, so each queued link runs even after an earlier one fails.
    bool ok = true;
    // A link may queue another; each runs once.
    for (size_t i = 0; i < links.size(); ++i)
        ok = links[i]->Execute() && ok;
    links.clear();
    const std::string ids = persistentIds;
    size_t start = 0;
    // Splits the ';' list and skips empty pieces, so "a;;b;" marks a and b. start moves past each
    // ';', and the loop ends once start passes the string's end.
    while (start <= ids.size() && !ids.empty())
    {
        size_t end = ids.find(';', start);
        if (end == std::string::npos)
            end = ids.size();
        if (end > start)
            model->MakePersistent(ids.substr(start, end - start).c_str(), true);
        start = end + 1;
    }
    persistentIds.clear();
    return ok;
}

void CSkinUIModelBuilder::ReportReferencedId(const Containers::IConstNamedAttributes& attributes, const char* name)
{
    // Records the value of the named attribute, when present, in the registry whose flags
    // ExposeWhereReferenced checks.
    const char* id = attributes.GetValue(name);
    if (id != nullptr)
        GetReferenceRegistry().AddReference(id);
}

void CSkinUIModelBuilder::AppendId(const char* id)
{
    // Builds the ';'-separated list that EndModel splits.
    if (!persistentIds.empty())
        persistentIds += ";";
    persistentIds += id;
}

void CSkinUIModelBuilder::Clean()
{
    links.clear();
    persistentIds.clear();
}

bool CSkinUIModelBuilder::ExposeEnabled(Core::IEnable& target, const Containers::IConstNamedAttributes& attributes,
                                        const char* prefix)
{
    const std::string p = prefix != nullptr ? prefix : "";
    // Enabled unless the attribute is exactly "false", and written every time, even when there is
    // no id.
    target.SetEnabled(!Is(attributes, p + "enabled", "false"));
    const std::string id = IdOf(attributes);
    if (id.empty())
        return true;
    // With id "knob" and prefix "fill." the name is "knob.fill.enabled"; a null prefix gives
    // "knob.enabled".
    const std::string name = id + "." + p + "enabled";
    typedef DataModel::TCaptureValueWrapper<Core::IEnable, DataModel::Objects::IConstParamInfo,
                                            DataModel::Objects::CParamInfo, bool, bool, Core::IEventProvider>
        Wrapper;
    return ExposeWhereReferenced(
        *model, GetReferenceRegistry(), name,
        MakeExposedInfo(DataModel::Objects::eParamTypeBoolean, name.c_str(), 0, 1, target.IsEnabled() ? 1.0f : 0.0f,
                        "disabled;enabled"),
        [&target] {
            // The wrapper keeps a pointer to target, so target has to outlive the wrapper the
            // model owns.
            return new Wrapper(
                &target, [](Core::IEnable& t) { return t.IsEnabled(); },
                [](Core::IEnable& t, bool v) { t.SetEnabled(v); }, nullptr, nullptr, &target.GetEnabledChangedEvent());
        });
}

bool CSkinUIModelBuilder::ExposeReverse(DataModel::IReverse& target, const Containers::IConstNamedAttributes& attributes,
                                        const char* prefix)
{
    const std::string p = prefix != nullptr ? prefix : "";
    // Only "true" changes target; any other value leaves its reverse state as it is, unlike
    // enabled, which is always written.
    if (Is(attributes, p + "reverse", "true"))
        target.SetReverse(true);
    const std::string id = IdOf(attributes);
    if (id.empty())
        return true;
    const std::string name = id + "." + p + "reverse";
    typedef DataModel::TCaptureValueWrapper<DataModel::IReverse, DataModel::Objects::IConstParamInfo,
                                            DataModel::Objects::CParamInfo, bool, bool, Core::IEventProvider>
        Wrapper;
    return ExposeWhereReferenced(
        *model, GetReferenceRegistry(), name,
        MakeExposedInfo(DataModel::Objects::eParamTypeBoolean, name.c_str(), 0, 1, target.IsReverse() ? 1.0f : 0.0f,
                        "normal;reverse"),
        [&target] {
            return new Wrapper(
                &target, [](DataModel::IReverse& t) { return t.IsReverse(); },
                [](DataModel::IReverse& t, bool v) { t.SetReverse(v); }, nullptr, nullptr,
                &target.GetReverseChangedEvent());
        });
}

}  // namespace SkinEngine
}  // namespace Quarn
