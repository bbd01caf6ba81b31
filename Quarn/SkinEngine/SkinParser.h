#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include "Quarn/Containers/NamedAttributes.h"
#include "Quarn/Core/CharString.h"
#include "Quarn/Core/Command.h"
#include "Quarn/Core/DynamicVector.h"
#include "Quarn/Core/LoadAccount.h"
#include "Quarn/Core/MessageLog.h"
#include "Quarn/CoreUtilities/CharEquals.h"
#include "Quarn/Serialization/Serializable.h"
#include "Quarn/SkinEngine/DefineParser.h"
#include "Quarn/SkinEngine/TemplateParser.h"

namespace Quarn {
namespace SkinEngine {

// Reads a skin or model file (and the files it includes) with Xerces-C's SAX2 reader, runs the
// pre-processor (INCLUDE, INCLUDE_ONCE, DEFINE, UNDEFINE, TEMPLATE, VARIABLE, LOCAL_VARIABLE,
// REPEAT, SCRIPT) on the element stream and hands every other element to the begin and end
// handlers registered under its name. Problems go to the owner's message log, and the parse
// goes on after each.
//
// Skins are data a stranger may write, so the parser confines every file a skin names to the
// root skin's folder and the plug-in's data folder (symbolic links resolved), loads no external
// DTD or entity, and bounds every repetition (see the limits below). One parser serves one parse
// at a time; parsers on different threads may parse at once.
class CSkinParser : private xercesc::DefaultHandler, public IParserElementHandler
{
public:
    typedef Core::TIArgReturnCommand<bool, const Containers::IConstNamedAttributes&> IBeginHandler;
    typedef Core::TIReturnCommand<bool> IEndHandler;
    // Attribute-name parts of the file lookups, e.g. ("image", "_hover").
    typedef Core::TDynamicVector<const char*> CNameParts;

    // Template instantiations open one inside the other, across all templates.
    static const int kMaxTemplateNesting = 256;
    // Elements open one inside the other, replays included. An element deeper is refused with
    // its whole content: layout and drawing recurse once per level, and every widget added walks
    // its ancestors. Real skins nest a few tens deep; twice the template nesting, so that
    // templates nesting each other meet their own limit first.
    static const int kMaxElementDepth = 512;
    // Files open one inside the other through INCLUDE and INCLUDE_ONCE.
    static const int kMaxIncludeDepth = 64;
    // The largest skin, model or included file read, in bytes: the factory skin's largest file
    // has 9 KB, and everything a parse may build (its elements, text and formulas) fits in a
    // fraction of this. A larger file is refused before it is read, and no more than this is
    // read of a file that grows while it is.
    static constexpr size_t kMaxFileSize = size_t(4) << 20;
    // The longest attribute value read, in characters: the factory skin's longest has 57, a
    // formula at most 4096. The reader builds every value whole before the parser sees it, and
    // every handler copies it again; a longer one refuses the skin, and the parse stops there.
    static constexpr size_t kMaxAttributeLength = size_t(256) << 10;
    // Copies one REPEAT may make.
    static const int kMaxRepeatCount = 10000;
    // Definitions one element may expand through.
    static const int kMaxDefinitionChain = 256;
    // Elements one parse may dispatch, those of the files and those of template and REPEAT
    // replays alike (nested REPEATs and templates multiply); the elements past it are skipped
    // and the parse fails. Every element may build a widget, so this bounds the time and memory
    // a skin can ask of the GUI thread; real skins have a few hundred (the factory skin 350).
    static constexpr int kDefaultElementsLimit = int(Core::CLoadAccount::kDefaultLimits[Core::CLoadAccount::eElements]);
    // Bytes of text one parse may make out of other text: variable substitutions, template and
    // REPEAT replays (each replayed element's name and values), definitions' attributes added to
    // the elements using them. Text can double at each substitution, and every byte may end in a
    // widget to lay out and draw; past it the rest of the skin is skipped and the parse fails.
    // The factory skin makes about 11 KB a pass.
    static constexpr size_t kDefaultTextLimit = Core::CLoadAccount::kDefaultLimits[Core::CLoadAccount::eText];
    // The formulas one parse may compile, each weighing its length and kFormulaWeight more: the
    // recogniser costs some hundred times more per byte than any other text of a skin, and a
    // fixed amount per formula besides (its token pools). 256 KB holds 64 of the longest formulas
    // or 500 short ones; the factory skin has none, real skins a few dozen bytes each.
    static constexpr size_t kDefaultFormulaLimit = Core::CLoadAccount::kDefaultLimits[Core::CLoadAccount::eFormulas];
    static constexpr size_t kFormulaWeight = 512;

