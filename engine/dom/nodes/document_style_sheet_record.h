// DocumentStyleSheetRecord: what style text that belongs to the document itself rather than to a
// sheet (the style attributes of its elements) is parsed under: the document, the base URL its
// relative URLs complete against and its character set (null: the document's). The document
// makes it on first use and makes a new one whenever its base URL changes, so a record never
// goes stale; callers read it at parse time and keep nothing.
//
//   const engine::DocumentStyleSheetRecord& record = document->EnsureDocumentStyleSheetRecord();
//   record.base_url();   // the document's base URL when the record was made
//
// Main thread only; owned by its document.

#ifndef ENGINE_DOM_NODES_DOCUMENT_STYLE_SHEET_RECORD_H_
#define ENGINE_DOM_NODES_DOCUMENT_STYLE_SHEET_RECORD_H_

#include <memory>
#include <utility>

#include "engine/heap/ref_string.h"
#include "runtime_base/url/parsed_url.h"

namespace engine {

class Document;

class DocumentStyleSheetRecord {
 public:
  static std::unique_ptr<DocumentStyleSheetRecord> Create(Document& document,
                                                          runtime_base::ParsedUrl base_url,
                                                          RefString charset) {
    return std::unique_ptr<DocumentStyleSheetRecord>(
        new DocumentStyleSheetRecord(document, std::move(base_url), std::move(charset)));
  }
  DocumentStyleSheetRecord(const DocumentStyleSheetRecord&) = delete;
  DocumentStyleSheetRecord& operator=(const DocumentStyleSheetRecord&) = delete;

  Document& document() const { return *document_; }
  const runtime_base::ParsedUrl& base_url() const { return base_url_; }
  const RefString& charset() const { return charset_; }

 private:
  DocumentStyleSheetRecord(Document& document, runtime_base::ParsedUrl base_url, RefString charset)
      : document_(&document), base_url_(std::move(base_url)), charset_(std::move(charset)) {}

  Document* document_;
  runtime_base::ParsedUrl base_url_;
  RefString charset_;
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_STYLE_SHEET_RECORD_H_
