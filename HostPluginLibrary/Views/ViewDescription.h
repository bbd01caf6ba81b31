#pragma once

// The view-description language of the library's dialogs. A dialog item whose text begins with
// "!" names a view class and its arguments, e.g.
//     ! Slider (('sld1' plate 0) ('gain') (reverse))
// The text is scanned into a list of nodes; a valid description is "!", a class name, and a list
// of argument groups that each class reads in order, its base classes first.

#include <cstdint>
#include <deque>
#include <string>

#include "Platform/Carbon/Carbon.h"

class CCustomView;

typedef CCustomView* (*ViewCreationProc)();

enum EParseNodeType : int16_t
{
    kNodeBang = 0,
    kNodeChar = 1,
    kNodeFourChar = 2,
    kNodeKeyword = 3,
    kNodeViewClass = 4,
    kNodeFunction = 5,
    kNodeString = 6,
    kNodeInteger = 7,
    kNodeFloat = 8,
    kNodeList = 9
};

enum EDescriptionKeyword : int32_t
{
    kKeyLeft = 0,
    kKeyRight = 1,
    kKeyTop = 2,
    kKeyBottom = 3,
    kKeyCenter = 4,
    kKeyDefault = 5,
    kKeyReverse = 6,
    kKeyCyclical = 7,
    kKeyPlate = 8,
    kKeyNormal = 9,
    kKeyClicked = 10,
    kKeyDisabled = 11,
    kKeyInversePlate = 12
};

struct SParseNode
{
    SParseNode* next = nullptr;
    int16_t type = 0;
    int32_t value = 0;              // characters, keyword or function number, integer
    float number = 0;               // kNodeFloat
    const unsigned char* string = nullptr;  // kNodeString: length-prefixed
    ViewCreationProc create = nullptr;      // kNodeViewClass
    SParseNode* list = nullptr;             // kNodeList: the first node of the contents
};

// One dialog item as the 'DITL' resource holds it; data points into the resource.
struct SDialogItem
{
    Rect rect;
    uint8_t type;  // bit 7: disabled
    uint8_t dataLength;
    const uint8_t* data;
};

// The registry of names: keywords (kind 3), view classes (kind 4) and functions (kind 5).
struct SRegistryEntry
{
    int16_t kind;
    int32_t value;
    ViewCreationProc create;
};

void RegisterViewClass(const char* name, ViewCreationProc create);
void RegisterKeyword(const char* name, int16_t kind, int32_t number);
const SRegistryEntry* LookUpName(const std::string& name);
// Empties the registry (at the bundle's unload); RegisterViewNames (ViewNames.h) fills it.
void ClearViewNames();

// One parse of a description text, with the nodes and strings it made (4096 bytes at most, the
// nodes counted at 12 bytes each, as the original arena holds them).
class CViewDescription
{
public:
    // true for a valid description; false for an invalid one (not a description, an unknown name,
    // a list not closed by its own bracket, lists nested deeper than kMaxDepth, a wrong shape).
    // Malformed tokens are CDAEError -7400, a full arena -7053.
    bool Parse(const unsigned char* text, size_t length);
    // The class name node and the first argument group (valid after Parse answered true).
    ViewCreationProc GetCreationProc() const;
    const SParseNode* GetFirstGroup() const;
    const SParseNode* GetFirstNode() const { return first; }

    static constexpr int kArenaSize = 4096;
    static constexpr int kMaxDepth = 16;

private:
    SParseNode* NewNode(int16_t type, int32_t value);
    const unsigned char* NewString(const std::string& text);
    bool ScanList(int closing, SParseNode** out, int depth);
    SParseNode* ScanNumber();
    std::string ScanString(unsigned char quote);
    void ReplaceFunctions(SParseNode* list);
    void SkipSeparators();

    std::deque<SParseNode> nodes;
    std::deque<std::string> strings;
    int used = 0;
    const unsigned char* text = nullptr;
    size_t length = 0;
    size_t pos = 0;
    SParseNode* first = nullptr;
};

// Hands the argument groups of a parsed description to the classes in order.
class CDescriptionReader
{
public:
    explicit CDescriptionReader(const SParseNode* firstGroup) : nextGroup(firstGroup) {}
    // The first element of the next group (null for an empty group); CDAEError -7053 when no
    // group is left.
    const SParseNode* NextGroup();
    bool HasGroup() const { return nextGroup != nullptr; }

private:
    const SParseNode* nextGroup;
};

// The element's kind must be the given one (-7400), and there must be an element (-7053).
const SParseNode* Expect(const SParseNode* node, int16_t type);
bool IsKeyword(const SParseNode* node, int32_t keyword);
std::string StringOf(const SParseNode* node);
