/*
 * Keeps the objects a skin can reach by id: each param, curve, surface, string, action or
 * collection handed in is wrapped in a dynamic object and filed in the objects dictionary,
 * optionally with description sub-objects such as "<id>.info" and range sub-objects such as
 * "<id>.min". Ids already filed can then be exposed, or made persistent, which also subscribes the
 * model to the object's change event and relays it to the persistent and tracked change events.
 * CState captures the values of persistent objects, serializes them, and ApplyState writes them
 * back with links paused and the model switched off. Objects passed with owned equal to 1 are
 * wrapped in destroy adapters and destroyed by Clear, newest first, after every link and
 * disconnectable is disconnected and the dictionaries are emptied. A running count of collection
 * items is kept against a maximum, and refusals are logged once until an item is released.
 */
#include "Quarn/SkinEngine/SkinModel.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <limits>
#include <set>
#include <string>

#include "Quarn/DataModel/CaptureValueWrapper.h"
#include "Quarn/Serialization/StdContainerSerializer.h"

namespace Quarn {
namespace SkinEngine {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using DataModel::Objects::IParamInfo;

namespace {

// The ".default", ".min" and ".max" of a parameter: over the model's own parameters they edit
// the description, over any other they only show it.
typedef DataModel::TCaptureValueWrapper<IParamInfo, IConstParamInfo, CParamInfo, float, float> CEditableRange;
typedef DataModel::TConstCaptureValueWrapper<IConstParamInfo, IConstParamInfo, CParamInfo, float> CConstRange;

// Used where only a nonzero flags value matters: TakeObject keeps an owned object whenever flags
// is not 0. It holds neither eFlagMin nor eFlagMax, so it is never passed where range sub-objects
// would be published.
const int kAllFlags = ISkinModelExposure::eFlagId | ISkinModelExposure::eFlagInfo | ISkinModelExposure::eFlagDefault;

// The event through which a persistent object announces that its saved value changed.
Core::IEventProvider* GetChangeEvent(Runtime::IDynamicObject& object)
{
    // A value-changed provider wins: an object that offers both interfaces is followed through its
    // value event, and its count event is ignored.
    if (auto* provider = GetSkinInterface<Core::IValueChangedEventProvider>(object))
        return &provider->GetValueChangedEvent();
    if (auto* collection = GetSkinInterface<DataModel::ICollection>(object))
        return &collection->GetCountChangedEvent();
    return nullptr;
}

template <class L>
bool WriteList(Serialization::IWriteDataStream& stream, const char* key, const L& list, const char* itemName)
{
    // The serializer is given the list and the name each item is written under, and the whole list
    // goes out as one object under key; the stream's result is returned as is.
    const Serialization::TStdContainerSerializer<L> writer(&list, itemName);
    return stream.WriteObject(key, writer);
}

template <class L>
bool ReadList(const Serialization::IReadDataStream& stream, const char* key, L& list, const char* itemName)
{
    // Reads the items under key into list; CState::DeSerialize calls Reset first, so each list
    // starts empty.
    Serialization::TStdContainerDeSerializer<typename L::value_type, L> reader(&list, itemName);
    return stream.ReadObject(key, reader);
}

// Deletes the functions a list of function states owns.
template <class L>
void DeleteFunctions(L& list)
{
    // Each state item owns the clone made when it was added or copied; the pointer is nulled after
    // the delete so no item is left holding a deleted function before the list is cleared.
    for (auto& item : list)
    {
        delete item.GetObject();
        item.SetObject(nullptr);
    }
    list.clear();
}

// Room for one more in a list where the model files an object once it has published it, so that
// the filing cannot run out of memory; an object given to the model goes when no room can be made.
template <class List, class T>
void MakeRoom(List& list, T* object, int owned)
{
    // Grows only when the list is full, so a later push_back of one item cannot reallocate.
    if (list.size() < list.capacity())
        return;
    try
    {
        // Roughly doubles: a full list of 0 items gets room for 16, one of 16 gets room for 48.
        list.reserve(list.size() * 2 + 16);
    }
    catch (...)
    {
        // The caller never reaches TakeObject when this throws, so an owned object is deleted
        // here; the bad_alloc still goes on to the caller.
        if (owned == 1)
            delete object;
        throw;
    }
}

}  // namespace

// A parameter's range sub-objects, in the order they are published.
struct CSkinModel::CRange
{
    // Exposure bit that asks AddParamObject to publish this range.
    int flag;
    // Appended to the object id to make the sub-object's id, such as "gain" to "gain.min".
    const char* suffix;
    // Appended to the description's name, such as "Gain" to "Gain Min".
    const char* nameSuffix;
    // Reads this range's value from a description; the setter writes it and is only used for
    // editable ranges.
    float (IConstParamInfo::*getter)() const;
    void (IParamInfo::*setter)(float);
};

// PublishRange tells the three apart by flag, and AddParamObject publishes them in this order.
const CSkinModel::CRange CSkinModel::ranges[3] = {
    {ISkinModelExposure::eFlagDefault, ".default", " Default", &IConstParamInfo::GetDefault, &IParamInfo::SetDefault},
    {ISkinModelExposure::eFlagMin, ".min", " Min", &IConstParamInfo::GetMin, &IParamInfo::SetMin},
    {ISkinModelExposure::eFlagMax, ".max", " Max", &IConstParamInfo::GetMax, &IParamInfo::SetMax},
};

// ---------------------------------------------------------------------------------------------
// CState

CSkinModel::CState::CState() {}

CSkinModel::CState::CState(const CState& other)
{
    // Functions are cloned rather than shared, so each state deletes only its own when it is reset
    // or destroyed.
    CopyFrom(other);
}

CSkinModel::CState& CSkinModel::CState::operator=(const CState& other)
{
    // The self check matters: Reset would delete the very functions CopyFrom is about to clone.
    if (this != &other)
    {
        Reset();
        CopyFrom(other);
    }
    return *this;
}

CSkinModel::CState::~CState()
{
    Reset();
}

void CSkinModel::CState::CopyFrom(const CState& other)
{
    paramStates = other.paramStates;
    // An item with no function is copied with none.
    for (const CCurveState& item : other.curveStates)
        curveStates.emplace_back(item.GetName(), item.GetObject() != nullptr ? item.GetObject()->Clone() : nullptr);
    for (const CSurfaceState& item : other.surfaceStates)
        surfaceStates.emplace_back(item.GetName(), item.GetObject() != nullptr ? item.GetObject()->Clone() : nullptr);
    stringStates = other.stringStates;
    collectionCountStates = other.collectionCountStates;
}

bool CSkinModel::CState::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Each write is called before "&& ok" is tested, so one list failing does not stop the later
    // lists from being written; the result is false if any write failed.
    bool ok = stream.WriteInt("version", 2);
    ok = WriteList(stream, "paramStates", paramStates, "param") && ok;
    ok = WriteList(stream, "curveStates", curveStates, "curve") && ok;
    ok = WriteList(stream, "surfaceStates", surfaceStates, "surface") && ok;
    ok = WriteList(stream, "stringStates", stringStates, "string") && ok;
    ok = WriteList(stream, "collectionCountStates", collectionCountStates, "collection") && ok;
    return ok;
}

bool CSkinModel::CState::DeSerialize(const Serialization::IReadDataStream& stream)
{
    Reset();
    int version = 0;
    int stored = 0;
    // A stream with no version leaves 0.
    if (stream.ReadInt("version", stored))
        version = stored;
    bool ok = ReadList(stream, "paramStates", paramStates, "param");
    ok = ReadList(stream, "curveStates", curveStates, "curve") && ok;
    ok = ReadList(stream, "surfaceStates", surfaceStates, "surface") && ok;
    ok = ReadList(stream, "stringStates", stringStates, "string") && ok;
    // A version of 1 or less, or none, has no collection counts read, and they stay empty from the
    // Reset above.
    if (version > 1)
        ok = ReadList(stream, "collectionCountStates", collectionCountStates, "collection") && ok;
    return ok;
}

void CSkinModel::CState::Reset()
{
    paramStates.clear();
    DeleteFunctions(curveStates);
    DeleteFunctions(surfaceStates);
    stringStates.clear();
    collectionCountStates.clear();
}

void CSkinModel::CState::AddParamState(const char* stateId, float value)
{
    paramStates.emplace_back(stateId, value);
}

void CSkinModel::CState::AddCurveState(const char* stateId, const Math::IFunction& value)
{
    curveStates.emplace_back(stateId, value.Clone());
}

void CSkinModel::CState::AddSurfaceState(const char* stateId, const Math::IBinaryFunction& value)
{
    surfaceStates.emplace_back(stateId, value.Clone());
}

void CSkinModel::CState::AddStringState(const char* stateId, const char* value)
{
    stringStates.emplace_back(stateId, value);
}

void CSkinModel::CState::AddCollectionCountState(const char* collectionId, int count)
{
    // The id is stored with ".count" appended, such as "items" to "items.count"; a null id gives
    // ".count". ApplyValues strips these six characters to find the collection again.
    const std::string name = std::string(collectionId != nullptr ? collectionId : "") + ".count";
    collectionCountStates.emplace_back(name.c_str(), count);
}

// ---------------------------------------------------------------------------------------------
// Construction

CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                       Core::IMessageLog* log)
    : placeholderAction(nullptr, false),
      timerProvider(timerProvider),
      threadInvoker(threadInvoker),
      objects(log),
      persistentRelay(this, &CSkinModel::OnPersistentChange),
      trackedRelay(this, &CSkinModel::OnTrackedChange),
      enabled(false),
      removedListener(this, &CSkinModel::OnObjectRemoved),
      collectionItems(0),
      maxCollectionItems(kMaxCollectionItems),
      collectionItemsRefused(false)
{
    // One all-zero float description is used for every placeholder's value and axes.
    CParamInfo info(DataModel::Objects::eParamTypeFloat, 0.0f, 0.0f, 0.0f, "", "", "");
    info.SetMin(0.0f);
    info.SetMax(0.0f);
    info.SetUnit("?");
    info.SetName("?");

    // The description is copied in first and the comment set after, so the comment is not
    // overwritten by the copy.
    placeholderParam.GetParamInfo().CopyFrom(info);
    placeholderParam.GetParamInfo().SetComment("Parameter not found");
    placeholderParam.SetValue(0.0f);

    DataModel::Objects::CCurveInfo& curveInfo = placeholderCurve.GetCurveInfo();
    curveInfo.SetName("?");
    curveInfo.SetComment("Curve not found");
    curveInfo.SetXInfo(info);
    curveInfo.SetYInfo(info);

    DataModel::Objects::CSurfaceInfo& surfaceInfo = placeholderSurface.GetSurfaceInfo();
    surfaceInfo.SetName("?");
    surfaceInfo.SetComment("Surface not found");
    surfaceInfo.SetXInfo(info);
    surfaceInfo.SetYInfo(info);
    surfaceInfo.SetZInfo(info);

    placeholderString.GetStringInfo().SetName("?");
    placeholderString.GetStringInfo().SetComment("String not found");
    // Each placeholder is named "?" and has a comment naming what was not found; the same objects
    // are returned by the placeholder getters below.
    placeholderString.SetValue("?");

    placeholderAction.GetInfo().SetName("?");
    placeholderAction.GetInfo().SetComment("Action not found");
}

