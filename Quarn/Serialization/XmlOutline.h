#pragma once

#include <cstddef>

namespace Quarn {
namespace Serialization {

// How far TinyXML gets into a text and how deep its elements nest, found without recursion
// and without TinyXML. TinyXML parses nested elements recursively, so a text must be outlined
// before it is parsed: this follows TinyXML's own reading step by step (its white space, names,
// quoted values, entities, UTF-8 sequence steps, the encoding a declaration selects, comments,
// CDATA sections and unknown tags), so the structure seen here is the one TinyXML will see.
// The text ends at its first NUL; TinyXML must be given it with white space kept.
struct SXmlOutline
{
    // Elements open inside each other somewhere TinyXML reaches, deeper than the limit.
    bool tooDeep = false;
    // The deepest nesting of elements TinyXML enters (the document element counts 1), up to
    // the limit plus one.
    int depth = 0;
    // Just after the first top-level element, or the length when it does not end.
    size_t firstElementEnd = 0;
};

// Outlines length bytes of text (or up to an earlier NUL). With stopAfterFirstElement nothing
// after the first top-level element is looked at.
SXmlOutline OutlineXml(const char* text, size_t length, int maxDepth, bool stopAfterFirstElement);

// Bytes after the terminating NUL that a text handed to TinyXML must carry: a UTF-8 lead byte
// among the last bytes makes TinyXML step over the NUL by up to this many bytes.
const size_t kXmlParsePadding = 3;

}  // namespace Serialization
}  // namespace Quarn
