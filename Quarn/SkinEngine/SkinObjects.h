#pragma once

#include <memory>
#include <string>

#include "Quarn/Core/MessageLog.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/Core/Value.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/Collection.h"
#include "Quarn/DataModel/CurveInfo.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/StringInfo.h"
#include "Quarn/DataModel/SurfaceInfo.h"
#include "Quarn/Math/Function.h"
#include "Quarn/Runtime/DynamicObject.h"
#include "Quarn/Runtime/InterfaceIds.h"
#include "Quarn/SkinEngine/DynamicObjectsDictionary.h"

namespace Quarn {
namespace SkinEngine {

// The faces of the four kinds of capture object a skin model holds.
typedef DataModel::TIConstCaptureObject<float, DataModel::Objects::IConstParamInfo> IConstSkinParam;
typedef DataModel::TICaptureObject<float, DataModel::Objects::IConstParamInfo> ISkinParam;
typedef DataModel::TIConstCaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo> IConstSkinCurve;
typedef DataModel::TICaptureObject<const Math::IFunction&, DataModel::Objects::IConstCurveInfo> ISkinCurve;
typedef DataModel::TIConstCaptureObject<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>
    IConstSkinSurface;
typedef DataModel::TICaptureObject<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo> ISkinSurface;
typedef DataModel::TIConstCaptureObject<const char*, DataModel::Objects::IConstStringInfo> IConstSkinString;
typedef DataModel::TICaptureObject<const char*, DataModel::Objects::IConstStringInfo> ISkinString;

// The identifier under which dynamic objects publish an interface, and the word by which
// lookups name its kind to a skin's author. Every publisher and every lookup goes through
// these, so one interface always has one key.
template <class T>
struct TSkinInterface;

#define QUARN_SKIN_INTERFACE(Type, Id, Kind)                 \
    template <>                                              \
    struct TSkinInterface<Type>                              \
    {                                                        \
        static const char* GetId() { return Id; }            \
        static const char* GetKindWord() { return Kind; }    \
    };

QUARN_SKIN_INTERFACE(ISkinString, Runtime::InterfaceIds::ICaptureString, "string")
QUARN_SKIN_INTERFACE(ISkinSurface, Runtime::InterfaceIds::ICaptureSurface, "surface")
QUARN_SKIN_INTERFACE(ISkinCurve, Runtime::InterfaceIds::ICaptureCurve, "curve")
QUARN_SKIN_INTERFACE(ISkinParam, Runtime::InterfaceIds::ICaptureParam, "parameter")
QUARN_SKIN_INTERFACE(DataModel::ICollection, Runtime::InterfaceIds::ICollection, "collection")
QUARN_SKIN_INTERFACE(IConstSkinParam, Runtime::InterfaceIds::IConstCaptureParam, "read only parameter")
QUARN_SKIN_INTERFACE(IConstSkinCurve, Runtime::InterfaceIds::IConstCaptureCurve, "read only curve")
QUARN_SKIN_INTERFACE(IConstSkinString, Runtime::InterfaceIds::IConstCaptureString, "read only string")
QUARN_SKIN_INTERFACE(IConstSkinSurface, Runtime::InterfaceIds::IConstCaptureSurface, "read only surface")
QUARN_SKIN_INTERFACE(DataModel::Objects::IConstParamInfo, Runtime::InterfaceIds::IConstParamInfo, "parameter info")
QUARN_SKIN_INTERFACE(DataModel::Objects::IConstAction, Runtime::InterfaceIds::IConstAction, "action")
QUARN_SKIN_INTERFACE(DataModel::IConstCollection, Runtime::InterfaceIds::IConstCollection, "read only collection")

// Published beside objects and never looked up by kind, hence no kind word: FindSkinObject
// does not compile for them.
#define QUARN_SKIN_SIDE_INTERFACE(Type, Id)                  \
    template <>                                              \
    struct TSkinInterface<Type>                              \
    {                                                        \
        static const char* GetId() { return Id; }            \
    };

QUARN_SKIN_SIDE_INTERFACE(Core::IValueChangedEventProvider, Runtime::InterfaceIds::IValueChangedEventProvider)
QUARN_SKIN_SIDE_INTERFACE(Core::IRefreshTime, Runtime::InterfaceIds::IRefreshTime)

#undef QUARN_SKIN_INTERFACE
#undef QUARN_SKIN_SIDE_INTERFACE

// Publishes object as the interface T of a dynamic object, without handing the object over.
template <class T>
bool AddSkinInterface(Runtime::CDynamicObject& dynamicObject, T* object)
{
    return dynamicObject.AddInterface(new Core::TOwnership<T>(object, false), TSkinInterface<T>::GetId());
}

// The interface T of a dynamic object, or null.
template <class T>
T* GetSkinInterface(const Runtime::IDynamicObject& dynamicObject)
{
    return static_cast<T*>(const_cast<void*>(dynamicObject.GetInterface(TSkinInterface<T>::GetId())));
}

// A new dynamic object publishing a capture object's value-changed event and read-only face;
// the caller owns it, never the capture object.
template <class V, class Info>
Runtime::CDynamicObject* NewDynamicObject(DataModel::TIConstCaptureObject<V, Info>& object)
{
    std::unique_ptr<Runtime::CDynamicObject> dynamicObject(new Runtime::CDynamicObject());
    AddSkinInterface<Core::IValueChangedEventProvider>(*dynamicObject, &object);
    AddSkinInterface<DataModel::TIConstCaptureObject<V, Info>>(*dynamicObject, &object);
    return dynamicObject.release();
}

// The object of that id as the interface T, or null. When asked to report, a failure goes to
// the dictionary's log, if it has one, as an error naming the id (and the kind wanted when the
// id names an object of another kind).
template <class T>
T* FindSkinObject(const ISkinDynamicObjectsDictionary& dictionary, const char* id, bool report)
{
    const Runtime::IDynamicObject* dynamicObject = dictionary.Find(id);
    if (dynamicObject != nullptr)
    {
        T* found = GetSkinInterface<T>(*dynamicObject);
        if (found != nullptr)
            return found;
    }
    Core::IMessageLog* log = dictionary.GetLog();
    if (report && log != nullptr)
    {
        std::string text = id != nullptr ? id : "";
        if (dynamicObject != nullptr)
            text += std::string(": Unknown ") + TSkinInterface<T>::GetKindWord() + " identifier (wrong object type).";
        else
            text += ": Unknown identifier (object does not exist).";
        log->AddMessage(Core::IMessageLog::eError, text.c_str(), 0);
    }
    return nullptr;
}

}  // namespace SkinEngine
}  // namespace Quarn