CSkinModel::~CSkinModel()
{
    // Clear disconnects everything before the owned objects are destroyed.
    Clear();
}

// ---------------------------------------------------------------------------------------------
// Publication

template <class T>
void CSkinModel::TakeObject(T* object, int owned, int flags)
{
    // Not owned: the caller keeps the object and must keep it alive while it is published.
    if (owned != 1)
        return;
    // Held from here, so the object is deleted on return with flags 0, and also if making the
    // adapter throws.
    std::unique_ptr<T> taken(object);
    // Flags 0 means nothing refers to the object: nobody will ever reach it.
    if (flags == 0)
        return;
    // The adapter is made while taken still holds the object; it is released only after the
    // adapter exists, and AddOwnedObject owns the adapter from its first line.
    auto* adapter = new CoreUtilities::TDestroyAdapter<T>(taken.get());
    taken.release();
    AddOwnedObject(adapter);
}

template <class T, class V, class Info>
bool CSkinModel::AddObject(const char* objectId, T* object, DataModel::TIConstCaptureObject<V, Info>* constFace,
                           typename TSkinForms<V, Info>::Face* face, Core::IRefreshTime* refreshTime, int owned,
                           int flags)
{
    // A null object is refused before anything is taken, so nothing is deleted.
    if (object == nullptr)
        return false;
    // Taken first, even when the id is refused, so that the object goes with the model, and so
    // that it is held before anything publishes it: memory running out on the way leaves no
    // object behind. With flags 0 nothing refers to it and it is gone already.
    TakeObject(object, owned, flags);
    bool result = true;
    // Without eFlagId no dynamic object is made under the id itself, but descriptions may still be
    // published below.
    if ((flags & ISkinModelExposure::eFlagId) != 0)
    {
        // The dynamic object always carries the read-only face; the editable face and the refresh
        // time are added only when given.
        std::unique_ptr<Runtime::CDynamicObject> dynamicObject(NewDynamicObject(*constFace));
        if (face != nullptr)
            AddSkinInterface(*dynamicObject, face);
        if (refreshTime != nullptr)
            AddSkinInterface(*dynamicObject, refreshTime);
        // A refused id makes the result false, so no description is published for it.
        result = objects.Add(objectId, dynamicObject.release(), true);
    }
    if (result && (flags & ISkinModelExposure::eFlagInfo) != 0)
        result = PublishDescriptions(objectId, constFace->GetInfo());
    return result;
}

