/*
 * Builds a skin model from a model file in two parser passes. The pre-pass handlers only record,
 * in the reference registry, the ids that links, formulas, actions, id lists and replayed
 * collection bodies name. The main-pass handlers create an object only when the registry gives
 * non-zero flags for its id, and publish properties such as enabled, reverse or count only when
 * their sub-ids are referenced. Objects enter the model at once, but wiring by id is queued as
 * commands that EndModel runs after the file is read: pre-link, then collection counts, then
 * links. dictionary and referenceRegistry follow the target model when one is set, otherwise the
 * model.
 */
#include "Quarn/SkinEngine/SkinModelFactory.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <new>
#include <memory>
#include <string>

#include "Quarn/CoreUtilities/DestroyAdapter.h"
#include "Quarn/DataModel/Action.h"
#include "Quarn/DataModel/CaptureCurveLink.h"
#include "Quarn/DataModel/CaptureCurveValueParam.h"
#include "Quarn/DataModel/CaptureParamAnimation.h"
#include "Quarn/DataModel/CaptureParamConnection.h"
#include "Quarn/DataModel/CaptureParamLink.h"
#include "Quarn/DataModel/CaptureParamTimeLink.h"
#include "Quarn/DataModel/CaptureParamToStringLink.h"
#include "Quarn/DataModel/CaptureStringLink.h"
#include "Quarn/DataModel/CaptureSurfaceFromCurveOverTime.h"
#include "Quarn/DataModel/CaptureSurfaceValueParam.h"
#include "Quarn/DataModel/CaptureValueWrapper.h"
#include "Quarn/DataModel/CurveFromParamOverTime.h"
#include "Quarn/DataModel/EnumToText.h"
#include "Quarn/DataModel/MultipleCaptureCurveLink.h"
#include "Quarn/DataModel/MultipleCaptureParamLink.h"
#include "Quarn/DataModel/MultipleCaptureStringLink.h"
#include "Quarn/DataModel/MuxFunctions.h"
#include "Quarn/DataModel/ParamTextEnumValueBuilderString.h"
#include "Quarn/DataModel/ParamValueCurve.h"
#include "Quarn/DataModel/ParametrizedCaptureObject.h"
#include "Quarn/Math/ConstantFunction.h"
#include "Quarn/Math/FunctionsOperation.h"
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"
#include "Quarn/SkinEngine/OpenUrlFunctionWrapperCommand.h"

