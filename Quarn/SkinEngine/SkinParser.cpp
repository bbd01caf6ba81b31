/*
 * Reads a skin's XML files with Xerces' SAX2 reader, pre-processes them and passes the remaining
 * elements to begin and end handlers registered by element name. Parse opens a fresh load account
 * in BeginParse, sets the root folder and calls ParseFile. ParseFile checks, confines and opens
 * each file, then makes one reader per file, nested for INCLUDE. The reader's callbacks go through
 * StartElement and EndElement, where definitions, templates, REPEAT bodies, variables and the
 * element and text budgets apply before any handler runs. State shared across nested files (depth,
 * skip depth, paused template instances, the account) is cleared by EndParse however the parse
 * ends, and CParseStopped unwinds every nested reader at once.
 */
#include "Quarn/SkinEngine/SkinParser.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <sys/stat.h>
#include <unistd.h>

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "Platform/Files/RegularFile.h"
#include "Quarn/Core/CharStringTokenizer.h"
#include "Quarn/Core/FilePath.h"
#include "Quarn/CoreUtilities/StringUtilities.h"
#include "Quarn/Serialization/DataStream.h"
#include "Quarn/SkinEngine/Formula/FormulaCompiler.h"
#include "Quarn/SkinEngine/Formula/FormulaSyntaxTree.h"
#include "Quarn/SkinEngine/XMLNamedAttributes.h"
#include "Quarn/SkinEngine/XercesPlatform.h"