template <class T, class Make>
bool CSkinModel::AddOtherObject(const char* objectId, T* object, Make make, int owned)
{
    // Taken first, as AddObject does: memory running out while it is published leaves nothing.
    TakeObject(object, owned, kAllFlags);
    // make builds the dynamic object for the kind of object being added.
    std::unique_ptr<Runtime::CDynamicObject> dynamicObject(make());
    return objects.Add(objectId, dynamicObject.release(), true);
}

template <class T>
bool CSkinModel::AddParamObject(const char* objectId, T* object, SkinParamForms::ConstFace* constFace,
                                SkinParamForms::Face* face, Core::IRefreshTime* refreshTime, CParamInfo* editableInfo,
                                int owned, int flags)
{
    if (object == nullptr)
        return false;
    // Read before the object may be deleted (owned with flags 0).
    IConstParamInfo& info = constFace->GetInfo();
    bool result = AddObject(objectId, object, constFace, face, refreshTime, owned, flags);
    if (!result)
        return false;
    // A null id is used as an empty name, so its ranges are published as ".default", ".min" and
    // ".max".
    const std::string name = objectId != nullptr ? objectId : "";
    for (const CRange& range : ranges)
    {
        // Every requested range is tried: the call comes before "&& result", so one refused range
        // does not stop the rest, and the result is false if any was refused.
        if ((flags & range.flag) != 0)
            result = PublishRange(name, range, info, editableInfo) && result;
    }
    return result;
}

bool CSkinModel::PublishInfo(const std::string& infoId, const IConstParamInfo& info)
{
    std::unique_ptr<Runtime::CDynamicObject> dynamicObject(new Runtime::CDynamicObject());
    AddSkinInterface(*dynamicObject, const_cast<IConstParamInfo*>(&info));
    return objects.Add(infoId.c_str(), dynamicObject.release(), true);
}

bool CSkinModel::PublishDescriptions(const char* objectId, IConstParamInfo& info)
{
    // One description sub-object, under "<id>.info".
    return PublishInfo(std::string(objectId != nullptr ? objectId : "") + ".info", info);
}

bool CSkinModel::PublishDescriptions(const char* objectId, const DataModel::Objects::IConstCurveInfo& info)
{
    const std::string name = objectId != nullptr ? objectId : "";
    // A curve has two axis descriptions; if "<id>.x_info" is refused, "<id>.y_info" is not
    // attempted.
    return PublishInfo(name + ".x_info", info.GetXInfo()) && PublishInfo(name + ".y_info", info.GetYInfo());
}

bool CSkinModel::PublishDescriptions(const char* objectId, const DataModel::Objects::IConstSurfaceInfo& info)
{
    const std::string name = objectId != nullptr ? objectId : "";
    // As for a curve, with a third axis; publishing stops at the first refused id.
    return PublishInfo(name + ".x_info", info.GetXInfo()) && PublishInfo(name + ".y_info", info.GetYInfo()) &&
           PublishInfo(name + ".z_info", info.GetZInfo());
}

bool CSkinModel::PublishDescriptions(const char*, const DataModel::Objects::IConstStringInfo&)
{
    // A string has no description sub-object.
    return true;
}

bool CSkinModel::PublishRange(const std::string& objectId, const CRange& range, IConstParamInfo& info,
                              CParamInfo* editableInfo)
{
    // Neither flag set means the max range.
    const bool isDefault = range.flag == ISkinModelExposure::eFlagDefault;
    const bool isMin = range.flag == ISkinModelExposure::eFlagMin;
    CParamInfo description(info);
    // The range's name is the parameter's name with the range's suffix; a null name gives just the
    // suffix.
    description.SetName((std::string(info.GetName() != nullptr ? info.GetName() : "") + range.nameSuffix).c_str());
    // Editable: the sub-object's value is the range value itself, so its default is that value and
    // its limits are widened to the whole float range so any new limit can be entered. The
    // ".default" range keeps the description's own default.
    if (editableInfo != nullptr)
    {
        if (isMin)
            description.SetDefault(info.GetMin());
        else if (!isDefault)
            description.SetDefault(info.GetMax());
        description.SetMin(-std::numeric_limits<float>::max());
        description.SetMax(std::numeric_limits<float>::max());
    }
    else if (isMin)
    {
        // Read-only: the range collapses to one value. With min 0, max 10 and default 5, ".min"
        // shows 0 within 0..0, ".max" shows 10 within 10..10, and ".default" keeps 5 within 0..10.
        description.SetMax(info.GetMin());
        description.SetDefault(info.GetMin());
    }
    else if (!isDefault)
    {
        description.SetMin(info.GetMax());
        description.SetDefault(info.GetMax());
    }

    const std::string name = objectId + range.suffix;
    // Each wrapper is the model's before anything publishes it, as every object it is given is.
    if (editableInfo != nullptr)
    {
        // Reads and writes the range through editableInfo with the getter and setter, and changes
        // when editableInfo's changed event fires.
        std::unique_ptr<CEditableRange> made(new CEditableRange(editableInfo, range.getter, range.setter, nullptr,
                                                                nullptr, &editableInfo->GetChangedEvent()));
        made->GetInfoObject().CopyFrom(description);
        CEditableRange* wrapper = made.get();
        // Cast to the wrapper type so TakeObject wraps it in a destroy adapter of that type; the
        // model owns it from here even if the id is refused.
        TakeObject(static_cast<SkinParamForms::Wrapper*>(made.release()), 1, kAllFlags);
        std::unique_ptr<Runtime::CDynamicObject> dynamicObject(NewDynamicObject<float, IConstParamInfo>(*wrapper));
        // The ISkinParam interface is what lets a skin set the range value.
        AddSkinInterface<ISkinParam>(*dynamicObject, wrapper);
        return objects.Add(name.c_str(), dynamicObject.release(), true);
    }
    // Only reads the range from info, following info's changed event.
    std::unique_ptr<CConstRange> made(new CConstRange(&info, range.getter, &info.GetChangedEvent()));
    made->GetInfoObject().CopyFrom(description);
    CConstRange* wrapper = made.get();
    // Taken as for the editable range, before the dynamic object is made.
    TakeObject(static_cast<SkinParamForms::ConstWrapper*>(made.release()), 1, kAllFlags);
    return objects.Add(name.c_str(), NewDynamicObject<float, IConstParamInfo>(*wrapper), true);
}