namespace Quarn {
namespace SkinEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using Core::CCharString;
using Core::IMessageLog;
using DataModel::TCaptureValueWrapper;
using DataModel::TConstCaptureValueWrapper;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

// The published properties of links, animations, recorders, collections and the model.
typedef TCaptureValueWrapper<Core::IEnable, IConstParamInfo, CParamInfo, bool, bool> CEnableWrapper;
typedef TCaptureValueWrapper<DataModel::IReverse, IConstParamInfo, CParamInfo, bool, bool> CReverseWrapper;
typedef TCaptureValueWrapper<Core::IRefreshTime, IConstParamInfo, CParamInfo, int, int> CRefreshTimeWrapper;
typedef TCaptureValueWrapper<Containers::ICount, IConstParamInfo, CParamInfo, int, int> CCountWrapper;
typedef TConstCaptureValueWrapper<Containers::IConstCount, IConstParamInfo, CParamInfo, int> CConstCountWrapper;
typedef TConstCaptureValueWrapper<Core::IConstEnable, IConstParamInfo, CParamInfo, bool> CAliveWrapper;

const char* Value(const IConstNamedAttributes& attributes, const std::string& name)
{
    return attributes.GetValue(name.c_str());
}

bool IsText(const IConstNamedAttributes& attributes, const char* name, const char* text)
{
    return CNamedAttributes::HasValue(attributes, name, text);
}

bool IsEmpty(const char* text)
{
    return text == nullptr || text[0] == '\0';
}

std::string Prefix(const char* prefix)
{
    // A null prefix joins as nothing, so attribute names such as "name" and "type" are then read
    // unprefixed.
    return prefix != nullptr ? prefix : "";
}

// The items of a ";" list, empty ones included: they are looked up like any other id.
std::vector<std::string> SplitIds(const char* list)
{
    std::vector<std::string> items;
    // Only a null or empty list names nothing. A list of just ";" still gives two empty items.
    if (IsEmpty(list))
        return items;
    std::string item;
    for (const char* c = list; *c != '\0'; ++c)
    {
        if (*c == ';')
        {
            items.push_back(item);
            item.clear();
        }
        else
        {
            item += *c;
        }
    }
    // The last item is pushed after the loop, so a trailing ";" yields a final empty item: "a;"
    // gives "a" and "", and "a;;b" gives "a", "" and "b".
    items.push_back(item);
    return items;
}

// A description built the way every published property's is: continuous first, its kind last.
void DescribeProperty(CParamInfo& info, const char* name, float min, float max, float defaultValue, int type,
                      const char* enumTexts, const char* unit = nullptr)
{
    info.SetName(name);
    info.SetMin(min);
    info.SetMax(max);
    // A unit and enumeration texts are set only when given; otherwise the description keeps what
    // it had.
    if (unit != nullptr)
        info.SetUnit(unit);
    if (enumTexts != nullptr)
        info.SetValueToText(new DataModel::Objects::CEnumToText(enumTexts, 0), true);
    info.SetDefault(defaultValue);
    info.SetType(type);
}

// The axis descriptions of curves and surfaces are members of their descriptions, read through
// const accessors only; the factory that creates the object fills them in place, so that an
// enumeration string lent to an axis stays tied to that very axis.
CParamInfo& EditableAxis(const IConstParamInfo& axis)
{
    // dynamic_cast on a reference throws std::bad_cast when the axis is not a CParamInfo, rather
    // than giving null.
    return dynamic_cast<CParamInfo&>(const_cast<IConstParamInfo&>(axis));
}

// The text of an OpenUrl literal, written between single quotes.
class CLiteralString : public DataModel::Objects::CConstCaptureString
{
public:
    explicit CLiteralString(const std::string& text) { value = text.c_str(); }
};

bool IsQuotedLiteral(const char* text)
{
    const size_t length = text != nullptr ? std::strlen(text) : 0;
    // A literal must be at least two characters long and both start and end with a single quote.
    // "''" is the empty literal, while a lone "'" is read as an id.
    return length >= 2 && text[0] == '\'' && text[length - 1] == '\'';
}

template <class Formula>
void DeleteFormula(Formula* formula)
{
    // Frees a compiled formula that no object took over, as when the object it was compiled for is
    // not referenced.
    delete formula;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Free readers

int ReadResponseCurve(const IConstNamedAttributes& attributes, const char* name)
{
    using namespace DataModel::Objects;
    const char* text = attributes.GetValue(name);
    // An absent attribute and any text missing from the table both give the linear curve. Matching
    // is exact and case-sensitive, so "Log" reads as linear.
    if (text == nullptr)
        return eParamValueCurveLinear;
    static const struct
    {
        const char* text;
        EParamValueCurve curve;
    } curves[] = {{"log3", eParamValueCurveLog3},
                  {"log2", eParamValueCurveLog2},
                  {"log1", eParamValueCurveLog1},
                  {"square_root", eParamValueCurveSquareRoot},
                  {"log", eParamValueCurveLog},
                  {"exp", eParamValueCurveExp},
                  {"square", eParamValueCurveSquare},
                  {"exp1", eParamValueCurveExp1},
                  {"exp2", eParamValueCurveExp2},
                  {"exp3", eParamValueCurveExp3}};
    for (const auto& entry : curves)
        if (std::strcmp(entry.text, text) == 0)
            return entry.curve;
    return eParamValueCurveLinear;
}

int ReadParamType(const IConstNamedAttributes& attributes, const char* name)
{
    const char* text = attributes.GetValue(name);
    if (text == nullptr)
        return DataModel::Objects::eParamTypeFloat;
    // Only "boolean", "integer" and "enumeration" change the type, and an enumeration is stored as
    // an integer. Absent or other text reads as float.
    if (std::strcmp(text, "boolean") == 0)
        return DataModel::Objects::eParamTypeBoolean;
    if (std::strcmp(text, "integer") == 0 || std::strcmp(text, "enumeration") == 0)
        return DataModel::Objects::eParamTypeInteger;
    return DataModel::Objects::eParamTypeFloat;
}

// ---------------------------------------------------------------------------------------------
// Event connector

CEventConnector::CEventConnector(Core::IEventProvider& event, Core::ICommand* command)
    : event(&event), command(command)
{
    // A null command is kept without listening, and Disconnect then has nothing to remove.
    if (command != nullptr)
        event.AddListener(command);
}

CEventConnector::~CEventConnector()
{
    Disconnect();
}

void CEventConnector::Disconnect()
{
    if (event != nullptr && command != nullptr)
        event->RemoveListener(command.get());
    // event is cleared after the removal, so a second Disconnect, such as the destructor's after
    // an explicit call, removes nothing twice.
    event = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

CSkinModelFactory::CSkinModelFactory(IMessageLog* log, CSkinParser* parser, CSkinModel* model, CSkinModel* targetModel,
                                     ISkinScriptEngine* scriptEngine)
    : log(log), parser(parser), model(model), targetModel(nullptr), scriptEngine(scriptEngine), dictionary(nullptr),
      referenceRegistry(nullptr), preParsed(false), pendingForEach(nullptr), pendingCollection(nullptr)
{
    // targetModel starts null in the initializer list and is set through SetTargetModel, which
    // also derives dictionary and referenceRegistry from it. The main-pass handlers are registered
    // at once, which uses parser without a check.
    SetTargetModel(targetModel);
    RegisterHandlers();
}

CSkinModelFactory::~CSkinModelFactory()
{
    Clean();
}

void CSkinModelFactory::SetModel(CSkinModel* newModel)
{
    // A collection begun for the last model is that model's, and goes with it.
    pendingCollection = nullptr;
    pendingForEach = nullptr;
    model = newModel;
    // Re-applying the same target recomputes dictionary and referenceRegistry, which come from the
    // new model when there is no target.
    SetTargetModel(targetModel);
}

void CSkinModelFactory::SetTargetModel(CSkinModel* newTarget)
{
    targetModel = newTarget;
    CSkinModel* lookup = targetModel != nullptr ? targetModel : model;
    // Lookups and references go to the target model when there is one, the same model EndModel
    // copies every object into.
    dictionary = lookup != nullptr ? &lookup->GetObjects() : nullptr;
    referenceRegistry = lookup != nullptr ? lookup->GetReferenceRegistry() : nullptr;
}

void CSkinModelFactory::Clean()
{
    // Drops the id lists and all queued commands without running them, and forgets that a pre-pass
    // ran. keptAttributes and the pending collections are left as they are.
    persistentIds.Empty();
    exposedIds.Empty();
    preParsed = false;
    preLinkCommands.clear();
    collectionCountCommands.clear();
    linkCommands.clear();
}

// ---------------------------------------------------------------------------------------------
// Messages

bool CSkinModelFactory::TakeFormula(const char* formula)
{
    // Without a parser there is no account to charge, so every formula is accepted.
    return parser == nullptr || parser->TakeFormula(formula);
}

// A list's length is bounded by its attribute's alone (a 256 KB value names 131,072 ids), and
// each id makes a connection, a reference or a message: every id past the first (which the
// element itself paid for) costs what an element naming that one object costs.
bool CSkinModelFactory::TakeIds(const char* list, const char* element)
{
    // A null or empty list, or a factory without a parser, costs nothing.
    if (IsEmpty(list) || parser == nullptr)
        return true;
    // Only the separators are charged: "a;b;c" names three ids and takes 2 elements. An empty item
    // between two ";" is charged like any other.
    const size_t more = size_t(std::count(list, list + std::strlen(list), ';'));
    if (parser->GetAccount()->Take(Core::CLoadAccount::eElements, more))
        return true;
    parser->RefuseLoad(element, nullptr);
    return false;
}

void CSkinModelFactory::AddError(const char* text)
{
    if (log == nullptr)
        return;
    std::string message = text;
    const char* file = parser != nullptr ? parser->GetCurrentFile() : nullptr;
    if (!IsEmpty(file))
    {
        message += " (";
        message += file;
        const int line = parser->GetCurrentLine();
        if (line > 0)
            message += ", line " + std::to_string(line);
        message += ")";
    }
    log->AddMessage(IMessageLog::eError, message.c_str(), 0);
}

void CSkinModelFactory::AddWarning(const char* text)
{
    // Unlike errors, warnings and information carry no file or line.
    if (log != nullptr)
        log->AddMessage(IMessageLog::eWarning, text, 0);
}

void CSkinModelFactory::AddInformation(const char* text)
{
    if (log != nullptr)
        log->AddMessage(IMessageLog::eInformation, text, 0);
}

CCharString CSkinModelFactory::SubObjectName(const IConstNamedAttributes& attributes, const char* prefix,
                                             const char* word)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
        return CCharString();
    // Example: id "lnk", no prefix and word "enabled" give "lnk.enabled". Without an id the name
    // is empty, and callers then publish nothing.
    const std::string name = std::string(id) + "." + Prefix(prefix) + word;
    return CCharString(name.c_str());
}

// ---------------------------------------------------------------------------------------------
// Passes

bool CSkinModelFactory::PreParse(const char* file)
{
    // Each pass resets the parser, then registers its own handlers and passes the variables before
    // parsing. Parse repeats these steps with the main-pass handlers.
    parser->Reset();
    parser->SetRootElement("MODEL");
    AddInformation("Pre-Parsing the model...");
    RegisterPrePassHandlers();
    PassVariablesToParser();
    // The result is kept so that a later Parse knows a pre-pass ran.
    preParsed = parser->Parse(file);
    return preParsed;
}

bool CSkinModelFactory::Parse(const char* file, bool prePass)
{
    // When a pre-pass has already run, or none is asked for, no pre-pass runs here. Otherwise the
    // pre-pass runs first, and its failure ends the load before any object is created.
    if (preParsed || !prePass)
    {
        // The "*" pattern has an empty head and tail and matches every id, so the registry reports
        // each id as referenced and the main pass creates every object. referenceRegistry is used
        // here without a check.
        referenceRegistry->AddReference("*");
    }
    else if (!PreParse(file))
    {
        if (log != nullptr)
            log->AddMessage(IMessageLog::eError, "Fatal error: model parsing failed", 0);
        return false;
    }
    AddInformation("Parsing the model...");
    parser->Reset();
    parser->SetRootElement("MODEL");
    RegisterHandlers();
    PassVariablesToParser();
    if (!parser->Parse(file))
    {
        if (log != nullptr)
            log->AddMessage(IMessageLog::eError, "Fatal error: model parsing failed", 0);
        return false;
    }
    return true;
}

void CSkinModelFactory::PassVariablesToParser()
{
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(variables.NewNameIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(variables.NewValueIterator());
    // Names and values are walked in step, stopping as soon as either runs out.
    for (names->First(), values->First(); !names->IsEnd() && !values->IsEnd(); names->Next(), values->Next())
        parser->SetVariable(names->GetValue(), values->GetValue());
}

void CSkinModelFactory::ReportReferencedId(const IConstNamedAttributes& attributes, const char* name)
{
    const char* id = attributes.GetValue(name);
    // An absent attribute records nothing, but an empty one records the empty id.
    if (id != nullptr && referenceRegistry != nullptr)
        referenceRegistry->AddReference(id);
}

bool CSkinModelFactory::ReportReferencedList(const char* list, const char* element)
{
    if (!TakeIds(list, element))
        return false;
    // Every item, empty ones included, is recorded once the whole list has been charged. A refused
    // charge records none of them, and referenceRegistry is not checked for null here.
    for (const std::string& id : SplitIds(list))
        referenceRegistry->AddReference(id.c_str());
    return true;
}

void CSkinModelFactory::AppendId(const char* id)
{
    // Lists are joined with ";" so EndModel can split them back: appending "a" and then "b;c"
    // gives "a;b;c".
    if (!persistentIds.IsEmpty())
        persistentIds.Append(";");
    persistentIds.Append(id != nullptr ? id : "");
}

void CSkinModelFactory::RecordPersistentAndExposed(const char* id, const IConstNamedAttributes& attributes)
{
    // Only the exact text "true" counts. The ids are acted on in EndModel, once every object
    // exists.
    if (IsText(attributes, "persistent", "true"))
        AppendId(id);
    if (IsText(attributes, "exposed", "true"))
    {
        if (!exposedIds.IsEmpty())
            exposedIds.Append(";");
        exposedIds.Append(id != nullptr ? id : "");
    }
}

void CSkinModelFactory::AddLinkCommand(Core::TIReturnCommand<bool>* command)
{
    // Owned from here on, also when the list cannot grow: callers hand over what they just made.
    std::unique_ptr<Core::TIReturnCommand<bool>> owned(command);
    linkCommands.push_back(std::move(owned));
}

// ---------------------------------------------------------------------------------------------
// Registration

void CSkinModelFactory::AddBegin(const char* name, bool (CSkinModelFactory::*handler)(const IConstNamedAttributes&))
{
    // Each handler object pairs this factory with a member function, which is called with the
    // element's attributes.
    parser->AddBeginElementHandler(name, new CBeginHandler(this, handler));
}

void CSkinModelFactory::AddEnd(const char* name, bool (CSkinModelFactory::*handler)())
{
    parser->AddEndElementHandler(name, new CEndHandler(this, handler));
}

void CSkinModelFactory::RegisterPrePassHandlers()
{
    typedef CSkinModelFactory F;
    // The pre-pass handles only elements that name other ids or may be persistent or exposed.
    // COLLECTION and FOREACH bodies are recorded and replayed at their end, so ids built from item
    // names become patterns.
    AddBegin("PARAM_LINK", &F::PreLinkEnds);
    AddBegin("PARAM_TO_STRING_LINK", &F::PreLinkEnds);
    AddBegin("PARAM_MULTI_LINK", &F::PreMultiLinkEnds);
    AddBegin("PARAM_CONNECTION", &F::PreConnectionEnds);
    AddBegin("CURVE_LINK", &F::PreLinkEnds);
    AddBegin("CURVE_MULTI_LINK", &F::PreMultiLinkEnds);
    AddBegin("STRING_LINK", &F::PreLinkEnds);
    AddBegin("STRING_MULTI_LINK", &F::PreMultiLinkEnds);
    AddBegin("PARAM_ANIMATED_LINK", &F::PreLinkEnds);
    AddBegin("PARAM", &F::PreNamedObject);
    AddBegin("CURVE", &F::PreNamedObject);
    AddBegin("STRING", &F::PreNamedObject);
    AddBegin("FUNCTION_INVOKE_ACTION", &F::PreAction);
    AddBegin("PARAM_ANIMATOR", &F::PreParamAnimator);
    AddBegin("CURVE_FROM_PARAM_OVER_TIME", &F::PreCurveFromParam);
    AddBegin("CURVE_VALUE_PARAM", &F::PreCurveValueParam);
    AddBegin("SURFACE_FROM_CURVE_OVER_TIME", &F::PreSurfaceFromCurve);
    AddBegin("SURFACE_VALUE_PARAM", &F::PreSurfaceValueParam);
    AddBegin("FORMULA_PARAM", &F::PreFormulaParam);
    AddBegin("FORMULA_CURVE", &F::PreFormulaCurve);
    AddBegin("FORMULA_SURFACE", &F::PreFormulaSurface);
    AddBegin("PERSISTENT_PARAMS", &F::PreIdLists);
    AddBegin("PERSISTENT_OBJECTS", &F::PreIdLists);
    AddBegin("EXPOSED_OBJECTS", &F::PreIdLists);
    AddBegin("COLLECTION", &F::PreBeginCollection);
    AddEnd("COLLECTION", &F::PreEndCollection);
    AddBegin("FOREACH", &F::PreBeginCollection);
    AddEnd("FOREACH", &F::PreEndForEach);
}

void CSkinModelFactory::RegisterHandlers()
{
    typedef CSkinModelFactory F;
    AddBegin("MODEL", &F::BeginModel);
    AddEnd("MODEL", &F::EndModel);
    AddBegin("PARAM_LINK", &F::HandleParamLink);
    AddBegin("PARAM_TO_STRING_LINK", &F::HandleParamToStringLink);
    AddBegin("PARAM_MULTI_LINK", &F::HandleParamMultiLink);
    AddBegin("PARAM_CONNECTION", &F::HandleParamConnection);
    AddBegin("CURVE_LINK", &F::HandleCurveLink);
    AddBegin("CURVE_MULTI_LINK", &F::HandleCurveMultiLink);
    AddBegin("STRING_LINK", &F::HandleStringLink);
    AddBegin("STRING_MULTI_LINK", &F::HandleStringMultiLink);
    AddBegin("PARAM_ANIMATED_LINK", &F::HandleParamAnimatedLink);
    AddBegin("PARAM", &F::HandleParam);
    AddBegin("FORMULA_PARAM", &F::HandleFormulaParam);
    AddBegin("PARAM_ANIMATOR", &F::HandleParamAnimator);
    AddBegin("CURVE", &F::HandleCurve);
    AddBegin("FORMULA_CURVE", &F::HandleFormulaCurve);
    AddBegin("CURVE_FROM_PARAM_OVER_TIME", &F::HandleCurveFromParamOverTime);
    AddBegin("CURVE_VALUE_PARAM", &F::HandleCurveValueParam);
    AddBegin("FORMULA_SURFACE", &F::HandleFormulaSurface);
    AddBegin("SURFACE_FROM_CURVE_OVER_TIME", &F::HandleSurfaceFromCurveOverTime);
    AddBegin("SURFACE_VALUE_PARAM", &F::HandleSurfaceValueParam);
    AddBegin("STRING", &F::HandleString);
    AddBegin("FUNCTION_INVOKE_ACTION", &F::HandleFunctionInvokeAction);
    AddBegin("PERSISTENT_PARAMS", &F::HandlePersistentParams);
    // PERSISTENT_OBJECTS is read exactly as PERSISTENT_PARAMS.
    AddBegin("PERSISTENT_OBJECTS", &F::HandlePersistentParams);
    AddBegin("EXPOSED_OBJECTS", &F::HandleExposedObjects);
    AddBegin("COLLECTION", &F::BeginCollection);
    AddEnd("COLLECTION", &F::EndCollection);
    AddBegin("FOREACH", &F::BeginForEach);
    AddEnd("FOREACH", &F::EndForEach);
}

// ---------------------------------------------------------------------------------------------
// Pre-pass

bool CSkinModelFactory::PreLinkEnds(const IConstNamedAttributes& attributes)
{
    CCharString from;
    CCharString to;
    // ReadLinkEnds here only reports a missing end. Its result is ignored and the handler returns
    // true, so the pre-pass goes on and a present end is still recorded.
    ReadLinkEnds(attributes, from, to);
    ReportReferencedId(attributes, "from");
    ReportReferencedId(attributes, "to");
    return true;
}

bool CSkinModelFactory::PreMultiLinkEnds(const IConstNamedAttributes& attributes)
{
    CCharString from;
    CCharString to;
    ReadLinkEnds(attributes, from, to);
    // Both lists are charged to the load account, and a refused "from" list skips the "to" list.
    return ReportReferencedList(attributes.GetValue("from"), "multi link") &&
           ReportReferencedList(attributes.GetValue("to"), "multi link");
}

bool CSkinModelFactory::PreConnectionEnds(const IConstNamedAttributes& attributes)
{
    CCharString id1;
    CCharString id2;
    ReadConnectionEnds(attributes, id1, id2);
    // As with links, a missing end is reported, and whatever end is present is still recorded.
    ReportReferencedId(attributes, "id1");
    ReportReferencedId(attributes, "id2");
    return true;
}

bool CSkinModelFactory::PreNamedObject(const IConstNamedAttributes& attributes)
{
    // A persistent or exposed object must exist when EndModel makes it persistent or exposes it,
    // or a warning follows. Its own id therefore counts as referenced even when nothing else names
    // it.
    if (IsText(attributes, "persistent", "true") || IsText(attributes, "exposed", "true"))
        ReportReferencedId(attributes, "id");
    return true;
}

bool CSkinModelFactory::PreAction(const IConstNamedAttributes& attributes)
{
    // A quoted url is literal text, not an id. Any other url names a string the action reads.
    if (IsText(attributes, "function", "OpenUrl") && !IsQuotedLiteral(attributes.GetValue("arg_url")))
        ReportReferencedId(attributes, "arg_url");
    return true;
}

bool CSkinModelFactory::PreParamAnimator(const IConstNamedAttributes& attributes)
{
    // An animator drives the param it names, so that param must be created.
    ReportReferencedId(attributes, "param_id");
    return PreNamedObject(attributes);
}

bool CSkinModelFactory::PreCurveFromParam(const IConstNamedAttributes& attributes)
{
    ReportReferencedId(attributes, "param_id");
    return PreNamedObject(attributes);
}

bool CSkinModelFactory::PreCurveValueParam(const IConstNamedAttributes& attributes)
{
    ReportReferencedId(attributes, "curve_id");
    ReportReferencedId(attributes, "x_param_id");
    return PreNamedObject(attributes);
}

bool CSkinModelFactory::PreSurfaceFromCurve(const IConstNamedAttributes& attributes)
{
    ReportReferencedId(attributes, "curve_id");
    return PreNamedObject(attributes);
}

bool CSkinModelFactory::PreSurfaceValueParam(const IConstNamedAttributes& attributes)
{
    ReportReferencedId(attributes, "surface_id");
    ReportReferencedId(attributes, "x_param_id");
    ReportReferencedId(attributes, "y_param_id");
    return PreNamedObject(attributes);
}

template <class F>
void CSkinModelFactory::ReportFormulaNames(Math::TIParametrizedFunction<F>& formula)
{
    typedef std::unique_ptr<Containers::IConstValueIterator<const char*>> Names;
    // The main pass binds a formula's params, curves and surfaces by name, so each must be
    // created. The three iterators are freed when the array goes out of scope.
    Names lists[] = {Names(formula.NewParamsIterator()), Names(formula.NewCurvesIterator()),
                     Names(formula.NewSurfacesIterator())};
    for (Names& names : lists)
    {
        for (names->First(); !names->IsEnd(); names->Next())
            referenceRegistry->AddReference(names->GetValue());
    }
}

bool CSkinModelFactory::PreFormulaParam(const IConstNamedAttributes& attributes)
{
    PreNamedObject(attributes);
    // Without an id the main pass reports the element and creates nothing, so the formula is
    // neither charged nor compiled here.
    if (IsEmpty(attributes.GetValue("id")))
        return true;
    // The formula is charged before it is compiled, and a refused charge fails the handler.
    if (!TakeFormula(attributes.GetValue("formula")))
        return false;
    std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
        CompileFormulaParametrizedConstant(attributes.GetValue("formula")));
    if (formula == nullptr)
    {
        AddError("Cannot create param, invalid formula.");
        return false;
    }
    // The compiled formula only serves to list its names, and it is deleted when the handler
    // returns.
    ReportFormulaNames(*formula);
    return true;
}

bool CSkinModelFactory::PreFormulaCurve(const IConstNamedAttributes& attributes)
{
    PreNamedObject(attributes);
    if (IsEmpty(attributes.GetValue("id")))
        return true;
    if (!TakeFormula(attributes.GetValue("formula")))
        return false;
    std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula(
        CompileFormulaParametrizedFunction(attributes.GetValue("formula"), "x"));
    if (formula == nullptr)
    {
        AddError("Cannot create curve, invalid formula.");
        return false;
    }
    ReportFormulaNames(*formula);
    return true;
}

bool CSkinModelFactory::PreFormulaSurface(const IConstNamedAttributes& attributes)
{
    PreNamedObject(attributes);
    if (IsEmpty(attributes.GetValue("id")))
        return true;
    if (!TakeFormula(attributes.GetValue("formula")))
        return false;
    std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula(
        CompileFormulaParametrizedBinaryFunction(attributes.GetValue("formula"), "x", "y"));
    if (formula == nullptr)
    {
        AddError("Cannot create surface, invalid formula.");
        return false;
    }
    ReportFormulaNames(*formula);
    return true;
}

bool CSkinModelFactory::PreIdLists(const IConstNamedAttributes& attributes)
{
    // Both attributes are recorded, although the main pass reads param_ids first and object_ids
    // only when param_ids is absent.
    return ReportReferencedList(attributes.GetValue("object_ids"), "object list") &&
           ReportReferencedList(attributes.GetValue("param_ids"), "object list");
}

bool CSkinModelFactory::PreBeginCollection(const IConstNamedAttributes& attributes)
{
    // A copy of the element's attributes is kept and handed to the parser with the recording.
    // StopRecording gives that pointer back at the element's end, which finds the copy again, and
    // nested collections each hold their own.
    keptAttributes.emplace_back(new CNamedAttributes(attributes));
    parser->StartRecording(keptAttributes.back().get());
    return true;
}

std::unique_ptr<CNamedAttributes> CSkinModelFactory::TakeKeptAttributes(const IConstNamedAttributes* kept)
{
    // Ownership moves to the caller and the entry leaves the list. An unknown pointer, null
    // included, yields null.
    for (auto it = keptAttributes.begin(); it != keptAttributes.end(); ++it)
    {
        if (it->get() == kept)
        {
            std::unique_ptr<CNamedAttributes> taken = std::move(*it);
            keptAttributes.erase(it);
            return taken;
        }
    }
    return nullptr;
}

bool CSkinModelFactory::PreEndCollection()
{
    return PreReplayBody(false);
}

bool CSkinModelFactory::PreEndForEach()
{
    return PreReplayBody(true);
}

bool CSkinModelFactory::PreReplayBody(bool forEach)
{
    const IConstNamedAttributes* kept = nullptr;
    std::unique_ptr<IParsedTemplate> body(parser->StopRecording(&kept));
    std::unique_ptr<CNamedAttributes> attributes = TakeKeptAttributes(kept);
    // With nothing recorded or no kept attributes, nothing is replayed and the pre-pass goes on.
    if (body == nullptr || attributes == nullptr)
        return true;
    const char* itemName = attributes->GetValue("item_name");
    const std::string item = itemName != nullptr ? itemName : "item_id";
    const char* id = attributes->GetValue("id");
    CNamedAttributes values;
    // The item variable is bound to a pattern over all item ids. Collection "c" with the default
    // item name gives item_id = "c[*]", so a body id such as "c[*].gain" is recorded as a pattern
    // matching every item's gain.
    values.SetValue(item.c_str(), (std::string(id != nullptr ? id : "") + "[*]").c_str());
    if (forEach)
    {
        if (!TakeIds(attributes->GetValue("collection_id"), "FOREACH"))
            return false;
        // A FOREACH also binds each source's item variable: collection_id "a;b" sets "a_item_id"
        // to "a[*]" and "b_item_id" to "b[*]". The sources are charged first.
        for (const std::string& source : SplitIds(attributes->GetValue("collection_id")))
            values.SetValue((source + "_" + item).c_str(), (source + "[*]").c_str());
    }
    // The recorded body is replayed through the parser with these values, so its elements reach
    // the pre-pass handlers with pattern ids.
    ReplayRecordedBody(*parser, *body, values);
    return true;
}

// ---------------------------------------------------------------------------------------------
// MODEL

bool CSkinModelFactory::BeginModel(const IConstNamedAttributes& attributes)
{
    // -1 marks an absent attribute, for the model-wide refresh time and for each per-object one.
    const int refreshTime = CNamedAttributes::GetInt(attributes, "refresh_time_ms", -1);
    ISkinDynamicObjectsDictionary& objects = model->GetObjects();
    std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(objects.NewIdIterator());
    for (ids->First(); !ids->IsEnd(); ids->Next())
    {
        const char* id = ids->GetValue();
        Runtime::IDynamicObject* object = objects.Find(id);
        Core::IRefreshTime* timed = object != nullptr ? GetSkinInterface<Core::IRefreshTime>(*object) : nullptr;
        if (timed == nullptr)
            continue;
        // A per-object attribute wins over the model-wide one. refresh_time_ms="50" with
        // meter_refresh_time="10" gives "meter" 10 ms and every other timed object 50 ms, and
        // objects with neither keep their own.
        const int own = CNamedAttributes::GetInt(attributes, (std::string(id) + "_refresh_time").c_str(), -1);
        if (own != -1)
            timed->SetRefreshTime(own);
        else if (refreshTime != -1)
            timed->SetRefreshTime(refreshTime);
    }
    model->SetId(attributes.GetValue("id"));
    // A skin begins its model at SKIN and again at its MODEL element: one "alive" is enough.
    if (targetModel == nullptr && referenceRegistry->GetParamFlags("alive") != 0 &&
        model->GetObjects().Find("alive") == nullptr)
    {
        // alive is created only for the model itself, only when something refers to it or one of
        // its derived forms, and only if it is not there yet.
        CParamInfo info;
        DescribeProperty(info, "alive", 0.0f, 1.0f, 0.0f, DataModel::Objects::eParamTypeBoolean, "asleep;alive");
        Core::IConstEnable* enable = model;
        auto* alive = new CAliveWrapper(
            enable, [](Core::IConstEnable& target) { return target.IsEnabled(); }, &model->GetEnabledChangedEvent());
        // Flags 7 are eFlagId, eFlagInfo and eFlagDefault together, fixed rather than taken from
        // the registry. The wrapper only reads the model's enabled state and follows its
        // enabled-changed event.
        PublishWrapper("alive", 7, alive, info);
    }
    return true;
}

bool CSkinModelFactory::EndModel()
{
    bool result = true;
    // With a target model, every object of this model is also added to the target under its id.
    if (targetModel != nullptr)
    {
        ISkinDynamicObjectsDictionary& objects = model->GetObjects();
        ISkinDynamicObjectsDictionary& target = targetModel->GetObjects();
        std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(objects.NewIdIterator());
        for (ids->First(); !ids->IsEnd(); ids->Next())
        {
            const char* id = ids->GetValue();
            // A model ended twice (an item's MODEL element, then the item's end) copies once.
            Runtime::IDynamicObject* object = objects.Find(id);
            // An id already mapping to the same object is skipped. A failed add fails the result,
            // but copying goes on.
            if (target.Find(id) != object && !target.Add(id, object, false))
                result = false;
        }
    }

    // Each list is taken whole before it runs: what its commands build uses lists of its own.
    AddInformation("Pre-Linking objects (managing dynamic collections)...");
    Commands preLink;
    // Swapping empties the member list before its commands run, so commands that add to the member
    // list cannot invalidate this loop.
    preLink.swap(preLinkCommands);
    // Execute comes first in the expression, so every command runs even after one has failed.
    for (auto& command : preLink)
        result = command->Execute() && result;
    preLink.clear();

    // Counts are applied after the pre-link commands have connected each FOREACH to its sources,
    // and their results are ignored.
    AddInformation("Setting up collections count...");
    CountCommands counts;
    counts.swap(collectionCountCommands);
    for (auto& command : counts)
        command->Execute();
    counts.clear();
    // The items just built took from the load's account, or ran out of memory: the load is
    // refused as if an element had, with one message.
    CSkinModel& receiving = targetModel != nullptr ? *targetModel : *model;
    if (receiving.TakeCollectionItemOutOfMemory())
        throw std::bad_alloc();
    if (parser != nullptr && !parser->CheckAccount("COLLECTION"))
        result = false;

    AddInformation("Linking objects...");
    Commands links;
    links.swap(linkCommands);
    for (auto& command : links)
    {
        // A failed link fails the result and gets no guard.
        if (!command->Execute())
        {
            result = false;
            continue;
        }
        // A link, an object or a widget that reaches an object of a collection item must let go
        // of it before the item goes.
        if (auto* connection = dynamic_cast<ISkinConnection*>(command.get()))
            model->GuardConnection(*dictionary, dictionary->Find(connection->GetId()), connection->GetDisconnect(),
                                   connection->GetFallback());
    }
    links.clear();

    AddInformation("Storing objects information...");
    for (const std::string& id : SplitIds(persistentIds.GetCString()))
    {
        // Persistence is set in the model and, when there is one, in the target. A failure in
        // either warns, and the target is not tried once the model has failed.
        bool made = model->MakePersistent(id.c_str(), true);
        if (made && targetModel != nullptr)
            made = targetModel->MakePersistent(id.c_str(), true);
        if (!made)
            AddWarning((id + ": cannot make object persistent (already persistent or unknown object).").c_str());
    }
    for (const std::string& id : SplitIds(exposedIds.GetCString()))
    {
        // Exposing happens on the model only, even when there is a target.
        if (!model->Expose(id.c_str()))
            AddWarning((id + ": cannot expose object (already exposed or unknown object).").c_str());
    }
    // The script engine hears of the load only for a model that has no target.
    if (targetModel == nullptr && scriptEngine != nullptr)
        scriptEngine->OnModelLoaded(*model);
    AddInformation("Cleaning...");
    Clean();
    // The model is enabled last, after every link and id list is in place, whatever the result.
    static_cast<Core::IEnable*>(model)->SetEnabled(true);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Shared readers

bool CSkinModelFactory::ReadNameAndComment(DataModel::IObjectInfo& info, const IConstNamedAttributes& attributes,
                                           const char* prefix)
{
    const std::string p = Prefix(prefix);
    // Prefix "x_" reads "x_name" and "x_comment". An absent attribute passes null to the setter.
    info.SetName(Value(attributes, p + "name"));
    info.SetComment(Value(attributes, p + "comment"));
    return true;
}

bool CSkinModelFactory::ReadParamDefinition(CParamInfo& info, const IConstNamedAttributes& attributes,
                                            const char* prefix)
{
    const std::string p = Prefix(prefix);
    info.SetType(ReadParamType(attributes, (p + "type").c_str()));
    // Boolean and trigger params get a 0 to 1 range first, and explicit min and max attributes can
    // still override it.
    if (info.GetType() == DataModel::Objects::eParamTypeBoolean ||
        info.GetType() == DataModel::Objects::eParamTypeTrigger)
    {
        info.SetMin(0.0f);
        info.SetMax(1.0f);
    }
    // Each bound falls back to its current value, so a missing attribute keeps the range set so
    // far. max is read before min.
    info.SetMax(CNamedAttributes::GetFloat(attributes, (p + "max").c_str(), info.GetMax()));
    info.SetMin(CNamedAttributes::GetFloat(attributes, (p + "min").c_str(), info.GetMin()));
    info.SetDefault(CNamedAttributes::GetFloat(attributes, (p + "default").c_str(), info.GetDefault()));
    info.SetUnit(Value(attributes, p + "unit"));
    ReadNameAndComment(info, attributes, prefix);

    const char* values = Value(attributes, p + "enum_values");
    if (!IsText(attributes, (p + "type").c_str(), "enumeration") || values == nullptr)
        return true;
    // The number of ";" fixes the range: "low;mid;high" has 2 separators, so min 0 gives max 2,
    // one integer per text.
    const int separators = int(std::count(values, values + std::strlen(values), ';'));
    // The warning fires only when max was given and disagrees, and max is overridden either way.
    if (Value(attributes, p + "max") != nullptr && float(separators) != info.GetMax() - info.GetMin())
        AddWarning("the number of values in the enumeration list is different from specified min/max range");
    info.SetMax(info.GetMin() + float(separators));
    auto* texts = new DataModel::Objects::CParamTextEnumValueBuilderString(&info);
    texts->SetValue(values);
    texts->GetStringInfo().SetName("Enum Values");
    const char* id = attributes.GetValue("id");
    // The texts are published as a string named id, prefix and ".enum_values". This gives
    // "mode.enum_values", or "cx_.enum_values" for the x axis of curve "c". Flags 7 are eFlagId,
    // eFlagInfo and eFlagDefault.
    const std::string name = std::string(id != nullptr ? id : "") + p + ".enum_values";
    return model->AddString(name.c_str(), static_cast<SkinStringForms::Face*>(texts), 7, 1);
}

bool CSkinModelFactory::ReadValueFormat(DataModel::Objects::CParamValueToText& converter,
                                        const IConstNamedAttributes& attributes)
{
    if (const char* format = attributes.GetValue("value_format"))
    {
        const char first = format[0];
        // A format starting with a digit, ".", "+", "-" or a space is wrapped as a printf float
        // format, so "0.2" becomes "%0.2f". Anything else, an empty value included, warns and
        // keeps the default.
        if (first == '.' || first == '+' || first == '-' || first == ' ' || (first >= '0' && first <= '9'))
        {
            converter.SetValueFormat((std::string("%") + format + "f").c_str());
        }
        else
        {
            const std::string message = std::string(parser != nullptr ? parser->GetCurrentFile() : "") + ", '" +
                                        format + "' : Invalid value format. Using default.";
            if (log != nullptr)
                log->AddMessage(IMessageLog::eWarning, message.c_str(), 0);
        }
    }
    if (const char* content = attributes.GetValue("content"))
        converter.SetContent(content);
    // value_suffix is on only for "true", and significant_digits defaults to -1 when absent.
    converter.SetValueSuffix(IsText(attributes, "value_suffix", "true"));
    converter.SetSignificantDigits(CNamedAttributes::GetInt(attributes, "significant_digits", -1));
    return true;
}

template <class Wrapper>
bool CSkinModelFactory::PublishWrapper(const char* name, int flags, Wrapper* wrapper, CParamInfo& info)
{
    // Ours from the call until the model takes it.
    std::unique_ptr<Wrapper> held(wrapper);
    wrapper->GetInfoObject().CopyFrom(info);
    // The wrapper's type decides at compile time. One deriving from SkinParamForms::Wrapper is
    // added as a writable param, any other as a read-only one. release hands it over only after
    // the description is copied.
    if constexpr (std::is_base_of<SkinParamForms::Wrapper, Wrapper>::value)
        return model->AddParam(name, static_cast<SkinParamForms::Wrapper*>(held.release()), flags, 1);
    else
        return model->AddReadOnlyParam(name, static_cast<SkinParamForms::ConstWrapper*>(held.release()), flags, 1);
}

bool CSkinModelFactory::ExposeEnabled(Core::IEnable& target, const IConstNamedAttributes& attributes,
                                      const char* prefix)
{
    // Enabled unless the attribute reads exactly "false", so an absent one enables. Reverse works
    // the other way: off unless it reads "true".
    target.SetEnabled(!IsText(attributes, (Prefix(prefix) + "enabled").c_str(), "false"));
    const CCharString name = SubObjectName(attributes, prefix, "enabled");
    if (name.IsEmpty())
        return true;
    // Zero flags mean nothing refers to "<id>.enabled" or to its info, default, min or max, so
    // nothing is published.
    const int flags = referenceRegistry->GetParamFlags(name.GetCString());
    if (flags == 0)
        return true;
    CParamInfo info;
    // The default is the state just read from the attribute, and the changed event lets readers
    // follow later changes.
    DescribeProperty(info, name.GetCString(), 0.0f, 1.0f, target.IsEnabled() ? 1.0f : 0.0f,
                     DataModel::Objects::eParamTypeBoolean, "disabled;enabled");
    auto* wrapper = new CEnableWrapper(
        &target, [](Core::IEnable& t) { return t.IsEnabled(); }, [](Core::IEnable& t, bool on) { t.SetEnabled(on); },
        nullptr, nullptr, &target.GetEnabledChangedEvent());
    return PublishWrapper(name.GetCString(), flags, wrapper, info);
}

bool CSkinModelFactory::ExposeReverse(DataModel::IReverse& target, const IConstNamedAttributes& attributes,
                                      const char* prefix)
{
    target.SetReverse(IsText(attributes, (Prefix(prefix) + "reverse").c_str(), "true"));
    const CCharString name = SubObjectName(attributes, prefix, "reverse");
    if (name.IsEmpty())
        return true;
    const int flags = referenceRegistry->GetParamFlags(name.GetCString());
    if (flags == 0)
        return true;
    CParamInfo info;
    DescribeProperty(info, name.GetCString(), 0.0f, 1.0f, target.IsReverse() ? 1.0f : 0.0f,
                     DataModel::Objects::eParamTypeBoolean, "normal;reverse");
    auto* wrapper = new CReverseWrapper(
        &target, [](DataModel::IReverse& t) { return t.IsReverse(); },
        [](DataModel::IReverse& t, bool on) { t.SetReverse(on); }, nullptr, nullptr, &target.GetReverseChangedEvent());
    return PublishWrapper(name.GetCString(), flags, wrapper, info);
}

bool CSkinModelFactory::ExposeRefreshTime(Core::IRefreshTime& target, const IConstNamedAttributes& attributes,
                                          const char* attributeName)
{
    const char* attribute = attributeName != nullptr ? attributeName : "refresh_time_ms";
    const int before = target.GetRefreshTime();
    // The attribute overrides the current refresh time, and without it the target keeps its own.
    target.SetRefreshTime(CNamedAttributes::GetInt(attributes, attribute, before));
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
        return true;
    // The property is named after the attribute read, "<id>.refresh_time_ms" by default.
    const std::string name = std::string(id) + "." + attribute;
    const int flags = referenceRegistry->GetParamFlags(name.c_str());
    if (flags == 0)
        return true;
    CParamInfo info;
    // The description's default is the time the target had before the attribute was applied,
    // within 0 to 1,000,000 ms. No changed event is passed, unlike enabled and reverse.
    DescribeProperty(info, name.c_str(), 0.0f, 1000000.0f, float(before), DataModel::Objects::eParamTypeInteger,
                     nullptr, "ms");
    auto* wrapper = new CRefreshTimeWrapper(
        &target, [](Core::IRefreshTime& t) { return t.GetRefreshTime(); },
        [](Core::IRefreshTime& t, int ms) { t.SetRefreshTime(ms); });
    return PublishWrapper(name.c_str(), flags, wrapper, info);
}

template <class Target>
bool CSkinModelFactory::ExposeDiffMode(Target& target, const IConstNamedAttributes& attributes)
{
    // The name is always "<id>.mode", never prefixed. Callers publish it only for an element with
    // an id whose other steps succeeded.
    const CCharString name = SubObjectName(attributes, nullptr, "mode");
    if (name.IsEmpty())
        return true;
    const int flags = referenceRegistry->GetParamFlags(name.GetCString());
    if (flags == 0)
        return true;
    CParamInfo info;
    DescribeProperty(info, name.GetCString(), 0.0f, 1.0f, target.IsDiffMode() ? 1.0f : 0.0f,
                     DataModel::Objects::eParamTypeBoolean, "normal;diff");
    auto* wrapper = new TCaptureValueWrapper<Target, IConstParamInfo, CParamInfo, bool, bool>(
        &target, [](Target& t) { return t.IsDiffMode(); }, [](Target& t, bool diff) { t.SetDiffMode(diff); });
    return PublishWrapper(name.GetCString(), flags, wrapper, info);
}

template <class Recorder>
bool CSkinModelFactory::ExposePaused(Recorder& recorder, const char* id)
{
    // id is used as given, so callers pass an id they have already checked to be non-empty.
    const std::string name = std::string(id) + ".paused";
    const int flags = referenceRegistry->GetParamFlags(name.c_str());
    if (flags == 0)
        return true;
    CParamInfo info;
    DescribeProperty(info, name.c_str(), 0.0f, 1.0f, recorder.IsPaused() ? 1.0f : 0.0f,
                     DataModel::Objects::eParamTypeBoolean, "running;paused");
    auto* wrapper = new TCaptureValueWrapper<Recorder, IConstParamInfo, CParamInfo, bool, bool>(
        &recorder, [](Recorder& r) { return r.IsPaused(); }, [](Recorder& r, bool paused) { r.SetPaused(paused); });
    return PublishWrapper(name.c_str(), flags, wrapper, info);
}

bool CSkinModelFactory::ReadLinkEnds(const IConstNamedAttributes& attributes, CCharString& from, CCharString& to)
{
    const char* fromText = attributes.GetValue("from");
    const char* toText = attributes.GetValue("to");
    from = fromText != nullptr ? fromText : "";
    to = toText != nullptr ? toText : "";
    // Both ends are required, and when both are missing the message names "to". The outputs are
    // set either way, to empty for an absent attribute.
    if (!from.IsEmpty() && !to.IsEmpty())
        return true;
    const std::string message = std::string(parser != nullptr ? parser->GetCurrentFile() : "") +
                                ": invalid link, missing " + (to.IsEmpty() ? "to" : "from") + " attribute.";
    AddError(message.c_str());
    return false;
}

bool CSkinModelFactory::ReadConnectionEnds(const IConstNamedAttributes& attributes, CCharString& id1,
                                           CCharString& id2)
{
    const char* first = attributes.GetValue("id1");
    const char* second = attributes.GetValue("id2");
    id1 = first != nullptr ? first : "";
    id2 = second != nullptr ? second : "";
    if (!id1.IsEmpty() && !id2.IsEmpty())
        return true;
    const std::string message = std::string(parser != nullptr ? parser->GetCurrentFile() : "") +
                                ": invalid connection, missing " + (id2.IsEmpty() ? "id2" : "id1") + " attribute.";
    AddError(message.c_str());
    return false;
}

// ---------------------------------------------------------------------------------------------
// Links

bool CSkinModelFactory::HandleParamLink(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureParamLink;
    CCharString from;
    CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    auto* link = new CCaptureParamLink();
    // The link is added to the model before its ends are known. Its ends are queued as commands
    // that look up the ids when EndModel runs, once every object exists.
    model->AddLink(link, 1);
    AddLinkCommand(new TConnectCommand<CCaptureParamLink, IConstSkinParam>(dictionary, link,
                                                                           &CCaptureParamLink::SetSource, from.GetCString()));
    AddLinkCommand(
        new TConnectCommand<CCaptureParamLink, ISkinParam>(dictionary, link, &CCaptureParamLink::SetTarget, to.GetCString()));
    // Only "modify" turns on triggerOnModification, and "mode" must read "diff" for diff mode.
    link->triggerOnModification = IsText(attributes, "trigger_condition", "modify");
    link->SetDiffMode(IsText(attributes, "mode", "diff"));
    bool formulaOk = true;
    // A formula takes precedence over response_curve, which is then ignored. A refused charge ends
    // the handler at once, while a formula that fails to compile is reported and the remaining
    // settings still apply.
    if (const char* formula = attributes.GetValue("formula"))
    {
        if (!TakeFormula(formula))
            return false;
        const char* variable = attributes.GetValue("variable");
        // The formula's variable defaults to "x".
        Math::IFunction* response = CompileFormulaFunction(formula, variable != nullptr ? variable : "x");
        if (response != nullptr)
        {
            link->SetResponseFunction(response, true);
        }
        else
        {
            AddError("Cannot create curve for link, invalid formula.");
            formulaOk = false;
        }
    }
    else
    {
        link->SetResponseCurve(
            static_cast<DataModel::Objects::EParamValueCurve>(ReadResponseCurve(attributes, "response_curve")));
    }
    // Reverse and enabled are kept in locals, so both always run before the results are combined.
    const bool reverse = ExposeReverse(*link, attributes, nullptr);
    const bool enabled = ExposeEnabled(*link, attributes, nullptr);
    link->SetNormalized(IsText(attributes, "normalized", "true"));
    // Diff mode is published only when a link with an id got through everything else.
    const bool result = formulaOk && reverse && enabled;
    if (result && attributes.GetValue("id") != nullptr)
        return ExposeDiffMode(*link, attributes);
    return result;
}

bool CSkinModelFactory::HandleParamToStringLink(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureParamToStringLink;
    CCharString from;
    CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    auto* link = new CCaptureParamToStringLink();
    model->AddLink(link, 1);
    AddLinkCommand(new TConnectCommand<CCaptureParamToStringLink, IConstSkinParam>(
        dictionary, link, &CCaptureParamToStringLink::SetSource, from.GetCString()));
    AddLinkCommand(new TConnectCommand<CCaptureParamToStringLink, ISkinString>(
        dictionary, link, &CCaptureParamToStringLink::SetTarget, to.GetCString()));
    link->triggerOnModification = IsText(attributes, "trigger_condition", "modify");
    const bool enabled = ExposeEnabled(*link, attributes, nullptr);
    const bool format = ReadValueFormat(link->GetFormatter(), attributes);
    return enabled && format;
}

bool CSkinModelFactory::HandleCurveLink(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureCurveLink;
    CCharString from;
    CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    auto* link = new CCaptureCurveLink();
    model->AddLink(link, 1);
    AddLinkCommand(new TConnectCommand<CCaptureCurveLink, IConstSkinCurve>(dictionary, link,
                                                                           &CCaptureCurveLink::SetSource, from.GetCString()));
    AddLinkCommand(
        new TConnectCommand<CCaptureCurveLink, ISkinCurve>(dictionary, link, &CCaptureCurveLink::SetTarget, to.GetCString()));
    link->triggerOnModification = IsText(attributes, "trigger_condition", "modify");
    return ExposeEnabled(*link, attributes, nullptr);
}

bool CSkinModelFactory::HandleStringLink(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureStringLink;
    CCharString from;
    CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    auto* link = new CCaptureStringLink();
    model->AddLink(link, 1);
    AddLinkCommand(new TConnectCommand<CCaptureStringLink, IConstSkinString>(dictionary, link,
                                                                             &CCaptureStringLink::SetSource, from.GetCString()));
    AddLinkCommand(
        new TConnectCommand<CCaptureStringLink, ISkinString>(dictionary, link, &CCaptureStringLink::SetTarget, to.GetCString()));
    link->triggerOnModification = IsText(attributes, "trigger_condition", "modify");
    return ExposeEnabled(*link, attributes, nullptr);
}

bool CSkinModelFactory::HandleParamAnimatedLink(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureParamTimeLink;
    CCharString from;
    CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    // The link takes the model's timer provider and the factory's clock.
    auto* link = new CCaptureParamTimeLink(model->GetTimerProvider(), nullptr, nullptr, clock);
    model->AddLink(link, 1);
    AddLinkCommand(new TConnectCommand<CCaptureParamTimeLink, IConstSkinParam>(
        dictionary, link, &CCaptureParamTimeLink::SetSource, from.GetCString()));
    AddLinkCommand(new TConnectCommand<CCaptureParamTimeLink, ISkinParam>(dictionary, link,
                                                                          &CCaptureParamTimeLink::SetTarget, to.GetCString()));
    link->triggerOnModification = IsText(attributes, "trigger_condition", "modify");
    const bool refresh = ExposeRefreshTime(*link, attributes, nullptr);
    // -1 marks an absent duration_ms, and the link then keeps its own duration.
    const int duration = CNamedAttributes::GetInt(attributes, "duration_ms", -1);
    if (duration != -1)
        link->SetDuration(duration);
    const bool enabled = ExposeEnabled(*link, attributes, nullptr);
    return refresh && enabled;
}

template <class Source, class Target, class Link>
bool CSkinModelFactory::InitMultipleLink(const IConstNamedAttributes& attributes, Link& link)
{
    // This is set before the ends are checked, so it holds even when the ends are invalid.
    link.triggerOnModification = IsText(attributes, "trigger_condition", "modify");
    CCharString from;
    CCharString to;
    if (!ReadLinkEnds(attributes, from, to))
        return false;
    // Both lists are charged before anything is queued, and a refused charge queues nothing.
    if (!TakeIds(from.GetCString(), "multi link") || !TakeIds(to.GetCString(), "multi link"))
        return false;
    // Each id, empty items included, gets its own command, so "a;b" adds two sources that are
    // resolved at EndModel.
    for (const std::string& id : SplitIds(from.GetCString()))
        AddLinkCommand(new TConnectCommand<Link, Source>(dictionary, &link, &Link::AddSource, id.c_str()));
    for (const std::string& id : SplitIds(to.GetCString()))
        AddLinkCommand(new TConnectCommand<Link, Target>(dictionary, &link, &Link::AddTarget, id.c_str()));
    return ExposeEnabled(link, attributes, nullptr);
}

bool CSkinModelFactory::HandleParamMultiLink(const IConstNamedAttributes& attributes)
{
    auto* link = new DataModel::Objects::CMultipleCaptureParamLink();
    model->AddLink(link, 1);
    // A failure in the ends does not stop the remaining settings, which apply to the link already
    // added to the model.
    const bool setUp = InitMultipleLink<IConstSkinParam, ISkinParam>(attributes, *link);
    DataModel::Objects::MuxFunction mux = DataModel::Objects::GetMuxFunction(attributes.GetValue("mux_function"));
    // An absent or unknown mux_function falls back to MuxMean.
    link->SetMuxFunction(mux != nullptr ? mux : &DataModel::Objects::MuxMean);
    link->SetNormalized(IsText(attributes, "normalized", "true"));
    const bool reverse = ExposeReverse(*link, attributes, nullptr);
    // Each trigger bound is switched on only by its attribute's presence. A value that does not
    // parse reads as 0.
    if (attributes.GetValue("trigger_min") != nullptr)
    {
        link->SetTriggerMinEnabled(true);
        link->SetTriggerMin(CNamedAttributes::GetFloat(attributes, "trigger_min", 0.0f));
    }
    if (attributes.GetValue("trigger_max") != nullptr)
    {
        link->SetTriggerMaxEnabled(true);
        link->SetTriggerMax(CNamedAttributes::GetFloat(attributes, "trigger_max", 0.0f));
    }
    return setUp && reverse;
}

bool CSkinModelFactory::HandleCurveMultiLink(const IConstNamedAttributes& attributes)
{
    using namespace Math;
    auto* link = new DataModel::Objects::CMultipleCaptureCurveLink();
    model->AddLink(link, 1);
    const bool setUp = InitMultipleLink<IConstSkinCurve, ISkinCurve>(attributes, *link);
    std::unique_ptr<TNFunctionsAggregate<IFunction>> operation;
    // Only the exact texts "+", "-", "/" and "*" choose an operation. Otherwise SetOperation is
    // not called.
    if (IsText(attributes, "mux_function", "+"))
        operation.reset(new TFunctionsOperation<&FunctionsLibrary::Sum>());
    else if (IsText(attributes, "mux_function", "-"))
        operation.reset(new TFunctionsOperation<&FunctionsLibrary::Difference>());
    else if (IsText(attributes, "mux_function", "/"))
        operation.reset(new TFunctionsOperation<&FunctionsLibrary::Division>());
    else if (IsText(attributes, "mux_function", "*"))
        operation.reset(new TFunctionsOperation<&FunctionsLibrary::Product>());
    if (operation != nullptr)
        link->SetOperation(*operation);
    return setUp;
}

bool CSkinModelFactory::HandleStringMultiLink(const IConstNamedAttributes& attributes)
{
    auto* link = new DataModel::Objects::CMultipleCaptureStringLink();
    model->AddLink(link, 1);
    const bool setUp = InitMultipleLink<IConstSkinString, ISkinString>(attributes, *link);
    const char* separator = attributes.GetValue("separator");
    // An absent separator joins with nothing.
    link->SetSeparator(separator != nullptr ? separator : "");
    return setUp;
}

bool CSkinModelFactory::HandleParamConnection(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureParamConnection;
    CCharString id1;
    CCharString id2;
    if (!ReadConnectionEnds(attributes, id1, id2))
        return false;
    auto* connection = new CCaptureParamConnection();
    model->AddLink(connection, 1);
    AddLinkCommand(new TConnectCommand<CCaptureParamConnection, ISkinParam>(dictionary, connection,
                                                                            &CCaptureParamConnection::SetFirst, id1.GetCString()));
    AddLinkCommand(new TConnectCommand<CCaptureParamConnection, ISkinParam>(dictionary, connection,
                                                                            &CCaptureParamConnection::SetSecond, id2.GetCString()));
    connection->SetResponseCurve(
        static_cast<DataModel::Objects::EParamValueCurve>(ReadResponseCurve(attributes, "response_curve")));
    connection->SetDiffMode(IsText(attributes, "mode", "diff"));
    // The constraint is on unless the attribute reads "false".
    connection->SetConstraint(!IsText(attributes, "constraint", "false"));
    const bool reverse = ExposeReverse(*connection, attributes, nullptr);
    const bool enabled = ExposeEnabled(*connection, attributes, nullptr);
    connection->SetNormalized(IsText(attributes, "normalized", "true"));
    const bool result = reverse && enabled;
    if (result && attributes.GetValue("id") != nullptr)
        return ExposeDiffMode(*connection, attributes);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Named objects

bool CSkinModelFactory::HandleParam(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create parameter, id field is empty.");
        return false;
    }
    // Zero flags mean nothing refers to the param or to any of its derived forms. It is not
    // created, and the element still succeeds.
    const int flags = referenceRegistry->GetParamFlags(id);
    if (flags == 0)
        return true;
    auto* param = new DataModel::Objects::CCaptureParam();
    const bool definition = ReadParamDefinition(param->GetParamInfo(), attributes, nullptr);
    // The value starts at the default just read.
    param->SetValue(param->GetInfo().GetDefault());
    if (!model->AddParam(id, param, flags, 1))
        return false;
    // Persistent and exposed ids are recorded once the model has the param and before a bad
    // definition fails the handler, so such a param is still listed.
    RecordPersistentAndExposed(id, attributes);
    if (!definition)
        return false;
    const char* script = attributes.GetValue("on_value_changed_script");
    if (scriptEngine != nullptr && script != nullptr)
    {
        // A script command, when the engine makes one, listens to the param's value changes
        // through a connector added to the model.
        if (Core::ICommand* command = scriptEngine->CreateScriptCommand(id, script))
            model->AddDisconnectable(new CEventConnector(param->GetValueChangedEvent(), command), 1);
    }
    return true;
}

bool CSkinModelFactory::HandleCurve(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create curve, id field is empty.");
        return false;
    }
    // Curve flags count an ".x_info" or ".y_info" reference as the info bit.
    const int flags = referenceRegistry->GetCurveFlags(id);
    if (flags == 0)
        return true;
    auto* curve = new DataModel::Objects::CCaptureCurve();
    DataModel::Objects::CCurveInfo& info = curve->GetCurveInfo();
    // Each axis is read with its own prefix, "x_" or "y_", into the description the curve holds.
    const bool x = ReadParamDefinition(EditableAxis(info.GetXInfo()), attributes, "x_");
    const bool y = ReadParamDefinition(EditableAxis(info.GetYInfo()), attributes, "y_");
    // The curve starts as a constant at the y axis default.
    curve->SetValue(Math::CConstantFunction(info.GetYInfo().GetDefault()));
    const bool added = model->AddCurve(id, static_cast<SkinCurveForms::Face*>(curve), flags, 1);
    // This is recorded whether or not the add succeeded.
    RecordPersistentAndExposed(id, attributes);
    return x && y && added;
}

bool CSkinModelFactory::HandleString(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create string, id field is empty.");
        return false;
    }
    // A string answers only to its own id; no ".info" or other derived form is checked.
    const int flags = referenceRegistry->GetFlags(id);
    if (flags == 0)
        return true;
    auto* text = new DataModel::Objects::CCaptureString();
    text->GetStringInfo().SetText(attributes.GetValue("default"));
    ReadNameAndComment(text->GetStringInfo(), attributes, nullptr);
    text->SetValue(text->GetInfo().GetDefault());
    // The add's result is not checked, and the handler returns true once the string is made.
    model->AddString(id, static_cast<SkinStringForms::Face*>(text), flags, 1);
    RecordPersistentAndExposed(id, attributes);
    return true;
}

template <class Object>
void CSkinModelFactory::QueueFormulaBindings(Object& object)
{
    typedef void (Object::*ParamBinder)(const char*, DataModel::Objects::IConstCaptureParam*);
    typedef void (Object::*CurveBinder)(const char*, DataModel::Objects::IConstCaptureCurveObject*);
    typedef void (Object::*SurfaceBinder)(const char*, DataModel::Objects::IConstCaptureSurfaceObject*);
    typedef std::unique_ptr<Containers::IConstValueIterator<const char*>> Names;
    // Every name the formula uses gets a command that binds it by id when EndModel runs. The
    // command carries the id, so the object knows which name it fills.
    auto& formula = *object.GetFormula();
    Names params(formula.NewParamsIterator());
    for (params->First(); !params->IsEnd(); params->Next())
        AddLinkCommand(new TConnectByRefWithIdCommand<Object, IConstSkinParam, ParamBinder>(
            dictionary, &object, &Object::BindParam, params->GetValue()));
    Names curves(formula.NewCurvesIterator());
    for (curves->First(); !curves->IsEnd(); curves->Next())
        AddLinkCommand(new TConnectByRefWithIdCommand<Object, IConstSkinCurve, CurveBinder>(
            dictionary, &object, &Object::BindCurve, curves->GetValue()));
    Names surfaces(formula.NewSurfacesIterator());
    for (surfaces->First(); !surfaces->IsEnd(); surfaces->Next())
        AddLinkCommand(new TConnectByRefWithIdCommand<Object, IConstSkinSurface, SurfaceBinder>(
            dictionary, &object, &Object::BindSurface, surfaces->GetValue()));
}

bool CSkinModelFactory::HandleFormulaParam(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create param, id field is empty.");
        return false;
    }
    // The formula is charged and compiled before the flags are known, so an unreferenced object's
    // formula is still checked and reported.
    if (!TakeFormula(attributes.GetValue("formula")))
        return false;
    auto* formula = CompileFormulaParametrizedConstant(attributes.GetValue("formula"));
    if (formula == nullptr)
    {
        AddError("Cannot create param, invalid formula.");
        return false;
    }
    const int flags = referenceRegistry->GetParamFlags(id);
    if (flags == 0)
    {
        // A formula that no object took is freed here.
        DeleteFormula(formula);
        return true;
    }
    auto* param = new DataModel::Objects::CParametrizedCaptureParam(formula);
    const bool definition = ReadParamDefinition(param->GetParamInfo(), attributes, nullptr);
    const bool added = model->AddReadOnlyParam(id, static_cast<SkinParamForms::ConstWrapper*>(param), flags, 1);
    // Bindings and persistent or exposed ids are recorded only for a param the model accepted.
    if (added)
    {
        RecordPersistentAndExposed(id, attributes);
        QueueFormulaBindings(*param);
    }
    return definition && added;
}