    // The root directory and the current file, stored by collections that replay recorded
    // bodies later so that paths and messages refer to the right files.
    class CPublicState : public virtual Serialization::ISerializable
    {
    public:
        explicit CPublicState(CSkinParser* parser) : parser(parser) {}
        bool Serialize(Serialization::IWriteDataStream& stream) const override;
        bool DeSerialize(const Serialization::IReadDataStream& stream) override;

    private:
        CSkinParser* parser;
    };

    explicit CSkinParser(Core::IMessageLog* log);
    ~CSkinParser() override;

    // The parser owns the command from here on (also when false is returned for a null name).
    bool AddBeginElementHandler(const char* name, IBeginHandler* command);
    bool AddEndElementHandler(const char* name, IEndHandler* command);
    // Drops every handler, then registers the pre-processor's own.
    void Reset();
    // "SKIN" or "MODEL"; null or "" removes the rule.
    void SetRootElement(const char* name);
    // Holds for the next parse only.
    void SetVariable(const char* name, const char* value);
    // The plug-in's data folder: files there may be named by any skin, besides those in the
    // root skin's folder. Kept across parses.
    void SetDataFolder(const char* folder);
    // The limits of the account the next parse opens.
    void SetLimit(Core::CLoadAccount::EKind kind, size_t amount) { limits[kind] = amount; }
    void SetElementsLimit(int limit) { SetLimit(Core::CLoadAccount::eElements, size_t(limit < 0 ? 0 : limit)); }
    void SetTextLimit(size_t bytes) { SetLimit(Core::CLoadAccount::eText, bytes); }
    // The text the last or current parse made so far.
    size_t GetTextMade() const { return account->GetUsed(Core::CLoadAccount::eText); }
    // The account of the current or last parse: everything the parse makes is taken from it,
    // and whatever is made later for what it built (collection items) too. Each parse opens a
    // new account.
    const Core::CLoadAccountPtr& GetAccount() const { return account; }
    // Replays outside a parse (a collection item's body) take from the account of the load that
    // made the collection, not from a new one.
    void UseAccount(const Core::CLoadAccountPtr& loadAccount);
    // Forgets what a replay outside a parse left (definitions, templates, variables, paused
    // instances), so that the next replay through the same parser and handlers starts as in a
    // new parser; the handlers, the account and the root folder and current file stay.
    void ClearReplayState();
    // Takes a formula's weight from the parse's formula budget before it is compiled; false, the
    // parse refused and the reason reported once, when it does not fit.
    bool TakeFormula(const char* formula);
    // A builder refuses the skin for what it loads (an image or a font past its own bound, or
    // past what the account has left): the parse fails, and only the first reason of a parse is
    // reported; a null message reports the kind of the spent account, as any element past it.
    void RefuseLoad(const char* what, const char* message)
    {
        success = false;
        if (message == nullptr)
        {
            ReportOverBudget(what);
        }
        else if (!budgetReported)
        {
            budgetReported = true;
            AddMessage(Core::IMessageLog::eError, message);
        }
    }
    // False, the parse refused and the reason reported once, when the account is spent: for work
    // done at an element's end that takes from it (a collection's items).
    bool CheckAccount(const char* what);

    bool Parse(const char* path);
    const char* GetCurrentFile() const { return currentFile.GetCString(); }
    // The line of the element being read in the current file; 0 outside a file (a replay).
    int GetCurrentLine() const;
    const char* GetRootDirectory() const { return rootDirectory.GetCString(); }

    // Records the elements that follow until the end of the element that called it. The
    // attributes are handed back by StopRecording; the caller keeps them alive meanwhile.
    CTemplateParser* StartRecording(const Containers::IConstNamedAttributes* attributes);
    // The recorded body, owned by the caller; null when nothing was being recorded.
    IParsedTemplate* StopRecording(const Containers::IConstNamedAttributes** attributes);

    // Cached existence test; a path outside the skin's and the data folder reads as missing
    // (and is reported once per parse).
    bool FileExists(const char* path);
    void ClearFileCache();
    CPublicState& GetPublicState() { return publicState; }

