// DocumentParser: what a document asks of the parser that builds it, whose class lies above the
// node core (the markup parser, MarkupDocumentParser). The document holds its parser by this type
// and tells it two things: that the document element became available, and that the document
// lets it go. Everything else is asked of the full class by code that knows it (Document::parser,
// defined beside the markup parser).
//
//   class MarkupDocumentParser final : public DocumentParser, ... {
//     void DocumentElementAvailable() override;
//     void Detach() override;
//     void Trace(runtime_base::GcTracer* tracer) const override;
//   };
//
// A parser must be a collected object whose first base this is, so that the document's member
// points at the object itself (traced and write-barriered as such). Main thread only.

#ifndef ENGINE_DOM_NODES_DOCUMENT_PARSER_H_
#define ENGINE_DOM_NODES_DOCUMENT_PARSER_H_

#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class DocumentParser {
 public:
  virtual ~DocumentParser() = default;
  // The document has a document element now: work held back until then may go ahead.
  virtual void DocumentElementAvailable() = 0;
  // The document drops the parser: it stops for good and lets go of the document.
  virtual void Detach() = 0;
  virtual void Trace(runtime_base::GcTracer* tracer) const = 0;
  // Whether this is the XML parser (engine/dom/documents/xml_document_parser.h) rather than the
  // markup parser.
  virtual bool IsXmlDocumentParser() const { return false; }
};

}  // namespace engine

#endif  // ENGINE_DOM_NODES_DOCUMENT_PARSER_H_
