// MarkupDocumentParser: builds a document, or a fragment, from markup: it owns the input, the
// reusable token, the tokenizer, the tree builder with its sink over real nodes, the script
// runner and the preload scanners, and it decides when to pump tokens, when to wait for scripts
// and when to end. Parsing is synchronous (on the thread of the document) and never fails:
// errors are counted in parse_errors() and the HTML Standard's recovery applies.
//
//   MarkupDocumentParser* parser = document->ImplicitOpen();
//   parser->AppendBytes(bytes, n);         // decoded by the parser's decoder
//   parser->Finish();                      // the end: ready states, DOMContentLoaded
//
//   // A fragment: create, append, finish, detach.
//   auto* parser = MarkupDocumentParser::CreateForFragment(fragment, context_element, 0);
//   parser->Append(markup);
//   parser->Finish();
//   parser->Detach();
//
// States: 0 parsing, 1 stopping, 2 stopped, 3 detached; input, pumping and script operations do
// nothing once stopped. A script end tag pauses the pump and hands the element to the script
// runner; text appended during a pump waits for the outermost pump, and the end waits until no
// pump, pause or script is active. A fragment parser has no script runner, never touches the
// document's ready state and drops the scripts its tree builder hands over. Garbage collected;
// main thread only.

#ifndef ENGINE_DOM_PARSER_MARKUP_DOCUMENT_PARSER_H_
#define ENGINE_DOM_PARSER_MARKUP_DOCUMENT_PARSER_H_

#include <stdint.h>

#include <memory>

#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/dom/parser/dom_tree_sink.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/gc_tracer.h"
#include "runtime_base/markup/markup_input_string.h"
#include "runtime_base/markup/markup_parse_errors.h"
#include "runtime_base/markup/markup_token.h"
#include "runtime_base/markup/markup_tokenizer.h"
#include "runtime_base/markup/markup_tree_builder.h"
#include "runtime_base/markup/parser_script_runner.h"
#include "runtime_base/markup/preload_scanner.h"

namespace engine {

class Document;
class DocumentFragment;
class Element;

inline constexpr int32_t kParserParsing = 0;
inline constexpr int32_t kParserStopping = 1;
inline constexpr int32_t kParserStopped = 2;
inline constexpr int32_t kParserDetached = 3;

class MarkupDocumentParser final : public runtime_base::ParserScriptRunnerHost {
 public:
  // The document's parser (synchronous policy).
  static MarkupDocumentParser* Create(Document* document);
  // A fragment parser filling `fragment` as the children of `context_element` would be parsed
  // (null: as a body's).
  static MarkupDocumentParser* CreateForFragment(DocumentFragment* fragment,
                                                 Element* context_element, int32_t content_policy);

  MarkupDocumentParser(Document* document, ParentNode* root, Element* context_element,
                       int32_t content_policy, bool fragment);
  ~MarkupDocumentParser() override;
  MarkupDocumentParser(const MarkupDocumentParser&) = delete;
  MarkupDocumentParser& operator=(const MarkupDocumentParser&) = delete;
  void Trace(runtime_base::GcTracer* tracer) const;

  // Input.
  void Append(const RefString& text);
  // Bytes of the document, through the parser's decoder (made on first use for text/html with
  // windows-1252 as the default encoding unless SetDecoder gave one).
  void AppendBytes(const uint8_t* bytes, size_t length);
  void SetDecoder(std::unique_ptr<ByteStreamTextDecoder> decoder);
  // Text written by script at the insertion point.
  void Insert(const RefString& text);
  void Flush();
  void Finish();

  // Pumping and ending.
  void PumpTokenizerIfPossible();
  void ResumeParsingAfterPause();
  void EndIfDelayed();
  void ExecuteScriptsWaitingForResources();
  void StopParsing();
  void Detach();

  // ParserScriptRunnerHost.
  void NotifyScriptLoaded(void* script) override;
  void AppendCurrentInputToPreloadScanner() override;
  bool HasPreloadScanner() const override;

  // Predicates.
  int32_t state() const { return state_; }
  bool IsStopped() const { return state_ >= kParserStopped; }
  bool IsWaitingForScripts() const;
  bool IsPaused() const { return IsWaitingForScripts() || waiting_for_style_sheets_; }
  bool IsExecutingScript() const;
  bool ShouldDelayEnd() const;
  bool HasInsertionPoint() const;
  bool end_was_delayed() const { return end_was_delayed_; }
  uint32_t pump_nesting_level() const { return pump_nesting_level_; }
  uint32_t LineNumber() const { return input_.CurrentLine(); }
  runtime_base::MarkupTokenizerState tokenizer_state() const { return tokenizer_->state(); }
  // The content policy the parser was made with (1 for a document's parser), which the script
  // and plugin elements read once they exist.
  int32_t content_policy() const { return content_policy_; }
  const runtime_base::MarkupParseErrors& parse_errors() const { return errors_; }
  runtime_base::ParserReentryPermit* reentry_permit() const { return permit_; }
  ByteStreamTextDecoder* decoder() const { return decoder_.get(); }
  bool IsFragmentParser() const { return tree_builder_->IsFragment(); }
  // Late encoding declarations the decoder could not honour.
  uint32_t ignored_encoding_declarations() const { return ignored_encoding_declarations_; }

  // Style sheets in the body hold the parser while they load.
  void DidAddPendingStylesheetInBody() { style_sheet_added_in_body_ = true; }
  void DidLoadAllBodyStylesheets() { style_sheet_added_in_body_ = false; }

 private:
  void CheckIfBodyStylesheetAdded();
  void ConstructTreeFromToken();
  void RunScriptsForPausedTreeBuilder();
  void AttemptToEnd();
  void PrepareToStopParsing();
  void AttemptToRunDeferredScriptsAndEnd();
  void End();
  void CreateTokenizerIfNeeded();
  void ScanAndPreload(runtime_base::PreloadScanner* scanner);
  static void OnEncodingDeclared(void* self, runtime_base::TextEncoding encoding);

  int32_t state_ = kParserParsing;
  Document* document_;
  bool needs_decoder_ = true;
  std::unique_ptr<ByteStreamTextDecoder> decoder_;
  int32_t content_policy_;
  runtime_base::MarkupParserOptions options_;
  runtime_base::MarkupInputString input_;
  runtime_base::ParserReentryPermit* permit_;
  runtime_base::MarkupParseErrors errors_;
  std::unique_ptr<runtime_base::MarkupToken> token_;
  std::unique_ptr<runtime_base::MarkupTokenizer> tokenizer_;
  std::unique_ptr<runtime_base::ParserScriptRunner> script_runner_;
  DomTreeSink sink_;
  std::unique_ptr<runtime_base::MarkupTreeBuilder> tree_builder_;
  std::unique_ptr<runtime_base::PreloadScanner> preload_scanner_;
  std::unique_ptr<runtime_base::PreloadScanner> insertion_preload_scanner_;
  runtime_base::ScriptInjectionFilter filter_;
  Element* context_element_;
  bool end_was_delayed_ = false;
  uint32_t pump_nesting_level_ = 0;
  bool style_sheet_added_in_body_ = false;
  bool waiting_for_style_sheets_ = false;
  uint32_t ignored_encoding_declarations_ = 0;
};

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_MARKUP_DOCUMENT_PARSER_H_