    // The file lookups of the element builders. Every path returned is new[] text owned by the
    // caller, joined to the root directory; null when absent, missing where tested, or outside
    // the allowed folders.
    static void JoinStrings(const CNameParts& parts, int first, int last, Core::CCharString& out);
    static void ConcatStrings(const char* a, const char* b, Core::CCharString& out);
    char* GetPartsPath(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts);
    char* FindSuffixedFile(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts);
    char* FindStateFile(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts);
    char* FindStateFile(const Containers::IConstNamedAttributes& attributes, const CNameParts& parts,
                        const CNameParts& suffixes);
    char* GetSuffixedPath(const Containers::IConstNamedAttributes& attributes, const char* name, const char* suffix,
                          const char* insertion);

    // The element pipeline, fed by the reader and by template replays.
    bool StartElement(const char* name, Containers::INamedAttributes& attributes) override;
    bool EndElement(const char* name) override;
    Core::CBudget* GetTextBudget() override { return &account->GetBudget(Core::CLoadAccount::eText); }

private:
    typedef std::unordered_map<const char*, IBeginHandler*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        BeginHandlers;
    typedef std::unordered_map<const char*, IEndHandler*, CoreUtilities::CCharHash, CoreUtilities::CCharEquals>
        EndHandlers;
    struct CLocalVariable
    {
        int depth;
        Core::CCharString name;
    };

    // xercesc::DefaultHandler
    void characters(const XMLCh* const, const XMLSize_t) override {}
    void endElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname) override;
    void resetDocument() override {}
    void setDocumentLocator(const xercesc::Locator* const locator) override;
    void startElement(const XMLCh* const uri, const XMLCh* const localname, const XMLCh* const qname,
                      const xercesc::Attributes& attrs) override;
    void error(const xercesc::SAXParseException& exception) override;
    void fatalError(const xercesc::SAXParseException& exception) override;
    void warning(const xercesc::SAXParseException& exception) override;
    void resetErrors() override {}
    xercesc::InputSource* resolveEntity(const XMLCh* const publicId, const XMLCh* const systemId) override;

    bool DispatchStart(const char* name, Containers::INamedAttributes& attributes);
    bool DispatchEnd(const char* name);
    bool InstantiateTemplate(const char* name, IParsedTemplate& root, Containers::INamedAttributes& attributes);
    void PushInstance(IParsedTemplateInstance* instance);
    // Whether a template or REPEAT body may be replayed now; reports why not.
    bool CanReplay(const char* what);
    // The account is spent: nothing more is dispatched or replayed.
    bool OverBudget() const { return account->IsSpent(); }
    // Reported once per parse, with the kind that ran out.
    void ReportOverBudget(const char* what);
    // The element and its content are skipped, and the parse fails.
    bool RefuseOverBudget(const char* name);
    // The element and its content are skipped.
    bool SkipTooDeep(const char* name);

    void ClearHandlers();
    void RemoveBeginElementHandler(const char* name);
    void RemoveEndElementHandler(const char* name);
    void RegisterReservedElements();
    // Starts a parse's state; failure is why the XML platform could not be had for it, if so.
    void BeginParse(const char* failure);
    bool ParseFile(const char* path);
    void EndParse();
    void PopLocalVariables();
    void AddMessage(int type, const char* text);
    void AddMessage(int type, const Core::CCharString& text) { AddMessage(type, text.GetCString()); }
    void ReportReaderMessage(int type, const char* prefix, const xercesc::SAXParseException& exception);
    // A file's reader ran out of memory; outerReader reads the file that included it, if any.
    void OutOfMemory(const xercesc::SAX2XMLReader* outerReader);
    // Whether the open file is within kMaxFileSize; reports why not.
    bool FitsFileSize(int descriptor, const char* path);
    // Refuses the skin for an attribute longer than kMaxAttributeLength and stops the parse,
    // the files including this one too.
    void RefuseLongAttribute(const char* element, size_t length);
    // Takes bytes the reader has just read of path from the account; past it, refuses the skin
    // and stops the parse as above.
    void ChargeRead(const char* path, size_t bytes);
    // The reader reads a file's first block while it is made, where it cannot be left by an
    // exception without losing memory: that block (at most kPrepaidRead bytes, above the reader's
    // 48 KB, and no more than the file has) is paid before; the amount paid, or kReadRefused, reported, when it does not fit.
    size_t PrepayRead(int descriptor, const char* path);
    static constexpr size_t kPrepaidRead = size_t(64) << 10;
    static constexpr size_t kReadRefused = SIZE_MAX;