namespace Quarn {
namespace SkinEngine {

using Containers::CNamedAttributes;
using Containers::IConstNamedAttributes;
using Containers::INamedAttributes;
using Core::CCharString;
using Core::IMessageLog;

namespace {

// A parser member that takes an element's attributes and returns its success;
// RegisterReservedElements wraps each pre-processor begin method in one.
typedef Core::TArgReturnCommand<CSkinParser, bool, const IConstNamedAttributes&> CBeginCommand;
// The end-element form, with no arguments, used for the reserved elements that need an end.
typedef Core::TReturnCommand<CSkinParser, bool> CEndCommand;

// Entities a skin names are resolved against nothing: whatever they say, they read as empty.
const XMLByte kEmpty[] = {0};

// Thrown from a reader's callback to end the whole parse, through the readers of the files
// including the current one; the reason is reported before.
struct CParseStopped
{};

// When getcwd fails, for instance on a folder longer than the buffer, relative names are anchored
// at "/" rather than failing.
std::string CurrentFolder()
{
    // PATH_MAX bounds what getcwd may write; a longer folder makes it fail and take the fallback
    // below.
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) != nullptr ? std::string(buffer) : std::string("/");
}

// The absolute, physical form of path: the longest leading part that exists is resolved by the
// system (symbolic links and ".." as the kernel sees them); the rest, which does not exist, is
// taken lexically.
std::string ResolvePath(const char* path)
{
    // A relative or null path is joined to the current folder, so every later step sees a leading
    // slash: "skins/a.xml" run in /home/u gives "/home/u/skins/a.xml".
    std::string absolute = (path != nullptr && path[0] == '/') ? std::string(path)
                                                                : CurrentFolder() + "/" + (path != nullptr ? path : "");
    // Where each leading part ends. A part the system resolves lies inside every longer part it
    // resolves, so the longest one is found by halving: a few look-ups however deep the name.
    std::vector<size_t> ends;
    // Records the position of each slash after the first character: for "/a/b/c" it gives 2 and 4,
    // and the size 6 is added next, so the parts are "/a", "/a/b" and "/a/b/c".
    for (size_t slash = absolute.find('/', 1); slash != std::string::npos; slash = absolute.find('/', slash + 1))
        ends.push_back(slash);
    ends.push_back(absolute.size());
    // Starts as "/": when no leading part resolves, the unresolved rest is appended to the root.
    char buffer[PATH_MAX];
    std::strcpy(buffer, "/");
    // For "/a/b/c" where "/a/b" exists but "c" does not: middle 1 resolves, so low becomes 2;
    // middle 2 fails, so high becomes 2; the loop ends with buffer holding the resolved "/a/b".
    size_t low = 0, high = ends.size();  // parts [0, low) resolve, parts [high, size) do not
    while (low < high)
    {
        const size_t middle = low + (high - low) / 2;
        char found[PATH_MAX];
        // The buffer keeps the resolution of the longest part that succeeded so far; a later
        // success is always a longer part.
        if (realpath(absolute.substr(0, ends[middle]).c_str(), found) != nullptr)
        {
            std::strcpy(buffer, found);
            low = middle + 1;
        }
        else
        {
            high = middle;
        }
    }
    std::vector<std::string> rest;
    // Collects the parts from index low onwards, last first; a part starts just after the slash
    // ending the part before it, and the first part starts after the leading slash. In the
    // example, index 2 starts at 5 and gives "c".
    for (size_t part = ends.size(); part > low; --part)
    {
        const size_t start = part >= 2 ? ends[part - 2] + 1 : 1;
        rest.push_back(absolute.substr(start, ends[part - 1] - start));
    }
    std::string resolved(buffer);
    // Walked in reverse so the parts are applied in path order.
    for (auto component = rest.rbegin(); component != rest.rend(); ++component)
    {
        // Empty parts, from doubled or trailing slashes, and "." add nothing.
        if (component->empty() || *component == ".")
            continue;
        if (*component == "..")
        {
            // ".." drops the last component lexically; from "/x" or "/" it stays at "/".
            const size_t slash = resolved.find_last_of('/');
            resolved = slash == 0 || slash == std::string::npos ? std::string("/") : resolved.substr(0, slash);
            continue;
        }
        // Avoids a doubled slash when the resolved prefix is "/".
        if (resolved.empty() || resolved.back() != '/')
            resolved += '/';
        resolved += *component;
    }
    return resolved;
}

// ResolvePath for the many names a load looks up in a few folders: each folder is resolved once
// (in folders) and a name in it that is no symbolic link is the resolved folder and the name.
// Whatever else lstat finds, a missing name included, resolves as the whole look-up would; only a
// link needs it.
std::string ResolvePathInFolder(const char* path, std::unordered_map<std::string, std::string>& folders)
{
    // Anchored as ResolvePath anchors it, so the folder and name below are cut from an absolute
    // path.
    const std::string absolute = (path != nullptr && path[0] == '/') ? std::string(path)
                                                                      : CurrentFolder() + "/" + (path != nullptr ? path : "");
    const size_t slash = absolute.find_last_of('/');
    const std::string name = absolute.substr(slash + 1);
    // A name of "", "." or ".." cannot simply be appended to its folder, so these take the full
    // resolution.
    if (name.empty() || name == "." || name == "..")
        return ResolvePath(absolute.c_str());
    // The folder of "/f" is "/" itself, since the only slash is at position 0.
    const std::string folder = slash == 0 ? std::string("/") : absolute.substr(0, slash);
    auto found = folders.find(folder);
    // Each folder is resolved once and reused from the map; EndParse and IsInsideAllowedFolders
    // empty it.
    if (found == folders.end())
        found = folders.emplace(folder, ResolvePath(folder.c_str())).first;
    struct stat status = {};
    // lstat does not follow a final symbolic link, so it finds one; a link may point anywhere and
    // is resolved fully.
    if (lstat(absolute.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        return ResolvePath(absolute.c_str());
    const std::string& resolved = found->second;
    // A folder resolving to "/" would otherwise give "//name".
    return (resolved == "/" ? std::string() : resolved) + "/" + name;
}

// True when path equals folder or continues it after a slash: "/skins/x" is below "/skins",
// "/skins2/x" is not. The root folder holds every path.
bool IsBelow(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return true;
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

// "file does not exist" and its kin: the path, a colon, the reason. A name too long for the
// system is shown by its start only: it can be as long as the skin.
CCharString PathMessage(const char* path, const char* reason)
{
    // How many leading characters of an over-long name the message keeps.
    const size_t shown = 200;
    CCharString message;
    // CheckFileName's result is compared with the kFileNameTooLong reason it can return.
    if (Platform::CheckFileName(path) == Platform::kFileNameTooLong)
    {
        message.Append(path, int(shown));
        message.Append("...");
    }
    else
    {
        // Names of acceptable length are shown whole.
        message = path;
    }
    message.Append(reason);
    return message;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public state

bool CSkinParser::CPublicState::Serialize(Serialization::IWriteDataStream& stream) const
{
    // Both strings are written even when the first write fails; the result is true only if both
    // succeeded. The keys are the ones DeSerialize reads back.
    const bool rootOk = stream.WriteString("rootFilePath", parser->rootDirectory.GetCString());
    const bool fileOk = stream.WriteString("currentFile", parser->currentFile.GetCString());
    return rootOk && fileOk;
}

bool CSkinParser::CPublicState::DeSerialize(const Serialization::IReadDataStream& stream)
{
    // Each read's text is handed to Attach on success; a failed read attaches null instead of a
    // stale pointer.
    char* text = nullptr;
    const bool rootOk = stream.ReadString("rootFilePath", text);
    parser->rootDirectory.Attach(rootOk ? text : nullptr);
    // Reset before the second read so a failed read cannot hand the string already attached to
    // rootDirectory over a second time.
    text = nullptr;
    const bool fileOk = stream.ReadString("currentFile", text);
    parser->currentFile.Attach(fileOk ? text : nullptr);
    return rootOk && fileOk;
}

// ---------------------------------------------------------------------------------------------
// Construction and handlers

CSkinParser::CSkinParser(Core::IMessageLog* log)
    : log(log),
      defineParser(log),
      templateParser("TEMPLATE", "TEMPLATE_INNER_CONTENT", log),
      repeatParser("REPEAT", nullptr, log),
      publicState(this), account(std::make_shared<Core::CLoadAccount>())
{
    // The default limit of each kind is kept here; BeginParse copies these into every fresh
    // account.
    for (int kind = 0; kind < Core::CLoadAccount::eKindCount; ++kind)
        limits[kind] = Core::CLoadAccount::kDefaultLimits[kind];
    // Not a load's account until a parse opens one: no load's time runs meanwhile.
    account->StopClock();
    // Reset files the reserved elements' handlers, and each filing allocates; any allocation may
    // throw.
    try
    {
        Reset();
    }
    catch (...)
    {
        // No destructor runs for a parser that could not be made: the handlers filed so far go
        // with it.
        ClearHandlers();
        // The handlers filed before the failure are freed by ClearHandlers, then the exception
        // continues to the creator.
        throw;
    }
}

// A null account is ignored and the current one kept. BeginParse replaces the account with a fresh
// one at the start of each Parse, so a lent account counts work done outside a parse.
void CSkinParser::UseAccount(const Core::CLoadAccountPtr& loadAccount)
{
    if (loadAccount != nullptr)
        account = loadAccount;
}

// EndParse empties rootDirectory along with the rest; it is put back so lookups made afterwards
// still resolve against the skin's folder, and success starts over as true.
void CSkinParser::ClearReplayState()
{
    const CCharString root(rootDirectory);
    EndParse();
    rootDirectory = root;
    success = true;
}

// File caches and handlers own their key strings and are freed first; instances and the recorder
// go last.
CSkinParser::~CSkinParser()
{
    ClearFileCache();
    ClearHandlers();
    instanceStack.clear();
    instanceSkippedDepths.clear();
    contentRecorder.reset();
}

// A handler is always taken over: with no name to file it under, it is deleted and false returned.
bool CSkinParser::AddBeginElementHandler(const char* name, IBeginHandler* command)
{
    if (name == nullptr)
    {
        delete command;
        return false;
    }
    // Held until filed: a copy or an entry that memory cannot give frees both.
    std::unique_ptr<IBeginHandler> owned(command);
    // A handler already filed under the name is replaced: the old handler and its key are freed.
    RemoveBeginElementHandler(name);
    // The key copy and the handler are released from their guards only once the map holds them, so
    // a failed emplace frees both. The map then owns both, freed in the remove methods and
    // ClearHandlers.
    std::unique_ptr<char[]> key(CoreUtilities::CopyText(name));
    beginHandlers.emplace(key.get(), owned.get());
    key.release();
    owned.release();
    return true;
}

bool CSkinParser::AddEndElementHandler(const char* name, IEndHandler* command)
{
    if (name == nullptr)
    {
        delete command;
        return false;
    }
    // Held until filed: a copy or an entry that memory cannot give frees both.
    std::unique_ptr<IEndHandler> owned(command);
    RemoveEndElementHandler(name);
    std::unique_ptr<char[]> key(CoreUtilities::CopyText(name));
    endHandlers.emplace(key.get(), owned.get());
    key.release();
    owned.release();
    return true;
}

void CSkinParser::RemoveBeginElementHandler(const char* name)
{
    const auto found = beginHandlers.find(name);
    if (found == beginHandlers.end())
        return;
    // The key is kept before the erase and freed only after it: the map's entry must not point at
    // freed text while the map works on it.
    const char* key = found->first;
    delete found->second;
    beginHandlers.erase(found);
    delete[] key;
}

// Same as RemoveBeginElementHandler, for the end handlers.
void CSkinParser::RemoveEndElementHandler(const char* name)
{
    const auto found = endHandlers.find(name);
    if (found == endHandlers.end())
        return;
    const char* key = found->first;
    delete found->second;
    endHandlers.erase(found);
    delete[] key;
}

// Every entry's handler and its copied key are freed before the maps are emptied.
void CSkinParser::ClearHandlers()
{
    for (auto& entry : beginHandlers)
    {
        delete entry.second;
        delete[] entry.first;
    }
    beginHandlers.clear();
    for (auto& entry : endHandlers)
    {
        delete entry.second;
        delete[] entry.first;
    }
    endHandlers.clear();
}

// Leaves only the reserved elements: handlers added by callers are dropped.
void CSkinParser::Reset()
{
    ClearHandlers();
    RegisterReservedElements();
}

// Any name filed here, or later by a caller, cannot be redefined inside DEFINE: DispatchStart
// checks the begin handlers.
void CSkinParser::RegisterReservedElements()
{
    AddBeginElementHandler("INCLUDE", new CBeginCommand(this, &CSkinParser::BeginInclude));
    AddBeginElementHandler("INCLUDE_ONCE", new CBeginCommand(this, &CSkinParser::BeginIncludeOnce));
    AddBeginElementHandler("DEFINE", new CBeginCommand(this, &CSkinParser::BeginDefine));
    AddEndElementHandler("DEFINE", new CEndCommand(this, &CSkinParser::EndDefine));
    AddBeginElementHandler("UNDEFINE", new CBeginCommand(this, &CSkinParser::BeginUndefine));
    AddEndElementHandler("UNDEFINE", new CEndCommand(this, &CSkinParser::EndUndefine));
    AddBeginElementHandler("TEMPLATE", new CBeginCommand(this, &CSkinParser::BeginTemplateDefinition));
    AddEndElementHandler("TEMPLATE", new CEndCommand(this, &CSkinParser::EndTemplateDefinition));
    AddBeginElementHandler("VARIABLE", new CBeginCommand(this, &CSkinParser::BeginVariable));
    AddBeginElementHandler("LOCAL_VARIABLE", new CBeginCommand(this, &CSkinParser::BeginLocalVariable));
    AddBeginElementHandler("REPEAT", new CBeginCommand(this, &CSkinParser::BeginRepeat));
    AddEndElementHandler("REPEAT", new CEndCommand(this, &CSkinParser::EndRepeat));
    AddBeginElementHandler("SCRIPT", new CBeginCommand(this, &CSkinParser::BeginScript));
}

void CSkinParser::SetRootElement(const char* name)
{
    rootElementName = name;
}

void CSkinParser::SetVariable(const char* name, const char* value)
{
    variables.SetValue(name, value);
}

void CSkinParser::SetDataFolder(const char* folder)
{
    dataFolder = folder;
}

void CSkinParser::AddMessage(int type, const char* text)
{
    log->AddMessage(type, text, 0);
}

int CSkinParser::GetCurrentLine() const
{
    // Zero when no reader is active, since the locator comes only from a running reader.
    return locator != nullptr ? int(locator->getLineNumber()) : 0;
}

// ---------------------------------------------------------------------------------------------
// Parsing

bool CSkinParser::Parse(const char* path)
{
    // Given back however the parse ends: memory may run out anywhere in it.
    const char* failure = nullptr;
    // Acquires the Xerces platform for this parse; failure receives a reason when it cannot, which
    // BeginParse logs.
    const CXercesPlatformUse platform(&failure);
    BeginParse(failure);
    // However the parse ends (memory running out leaves it as an exception), what it set up goes,
    // before the platform is let go: the next parse starts as clean as the first.
    struct CParseEnd
    {
        CSkinParser& parser;
        ~CParseEnd() { parser.EndParse(); }
    } end{*this};
    bool result = false;
    if (platform.IsAcquired())
    {
        // The root file's folder becomes rootDirectory: INCLUDE and other relative paths, and the
        // confinement, start from it.
        Core::CFilePath normalized(path);
        normalized.Normalize();
        rootDirectory.Attach(normalized.GetFolder());
        // filesBeingRead is empty here, so the root file is looked up unconfined.
        result = ParseFile(path);
    }
    // The parse's time ends with it; a load that goes on past the parse (a skin's first frame)
    // starts the clock again. The last stretch of the parse may have passed the time after the
    // account was last asked.
    account->StopClock();
    // A parse whose time ran past its limit fails even when every file read well.
    if (account->GetSpentKind() == Core::CLoadAccount::eLoadTime)
    {
        // Named after the root element when one is set, otherwise "parse".
        ReportOverBudget(rootElementName.IsEmpty() ? "parse" : rootElementName.GetCString());
        success = false;
        result = false;
    }
    return result;
}

void CSkinParser::BeginParse(const char* failure)
{
    // Made first: nothing is held yet if memory runs out for it.
    Core::CLoadAccountPtr fresh = std::make_shared<Core::CLoadAccount>();
    // Each kind's limit comes from limits, which the constructor set to the defaults.
    for (int kind = 0; kind < Core::CLoadAccount::eKindCount; ++kind)
        fresh->SetLimit(Core::CLoadAccount::EKind(kind), limits[kind]);
    // Numbers are read in the classic locale wherever they are read (attribute readers, formulas,
    // variable values), so the process's locale is left alone: other plug-ins' threads use it.
    if (failure != nullptr)
        AddMessage(IMessageLog::eError, failure);
    repeatParser.Clear();
    repeatCount = 0;
    repeatStart = 0;
    repeatIndexName.Empty();
    repeatIndexList.Empty();
    recordingRepeat = false;
    includedOnce.clear();
    rootSeen = false;
    inDefine = false;
    inUndefine = false;
    inTemplate = false;
    depth = 0;
    success = true;
    templateNesting = 0;
    // Swapped in last, after the cheap resets, so the new account counts the whole parse.
    account = std::move(fresh);
    budgetReported = false;
    depthLimitReported = false;
    skippedDepth = 0;
    // Each refused path is reported again in a new parse.
    reportedRefusals.clear();
}

void CSkinParser::EndParse()
{
    // Paused instantiations replay templates that are about to go.
    instanceStack.clear();
    // Kept beside instanceStack, one entry for each entry there.
    instanceSkippedDepths.clear();
    contentRecorder.reset();
    recordedAttributes = nullptr;
    recordingDepth = 0;
    defineParser.Clear();
    templateParser.Clear();
    repeatParser.Clear();
    repeatCount = 0;
    repeatStart = 0;
    repeatIndexName.Empty();
    repeatIndexList.Empty();
    recordingRepeat = false;
    // The variables set through SetVariable go too; a caller sets them again before each parse.
    variables.Clear();
    localVariables.clear();
    includedOnce.clear();
    rootSeen = false;
    inDefine = false;
    inUndefine = false;
    inTemplate = false;
    rootDirectory.Empty();
    depth = 0;
    skippedDepth = 0;
    definitionChain.clear();
    // Empty again so the next root file is unconfined.
    filesBeingRead.clear();
    // A folder is taken as resolved for one load at most: a link changed since leads elsewhere.
    resolvedFolders.clear();
}

bool CSkinParser::ParseFile(const char* path)
{
    // A null path is read as empty, which LookUpFile reports as missing.
    if (path == nullptr)
        path = "";
    // The including file's name and locator are restored on every exit, so messages after an
    // include name the right file and line.
    const CCharString savedFile(currentFile);
    const xercesc::Locator* const savedLocator = locator;
    Core::CFilePath normalized(path);
    normalized.Normalize();
    currentFile = normalized.GetCString();

    bool result = false;
    // The root file is the user's choice; it defines the folder the rest must stay in.
    const EFileState state = LookUpFile(path, !filesBeingRead.empty());
    // The resolved name detects a file that includes itself directly or through others: a.xml
    // including b.xml including a.xml finds a.xml's name already open.
    const std::string resolved = state == eExists ? ResolvePath(path) : std::string();
    bool alreadyOpen = false;
    for (const std::string& open : filesBeingRead)
        alreadyOpen = alreadyOpen || open == resolved;
    // The reader gets the descriptor checked here, never the name: a FIFO or a device the
    // name points at, or is swapped for, cannot keep it waiting.
    int descriptor = -1;
    size_t prepaid = 0;
    const char* unreadable = nullptr;
    if (state == eRefused)
        ReportRefused(path);
    else if (state == eBadName)
        ReportRefused(path, Platform::CheckFileName(path));
    else if (state == eMissing)
        AddMessage(IMessageLog::eError, PathMessage(path, ": file does not exist"));
    else if (alreadyOpen)
        AddMessage(IMessageLog::eError, PathMessage(path, ": recursive inclusion, the file is already being read"));
    else if (int(filesBeingRead.size()) >= kMaxIncludeDepth)
        AddMessage(IMessageLog::eError, PathMessage(path, ": includes nested more than 64 files deep"));
    else if ((descriptor = Platform::OpenRegularFile(path, &unreadable)) < 0)
        AddMessage(IMessageLog::eError, unreadable == Platform::kFileMissing
                                            ? PathMessage(path, ": file does not exist")
                                            : PathMessage(path, (std::string(": refused, ") + unreadable).c_str()));
    else if (!FitsFileSize(descriptor, path))
    {
        close(descriptor);
        descriptor = -1;
    }
    else if ((prepaid = PrepayRead(descriptor, path)) == kReadRefused)
    {
        close(descriptor);
        descriptor = -1;
        currentFile = savedFile;
        locator = savedLocator;
        success = false;
        // The files including this one are not read further either.
        if (reader != nullptr)
            throw CParseStopped();
        return false;
    }
    else
    {
        // Pushed before parsing so included files see it; popped on every exit below.
        filesBeingRead.push_back(resolved);
        // The including file's reader, if any, is put back once this file is done.
        xercesc::SAX2XMLReader* const savedReader = reader;
        std::unique_ptr<xercesc::SAX2XMLReader> newReader;
        try
        {
            newReader.reset(xercesc::XMLReaderFactory::createXMLReader(xercesc::XMLPlatformUtils::fgMemoryManager));
            reader = newReader.get();
            // No validation, no external DTD, no external entity (they read as empty, with an
            // error), and a bound on entity expansions: skins need none beyond the predefined
            // ones, which do not count, and each costs more the longer the expanded text grows.
            reader->setFeature(xercesc::XMLUni::fgSAX2CoreValidation, false);
            // Skins use no namespaces, and the reader resolves an element's prefix by walking
            // every element open around it: deeply nested elements would cost their square
            // before the parser could refuse them. Names are taken as written.
            reader->setFeature(xercesc::XMLUni::fgSAX2CoreNameSpaces, false);
            reader->setFeature(xercesc::XMLUni::fgXercesLoadExternalDTD, false);
            reader->setFeature(xercesc::XMLUni::fgXercesDisableDefaultEntityResolution, true);
            // Lives on the stack through reader->parse, which uses it for this file only.
            xercesc::SecurityManager securityManager;
            securityManager.setEntityExpansionLimit(1000);
            reader->setProperty(xercesc::XMLUni::fgXercesSecurityManager, &securityManager);
            // The parser is its own content, error and entity handler, so every callback below
            // runs against this one shared state.
            reader->setContentHandler(this);
            reader->setErrorHandler(this);
            reader->setEntityResolver(this);
            // The path as the reader names the source in its messages, taken as UTF-8.
            const xercesc::TranscodeFromStr systemId(reinterpret_cast<const XMLByte*>(path), std::strlen(path),
                                                     "UTF-8");
            // Each read is paid as it is made: a file included many times is read, and parsed,
            // as many times, and costs that. The first block was paid before the reader was made.
            const std::string reading(path);
            // The source takes the descriptor and a size cap. The callback charges only bytes
            // beyond the prepaid block: with 100 prepaid and reads of 60 and 70, the first is
            // covered leaving 40, the second charges 30.
            CDescriptorInputSource source(descriptor, systemId.str(), kMaxFileSize,
                                          [this, reading, prepaid](size_t bytes) mutable {
                                              const size_t covered = bytes < prepaid ? bytes : prepaid;
                                              prepaid -= covered;
                                              if (bytes > covered)
                                                  ChargeRead(reading.c_str(), bytes - covered);
                                          });
            // The source owns the descriptor now; keeping it here would close it twice below.
            descriptor = -1;
            reader->parse(source);
            // success carries errors from this file and earlier ones, so any earlier failure makes
            // this result false too.
            result = success;
        }
        catch (const xercesc::OutOfMemoryException&)
        {
            // In an included file this rethrows as bad_alloc, caught again by the including file's
            // handler; only the outermost reports it.
            OutOfMemory(savedReader);
        }
        catch (const std::bad_alloc&)
        {
            OutOfMemory(savedReader);
        }
        catch (const CParseStopped&)
        {
            // An included file restores the outer state and passes the stop on; the outermost
            // swallows it and returns false.
            if (savedReader != nullptr)
            {
                newReader.reset();
                reader = savedReader;
                filesBeingRead.pop_back();
                currentFile = savedFile;
                locator = savedLocator;
                success = false;
                throw;
            }
        }
        catch (const xercesc::XMLException&)
        {
            // Reader errors other than those reported through the error callbacks.
            AddMessage(IMessageLog::eError, "Internal error");
        }
        catch (...)
        {
            AddMessage(IMessageLog::eError, "Internal error");
        }
        // Still ours when the reader could not be set up.
        if (descriptor >= 0)
            close(descriptor);
        // Released before the outer reader is put back.
        newReader.reset();
        reader = savedReader;
        filesBeingRead.pop_back();
    }
    // A failed file fails the whole parse.
    if (!result)
        success = false;
    currentFile = savedFile;
    locator = savedLocator;
    return result;
}

bool CSkinParser::FitsFileSize(int descriptor, const char* path)
{
    struct stat status = {};
    // A descriptor that cannot be examined is refused as unreadable.
    if (fstat(descriptor, &status) != 0)
    {
        const std::string reason = std::string(": refused, ") + Platform::kFileUnreadable;
        AddMessage(IMessageLog::eError, PathMessage(path, reason.c_str()));
        return false;
    }
    // st_size is signed, so the cap is compared as off_t.
    if (status.st_size <= off_t(kMaxFileSize))
        return true;
    const std::string reason = ": refused, the file has " + std::to_string(status.st_size) + " bytes, more than the " +
                               std::to_string(kMaxFileSize) + " a skin or model file may have";
    AddMessage(IMessageLog::eError, PathMessage(path, reason.c_str()));
    return false;
}

// Never returns: it throws CParseStopped, ending every reader of the parse.
void CSkinParser::RefuseLongAttribute(const char* element, size_t length)
{
    CCharString message;
    message.Format("line %d: %s: an attribute of %zu characters, more than the %zu an attribute may have; the skin "
                   "is refused",
                   GetCurrentLine(), element, length, kMaxAttributeLength);
    AddMessage(IMessageLog::eError, message);
    success = false;
    // The parse ends at the first attribute too long.
    throw CParseStopped();
}

size_t CSkinParser::PrepayRead(int descriptor, const char* path)
{
    struct stat status = {};
    // A size fstat cannot give, or an empty file, prepays nothing.
    const size_t size = fstat(descriptor, &status) == 0 && status.st_size > 0 ? size_t(status.st_size) : 0;
    // The smaller of the file's size and one prepaid block is charged up front.
    const size_t first = size < kPrepaidRead ? size : kPrepaidRead;
    if (account->Take(Core::CLoadAccount::eBytesRead, first))
        return first;
    ReportOverBudget(path);
    // A value no real prepayment takes, telling ParseFile the charge was refused.
    return kReadRefused;
}

void CSkinParser::ChargeRead(const char* path, size_t bytes)
{
    if (account->Take(Core::CLoadAccount::eBytesRead, bytes))
        return;
    ReportOverBudget(path);
    success = false;
    // Thrown from inside the reader's read, so the parse ends mid-file.
    throw CParseStopped();
}

void CSkinParser::OutOfMemory(const xercesc::SAX2XMLReader* outerReader)
{
    // The whole parse ends: the elements left open would reach their handlers unbalanced, and
    // the rest would most likely fail the same way. The outermost file reports it.
    if (outerReader != nullptr)
        throw std::bad_alloc();
    AddMessage(IMessageLog::eError, "Out of memory");
}

// ---------------------------------------------------------------------------------------------
// Reader callbacks

void CSkinParser::startElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname,
                               const xercesc::Attributes& attrs)
{
    // Transcoded into the shared elementName field.
    CXercesPlatform::Transcode(qname, elementName);
    // Measured before anything copies them.
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i)
    {
        const XMLSize_t length = xercesc::XMLString::stringLen(attrs.getValue(i));
        if (length > kMaxAttributeLength)
            RefuseLongAttribute(elementName.GetCString(), size_t(length));
    }
    CXMLNamedAttributes attributes;
    for (XMLSize_t i = 0; i < attrs.getLength(); ++i)
        attributes.AddXMLAttribute(attrs.getQName(i), attrs.getValue(i));
    // A copy: replays triggered from here change the name field.
    const CCharString name(elementName);
    // The copied name, so replays set off by this element cannot change it underfoot.
    StartElement(name.GetCString(), attributes);
}

void CSkinParser::endElement(const XMLCh* const, const XMLCh* const, const XMLCh* const qname)
{
    CCharString name;
    // The end's name is transcoded into a local, not the shared field.
    CXercesPlatform::Transcode(qname, name);
    EndElement(name.GetCString());
}

void CSkinParser::setDocumentLocator(const xercesc::Locator* const newLocator)
{
    locator = newLocator;
}

void CSkinParser::ReportReaderMessage(int type, const char* prefix, const xercesc::SAXParseException& exception)
{
    CCharString text;
    CXercesPlatform::Transcode(exception.getMessage(), text);
    Core::CFilePath file(currentFile.GetCString());
    file.MakeRelative(rootDirectory.GetCString());
    CCharString message;
    message.Format(prefix, int(exception.getLineNumber()));
    message.Append(text);
    message.Append(" (");
    message.Append(file.GetCString());
    message.Append(")");
    AddMessage(type, message);
}

void CSkinParser::error(const xercesc::SAXParseException& exception)
{
    // Reader errors fail the parse but let the reader go on.
    success = false;
    ReportReaderMessage(IMessageLog::eError, "line %d: ", exception);
}

void CSkinParser::fatalError(const xercesc::SAXParseException& exception)
{
    // The reader itself stops after a fatal error; success is marked failed as for any error.
    success = false;
    ReportReaderMessage(IMessageLog::eError, "Fatal error line %d: ", exception);
}

void CSkinParser::warning(const xercesc::SAXParseException& exception)
{
    // Warnings are logged without failing the parse.
    ReportReaderMessage(IMessageLog::eWarning, "%d: ", exception);
}

// Each external entity is reported as an error and replaced by an empty in-memory source; Xerces
// adopts the returned source and frees it.
xercesc::InputSource* CSkinParser::resolveEntity(const XMLCh* const, const XMLCh* const systemId)
{
    CCharString name;
    CXercesPlatform::Transcode(systemId, name);
    CCharString message;
    message.Format("line %d: ", GetCurrentLine());
    message.Append("'");
    message.Append(name);
    message.Append("': external entities are not read (");
    Core::CFilePath file(currentFile.GetCString());
    file.MakeRelative(rootDirectory.GetCString());
    message.Append(file.GetCString());
    message.Append(")");
    AddMessage(IMessageLog::eError, message);
    success = false;
    // kEmpty is passed with length 0, so the entity reads as nothing at all.
    return new xercesc::MemBufInputSource(kEmpty, 0, "empty", false);
}

// ---------------------------------------------------------------------------------------------
// The element pipeline

bool CSkinParser::StartElement(const char* name, INamedAttributes& attributes)
{
    // A null name is read as empty.
    if (name == nullptr)
        name = "";
    // Inside a skipped subtree each start deepens the skip so the matching ends bring it back to
    // zero.
    if (skippedDepth > 0)
    {
        ++skippedDepth;
        return true;
    }
    // Every element costs one from the element budget, replayed elements included, before any
    // other work.
    if (!account->Take(Core::CLoadAccount::eElements, 1) || OverBudget())
        return RefuseOverBudget(name);
    // DispatchStart's order matters: REPEAT recording, DEFINE, TEMPLATE recording, UNDEFINE, the
    // root check, definitions, variables, templates, content recording, the depth limit, then the
    // handler.
    const bool result = DispatchStart(name, attributes);
    success = success && result;
    return result;
}

bool CSkinParser::DispatchStart(const char* name, INamedAttributes& attributes)
{
    if (recordingRepeat)
    {
        // Recorded raw: variables are substituted when the body is replayed with its index.
        repeatParser.RecordElement(name, attributes);
        return true;
    }
    if (inDefine)
    {
        // Children of DEFINE have their variables substituted when recorded, so a definition keeps
        // the values of that moment.
        CNamedAttributes::SubstituteVariablesIn(variables, attributes, '$', GetTextBudget());
        if (OverBudget())
            return RefuseOverBudget(name);
        // Counted so the ends of definition children are recognized against definitionsDepth.
        ++depth;
        // A name with any begin handler, reserved or added by a caller, cannot be defined.
        if (beginHandlers.find(name) != beginHandlers.end())
        {
            AddMessage(IMessageLog::eError,
                       PathMessage(name, ": you cannot redefine reserved elements. Please choose another name for "
                                         "your definition"));
            return false;
        }
        defineParser.Record(name, attributes);
        return true;
    }
    if (inTemplate)
    {
        // Template bodies are recorded verbatim and substituted when instantiated.
        templateParser.RecordElement(name, attributes);
        return true;
    }
    if (inUndefine)
    {
        ++depth;
        defineParser.Undefine(name);
        return true;
    }
    // Only when a root name is set: the first element must carry it and no later element may.
    if (!rootElementName.IsEmpty())
    {
        if (!rootSeen)
        {
            rootSeen = true;
            if (rootElementName != name)
            {
                CCharString message("Invalid file: root element must be '");
                message.Append(rootElementName);
                message.Append("'");
                AddMessage(IMessageLog::eError, message);
                return false;
            }
        }
        else if (rootElementName == name)
        {
            CCharString message("Invalid file: '");
            message.Append(rootElementName);
            message.Append("' is reserved for root element");
            AddMessage(IMessageLog::eError, message);
            return false;
        }
    }
    // A defined element becomes its base type, with the definition applied to its attributes.
    if (const char* expanded = defineParser.Expand(name, attributes, GetTextBudget()))
    {
        const CCharString baseType(expanded);
        // Catches a chain returning to itself: with A defined as B and B as A, starting A pushes
        // A, starting B expands to A, which is in the chain, so B is reported and skipped.
        bool loops = baseType == name;
        for (const CCharString& link : definitionChain)
            loops = loops || link == baseType;
        if (loops || int(definitionChain.size()) >= kMaxDefinitionChain)
        {
            CCharString message(name);
            message.Append(loops ? ": definitions loop back to '" : ": more than 256 definitions chained up to '");
            message.Append(baseType);
            message.Append("'; element skipped");
            AddMessage(IMessageLog::eError, message);
            return false;
        }
        definitionChain.emplace_back(name);
        // Started again as the base type, which may itself be defined; the chain grows one link
        // per step.
        StartElement(baseType.GetCString(), attributes);
        definitionChain.pop_back();
        return true;
    }
    // Variables written with '$' are replaced, the text they produce charged against the text
    // budget.
    CNamedAttributes::SubstituteVariablesIn(variables, attributes, '$', GetTextBudget());
    if (OverBudget())
        return RefuseOverBudget(name);
    if (IParsedTemplate* found = templateParser.GetTemplatesMap().Find(name))
        return InstantiateTemplate(name, *found, attributes);
    // While content is being recorded, plain elements go to the recorder; recordingDepth counts
    // them so their ends go there too.
    if (contentRecorder != nullptr)
    {
        ++recordingDepth;
        contentRecorder->RecordElement(name, attributes);
        return true;
    }
    // Elements deeper than the limit are skipped with their content.
    if (depth >= kMaxElementDepth)
        return SkipTooDeep(name);
    ++depth;
    const auto handler = beginHandlers.find(name);
    if (handler != beginHandlers.end())
        return handler->second->Execute(attributes);
    // Unknown tags are noted for information only and do not fail the parse.
    CCharString message("Skipping '");
    message.Append(name);
    message.Append("': unknown tag");
    AddMessage(IMessageLog::eInformation, message);
    return true;
}

void CSkinParser::ReportOverBudget(const char* what)
{
    // One budget message per parse: once spent, every later element would say the same.
    if (budgetReported)
        return;
    budgetReported = true;
    CCharString message;
    const Core::CLoadAccount::EKind kind = account->GetSpentKind();
    // eKindCount stands for no single kind being named.
    if (kind == Core::CLoadAccount::eKindCount)
        message.Format("%s: the skin makes more than its load may; the rest is skipped", what);
    else if (kind == Core::CLoadAccount::eElements)
        message.Format("%s: the skin has more than %zu elements, replays included; the rest is skipped", what,
                       account->GetLimit(kind));
    else if (kind == Core::CLoadAccount::eText)
        message.Format("%s: the skin makes more than %zu bytes of text through variables, templates and "
                       "definitions; the rest is skipped",
                       what, account->GetLimit(kind));
    else if (kind == Core::CLoadAccount::eFormulas)
        message.Format("%s: the skin's formulas weigh more than %zu bytes (each its length and %zu more); the "
                       "rest is skipped",
                       what, account->GetLimit(kind), kFormulaWeight);
    else if (kind == Core::CLoadAccount::eLoadTime)
        message.Format("%s: the skin's load took more than %.3g s of its thread's CPU time; the rest is skipped",
                       what, double(account->GetLimit(kind)) * 1e-6);
    else if (kind == Core::CLoadAccount::eBytesRead)
        message.Format("%s: the skin reads more than %zu bytes from its files (each included file as often as it "
                       "is read); the rest is skipped",
                       what, account->GetLimit(kind));
    else
        message.Format("%s: the skin makes more than %zu %s; the rest is skipped", what, account->GetLimit(kind),
                       Core::CLoadAccount::GetKindName(kind));
    AddMessage(IMessageLog::eError, message);
}

bool CSkinParser::CheckAccount(const char* what)
{
    // For callers that build items outside the element pipeline: false, reported and failed, once
    // the account is spent.
    if (!OverBudget())
        return true;
    ReportOverBudget(what);
    success = false;
    return false;
}

bool CSkinParser::TakeFormula(const char* formula)
{
    // A formula past the longest allowed is refused by the compiler before any work: it weighs
    // no more than the longest.
    const size_t length = formula != nullptr ? strnlen(formula, kMaxFormulaLength + 1) : 0;
    if (account->Take(Core::CLoadAccount::eFormulas, length + kFormulaWeight))
        return true;
    ReportOverBudget("formula");
    success = false;
    return false;
}

bool CSkinParser::RefuseOverBudget(const char* name)
{
    ReportOverBudget(name);
    // A skip of one covers this element; its own end brings the skip back to zero.
    skippedDepth = 1;
    success = false;
    return false;
}

bool CSkinParser::SkipTooDeep(const char* name)
{
    // The element is skipped with its content, but only the first such element in a parse is
    // reported.
    skippedDepth = 1;
    if (!depthLimitReported)
    {
        depthLimitReported = true;
        CCharString message;
        message.Format("%s: elements nested more than %d levels deep; skipped with their content", name,
                       kMaxElementDepth);
        AddMessage(IMessageLog::eError, message);
    }
    return false;
}

bool CSkinParser::CanReplay(const char* what)
{
    // Checked before every template or REPEAT replay: a spent account or full depth replays
    // nothing.
    if (OverBudget())
    {
        ReportOverBudget(what);
        return false;
    }
    if (depth >= kMaxElementDepth)
    {
        CCharString message;
        message.Format("%s: elements nested more than %d levels deep; not expanded", what, kMaxElementDepth);
        AddMessage(IMessageLog::eError, message);
        return false;
    }
    return true;
}

bool CSkinParser::InstantiateTemplate(const char* name, IParsedTemplate& root, INamedAttributes& attributes)
{
    // Instances still open of this template count its recursion; the refusal still pushes an entry
    // so the element's end has one to pop.
    if (root.GetInstancesCount() > 255)
    {
        CCharString message("Recursion detected: '");
        message.Append(name);
        message.Append(" has been recursively instantiated more than 256 times.");
        AddMessage(IMessageLog::eWarning, message);
        PushInstance(nullptr);
        return false;
    }
    // Each refusal pushes a null instance, keeping instanceStack paired with the template elements
    // that reach their end.
    if (templateNesting >= kMaxTemplateNesting)
    {
        AddMessage(IMessageLog::eError,
                   PathMessage(name, ": templates nested more than 256 levels deep; not instantiated"));
        PushInstance(nullptr);
        return false;
    }
    if (!CanReplay(name))
    {
        PushInstance(nullptr);
        return false;
    }
    // The replayed elements are elements of their own, not links of this one's definitions.
    std::vector<CCharString> savedChain;
    // Saved and emptied during the replay, then restored, so replayed elements start their own
    // chains.
    savedChain.swap(definitionChain);
    ++depth;
    ++templateNesting;
    // Replays the template through this parser; the instance returned may pause at the template's
    // content and resume at this element's end.
    IParsedTemplateInstance* instance = root.Instantiate(attributes, this);
    --templateNesting;
    --depth;
    definitionChain.swap(savedChain);
    // Local variables the replay declared deeper than this element are dropped.
    PopLocalVariables();
    PushInstance(instance);
    return true;
}

void CSkinParser::PushInstance(IParsedTemplateInstance* instance)
{
    // The skip depth at this moment goes with the instance, so EndElement can tell the end that
    // resumes it from ends inside a skip.
    instanceStack.emplace_back(instance);
    instanceSkippedDepths.push_back(skippedDepth);
}

bool CSkinParser::EndElement(const char* name)
{
    if (name == nullptr)
        name = "";
    // A template's replay that paused inside a skipped element left the skip open: the template
    // element's own end, back at that depth, still resumes the replay, which closes the skip.
    if (skippedDepth > 0 && (instanceSkippedDepths.empty() || skippedDepth != instanceSkippedDepths.back()))
    {
        --skippedDepth;
        return true;
    }
    return DispatchEnd(name);
}

bool CSkinParser::DispatchEnd(const char* name)
{
    // While recording a REPEAT body, ends go to the recorder, except the end of the REPEAT that
    // began the recording: only its root node open, or a REPEAT end outside nested ones.
    if (recordingRepeat && repeatParser.GetOpenNodesCount() != 1 &&
        (std::strcmp(name, "REPEAT") != 0 || repeatParser.GetNestingDepth() > 0))
    {
        repeatParser.EndElement(name);
        return true;
    }
    // The same test for TEMPLATE bodies being recorded.
    if (inTemplate && templateParser.GetOpenNodesCount() != 1 &&
        (std::strcmp(name, "TEMPLATE") != 0 || templateParser.GetNestingDepth() > 0))
    {
        templateParser.EndElement(name);
        return true;
    }
    if (!inDefine && !inUndefine)
    {
        // A defined element's end is mapped to its base type's end, as its start was.
        if (const char* base = defineParser.GetBaseType(name))
        {
            const CCharString baseType(base);
            bool loops = baseType == name;
            for (const CCharString& link : definitionChain)
                loops = loops || link == baseType;
            // A looping chain was reported and skipped when the element started.
            if (!loops && int(definitionChain.size()) < kMaxDefinitionChain)
            {
                definitionChain.emplace_back(name);
                EndElement(baseType.GetCString());
                definitionChain.pop_back();
            }
            return true;
        }
    }
    // A template's end resumes the instance its start paused; a null one, from a refused
    // instantiation, is only popped.
    if (templateParser.GetTemplatesMap().Find(name) != nullptr)
    {
        if (!instanceStack.empty())
        {
            // Taken off the stack before resuming, since the resume may push and pop instances of
            // its own.
            std::unique_ptr<IParsedTemplateInstance> instance(std::move(instanceStack.back()));
            instanceStack.pop_back();
            instanceSkippedDepths.pop_back();
            if (instance != nullptr)
            {
                std::vector<CCharString> savedChain;
                savedChain.swap(definitionChain);
                ++templateNesting;
                instance->Resume();
                --templateNesting;
                definitionChain.swap(savedChain);
            }
        }
        return true;
    }
    if (contentRecorder != nullptr && recordingDepth > 0)
    {
        --recordingDepth;
        contentRecorder->EndElement(name);
        return true;
    }
    bool result = true;
    // The children of DEFINE and UNDEFINE name definitions, not elements: their ends reach no
    // handler, as their starts did not.
    const bool definitionChild = (inDefine || inUndefine) && depth > definitionsDepth;
    const auto handler = endHandlers.find(name);
    if (handler != endHandlers.end() && !definitionChild)
        result = handler->second->Execute();
    // Every element that reached here was counted up at its start.
    --depth;
    PopLocalVariables();
    success = success && result;
    return result;
}

void CSkinParser::PopLocalVariables()
{
    // Only the newest entries can be deeper, so removal stops at the first one that is not.
    while (!localVariables.empty() && localVariables.back().depth > depth)
    {
        variables.Remove(localVariables.back().name.GetCString());
        localVariables.pop_back();
    }
}

// ---------------------------------------------------------------------------------------------
// Recording

CTemplateParser* CSkinParser::StartRecording(const IConstNamedAttributes* attributes)
{
    // Only one recording at a time: a second call gets the same recorder.
    if (contentRecorder != nullptr)
        return contentRecorder.get();
    // A nameless recorder without a log, holding its content as one template under a fixed id.
    contentRecorder.reset(new CTemplateParser("", "", nullptr));
    CNamedAttributes id;
    id.SetValue("id", "RecordedContent");
    contentRecorder->BeginTemplate(id);
    // The pointer is kept, not copied, and handed back by StopRecording; the caller keeps it alive
    // meanwhile.
    recordedAttributes = attributes;
    return contentRecorder.get();
}

IParsedTemplate* CSkinParser::StopRecording(const IConstNamedAttributes** attributes)
{
    if (contentRecorder == nullptr)
    {
        if (attributes != nullptr)
            *attributes = nullptr;
        return nullptr;
    }
    contentRecorder->EndTemplate();
    // Extracted, so the caller owns the recorded template; it is null when nothing was started.
    IParsedTemplate* recorded = contentRecorder->GetTemplatesMap().Extract("RecordedContent");
    contentRecorder.reset();
    if (attributes != nullptr)
        *attributes = recordedAttributes;
    recordedAttributes = nullptr;
    return recorded;
}

// ---------------------------------------------------------------------------------------------
// Files

bool CSkinParser::IsInsideAllowedFolders(const char* path)
{
    // The folders are resolved again only when the root or data folder changed.
    std::string key = std::string(rootDirectory.GetCString()) + '\n' + dataFolder.GetCString();
    if (key != allowedFoldersKey)
    {
        // Resolved whole before they are kept: folders half resolved when memory ran out would
        // refuse every file of the loads that follow.
        std::vector<std::string> folders;
        // With no root folder yet, the current folder stands in.
        folders.push_back(ResolvePath(rootDirectory.IsEmpty() ? "." : rootDirectory.GetCString()));
        if (!dataFolder.IsEmpty())
            folders.push_back(ResolvePath(dataFolder.GetCString()));
        // Answers and folders resolved against the old confinement no longer hold.
        confinementCache.clear();
        resolvedFolders.clear();
        allowedFolders.swap(folders);
        allowedFoldersKey.swap(key);
    }
    // Answers are cached by the path text as given.
    const auto cached = confinementCache.find(path);
    if (cached != confinementCache.end())
        return cached->second;
    const std::string resolved = ResolvePathInFolder(path, resolvedFolders);
    bool inside = false;
    for (const std::string& folder : allowedFolders)
        inside = inside || IsBelow(resolved, folder);
    confinementCache.emplace(path, inside);
    return inside;
}

void CSkinParser::ReportRefused(const char* path, const char* reason)
{
    // Each refused path is reported once per parse; BeginParse empties the set.
    if (reportedRefusals.count(path) != 0)
        return;
    const std::string text =
        std::string(": refused, ") +
        (reason != nullptr ? reason : "the file is outside the skin's folder and the plug-in's data folder");
    AddMessage(IMessageLog::eError, PathMessage(path, text.c_str()));
    success = false;
    // Noted once said: a refusal whose message memory ran out for is said the next time.
    reportedRefusals.insert(path);
}

CSkinParser::EFileState CSkinParser::LookUpFile(const char* path, bool confine)
{
    // Null or empty names count as missing.
    if (path == nullptr || *path == '\0')
        return eMissing;
    // A name the system cannot take is refused before confinement or any file lookup.
    if (Platform::CheckFileName(path) != nullptr)
        return eBadName;
    if (confine && !IsInsideAllowedFolders(path))
        return eRefused;
    // Existence is cached by path text until ClearFileCache.
    const auto cached = fileCache.find(path);
    if (cached != fileCache.end())
        return cached->second ? eExists : eMissing;
    const bool exists = Core::CFilePath::FileExists(path);
    std::unique_ptr<char[]> key(CoreUtilities::CopyText(path));
    if (fileCache.emplace(key.get(), exists).second)
        key.release();
    return exists ? eExists : eMissing;
}

bool CSkinParser::FileExists(const char* path)
{
    // Always confined: names tested for existence come from the skin's attributes.
    const EFileState state = LookUpFile(path, true);
    if (state == eRefused)
        ReportRefused(path);
    else if (state == eBadName)
        ReportRefused(path, Platform::CheckFileName(path));
    return state == eExists;
}

void CSkinParser::ClearFileCache()
{
    // The cache owns its key copies.
    for (auto& entry : fileCache)
        delete[] entry.first;
    fileCache.clear();
    confinementCache.clear();
    resolvedFolders.clear();
}

char* CSkinParser::Confined(char* path)
{
    // Ours from the call: checking it or saying it was refused may run out of memory.
    std::unique_ptr<char[]> held(path);
    if (path == nullptr)
        return nullptr;
    const char* badName = Platform::CheckFileName(path);
    // Returned only when its name is acceptable and it lies inside the allowed folders; otherwise
    // it is reported and freed.
    if (badName == nullptr && IsInsideAllowedFolders(path))
        return held.release();
    ReportRefused(path, badName);
    return nullptr;
}

void CSkinParser::JoinStrings(const CNameParts& parts, int first, int last, CCharString& out)
{
    out.Empty();
    const int count = parts.GetSize();
    // A negative or too-large last means the final part; a negative first means the first part.
    // Parts "btn" and "_over" with 0 and -1 give "btn_over".
    if (last < 0 || last >= count)
        last = count - 1;
    for (int i = first < 0 ? 0 : first; i <= last; ++i)
        out.Append(parts[i]);
}

void CSkinParser::ConcatStrings(const char* a, const char* b, CCharString& out)
{
    out = a;
    out.Append(b);
}

char* CSkinParser::GetPartsPath(const IConstNamedAttributes& attributes, const CNameParts& parts)
{
    CCharString name;
    JoinStrings(parts, 0, -1, name);
    // The attribute named by all the parts, as a path from the root folder, confined.
    return Confined(CNamedAttributes::GetPath(attributes, name.GetCString(), rootDirectory.GetCString()));
}

char* CSkinParser::FindSuffixedFile(const IConstNamedAttributes& attributes, const CNameParts& parts)
{
    CCharString name;
    CCharString suffix;
    // For parts "image", "_pushed", "_over": k=3 tests the attribute image_pushed_over itself; k=2
    // takes image_pushed and inserts "_over" before its extension; k=1 takes image and inserts
    // "_pushed_over". The first that exists wins.
    for (int k = parts.GetSize(); k >= 1; --k)
    {
        JoinStrings(parts, 0, k - 1, name);
        JoinStrings(parts, k, -1, suffix);
        char* path = CNamedAttributes::GetPath(attributes, name.GetCString(), rootDirectory.GetCString());
        // An attribute GetPath gives nothing for is passed over.
        if (path == nullptr)
            continue;
        Core::CFilePath candidate;
        candidate.Attach(path);
        candidate.InsertBeforeExtension(suffix.GetCString());
        // FileExists confines the candidate and reports a refusal.
        if (FileExists(candidate.GetCString()))
            return candidate.Detach();
    }
    return nullptr;
}

char* CSkinParser::FindStateFile(const IConstNamedAttributes& attributes, const CNameParts& parts)
{
    CCharString name;
    JoinStrings(parts, 0, -1, name);
    // When the skin names the full attribute, its path is used as is.
    if (attributes.GetValue(name.GetCString()) != nullptr)
        return GetPartsPath(attributes, parts);
    CNameParts prefix;
    // Otherwise each shorter prefix of the parts is tried in turn, the longest first.
    for (int m = parts.GetSize(); m >= 1; --m)
    {
        prefix.SetSize(m);
        for (int i = 0; i < m; ++i)
            prefix[i] = parts[i];
        if (char* path = FindSuffixedFile(attributes, prefix))
            return path;
    }
    return nullptr;
}

char* CSkinParser::FindStateFile(const IConstNamedAttributes& attributes, const CNameParts& parts,
                                 const CNameParts& suffixes)
{
    CCharString name;
    CCharString suffixText;
    JoinStrings(parts, 0, -1, name);
    JoinStrings(suffixes, 0, -1, suffixText);
    name.Append(suffixText);
    // The full name, parts then suffixes, is used directly when the skin sets it.
    if (attributes.GetValue(name.GetCString()) != nullptr)
        return Confined(CNamedAttributes::GetPath(attributes, name.GetCString(), rootDirectory.GetCString()));
    CNameParts candidates;
    for (int k = parts.GetSize(); k >= 1; --k)
    {
        for (int i = 0; i < suffixes.GetSize(); ++i)
        {
            // The first k parts then the suffixes from i on: parts a, b and suffixes x, y give a b
            // x y, a b y, then a x y, a y.
            candidates.SetSize(k + suffixes.GetSize() - i);
            int n = 0;
            for (int p = 0; p < k; ++p)
                candidates[n++] = parts[p];
            for (int s = i; s < suffixes.GetSize(); ++s)
                candidates[n++] = suffixes[s];
            if (char* path = FindSuffixedFile(attributes, candidates))
                return path;
        }
    }
    return nullptr;
}

char* CSkinParser::GetSuffixedPath(const IConstNamedAttributes& attributes, const char* name, const char* suffix,
                                   const char* insertion)
{
    CCharString suffixed;
    // The attribute with the suffix in its name wins; otherwise the plain attribute's path gets
    // insertion before its extension.
    ConcatStrings(name, suffix, suffixed);
    if (char* path = CNamedAttributes::GetPath(attributes, suffixed.GetCString(), rootDirectory.GetCString()))
        return Confined(path);
    char* path = CNamedAttributes::GetPath(attributes, name, rootDirectory.GetCString());
    if (path == nullptr)
        return nullptr;
    Core::CFilePath inserted;
    inserted.Attach(path);
    inserted.InsertBeforeExtension(insertion);
    return Confined(inserted.Detach());
}

// ---------------------------------------------------------------------------------------------
// The pre-processor's elements

bool CSkinParser::BeginInclude(const IConstNamedAttributes& attributes)
{
    // Relative to the root folder; a missing attribute reads as an empty path, reported as
    // missing.
    std::unique_ptr<char[]> path(CNamedAttributes::GetPath(attributes, "file", rootDirectory.GetCString()));
    return ParseFile(path != nullptr ? path.get() : "");
}

bool CSkinParser::BeginIncludeOnce(const IConstNamedAttributes& attributes)
{
    std::unique_ptr<char[]> path(CNamedAttributes::GetPath(attributes, "file", rootDirectory.GetCString()));
    const CCharString key(path != nullptr ? path.get() : "");
    // Keyed by the path text as GetPath gives it; a path seen before returns true without reading.
    if (!includedOnce.insert(key).second)
        return true;
    return ParseFile(key.GetCString());
}

bool CSkinParser::BeginDefine(const IConstNamedAttributes&)
{
    inDefine = true;
    // The depth at which the DEFINE handler runs; DispatchEnd tells its children by it.
    definitionsDepth = depth;
    return true;
}

bool CSkinParser::EndDefine()
{
    inDefine = false;
    return true;
}

bool CSkinParser::BeginUndefine(const IConstNamedAttributes&)
{
    inUndefine = true;
    definitionsDepth = depth;
    return true;
}

bool CSkinParser::EndUndefine()
{
    inUndefine = false;
    return true;
}

bool CSkinParser::BeginTemplateDefinition(const IConstNamedAttributes& attributes)
{
    // Set before BeginTemplate, so the body is recorded even when the template's attributes are
    // refused.
    inTemplate = true;
    return templateParser.BeginTemplate(attributes);
}

bool CSkinParser::EndTemplateDefinition()
{
    const bool result = templateParser.EndTemplate();
    inTemplate = false;
    return result;
}

bool CSkinParser::BeginVariable(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // An empty id is refused as a missing one.
    if (id == nullptr || *id == '\0')
    {
        AddMessage(IMessageLog::eError, "mandatory id for VARIABLE attribute empty or missing");
        return false;
    }
    // Replacing a variable warns unless the element says override="true".
    if (variables.GetValue(id) != nullptr && !CNamedAttributes::HasValue(attributes, "override", "true"))
        AddMessage(IMessageLog::eWarning,
                   PathMessage(id, " variable already in use. New definition will overwrite previous one."));
    const char* formula = attributes.GetValue("formula");
    if (formula == nullptr)
    {
        // Without a formula the value attribute is stored as given, even when absent.
        variables.SetValue(id, attributes.GetValue("value"));
        return true;
    }
    // Charged before compiling, so an over-budget formula is never compiled.
    if (!TakeFormula(formula))
        return false;
    std::unique_ptr<Math::IConstant> constant(CompileFormulaConstant(formula));
    if (constant == nullptr)
    {
        CCharString message(id);
        message.Append(":'");
        message.Append(formula);
        message.Append("' is an invalid formula.");
        AddMessage(IMessageLog::eError, message);
        return false;
    }
    const float value = constant->GetValue();
    CCharString text;
    // Integral values read as integers; the range test keeps the conversion defined.
    if (value >= -2147483648.0f && value < 2147483648.0f && float(int(value)) == value)
        Core::ValueToString(int(value), text);
    else
        Core::ValueToString(value, text);
    variables.SetValue(id, text.GetCString());
    return true;
}

bool CSkinParser::BeginLocalVariable(const IConstNamedAttributes& attributes)
{
    const char* id = attributes.GetValue("id");
    // Looked up before BeginVariable, which may set it.
    const bool existed = id != nullptr && variables.GetValue(id) != nullptr;
    const bool result = BeginVariable(attributes);
    // Only a variable new here is local: replacing an existing one lasts. depth - 1 is the
    // enclosing element's depth, so PopLocalVariables drops it when that element ends.
    if (!existed && id != nullptr && *id != '\0')
        localVariables.push_back(CLocalVariable{depth - 1, CCharString(id)});
    return result;
}

bool CSkinParser::ReadRepeatInteger(const IConstNamedAttributes& attributes, const char* name, int& value)
{
    const CCharString text(attributes.GetValue(name));
    value = 0;
    // An absent or empty attribute gives 0 and succeeds.
    if (text.IsEmpty())
        return true;
    int parsed = 0;
    // Taken as a plain integer only when ParseInt used the whole text; otherwise the text is a
    // formula, such as "3*4" giving 12.
    if (CoreUtilities::ParseInt(text.GetCString(), parsed, 10) == text.GetLength())
    {
        value = parsed;
        return true;
    }
    if (!TakeFormula(text.GetCString()))
        return false;
    std::unique_ptr<Math::IConstant> constant(CompileFormulaConstant(text.GetCString()));
    if (constant != nullptr)
    {
        // Truncated toward zero; out-of-range and not-a-number values are held to the int range.
        const float number = constant->GetValue();
        // Only NaN differs from itself.
        if (number != number)
            value = 0;
        else if (number >= 2147483648.0f)
            value = INT_MAX;
        else if (number <= -2147483648.0f)
            value = INT_MIN;
        else
            value = int(number);
        return true;
    }
    CCharString message;
    message.Format("Line %d:'", GetCurrentLine());
    message.Append(text);
    message.Append("' is an invalid formula.");
    AddMessage(IMessageLog::eError, message);
    return false;
}

bool CSkinParser::BeginRepeat(const IConstNamedAttributes& attributes)
{
    bool result = true;
    // A failed count or start becomes 0 and fails the REPEAT, but recording still begins so its
    // end balances.
    if (!ReadRepeatInteger(attributes, "count", repeatCount))
    {
        repeatCount = 0;
        result = false;
    }
    if (!ReadRepeatInteger(attributes, "start", repeatStart))
    {
        repeatStart = 0;
        result = false;
    }
    // A non-empty index list takes over from count in EndRepeat.
    repeatIndexList = attributes.GetValue("index_list");
    if (attributes.GetValue("index_list") != nullptr && attributes.GetValue("count") != nullptr)
        AddMessage(IMessageLog::eWarning, "REPEAT: index_list attribute overrides count attribute");
    recordingRepeat = true;
    CNamedAttributes id;
    id.SetValue("id", "RepeatTemplate");
    repeatParser.BeginTemplate(id);
    const char* indexName = attributes.GetValue("index_name");
    // The index variable is named "index" unless index_name is given.
    repeatIndexName = indexName != nullptr ? indexName : "index";
    return result;
}

bool CSkinParser::ReplayRepeat(IParsedTemplate& body, const char* indexName, const char* index)
{
    // A refused replay stops the REPEAT's remaining copies.
    if (!CanReplay("REPEAT"))
        return false;
    CNamedAttributes values;
    // The index reaches the body as the value of a variable named indexName.
    values.SetValue(indexName, index);
    ++depth;
    std::vector<CCharString> savedChain;
    savedChain.swap(definitionChain);
    // The body replays through this parser; the instance is freed as soon as it returns.
    std::unique_ptr<IParsedTemplateInstance> instance(body.Instantiate(values, this));
    definitionChain.swap(savedChain);
    --depth;
    PopLocalVariables();
    return true;
}

bool CSkinParser::EndRepeat()
{
    // The recording and all REPEAT fields are taken and cleared before any replay, since a REPEAT
    // inside the body reuses them.
    repeatParser.EndTemplate();
    recordingRepeat = false;
    std::unique_ptr<IParsedTemplate> body(repeatParser.GetTemplatesMap().Extract("RepeatTemplate"));
    const int count = repeatCount;
    const int start = repeatStart;
    const CCharString indexList(repeatIndexList);
    const CCharString indexName(repeatIndexName);
    repeatCount = 0;
    repeatStart = 0;
    repeatIndexList.Empty();
    repeatIndexName.Empty();
    repeatParser.Clear();
    if (body == nullptr)
        return true;
    // A body of no elements makes nothing, however often it is replayed; replayed all the same,
    // REPEATs nested inside one another would multiply work that no element's account sees.
    const auto* root = dynamic_cast<const CTemplateNode*>(body.get());
    // An empty body is not replayed at all.
    if (root != nullptr && root->GetChildrenCount() == 0)
        return true;
    if (!indexList.IsEmpty())
    {
        // Fields split at ';': "a;b;c" replays the body three times with the index a, b, then c.
        Core::CCharStringTokenizer fields(indexList, ';');
        int copies = 0;
        for (fields.First(); !fields.IsEnd(); fields.Next())
        {
            if (++copies > kMaxRepeatCount)
            {
                AddMessage(IMessageLog::eError, "REPEAT: more than 10000 indexes in index_list; the rest is skipped");
                return false;
            }
            const CCharString field(fields.GetField());
            if (!ReplayRepeat(*body, indexName.GetCString(), field.GetCString()))
                return false;
        }
        return true;
    }
    // Past the limit nothing is replayed; a count of zero or below replays nothing without a
    // message.
    if (count > kMaxRepeatCount)
    {
        CCharString message;
        message.Format("REPEAT: count %d is above the limit of %d copies; nothing repeated", count, kMaxRepeatCount);
        AddMessage(IMessageLog::eError, message);
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        CCharString index;
        // start + i in 64 bits: a start near the int limit must not overflow.
        const long long number = (long long)start + i;
        index.Format("%lld", number);
        if (!ReplayRepeat(*body, indexName.GetCString(), index.GetCString()))
            return false;
    }
    return true;
}

bool CSkinParser::BeginScript(const IConstNamedAttributes& attributes)
{
    // A SCRIPT without src fails the element; with one it is accepted with only a warning.
    if (attributes.GetValue("src") == nullptr)
    {
        AddMessage(IMessageLog::eError, "SCRIPT: missing mandatory src attribute.");
        return false;
    }
    AddMessage(IMessageLog::eWarning, "SCRIPT: current engine does not supports scripts.");
    return true;
}

}  // namespace SkinEngine
}  // namespace Quarn
