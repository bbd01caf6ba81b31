#pragma once

#include <memory>
#include <vector>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/Disconnect.h"
#include "Quarn/Core/Enable.h"
#include "Quarn/Core/EventProvider.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/Core/RefreshTime.h"
#include "Quarn/DataModel/CaptureObject.h"
#include "Quarn/DataModel/ObjectInfo.h"
#include "Quarn/DataModel/ParamInfo.h"
#include "Quarn/DataModel/ParamValueToText.h"
#include "Quarn/DataModel/Reverse.h"
#include "Quarn/DataModel/StringInfo.h"
#include "Quarn/Math/ParametrizedFunction.h"
#include "Quarn/SkinEngine/ConnectCommand.h"
#include "Quarn/SkinEngine/SkinCollection.h"
#include "Quarn/SkinEngine/SkinModel.h"
#include "Quarn/SkinEngine/SkinModelExposure.h"
#include "Quarn/SkinEngine/SkinParser.h"
#include "Quarn/System/Clock.h"

namespace Quarn {
namespace SkinEngine {

// An optional script engine: commands made from script texts, and the finished model. No part
// of the system provides one; the hooks stay so that one can be added.
class ISkinScriptEngine
{
public:
    // A new command (owned by the caller) that runs the script, or null.
    virtual Core::ICommand* CreateScriptCommand(const char* id, const char* script) = 0;
    virtual void OnModelLoaded(CSkinModel& model) = 0;
    virtual ~ISkinScriptEngine() {}
};

// Keeps a command listening to an event until it is disconnected (a parameter's script).
class CEventConnector : public virtual Core::IDisconnect
{
public:
    // Adds the command as a listener of the event; the connector owns the command.
    CEventConnector(Core::IEventProvider& event, Core::ICommand* command);
    ~CEventConnector() override;

    CEventConnector(const CEventConnector&) = delete;
    CEventConnector& operator=(const CEventConnector&) = delete;

    void Disconnect() override;

private:
    Core::IEventProvider* event;
    std::unique_ptr<Core::ICommand> command;
};

// Builds the model of a skin's MODEL part or of a model file from the MODEL vocabulary, through
// the skin parser's element handlers, in two passes: the pre-pass records which ids the file
// refers to, the main pass builds what is referenced (or persistent, or exposed) and queues the
// connections between objects, which run when MODEL ends.
//
// The factory owns none of its pointers. It runs entirely on the thread that parses.
class CSkinModelFactory
{
public:
    typedef Core::TArgReturnCommand<CSkinModelFactory, bool, const Containers::IConstNamedAttributes&> CBeginHandler;
    typedef Core::TReturnCommand<CSkinModelFactory, bool> CEndHandler;

    // log, parser and model are required; the target model (which also receives the objects,
    // and in which the connections look ids up) and the script engine may be null. Registers
    // the main-pass handlers.
    CSkinModelFactory(Core::IMessageLog* log, CSkinParser* parser, CSkinModel* model, CSkinModel* targetModel,
                      ISkinScriptEngine* scriptEngine);
    virtual ~CSkinModelFactory();

    CSkinModelFactory(const CSkinModelFactory&) = delete;
    CSkinModelFactory& operator=(const CSkinModelFactory&) = delete;

    // The model the next pass or replay builds (a collection item's, one after another).
    void SetModel(CSkinModel* model);
    // Null goes back to the own model for lookups and references.
    void SetTargetModel(CSkinModel* model);
    CSkinModel* GetTargetModel() const { return targetModel; }
    CSkinModel* GetModel() const { return model; }

    bool PreParse(const char* file);
    // The main pass; with prePass and no earlier PreParse, a pre-pass first, so that only
    // referenced objects are built. Otherwise everything is built.
    bool Parse(const char* file, bool prePass);

    void RegisterPrePassHandlers();
    void RegisterHandlers();
    void PassVariablesToParser();
    // Records the value of the attribute name, when present, as a referenced id.
    void ReportReferencedId(const Containers::IConstNamedAttributes& attributes, const char* name);
    // Adds an id to those made persistent at MODEL end.
    void AppendId(const char* id);

    bool BeginModel(const Containers::IConstNamedAttributes& attributes);
    bool EndModel();
    // The UI pass closes a pending FOREACH or COLLECTION with its UI item factory (owned by the
    // callee from here on).
    bool EndUIForEach(ISkinCollectionItemFactory* itemFactory);
    bool EndUICollection(ISkinCollectionItemFactory* itemFactory);
    // Whether a COLLECTION (FOREACH) has begun and waits for its item factory.
    bool HasPendingCollection() const { return pendingCollection != nullptr; }
    bool HasPendingForEach() const { return pendingForEach != nullptr; }
    // Forgets the queued work without running it.
    void Clean();

