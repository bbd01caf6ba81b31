#pragma once

#include <exception>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/Core/Ownership.h"
#include "Quarn/CoreUtilities/DestroyAdapter.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/DataModel/CaptureCurve.h"
#include "Quarn/DataModel/CaptureObjectProxy.h"
#include "Quarn/DataModel/CaptureParam.h"
#include "Quarn/DataModel/CaptureString.h"
#include "Quarn/DataModel/CaptureSurface.h"
#include "Quarn/DataModel/Collection.h"
#include "Quarn/DataModel/DisconnectAndPause.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/Serialization/SerializableNamedPointer.h"
#include "Quarn/Serialization/SerializableNamedValue.h"
#include "Quarn/SkinEngine/DynamicObjectsDictionary.h"
#include "Quarn/SkinEngine/SkinModelExposure.h"
#include "Quarn/SkinEngine/SkinObjects.h"
#include "Quarn/System/ThreadInvoker.h"
#include "Quarn/System/TimerProvider.h"

namespace Quarn {
namespace SkinEngine {

// The forms in which an object of one kind (value type V, description Info) reaches a model:
// its faces, a wrapper of another object's property, a cross-thread proxy and a timer proxy.
template <class V, class Info>
struct TSkinForms
{
    typedef DataModel::TIConstCaptureObject<V, Info> ConstFace;
    typedef DataModel::TICaptureObject<V, Info> Face;
    typedef DataModel::TIConstCaptureObjectWrapper<V, Info> ConstWrapper;
    typedef DataModel::TICaptureObjectWrapper<V, Info> Wrapper;
    typedef DataModel::TIConstCaptureObjectProxy<ConstFace> ConstProxy;
    typedef DataModel::TICaptureObjectProxy<ConstFace, Face> Proxy;
    typedef DataModel::TIConstCaptureObjectTimerProxy<ConstFace> ConstTimerProxy;
    typedef DataModel::TICaptureObjectTimerProxy<ConstFace, Face> TimerProxy;
};

typedef TSkinForms<float, DataModel::Objects::IConstParamInfo> SkinParamForms;
typedef TSkinForms<const Math::IFunction&, DataModel::Objects::IConstCurveInfo> SkinCurveForms;
typedef TSkinForms<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo> SkinSurfaceForms;
typedef TSkinForms<const char*, DataModel::Objects::IConstStringInfo> SkinStringForms;

// The run-time model of a skin (or of a plug-in's model file): named parameters, curves,
// surfaces, strings, actions and collections, the links between them, and the subsets that
// are persistent and exposed.
//
// Every add operation takes the reference flags of the id (ISkinModelExposure): bit 0
// publishes the object under its id, bit 1 its description sub-objects, bits 2 to 4 (for
// parameters) its ".default", ".min" and ".max". With owned 1 the model keeps the object until
// it is cleared (also when the id was refused), or deletes it at once when flags is 0. The
// result is false when an id was taken; the all-objects dictionary logs that.
class ISkinModel : public virtual Serialization::ISerializable, public virtual Core::IEnable
{
public:
    virtual const char* GetId() const = 0;
    virtual void SetId(const char* id) = 0;

    // Stand-ins for objects a skin names but nobody provides, so that objects built before
    // linking always have a valid source.
    virtual ISkinParam& GetPlaceholderParam() = 0;
    virtual ISkinCurve& GetPlaceholderCurve() = 0;
    virtual ISkinString& GetPlaceholderString() = 0;
    virtual ISkinSurface& GetPlaceholderSurface() = 0;
    virtual DataModel::Objects::IConstAction& GetPlaceholderAction() = 0;

    virtual System::ITimerProvider* GetTimerProvider() const = 0;
    virtual System::IThreadInvoker* GetThreadInvoker() const = 0;

