// This file alone drives the generated recogniser. Its headers #define every token name (and EOF),
// so they come after everything else.
#include "Quarn/SkinEngine/Formula/FormulaSyntaxTree.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {
// The token numbers as this side knows them, taken before the generated headers turn the names
// into macros, and checked against the generator's numbering below.
constexpr int kExpectedTokenTypes[] = {
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::PARAM),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::NEGATE),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::STRING),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::OR),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::AND),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::EQUALS),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::NOTEQUALS),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::LTH),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::LTEQ),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::GT),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::GTEQ),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::PLUS),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::MINUS),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::MULT),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::DIV),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::MOD),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::POW),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::NOT),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::INTEGER),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::FLOAT),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::DATETIME),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::BOOLEAN),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::IDENT),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::EscapeSequence),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::UnicodeEscape),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::HexDigit),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::WS),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::T__31),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::T__32),
    static_cast<int>(Quarn::SkinEngine::EFormulaToken::T__33),
};
}  // namespace

#include "FormulaLexer.h"
#include "FormulaParser.h"

// The 30 entries are the grammar's own token types, 4 to 33; types 0 to 3 belong to the runtime
// and have no generated macro to check.
static_assert(sizeof(kExpectedTokenTypes) / sizeof(int) == 30);
// Each assertion compares an enum value with the generator's macro of the same name. A regenerated
// grammar that numbers its tokens differently therefore stops the build here, instead of sending
// tree nodes down the wrong case of the builders' type switch.
static_assert(kExpectedTokenTypes[0] == PARAM);
static_assert(kExpectedTokenTypes[1] == NEGATE);
static_assert(kExpectedTokenTypes[2] == STRING);
static_assert(kExpectedTokenTypes[3] == OR);
static_assert(kExpectedTokenTypes[4] == AND);
static_assert(kExpectedTokenTypes[5] == EQUALS);
static_assert(kExpectedTokenTypes[6] == NOTEQUALS);
static_assert(kExpectedTokenTypes[7] == LTH);
static_assert(kExpectedTokenTypes[8] == LTEQ);
static_assert(kExpectedTokenTypes[9] == GT);
static_assert(kExpectedTokenTypes[10] == GTEQ);
static_assert(kExpectedTokenTypes[11] == PLUS);
static_assert(kExpectedTokenTypes[12] == MINUS);
static_assert(kExpectedTokenTypes[13] == MULT);
static_assert(kExpectedTokenTypes[14] == DIV);
static_assert(kExpectedTokenTypes[15] == MOD);
static_assert(kExpectedTokenTypes[16] == POW);
static_assert(kExpectedTokenTypes[17] == NOT);
static_assert(kExpectedTokenTypes[18] == INTEGER);
static_assert(kExpectedTokenTypes[19] == FLOAT);
static_assert(kExpectedTokenTypes[20] == DATETIME);
static_assert(kExpectedTokenTypes[21] == BOOLEAN);
static_assert(kExpectedTokenTypes[22] == IDENT);
static_assert(kExpectedTokenTypes[23] == EscapeSequence);
static_assert(kExpectedTokenTypes[24] == UnicodeEscape);
static_assert(kExpectedTokenTypes[25] == HexDigit);
static_assert(kExpectedTokenTypes[26] == WS);
static_assert(kExpectedTokenTypes[27] == T__31);
static_assert(kExpectedTokenTypes[28] == T__32);
static_assert(kExpectedTokenTypes[29] == T__33);