bool CSkinModelFactory::HandleFormulaCurve(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create curve, id field is empty.");
        return false;
    }
    const char* variable = attributes.GetValue("variable");
    if (!TakeFormula(attributes.GetValue("formula")))
        return false;
    // The variable defaults to "x".
    auto* formula =
        CompileFormulaParametrizedFunction(attributes.GetValue("formula"), variable != nullptr ? variable : "x");
    if (formula == nullptr)
    {
        AddError("Cannot create curve, invalid formula.");
        return false;
    }
    const int flags = referenceRegistry->GetCurveFlags(id);
    if (flags == 0)
    {
        DeleteFormula(formula);
        return true;
    }
    auto* curve = new DataModel::Objects::CParametrizedCaptureCurve(formula);
    DataModel::Objects::CCurveInfo& info = curve->GetCurveInfo();
    const bool x = ReadParamDefinition(EditableAxis(info.GetXInfo()), attributes, "x_");
    const bool y = ReadParamDefinition(EditableAxis(info.GetYInfo()), attributes, "y_");
    const bool added = model->AddReadOnlyCurve(id, static_cast<SkinCurveForms::ConstWrapper*>(curve), flags, 1);
    if (added)
    {
        RecordPersistentAndExposed(id, attributes);
        QueueFormulaBindings(*curve);
    }
    return x && y && added;
}

