#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Quarn/Serialization/DataStream.h"

class TiXmlDocument;
class TiXmlElement;

namespace Quarn {
namespace Serialization {

// The XML shapes of the values of a data object:
// 0: one element per value, named after the value (<n>text</n>);
// 1: typed elements naming the value in an attribute (<INTEGER name="n">text</INTEGER>);
// 2: plain values as attributes of the element, nested objects as child elements.
// Names that cannot stand as element or attribute names are stored in an escaped form
// (see the source), so whatever is written loads back.
enum EXmlLayout
{
    XmlLayoutElements = 0,
    XmlLayoutTypedElements = 1,
    XmlLayoutAttributes = 2
};

// The stream operations over one XML element whose children (or attributes) hold the values.
// It does not own the element. Without an element (after a failed load) every read, write,
// HasValue and RemoveValue returns false and Clear does nothing.
class CXmlBaseDataObject : public virtual IReadWriteDataStream
{
public:
    CXmlBaseDataObject(TiXmlElement* element, int layout);
    ~CXmlBaseDataObject() override;

    bool ReadBool(const char* name, bool& value) const override;
    bool ReadInt(const char* name, int& value) const override;
    bool ReadFloat(const char* name, float& value) const override;
    bool ReadDouble(const char* name, double& value) const override;
    bool ReadString(const char* name, char*& value) const override;
    bool ReadData(const char* name, void*& data, int& size) const override;
    bool ReadObject(const char* name, IDeSerialize& object) const override;

    bool HasValue(const char* name) const override;

    bool WriteBool(const char* name, const bool& value) override;
    bool WriteInt(const char* name, const int& value) override;
    bool WriteFloat(const char* name, const float& value) override;
    bool WriteDouble(const char* name, const double& value) override;
    bool WriteString(const char* name, const char* value) override;
    bool WriteData(const char* name, const void* data, int size) override;
    bool WriteObject(const char* name, const ISerialize& object) override;

    bool RemoveValue(const char* name) override;
    void Clear() override;

    int GetLayout() const { return layout; }
    // The names that the element's child elements give their values, in document order, as
    // stored; one walk, however many children there are.
    std::vector<std::string> GetChildValueNames() const;

protected:
    // Points the stream at another element (or none).
    void SetElement(TiXmlElement* newElement);

    TiXmlElement* element;
    int layout;

private:
    struct SNameIndex;

    CXmlBaseDataObject(const CXmlBaseDataObject&) = delete;
    CXmlBaseDataObject& operator=(const CXmlBaseDataObject&) = delete;

    TiXmlElement* FindValueElement(const char* name) const;
    // The stored name of a value, and the stored name a child element gives its value (null
    // when it gives none).
    std::string ValueKey(const char* name) const;
    const char* ChildKey(const TiXmlElement* child) const;
    // The value text of a name, or null when the value is missing or has no text.
    const char* GetValueText(const char* name) const;
    // Places a plain value's text in the shape of the layout; typeName is the layout-1 element.
    bool WritePlain(const char* name, const char* typeName, const char* text);
    // Appends the element of a value; typeName is the layout-1 element.
    TiXmlElement* NewValueElement(const char* name, const char* typeName);

    // The first child element of each stored name, made by a lookup that walks many children,
    // so that reading a long list value by value stays linear in its length; dropped whenever
    // the children change.
    mutable std::unique_ptr<SNameIndex> index;
};

// Owns the document of a data object; a base of it so that the document exists before the
// stream part is given its root element.
class CXmlDocHolder
{
protected:
    explicit CXmlDocHolder(const char* rootName);
    ~CXmlDocHolder();

    std::unique_ptr<TiXmlDocument> document;
};

// An XML document used as a data stream: printed as a compact string or an indented file and
// loaded from a memory buffer or a file. Root names of this system: "Preset", "GlobalSettings",
// "Presets".
class CXmlDataObject : private CXmlDocHolder, public CXmlBaseDataObject
{
public:
    CXmlDataObject(const char* rootName, int layout);
    ~CXmlDataObject() override;

    // Replaces the document by the one parsed from length characters. On failure the data
    // object is left without a document element. Texts nested deeper, with more nodes or with
    // more attributes in one element than any document of this system (kDataDocumentLimits,
    // Platform/Files/XmlDocumentFile.h) fail like malformed ones, before they are parsed.
    bool LoadFromBuffer(const char* data, int length);
    // The same from the regular file path names, read as every data document file is
    // (Platform/Files/XmlDocumentFile.h): a FIFO, a device or a folder is refused unread, and so is a
    // file larger than sizeLimit bytes. When reason is given it receives why a load failed: one
    // of the reader's texts, or kXmlMalformed.
    bool LoadFromFile(const char* path, size_t sizeLimit = SIZE_MAX, const char** reason = nullptr);
    // The name of the document element, which tells what kind of document was loaded; null
    // after a failed load.
    const char* GetRootName() const;
    // Compact form; text is a new[] NUL-terminated string for the caller to delete[].
    // Both saves fail, touching nothing, while a failed load has left no document.
    bool SaveToString(char*& text);
    // Indented form, one top-level node per line. The file is replaced only by a complete write,
    // written beside it; through a symbolic link the link's target is replaced and the link
    // kept; a name that leads to anything but a regular file is refused and left as it is
    // (Platform/Files/FileReplacement.h). When error is given it receives why a save failed.
    bool SaveToFile(const char* path, std::string* error = nullptr);

    // Why LoadFromFile failed on a file it could read: "not a well-formed document within the
    // limits".
    static const char* const kXmlMalformed;

private:
    // Parses a whole text (outlined beforehand) into the emptied document.
    void ParseText(std::string text);
    // Takes the first element of a freshly parsed document, or empties the document.
    bool AdoptParsedDocument(bool parsed);
};

}  // namespace Serialization
}  // namespace Quarn
