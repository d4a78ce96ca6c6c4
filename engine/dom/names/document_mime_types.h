// The MIME-type tests behind the choice of a document class for loaded content: XML types (the
// MIME Sniffing Standard's XML MIME types and any type ending in "+xml"), JSON types and plain
// text. Letters are compared without regard to ASCII case.
//
//   if (engine::IsXmlMimeType(type)) ...        // "image/svg+xml", "text/xml", "application/xml"
//   if (engine::IsJsonMimeType(type)) ...       // "application/json", "application/ld+json"

#ifndef ENGINE_DOM_NAMES_DOCUMENT_MIME_TYPES_H_
#define ENGINE_DOM_NAMES_DOCUMENT_MIME_TYPES_H_

#include <string_view>

#include "engine/heap/ref_string.h"

namespace engine {

bool IsXmlMimeType(const RefString& type);
bool IsJsonMimeType(const RefString& type);
// "text/..." but not HTML, "text/xml" or "text/xsl".
bool IsPlainTextMimeType(const RefString& type);
// A script type, a JSON type or a plain-text type.
bool IsTextMimeType(const RefString& type);
// U+0009..U+000D and U+0020.
bool IsAsciiSpaceOrControlSpace(char16_t c);
// One of the JavaScript MIME types of the HTML Standard; `type` is already in lower case.
bool IsJavaScriptMimeType(std::string_view type);

}  // namespace engine

#endif  // ENGINE_DOM_NAMES_DOCUMENT_MIME_TYPES_H_
