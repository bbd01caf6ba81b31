#include "Quarn/Audio/Plugin/AudioPluginModel.h"

#include <functional>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "Quarn/Audio/Plugin/AudioPluginDataPath.h"
#include "Quarn/Audio/Plugin/PluginSkinModel.h"
#include "Quarn/Audio/Plugin/ReportOnce.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelLoading.h"
#include "Quarn/System/CancellablePost.h"

namespace Quarn {
namespace Audio {
namespace Plugin {

namespace {

// One shared model, with the number of instances that use it.
struct CSharedModelEntry
{
    Core::CEventProvider useCountChanged;
    std::unique_ptr<SkinEngine::CSkinModel> model;
    int useCount = 0;
};

// The shared models by file path. Changed only on the worker loop; the mutex lets diagnostics
// read the counts from another thread.
struct CSharedModelCache
{
    std::mutex mutex;
    // Looked up by the path's own characters (std::less<>), so that a release, which may come from
    // a teardown while memory is short, makes no key to find its entry.
    std::map<std::string, std::unique_ptr<CSharedModelEntry>, std::less<>> entries;
};

CSharedModelCache& SharedModels()
{
    static CSharedModelCache cache;
    return cache;
}

bool IsExistingFile(const Core::CCharString& path)
{
    return path.GetLength() > 0 && Core::CFilePath::FileExists(path.GetCString());
}

// The errors of a refused model file, for the editor: the file's name, then one error a line, the
// first few only (a damaged file may have thousands), and the last one, which says why the load
// ended.
std::string RefusalReport(const char* path, const CoreUtilities::CMemMessageLog& log)
{
    const int kShown = 8;
    std::string report = std::string("The model file ") + (path != nullptr ? path : "") +
                         " was refused; the plug-in runs without it:";
    std::vector<int> errors;
    for (int i = 0; i < log.GetEntriesCount(); ++i)
    {
        if (log.GetMessageType(i) == Core::IMessageLog::eError)
            errors.push_back(i);
    }
    for (size_t e = 0; e < errors.size(); ++e)
    {
        if (int(e) < kShown - 1 || e + 1 == errors.size())
            report += std::string("\n") + log.GetMessageText(errors[e]);
        else if (int(e) == kShown - 1)
            report += "\n(" + std::to_string(errors.size() - size_t(kShown)) + " more errors)";
    }
    return report;
}

bool CopyValues(const Serialization::CXmlBaseDataObject& from, Serialization::IWriteDataStream& to);

// The name a value was written under, from the name of its element: a name that is no XML name
// is stored as "_-" followed by its bytes in hexadecimal. Taken only when the stream finds the
// value under it; "" with found clear when neither form reaches it.
std::string WrittenName(const Serialization::CXmlBaseDataObject& from, const std::string& stored, bool& found)
{
    found = from.HasValue(stored.c_str());
    if (found || stored.compare(0, 2, "_-") != 0 || stored.size() % 2 != 0)
        return found ? stored : std::string();
    std::string decoded;
    for (size_t i = 2; i < stored.size(); i += 2)
    {
        const std::string pair = stored.substr(i, 2);
        if (pair.find_first_not_of("0123456789ABCDEF") != std::string::npos)
            return std::string();
        decoded += static_cast<char>(std::stoi(pair, nullptr, 16));
    }
    found = decoded.find('\0') == std::string::npos && from.HasValue(decoded.c_str());
    return found ? decoded : std::string();
}

// One value of an XML state copied as it stands: an element holding elements as an object of
// the same values, any other as its text (an element without text as an empty text: in a
// model's section every object holds values).
class CCopiedValue : public virtual Serialization::ISerialize, public virtual Serialization::IDeSerialize
{
public:
    CCopiedValue(const char* name, Serialization::IWriteDataStream& to) : name(name), to(to) {}

    // Whether the value was copied.
    bool CopyFrom(const Serialization::CXmlBaseDataObject& parent)
    {
        if (!parent.ReadObject(name, *this))
            return false;
        if (isObject)
            return written;
        char* text = nullptr;
        parent.ReadString(name, text);
        const std::unique_ptr<char[]> held(text);
        return to.WriteString(name, text != nullptr ? text : "");
    }

