// The integrity check of a resource fetched for a document's element (a script, later a style
// sheet), reporting to the document: the parse's and the check's console errors go to its console
// (security source) and their feature uses to its counts.
//
//   if (!engine::CheckIntegrityForDocument(set, *document, bytes, size, url, response_type)) ...
//   if (!engine::CheckIntegrityAttribute(integrity, document, response_type, bytes, size, url)) ...
//
// Main thread (the document's).

#ifndef ENGINE_HTML_CSP_DOCUMENT_INTEGRITY_H_
#define ENGINE_HTML_CSP_DOCUMENT_INTEGRITY_H_

#include <stddef.h>

#include <string_view>

#include "engine/html/csp/subresource_integrity.h"

namespace engine {

class Document;

// Whether the bytes of `set`'s resource may be used: false for a response the document may not
// read (another origin's without CORS), true for an empty set, else whether they match.
bool CheckIntegrityForDocument(const IntegrityMetadataSet& set, Document& document,
                               const void* data, size_t size, std::string_view url,
                               runtime_base::FetchResponseType response_type);

// The same from the attribute text: true for an empty text and for metadata that parsed to
// nothing usable. Without a document nothing is reported.
bool CheckIntegrityAttribute(std::string_view integrity, Document* document,
                             runtime_base::FetchResponseType response_type, const void* data,
                             size_t size, std::string_view url);

}  // namespace engine

#endif  // ENGINE_HTML_CSP_DOCUMENT_INTEGRITY_H_
