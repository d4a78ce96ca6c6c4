/*
 * Gathers the text piece by piece and builds the document from it in one call at the end, which
 * either finishing or detaching rules out from then on.
 */
#include "engine/dom/documents/xml_document_parser.h"

#include "engine/dom/documents/xml_document_builder.h"
#include "engine/dom/nodes/document.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"

namespace engine {

void XmlDocumentParser::Append(const std::u16string& text) {
  if (finished_ || document_ == nullptr) return;
  input_ += text;
}

bool XmlDocumentParser::Finish() {
  if (finished_ || document_ == nullptr) return false;
  // Set before the build, so a script that calls back into Append or Finish meanwhile is turned
  // away.
  finished_ = true;
  // The build reads a local string, so a Detach during it cannot empty the text being parsed.
  std::u16string input = std::move(input_);
  input_.clear();
  // Scripts of the document may run while it is built, and may drop the parser.
  GcRootHandle<Document> keep(document_);
  well_formed_ = BuildXmlDocument(document_, input, &error_);
  return well_formed_;
}

void XmlDocumentParser::Detach() {
  // The null document is what Append and Finish test to refuse work after detaching.
  document_ = nullptr;
  view_ = nullptr;
  input_.clear();
}

void XmlDocumentParser::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const Node*>(document_));
}

XmlDocumentParser* CreateXmlDocumentParser(Document* document, FrameView* view) {
  return MakeGarbageCollected<XmlDocumentParser>(document, view);
}

}  // namespace engine