Runtime::CDynamicObject* CSkinModel::NewCollectionDynamicObject(DataModel::IConstCollection* collection)
{
    std::unique_ptr<Runtime::CDynamicObject> dynamicObject(new Runtime::CDynamicObject());
    // Carries only the read-only collection interface; AddCollection adds the editable one on top.
    AddSkinInterface(*dynamicObject, collection);
    return dynamicObject.release();
}

Runtime::CDynamicObject* CSkinModel::NewActionDynamicObject(DataModel::Objects::IConstAction* action)
{
    std::unique_ptr<Runtime::CDynamicObject> dynamicObject(new Runtime::CDynamicObject());
    AddSkinInterface(*dynamicObject, action);
    return dynamicObject.release();
}

// ---------------------------------------------------------------------------------------------
// Add operations

bool CSkinModel::AddParam(const char* objectId, DataModel::Objects::CCaptureParam* param, int flags, int owned)
{
    // The param's own description is passed as editableInfo, so its range sub-objects edit that
    // description; every other param form passes none and gets read-only ranges.
    return AddParamObject(objectId, param, param, param, nullptr, param != nullptr ? &param->GetParamInfo() : nullptr,
                          owned, flags);
}

bool CSkinModel::AddParam(const char* objectId, SkinParamForms::Face* param, int flags, int owned)
{
    return AddParamObject(objectId, param, param, param, nullptr, nullptr, owned, flags);
}

bool CSkinModel::AddParam(const char* objectId, SkinParamForms::Wrapper* param, int flags, int owned)
{
    // Room is made before publishing so the push_back after it cannot throw once the object is
    // out.
    MakeRoom(disconnectables, param, owned);
    const bool result = AddParamObject(objectId, param, param, param, nullptr, nullptr, owned, flags);
    // With flags 0 the object is not filed: an owned one has already been deleted by TakeObject.
    if (result && flags != 0)
        disconnectables.push_back(param);
    return result;
}

bool CSkinModel::AddParam(const char* objectId, SkinParamForms::Proxy* param, int flags, int owned)
{
    // Filed proxies are updated by ApplyValues before a state is applied.
    MakeRoom(proxyUpdates, param, owned);
    const bool result = AddParamObject(objectId, param, param, param, nullptr, nullptr, owned, flags);
    if (result && flags != 0)
        proxyUpdates.push_back(param);
    return result;
}

bool CSkinModel::AddParam(const char* objectId, SkinParamForms::TimerProxy* param, int flags, int owned)
{
    // A timer proxy is also its own refresh time, added to its dynamic object.
    return AddParamObject(objectId, param, param, param, param, nullptr, owned, flags);
}

bool CSkinModel::AddReadOnlyParam(const char* objectId, SkinParamForms::ConstFace* param, int flags, int owned)
{
    return AddParamObject(objectId, param, param, nullptr, nullptr, nullptr, owned, flags);
}

bool CSkinModel::AddReadOnlyParam(const char* objectId, SkinParamForms::ConstWrapper* param, int flags, int owned)
{
    MakeRoom(disconnectables, param, owned);
    const bool result = AddParamObject(objectId, param, param, nullptr, nullptr, nullptr, owned, flags);
    if (result && flags != 0)
        disconnectables.push_back(param);
    return result;
}

bool CSkinModel::AddReadOnlyParam(const char* objectId, SkinParamForms::ConstProxy* param, int flags, int owned)
{
    MakeRoom(proxyUpdates, param, owned);
    const bool result = AddParamObject(objectId, param, param, nullptr, nullptr, nullptr, owned, flags);
    if (result && flags != 0)
        proxyUpdates.push_back(param);
    return result;
}

bool CSkinModel::AddReadOnlyParam(const char* objectId, SkinParamForms::ConstTimerProxy* param, int flags, int owned)
{
    return AddParamObject(objectId, param, param, nullptr, param, nullptr, owned, flags);
}

bool CSkinModel::AddCurve(const char* objectId, SkinCurveForms::Face* curve, int flags, int owned)
{
    return AddObject(objectId, curve, curve, curve, nullptr, owned, flags);
}

bool CSkinModel::AddCurve(const char* objectId, SkinCurveForms::Proxy* curve, int flags, int owned)
{
    MakeRoom(proxyUpdates, curve, owned);
    const bool result = AddObject(objectId, curve, curve, curve, nullptr, owned, flags);
    if (result && flags != 0)
        proxyUpdates.push_back(curve);
    return result;
}

bool CSkinModel::AddReadOnlyCurve(const char* objectId, SkinCurveForms::ConstFace* curve, int flags, int owned)
{
    return AddObject<SkinCurveForms::ConstFace>(objectId, curve, curve, nullptr, nullptr, owned, flags);
}

bool CSkinModel::AddReadOnlyCurve(const char* objectId, SkinCurveForms::ConstWrapper* curve, int flags, int owned)
{
    MakeRoom(disconnectables, curve, owned);
    const bool result = AddObject<SkinCurveForms::ConstWrapper>(objectId, curve, curve, nullptr, nullptr, owned, flags);
    if (result && flags != 0)
        disconnectables.push_back(curve);
    return result;
}

