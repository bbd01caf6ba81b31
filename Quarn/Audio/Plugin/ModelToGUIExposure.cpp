/*
 * Walks a source skin model's exposed objects and registers one cross-thread proxy in the target
 * model for each object it can wrap. SExposure bundles the target, both thread invokers and the
 * optional reference registry, so that ExposeObject can look up flags for the face it picks. Each
 * proxy gets the target's invoker as its first thread argument and the source's invoker as its
 * second. A refused add is remembered in the result but does not stop the walk over the remaining
 * ids.
 */
#include "Quarn/Audio/Plugin/ModelToGUIExposure.h"

#include <memory>
#include <string>

#include "Quarn/DataModel/CaptureValueMTProxy.h"
#include "Quarn/DataModel/ObjectMTProxy.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinObjects.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

using namespace SkinEngine;
using DataModel::Objects::CParamFloatValueHolder;
using DataModel::Objects::CStringValueHolder;
using DataModel::Objects::IConstCurveInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IConstStringInfo;
using DataModel::Objects::IConstSurfaceInfo;

// These are the flags reported for every face when no registry is given, so without a registry
// each surface, curve and parameter is added with this value.
const int kAllFlags = 7;

// Built once per call and passed by const reference to each ExposeObject; target and the invokers
// point into the two models, so the models must outlive the call.
struct SExposure
{
    ISkinModel& target;
    // The target model's invoker, handed to each proxy as its first thread argument.
    System::IThreadInvoker* gui;
    // The source model's invoker, handed to each proxy as its second thread argument.
    System::IThreadInvoker* owner;
    // May be null; every lookup below then yields kAllFlags.
    ISkinModelExposure* references;

    // Each lookup passes the full prefixed name, for example "fx.gain", to the face-specific query
    // of the registry.
    int Param(const std::string& name) const
    {
        return references ? references->GetParamFlags(name.c_str()) : kAllFlags;
    }
    int Curve(const std::string& name) const
    {
        return references ? references->GetCurveFlags(name.c_str()) : kAllFlags;
    }
    int Surface(const std::string& name) const
    {
        return references ? references->GetSurfaceFlags(name.c_str()) : kAllFlags;
    }
    int Plain(const std::string& name) const { return references ? references->GetFlags(name.c_str()) : kAllFlags; }
};

