// SourceViewDocument: the document that shows a resource's markup source instead of rendering it.
// Its parser (SourceListingParser) hands over every token with its exact source text; the document
// lays the tokens out as a two-column table, one row per source line:
//
//   html > head, body > div.line-gutter-backdrop, table > tbody > tr > td.line-number[value=N],
//                                                                      td.line-content > spans
//
// Spans carry the kind of each piece in their class (doctype, tag, attribute name and value,
// comment, end of file); src and href values become links, and a base element's href is added to
// the tree so links resolve as the page's did.
//
//   auto* document = SourceViewDocument::Construct(init, type);
//   std::unique_ptr<SourceListingParser> parser = document->CreateParser();
//   parser->Append(u"<p class=x>hi</p>\n");
//   parser->Finish();
//
// The document is in quirks mode for good. Collected; main thread only.

#ifndef ENGINE_HTML_DOCUMENTS_SOURCE_VIEW_DOCUMENT_H_
#define ENGINE_HTML_DOCUMENTS_SOURCE_VIEW_DOCUMENT_H_

#include <stddef.h>
#include <stdint.h>

#include <memory>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/parser/source_listing_parser.h"

namespace engine {

class Element;
class ParentNode;

// The use counter of source views.
inline constexpr uint16_t kSourceViewDocumentFeature = 1319;

// The class names of the listing.
inline constexpr char kSourceTagClass[] = "html-tag";
inline constexpr char kSourceAttributeNameClass[] = "html-attribute-name";
inline constexpr char kSourceAttributeValueClass[] = "html-attribute-value";
inline constexpr char kSourceDoctypeClass[] = "html-doctype";
inline constexpr char kSourceCommentClass[] = "html-comment";
inline constexpr char kSourceEndOfFileClass[] = "html-end-of-file";
inline constexpr char kSourceLineNumberClass[] = "line-number";
inline constexpr char kSourceLineContentClass[] = "line-content";
inline constexpr char kSourceAnnotationClass[] = "highlight";

class SourceViewDocument final : public HtmlDocument, public SourceListingSink {
 public:
  static SourceViewDocument* Construct(const DocumentInit& init, const RefString& type);
  SourceViewDocument(const DocumentInit& init, const RefString& type);
  void Trace(GcTracer* tracer) const override;

  // The parser that lists this document's source.
  std::unique_ptr<SourceListingParser> CreateParser();

  // SourceListingSink. `flagged` is the token's annotation.
  void AddSource(const std::u16string& source, const runtime_base::MarkupToken& token,
                 bool flagged) override;
  void DidFinishParsing() override;

  const RefString& type_text() const { return type_; }
  int32_t line_number() const { return line_number_; }
  Element* current_element() const { return current_; }

 private:
  void CreateContainingTable();
  void AddTagToken(const std::u16string& source, const runtime_base::MarkupToken& token,
                   bool flagged);
  // Returns the new current element (the caller makes it current).
  Element* AddSpanWithClass(const char* class_name);
  void AddLine(const char* class_name);
  void FinishLine();
  void AddText(const std::u16string& text, const char* class_name, bool flagged = false);
  size_t AddRange(const std::u16string& source, size_t start, size_t end, const char* class_name,
                  bool is_link = false, bool is_anchor = false,
                  const std::u16string& link_text = std::u16string());
  Element* AddLink(const std::u16string& url, bool is_anchor);
  size_t AddSourceSetValue(const std::u16string& source, size_t start, size_t end);
  void AddAnnotationSpan(bool flagged);
  void Append(ParentNode* parent, Node* child);

  RefString type_;
  Element* current_ = nullptr;
  Element* table_section_ = nullptr;
  Element* line_cell_ = nullptr;
  int32_t line_number_ = 0;
  bool use_counted_ = false;
};

}  // namespace engine

#endif  // ENGINE_HTML_DOCUMENTS_SOURCE_VIEW_DOCUMENT_H_
