// A skin file through the parser: pre-processor, templates, definitions, REPEAT and the file
// lookups of the element builders, with a content recording like the collections make.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "Quarn/CoreUtilities/MemMessageLog.h"
#include "Quarn/SkinEngine/SkinParser.h"
#include "Quarn/SkinEngine/SkinParsingReport.h"
#include "fuzz/NonRegularFiles.h"
#include "tests/ScratchFolder.h"

using namespace Quarn;
using Quarn::SkinEngine::CSkinParser;

namespace {

// In record mode it copies the element's attributes and starts recording its content. Otherwise it
// runs the parser's state-file and cursor-path lookups, and returns false when the attribute
// "fail" is nonzero. That lets an input make a handler fail.
class CBegin : public CSkinParser::IBeginHandler
{
public:
    CBegin(CSkinParser* parser, bool records) : parser(parser), records(records) {}
    bool Execute(const Containers::IConstNamedAttributes& attributes) override
    {
        if (records)
        {
            // The copy must outlive the recording, so it is kept in the member; a later COLLECTION
            // replaces it.
            kept.reset(new Containers::CNamedAttributes(attributes));
            parser->StartRecording(kept.get());
            return true;
        }
        CSkinParser::CNameParts parts;
        parts.SetSize(2);
        parts[0] = "image";
        parts[1] = "_hover";
        CSkinParser::CNameParts suffixes;
        suffixes.SetSize(1);
        suffixes[0] = "_mask";
        // Each lookup returns an array the caller frees; delete[] drops it at once, null included.
        delete[] parser->FindStateFile(attributes, parts);
        delete[] parser->FindStateFile(attributes, parts, suffixes);
        delete[] parser->GetSuffixedPath(attributes, "cursor", nullptr, nullptr);
        // A missing "fail" counts as 0, so the element succeeds.
        return Containers::CNamedAttributes::GetInt(attributes, "fail", 0) == 0;
    }
    std::unique_ptr<Containers::CNamedAttributes> kept;

private:
    CSkinParser* parser;
    bool records;
};

class CEnd : public CSkinParser::IEndHandler
{
public:
    explicit CEnd(CSkinParser* parser) : parser(parser) {}
    bool Execute() override
    {
        // Ends the recording started in CBegin; the returned template is deleted unused.
        std::unique_ptr<SkinEngine::IParsedTemplate> body(parser->StopRecording(nullptr));
        return true;
    }

private:
    CSkinParser* parser;
};

// Made once per process; /tmp is used when no scratch folder can be made.
const std::string& Folder()
{
    static const std::string folder = [] {
        const std::string made = TestSupport::MakeScratchFolderRemovedAtExit("quarn-skin-fuzz");
        if (made.empty())
            return std::string("/tmp");
        QuarnFuzz::MakeNonRegularFiles(made);
        return made;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Skins of any size a user may pick: the parser's budgets, not the input's length, bound
    // the work.
    if (size > (1 << 20))
        return -1;
    // The same path is overwritten by each input.
    const std::string path = Folder() + "/skin.xml";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    parser.SetRootElement("SKIN");
    // Each name gets its own non-recording handler.
    for (const char* name : {"SKIN", "IMAGE", "ROW", "COLUMN", "IMAGE_PARAM_KNOB"})
        parser.AddBeginElementHandler(name, new CBegin(&parser, false));
    CBegin* collection = new CBegin(&parser, true);
    parser.AddBeginElementHandler("COLLECTION", collection);
    // The end handler pairs with the recording begin handler of the same element.
    parser.AddEndElementHandler("COLLECTION", new CEnd(&parser));
    // Gives skins a PLUGIN_NAME variable to expand.
    parser.SetVariable("PLUGIN_NAME", "fuzz");
    // Twice: nothing of one parse may leak into the next.
    parser.Parse(path.c_str());
    parser.Parse(path.c_str());
    Core::CCharString text;
    Core::CCharString title;
    // Builds the report text and title from everything the two parses logged, then drops them.
    SkinEngine::MakeSkinParsingReport(log, true, true, text, title);
    return 0;
}