    // The model's own parameters: their ".default", ".min" and ".max" edit the description.
    virtual bool AddParam(const char* id, DataModel::Objects::CCaptureParam* param, int flags, int owned) = 0;
    virtual bool AddParam(const char* id, SkinParamForms::Face* param, int flags, int owned) = 0;
    virtual bool AddParam(const char* id, SkinParamForms::Wrapper* param, int flags, int owned) = 0;
    virtual bool AddParam(const char* id, SkinParamForms::Proxy* param, int flags, int owned) = 0;
    virtual bool AddParam(const char* id, SkinParamForms::TimerProxy* param, int flags, int owned) = 0;
    virtual bool AddReadOnlyParam(const char* id, SkinParamForms::ConstFace* param, int flags, int owned) = 0;
    virtual bool AddReadOnlyParam(const char* id, SkinParamForms::ConstWrapper* param, int flags, int owned) = 0;
    virtual bool AddReadOnlyParam(const char* id, SkinParamForms::ConstProxy* param, int flags, int owned) = 0;
    virtual bool AddReadOnlyParam(const char* id, SkinParamForms::ConstTimerProxy* param, int flags, int owned) = 0;

    virtual bool AddCurve(const char* id, SkinCurveForms::Face* curve, int flags, int owned) = 0;
    virtual bool AddCurve(const char* id, SkinCurveForms::Proxy* curve, int flags, int owned) = 0;
    virtual bool AddReadOnlyCurve(const char* id, SkinCurveForms::ConstFace* curve, int flags, int owned) = 0;
    virtual bool AddReadOnlyCurve(const char* id, SkinCurveForms::ConstWrapper* curve, int flags, int owned) = 0;
    virtual bool AddReadOnlyCurve(const char* id, SkinCurveForms::ConstProxy* curve, int flags, int owned) = 0;
    virtual bool AddReadOnlyCurve(const char* id, SkinCurveForms::ConstTimerProxy* curve, int flags, int owned) = 0;

    virtual bool AddString(const char* id, SkinStringForms::Face* text, int flags, int owned) = 0;
    virtual bool AddString(const char* id, SkinStringForms::Wrapper* text, int flags, int owned) = 0;
    virtual bool AddString(const char* id, SkinStringForms::Proxy* text, int flags, int owned) = 0;
    virtual bool AddReadOnlyString(const char* id, SkinStringForms::ConstFace* text, int flags, int owned) = 0;
    virtual bool AddReadOnlyString(const char* id, SkinStringForms::ConstWrapper* text, int flags, int owned) = 0;
    virtual bool AddReadOnlyString(const char* id, SkinStringForms::ConstProxy* text, int flags, int owned) = 0;
    virtual bool AddReadOnlyString(const char* id, SkinStringForms::ConstTimerProxy* text, int flags, int owned) = 0;

    virtual bool AddSurface(const char* id, SkinSurfaceForms::Face* surface, int flags, int owned) = 0;
    virtual bool AddSurface(const char* id, SkinSurfaceForms::Proxy* surface, int flags, int owned) = 0;
    virtual bool AddReadOnlySurface(const char* id, SkinSurfaceForms::ConstFace* surface, int flags, int owned) = 0;
    virtual bool AddReadOnlySurface(const char* id, SkinSurfaceForms::ConstWrapper* surface, int flags, int owned) = 0;
    virtual bool AddReadOnlySurface(const char* id, SkinSurfaceForms::ConstProxy* surface, int flags, int owned) = 0;
    virtual bool AddReadOnlySurface(const char* id, SkinSurfaceForms::ConstTimerProxy* surface, int flags,
                                    int owned) = 0;

    virtual bool AddAction(const char* id, DataModel::Objects::IConstAction* action, int owned) = 0;
    virtual bool AddReadOnlyCollection(const char* id, DataModel::IConstCollection* collection, int owned) = 0;
    virtual bool AddCollection(const char* id, DataModel::ICollection* collection, int owned) = 0;

    // Links are paused while a state is applied and disconnected with the model.
    virtual void AddLink(DataModel::IDisconnectAndPause* link, int owned) = 0;
    virtual void AddDisconnectable(Core::IDisconnect* object, int owned) = 0;
    // Kept until the model is cleared; the newest is destroyed first.
    virtual void AddOwnedObject(Core::IDestroy* object) = 0;

    virtual ISkinModelExposure* GetReferenceRegistry() = 0;