namespace Quarn::SkinEngine {

// Indexed by token type: entry i names type i, so the order must follow EFormulaToken exactly.
// TokenName and the runtime's own messages both read it.
const char* const kFormulaTokenNames[34] = {"<invalid>",     "<EOR>",    "<DOWN>",    "<UP>",
                                            "PARAM",         "NEGATE",   "STRING",    "OR",
                                            "AND",           "EQUALS",   "NOTEQUALS", "LTH",
                                            "LTEQ",          "GT",       "GTEQ",      "PLUS",
                                            "MINUS",         "MULT",     "DIV",       "MOD",
                                            "POW",           "NOT",      "INTEGER",   "FLOAT",
                                            "DATETIME",      "BOOLEAN",  "IDENT",     "EscapeSequence",
                                            "UnicodeEscape", "HexDigit", "WS",        "T__31",
                                            "T__32",         "T__33"};

namespace {

// The runtime keeps the names as non-const byte pointers; it only reads them.
pANTLR3_UINT8 runtimeTokenNames[34];

// Fills the runtime's array from the const table on the first call and returns the same array
// every time. The parser keeps the pointer, so the array must outlive every parser, which a
// namespace-scope array does.
pANTLR3_UINT8* RuntimeTokenNames()
{
    // A function-local static initialiser runs exactly once, even when first calls come from
    // several threads.
    static const bool filled = [] {
        for (int i = 0; i < 34; ++i)
        {
            runtimeTokenNames[i] = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(kFormulaTokenNames[i]));
        }
        return true;
    }();
    (void)filled;
    return runtimeTokenNames;
}

// Printable ASCII is shown in quotes. The quote character itself and everything else are shown in
// hex, masked to the low byte so the text always fits the buffer: a tab gives "character 0x09",
// and x gives 'x'.
std::string DescribeChar(ANTLR3_UCHAR c)
{
    if (c == ANTLR3_CHARSTREAM_EOF)
        return "end of input";
    char buffer[32];
    if (c >= 32 && c < 127 && c != '\'')
    {
        std::snprintf(buffer, sizeof buffer, "'%c'", static_cast<char>(c));
    }
    else
    {
        std::snprintf(buffer, sizeof buffer, "character 0x%02X", static_cast<unsigned>(c) & 0xFFu);
    }
    return buffer;
}

// End of input is tested before the table so that it reads as words. Types 0 to 33 use their table
// name, and any other number is printed, so 40 gives "token 40".
std::string TokenName(ANTLR3_UINT32 type)
{
    if (type == ANTLR3_TOKEN_EOF)
        return "end of input";
    if (type < 34)
        return kFormulaTokenNames[type];
    return "token " + std::to_string(type);
}

// Yields the type name followed by the matched text, such as PLUS '+', or only the name when the
// token carries no text.
std::string DescribeToken(pANTLR3_COMMON_TOKEN token)
{
    if (token == nullptr)
        return "unknown token";
    const ANTLR3_UINT32 type = token->getType(token);
    if (type == ANTLR3_TOKEN_EOF)
        return "end of input";
    std::string result = TokenName(type);
    pANTLR3_STRING text = token->getText(token);
    if (text != nullptr && text->chars != nullptr)
    {
        result += " '";
        result += reinterpret_cast<const char*>(text->chars);
        result += "'";
    }
    return result;
}

// Reports name the formula they come from; a very long one is cut so that one bad skin value
// cannot flood the output.
std::string Quoted(const char* source)
{
    // strnlen reads at most 121 bytes. A 500-byte formula gives length 121, so 120 bytes are shown
    // followed by "...", while a 120-byte formula is shown whole. A null source shows as two
    // quotes.
    constexpr size_t kMaxShownSource = 120;
    const size_t length = source != nullptr ? strnlen(source, kMaxShownSource + 1) : 0;
    std::string shown(source != nullptr ? source : "", std::min(length, kMaxShownSource));
    if (length > kMaxShownSource)
        shown += "...";
    return "\"" + shown + "\"";
}

// Gives the form "formula"(line:offset), which starts every lexical and syntax report.
std::string Position(const char* source, ANTLR3_UINT32 line, ANTLR3_INT32 offset)
{
    return Quoted(source) + "(" + std::to_string(line) + ":" + std::to_string(offset) + ")";
}

// Replaces the runtime's error display of the lexer: same facts (source, line, offset, offending
// character), but also kept by the parse that raised them.
void DisplayLexerError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8*)
{
    // The constructor sets userp to the owning CFormulaSyntaxTree. Without it there is nowhere to
    // report, and the error is dropped.
    try
    {
        auto* owner = static_cast<CFormulaSyntaxTree*>(recognizer->state->userp);
        pANTLR3_EXCEPTION ex = recognizer->state->exception;
        if (owner == nullptr || ex == nullptr)
            return;
        // A text full of stray characters raises one error per character: past the kept
        // messages, making each one would cost more than the whole parse.
        if (!owner->TakesMessages())
        {
            owner->CountLexicalError();
            return;
        }
        auto* lexer = static_cast<pANTLR3_LEXER>(recognizer->super);
        const char* source = lexer != nullptr && lexer->input != nullptr && lexer->input->fileName != nullptr
                                 ? reinterpret_cast<const char*>(lexer->input->fileName->chars)
                                 : nullptr;
        // The 8-bit stream marks positions with pointers into the text.
        long long offset = -1;
        // The offset is the byte distance from the start of the formula to the offending
        // character, so '$' in "1 + $" gives 4. It stays -1 when the stream gives no data pointer.
        if (lexer != nullptr && lexer->input != nullptr && lexer->input->data != nullptr)
        {
            offset = static_cast<long long>(reinterpret_cast<const char*>(ex->index) -
                                            static_cast<const char*>(lexer->input->data));
        }
        // AddLexicalError counts too, so GetLexicalErrorCount covers every lexical error whether
        // its message is kept or not.
        owner->AddLexicalError(Position(source, ex->line, ex->charPositionInLine) + " : lexical error at offset " +
                               std::to_string(offset) + ", near " + DescribeChar(ex->c));
    }
    catch (...)
    {
        // Reporting must never unwind through the recogniser's C code.
    }
}

