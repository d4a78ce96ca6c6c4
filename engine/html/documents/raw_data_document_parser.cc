/*
 * Holds the state of a parser whose bytes are not markup and, by default, ends its document's
 * parsing when the input ends.
 */
#include "engine/html/documents/raw_data_document_parser.h"

#include "engine/dom/nodes/document.h"

namespace engine {

void RawDataDocumentParser::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(document_);
}

void RawDataDocumentParser::Detach() {
  state_ = kRawParserDetached;
  document_ = nullptr;
}

void RawDataDocumentParser::Stop() {
  // The state only moves up here, so stopping a detached parser leaves it detached.
  if (state_ < kRawParserStopped) state_ = kRawParserStopped;
}

void RawDataDocumentParser::Finish() {
  if (IsStopped()) return;
  DispatchDocumentLoad();
}

void RawDataDocumentParser::DispatchDocumentLoad() {
  if (document_ == nullptr) return;
  Document* document = document_;
  document->SetReadyState(kReadyStateInteractive);
  document->FinishedParsing();
}

}  // namespace engine