    // False for an unknown id or one already persistent (exposed). A tracked persistent
    // object's changes also fire the tracked-change event.
    virtual bool MakePersistent(const char* id, bool tracked) = 0;
    virtual bool Expose(const char* id) = 0;
    virtual ISkinDynamicObjectsDictionary& GetExposedObjects() = 0;
    virtual const ISkinDynamicObjectsDictionary& GetExposedObjects() const = 0;
    virtual ISkinDynamicObjectsDictionary& GetPersistentObjects() = 0;
    virtual const ISkinDynamicObjectsDictionary& GetPersistentObjects() const = 0;
    virtual ISkinDynamicObjectsDictionary& GetObjects() = 0;
    virtual const ISkinDynamicObjectsDictionary& GetObjects() const = 0;
    // Forgets the id everywhere; the object itself stays with its owner.
    virtual void RemoveObject(const char* id) = 0;

    virtual Core::IEventProvider& GetPersistentChangeEvent() = 0;
    virtual Core::IEventProvider& GetTrackedChangeEvent() = 0;
};

class CSkinModel : public virtual ISkinModel
{
public:
    // The saved values of a model's persistent objects: parameter values, curve and surface
    // functions (owned clones), texts and collection counts, each under its id.
    class CState : public virtual Serialization::ISerializable
    {
    public:
        typedef Serialization::TSerializableNamedValue<float> CParamState;
        typedef Serialization::TSerializableNamedTypedPointer<Math::IFunction> CCurveState;
        typedef Serialization::TSerializableNamedTypedPointer<Math::IBinaryFunction> CSurfaceState;
        typedef Serialization::TSerializableNamedValue<char*> CStringState;
        typedef Serialization::TSerializableNamedValue<int> CCollectionCountState;
        typedef std::list<CParamState> ParamStates;
        typedef std::list<CCurveState> CurveStates;
        typedef std::list<CSurfaceState> SurfaceStates;
        typedef std::list<CStringState> StringStates;
        typedef std::list<CCollectionCountState> CollectionCountStates;

        CState();
        CState(const CState& other);
        CState& operator=(const CState& other);
        ~CState() override;

        // "version" 2, then the five lists.
        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        // Reads every list as far as it is sound; false when any list was damaged or missing.
        // Collection counts are read only from version 2 on.
        bool DeSerialize(const Serialization::IReadDataStream& stream) override;

        void Reset();

        void AddParamState(const char* id, float value);
        void AddCurveState(const char* id, const Math::IFunction& value);
        void AddSurfaceState(const char* id, const Math::IBinaryFunction& value);
        void AddStringState(const char* id, const char* value);
        // Stored under the collection's id followed by ".count".
        void AddCollectionCountState(const char* collectionId, int count);

        const ParamStates& GetParamStates() const { return paramStates; }
        const CurveStates& GetCurveStates() const { return curveStates; }
        const SurfaceStates& GetSurfaceStates() const { return surfaceStates; }
        const StringStates& GetStringStates() const { return stringStates; }
        const CollectionCountStates& GetCollectionCountStates() const { return collectionCountStates; }

    private:
        void CopyFrom(const CState& other);

        ParamStates paramStates;
        CurveStates curveStates;
        SurfaceStates surfaceStates;
        StringStates stringStates;
        CollectionCountStates collectionCountStates;
    };

    // Timer provider and thread invoker are handed on to the model's timed objects, links,
    // proxies and collection items; the log (may be null) receives duplicate ids and failed
    // lookups.
    CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
               Core::IMessageLog* log);
    ~CSkinModel() override;

    CSkinModel(const CSkinModel&) = delete;
    CSkinModel& operator=(const CSkinModel&) = delete;

    // Writes the captured state as the object "state".
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Reads the object "state" and applies it only when it was read whole.
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    const char* GetId() const override;
    void SetId(const char* id) override;

    ISkinParam& GetPlaceholderParam() override;
    ISkinCurve& GetPlaceholderCurve() override;
    ISkinString& GetPlaceholderString() override;
    ISkinSurface& GetPlaceholderSurface() override;
    DataModel::Objects::IConstAction& GetPlaceholderAction() override;