void DisplayParserError(pANTLR3_BASE_RECOGNIZER recognizer, pANTLR3_UINT8*)
{
    try
    {
        // Unlike the lexer path, the message is always made, because AddSyntaxError's result
        // decides whether the rest of the input is dropped.
        auto* owner = static_cast<CFormulaSyntaxTree*>(recognizer->state->userp);
        pANTLR3_EXCEPTION ex = recognizer->state->exception;
        if (owner == nullptr || ex == nullptr)
            return;
        auto* token = static_cast<pANTLR3_COMMON_TOKEN>(ex->token);
        const char* source = ex->streamName != nullptr ? reinterpret_cast<const char*>(ex->streamName->chars) : nullptr;
        std::string message = Position(source, token != nullptr ? token->getLine(token) : 0,
                                       token != nullptr ? token->getCharPositionInLine(token) : 0) +
                              " : syntax error at " + DescribeToken(token);
        // Each kind of runtime exception gets its own wording; only the kinds that record an
        // expected token name it.
        switch (ex->type)
        {
        case ANTLR3_UNWANTED_TOKEN_EXCEPTION:
            message += ": unexpected token, expected " + TokenName(ex->expecting);
            break;
        case ANTLR3_MISSING_TOKEN_EXCEPTION: message += ": missing " + TokenName(ex->expecting); break;
        case ANTLR3_MISMATCHED_TOKEN_EXCEPTION: message += ": expected " + TokenName(ex->expecting); break;
        case ANTLR3_NO_VIABLE_ALT_EXCEPTION: message += ": no viable alternative (or formula nested too deeply)"; break;
        case ANTLR3_MISMATCHED_SET_EXCEPTION: message += ": unexpected token"; break;
        case ANTLR3_EARLY_EXIT_EXCEPTION: message += ": missing element"; break;
        case ANTLR3_FAILED_PREDICATE_EXCEPTION: message += ": formula nested too deeply"; break;
        default: message += ": unrecognised input"; break;
        }
        if (!owner->AddSyntaxError(std::move(message)))
        {
            // Recovery raises roughly one error per remaining token, and each one costs a walk over
            // the rule stack; a long garbage text would take minutes. The parse is rejected anyway,
            // so the rest of the input is dropped: the parser then sees only the end of input and
            // unwinds at once.
            auto* parser = static_cast<pANTLR3_PARSER>(recognizer->super);
            if (parser != nullptr && parser->tstream != nullptr && parser->tstream->istream != nullptr)
            {
                pANTLR3_INT_STREAM stream = parser->tstream->istream;
                stream->seek(stream, stream->size(stream));
            }
        }
    }
    catch (...)
    {}
}

}  // namespace

// The node is the runtime's base tree, held as void* so the header needs no runtime types. Its
// type number is cast to EFormulaToken, which the assertions above keep in step.
EFormulaToken CFormulaSyntaxNode::GetType() const
{
    if (node == nullptr)
        return EFormulaToken::INVALID;
    auto* tree = static_cast<pANTLR3_BASE_TREE>(node);
    return static_cast<EFormulaToken>(tree->getType(tree));
}

// The pointer is into the runtime's own string and stays valid only while the owning tree lives.
// It is never null, so callers may pass it straight to strcmp.
const char* CFormulaSyntaxNode::GetText() const
{
    if (node == nullptr)
        return "";
    auto* tree = static_cast<pANTLR3_BASE_TREE>(node);
    pANTLR3_STRING text = tree->getText(tree);
    if (text == nullptr || text->chars == nullptr)
        return "";
    return reinterpret_cast<const char*>(text->chars);
}

int CFormulaSyntaxNode::GetChildCount() const
{
    if (node == nullptr)
        return 0;
    auto* tree = static_cast<pANTLR3_BASE_TREE>(node);
    return static_cast<int>(tree->getChildCount(tree));
}

// Any index out of range, negative included, gives a null node: on a node with 2 children, index 2
// or -1 returns null.
CFormulaSyntaxNode CFormulaSyntaxNode::GetChild(int index) const
{
    if (node == nullptr || index < 0 || index >= GetChildCount())
        return CFormulaSyntaxNode();
    auto* tree = static_cast<pANTLR3_BASE_TREE>(node);
    return CFormulaSyntaxNode(tree->getChild(tree, static_cast<ANTLR3_UINT32>(index)));
}