    // Readers shared with the UI builder.
    bool ReadParamDefinition(DataModel::Objects::CParamInfo& info, const Containers::IConstNamedAttributes& attributes,
                             const char* prefix);
    bool ReadNameAndComment(DataModel::IObjectInfo& info, const Containers::IConstNamedAttributes& attributes,
                            const char* prefix);
    bool ReadValueFormat(DataModel::Objects::CParamValueToText& converter,
                         const Containers::IConstNamedAttributes& attributes);
    bool ExposeEnabled(Core::IEnable& target, const Containers::IConstNamedAttributes& attributes,
                       const char* prefix);
    bool ExposeReverse(DataModel::IReverse& target, const Containers::IConstNamedAttributes& attributes,
                       const char* prefix);
    bool ExposeRefreshTime(Core::IRefreshTime& target, const Containers::IConstNamedAttributes& attributes,
                           const char* attributeName);
    bool ReadLinkEnds(const Containers::IConstNamedAttributes& attributes, Core::CCharString& from,
                      Core::CCharString& to);
    bool ReadConnectionEnds(const Containers::IConstNamedAttributes& attributes, Core::CCharString& id1,
                            Core::CCharString& id2);
    void RecordPersistentAndExposed(const char* id, const Containers::IConstNamedAttributes& attributes);

    // COLLECTION and FOREACH begins, for the model and the UI pass alike.
    bool BeginCollection(const Containers::IConstNamedAttributes& attributes);
    bool BeginForEach(const Containers::IConstNamedAttributes& attributes);

    ISkinModelExposure* GetReferenceRegistry() const { return referenceRegistry; }
    ISkinDynamicObjectsDictionary* GetDictionary() const { return dictionary; }
    Core::IMessageLog* GetLog() const { return log; }
    CSkinParser* GetParser() const { return parser; }
    bool IsPreParsed() const { return preParsed; }

    // The clock of the time-based objects built from here on; null (the default) means the
    // system clock. Tests drive animations and recorders with a clock of their own.
    void SetClock(const System::IClock* clock) { this->clock = clock; }

    // Queues a deferred connection on the link list (owned by the factory from the call on, also
    // when it throws).
    void AddLinkCommand(Core::TIReturnCommand<bool>* command);

    // Named texts copied into the parser's variables before each pass.
    Containers::CNamedAttributes variables;

private:
    typedef std::vector<std::unique_ptr<Core::TIReturnCommand<bool>>> Commands;
    typedef std::vector<std::unique_ptr<Core::ICommand>> CountCommands;

    // Registration.
    void AddBegin(const char* name, bool (CSkinModelFactory::*handler)(const Containers::IConstNamedAttributes&));
    void AddEnd(const char* name, bool (CSkinModelFactory::*handler)());

    // Pre-pass handlers.
    bool PreLinkEnds(const Containers::IConstNamedAttributes& attributes);
    bool PreMultiLinkEnds(const Containers::IConstNamedAttributes& attributes);
    bool PreConnectionEnds(const Containers::IConstNamedAttributes& attributes);
    bool PreNamedObject(const Containers::IConstNamedAttributes& attributes);
    bool PreAction(const Containers::IConstNamedAttributes& attributes);
    bool PreParamAnimator(const Containers::IConstNamedAttributes& attributes);
    bool PreCurveFromParam(const Containers::IConstNamedAttributes& attributes);
    bool PreCurveValueParam(const Containers::IConstNamedAttributes& attributes);
    bool PreSurfaceFromCurve(const Containers::IConstNamedAttributes& attributes);
    bool PreSurfaceValueParam(const Containers::IConstNamedAttributes& attributes);
    bool PreFormulaParam(const Containers::IConstNamedAttributes& attributes);
    bool PreFormulaCurve(const Containers::IConstNamedAttributes& attributes);
    bool PreFormulaSurface(const Containers::IConstNamedAttributes& attributes);
    bool PreIdLists(const Containers::IConstNamedAttributes& attributes);
    bool PreBeginCollection(const Containers::IConstNamedAttributes& attributes);
    bool PreEndCollection();
    bool PreEndForEach();
    // Replays a recorded body once with its item variables bound to "[*]" patterns.
    bool PreReplayBody(bool forEach);
    std::unique_ptr<Containers::CNamedAttributes> TakeKeptAttributes(const Containers::IConstNamedAttributes* kept);
    bool ReportReferencedList(const char* list, const char* element);
    template <class F>
    void ReportFormulaNames(Math::TIParametrizedFunction<F>& formula);