bool CSkinModel::AddReadOnlyCurve(const char* objectId, SkinCurveForms::ConstProxy* curve, int flags, int owned)
{
    MakeRoom(proxyUpdates, curve, owned);
    const bool result = AddObject<SkinCurveForms::ConstProxy>(objectId, curve, curve, nullptr, nullptr, owned, flags);
    if (result && flags != 0)
        proxyUpdates.push_back(curve);
    return result;
}

bool CSkinModel::AddReadOnlyCurve(const char* objectId, SkinCurveForms::ConstTimerProxy* curve, int flags, int owned)
{
    return AddObject<SkinCurveForms::ConstTimerProxy>(objectId, curve, curve, nullptr, curve, owned, flags);
}

bool CSkinModel::AddString(const char* objectId, SkinStringForms::Face* text, int flags, int owned)
{
    return AddObject(objectId, text, text, text, nullptr, owned, flags);
}

bool CSkinModel::AddString(const char* objectId, SkinStringForms::Wrapper* text, int flags, int owned)
{
    MakeRoom(disconnectables, text, owned);
    const bool result = AddObject(objectId, text, text, text, nullptr, owned, flags);
    if (result && flags != 0)
        disconnectables.push_back(text);
    return result;
}

bool CSkinModel::AddString(const char* objectId, SkinStringForms::Proxy* text, int flags, int owned)
{
    MakeRoom(proxyUpdates, text, owned);
    const bool result = AddObject(objectId, text, text, text, nullptr, owned, flags);
    if (result && flags != 0)
        proxyUpdates.push_back(text);
    return result;
}

bool CSkinModel::AddReadOnlyString(const char* objectId, SkinStringForms::ConstFace* text, int flags, int owned)
{
    return AddObject<SkinStringForms::ConstFace>(objectId, text, text, nullptr, nullptr, owned, flags);
}

bool CSkinModel::AddReadOnlyString(const char* objectId, SkinStringForms::ConstWrapper* text, int flags, int owned)
{
    MakeRoom(disconnectables, text, owned);
    const bool result = AddObject<SkinStringForms::ConstWrapper>(objectId, text, text, nullptr, nullptr, owned, flags);
    if (result && flags != 0)
        disconnectables.push_back(text);
    return result;
}

bool CSkinModel::AddReadOnlyString(const char* objectId, SkinStringForms::ConstProxy* text, int flags, int owned)
{
    MakeRoom(proxyUpdates, text, owned);
    const bool result = AddObject<SkinStringForms::ConstProxy>(objectId, text, text, nullptr, nullptr, owned, flags);
    if (result && flags != 0)
        proxyUpdates.push_back(text);
    return result;
}

bool CSkinModel::AddReadOnlyString(const char* objectId, SkinStringForms::ConstTimerProxy* text, int flags, int owned)
{
    return AddObject<SkinStringForms::ConstTimerProxy>(objectId, text, text, nullptr, text, owned, flags);
}

bool CSkinModel::AddSurface(const char* objectId, SkinSurfaceForms::Face* surface, int flags, int owned)
{
    return AddObject(objectId, surface, surface, surface, nullptr, owned, flags);
}

bool CSkinModel::AddSurface(const char* objectId, SkinSurfaceForms::Proxy* surface, int flags, int owned)
{
    MakeRoom(proxyUpdates, surface, owned);
    const bool result = AddObject(objectId, surface, surface, surface, nullptr, owned, flags);
    if (result && flags != 0)
        proxyUpdates.push_back(surface);
    return result;
}

bool CSkinModel::AddReadOnlySurface(const char* objectId, SkinSurfaceForms::ConstFace* surface, int flags, int owned)
{
    return AddObject<SkinSurfaceForms::ConstFace>(objectId, surface, surface, nullptr, nullptr, owned, flags);
}

bool CSkinModel::AddReadOnlySurface(const char* objectId, SkinSurfaceForms::ConstWrapper* surface, int flags,
                                    int owned)
{
    MakeRoom(disconnectables, surface, owned);
    const bool result =
        AddObject<SkinSurfaceForms::ConstWrapper>(objectId, surface, surface, nullptr, nullptr, owned, flags);
    if (result && flags != 0)
        disconnectables.push_back(surface);
    return result;
}

bool CSkinModel::AddReadOnlySurface(const char* objectId, SkinSurfaceForms::ConstProxy* surface, int flags, int owned)
{
    MakeRoom(proxyUpdates, surface, owned);
    const bool result =
        AddObject<SkinSurfaceForms::ConstProxy>(objectId, surface, surface, nullptr, nullptr, owned, flags);
    if (result && flags != 0)
        proxyUpdates.push_back(surface);
    return result;
}

bool CSkinModel::AddReadOnlySurface(const char* objectId, SkinSurfaceForms::ConstTimerProxy* surface, int flags,
                                    int owned)
{
    return AddObject<SkinSurfaceForms::ConstTimerProxy>(objectId, surface, surface, nullptr, surface, owned, flags);
}

bool CSkinModel::AddAction(const char* objectId, DataModel::Objects::IConstAction* action, int owned)
{
    // A null action is refused before anything is taken, so nothing is deleted.
    if (action == nullptr)
        return false;
    return AddOtherObject(objectId, action, [&] { return NewActionDynamicObject(action); }, owned);
}

bool CSkinModel::AddReadOnlyCollection(const char* objectId, DataModel::IConstCollection* collection, int owned)
{
    // Room is made before the null check; with a null collection MakeRoom can only delete null.
    MakeRoom(disconnectables, collection, owned);
    if (collection == nullptr)
        return false;
    const bool result =
        AddOtherObject(objectId, collection, [&] { return NewCollectionDynamicObject(collection); }, owned);
    // Filed only when published, and then disconnected by DisconnectAll.
    if (result)
        disconnectables.push_back(collection);
    return result;
}

bool CSkinModel::AddCollection(const char* objectId, DataModel::ICollection* collection, int owned)
{
    MakeRoom(disconnectables, collection, owned);
    if (collection == nullptr)
        return false;
    const bool result = AddOtherObject(objectId, collection,
                                       [&] {
                                           std::unique_ptr<Runtime::CDynamicObject> made(
                                               NewCollectionDynamicObject(collection));
                                           // The editable collection interface is what
                                           // GetChangeEvent and CaptureState look for, so only
                                           // collections added here are followed and have their
                                           // counts saved when made persistent.
                                           AddSkinInterface(*made, collection);
                                           return made.release();
                                       },
                                       owned);
    if (result)
        disconnectables.push_back(collection);
    return result;
}

