/*
 * Shows plain text by turning it into markup: the text is escaped, put after one pre start tag and
 * fed to the document's ordinary markup parser. CreateParser opens the document and wraps the
 * parser that this returns; AppendText then takes the text piece by piece, and Finish ends the
 * input. No end tag is written for the pre element, so later pieces go on in the same one.
 */
#include "engine/html/documents/plain_text_document.h"

#include "base/text/utf_conversion.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "engine/html/documents/standalone_media_document.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"

namespace engine {

PlainTextDocument* PlainTextDocument::Construct(const DocumentInit& init) {
  return MakeNodeUnderConstruction<PlainTextDocument>(init);
}

PlainTextDocument::PlainTextDocument(const DocumentInit& init) : HtmlDocument(init, 0) {
  SetCompatibilityMode(kQuirksMode);
  LockCompatibilityMode();
}

std::unique_ptr<PlainTextDocumentParser> PlainTextDocument::CreateParser() {
  // Note: the document joins its frame after it is made; its use is counted here.
  if (frame() != nullptr) {
    CountFeatureOnPage(kTextDocumentFeature);
    WindowObject* window = WindowOfDocument(*this);
    HtmlFrameHooks* hooks = GetHtmlFrameHooks();
    if (window != nullptr && hooks != nullptr && hooks->ParentWindowOf(*window) != nullptr) {
      CountFeatureOnPage(kTextDocumentInSubframeFeature);
    }
  }
  return std::make_unique<PlainTextDocumentParser>(this, ImplicitOpen());
}

PlainTextDocumentParser::PlainTextDocumentParser(PlainTextDocument* document,
                                                 MarkupDocumentParser* parser)
    : document_(document), parser_(parser) {}

std::string PreformattedTextMarkup(const std::u16string& text, bool first) {
  std::u16string escaped;
  escaped.reserve(text.size() + 8);
  if (first) escaped += u"<pre>\n";
  for (char16_t c : text) {
    if (c == u'&') {
      escaped += u"&amp;";
    } else if (c == u'<') {
      escaped += u"&lt;";
    } else {
      escaped.push_back(c);
    }
  }
  return base::ConvertWideToUtf8(escaped);
}

void PlainTextDocumentParser::AppendText(const std::u16string& text) {
  MarkupDocumentParser* parser = parser_.Get();
  // An empty first piece goes on, as it still has to open the pre element; after that an empty
  // piece adds nothing.
  if (parser == nullptr || (text.empty() && started_ != 0)) return;
  const std::string markup = PreformattedTextMarkup(text, started_ == 0);
  started_ = 1;
  RefString piece;
  MakeRefStringFromUtf8(&piece, markup.data(), markup.size());
  parser->Append(piece);
}

void PlainTextDocumentParser::Finish() {
  // With no text appended so far, the empty string yields just the start tag and its line break,
  // so an empty resource still gets its pre element.
  if (started_ == 0) AppendText(std::u16string());
  if (MarkupDocumentParser* parser = parser_.Get()) parser->Finish();
}

}  // namespace engine
