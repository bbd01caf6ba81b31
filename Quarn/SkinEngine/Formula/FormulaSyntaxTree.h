#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace Quarn::SkinEngine {

// The longest formula text accepted, in bytes. Skins write formulas of a few dozen characters;
// the bound keeps the recogniser's work and memory per formula small (its tokens and tree nodes
// cost about 2 KB per term), so that even a skin made of nothing but formulas loads quickly.
constexpr std::size_t kMaxFormulaLength = 4096;

// Token types of the formula language. The numbers are pinned by FormulaTokens.tokens beside the
// grammar; 0 to 3 are the recogniser runtime's own.
enum class EFormulaToken : int
{
    INVALID = 0,
    EOR = 1,
    DOWN = 2,
    UP = 3,
    PARAM = 4,
    NEGATE = 5,
    STRING = 6,
    OR = 7,
    AND = 8,
    EQUALS = 9,
    NOTEQUALS = 10,
    LTH = 11,
    LTEQ = 12,
    GT = 13,
    GTEQ = 14,
    PLUS = 15,
    MINUS = 16,
    MULT = 17,
    DIV = 18,
    MOD = 19,
    POW = 20,
    NOT = 21,
    INTEGER = 22,
    FLOAT = 23,
    DATETIME = 24,
    BOOLEAN = 25,
    IDENT = 26,
    EscapeSequence = 27,
    UnicodeEscape = 28,
    HexDigit = 29,
    WS = 30,
    T__31 = 31,
    T__32 = 32,
    T__33 = 33,
};

// The names of the token types in type order, as error messages show them; 34 entries.
extern const char* const kFormulaTokenNames[34];

// A node of a formula's syntax tree. It only borrows the node: it is valid while the
// CFormulaSyntaxTree that made it lives.
class CFormulaSyntaxNode
{
public:
    CFormulaSyntaxNode() = default;
    explicit CFormulaSyntaxNode(void* node) : node(node) {}

    bool IsNull() const { return node == nullptr; }
    // The token type, or EFormulaToken::INVALID for a null node.
    EFormulaToken GetType() const;
    // The token text as written ("PARAM" and "NEGATE" for the imaginary roots); never null.
    const char* GetText() const;
    int GetChildCount() const;
    // A null node when the index is out of range.
    CFormulaSyntaxNode GetChild(int index) const;

private:
    void* node = nullptr;
};

// One parse of a formula text: builds the recogniser objects, runs the parse and keeps
// everything alive until destruction, because the tree's nodes belong to the parser.
//
// A text longer than kMaxFormulaLength is a failed parse, refused before the lexer runs.
// Lexical errors (a character that starts no token, an unfinished token) are reported and the
// offending input skipped; they do not fail the parse. Syntax errors are counted; a parse with a
// non-zero count must not be used. The first error messages are written to standard error and
// kept in GetMessages(), in order; later errors are only counted.
class CFormulaSyntaxTree
{
public:
    // The text is read in place and must outlive this object. A null text is a failed parse.
    explicit CFormulaSyntaxTree(const char* text);
    ~CFormulaSyntaxTree();
    CFormulaSyntaxTree(const CFormulaSyntaxTree&) = delete;
    CFormulaSyntaxTree& operator=(const CFormulaSyntaxTree&) = delete;

    // True when the parse ran and raised no syntax error.
    bool Succeeded() const { return parsed && syntaxErrorCount == 0; }
    int GetSyntaxErrorCount() const { return syntaxErrorCount; }
    int GetLexicalErrorCount() const { return lexicalErrorCount; }
    const std::vector<std::string>& GetMessages() const { return messages; }
    // The tree; meaningful only when Succeeded().
    CFormulaSyntaxNode GetRoot() const { return root; }

    // Called by the recogniser's error display. While TakesMessages() is false an error is only
    // counted, so its message need not be made. AddSyntaxError returns false when so many errors
    // were reported that the rest of the input is not worth parsing.
    bool TakesMessages() const { return messages.size() <= kMaxMessages; }
    void CountLexicalError() { ++lexicalErrorCount; }
    void AddLexicalError(std::string message);
    bool AddSyntaxError(std::string message);

private:
    static constexpr std::size_t kMaxMessages = 20;

    void Free();
    bool AddMessage(std::string message);

    void* input = nullptr;
    void* lexer = nullptr;
    void* tokens = nullptr;
    void* parser = nullptr;
    CFormulaSyntaxNode root;
    bool parsed = false;
    int syntaxErrorCount = 0;
    int lexicalErrorCount = 0;
    std::vector<std::string> messages;
};

}  // namespace Quarn::SkinEngine