void CSkinModel::AddLink(DataModel::IDisconnectAndPause* link, int owned)
{
    if (link == nullptr)
        return;
    // Taken, then filed where no memory is needed any more.
    MakeRoom(links, link, owned);
    TakeObject(link, owned, kAllFlags);
    links.push_back(link);
}

void CSkinModel::AddDisconnectable(Core::IDisconnect* object, int owned)
{
    if (object == nullptr)
        return;
    // Filed even when not owned; DisconnectAll disconnects it either way.
    MakeRoom(disconnectables, object, owned);
    TakeObject(object, owned, kAllFlags);
    disconnectables.push_back(object);
}

void CSkinModel::AddOwnedObject(Core::IDestroy* object)
{
    // Ours at once: destroyed here when filing it runs out of memory.
    std::unique_ptr<Core::IDestroy> owned(object);
    // Newest at the front, which is the order Clear destroys them in; if push_front throws, owned
    // destroys the object.
    if (owned != nullptr)
        ownedObjects.push_front(std::move(owned));
}

// ---------------------------------------------------------------------------------------------
// Persistence and exposure

void CSkinModel::Subscribe(Runtime::IDynamicObject& object, bool tracked)
{
    Core::IEventProvider* event = GetChangeEvent(object);
    if (event == nullptr)
        return;
    // Every persistent object relays to the persistent change event; tracked ones also relay to
    // the tracked change event.
    event->AddListener(&persistentRelay);
    if (tracked)
        event->AddListener(&trackedRelay);
}

void CSkinModel::Unsubscribe(Runtime::IDynamicObject& object)
{
    Core::IEventProvider* event = GetChangeEvent(object);
    if (event == nullptr)
        return;
    // Both relays are removed whether or not the object was subscribed as tracked.
    event->RemoveListener(&persistentRelay);
    event->RemoveListener(&trackedRelay);
}

void CSkinModel::OnPersistentChange()
{
    persistentChange.Notify();
}

void CSkinModel::OnTrackedChange()
{
    trackedChange.Notify();
}

bool CSkinModel::MakePersistent(const char* objectId, bool tracked)
{
    Runtime::IDynamicObject* object = objects.Find(objectId);
    // The id must already be published; the object is subscribed only once the persistent
    // dictionary has accepted it.
    if (object == nullptr || !persistent.Add(objectId, object, false))
        return false;
    Subscribe(*object, tracked);
    return true;
}

bool CSkinModel::Expose(const char* objectId)
{
    Runtime::IDynamicObject* object = objects.Find(objectId);
    // Exposing only files the object under its id; no events are subscribed.
    return object != nullptr && exposed.Add(objectId, object, false);
}

