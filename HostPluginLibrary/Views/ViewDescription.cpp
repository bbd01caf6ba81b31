/*
 * Keeps one global registry of names and parses a view description text into a tree of nodes
 * linked by next. Parse resets all state and calls ScanList, which reads tokens left to right and
 * recurses for each bracketed list. ReplaceFunctions then turns function calls into string nodes,
 * and Parse checks the result has the shape "!", class name, one list of lists. Nodes and strings
 * live in deques, so earlier addresses stay valid as more are added. used charges them against a
 * 4096-byte budget. CDescriptionReader then hands out the groups one at a time, in order.
 */
#include "HostPluginLibrary/Views/ViewDescription.h"

#include <map>

#include "HostPluginLibrary/Utilities/DAEError.h"
#include "HostPluginLibrary/Views/BundleResourceScope.h"
#include "Platform/Host/HostABI.h"
#include "Platform/QuickDraw/QuickDraw.h"

namespace {

std::map<std::string, SRegistryEntry>& Registry()
{
    // A function-local static, built on first use, so registration works no matter which file's
    // start-up code runs first.
    static std::map<std::string, SRegistryEntry> registry;
    return registry;
}

bool IsLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsSeparator(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

// Returns -1 for any character that is not a hex digit, and that ends the hex loop in ScanNumber.
int HexDigit(unsigned char c)
{
    if (IsDigit(c))
    {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f')
    {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F')
    {
        return c - 'A' + 10;
    }
    return -1;
}

// The short or the long version string of the current resource files' 'vers' 1: a version
// number (4 bytes), a region code (2), then the two Pascal strings; empty when absent or cut short.
std::string VersionString(bool longVersion)
{
    CBundleResourceScope scope;
    Handle resource = GetResource(FourCharCode("vers"), 1);
    if (!resource)
    {
        return std::string();
    }
    const unsigned char* data = reinterpret_cast<const unsigned char*>(*resource);
    size_t size = static_cast<size_t>(GetHandleSize(resource));
    // Skips the 4-byte version number and the 2-byte region code. Example: if the byte at 6 holds
    // 5, the short string is bytes 7..11, the long string's length is at byte 12, and the resource
    // must be at least 12 bytes long.
    size_t offset = 6;
    for (int i = 0; i < 2; ++i)
    {
        if (offset >= size || offset + 1 + data[offset] > size)
        {
            return std::string();
        }
        if (i == (longVersion ? 1 : 0))
        {
            return std::string(reinterpret_cast<const char*>(data + offset + 1), data[offset]);
        }
        offset += 1 + data[offset];
    }
    return std::string();
}

}  // namespace

void RegisterViewClass(const char* name, ViewCreationProc create)
{
    if (name)
    {
        // A name registered again, whether as a class or a keyword, replaces its earlier entry,
        // since both kinds share one map.
        Registry()[name] = SRegistryEntry{kNodeViewClass, 0, create};
    }
}

void RegisterKeyword(const char* name, int16_t kind, int32_t number)
{
    if (name)
    {
        Registry()[name] = SRegistryEntry{kind, number, nullptr};
    }
}

const SRegistryEntry* LookUpName(const std::string& name)
{
    auto found = Registry().find(name);
    // The pointer stays valid until that name is replaced or ClearViewNames empties the map.
    return found == Registry().end() ? nullptr : &found->second;
}

void ClearViewNames()
{
    Registry().clear();
}

const SParseNode* CDescriptionReader::NextGroup()
{
    ThrowIfNull(nextGroup);
    const SParseNode* group = nextGroup;
    nextGroup = nextGroup->next;
    // The group is a list node, so this returns its contents, which are null for an empty group
    // such as "()".
    return group->list;
}

const SParseNode* Expect(const SParseNode* node, int16_t type)
{
    ThrowIfNull(node);
    ThrowIfFalse(node->type == type);
    return node;
}

bool IsKeyword(const SParseNode* node, int32_t keyword)
{
    return node && node->type == kNodeKeyword && node->value == keyword;
}

std::string StringOf(const SParseNode* node)
{
    if (!node || node->type != kNodeString || !node->string)
    {
        return std::string();
    }
    // Gives an empty string for a null node, a node that is not a string, or a string node with no
    // data.
    return std::string(reinterpret_cast<const char*>(node->string + 1), node->string[0]);
}

SParseNode* CViewDescription::NewNode(int16_t type, int32_t value)
{
    // Each node counts 12 bytes against the 4096-byte budget, whatever its real size. A full
    // budget throws.
    if (kArenaSize - used < 12)
    {
        throw CDAEError(kHostNullObject);
    }
    used += 12;
    // A deque keeps the addresses of earlier nodes when a node is added at the end, and the next
    // and list links depend on that.
    nodes.emplace_back();
    SParseNode* node = &nodes.back();
    node->type = type;
    node->value = value;
    return node;
}

const unsigned char* CViewDescription::NewString(const std::string& textValue)
{
    int size = 1 + static_cast<int>(textValue.size());
    ThrowIfFalse(textValue.size() <= 255 && used + size <= kArenaSize);
    // The budget is rounded up to an even count. Example: with used at 10, "abc" (4 bytes with its
    // length byte) brings it to 14, and "abcd" (5 bytes) brings it to 16.
    used = (used + size + 1) & ~1;
    std::string stored(1, static_cast<char>(textValue.size()));
    stored += textValue;
    strings.push_back(stored);
    // The first byte of the stored string is its length, the form StringOf and SetText read.
    return reinterpret_cast<const unsigned char*>(strings.back().data());
}

void CViewDescription::SkipSeparators()
{
    while (pos < length && IsSeparator(text[pos]))
    {
        ++pos;
    }
}

std::string CViewDescription::ScanString(unsigned char quote)
{
    std::string out;
    // Steps over the opening quote. Reaching the end of the text or a NUL before the closing quote
    // throws.
    ++pos;
    for (;;)
    {
        ThrowIfFalse(pos < length && text[pos] != 0);
        unsigned char c = text[pos++];
        if (c == quote)
        {
            return out;
        }
        if (c == '\\')
        {
            ThrowIfFalse(pos < length);
            // Only these escapes are accepted; any other character after a backslash throws.
            switch (text[pos++])
            {
            case '\'': c = '\''; break;
            case '\\': c = '\\'; break;
            case 'a': c = '\a'; break;
            case 'b': c = '\b'; break;
            case 'f': c = '\f'; break;
            case 'n': c = '\n'; break;
            case 'r': c = '\r'; break;
            case 't': c = '\t'; break;
            case 'v': c = '\v'; break;
            default: throw CDAEError(kHostConditionFailed);
            }
        }
        out += static_cast<char>(c);
    }
}

SParseNode* CViewDescription::ScanNumber()
{
    bool negative = false;
    // Separators may come between the minus sign and the digits, as in "- 3".
    if (text[pos] == '-')
    {
        negative = true;
        ++pos;
        SkipSeparators();
        ThrowIfFalse(pos < length && (IsDigit(text[pos]) || text[pos] == '.'));
    }
    uint32_t whole = 0;
    bool fraction = false;
    float value = 0;
    // A hex number has no fraction part, and digits past 32 bits wrap around.
    if (text[pos] == '0' && pos + 1 < length && (text[pos + 1] == 'x' || text[pos + 1] == 'X'))
    {
        pos += 2;
        while (pos < length && HexDigit(text[pos]) >= 0)
        {
            whole = whole * 16 + static_cast<uint32_t>(HexDigit(text[pos++]));
        }
    }
    else
    {
        while (pos < length && IsDigit(text[pos]))
        {
            whole = whole * 10 + static_cast<uint32_t>(text[pos++] - '0');
        }
        // A decimal point makes the number a float. Example: "-2.5" gives whole 2, value 2 + 0.5 =
        // 2.5, and a float node holding -2.5; "." alone gives 0.
        if (pos < length && text[pos] == '.')
        {
            ++pos;
            fraction = true;
            value = static_cast<float>(whole);
            float scale = 0.1f;
            while (pos < length && IsDigit(text[pos]))
            {
                value += scale * static_cast<float>(text[pos++] - '0');
                scale *= 0.1f;
            }
        }
    }
    if (fraction)
    {
        SParseNode* node = NewNode(kNodeFloat, 0);
        node->number = negative ? -value : value;
        return node;
    }
    // The negation is done in unsigned arithmetic and then cast, so "-5" stores -5.
    return NewNode(kNodeInteger, static_cast<int32_t>(negative ? 0u - whole : whole));
}

bool CViewDescription::ScanList(int closing, SParseNode** out, int depth)
{
    *out = nullptr;
    SParseNode** tail = out;
    // Nesting deeper than kMaxDepth makes the whole description invalid.
    if (depth > kMaxDepth)
    {
        return false;
    }
    for (;;)
    {
        SkipSeparators();
        if (pos >= length || text[pos] == 0)
        {
            // The end of the text, or a NUL, closes only the top-level list; inside brackets it
            // makes the description invalid.
            return closing == 0;
        }
        unsigned char c = text[pos];
        SParseNode* node = nullptr;
        if (IsLetter(c))
        {
            size_t start = pos;
            while (pos < length && (IsLetter(text[pos]) || IsDigit(text[pos])))
            {
                ++pos;
            }
            const SRegistryEntry* entry =
                LookUpName(std::string(reinterpret_cast<const char*>(text + start), pos - start));
            // A name must be registered as a keyword, a view class or a function (kinds 3 to 5);
            // any other name makes the description invalid.
            if (!entry || entry->kind < kNodeKeyword || entry->kind > kNodeFunction)
            {
                return false;
            }
            node = NewNode(entry->kind, entry->value);
            node->create = entry->create;
        }
        else if (IsDigit(c) || c == '-' || c == '.')
        {
            node = ScanNumber();
        }
        else if (c == '(' || c == '[')
        {
            // The list node is linked before its contents are scanned, and the recursion must end
            // on the matching bracket: ')' for '(' and ']' for '['. The continue skips the linking
            // at the end of the loop, because this node is already linked.
            ++pos;
            node = NewNode(kNodeList, 0);
            *tail = node;
            tail = &node->next;
            if (!ScanList(c == '(' ? ')' : ']', &node->list, depth + 1))
            {
                return false;
            }
            continue;
        }
        else if (c == '\'')
        {
            std::string constant = ScanString(c);
            // A character constant holds zero or one character, and an empty one stores 0.
            if (constant.size() <= 1)
            {
                node = NewNode(kNodeChar, constant.empty() ? 0 : static_cast<unsigned char>(constant[0]));
            }
            else
            {
                // Any longer constant must have exactly 4 characters, packed first character
                // highest: 'abcd' becomes 'a' << 24 | 'b' << 16 | 'c' << 8 | 'd'.
                ThrowIfFalse(constant.size() == 4);
                uint32_t code = 0;
                for (unsigned char letter : constant)
                {
                    code = code << 8 | letter;
                }
                node = NewNode(kNodeFourChar, static_cast<int32_t>(code));
            }
        }
        else if (c == '"')
        {
            std::string value = ScanString(c);
            node = NewNode(kNodeString, 0);
            node->string = NewString(value);
        }
        else if (c == '!')
        {
            ++pos;
            node = NewNode(kNodeBang, 0);
        }
        else if (closing != 0 && c == closing)
        {
            ++pos;
            return true;
        }
        else
        {
            // Any other character makes the description invalid, and so does a closing bracket
            // that does not match its list.
            return false;
        }
        *tail = node;
        tail = &node->next;
    }
}

void CViewDescription::ReplaceFunctions(SParseNode* list)
{
    for (SParseNode* node = list; node; node = node->next)
    {
        if (node->type == kNodeList)
        {
            ReplaceFunctions(node->list);
            continue;
        }
        if (node->type != kNodeFunction)
        {
            continue;
        }
        std::string value;
        // Function numbers come from the order of registration. Only 1 to 3 are replaced here; any
        // other number, 0 included, throws.
        if (node->value == 1)  // getString ('STR#' id, 1-based index)
        {
            SParseNode* arguments = node->next;
            // The arguments must be the list node that follows, holding exactly two integers: the
            // id and the 1-based index.
            ThrowIfFalse(arguments && arguments->type == kNodeList);
            const SParseNode* id = arguments->list;
            ThrowIfFalse(id && id->type == kNodeInteger && id->next && id->next->type == kNodeInteger &&
                         !id->next->next);
            Str255 found;
            {
                CBundleResourceScope scope;
                GetIndString(found, static_cast<int16_t>(id->value), static_cast<int16_t>(id->next->value));
            }
            // The string found may hold at most 253 characters.
            ThrowIfFalse(found[0] <= 253);
            value.assign(reinterpret_cast<const char*>(found + 1), found[0]);
            // The argument list is unlinked, so the function node, now a string node, takes the
            // place of the call and its arguments.
            node->next = arguments->next;
        }
        else if (node->value == 2 || node->value == 3)  // shortVersion, longVersion
        {
            value = VersionString(node->value == 3);
        }
        else
        {
            throw CDAEError(kHostConditionFailed);
        }
        node->type = kNodeString;
        node->value = 0;
        node->string = NewString(value);
    }
}

bool CViewDescription::Parse(const unsigned char* newText, size_t newLength)
{
    // All nodes and strings from the previous parse are discarded, so pointers taken from it must
    // no longer be used.
    nodes.clear();
    strings.clear();
    used = 0;
    first = nullptr;
    text = newText;
    // At most 255 bytes are read. A null text gives an empty list, which then fails the check for
    // "!".
    length = newText ? (newLength > 255 ? 255 : newLength) : 0;
    pos = 0;
    if (!ScanList(0, &first, 0))
    {
        return false;
    }
    // Functions are replaced before the shape is checked, so a group may hold their strings.
    ReplaceFunctions(first);
    const SParseNode* bang = first;
    if (!bang || bang->type != kNodeBang)
    {
        return false;
    }
    const SParseNode* viewClass = bang->next;
    if (!viewClass || viewClass->type != kNodeViewClass || !viewClass->create)
    {
        return false;
    }
    const SParseNode* groups = viewClass->next;
    if (!groups || groups->type != kNodeList || groups->next)
    {
        return false;
    }
    // Every argument group must itself be a list.
    for (const SParseNode* group = groups->list; group; group = group->next)
    {
        if (group->type != kNodeList)
        {
            return false;
        }
    }
    return true;
}

ViewCreationProc CViewDescription::GetCreationProc() const
{
    // The class node is the second node, after "!".
    return first && first->next ? first->next->create : nullptr;
}

const SParseNode* CViewDescription::GetFirstGroup() const
{
    // The third node is the list of groups, and its contents are the first group.
    return first && first->next && first->next->next ? first->next->next->list : nullptr;
}
