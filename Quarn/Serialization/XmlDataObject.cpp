#include "Quarn/Serialization/XmlDataObject.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <locale>
#include <new>
#include <sstream>
#include <string>
#include <unordered_map>

#include <tinyxml.h>

#include "Platform/Files/FileReplacement.h"
#include "Platform/Files/XmlDocumentFile.h"

#include "Quarn/Serialization/Base64.h"
#include "Quarn/Serialization/Serializable.h"

namespace Quarn {
namespace Serialization {

namespace {

const char typeObject[] = "OBJECT";
const char typeData[] = "DATA";
const char typeString[] = "STRING";
const char typeFloat[] = "FLOAT";
const char typeDouble[] = "DOUBLE";
const char typeInteger[] = "INTEGER";
const char typeBool[] = "BOOL";
const char nameAttribute[] = "name";

// Children a lookup walks before it indexes them all: the objects of this system's documents (at
// most 37 values, the equalizer's parameters and settings lists) never pay for an index, lists of
// thousands from elsewhere are read in linear time.
const int kLinearLookups = 64;

// Names that are not XML names (such as the bare indices "0", "1" of attribute sets) would make
// the printed text unreadable. They are stored as this prefix followed by the hexadecimal bytes
// of the name; names that already begin with the prefix are stored the same way, so the form
// stays unambiguous. Every other name is stored verbatim.
const char escapePrefix[] = "_-";

void KeepWhiteSpace()
{
    // Text values must read back exactly as written. The switch is process-wide in TinyXML.
    static const bool once = (TiXmlBase::SetCondenseWhiteSpace(false), true);
    (void)once;
}

bool IsNameStart(unsigned char c)
{
    // Bytes of multi-byte UTF-8 characters count as letters, as TinyXML reads them.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80;
}

bool IsNameCharacter(unsigned char c)
{
    return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

// TinyXML takes the characters U+FEFF, U+FFFE and U+FFFF for white space wherever it skips
// white space: before names, and before text, so a text made only of them would be dropped.
bool IsSkippedAsWhiteSpace(const unsigned char* text)
{
    return text[0] == 0xEF &&
           ((text[1] == 0xBB && text[2] == 0xBF) || (text[1] == 0xBF && (text[2] == 0xBE || text[2] == 0xBF)));
}

std::string XmlName(const char* name)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(name);
    bool verbatim = IsNameStart(bytes[0]) && !IsSkippedAsWhiteSpace(bytes) &&
                    strncmp(name, escapePrefix, sizeof(escapePrefix) - 1) != 0;
    for (const unsigned char* p = bytes; verbatim && *p != 0; ++p)
        verbatim = IsNameCharacter(*p);
    if (verbatim)
        return name;

    static const char hexDigits[] = "0123456789ABCDEF";
    std::string escaped = escapePrefix;
    for (const unsigned char* p = bytes; *p != 0; ++p)
    {
        escaped += hexDigits[*p >> 4];
        escaped += hexDigits[*p & 15];
    }
    return escaped;
}

// The length of the well-formed UTF-8 character at text, or 0 when its bytes are not one
// (a stray continuation byte, an overlong form, a surrogate, a code point above U+10FFFF or a
// sequence cut short).
size_t Utf8CharacterLength(const unsigned char* text)
{
    const unsigned char c = text[0];
    if (c < 0x80)
        return 1;
    size_t length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        length = 2;
    else if (c >= 0xE0 && c <= 0xEF)
    {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    }
    else if (c >= 0xF0 && c <= 0xF4)
    {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    }
    else
        return 0;
    if (text[1] < low || text[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
    {
        if (text[i] < 0x80 || text[i] > 0xBF)
            return 0;
    }
    return length;
}

// TinyXML reads a document declared as UTF-8 by whole sequences, taking as many bytes after a
// lead byte as the lead byte announces, whatever they are. A text holding bytes that are not
// UTF-8 (a Latin-1 name from another system) would swallow the markup after it, and the whole
// document would no longer load. Such a byte b (0x80 to 0xFF) is therefore kept as the UTF-8
// form of U+DC00 + b, a surrogate that well-formed UTF-8 never holds, so it stands for that
// byte alone; the bytes of the three characters TinyXML skips as white space are kept the
// same way; every other text is kept as it is. Reads turn the form back into the bytes.
std::string StoredText(const char* text)
{
    std::string stored;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; bytes[i] != 0;)
    {
        const size_t length = Utf8CharacterLength(bytes + i);
        if (length != 0 && !IsSkippedAsWhiteSpace(bytes + i))
        {
            stored.append(text + i, length);
            i += length;
            continue;
        }
        const unsigned char b = bytes[i++];
        stored += static_cast<char>(0xED);
        stored += static_cast<char>(b < 0xC0 ? 0xB2 : 0xB3);
        stored += static_cast<char>(0x80 | (b & 0x3F));
    }
    return stored;
}

std::string OriginalText(const char* stored)
{
    std::string text;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(stored);
    for (size_t i = 0; bytes[i] != 0; ++i)
    {
        if (bytes[i] == 0xED && (bytes[i + 1] == 0xB2 || bytes[i + 1] == 0xB3) && bytes[i + 2] >= 0x80 &&
            bytes[i + 2] <= 0xBF)
        {
            text += static_cast<char>((bytes[i + 2] & 0x3F) | (bytes[i + 1] == 0xB2 ? 0x80 : 0xC0));
            i += 2;
        }
        else
            text += static_cast<char>(bytes[i]);
    }
    return text;
}

// Brings a text of a parsed document into the stored form: texts loaded from elsewhere may
// hold bytes that are not UTF-8 too.
std::string RestoredText(const char* parsed)
{
    return StoredText(OriginalText(parsed).c_str());
}

// TinyXML prints declaration values as they are, so a quote or markup in one would end the
// value early or break the declaration. A declaration's values are kept in the form that
// prints and parses back to the same values.
std::string DeclarationText(const char* parsed)
{
    std::string printable;
    TiXmlBase::EncodeString(RestoredText(parsed), &printable);
    return printable;
}

// After a load every text, attribute value and declaration of the document is in stored form.
void RestoreTexts(TiXmlNode* root)
{
    for (TiXmlNode* node = root; node != nullptr;)
    {
        if (TiXmlText* text = node->ToText())
            text->SetValue(RestoredText(text->Value()));
        else if (TiXmlDeclaration* declaration = node->ToDeclaration())
        {
            *declaration = TiXmlDeclaration(DeclarationText(declaration->Version()).c_str(),
                                            DeclarationText(declaration->Encoding()).c_str(),
                                            DeclarationText(declaration->Standalone()).c_str());
        }
        else if (TiXmlElement* element = node->ToElement())
        {
            for (TiXmlAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
                 attribute = attribute->Next())
                attribute->SetValue(RestoredText(attribute->Value()));
        }
        // Depth first, without recursion.
        if (node->FirstChild() != nullptr)
        {
            node = node->FirstChild();
            continue;
        }
        while (node != root && node->NextSibling() == nullptr)
            node = node->Parent();
        node = node != root ? node->NextSibling() : nullptr;
    }
}

char* CopyText(const char* text, size_t length)
{
    char* copy = new char[length + 1];
    memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A string stream takes memory running out in its conversions for a failure of its own (its bad
// state): it is thrown on as the shortage it is, so that a value is never read as missing, or
// written as failed, for want of memory alone.
void ThrowIfShort(const std::ios& stream)
{
    if (stream.bad())
        throw std::bad_alloc();
}

template <typename T>
bool FormatValue(const T& value, std::streamsize precision, std::string& text)
{
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream.precision(precision);
    stream << value;
    ThrowIfShort(stream);
    if (stream.fail())
        return false;
    text = stream.str();
    return true;
}

// A missing text fails the read. Otherwise the destination changes only when the text starts
// with a number of that kind, and the read counts as made either way.
template <typename T>
bool ParseValue(const char* text, T& value)
{
    if (text == nullptr)
        return false;
    std::istringstream stream(text);
    stream.imbue(std::locale::classic());
    T parsed;
    const bool read = static_cast<bool>(stream >> parsed);
    ThrowIfShort(stream);
    if (read)
        value = parsed;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CXmlBaseDataObject

struct CXmlBaseDataObject::SNameIndex
{
    std::unordered_map<std::string, TiXmlElement*> first;
};

CXmlBaseDataObject::CXmlBaseDataObject(TiXmlElement* element, int layout) : element(element), layout(layout) {}

CXmlBaseDataObject::~CXmlBaseDataObject() = default;

void CXmlBaseDataObject::SetElement(TiXmlElement* newElement)
{
    element = newElement;
    index.reset();
}

std::string CXmlBaseDataObject::ValueKey(const char* name) const
{
    return layout == XmlLayoutTypedElements ? StoredText(name) : XmlName(name);
}

const char* CXmlBaseDataObject::ChildKey(const TiXmlElement* child) const
{
    // In layout 1 a value is named by its element's name attribute, whatever the type element.
    return layout == XmlLayoutTypedElements ? child->Attribute(nameAttribute) : child->Value();
}

TiXmlElement* CXmlBaseDataObject::FindValueElement(const char* name) const
{
    if (element == nullptr || name == nullptr)
        return nullptr;
    const std::string key = ValueKey(name);
    if (!index)
    {
        int walked = 0;
        TiXmlElement* child = element->FirstChildElement();
        for (; child != nullptr && walked < kLinearLookups; child = child->NextSiblingElement(), ++walked)
        {
            const char* childKey = ChildKey(child);
            if (childKey != nullptr && key == childKey)
                return child;
        }
        if (child == nullptr)
            return nullptr;
        index.reset(new SNameIndex);
        for (child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
        {
            if (const char* childKey = ChildKey(child))
                index->first.emplace(childKey, child);
        }
    }
    const auto found = index->first.find(key);
    return found != index->first.end() ? found->second : nullptr;
}

std::vector<std::string> CXmlBaseDataObject::GetChildValueNames() const
{
    std::vector<std::string> names;
    if (element == nullptr)
        return names;
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    {
        if (const char* key = ChildKey(child))
            names.emplace_back(key);
    }
    return names;
}

const char* CXmlBaseDataObject::GetValueText(const char* name) const
{
    if (element == nullptr || name == nullptr)
        return nullptr;
    if (layout == XmlLayoutAttributes)
        return element->Attribute(XmlName(name).c_str());
    const TiXmlElement* child = FindValueElement(name);
    return child != nullptr ? child->GetText() : nullptr;
}

bool CXmlBaseDataObject::HasValue(const char* name) const
{
    if (element == nullptr || name == nullptr)
        return false;
    if (layout == XmlLayoutAttributes && element->Attribute(XmlName(name).c_str()) != nullptr)
        return true;
    return FindValueElement(name) != nullptr;
}

bool CXmlBaseDataObject::ReadBool(const char* name, bool& value) const
{
    return ParseValue(GetValueText(name), value);
}

bool CXmlBaseDataObject::ReadInt(const char* name, int& value) const
{
    return ParseValue(GetValueText(name), value);
}

bool CXmlBaseDataObject::ReadFloat(const char* name, float& value) const
{
    return ParseValue(GetValueText(name), value);
}

bool CXmlBaseDataObject::ReadDouble(const char* name, double& value) const
{
    return ParseValue(GetValueText(name), value);
}

bool CXmlBaseDataObject::ReadString(const char* name, char*& value) const
{
    if (!HasValue(name))
        return false;
    const char* text = GetValueText(name);
    const std::string original = OriginalText(text != nullptr ? text : "");
    value = CopyText(original.data(), original.size());
    return true;
}

bool CXmlBaseDataObject::ReadData(const char* name, void*& data, int& size) const
{
    if (!HasValue(name))
        return false;
    // An element without text holds zero bytes: that is how an empty block looks once the
    // document has been printed and parsed again.
    const char* text = GetValueText(name);
    int decodedSize = 0;
    char* decoded = Base64Decode(text != nullptr ? text : "", decodedSize);
    if (decoded == nullptr)
        return false;
    data = decoded;
    size = decodedSize;
    return true;
}

bool CXmlBaseDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
    TiXmlElement* child = FindValueElement(name);
    if (child == nullptr)
        return false;
    CXmlBaseDataObject nested(child, layout);
    return object.DeSerialize(nested);
}

bool CXmlBaseDataObject::WritePlain(const char* name, const char* typeName, const char* text)
{
    if (element == nullptr || name == nullptr)
        return false;
    RemoveValue(name);
    const std::string stored = StoredText(text);
    if (layout == XmlLayoutAttributes)
    {
        element->SetAttribute(XmlName(name).c_str(), stored.c_str());
        return true;
    }
    // The text node exists even for an empty text, so the value prints as <n></n>.
    NewValueElement(name, typeName)->LinkEndChild(new TiXmlText(stored.c_str()));
    return true;
}

TiXmlElement* CXmlBaseDataObject::NewValueElement(const char* name, const char* typeName)
{
    TiXmlElement* child;
    if (layout == XmlLayoutTypedElements)
    {
        child = new TiXmlElement(typeName);
        child->SetAttribute(nameAttribute, StoredText(name).c_str());
    }
    else
    {
        child = new TiXmlElement(XmlName(name).c_str());
    }
    element->LinkEndChild(child);
    // The last child is the first of its name only where no other has it.
    if (index)
        index->first.emplace(ValueKey(name), child);
    return child;
}

bool CXmlBaseDataObject::WriteBool(const char* name, const bool& value)
{
    return WritePlain(name, typeBool, value ? "1" : "0");
}

bool CXmlBaseDataObject::WriteInt(const char* name, const int& value)
{
    std::string text;
    if (element == nullptr || !FormatValue(value, 6, text))
        return false;
    return WritePlain(name, typeInteger, text.c_str());
}

bool CXmlBaseDataObject::WriteFloat(const char* name, const float& value)
{
    std::string text;
    if (element == nullptr || !FormatValue(static_cast<double>(value), 11, text))
        return false;
    return WritePlain(name, typeFloat, text.c_str());
}

bool CXmlBaseDataObject::WriteDouble(const char* name, const double& value)
{
    std::string text;
    if (element == nullptr || !FormatValue(value, 20, text))
        return false;
    return WritePlain(name, typeDouble, text.c_str());
}

bool CXmlBaseDataObject::WriteString(const char* name, const char* value)
{
    // A null text is written as the empty string.
    return WritePlain(name, typeString, value != nullptr ? value : "");
}

bool CXmlBaseDataObject::WriteData(const char* name, const void* data, int size)
{
    if (element == nullptr || name == nullptr)
        return false;
    std::unique_ptr<char[]> text(Base64Encode(data, size));
    return WritePlain(name, typeData, text.get());
}

bool CXmlBaseDataObject::WriteObject(const char* name, const ISerialize& object)
{
    if (element == nullptr || name == nullptr)
        return false;
    RemoveValue(name);
    CXmlBaseDataObject nested(NewValueElement(name, typeObject), layout);
    return object.Serialize(nested);
}

bool CXmlBaseDataObject::RemoveValue(const char* name)
{
    if (element == nullptr || name == nullptr)
        return false;
    if (layout == XmlLayoutAttributes)
        element->RemoveAttribute(XmlName(name).c_str());
    TiXmlElement* child = FindValueElement(name);
    if (child == nullptr)
        return true;
    if (index)
    {
        // The next element of the name, if any, becomes the first.
        const std::string key = ValueKey(name);
        index->first.erase(key);
        for (TiXmlElement* next = child->NextSiblingElement(); next != nullptr; next = next->NextSiblingElement())
        {
            const char* nextKey = ChildKey(next);
            if (nextKey != nullptr && key == nextKey)
            {
                index->first.emplace(key, next);
                break;
            }
        }
    }
    element->RemoveChild(child);
    return true;
}

void CXmlBaseDataObject::Clear()
{
    if (element == nullptr)
        return;
    index.reset();
    element->Clear();
    if (layout == XmlLayoutAttributes)
    {
        while (const TiXmlAttribute* attribute = element->FirstAttribute())
        {
            const std::string attributeName = attribute->NameTStr();
            element->RemoveAttribute(attributeName.c_str());
        }
    }
}

// ---------------------------------------------------------------------------------------------
// CXmlDocHolder

CXmlDocHolder::CXmlDocHolder(const char* rootName) : document(new TiXmlDocument())
{
    KeepWhiteSpace();
    document->LinkEndChild(new TiXmlDeclaration("1.0", "utf-8", ""));
    document->LinkEndChild(new TiXmlElement(XmlName(rootName != nullptr ? rootName : "").c_str()));
}

CXmlDocHolder::~CXmlDocHolder() = default;

// ---------------------------------------------------------------------------------------------
// CXmlDataObject

CXmlDataObject::CXmlDataObject(const char* rootName, int layout)
    : CXmlDocHolder(rootName), CXmlBaseDataObject(nullptr, layout)
{
    SetElement(document->RootElement());
}

CXmlDataObject::~CXmlDataObject() = default;

const char* const CXmlDataObject::kXmlMalformed = Platform::kXmlMalformed;

bool CXmlDataObject::AdoptParsedDocument(bool parsed)
{
    SetElement(parsed && !document->Error() ? document->FirstChildElement() : nullptr);
    if (element == nullptr)
    {
        // Nothing of a document that did not parse stays reachable or printable.
        document.reset(new TiXmlDocument());
        return false;
    }
    RestoreTexts(document.get());
    return true;
}

bool CXmlDataObject::LoadFromBuffer(const char* data, int length)
{
    SetElement(nullptr);
    document.reset(new TiXmlDocument());
    if (data == nullptr || length < 0)
        return AdoptParsedDocument(false);

    // Only the declaration and the first element are read, as the host's chunk may carry
    // anything after its text. TinyXML's own stream input would stop there too, but it
    // aborts or never returns on some malformed texts, so the end is found here and the
    // text up to it is parsed as a whole. A NUL ends the text.
    const Platform::SXmlOutline outline =
        Platform::OutlineXml(data, static_cast<size_t>(length), Platform::kDataDocumentLimits, true);
    if (outline.PassesALimit())
        return AdoptParsedDocument(false);
    ParseText(std::string(data, outline.firstElementEnd));
    return AdoptParsedDocument(true);
}

bool CXmlDataObject::LoadFromFile(const char* path, size_t sizeLimit, const char** reason)
{
    SetElement(nullptr);
    document.reset(new TiXmlDocument());
    if (reason != nullptr)
        *reason = nullptr;
    std::string text;
    if (!Platform::ReadXmlDocumentText(path, sizeLimit, Platform::kDataDocumentLimits, text, reason))
        return AdoptParsedDocument(false);
    ParseText(std::move(text));
    if (AdoptParsedDocument(true))
        return true;
    if (reason != nullptr)
        *reason = kXmlMalformed;
    return false;
}

const char* CXmlDataObject::GetRootName() const
{
    return element != nullptr ? element->Value() : nullptr;
}

void CXmlDataObject::ParseText(std::string text)
{
    // TinyXML takes a UTF-8 sequence whole, so a lead byte among the last bytes makes it step
    // over the terminating NUL by up to three bytes and read on from there. The text is
    // followed by enough NULs that such a step lands on one, where TinyXML stops as it does
    // at any end; the parse is otherwise the same as over the bare text.
    text.append(Platform::kXmlParsePadding, '\0');
    // Parsing detects the encoding and honours a UTF-8 byte-order mark.
    document->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
}

bool CXmlDataObject::SaveToString(char*& text)
{
    // After a failed load there is no document to print.
    if (element == nullptr)
        return false;
    // Compact form; only the nodes up to and including the document element are printed.
    TiXmlPrinter printer;
    printer.SetStreamPrinting();
    for (const TiXmlNode* node = document->FirstChild(); node != nullptr; node = node->NextSibling())
    {
        node->Accept(&printer);
        if (node->ToElement() != nullptr)
            break;
    }
    text = CopyText(printer.CStr(), printer.Size());
    return true;
}

bool CXmlDataObject::SaveToFile(const char* path, std::string* error)
{
    std::string failure;
    // After a failed load there is no document, and an existing file is not overwritten
    // with an empty one.
    if (path == nullptr || element == nullptr)
        failure = "there is no document to save";
    // Presets and settings are the user's data: a full disk or a crash during the write must
    // not cost the file already there, nor may a FIFO or a folder in its place be replaced.
    Platform::CFileReplacement file;
    if (failure.empty() && file.Open(path, failure))
    {
        errno = 0;
        FILE* stream = std::fopen(file.GetWorkPath().c_str(), "w");
        bool written = stream != nullptr && document->SaveFile(stream) && std::fflush(stream) == 0 && std::ferror(stream) == 0;
        written = stream != nullptr && std::fclose(stream) == 0 && written;
        if (written && file.Commit(failure))
            return true;
        if (!written)
            failure = std::string("cannot write ") + path + ": " + std::strerror(errno != 0 ? errno : EIO);
    }
    if (error != nullptr)
        *error = failure;
    return false;
}

}  // namespace Serialization
}  // namespace Quarn