bool CSkinModelFactory::HandleFormulaSurface(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create surface, id field is empty.");
        return false;
    }
    const char* xVariable = attributes.GetValue("x_variable");
    const char* yVariable = attributes.GetValue("y_variable");
    if (!TakeFormula(attributes.GetValue("formula")))
        return false;
    // The variables default to "x" and "y".
    auto* formula = CompileFormulaParametrizedBinaryFunction(
        attributes.GetValue("formula"), xVariable != nullptr ? xVariable : "x", yVariable != nullptr ? yVariable : "y");
    if (formula == nullptr)
    {
        AddError("Cannot create surface, invalid formula.");
        return false;
    }
    const int flags = referenceRegistry->GetSurfaceFlags(id);
    if (flags == 0)
    {
        DeleteFormula(formula);
        return true;
    }
    auto* surface = new DataModel::Objects::CParametrizedCaptureSurface(formula);
    DataModel::Objects::CSurfaceInfo& info = surface->GetSurfaceInfo();
    const bool x = ReadParamDefinition(EditableAxis(info.GetXInfo()), attributes, "x_");
    const bool y = ReadParamDefinition(EditableAxis(info.GetYInfo()), attributes, "y_");
    // A surface reads a third axis, with prefix "z_".
    const bool z = ReadParamDefinition(EditableAxis(info.GetZInfo()), attributes, "z_");
    const bool added =
        model->AddReadOnlySurface(id, static_cast<SkinSurfaceForms::ConstWrapper*>(surface), flags, 1);
    if (added)
    {
        RecordPersistentAndExposed(id, attributes);
        QueueFormulaBindings(*surface);
    }
    return x && y && z && added;
}

