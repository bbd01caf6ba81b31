#pragma once

#include <memory>
#include <string>

#include "Quarn/Audio/Plugin/GUIConnections.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/SingletonInstance.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/Serialization/XmlDataObject.h"
#include "Quarn/System/CriticalSection.h"
#include "Quarn/System/MTEventProvider.h"
#include "Quarn/System/MessageLoopThread.h"

namespace Quarn {
namespace SkinEngine {
class ISkinModel;
class CSkinModel;
}
namespace Audio {
namespace Plugin {

// The models of one plug-in instance, as the editor reaches them.
class IAudioPluginModel
{
public:
    // The private model read from Model/model.model, or null.
    virtual const SkinEngine::ISkinModel* GetModel() const = 0;
    virtual SkinEngine::ISkinModel* GetModel() = 0;
    // The model of Model/shared.model that all instances of the process share, or null.
    virtual const SkinEngine::ISkinModel* GetSharedModel() const = 0;
    virtual SkinEngine::ISkinModel* GetSharedModel() = 0;
    // Fired when a persistent (first) or tracked (second) value of the private model changes,
    // and when an exposed plug-in parameter is edited through it; on the thread of the change.
    virtual Core::IEventProvider& GetModelChangedEvent() = 0;
    virtual Core::IEventProvider& GetModelChangedEvent2() = 0;
    // Why the model files were refused at their last load (the errors of each, one per line);
    // "" when none was. The editor shows it, as the plug-in goes on without the refused model.
    virtual const char* GetLoadReport() const { return ""; }
    virtual ~IAudioPluginModel() {}
};

// Holds the private and the shared model of one instance. Both live on the process-wide worker
// loop (created by the first holder that needs it, deleted with the last), whose timers drive
// their timed objects: every loading, unloading and state transfer runs there, and the calls
// here return when it is done. A model file that is missing, or that leaves an error in the
// log while it loads (running out of memory included), gives no model and changes nothing else;
// the errors of a refused file are said once through the platform log, so a run without an
// editor tells them too, and kept for the editor to show.
//
// A state transfer is whole or fails: running out of memory on the worker loop while the model's
// state is written or read reaches the caller as its own (std::bad_alloc on the caller's thread),
// never as a section cut short and reported written. Without a model (its file missing or
// refused) the model's section of a restored state is kept as it came and written back by the
// next save, so that a session loses nothing the plug-in could not take.
class CAudioPluginModel : public virtual IAudioPluginModel, public virtual Serialization::ISerializable
{
public:
    CAudioPluginModel();
    // Unloads the private model, releases the shared one and then the worker loop.
    ~CAudioPluginModel() override;
    CAudioPluginModel(const CAudioPluginModel&) = delete;
    CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;

    // With a record: copies it, loads the shared model (once per holder) and (re)loads the
    // private one. With null: clears the record, unloads the private model and releases the
    // shared one.
    void SetConnections(const IPluginGUIConnections* connections);

    // The private model's state under its id ("model" without one); without a model, the
    // section a restore kept (nothing when none was kept).
    bool Serialize(Serialization::IWriteDataStream& stream) const override;
    // Applies the state saved under the same key; a missing object changes nothing. Without a
    // model the section is kept as it came, when it is an XML state's (a stream that cannot be
    // copied, such as an undo step, keeps what was kept).
    bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    void GetModelPath(Core::CCharString& out) const;
    void GetSharedModelPath(Core::CCharString& out) const;

    const SkinEngine::ISkinModel* GetModel() const override;
    SkinEngine::ISkinModel* GetModel() override;
    const SkinEngine::ISkinModel* GetSharedModel() const override;
    SkinEngine::ISkinModel* GetSharedModel() override;
    Core::IEventProvider& GetModelChangedEvent() override { return modelChanged; }
    Core::IEventProvider& GetModelChangedEvent2() override { return modelChanged2; }
    const char* GetLoadReport() const override;

    // The worker loop the models run on, or null before the first use.
    System::CMessageLoopThread* GetWorker() const;
    // Users of the shared model cached for path (0 when none); for diagnostics and tests.
    static int GetSharedModelUseCount(const char* path);

private:
    typedef Core::TSingletonInstance<System::CMessageLoopThread, System::CCriticalSection> CWorkerHolder;

    // Runs the call on the worker loop and waits for it; false when the loop could not run it.
    template <class F>
    bool OnWorker(F call) const;
    // Runs a state transfer (a call answering bool) on the worker loop and waits for it; memory
    // running out there stops it and is thrown again here, on the caller's thread. False when the
    // transfer failed or the loop could not run it.
    template <class F>
    bool TransferOnWorker(F call) const;
    void LoadSharedModel();
    void ReloadModel();
    void DoLoadSharedModel();
    void DoLoadModel();
    void DoUnloadModel();
    void DoReleaseSharedModel();
    void OnModelChanged() { modelChanged.Notify(); }
    void OnModelChanged2() { modelChanged2.Notify(); }
    const char* GetStateKey() const;

    std::unique_ptr<SkinEngine::CSkinModel> model;
    SkinEngine::CSkinModel* sharedModel;
    CGUIConnections connections;
    mutable CWorkerHolder worker;
    Core::CCharString modelPath;
    Core::CCharString sharedModelPath;
    // The errors of the refused shared and private model files (GetLoadReport), written on the
    // worker loop while the caller waits.
    std::string sharedModelReport;
    std::string modelReport;
    mutable std::string loadReport;
    // The model's section of the last state restored while no model was loaded (null when it was
    // empty); on the callers' thread, as the model pointer is.
    std::unique_ptr<Serialization::CXmlDataObject> keptSection;
    System::CMTEventProvider modelChanged;
    Core::TCommand<CAudioPluginModel> forwardModelChanged;
    System::CMTEventProvider modelChanged2;
    Core::TCommand<CAudioPluginModel> forwardModelChanged2;
};

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