    bool DeSerialize(const Serialization::IReadDataStream& nested) override
    {
        source = dynamic_cast<const Serialization::CXmlBaseDataObject*>(&nested);
        isObject = source != nullptr && !source->GetChildValueNames().empty();
        if (isObject)
            written = to.WriteObject(name, *this);
        return true;
    }

    bool Serialize(Serialization::IWriteDataStream& out) const override { return CopyValues(*source, out); }

private:
    const char* name;
    Serialization::IWriteDataStream& to;
    const Serialization::CXmlBaseDataObject* source = nullptr;
    bool isObject = false;
    bool written = false;
};

// Copies every value of an object of an XML state (one value an element, as every state of
// this plug-in is laid out) into another stream, in document order; a name met twice is read
// once, as a reader would. False when a value could not be copied.
bool CopyValues(const Serialization::CXmlBaseDataObject& from, Serialization::IWriteDataStream& to)
{
    if (from.GetLayout() != Serialization::XmlLayoutElements)
        return false;
    bool result = true;
    std::set<std::string> copied;
    for (const std::string& stored : from.GetChildValueNames())
    {
        if (!copied.insert(stored).second)
            continue;
        bool found = false;
        const std::string name = WrittenName(from, stored, found);
        result = found && CCopiedValue(name.c_str(), to).CopyFrom(from) && result;
    }
    return result;
}

}  // namespace

CAudioPluginModel::CAudioPluginModel()
    : sharedModel(nullptr), forwardModelChanged(this, &CAudioPluginModel::OnModelChanged),
      forwardModelChanged2(this, &CAudioPluginModel::OnModelChanged2)
{}

CAudioPluginModel::~CAudioPluginModel()
{
    if (model)
        OnWorker([this] { DoUnloadModel(); });
    if (sharedModel != nullptr)
        OnWorker([this] { DoReleaseSharedModel(); });
}

template <class F>
bool CAudioPluginModel::OnWorker(F call) const
{
    // The command on this stack, since the loop waits for it: a teardown's unload or release
    // allocates nothing to reach the worker.
    System::CMessageLoopThread* loop = worker.GetInstance();
    System::TCallCommand<F> command(std::move(call));
    return loop != nullptr && loop->Invoke(&command, false);
}

template <class F>
bool CAudioPluginModel::TransferOnWorker(F call) const
{
    bool result = false;
    bool outOfMemory = false;
    const bool ran = OnWorker([&] {
        try
        {
            result = call();
        }
        catch (const std::bad_alloc&)
        {
            outOfMemory = true;
        }
    });
    // The worker's shortage is the transfer's: the caller fails it whole, as it fails one of its
    // own thread, and the host is told.
    if (outOfMemory)
        throw std::bad_alloc();
    return ran && result;
}

System::CMessageLoopThread* CAudioPluginModel::GetWorker() const
{
    return worker.IsAcquired() ? worker.GetInstance() : nullptr;
}

void CAudioPluginModel::SetConnections(const IPluginGUIConnections* record)
{
    if (record == nullptr)
    {
        connections = CGUIConnections();
        if (model)
            OnWorker([this] { DoUnloadModel(); });
        if (sharedModel != nullptr)
            OnWorker([this] { DoReleaseSharedModel(); });
        return;
    }
    connections.productInfo = record->GetProductInfo();
    connections.processInfo = record->GetProcessInfo();
    connections.inputParams = record->GetInputParams();
    connections.outputParams = record->GetOutputParams();
    connections.curves = record->GetOutputCurves();
    connections.strings = record->GetOutputStrings();
    connections.surfaces = record->GetOutputSurfaces();
    connections.model = record->GetModel();
    connections.state = record->GetPluginState();
    connections.history = record->GetHistoryManager();
    connections.midiController = record->GetMIDIController();
    connections.defaultSettings = record->GetDefaultSettings();
    connections.midiInputDefault = record->GetMIDIInputDefault();
    connections.midiOutputDefault = record->GetMIDIOutputDefault();
    connections.automationOutputDefault = record->GetAutomationOutputDefault();
    connections.presets = record->GetPresets();
    connections.dataPaths = record->GetDataPaths();
    LoadSharedModel();
    ReloadModel();
}

void CAudioPluginModel::GetModelPath(Core::CCharString& out) const
{
    out = "";
    if (connections.dataPaths != nullptr)
        out = connections.dataPaths->GetModelPath();
}

void CAudioPluginModel::GetSharedModelPath(Core::CCharString& out) const
{
    out = "";
    if (connections.dataPaths != nullptr)
        out = connections.dataPaths->GetSharedModelPath();
}

void CAudioPluginModel::LoadSharedModel()
{
    if (sharedModel != nullptr)
        return;
    Core::CCharString path;
    GetSharedModelPath(path);
    if (IsExistingFile(path))
        OnWorker([this] { DoLoadSharedModel(); });
}

void CAudioPluginModel::DoLoadSharedModel()
{
    GetSharedModelPath(sharedModelPath);
    const std::string key = sharedModelPath.GetCString();
    CSharedModelCache& cache = SharedModels();
    {
        std::lock_guard<std::mutex> guard(cache.mutex);
        auto found = cache.entries.find(key);
        if (found != cache.entries.end())
        {
            // Counted and held before anyone hears of it: a listener that runs out of memory
            // leaves this instance holding what it counted, for its release to give back.
            ++found->second->useCount;
            sharedModel = found->second->model.get();
            found->second->useCountChanged.Notify();
            return;
        }
    }
    System::CMessageLoopThread* loop = worker.GetInstance();
    sharedModelReport.clear();
    std::unique_ptr<CSharedModelEntry> entry;
    CoreUtilities::CMemMessageLog log;
    try
    {
        entry.reset(new CSharedModelEntry());
        entry->model.reset(new SkinEngine::CSkinModel(loop->GetTimerProvider(), loop, nullptr));
        entry->useCount = 1;
        entry->model->SetLog(&log);
        SkinEngine::ParseSkinModel(key.c_str(), entry->model.get(), &log);
    }
    catch (const std::bad_alloc&)
    {
        log.AddMessage(Core::IMessageLog::eError, "Out of memory", 0);
    }
    loop->GetTimerProvider()->ResetCounters();
    if (entry != nullptr && entry->model != nullptr)
        entry->model->SetLog(nullptr);
    // A refused file gives no shared model; the log and the editor say why.
    if (log.GetMessagesCount(Core::IMessageLog::eError) > 0)
    {
        entry.reset();
        sharedModelReport = RefusalReport(key.c_str(), log);
        ReportOnce(sharedModelReport);
        sharedModelPath = "";
        return;
    }
    // Filed before this instance holds it: a cache that cannot take it frees it, and this
    // instance is left holding nothing.
    std::lock_guard<std::mutex> guard(cache.mutex);
    std::unique_ptr<CSharedModelEntry>& filed = cache.entries[key];
    filed = std::move(entry);
    sharedModel = filed->model.get();
}

void CAudioPluginModel::DoReleaseSharedModel()
{
    sharedModel = nullptr;
    std::unique_ptr<CSharedModelEntry> doomed;
    {
        CSharedModelCache& cache = SharedModels();
        std::lock_guard<std::mutex> guard(cache.mutex);
        auto found = cache.entries.find(sharedModelPath.GetCString());
        if (found != cache.entries.end())
        {
            if (--found->second->useCount == 0)
            {
                doomed = std::move(found->second);
                cache.entries.erase(found);
            }
            else
            {
                found->second->useCountChanged.Notify();
            }
        }
    }
    if (doomed)
        doomed->useCountChanged.Notify();
    doomed.reset();
    sharedModelPath = "";
}

void CAudioPluginModel::ReloadModel()
{
    if (model)
        OnWorker([this] { DoUnloadModel(); });
    Core::CCharString path;
    GetModelPath(path);
    if (IsExistingFile(path))
        OnWorker([this] { DoLoadModel(); });
}

void CAudioPluginModel::DoLoadModel()
{
    System::CMessageLoopThread* loop = worker.GetInstance();
    GetModelPath(modelPath);
    modelReport.clear();
    std::unique_ptr<SkinEngine::CSkinModel> loaded;
    CoreUtilities::CMemMessageLog log;
    try
    {
        loaded.reset(new SkinEngine::CSkinModel(loop->GetTimerProvider(), loop, nullptr));
        loaded->SetLog(&log);
        LoadPluginSkinModel(modelPath.GetCString(), loaded.get(), &connections, &log, &forwardModelChanged,
                            &forwardModelChanged2, sharedModel);
    }
    catch (const std::bad_alloc&)
    {
        log.AddMessage(Core::IMessageLog::eError, "Out of memory", 0);
    }
    loop->GetTimerProvider()->ResetCounters();
    if (loaded != nullptr)
        loaded->SetLog(nullptr);
    if (log.GetMessagesCount(Core::IMessageLog::eError) > 0)
    {
        // Its objects leave the plug-in's events before it goes.
        loaded.reset();
        modelReport = RefusalReport(modelPath.GetCString(), log);
        ReportOnce(modelReport);
        modelPath = "";
        return;
    }
    loaded->GetPersistentChangeEvent().AddListener(&forwardModelChanged);
    loaded->GetTrackedChangeEvent().AddListener(&forwardModelChanged2);
    model = std::move(loaded);
}

void CAudioPluginModel::DoUnloadModel()
{
    if (model)
    {
        model->GetPersistentChangeEvent().RemoveListener(&forwardModelChanged);
        model->GetTrackedChangeEvent().RemoveListener(&forwardModelChanged2);
        model.reset();
    }
    modelPath = "";
}

const char* CAudioPluginModel::GetStateKey() const
{
    const char* id = model->GetId();
    return id != nullptr && id[0] != '\0' ? id : "model";
}

bool CAudioPluginModel::Serialize(Serialization::IWriteDataStream& stream) const
{
    if (model)
        return TransferOnWorker([this, &stream] { return stream.WriteObject(GetStateKey(), *model); });
    return keptSection == nullptr || CopyValues(*keptSection, stream);
}

bool CAudioPluginModel::DeSerialize(const Serialization::IReadDataStream& stream)
{
    if (model)
    {
        // A state without the model's entry changes nothing, as documented: not a failure.
        TransferOnWorker([this, &stream] { return stream.ReadObject(GetStateKey(), *model); });
        return true;
    }
    // No model takes the section: it is kept, copied whole before the one kept so far goes.
    const auto* xml = dynamic_cast<const Serialization::CXmlBaseDataObject*>(&stream);
    if (xml == nullptr || xml->GetLayout() != Serialization::XmlLayoutElements)
        return false;
    std::unique_ptr<Serialization::CXmlDataObject> section;
    bool copied = true;
    if (!xml->GetChildValueNames().empty())
    {
        section.reset(new Serialization::CXmlDataObject("model", Serialization::XmlLayoutElements));
        copied = CopyValues(*xml, *section);
    }
    keptSection = std::move(section);
    return copied;
}

const char* CAudioPluginModel::GetLoadReport() const
{
    loadReport = sharedModelReport;
    if (!loadReport.empty() && !modelReport.empty())
        loadReport += "\n";
    loadReport += modelReport;
    return loadReport.c_str();
}

const SkinEngine::ISkinModel* CAudioPluginModel::GetModel() const
{
    return model.get();
}

SkinEngine::ISkinModel* CAudioPluginModel::GetModel()
{
    return model.get();
}

const SkinEngine::ISkinModel* CAudioPluginModel::GetSharedModel() const
{
    return sharedModel;
}

SkinEngine::ISkinModel* CAudioPluginModel::GetSharedModel()
{
    return sharedModel;
}

int CAudioPluginModel::GetSharedModelUseCount(const char* path)
{
    CSharedModelCache& cache = SharedModels();
    std::lock_guard<std::mutex> guard(cache.mutex);
    auto found = cache.entries.find(path != nullptr ? path : "");
    return found != cache.entries.end() ? found->second->useCount : 0;
}

}  // namespace Plugin
}  // namespace Audio
}  // namespace Quarn