    System::ITimerProvider* GetTimerProvider() const override;
    System::IThreadInvoker* GetThreadInvoker() const override;

    bool AddParam(const char* id, DataModel::Objects::CCaptureParam* param, int flags, int owned) override;
    bool AddParam(const char* id, SkinParamForms::Face* param, int flags, int owned) override;
    bool AddParam(const char* id, SkinParamForms::Wrapper* param, int flags, int owned) override;
    bool AddParam(const char* id, SkinParamForms::Proxy* param, int flags, int owned) override;
    bool AddParam(const char* id, SkinParamForms::TimerProxy* param, int flags, int owned) override;
    bool AddReadOnlyParam(const char* id, SkinParamForms::ConstFace* param, int flags, int owned) override;
    bool AddReadOnlyParam(const char* id, SkinParamForms::ConstWrapper* param, int flags, int owned) override;
    bool AddReadOnlyParam(const char* id, SkinParamForms::ConstProxy* param, int flags, int owned) override;
    bool AddReadOnlyParam(const char* id, SkinParamForms::ConstTimerProxy* param, int flags, int owned) override;

    bool AddCurve(const char* id, SkinCurveForms::Face* curve, int flags, int owned) override;
    bool AddCurve(const char* id, SkinCurveForms::Proxy* curve, int flags, int owned) override;
    bool AddReadOnlyCurve(const char* id, SkinCurveForms::ConstFace* curve, int flags, int owned) override;
    bool AddReadOnlyCurve(const char* id, SkinCurveForms::ConstWrapper* curve, int flags, int owned) override;
    bool AddReadOnlyCurve(const char* id, SkinCurveForms::ConstProxy* curve, int flags, int owned) override;
    bool AddReadOnlyCurve(const char* id, SkinCurveForms::ConstTimerProxy* curve, int flags, int owned) override;

    bool AddString(const char* id, SkinStringForms::Face* text, int flags, int owned) override;
    bool AddString(const char* id, SkinStringForms::Wrapper* text, int flags, int owned) override;
    bool AddString(const char* id, SkinStringForms::Proxy* text, int flags, int owned) override;
    bool AddReadOnlyString(const char* id, SkinStringForms::ConstFace* text, int flags, int owned) override;
    bool AddReadOnlyString(const char* id, SkinStringForms::ConstWrapper* text, int flags, int owned) override;
    bool AddReadOnlyString(const char* id, SkinStringForms::ConstProxy* text, int flags, int owned) override;
    bool AddReadOnlyString(const char* id, SkinStringForms::ConstTimerProxy* text, int flags, int owned) override;

    bool AddSurface(const char* id, SkinSurfaceForms::Face* surface, int flags, int owned) override;
    bool AddSurface(const char* id, SkinSurfaceForms::Proxy* surface, int flags, int owned) override;
    bool AddReadOnlySurface(const char* id, SkinSurfaceForms::ConstFace* surface, int flags, int owned) override;
    bool AddReadOnlySurface(const char* id, SkinSurfaceForms::ConstWrapper* surface, int flags, int owned) override;
    bool AddReadOnlySurface(const char* id, SkinSurfaceForms::ConstProxy* surface, int flags, int owned) override;
    bool AddReadOnlySurface(const char* id, SkinSurfaceForms::ConstTimerProxy* surface, int flags,
                            int owned) override;

    bool AddAction(const char* id, DataModel::Objects::IConstAction* action, int owned) override;
    bool AddReadOnlyCollection(const char* id, DataModel::IConstCollection* collection, int owned) override;
    bool AddCollection(const char* id, DataModel::ICollection* collection, int owned) override;

    void AddLink(DataModel::IDisconnectAndPause* link, int owned) override;
    void AddDisconnectable(Core::IDisconnect* object, int owned) override;
    void AddOwnedObject(Core::IDestroy* object) override;

    ISkinModelExposure* GetReferenceRegistry() override;