void CSkinModel::RemoveObject(const char* objectId)
{
    // Unsubscribed while the object still exists, since the change event belongs to it.
    if (Runtime::IDynamicObject* object = objects.Find(objectId))
        Unsubscribe(*object);
    // The two dictionaries that file the entry by id drop it before the dictionary it was
    // published in.
    exposed.Delete(objectId);
    persistent.Delete(objectId);
    objects.Delete(objectId);
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool CSkinModel::ReserveCollectionItem()
{
    // Example: with a maximum of 1000 and 999 items counted, one more is reserved and the next
    // call is refused.
    if (collectionItems < maxCollectionItems)
    {
        ++collectionItems;
        return true;
    }
    RefuseCollectionItems("Collections make more than the " + std::to_string(maxCollectionItems) +
                          " items a skin can hold; the items past it are left empty.");
    return false;
}

bool CSkinModel::AdmitsCollectionItems(int count, long long itemsPerItem)
{
    // Items still free, never below 0 even if the count exceeds the maximum.
    const long long left = std::max(maxCollectionItems - collectionItems, 0);
    // Dividing instead of multiplying keeps count times itemsPerItem from overflowing. With 100
    // left and a count of 3, up to 33 items each are admitted (99 in all) and 34 is refused; a
    // count of 0 or less is always admitted.
    if (count <= 0 || itemsPerItem <= left / count)
        return true;
    // In floating point: a count of any size times a body's items is only printed.
    const double wanted = double(count) * double(itemsPerItem);
    char asked[32];
    std::snprintf(asked, sizeof asked, "%.0f", wanted);
    RefuseCollectionItems("A collection of " + std::to_string(count) + " items making " +
                          std::to_string(itemsPerItem) + " items each asks for " + asked + " items, more than the " +
                          std::to_string(left) + " left of the " + std::to_string(maxCollectionItems) +
                          " a skin can hold; none of them is made.");
    return false;
}

void CSkinModel::RefuseCollectionItems(const std::string& message)
{
    // Once until items are released again: a refused count that comes back does not fill the log.
    if (collectionItemsRefused)
        return;
    // The flag is set even when there is no log to write to.
    collectionItemsRefused = true;
    // The model logs through the objects dictionary's log, the one SetLog replaces.
    if (Core::IMessageLog* log = objects.GetLog())
        log->AddMessage(Core::IMessageLog::eError, message.c_str(), 0);
}

void CSkinModel::ReleaseCollectionItem()
{
    // Never goes below 0, and any release allows the next refusal to be logged.
    if (collectionItems > 0)
        --collectionItems;
    collectionItemsRefused = false;
}

void CSkinModel::GuardConnection(ISkinDynamicObjectsDictionary& dictionary, const Runtime::IDynamicObject* source,
                                 Core::IDisconnect* target, Core::ICommand* fallback)
{
    // A guard needs a source and something to do when the source goes: a target to disconnect, a
    // command to run, or both.
    if (source == nullptr || (target == nullptr && fallback == nullptr))
        return;
    // The model listens once per dictionary, however many guards come from it.
    if (std::find(guardedDictionaries.begin(), guardedDictionaries.end(), &dictionary) == guardedDictionaries.end())
    {
        guardedDictionaries.push_back(&dictionary);
        dictionary.GetRemovedEvent().AddListener(&removedListener);
    }
    // Guards are matched by source pointer; several guards may share a source, and each runs once.
    linkGuards.push_back(CLinkGuard{source, target, fallback});
}

void CSkinModel::OnObjectRemoved(ISkinDynamicObjectsDictionary::Entry& entry)
{
    // One guard at a time, taken out before it runs (it may guard or drop others), and no list
    // of them made first: removing an item's objects allocates nothing.
    for (;;)
    {
        auto guard = std::find_if(linkGuards.begin(), linkGuards.end(),
                                  [&entry](const CLinkGuard& g) { return g.source == entry.object; });
        if (guard == linkGuards.end())
            return;
        // Copied before erasing, since erase invalidates the iterator.
        const CLinkGuard doomed = *guard;
        linkGuards.erase(guard);
        // A fallback command is run instead of the disconnect; the target is used only when no
        // fallback was given.
        if (doomed.fallback != nullptr)
            doomed.fallback->Execute();
        else
            doomed.target->Disconnect();
    }
}

void CSkinModel::DropLinkGuards()
{
    // Each dictionary stops calling the model before the guard list is emptied.
    for (ISkinDynamicObjectsDictionary* dictionary : guardedDictionaries)
        dictionary->GetRemovedEvent().RemoveListener(&removedListener);
    guardedDictionaries.clear();
    linkGuards.clear();
}

void CSkinModel::DisconnectAll()
{
    // Guards are dropped first, so objects removed from dictionaries later run neither a fallback
    // nor a disconnect.
    DropLinkGuards();
    // Notifies the enabled-changed listeners if the model was on.
    SetEnabled(false);
    // Persistent objects stop relaying their changes before anything is disconnected.
    persistent.ForEach([this](const char*, Runtime::IDynamicObject* object) { Unsubscribe(*object); });
    // Walked after being taken out (no copy to allocate): a disconnected object may hand the
    // model new ones, which are dropped with the rest.
    std::vector<Core::IDisconnect*> disconnecting;
    disconnecting.swap(disconnectables);
    for (Core::IDisconnect* object : disconnecting)
        object->Disconnect();
    std::vector<DataModel::IDisconnectAndPause*> linksDisconnecting;
    linksDisconnecting.swap(links);
    for (DataModel::IDisconnectAndPause* link : linksDisconnecting)
        link->Disconnect();
    // Anything filed during the disconnects above is dropped without being disconnected; proxies
    // are dropped without a call.
    links.clear();
    disconnectables.clear();
    proxyUpdates.clear();
}

void CSkinModel::Clear()
{
    // Nothing can be disconnected or relay a change once the dictionaries start emptying.
    DisconnectAll();
    exposed.Clear();
    persistent.Clear();
    // Every dictionary is emptied before any owned object is destroyed.
    objects.Clear();
    // One at a time, newest first: an object's destructor may still reach the model.
    while (!ownedObjects.empty())
    {
        // Taken out of the list before it is destroyed, so a destructor that reaches the model
        // sees the list without it.
        std::unique_ptr<Core::IDestroy> doomed = std::move(ownedObjects.front());
        ownedObjects.pop_front();
        doomed.reset();
    }
    // A refusal that built nothing released nothing: the next skin in this model is told of its own.
    collectionItemsRefused = false;
}

// ---------------------------------------------------------------------------------------------
// State

void CSkinModel::CaptureState(CState& state) const
{
    state.Reset();
    // Counts are captured in a pass of their own so their entries come first in the state.
    persistent.ForEach([&state](const char* objectId, Runtime::IDynamicObject* object) {
        if (auto* collection = GetSkinInterface<DataModel::ICollection>(*object))
            state.AddCollectionCountState(objectId, collection->GetCount());
    });
    persistent.ForEach([&state](const char* objectId, Runtime::IDynamicObject* object) {
        // An object offering several interfaces adds one entry for each, all under its id.
        if (auto* param = GetSkinInterface<ISkinParam>(*object))
            state.AddParamState(objectId, param->GetValue());
        if (auto* curve = GetSkinInterface<ISkinCurve>(*object))
            state.AddCurveState(objectId, curve->GetValue());
        if (auto* surface = GetSkinInterface<ISkinSurface>(*object))
            state.AddSurfaceState(objectId, surface->GetValue());
        // Read-only strings are saved too (and never applied back).
        if (auto* text = GetSkinInterface<IConstSkinString>(*object))
            state.AddStringState(objectId, text->GetValue());
    });
}

void CSkinModel::ApplyState(const CState& state)
{
    // The links are paused from a copy; ResumeAfterApply walks the live list, so a link added
    // while paused is resumed too.
    const std::vector<DataModel::IDisconnectAndPause*> pausedLinks = links;
    try
    {
        // Switched off before the links are paused, and switched back on only after they resume.
        SetEnabled(false);
        for (DataModel::IDisconnectAndPause* link : pausedLinks)
            link->Pause(true);
        ApplyValues(state);
    }
    catch (...)
    {
        // Applied in part, the model still comes back live: links paused or a model left
        // switched off would freeze the skin after memory is back, and the caller puts the
        // previous state back through this same path. The apply's own failure is the one told.
        ResumeAfterApply();
        throw;
    }
    // Everything is resumed first; then the first resume failure, if any, is thrown.
    if (std::exception_ptr failure = ResumeAfterApply())
        std::rethrow_exception(failure);
}

std::exception_ptr CSkinModel::ResumeAfterApply()
{
    // Each link on its own, so that one whose resume runs out of memory leaves the others and
    // the model working. By index, copying nothing: a resume may change the list, and resuming
    // twice is harmless.
    std::exception_ptr failure;
    // Only the first failure is kept; later ones are dropped, and every link is still tried.
    for (size_t i = 0; i < links.size(); ++i)
    {
        try
        {
            links[i]->Pause(false);
        }
        catch (...)
        {
            if (!failure)
                failure = std::current_exception();
        }
    }
    try
    {
        // Tried even after a link failed to resume, so the model is switched back on.
        SetEnabled(true);
    }
    catch (...)
    {
        if (!failure)
            failure = std::current_exception();
    }
    return failure;
}

void CSkinModel::ApplyValues(const CState& state)
{
    // Copied first, since an update may change the list; every proxy is refreshed before any value
    // is read or written.
    const std::vector<DataModel::IProxyValueUpdate*> updating = proxyUpdates;
    for (DataModel::IProxyValueUpdate* proxy : updating)
        proxy->Update();

    // Counts first, so that the items and the objects they bring exist before values arrive.
    for (const CState::CCollectionCountState& entry : state.GetCollectionCountStates())
    {
        const std::string name = entry.GetName();
        // Strips ".count": "items.count" gives "items"; a name of six characters or fewer gives an
        // empty id.
        const std::string collectionId = name.size() > 6 ? name.substr(0, name.size() - 6) : "";
        auto* collection = FindSkinObject<DataModel::ICollection>(persistent, collectionId.c_str(), true);
        // SetCount is called only when the count differs, so an unchanged collection is left
        // alone.
        if (collection != nullptr && collection->GetCount() != entry.GetValue())
            collection->SetCount(entry.GetValue());
    }

    // What the state does not mention goes back to its default. Ids are taken first and looked
    // up again one by one: setting a value may change the dictionary.
    std::set<std::string> mentioned;
    for (const auto& entry : state.GetParamStates())
        mentioned.insert(entry.GetName());
    for (const auto& entry : state.GetCurveStates())
        mentioned.insert(entry.GetName());
    for (const auto& entry : state.GetSurfaceStates())
        mentioned.insert(entry.GetName());
    for (const auto& entry : state.GetStringStates())
        mentioned.insert(entry.GetName());
    for (const auto& entry : state.GetCollectionCountStates())
        mentioned.insert(entry.GetName());
    std::vector<std::string> unmentioned;
    persistent.ForEach([&](const char* objectId, Runtime::IDynamicObject*) {
        if (mentioned.count(objectId) == 0)
            unmentioned.push_back(objectId);
    });
    // A state that does not name a param, curve or string, such as one saved before it was made
    // persistent, sets it to its description's default instead of keeping its current value.
    for (const std::string& objectId : unmentioned)
    {
        if (auto* param = FindSkinObject<ISkinParam>(persistent, objectId.c_str(), false))
            param->SetValue(param->GetInfo().GetDefault());
        if (auto* curve = FindSkinObject<ISkinCurve>(persistent, objectId.c_str(), false))
            curve->SetValue(curve->GetInfo().GetDefaultFunction());
        if (auto* text = FindSkinObject<ISkinString>(persistent, objectId.c_str(), false))
            text->SetValue(text->GetInfo().GetDefault());
    }

    // Saved values are set after the defaults, so a named object ends with its saved value.
    for (const auto& entry : state.GetParamStates())
    {
        if (auto* param = FindSkinObject<ISkinParam>(persistent, entry.GetName(), true))
            param->SetValue(entry.GetValue());
    }
    for (const auto& entry : state.GetCurveStates())
    {
        auto* curve = FindSkinObject<ISkinCurve>(persistent, entry.GetName(), true);
        // A saved curve with no function leaves the curve as it is.
        if (curve != nullptr && entry.GetObject() != nullptr)
            curve->SetValue(*entry.GetObject());
    }
    for (const auto& entry : state.GetSurfaceStates())
    {
        auto* surface = FindSkinObject<ISkinSurface>(persistent, entry.GetName(), true);
        if (surface != nullptr && entry.GetObject() != nullptr)
            surface->SetValue(*entry.GetObject());
    }
    for (const auto& entry : state.GetStringStates())
    {
        // Only editable strings are set back; the saved read-only strings find nothing here.
        if (auto* text = FindSkinObject<ISkinString>(persistent, entry.GetName(), true))
            text->SetValue(entry.GetValue());
    }
}

bool CSkinModel::Serialize(Serialization::IWriteDataStream& stream) const
{
    CState state;
    // The values of persistent objects are captured into a temporary state, written as one object
    // under "state".
    CaptureState(state);
    return stream.WriteObject("state", state);
}

bool CSkinModel::DeSerialize(const Serialization::IReadDataStream& stream)
{
    CState state;
    const bool ok = stream.ReadObject("state", state);
    // Nothing is applied when the read fails, even if part of the state was read.
    if (ok)
        ApplyState(state);
    return ok;
}

// ---------------------------------------------------------------------------------------------
// Accessors

const char* CSkinModel::GetId() const
{
    return id.GetCString();
}

void CSkinModel::SetId(const char* newId)
{
    id = newId;
}

ISkinParam& CSkinModel::GetPlaceholderParam()
{
    return placeholderParam;
}

ISkinCurve& CSkinModel::GetPlaceholderCurve()
{
    return placeholderCurve;
}

ISkinString& CSkinModel::GetPlaceholderString()
{
    return placeholderString;
}

ISkinSurface& CSkinModel::GetPlaceholderSurface()
{
    return placeholderSurface;
}

DataModel::Objects::IConstAction& CSkinModel::GetPlaceholderAction()
{
    return placeholderAction;
}

System::ITimerProvider* CSkinModel::GetTimerProvider() const
{
    return timerProvider;
}

System::IThreadInvoker* CSkinModel::GetThreadInvoker() const
{
    return threadInvoker;
}

ISkinModelExposure* CSkinModel::GetReferenceRegistry()
{
    return &referenceRegistry;
}

ISkinDynamicObjectsDictionary& CSkinModel::GetExposedObjects()
{
    return exposed;
}

const ISkinDynamicObjectsDictionary& CSkinModel::GetExposedObjects() const
{
    return exposed;
}

ISkinDynamicObjectsDictionary& CSkinModel::GetPersistentObjects()
{
    return persistent;
}

const ISkinDynamicObjectsDictionary& CSkinModel::GetPersistentObjects() const
{
    return persistent;
}

ISkinDynamicObjectsDictionary& CSkinModel::GetObjects()
{
    return objects;
}

const ISkinDynamicObjectsDictionary& CSkinModel::GetObjects() const
{
    return objects;
}

Core::IEventProvider& CSkinModel::GetPersistentChangeEvent()
{
    return persistentChange;
}

Core::IEventProvider& CSkinModel::GetTrackedChangeEvent()
{
    return trackedChange;
}

bool CSkinModel::IsEnabled() const
{
    return enabled;
}

void CSkinModel::SetEnabled(bool value)
{
    // Listeners are told only of real changes; setting the same value is a no-op.
    if (value == enabled)
        return;
    enabled = value;
    enabledChanged.Notify();
}

Core::IEventProvider& CSkinModel::GetEnabledChangedEvent() const
{
    return enabledChanged;
}

Core::IMessageLog* CSkinModel::SetLog(Core::IMessageLog* log)
{
    // Replaces the log of the objects dictionary, which is also where refused collection items are
    // reported.
    return objects.SetLog(log);
}

}  // namespace SkinEngine
}  // namespace Quarn