// The first matching face decides; true when the object got no proxy or its add succeeded.
bool ExposeObject(const SExposure& e, const std::string& name, Runtime::IDynamicObject& object)
{
    ISkinModel& target = e.target;
    // Faces are tested from writable surface down to read-only text, and each branch returns. An
    // object offering both a writable and a read-only face therefore gets only the writable proxy.
    if (auto* surface = GetSkinInterface<ISkinSurface>(object))
    {
        const int flags = e.Surface(name);
        // Zero flags mean the name is unreferenced. The object is skipped and counts as success,
        // and because || short-circuits, no proxy is allocated.
        return flags == 0 ||
               target.AddSurface(name.c_str(),
                                 new DataModel::TObjectMTProxy<ISkinSurface, IConstSkinSurface, IConstSurfaceInfo,
                                                               Math::IBinaryFunction>(surface, e.gui, e.owner),
                                 flags, 1);
    }
    if (auto* surface = GetSkinInterface<IConstSkinSurface>(object))
    {
        const int flags = e.Surface(name);
        return flags == 0 ||
               target.AddReadOnlySurface(
                   name.c_str(),
                   new DataModel::TConstObjectMTProxy<IConstSkinSurface, IConstSurfaceInfo, Math::IBinaryFunction>(
                       surface, e.gui, e.owner),
                   flags, 1);
    }
    if (auto* curve = GetSkinInterface<ISkinCurve>(object))
    {
        const int flags = e.Curve(name);
        return flags == 0 ||
               target.AddCurve(name.c_str(),
                               new DataModel::TObjectMTProxy<ISkinCurve, IConstSkinCurve, IConstCurveInfo,
                                                             Math::IFunction>(curve, e.gui, e.owner),
                               flags, 1);
    }
    if (auto* curve = GetSkinInterface<IConstSkinCurve>(object))
    {
        const int flags = e.Curve(name);
        return flags == 0 ||
               target.AddReadOnlyCurve(
                   name.c_str(),
                   new DataModel::TConstObjectMTProxy<IConstSkinCurve, IConstCurveInfo, Math::IFunction>(curve, e.gui,
                                                                                                         e.owner),
                   flags, 1);
    }
    // Parameters are proxied as float values through CParamFloatValueHolder, in the writable or
    // the read-only proxy form.
    if (auto* param = GetSkinInterface<ISkinParam>(object))
    {
        const int flags = e.Param(name);
        return flags == 0 ||
               target.AddParam(name.c_str(),
                               new DataModel::TCaptureValueMTProxy<ISkinParam, IConstSkinParam, IConstParamInfo, float,
                                                                   CParamFloatValueHolder>(param, e.gui, e.owner),
                               flags, 1);
    }
    if (auto* param = GetSkinInterface<IConstSkinParam>(object))
    {
        const int flags = e.Param(name);
        return flags == 0 ||
               target.AddReadOnlyParam(
                   name.c_str(),
                   new DataModel::TConstCaptureValueMTProxy<IConstSkinParam, IConstParamInfo, float,
                                                            CParamFloatValueHolder>(param, e.gui, e.owner),
                   flags, 1);
    }
    // Texts are published with every form once their id is referenced.
    if (auto* text = GetSkinInterface<ISkinString>(object))
    {
        // Only whether Plain returns zero matters here; any nonzero result is replaced by
        // kAllFlags in the add.
        return e.Plain(name) == 0 ||
               target.AddString(name.c_str(),
                                new DataModel::TCaptureValueMTProxy<ISkinString, IConstSkinString, IConstStringInfo,
                                                                    const char*, CStringValueHolder>(text, e.gui,
                                                                                                     e.owner),
                                kAllFlags, 1);
    }
    if (auto* text = GetSkinInterface<IConstSkinString>(object))
    {
        return e.Plain(name) == 0 ||
               target.AddReadOnlyString(
                   name.c_str(),
                   new DataModel::TConstCaptureValueMTProxy<IConstSkinString, IConstStringInfo, const char*,
                                                            CStringValueHolder>(text, e.gui, e.owner),
                   kAllFlags, 1);
    }
    // An object with none of these faces is left alone and does not make the exposure fail.
    return true;
}

}  // namespace

bool ExposeModelToGUI(ISkinModel* target, ISkinModel* source, ISkinModelExposure* references)
{
    // A null model or a missing invoker on either side adds nothing and returns false before any
    // proxy is built.
    if (target == nullptr || source == nullptr || target->GetThreadInvoker() == nullptr ||
        source->GetThreadInvoker() == nullptr)
        return false;
    const SExposure exposure{*target, target->GetThreadInvoker(), source->GetThreadInvoker(), references};
    const char* sourceId = source->GetId();
    // A null or empty source id gives no prefix, so "gain" stays "gain"; a source id "fx" turns it
    // into "fx.gain".
    const std::string prefix = sourceId != nullptr && sourceId[0] != '\0' ? std::string(sourceId) + "." : "";
    ISkinDynamicObjectsDictionary& exposed = source->GetExposedObjects();
    bool ok = true;
    // The iterator is owned here and deleted when the function returns.
    std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(exposed.NewIdIterator());
    for (ids->First(); !ids->IsEnd(); ids->Next())
    {
        const char* id = ids->GetValue();
        // An id the dictionary cannot find is skipped. ExposeObject is evaluated before && ok, so
        // one refused add still lets every later object be exposed.
        if (Runtime::IDynamicObject* object = exposed.Find(id))
            ok = ExposeObject(exposure, prefix + id, *object) && ok;
    }
    // True only when every ExposeObject call returned true.
    return ok;
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