bool CSkinModelFactory::HandleCurveValueParam(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureCurveValueParam;
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create curve, id field is empty.");
        return false;
    }
    const int flags = referenceRegistry->GetParamFlags(id);
    if (flags == 0)
        return true;
    // The param reads the model's placeholder curve and param until its link commands connect the
    // real ones at EndModel.
    auto* param = new CCaptureCurveValueParam(&model->GetPlaceholderCurve(), &model->GetPlaceholderParam());
    if (!model->AddReadOnlyParam(id, static_cast<SkinParamForms::ConstWrapper*>(param), flags, 1))
        return false;
    const char* curveId = attributes.GetValue("curve_id");
    const char* xId = attributes.GetValue("x_param_id");
    // Both the curve id and the x param id are required, and the x command is queued only when
    // curve_id is present. The error comes after the param is in the model, so it keeps reading
    // placeholders.
    if (curveId != nullptr)
    {
        AddLinkCommand(new TConnectCommand<CCaptureCurveValueParam, IConstSkinCurve>(
            dictionary, param, &CCaptureCurveValueParam::SetCurve, curveId));
        if (xId != nullptr)
        {
            AddLinkCommand(new TConnectCommand<CCaptureCurveValueParam, IConstSkinParam>(
                dictionary, param, &CCaptureCurveValueParam::SetXParam, xId));
            return true;
        }
    }
    AddError("Cannot create curve, an id field is missing.");
    return false;
}