// Each recogniser object is stored in its member as soon as it is made, before its null test, so
// Free releases whatever was built when a later step fails. Every early return leaves parsed
// false, which makes Succeeded false.
CFormulaSyntaxTree::CFormulaSyntaxTree(const char* text)
{
    if (text == nullptr)
        return;
    // Read no further than one byte past the limit: the text may be a huge attribute value.
    const size_t length = strnlen(text, kMaxFormulaLength + 1);
    // A text that is too long records one message and builds nothing.
    if (length > kMaxFormulaLength)
    {
        AddMessage(Quoted(text) + " : formula longer than " + std::to_string(kMaxFormulaLength) +
                   " characters");
        return;
    }

    // The runtime's signature takes non-const bytes. Passing the measured length makes the stream
    // end there rather than at a terminator.
    auto* text8 = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
    // The source name is the formula itself, so that every report names the formula.
    pANTLR3_INPUT_STREAM inputStream =
        antlr3StringStreamNew(text8, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(length), text8);
    input = inputStream;
    if (inputStream == nullptr)
        return;

    pFormulaLexer formulaLexer = FormulaLexerNew(inputStream);
    lexer = formulaLexer;
    if (formulaLexer == nullptr)
        return;
    // Both error hooks must be in place before formula() runs, since lexing happens as the parser
    // first asks for tokens inside that call.
    formulaLexer->pLexer->rec->state->userp = this;
    formulaLexer->pLexer->rec->displayRecognitionError = DisplayLexerError;

    pANTLR3_COMMON_TOKEN_STREAM tokenStream = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(formulaLexer));
    tokens = tokenStream;
    if (tokenStream == nullptr)
        return;

    pFormulaParser formulaParser = FormulaParserNew(tokenStream);
    parser = formulaParser;
    if (formulaParser == nullptr)
        return;
    formulaParser->pParser->rec->state->userp = this;
    // Makes the runtime's own texts use the grammar's token names.
    formulaParser->pParser->rec->state->tokenNames = RuntimeTokenNames();
    formulaParser->pParser->rec->displayRecognitionError = DisplayParserError;

    // The formula rule runs the whole parse; errors reach this object through the two display
    // functions during this call.
    FormulaParser_formula_return result = formulaParser->formula(formulaParser);
    // The count comes from the runtime, not from AddSyntaxError, so it includes errors whose
    // messages were not kept.
    syntaxErrorCount =
        static_cast<int>(formulaParser->pParser->rec->getNumberOfSyntaxErrors(formulaParser->pParser->rec));
    // The root is kept even after errors; users of GetRoot must check Succeeded first.
    root = CFormulaSyntaxNode(result.tree);
    parsed = true;
}

CFormulaSyntaxTree::~CFormulaSyntaxTree()
{
    Free();
}

// Clearing root first leaves no borrowed node pointing into a tree the parser is about to free.
// Nulling the members at the end makes a second call do nothing.
void CFormulaSyntaxTree::Free()
{
    root = CFormulaSyntaxNode();
    // Parser, token stream, lexer, input: the reverse of construction.
    if (parser != nullptr)
        static_cast<pFormulaParser>(parser)->free(static_cast<pFormulaParser>(parser));
    if (tokens != nullptr)
    {
        static_cast<pANTLR3_COMMON_TOKEN_STREAM>(tokens)->free(static_cast<pANTLR3_COMMON_TOKEN_STREAM>(tokens));
    }
    if (lexer != nullptr)
        static_cast<pFormulaLexer>(lexer)->free(static_cast<pFormulaLexer>(lexer));
    if (input != nullptr)
        static_cast<pANTLR3_INPUT_STREAM>(input)->close(static_cast<pANTLR3_INPUT_STREAM>(input));
    parser = tokens = lexer = input = nullptr;
}

// Every call is counted; the message is kept only while AddMessage still takes one.
void CFormulaSyntaxTree::AddLexicalError(std::string message)
{
    CountLexicalError();
    AddMessage(std::move(message));
}

// Nothing is counted here: the syntax error count is read from the runtime once the parse ends.
bool CFormulaSyntaxTree::AddSyntaxError(std::string message)
{
    return AddMessage(std::move(message));
}

// Error recovery can raise one error per token of a long garbage text; the first few say all
// there is to say. Returns false once the limit is reached.
bool CFormulaSyntaxTree::AddMessage(std::string message)
{
    // With the limit of 20, the first 20 messages are stored. The 21st call stores the notice
    // instead, size becomes 21 and the result is false, and from then on each call returns false
    // at once. TakesMessages turns false at the same point.
    if (messages.size() > kMaxMessages)
        return false;
    if (messages.size() == kMaxMessages)
        message = "further errors in this formula are not shown";
    // Every kept message, the notice included, also goes to standard error.
    std::fprintf(stderr, "%s\n", message.c_str());
    messages.push_back(std::move(message));
    return messages.size() <= kMaxMessages;
}

}  // namespace Quarn::SkinEngine