    bool MakePersistent(const char* id, bool tracked) override;
    bool Expose(const char* id) override;
    ISkinDynamicObjectsDictionary& GetExposedObjects() override;
    const ISkinDynamicObjectsDictionary& GetExposedObjects() const override;
    ISkinDynamicObjectsDictionary& GetPersistentObjects() override;
    const ISkinDynamicObjectsDictionary& GetPersistentObjects() const override;
    ISkinDynamicObjectsDictionary& GetObjects() override;
    const ISkinDynamicObjectsDictionary& GetObjects() const override;
    void RemoveObject(const char* id) override;

    Core::IEventProvider& GetPersistentChangeEvent() override;
    Core::IEventProvider& GetTrackedChangeEvent() override;

    // No skin makes more collection items than this, counting the items of collections inside
    // items however deep: nested collections multiply (4096 items of 4096 items each).
    static constexpr int kMaxCollectionItems = 16384;
    // Counts one more item whose objects join this model; false past the bound, which the log
    // hears of once until items are released again.
    bool ReserveCollectionItem();
    // Whether count more items that make itemsPerItem items each (themselves included, collections
    // in their bodies multiplied out) still fit, asked before the first of them is built; false
    // past the bound, which the log hears of as ReserveCollectionItem tells it.
    bool AdmitsCollectionItems(int count, long long itemsPerItem);
    void ReleaseCollectionItem();
    int GetCollectionItemsCount() const { return collectionItems; }
    // A collection item's build ran out of memory and its slot was left empty: the load going on,
    // if any, is refused when its model ends (Take... answers once).
    void NoteCollectionItemOutOfMemory() { collectionItemOutOfMemory = true; }
    bool TakeCollectionItemOutOfMemory()
    {
        const bool noted = collectionItemOutOfMemory;
        collectionItemOutOfMemory = false;
        return noted;
    }
    // kMaxCollectionItems unless set lower (a host with little memory, or a test).
    void SetMaxCollectionItems(int bound) { maxCollectionItems = bound; }
    int GetMaxCollectionItems() const { return maxCollectionItems; }

    // An object of this model (a link, a value parameter, a recorder) or a widget of the skin was
    // connected to source, found in dictionary. Should the source leave that dictionary (the
    // collection item that made it goes away), the fallback runs first (not owned; it hands a
    // widget its placeholder), or else the target disconnects, so that nothing reaches a
    // destroyed object. Both must live until the model disconnects, when the guards go.
    void GuardConnection(ISkinDynamicObjectsDictionary& dictionary, const Runtime::IDynamicObject* source,
                         Core::IDisconnect* target, Core::ICommand* fallback);

    // Calls visit(id, object) for every object by id, in the order they were added, allocating
    // nothing; the model's ids must not change meanwhile.
    template <class Visit>
    void ForEachObject(Visit visit) const
    {
        objects.ForEach(visit);
    }

    // Leaves every object alive but unconnected, and the model disabled. Allocates nothing: a
    // collection item that ran out of memory while it was built goes through here.
    void DisconnectAll();
    // Also forgets every id and destroys what the model owns, newest first; the model can then
    // be filled again.
    void Clear();

    bool IsEnabled() const override;
    // Fires only on a change.
    void SetEnabled(bool enabled) override;
    Core::IEventProvider& GetEnabledChangedEvent() const override;

    // The log of the all-objects dictionary; returns the previous one.
    Core::IMessageLog* SetLog(Core::IMessageLog* log);

    void CaptureState(CState& state) const;
    // Disables the model and pauses its links meanwhile: collection counts first, then what the
    // state does not mention goes back to its default, then the saved values. An apply that
    // throws (memory ran out) leaves the model enabled and its links resumed, its values as far
    // as the apply came.
    void ApplyState(const CState& state);

    static Runtime::CDynamicObject* NewCollectionDynamicObject(DataModel::IConstCollection* collection);
    static Runtime::CDynamicObject* NewActionDynamicObject(DataModel::Objects::IConstAction* action);

private:
    // ApplyState's work between the pause and the resume.
    void ApplyValues(const CState& state);
    // Resumes every link and enables the model, going on past failures; the first comes back.
    std::exception_ptr ResumeAfterApply();

