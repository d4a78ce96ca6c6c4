// XmlDocumentParser: the parser of a document that is not HTML (an XML document of any class).
// The text arrives in pieces; at the end the whole is built as XML (BuildXmlDocument,
// engine/dom/documents/xml_document_builder.h), and the parser answers whether it was
// well-formed. Input that is not well-formed keeps the nodes before its first error.
//
//   DocumentParser* parser = document->ImplicitOpen(0);   // CreateXmlDocumentParser for XML
//   auto* xml = static_cast<XmlDocumentParser*>(parser);  // parser->IsXmlDocumentParser()
//   xml->Append(text);
//   if (!xml->Finish()) ... xml->error() ...
//
// The document holds it as its parser until it is detached; Document::parser() answers only the
// markup parser, so the markup parser's callers never see this one. Scripts of the document run
// once the whole tree is there (as the builder joins the document element last). A collected
// object; main thread only.

#ifndef ENGINE_DOM_DOCUMENTS_XML_DOCUMENT_PARSER_H_
#define ENGINE_DOM_DOCUMENTS_XML_DOCUMENT_PARSER_H_

#include <string>

#include "engine/dom/nodes/document_parser.h"

namespace engine {

class Document;
class FrameView;

class XmlDocumentParser final : public DocumentParser {
 public:
  // `view` is the view of the document's frame (null without a frame).
  XmlDocumentParser(Document* document, FrameView* view) : document_(document), view_(view) {}

  // Adds `text` to the input; nothing once finished or detached.
  void Append(const std::u16string& text);
  // Builds the document from the whole input; false (with error() saying what and where) when
  // it is not well-formed, or when the parser was finished or detached already.
  [[nodiscard]] bool Finish();

  bool finished() const { return finished_; }
  // True once Finish built well-formed input.
  bool well_formed() const { return well_formed_; }
  const std::string& error() const { return error_; }
  FrameView* view() const { return view_; }

  bool IsXmlDocumentParser() const override { return true; }
  void DocumentElementAvailable() override {}
  void Detach() override;
  void Trace(runtime_base::GcTracer* tracer) const override;

 private:
  Document* document_;
  FrameView* view_;
  std::u16string input_;
  bool finished_ = false;
  bool well_formed_ = false;
  std::string error_;
};

// The parser of a document that is not HTML, constructed with the document and the view of its
// frame (null without one).
XmlDocumentParser* CreateXmlDocumentParser(Document* document, FrameView* view);

}  // namespace engine

#endif  // ENGINE_DOM_DOCUMENTS_XML_DOCUMENT_PARSER_H_