    // Main-pass handlers.
    bool HandleParamLink(const Containers::IConstNamedAttributes& attributes);
    bool HandleParamToStringLink(const Containers::IConstNamedAttributes& attributes);
    bool HandleParamMultiLink(const Containers::IConstNamedAttributes& attributes);
    bool HandleParamConnection(const Containers::IConstNamedAttributes& attributes);
    bool HandleCurveLink(const Containers::IConstNamedAttributes& attributes);
    bool HandleCurveMultiLink(const Containers::IConstNamedAttributes& attributes);
    bool HandleStringLink(const Containers::IConstNamedAttributes& attributes);
    bool HandleStringMultiLink(const Containers::IConstNamedAttributes& attributes);
    bool HandleParamAnimatedLink(const Containers::IConstNamedAttributes& attributes);
    bool HandleParam(const Containers::IConstNamedAttributes& attributes);
    bool HandleFormulaParam(const Containers::IConstNamedAttributes& attributes);
    bool HandleParamAnimator(const Containers::IConstNamedAttributes& attributes);
    bool HandleCurve(const Containers::IConstNamedAttributes& attributes);
    bool HandleFormulaCurve(const Containers::IConstNamedAttributes& attributes);
    bool HandleCurveFromParamOverTime(const Containers::IConstNamedAttributes& attributes);
    bool HandleCurveValueParam(const Containers::IConstNamedAttributes& attributes);
    bool HandleFormulaSurface(const Containers::IConstNamedAttributes& attributes);
    bool HandleSurfaceFromCurveOverTime(const Containers::IConstNamedAttributes& attributes);
    bool HandleSurfaceValueParam(const Containers::IConstNamedAttributes& attributes);
    bool HandleString(const Containers::IConstNamedAttributes& attributes);
    bool HandleFunctionInvokeAction(const Containers::IConstNamedAttributes& attributes);
    bool HandlePersistentParams(const Containers::IConstNamedAttributes& attributes);
    bool HandleExposedObjects(const Containers::IConstNamedAttributes& attributes);
    bool EndCollection();
    bool EndForEach();

    template <class Source, class Target, class Link>
    bool InitMultipleLink(const Containers::IConstNamedAttributes& attributes, Link& link);
    template <class Object>
    void QueueFormulaBindings(Object& object);
    // The "mode" sub-object of a link or connection.
    template <class Target>
    bool ExposeDiffMode(Target& target, const Containers::IConstNamedAttributes& attributes);
    template <class Recorder>
    bool ExposePaused(Recorder& recorder, const char* id);
    // Takes the whole history the recorder may come to hold from the load's account; false, the
    // load refused with the account's one message, when it does not fit.
    template <class Recorder>
    bool ChargeHistory(Recorder& recorder, const char* element);
    // Publishes a boolean or integer property as a parameter named by the id and suffix.
    template <class Wrapper>
    bool PublishWrapper(const char* name, int flags, Wrapper* wrapper, DataModel::Objects::CParamInfo& info);

    // Weighs a formula against the parse's formula budget before it is compiled.
    bool TakeFormula(const char* formula);
    // Takes one element of the load's account for each id a ";" list names past the first;
    // false, the load refused, when they do not fit.
    bool TakeIds(const char* list, const char* element);
    // A handler's error, with where the element stands.
    void AddError(const char* text);
    void AddWarning(const char* text);
    void AddInformation(const char* text);
    // The name made of the element's id, ".", the prefix and the word; empty without an id.
    static Core::CCharString SubObjectName(const Containers::IConstNamedAttributes& attributes, const char* prefix,
                                           const char* word);

    Commands preLinkCommands;
    CountCommands collectionCountCommands;
    Commands linkCommands;
    Core::CCharString persistentIds;
    Core::CCharString exposedIds;
    Core::IMessageLog* log;
    CSkinParser* parser;
    CSkinModel* model;
    CSkinModel* targetModel;
    ISkinScriptEngine* scriptEngine;
    ISkinDynamicObjectsDictionary* dictionary;
    ISkinModelExposure* referenceRegistry;
    bool preParsed;
    const System::IClock* clock = nullptr;
    CForEachSkinCollection* pendingForEach;
    CSkinCollection* pendingCollection;
    // Attributes of the collections whose bodies the pre-pass records, kept for their ends.
    std::vector<std::unique_ptr<Containers::CNamedAttributes>> keptAttributes;
};

// The response curve (a DataModel::Objects::EParamValueCurve) named by an attribute; Linear
// for an absent or unknown name.
int ReadResponseCurve(const Containers::IConstNamedAttributes& attributes, const char* name);
// The kind of a parameter description named by an attribute: 0 "boolean", 1 "integer" or
// "enumeration", 2 (float) otherwise.
int ReadParamType(const Containers::IConstNamedAttributes& attributes, const char* name);

}  // namespace SkinEngine
}  // namespace Quarn