bool CSkinModelFactory::HandleSurfaceValueParam(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureSurfaceValueParam;
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create surface, id field is empty.");
        return false;
    }
    const int flags = referenceRegistry->GetParamFlags(id);
    if (flags == 0)
        return true;
    // The x and y params both start on the same placeholder param.
    auto* param = new CCaptureSurfaceValueParam(&model->GetPlaceholderSurface(), &model->GetPlaceholderParam(),
                                                &model->GetPlaceholderParam());
    if (!model->AddReadOnlyParam(id, static_cast<SkinParamForms::ConstWrapper*>(param), flags, 1))
        return false;
    const char* surfaceId = attributes.GetValue("surface_id");
    const char* xId = attributes.GetValue("x_param_id");
    const char* yId = attributes.GetValue("y_param_id");
    // The surface, x and y ids are checked in turn. Commands already queued stay queued when a
    // later id is missing.
    if (surfaceId != nullptr)
    {
        AddLinkCommand(new TConnectCommand<CCaptureSurfaceValueParam, IConstSkinSurface>(
            dictionary, param, &CCaptureSurfaceValueParam::SetSurface, surfaceId));
        if (xId != nullptr)
        {
            AddLinkCommand(new TConnectCommand<CCaptureSurfaceValueParam, IConstSkinParam>(
                dictionary, param, &CCaptureSurfaceValueParam::SetXParam, xId));
            if (yId != nullptr)
            {
                AddLinkCommand(new TConnectCommand<CCaptureSurfaceValueParam, IConstSkinParam>(
                    dictionary, param, &CCaptureSurfaceValueParam::SetYParam, yId));
                return true;
            }
        }
    }
    AddError("Cannot create surface, an id field is missing.");
    return false;
}

