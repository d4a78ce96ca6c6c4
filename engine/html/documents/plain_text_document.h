// PlainTextDocument: the document a frame shows when it navigates straight to plain text (a
// text/* type other than the markup, style and script types the engine reads as such). Its
// parser shows the text as it stands: every character, in one preformatted block.
//
//   PlainTextDocument* document = PlainTextDocument::Construct(init);
//   std::unique_ptr<PlainTextDocumentParser> parser = document->CreateParser();
//   parser->AppendText(u"a < b\n");      // <html><head></head><body><pre>a &lt; b\n</pre>...
//   parser->Finish();
//
// The document is in quirks mode for good. Collected; main thread only.

#ifndef ENGINE_HTML_DOCUMENTS_PLAIN_TEXT_DOCUMENT_H_
#define ENGINE_HTML_DOCUMENTS_PLAIN_TEXT_DOCUMENT_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

class MarkupDocumentParser;
class PlainTextDocumentParser;

class PlainTextDocument final : public HtmlDocument {
 public:
  static PlainTextDocument* Construct(const DocumentInit& init);
  explicit PlainTextDocument(const DocumentInit& init);

  // Opens the document with its markup parser and wraps it; the first parser made also counts
  // the document's use.
  std::unique_ptr<PlainTextDocumentParser> CreateParser();
};

// The document's markup parser, fed the text as the content of a pre element: the characters
// markup gives a meaning to are escaped, so every one shows as it is.
class PlainTextDocumentParser {
 public:
  // `parser`: the markup parser the document opened, with the document's synchronisation mode.
  PlainTextDocumentParser(PlainTextDocument* document, MarkupDocumentParser* parser);

  void AppendText(const std::u16string& text);
  // The end of the text: the markup parser finishes the document.
  void Finish();

  MarkupDocumentParser* markup_parser() const { return parser_.Get(); }

 private:
  GcRootHandle<PlainTextDocument> document_;
  GcRootHandle<MarkupDocumentParser> parser_;
  // Whether the pre element was opened.
  uint32_t started_ = 0;
};

// The text as the content of a pre element ('&' and '<' escaped); with `first`, the start tag
// and the line break the parser drops after it come first, so a leading line break survives.
std::string PreformattedTextMarkup(const std::u16string& text, bool first);

}  // namespace engine

#endif  // ENGINE_HTML_DOCUMENTS_PLAIN_TEXT_DOCUMENT_H_
