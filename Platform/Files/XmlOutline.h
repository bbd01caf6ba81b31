#pragma once

#include <cstddef>

namespace Platform {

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
    // An element with more attributes than the limit.
    bool tooWide = false;
    // More nodes than the limit.
    bool tooLarge = false;
    // The deepest nesting of elements TinyXML enters (the document element counts 1), up to
    // the limit plus one.
    int depth = 0;
    // The most attributes TinyXML reads into one element, up to the limit plus one.
    int attributes = 0;
    // The nodes TinyXML makes (elements, texts, CDATA sections, comments, declarations, unknown
    // tags) and the attributes it reads, up to the limit plus one; on a text TinyXML fails, one
    // more than it made may be counted.
    size_t nodes = 0;
    // Just after the first top-level element, or the length when it does not end.
    size_t firstElementEnd = 0;

    bool PassesALimit() const { return tooDeep || tooWide || tooLarge; }
};

// What a text may hold. TinyXML's document costs a few hundred bytes per node whatever the text
// spends on it, and it checks each attribute against all earlier ones of its element, so a
// text is held to these before it is parsed.
struct SXmlLimits
{
    int depth;       // elements open inside each other
    int attributes;  // attributes of one element
    size_t nodes;    // nodes and attributes of the whole text, as counted in SXmlOutline
};

// Outlines length bytes of text (or up to an earlier NUL), stopping at the first limit passed.
// With stopAfterFirstElement nothing after the first top-level element is looked at.
SXmlOutline OutlineXml(const char* text, size_t length, const SXmlLimits& limits, bool stopAfterFirstElement);

// Bytes after the terminating NUL that a text handed to TinyXML must carry: a UTF-8 lead byte
// among the last bytes makes TinyXML step over the NUL by up to this many bytes.
const size_t kXmlParsePadding = 3;

}  // namespace Platform