    // One of a parameter's range sub-objects (".default", ".min", ".max").
    struct CRange;
    static const CRange ranges[3];

    // The publication behind every add operation: the dynamic object (bit 0), the description
    // sub-objects (bit 1), then who owns the object. T is the type it was handed over as.
    template <class T, class V, class Info>
    bool AddObject(const char* id, T* object, DataModel::TIConstCaptureObject<V, Info>* constFace,
                   typename TSkinForms<V, Info>::Face* face, Core::IRefreshTime* refreshTime, int owned,
                   int flags);
    // make: the dynamic object that publishes it, made once the model holds the object.
    template <class T, class Make>
    bool AddOtherObject(const char* id, T* object, Make make, int owned);
    template <class T>
    void TakeObject(T* object, int owned, int flags);
    // A parameter added by one of the parameter operations, with its range sub-objects.
    template <class T>
    bool AddParamObject(const char* id, T* object, SkinParamForms::ConstFace* constFace, SkinParamForms::Face* face,
                        Core::IRefreshTime* refreshTime, DataModel::Objects::CParamInfo* editableInfo, int owned,
                        int flags);

    bool PublishDescriptions(const char* id, DataModel::Objects::IConstParamInfo& info);
    bool PublishDescriptions(const char* id, const DataModel::Objects::IConstCurveInfo& info);
    bool PublishDescriptions(const char* id, const DataModel::Objects::IConstSurfaceInfo& info);
    bool PublishDescriptions(const char* id, const DataModel::Objects::IConstStringInfo& info);
    bool PublishInfo(const std::string& id, const DataModel::Objects::IConstParamInfo& info);
    bool PublishRange(const std::string& id, const CRange& range, DataModel::Objects::IConstParamInfo& info,
                      DataModel::Objects::CParamInfo* editableInfo);

    void Subscribe(Runtime::IDynamicObject& object, bool tracked);
    void Unsubscribe(Runtime::IDynamicObject& object);
    void RefuseCollectionItems(const std::string& message);
    void OnPersistentChange();
    void OnTrackedChange();
    void OnObjectRemoved(ISkinDynamicObjectsDictionary::Entry& entry);
    void DropLinkGuards();

    struct CLinkGuard
    {
        const Runtime::IDynamicObject* source;
        Core::IDisconnect* target;
        Core::ICommand* fallback;
    };

    std::vector<DataModel::IDisconnectAndPause*> links;
    std::vector<Core::IDisconnect*> disconnectables;
    std::vector<DataModel::IProxyValueUpdate*> proxyUpdates;
    std::list<std::unique_ptr<Core::IDestroy>> ownedObjects;
    DataModel::Objects::CCaptureParam placeholderParam;
    DataModel::Objects::CCaptureCurve placeholderCurve;
    DataModel::Objects::CCaptureSurface placeholderSurface;
    DataModel::Objects::CCaptureString placeholderString;
    DataModel::Objects::CAction placeholderAction;
    System::ITimerProvider* timerProvider;
    System::IThreadInvoker* threadInvoker;
    CDynamicObjectsDictionary persistent;
    CDynamicObjectsDictionary exposed;
    CDynamicObjectsDictionary objects;
    Core::CCharString id;
    Core::CEventProvider trackedChange;
    Core::CEventProvider persistentChange;
    mutable Core::CEventProvider enabledChanged;
    Core::TCommand<CSkinModel> persistentRelay;
    Core::TCommand<CSkinModel> trackedRelay;
    bool enabled;
    CSkinModelExposure referenceRegistry;
    std::vector<CLinkGuard> linkGuards;
    std::vector<ISkinDynamicObjectsDictionary*> guardedDictionaries;
    Core::TArgCommand<CSkinModel, ISkinDynamicObjectsDictionary::Entry&> removedListener;
    int collectionItems;
    int maxCollectionItems;
    bool collectionItemsRefused;
    bool collectionItemOutOfMemory = false;
};

}  // namespace SkinEngine
}  // namespace Quarn
