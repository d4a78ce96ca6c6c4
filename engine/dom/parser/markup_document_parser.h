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

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "base/memory/weak_link.h"
#include "engine/dom/nodes/document_parser.h"
#include "engine/dom/parser/background_markup_parser.h"
#include "engine/dom/parser/byte_stream_text_decoder.h"
#include "engine/dom/parser/document_write_evaluator.h"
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
#include "runtime_base/markup/tokenized_chunk.h"

namespace engine {

class Document;
class DocumentFragment;
class Element;

inline constexpr int32_t kParserParsing = 0;
inline constexpr int32_t kParserStopping = 1;
inline constexpr int32_t kParserStopped = 2;
inline constexpr int32_t kParserDetached = 3;

// Samples taken when a document's parser is detached after chunks came from its look-ahead
// tokenizer: the most chunks, and the most tokens, that waited at once for the parser.
inline constexpr char kParserPeakPendingChunksHistogram[] = "Kiln.Parser.PeakPendingChunks";
inline constexpr char kParserPeakPendingTokensHistogram[] = "Kiln.Parser.PeakPendingTokens";

// What the look-ahead tokenizer restarts from when the parser throws its speculations away: the
// parser's own tokenizer and token, the tree builder's state, where the discarded chunk began and
// the text the parser had not read yet.
struct BackgroundParserCheckpoint {
  base::WeakLink<class MarkupDocumentParser> parser;
  std::unique_ptr<runtime_base::MarkupToken> token;
  std::unique_ptr<runtime_base::MarkupTokenizer> tokenizer;
  std::vector<uint32_t> tree_builder_state;
  uint64_t input_checkpoint = 0;
  uint64_t preload_scanner_checkpoint = 0;
  std::u16string unparsed_input;
};

class MarkupDocumentParser final : public DocumentParser,
                                   public runtime_base::ParserScriptRunnerHost {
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
  void Trace(runtime_base::GcTracer* tracer) const override;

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
  // Records the look-ahead's peak backlog (document parsers that received chunks), stops the
  // look-ahead, and drops the document and every companion that reads it.
  void Detach() override;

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
  // Where script's writes go in: while a script the parser runs is executing, and in a parser
  // that script made (document.open) until it is closed.
  bool HasInsertionPoint() const;
  // Set on the parser document.open makes.
  bool created_by_script() const { return created_by_script_; }
  void set_created_by_script() { created_by_script_ = true; }
  bool end_was_delayed() const { return end_was_delayed_; }
  uint32_t pump_nesting_level() const { return pump_nesting_level_; }
  uint32_t LineNumber() const { return input_.CurrentLine(); }
  // Where the start of the token being put into the tree stands in the input (line and column
  // from 0), for the elements the token makes; false while no token is being put into the tree
  // (a script the parser runs between tokens makes its elements elsewhere).
  bool CurrentTokenPosition(uint32_t* line, uint32_t* column) const;
  // The document the parser builds (null once detached).
  Document* document() const { return document_; }
  runtime_base::MarkupTokenizerState tokenizer_state() const {
    return tokenizer_ ? tokenizer_->state() : runtime_base::MarkupTokenizerState::kData;
  }
  // The content policy the parser was made with (1 for a document's parser), which the script
  // and plugin elements read once they exist.
  int32_t content_policy() const { return content_policy_; }
  const runtime_base::MarkupParseErrors& parse_errors() const { return errors_; }
  runtime_base::ParserReentryPermit* reentry_permit() const { return permit_; }
  ByteStreamTextDecoder* decoder() const { return decoder_.get(); }
  bool IsFragmentParser() const { return tree_builder_->IsFragment(); }
  // Late encoding declarations the decoder could not honour.
  uint32_t ignored_encoding_declarations() const { return ignored_encoding_declarations_; }

  // Speculative chunks. The look-ahead side puts chunks into chunk_queue() and, through a link
  // from GetWeakLink() that is still alive, calls NotifyPendingTokenizedChunks; the parser moves
  // them into its ring and feeds them to the tree builder in pumps that yield between chunks.
  const std::shared_ptr<runtime_base::TokenizedChunkQueue>& chunk_queue() const {
    return chunk_queue_;
  }
  base::WeakLink<MarkupDocumentParser> GetWeakLink() { return weak_links_.GetWeakLink(); }
  // From here on tokens come from the look-ahead's chunks: the parser lets go of its own
  // tokenizer, and makes a new one only for text a script writes.
  void StartBackgroundParser();
  void StopBackgroundParser();
  bool have_background_parser() const { return have_background_parser_; }
  // The threaded policy, chosen before the first bytes: from the first bytes on, the look-ahead
  // thread decodes and tokenizes, and its chunk notifications and the pump's continuations run
  // as tasks of `parser_runner`, which must be this thread's and take posts from any thread.
  void UseThreading(base::RefPtr<base::TaskRunner> parser_runner);
  bool uses_threading() const { return parser_runner_ != nullptr; }
  BackgroundMarkupParser* background_parser() const { return background_.get(); }
  void NotifyPendingTokenizedChunks();
  void PumpPendingSpeculations();
  uint64_t ProcessTokenizedChunk(std::unique_ptr<runtime_base::TokenizedChunk> chunk);
  void ConstructTreeFromCompactToken(const runtime_base::CompactMarkupToken& token);
  void ValidateSpeculations(std::unique_ptr<runtime_base::TokenizedChunk> chunk);
  void DiscardSpeculationsAndResumeFrom(std::unique_ptr<runtime_base::TokenizedChunk> chunk,
                                        std::unique_ptr<runtime_base::MarkupToken> token,
                                        std::unique_ptr<runtime_base::MarkupTokenizer> tokenizer);
  // The pump's yield rule between chunks.
  static bool ShouldYieldSpeculationPump(bool high_priority_work_pending, double elapsed_seconds,
                                         bool next_chunk_starts_script, uint64_t element_tokens);
  size_t speculation_count() const { return speculations_.size(); }
  // Times the pump asked the event loop for a continuation (it yielded, or had to wait).
  uint32_t continuations_scheduled() const { return continuations_scheduled_; }
  // Token counts of the speculations thrown away, one entry per discard.
  const std::vector<uint64_t>& discarded_speculation_token_counts() const {
    return discarded_token_counts_;
  }
  // The checkpoint the last discard produced for the look-ahead tokenizer to restart from.
  std::unique_ptr<BackgroundParserCheckpoint> TakeResumeCheckpoint() {
    return std::move(resume_checkpoint_);
  }

  // Preloads the look-ahead found: dispatched at once when the document element exists and no
  // content-security-policy meta element is still unparsed, queued otherwise.
  void DocumentElementAvailable() override;
  void FetchQueuedPreloads();
  void PreloadFromDocumentWriteScript(const std::u16string& source);
  const std::vector<runtime_base::PreloadRequest>& dispatched_preloads() const {
    return dispatched_preloads_;
  }
  size_t queued_preload_count() const { return queued_preloads_.size(); }
  const std::vector<std::u16string>& queued_document_write_scripts() const {
    return queued_document_write_scripts_;
  }
  uint32_t document_write_scripts_considered() const { return document_write_scripts_considered_; }
  // Scripts evaluated apart (the switch on) and the preloads their written markup gave.
  uint32_t document_write_scripts_evaluated() const { return document_write_scripts_evaluated_; }
  uint64_t document_write_preloads_found() const { return document_write_preloads_found_; }
  bool HasPendingMetaPolicyToken() const { return pending_meta_policy_token_ != nullptr; }

  // While the document's tasks are paused, the pump's continuations wait: one that comes due
  // meanwhile runs once they are unpaused.
  void PauseScheduledTasks() { scheduled_tasks_paused_ = true; }
  void UnpauseScheduledTasks();
  bool scheduled_tasks_paused() const { return scheduled_tasks_paused_; }

  // Style sheets in the body hold the parser while they load.
  void DidAddPendingStylesheetInBody() { style_sheet_added_in_body_ = true; }
  void DidLoadAllBodyStylesheets() { style_sheet_added_in_body_ = false; }
  // Whether an in-body sheet began loading since the parser last looked (it then waits).
  bool style_sheet_added_in_body() const { return style_sheet_added_in_body_; }
  bool waiting_for_style_sheets() const { return waiting_for_style_sheets_; }

 private:
  // Append for text already in the tokenizer's input form; AppendPieces for the decoder's pieces,
  // read one after another as one input.
  void AppendSource(const runtime_base::MarkupInputString& source);
  void AppendPieces(const std::vector<RefString>& pieces);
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
  // The document takes the decoder's encoding once it is decided or changes.
  void TellDocumentEncoding();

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
  // Optimization: the token the tree builder takes, filled in place for every token that is not
  // nested in another's work, so that tags reuse its attribute room and no token is made and
  // dropped per token.
  runtime_base::TreeBuilderToken built_token_;
  std::unique_ptr<runtime_base::MarkupTokenizer> tokenizer_;
  std::unique_ptr<runtime_base::ParserScriptRunner> script_runner_;
  DomTreeSink sink_;
  std::unique_ptr<runtime_base::MarkupTreeBuilder> tree_builder_;
  std::unique_ptr<runtime_base::PreloadScanner> preload_scanner_;
  std::unique_ptr<runtime_base::PreloadScanner> insertion_preload_scanner_;
  runtime_base::ScriptInjectionFilter filter_;
  Element* context_element_;
  bool end_was_delayed_ = false;
  bool created_by_script_ = false;
  uint32_t pump_nesting_level_ = 0;
  // Tokens being put into the tree, nested when a token's work writes markup in.
  uint32_t tree_construction_depth_ = 0;
  bool style_sheet_added_in_body_ = false;
  bool waiting_for_style_sheets_ = false;
  // When the parser last paused for scripts or sheets (seconds; 0 while it runs) and whether it
  // waited for sheets: the wait counts as blocked time once parsing resumes.
  double blocked_since_ = 0;
  bool blocked_on_style_sheets_ = false;
  uint32_t ignored_encoding_declarations_ = 0;

  // Speculation.
  void ScheduleContinuation();
  void RunContinuation();
  void Preload(std::vector<runtime_base::PreloadRequest> requests);
  std::vector<uint32_t> SimulatedTreeBuilderState() const;
  bool have_background_parser_ = false;
  std::shared_ptr<runtime_base::TokenizedChunkQueue> chunk_queue_ =
      std::make_shared<runtime_base::TokenizedChunkQueue>();
  std::deque<std::unique_ptr<runtime_base::TokenizedChunk>> speculations_;
  std::unique_ptr<runtime_base::TokenizedChunk> last_chunk_before_script_;
  const runtime_base::CompactMarkupToken* pending_meta_policy_token_ = nullptr;
  std::vector<runtime_base::PreloadRequest> queued_preloads_;
  std::vector<std::u16string> queued_document_write_scripts_;
  std::vector<runtime_base::PreloadRequest> dispatched_preloads_;
  uint32_t speculation_pump_nesting_level_ = 0;
  uint32_t continuations_scheduled_ = 0;
  bool scheduled_tasks_paused_ = false;
  bool continuation_held_ = false;
  uint32_t document_write_scripts_considered_ = 0;
  uint32_t document_write_scripts_evaluated_ = 0;
  uint64_t document_write_preloads_found_ = 0;
  std::unique_ptr<DocumentWriteEvaluator> document_write_evaluator_;
  std::vector<uint64_t> discarded_token_counts_;
  std::unique_ptr<BackgroundParserCheckpoint> resume_checkpoint_;
  base::RefPtr<base::TaskRunner> parser_runner_;
  std::unique_ptr<BackgroundMarkupParser> background_;
  // Continuations outlive discards (which invalidate weak_links_), not the parser.
  base::WeakLinkIssuerFor<MarkupDocumentParser> continuation_links_{this};
  base::WeakLinkIssuerFor<MarkupDocumentParser> weak_links_{this};
};

// The parser of an HTML document for a synchronisation policy (0 the page's choice, 1
// synchronous); every policy parses synchronously.
MarkupDocumentParser* CreateMarkupDocumentParserForDocument(Document* document,
                                                            int32_t sync_policy);

}  // namespace engine

#endif  // ENGINE_DOM_PARSER_MARKUP_DOCUMENT_PARSER_H_