bool CSkinModelFactory::HandlePersistentParams(const IConstNamedAttributes& attributes)
{
    // param_ids wins, and object_ids is read only when param_ids is absent.
    const char* ids = attributes.GetValue("param_ids");
    if (ids == nullptr)
        ids = attributes.GetValue("object_ids");
    if (!TakeIds(ids, "object list"))
        return false;
    // The whole list is appended as one text, and EndModel splits it into ids.
    if (!IsEmpty(ids))
        AppendId(ids);
    return true;
}

bool CSkinModelFactory::HandleExposedObjects(const IConstNamedAttributes& attributes)
{
    const char* ids = attributes.GetValue("object_ids");
    if (!TakeIds(ids, "EXPOSED_OBJECTS"))
        return false;
    if (!IsEmpty(ids))
    {
        if (!exposedIds.IsEmpty())
            exposedIds.Append(";");
        exposedIds.Append(ids);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Time-based objects and actions

bool CSkinModelFactory::HandleParamAnimator(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureParamAnimation;
    const char* id = attributes.GetValue("id");
    const char* paramId = attributes.GetValue("param_id");
    // Both the animator's id and the id of the param it drives are required, and either missing
    // gives the same message.
    if (IsEmpty(id) || IsEmpty(paramId))
    {
        AddError("Cannot create parameter animator, id field is empty.");
        return false;
    }
    const int flags = referenceRegistry->GetParamFlags(id);
    if (flags == 0)
        return true;
    auto* animator = new CCaptureParamAnimation(model->GetTimerProvider(), nullptr, clock);
    // The animator is added both as a writable param under its id and as a link.
    if (!model->AddParam(id, static_cast<SkinParamForms::Wrapper*>(animator), flags, 1))
        return false;
    RecordPersistentAndExposed(id, attributes);
    model->AddLink(animator, 0);
    // It connects by reference to its param when EndModel runs.
    AddLinkCommand(new TConnectByRefCommand<CCaptureParamAnimation, ISkinParam>(
        dictionary, animator, &CCaptureParamAnimation::Connect, paramId));
    const bool refresh = ExposeRefreshTime(*animator, attributes, nullptr);
    const bool enabled = ExposeEnabled(*animator, attributes, nullptr);
    const int duration = CNamedAttributes::GetInt(attributes, "duration_ms", -1);
    if (duration != -1)
        animator->SetDuration(duration);
    return refresh && enabled;
}

bool CSkinModelFactory::HandleCurveFromParamOverTime(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCurveFromParamOverTime;
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create curve, id field is empty.");
        return false;
    }
    const int flags = referenceRegistry->GetCurveFlags(id);
    if (flags == 0)
        return true;
    auto* curve = new CCurveFromParamOverTime(&model->GetPlaceholderParam(), model->GetTimerProvider(), clock);
    // With a parser, the recorded history is charged to the load's account.
    if (parser != nullptr)
        curve->SetAccount(parser->GetAccount());
    // duration_ms defaults to 5000 ms.
    curve->SetDuration(CNamedAttributes::GetInt(attributes, "duration_ms", 5000));
    const bool refresh = ExposeRefreshTime(*curve, attributes, nullptr);
    // The description is reached through the read-only accessor, and the cast throws std::bad_cast
    // if it is not a CCurveInfo.
    DataModel::Objects::CCurveInfo& info = const_cast<DataModel::Objects::CCurveInfo&>(
        dynamic_cast<const DataModel::Objects::CCurveInfo&>(curve->GetInfo()));
    info.SetComment(attributes.GetValue("comment"));
    info.SetName(attributes.GetValue("name"));
    curve->SetPaused(IsText(attributes, "paused", "true"));
    if (!model->AddReadOnlyCurve(id, static_cast<SkinCurveForms::ConstWrapper*>(curve), flags, 1))
        return false;
    // History is charged only after the model has the curve. A refused charge fails the handler
    // and lets the parser check its account against this element.
    if (!ChargeHistory(*curve, "CURVE_FROM_PARAM_OVER_TIME"))
        return false;
    RecordPersistentAndExposed(id, attributes);
    // Without a source the curve would record the placeholder for good: the author is told.
    const char* paramId = attributes.GetValue("param_id");
    if (paramId == nullptr)
    {
        AddError("Cannot create curve, an id field is missing.");
        return false;
    }
    AddLinkCommand(new TConnectByRefCommand<CCurveFromParamOverTime, IConstSkinParam>(
        dictionary, curve, &CCurveFromParamOverTime::Connect, paramId));
    // A failed refresh time fails the handler only after the source is queued, and paused is
    // published last.
    if (!refresh)
        return false;
    return ExposePaused(*curve, id);
}

bool CSkinModelFactory::HandleSurfaceFromCurveOverTime(const IConstNamedAttributes& attributes)
{
    using DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
        return false;
    const int flags = referenceRegistry->GetSurfaceFlags(id);
    if (flags == 0)
        return true;
    // The surface records the placeholder curve until its curve_id is connected at EndModel.
    auto* surface = new CCaptureSurfaceFromCurveOverTime(&model->GetPlaceholderCurve(), model->GetTimerProvider(), clock);
    if (parser != nullptr)
        surface->SetAccount(parser->GetAccount());
    surface->SetDuration(CNamedAttributes::GetInt(attributes, "duration_ms", 5000));
    const bool refresh = ExposeRefreshTime(*surface, attributes, nullptr);
    DataModel::Objects::CSurfaceInfo& info = const_cast<DataModel::Objects::CSurfaceInfo&>(
        dynamic_cast<const DataModel::Objects::CSurfaceInfo&>(surface->GetInfo()));
    info.SetComment(attributes.GetValue("comment"));
    info.SetName(attributes.GetValue("name"));
    surface->SetPaused(IsText(attributes, "paused", "true"));
    if (!model->AddReadOnlySurface(id, static_cast<SkinSurfaceForms::ConstWrapper*>(surface), flags, 1))
        return false;
    if (!ChargeHistory(*surface, "SURFACE_FROM_CURVE_OVER_TIME"))
        return false;
    RecordPersistentAndExposed(id, attributes);
    const char* curveId = attributes.GetValue("curve_id");
    if (curveId == nullptr)
    {
        AddError("Cannot create surface, an id field is missing.");
        return false;
    }
    AddLinkCommand(new TConnectByRefCommand<CCaptureSurfaceFromCurveOverTime, IConstSkinCurve>(
        dictionary, surface, &CCaptureSurfaceFromCurveOverTime::Connect, curveId));
    if (!refresh)
        return false;
    return ExposePaused(*surface, id);
}

template <class Recorder>
bool CSkinModelFactory::ChargeHistory(Recorder& recorder, const char* element)
{
    if (recorder.ChargeHistory())
        return true;
    // CheckAccount's own result is not used, so a failed charge always fails the handler.
    if (parser != nullptr)
        parser->CheckAccount(element);
    return false;
}

bool CSkinModelFactory::HandleFunctionInvokeAction(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    if (IsEmpty(id))
    {
        AddError("Cannot create action, id field is empty.");
        return false;
    }
    // An unreferenced action is skipped before its function or url is checked, so those errors
    // show only for actions in use.
    if (referenceRegistry->GetFlags(id) == 0)
        return true;
    const char* function = attributes.GetValue("function");
    if (IsEmpty(function))
    {
        AddError("Cannot create action, 'function' field is empty.");
        return false;
    }
    // OpenUrl is the only function known, and the name is compared exactly.
    if (std::strcmp(function, "OpenUrl") != 0)
    {
        AddError((std::string(function) + ": unkown function").c_str());
        return false;
    }
    const char* url = attributes.GetValue("arg_url");
    if (url == nullptr)
    {
        AddError("Cannot create action, 'file_name' field is empty.");
        return false;
    }
    auto* command = new COpenUrlFunctionWrapperCommand(model);
    // The command is added to the model before its url is connected.
    model->AddDisconnectable(command, 0);
    if (IsQuotedLiteral(url))
    {
        // The quotes are stripped: "'abc'" gives the text "abc", and "''" gives an empty text.
        const std::string text(url + 1, std::strlen(url) - 2);
        auto* literal = new CLiteralString(text);
        // The literal is handed to the model in a destroy adapter, and the command reads it at
        // once instead of waiting for EndModel.
        model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<DataModel::Objects::CConstCaptureString>(literal));
        command->Connect(*literal);
    }
    else
    {
        // A non-literal url is a string id, resolved when EndModel runs.
        AddLinkCommand(new TConnectByRefCommand<COpenUrlFunctionWrapperCommand, IConstSkinString>(
            dictionary, command, &COpenUrlFunctionWrapperCommand::Connect, url));
    }
    return model->AddAction(id, new DataModel::Objects::CAction(command, true), 1);
}

