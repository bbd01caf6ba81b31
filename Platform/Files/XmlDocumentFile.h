#pragma once

// The text of an XML data document read from a file (a plug-in's state, settings and presets,
// and the factory presets the test host's tool reads beside the plug-in): every reader of such a
// file takes it through here, so that each holds it to the same size and the same limits, and
// refuses it before a document is built.

#include <cstddef>
#include <string>

#include "Platform/Files/XmlOutline.h"

namespace Platform {

// What a data document may hold, checked before TinyXML sees it: TinyXML parses nested elements
// recursively (the stack), its document costs a few hundred bytes per node however short the
// text spent on it (the memory), and it checks each attribute against all earlier ones of its
// element (the time). Every document this system writes stays far inside: the plug-in's state
// holds about 130 nodes, 740 with all its own settings lists, the global settings about 1,300,
// the factory presets file about 450, and no element of its documents has an attribute (only
// the attribute layout writes them, one per value). 100,000 nodes take TinyXML about 35 MB at
// most.
const SXmlLimits kDataDocumentLimits = {256, 256, 100000};

// Why a file that could be read was not taken as a document: "not a well-formed document within
// the limits".
extern const char kXmlMalformed[];

// The text of the regular file path names, ready for TinyXML (given white space kept and
// kXmlParsePadding NULs after it): read through ReadRegularFile, so a FIFO, a device, a folder or
// a file larger than sizeLimit is refused unread; line ends made "\n" as TinyXML's own file
// loading makes them; and outlined, so a text past the limits is refused (kXmlMalformed) before
// anything is parsed. False with *reason (when reason is given) set to one of the reader's texts
// or kXmlMalformed; whether TinyXML then parses the text is the caller's to find out.
bool ReadXmlDocumentText(const char* path, size_t sizeLimit, const SXmlLimits& limits, std::string& text,
                         const char** reason = nullptr);

}  // namespace Platform
