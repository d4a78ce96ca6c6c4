// RawDataDocumentParser: the base of the parsers of documents that are not built from markup
// (an image or a plug-in shown by itself): their bytes go to a resource or a plug-in, and each
// subclass builds its document's fixed tree. The base holds the parser state and the document,
// and ends the document's parsing by default.
//
//   class MyParser final : public RawDataDocumentParser { ... };   // AppendBytes of its own
//   parser->Finish();     // while running: DOMContentLoaded, then the load once nothing waits
//
// States: below kRawParserStopped while running; kRawParserStopped once stopped;
// kRawParserDetached once the document let it go (it then holds no document). Collected; main
// thread only.

#ifndef ENGINE_HTML_DOCUMENTS_RAW_DATA_DOCUMENT_PARSER_H_
#define ENGINE_HTML_DOCUMENTS_RAW_DATA_DOCUMENT_PARSER_H_

#include <stddef.h>
#include <stdint.h>

#include "engine/dom/nodes/document_parser.h"

namespace engine {

class Document;

// The class flags of the two documents whose bytes go to a raw-data parser.
inline constexpr uint8_t kDocumentClassImage = 0x4;
inline constexpr uint8_t kDocumentClassPlugin = 0x8;

inline constexpr int32_t kRawParserRunning = 0;
inline constexpr int32_t kRawParserStopped = 2;
inline constexpr int32_t kRawParserDetached = 3;

class RawDataDocumentParser : public DocumentParser {
 public:
  explicit RawDataDocumentParser(Document* document) : document_(document) {}
  void Trace(runtime_base::GcTracer* tracer) const override;
  void DocumentElementAvailable() override {}
  // The parser stops for good and lets go of its document.
  void Detach() override;

  // The next bytes of the response.
  virtual void AppendBytes(const uint8_t* bytes, size_t length) = 0;
  // The end of the input: while the parser runs, the document's parsing ends (ready state
  // interactive, then the finished states and the load event); nothing once it is stopped.
  virtual void Finish();
  // Stops the parser (what a script that stops the load does); the document stays.
  void Stop();

  int32_t state() const { return state_; }
  void set_state(int32_t state) { state_ = state; }
  bool IsStopped() const { return state_ >= kRawParserStopped; }
  bool IsDetached() const { return state_ == kRawParserDetached; }
  Document* document() const { return document_; }

 protected:
  // The document's end-of-parsing step.
  void DispatchDocumentLoad();

 private:
  int32_t state_ = kRawParserRunning;
  Document* document_;
};

// A document whose bytes go to a raw-data parser: what the frame's load asks of it.
class RawDataDocument {
 public:
  // A new parser for the document's load.
  virtual RawDataDocumentParser* CreateRawDataParser() = 0;

 protected:
  ~RawDataDocument() = default;
};

}  // namespace engine

#endif  // ENGINE_HTML_DOCUMENTS_RAW_DATA_DOCUMENT_PARSER_H_