// ---------------------------------------------------------------------------------------------
// Collections

bool CSkinModelFactory::BeginCollection(const IConstNamedAttributes& attributes)
{
    // Recording starts before any check, so EndCollection always has a recording to stop, even
    // when this handler fails.
    parser->StartRecording(nullptr);
    const char* id = attributes.GetValue("id");
    if (id == nullptr)
    {
        AddError("Cannot create collection, id field is empty.");
        return false;
    }
    auto* collection = new CSkinCollection(id);
    // The collection stays pending until its end element hands it the item factory, and any
    // pending FOREACH stops being pending.
    pendingCollection = collection;
    pendingForEach = nullptr;
    if (const char* itemName = attributes.GetValue("item_name"))
        collection->SetItemName(itemName);
    collection->SetLog(dictionary->GetLog());
    bool result = true;
    // A non-empty id registers the collection. An empty one leaves it unnamed and hands it to the
    // model through AddOwnedObject.
    if (id[0] != '\0')
        result = model->AddCollection(id, collection, 1);
    else
        model->AddOwnedObject(new CoreUtilities::TDestroyAdapter<CSkinCollection>(collection));

    // min_count and max_count only bound the published count's description. They default to 0 and
    // INT_MAX.
    const int minCount = CNamedAttributes::GetInt(attributes, "min_count", 0);
    const int maxCount = CNamedAttributes::GetInt(attributes, "max_count", INT_MAX);
    int count = CSkinCollection::AskedCount(attributes);
    // An asked count above kMaxCount is capped there with an error, and the capped value is used
    // from here on.
    if (count > CSkinCollection::kMaxCount)
    {
        const std::string message = std::string(id) + ": collection count " + std::to_string(count) +
                                    " is more than the " + std::to_string(CSkinCollection::kMaxCount) +
                                    " items a collection can make; limited to " +
                                    std::to_string(CSkinCollection::kMaxCount) + ".";
        AddError(message.c_str());
        count = CSkinCollection::kMaxCount;
    }

    const std::string countName = std::string(id) + ".count";
    const int flags = referenceRegistry->GetParamFlags(countName.c_str());
    if (flags != 0)
    {
        CParamInfo info;
        // The count param is writable and follows the collection's count-changed event.
        DescribeProperty(info, countName.c_str(), float(minCount), float(maxCount), float(count),
                         DataModel::Objects::eParamTypeInteger, nullptr);
        Containers::ICount* counted = collection;
        auto* wrapper = new CCountWrapper(
            counted, [](Containers::ICount& c) { return c.GetCount(); },
            [](Containers::ICount& c, int n) { c.SetCount(n); }, nullptr, nullptr, &collection->GetCountChangedEvent());
        result = PublishWrapper(countName.c_str(), flags, wrapper, info) && result;
    }
    RecordPersistentAndExposed(id, attributes);
    // The count is not set now. The command runs in EndModel after the pre-link commands, so items
    // are made once the whole file is read.
    collectionCountCommands.emplace_back(new Core::TArgCommandWrapper<Core::TArgCommand<CSkinCollection, int>>(
        collection, &CSkinCollection::SetCount, count));
    return result;
}

bool CSkinModelFactory::EndCollection()
{
    // With no recording there is nothing to hand over, and the collection gets no item factory.
    std::unique_ptr<IParsedTemplate> body(parser->StopRecording(nullptr));
    if (body == nullptr)
        return true;
    CSkinModel& receiving = targetModel != nullptr ? *targetModel : *model;
    // Items are built into the target model when there is one, from the recorded body and the
    // parser.
    std::unique_ptr<ISkinCollectionItemFactory> itemFactory(
        new CSkinModelCollectionItemFactory(receiving, body.release(), *parser));
    return EndUICollection(itemFactory.release());
}

bool CSkinModelFactory::EndUICollection(ISkinCollectionItemFactory* itemFactory)
{
    // The factory is owned from the call on, so with no pending collection it is deleted on
    // return.
    std::unique_ptr<ISkinCollectionItemFactory> owned(itemFactory);
    if (pendingCollection != nullptr)
    {
        CSkinCollection* collection = pendingCollection;
        // pendingCollection is cleared before the handover, so a collection receives its factory
        // only once.
        pendingCollection = nullptr;
        collection->SetItemFactory(owned.release());
    }
    return true;
}

bool CSkinModelFactory::BeginForEach(const IConstNamedAttributes& attributes)
{
    // As with COLLECTION, recording starts before any check so the end element always has a
    // recording to stop.
    parser->StartRecording(nullptr);
    const char* sources = attributes.GetValue("collection_id");
    if (sources == nullptr)
    {
        AddError("Cannot create \"foreach\" collection, collection_id field is empty.");
        return false;
    }
    const char* id = attributes.GetValue("id");
    auto* forEach = new CForEachSkinCollection(id);
    pendingForEach = forEach;
    pendingCollection = nullptr;
    if (const char* itemName = attributes.GetValue("item_name"))
        forEach->SetItemName(itemName);
    bool result = true;
    // A null or empty id leaves the FOREACH unregistered; it is added to the model as a
    // disconnectable instead.
    if (!IsEmpty(id))
        result = model->AddReadOnlyCollection(id, forEach, 1);
    else
        model->AddDisconnectable(forEach, 1);

    // Without an id, the count is looked up as ".count".
    const std::string countName = std::string(id != nullptr ? id : "") + ".count";
    const int flags = referenceRegistry->GetParamFlags(countName.c_str());
    if (flags != 0)
    {
        CParamInfo info;
        // The count is read-only, and its range runs from 0 to 2^31.
        DescribeProperty(info, countName.c_str(), 0.0f, 2147483648.0f, float(forEach->GetCount()),
                         DataModel::Objects::eParamTypeInteger, nullptr);
        Containers::IConstCount* counted = forEach;
        auto* wrapper = new CConstCountWrapper(
            counted, [](Containers::IConstCount& c) { return c.GetCount(); }, &forEach->GetCountChangedEvent());
        result = PublishWrapper(countName.c_str(), flags, wrapper, info) && result;
    }
    typedef void (CForEachSkinCollection::*Adder)(const char*, DataModel::IConstCollection&);
    // The sources are charged after the FOREACH is in the model, so a refused charge fails with
    // the object kept.
    if (!TakeIds(sources, "FOREACH"))
        return false;
    // Each source becomes a pre-link command, which EndModel runs before the collection counts are
    // set.
    for (const std::string& source : SplitIds(sources))
        preLinkCommands.emplace_back(
            new TConnectByRefWithIdCommand<CForEachSkinCollection, DataModel::IConstCollection, Adder>(
                dictionary, forEach, &CForEachSkinCollection::AddSource, source.c_str()));
    return result;
}

bool CSkinModelFactory::EndForEach()
{
    std::unique_ptr<IParsedTemplate> body(parser->StopRecording(nullptr));
    if (body == nullptr)
        return true;
    CSkinModel& receiving = targetModel != nullptr ? *targetModel : *model;
    // Ownership of the new factory passes to EndUIForEach.
    return EndUIForEach(new CSkinModelCollectionItemFactory(receiving, body.release(), *parser));
}

bool CSkinModelFactory::EndUIForEach(ISkinCollectionItemFactory* itemFactory)
{
    // As with collections, a factory that finds no pending FOREACH is deleted on return.
    std::unique_ptr<ISkinCollectionItemFactory> owned(itemFactory);
    if (pendingForEach != nullptr)
    {
        CForEachSkinCollection* forEach = pendingForEach;
        pendingForEach = nullptr;
        forEach->SetItemFactory(owned.release());
    }
    return true;
}

}  // namespace SkinEngine
}  // namespace Quarn