    // Confinement.
    enum EFileState
    {
        eMissing,
        eExists,
        eRefused,
        eBadName  // longer than any name the system opens: refused before any look-up
    };
    EFileState LookUpFile(const char* path, bool confine);
    bool IsInsideAllowedFolders(const char* path);
    // Once per path and parse; without a reason, the path leaves the allowed folders.
    void ReportRefused(const char* path, const char* reason = nullptr);
    // A looked-up path the caller may open, or null (deleted) when it leaves the allowed folders
    // or is no name the system could open.
    char* Confined(char* path);

    // The pre-processor's elements.
    bool BeginInclude(const Containers::IConstNamedAttributes& attributes);
    bool BeginIncludeOnce(const Containers::IConstNamedAttributes& attributes);
    bool BeginDefine(const Containers::IConstNamedAttributes& attributes);
    bool EndDefine();
    bool BeginUndefine(const Containers::IConstNamedAttributes& attributes);
    bool EndUndefine();
    bool BeginTemplateDefinition(const Containers::IConstNamedAttributes& attributes);
    bool EndTemplateDefinition();
    bool BeginVariable(const Containers::IConstNamedAttributes& attributes);
    bool BeginLocalVariable(const Containers::IConstNamedAttributes& attributes);
    bool BeginRepeat(const Containers::IConstNamedAttributes& attributes);
    bool EndRepeat();
    bool BeginScript(const Containers::IConstNamedAttributes& attributes);
    bool ReadRepeatInteger(const Containers::IConstNamedAttributes& attributes, const char* name, int& value);
    // One replay of the REPEAT body with the index; false when the replays must stop.
    bool ReplayRepeat(IParsedTemplate& body, const char* indexName, const char* index);

    // File cache: path -> exists.
    std::unordered_map<const char*, bool, CoreUtilities::CCharHash, CoreUtilities::CCharEquals> fileCache;
    BeginHandlers beginHandlers;
    EndHandlers endHandlers;
    Core::IMessageLog* log;
    bool success = true;
    Core::CCharString elementName;
    bool rootSeen = false;
    CDefineParser defineParser;
    CTemplateParser templateParser;
    CTemplateParser repeatParser;
    int repeatCount = 0;
    int repeatStart = 0;
    Core::CCharString repeatIndexList;
    Core::CCharString repeatIndexName;
    bool recordingRepeat = false;
    std::unique_ptr<CTemplateParser> contentRecorder;
    const Containers::IConstNamedAttributes* recordedAttributes = nullptr;
    int recordingDepth = 0;
    bool inDefine = false;
    bool inUndefine = false;
    bool inTemplate = false;
    int definitionsDepth = 0;  // depth of the open DEFINE or UNDEFINE element
    xercesc::SAX2XMLReader* reader = nullptr;
    const xercesc::Locator* locator = nullptr;
    Containers::CNamedAttributes variables;
    Core::CCharString rootElementName;
    Core::CCharString currentFile;
    Core::CCharString rootDirectory;
    std::set<Core::CCharString> includedOnce;
    std::vector<std::unique_ptr<IParsedTemplateInstance>> instanceStack;
    // For each paused instantiation, how deep its replay was inside a skipped element when it
    // paused: the template element's own end then resumes it from inside the skip.
    std::vector<int> instanceSkippedDepths;
    std::vector<CLocalVariable> localVariables;
    int depth = 0;
    CPublicState publicState;

    // Bounds and confinement.
    Core::CCharString dataFolder;
    std::vector<std::string> filesBeingRead;  // resolved paths, outermost first
    std::vector<Core::CCharString> definitionChain;
    int templateNesting = 0;
    size_t limits[Core::CLoadAccount::eKindCount];
    Core::CLoadAccountPtr account;
    bool budgetReported = false;
    bool depthLimitReported = false;
    // Elements open inside an element that is skipped, itself included; 0 when none is.
    int skippedDepth = 0;
    std::string allowedFoldersKey;  // root directory and data folder the resolved ones belong to
    std::vector<std::string> allowedFolders;
    std::unordered_map<std::string, bool> confinementCache;
    // The folders of the names looked up in this load, resolved (see ResolvePath).
    std::unordered_map<std::string, std::string> resolvedFolders;
    std::set<std::string> reportedRefusals;
};

}  // namespace SkinEngine
}  // namespace Quarn
