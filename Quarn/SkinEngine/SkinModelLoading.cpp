#include "Quarn/SkinEngine/SkinModelLoading.h"

#include <memory>
#include <new>
#include <string>

#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelFactory.h"
#include "Quarn/SkinEngine/SkinParser.h"

namespace Quarn {
namespace SkinEngine {

bool ParseSkinModel(const char* path, CSkinModel* model, Core::IMessageLog* log)
{
    if (path == nullptr || model == nullptr || log == nullptr)
        return false;
    // The file's own load: its parse opens an account of its own, which the collections it makes
    // keep for the items they make later. Memory running out outside the parse's own catch
    // refuses the file the same way.
    try
    {
        CSkinParser parser(log);
        CSkinModelFactory factory(log, &parser, model, nullptr, nullptr);
        return factory.Parse(path, true);
    }
    catch (const std::bad_alloc&)
    {
        log->AddMessage(Core::IMessageLog::eError, "Out of memory", 0);
        return false;
    }
}

bool AddExposedObjects(ISkinModel* model, ISkinModel* other, ISkinModelExposure* references)
{
    if (model == nullptr || other == nullptr)
        return false;
    const char* otherId = other->GetId();
    const std::string prefix = otherId != nullptr && otherId[0] != '\0' ? std::string(otherId) + "." : std::string();
    ISkinDynamicObjectsDictionary& exposed = other->GetExposedObjects();
    bool ok = true;
    std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(exposed.NewIdIterator());
    for (ids->First(); !ids->IsEnd(); ids->Next())
    {
        const char* id = ids->GetValue();
        const std::string name = prefix + id;
        Runtime::IDynamicObject* object = exposed.Find(id);
        // The curve test covers the id and its description forms.
        if (object != nullptr && (references == nullptr || references->GetCurveFlags(name.c_str()) != 0))
            ok = model->GetObjects().Add(name.c_str(), object, false) && ok;
    }
    return ok;
}

}  // namespace SkinEngine
}  // namespace Quarn
