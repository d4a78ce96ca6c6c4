#include "engine/dom/parser/markup_document_parser.h"

#include "base/metrics/histogram.h"
#include "base/time/time_values.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/names/parser_timing_record.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/document_hooks.h"
#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

double MonotonicNowSeconds() {
  return static_cast<double>(base::MonotonicTime::Now().ToMicroseconds()) / 1e6;
}

using runtime_base::MarkupNamespace;

MarkupNamespace NamespaceOf(const Element* element) {
  const DomNames& names = GetDomNames();
  if (element->namespaceURI() == names.html_namespace) return MarkupNamespace::kHtml;
  if (element->namespaceURI() == names.svg_namespace) return MarkupNamespace::kSvg;
  if (element->namespaceURI() == InternedString("http://www.w3.org/1998/Math/MathML")) {
    return MarkupNamespace::kMathMl;
  }
  return MarkupNamespace::kNone;
}

void TraceHeldNode(void* context, runtime_base::MarkupNode node) {
  static_cast<runtime_base::GcTracer*>(context)->TraceMember(static_cast<const Node*>(node));
}

// The histogram registry keeps one histogram per name, so a lookup per detach finds the same one.
void RecordPeakBacklog(const runtime_base::TokenizedChunkQueue& queue) {
  if (base::Histogram* chunks = base::Histogram::GetOrCreate(kParserPeakPendingChunksHistogram, 1,
                                                             1000, 50, base::kReportingFlag)) {
    chunks->Add(static_cast<int32_t>(queue.peak_pending_chunk_count()));
  }
  if (base::Histogram* tokens = base::Histogram::GetOrCreate(kParserPeakPendingTokensHistogram, 1,
                                                             100000, 50, base::kReportingFlag)) {
    tokens->Add(static_cast<int32_t>(queue.peak_pending_token_count()));
  }
}

}  // namespace

MarkupDocumentParser* MarkupDocumentParser::Create(Document* document) {
  return MakeGarbageCollected<MarkupDocumentParser>(document, document, nullptr, 1, false);
}

MarkupDocumentParser* CreateMarkupDocumentParserForDocument(Document* document,
                                                            int32_t sync_policy) {
  // Every policy parses on the document's thread as the input arrives: the policy is the
  // document's record of what was asked (Document::parser_sync_policy).
  (void)sync_policy;
  return MarkupDocumentParser::Create(document);
}

// The markup parser is the only document parser there is.
MarkupDocumentParser* Document::parser() const {
  if (parser_ == nullptr || parser_->IsXmlDocumentParser()) return nullptr;
  return static_cast<MarkupDocumentParser*>(parser_);
}

MarkupDocumentParser* MarkupDocumentParser::CreateForFragment(DocumentFragment* fragment,
                                                              Element* context_element,
                                                              int32_t content_policy) {
  return MakeGarbageCollected<MarkupDocumentParser>(fragment->document(), fragment, context_element,
                                                    content_policy, true);
}

MarkupDocumentParser::MarkupDocumentParser(Document* document, ParentNode* root,
                                           Element* context_element, int32_t content_policy,
                                           bool fragment)
    : document_(document),
      content_policy_(content_policy),
      permit_(runtime_base::ParserReentryPermit::Create()),
      sink_(document, root),
      context_element_(context_element) {
  // The scripting flag is on for a document in a frame that may run script (its page's settings
  // allow it and no sandbox forbids it), and off for a document without a frame.
  // FIXME: plugins stay off until the engine shows plugins.
  constexpr int32_t kAskingForParsing = 1;
  options_.scripting_enabled = document != nullptr && document->frame() != nullptr &&
                               document->CanExecuteScripts(kAskingForParsing);
  token_ = std::make_unique<runtime_base::MarkupToken>();
  tokenizer_ = runtime_base::MarkupTokenizer::Create(options_, &errors_);
  tree_builder_ = std::make_unique<runtime_base::MarkupTreeBuilder>(&sink_, options_, &errors_);
  tree_builder_->set_tokenizer(tokenizer_.get());
  sink_.set_encoding_listener(&MarkupDocumentParser::OnEncodingDeclared, this);
  if (!fragment) {
    script_runner_ = std::make_unique<runtime_base::ParserScriptRunner>(permit_, this);
    return;
  }
  // The fragment case reads its markup as the context element's children.
  runtime_base::MarkupNamespace ns = MarkupNamespace::kHtml;
  runtime_base::MarkupName context_name = runtime_base::HtmlTagName(runtime_base::HtmlTag::kBody);
  bool encoding_is_html = false;
  if (context_element != nullptr) {
    ns = NamespaceOf(context_element);
    context_name = context_element->localName().record();
    const RefString encoding =
        context_element->GetAttributeNS(RefString(), InternedString("encoding").string());
    encoding_is_html = EqualsIgnoringAsciiCase(encoding, "text/html") ||
                       EqualsIgnoringAsciiCase(encoding, "application/xhtml+xml");
  }
  tree_builder_->InitializeForFragment(ns, context_name, static_cast<Node*>(context_element),
                                       nullptr, encoding_is_html);
  if (ns == MarkupNamespace::kHtml) {
    tokenizer_->set_state(runtime_base::TokenizerStateForContextElement(
        runtime_base::LookUpHtmlTag(context_name), options_));
  }
  filter_.set_state(1);
}

MarkupDocumentParser::~MarkupDocumentParser() {
  script_runner_.reset();
  runtime_base::ParserReentryPermit::Release(permit_);
}

void MarkupDocumentParser::Trace(runtime_base::GcTracer* tracer) const {
  tracer->TraceMember(static_cast<const Node*>(document_));
  tracer->TraceMember(static_cast<const Node*>(context_element_));
  sink_.Trace(tracer);
  if (tree_builder_) tree_builder_->VisitHeldNodes(&TraceHeldNode, tracer);
  // The scripts the parser waits for, or runs once parsing ends.
  if (script_runner_) script_runner_->TraceScripts(tracer);
}

void MarkupDocumentParser::OnEncodingDeclared(void* self, runtime_base::TextEncoding encoding) {
  auto* parser = static_cast<MarkupDocumentParser*>(self);
  // A declaration only counts for a document decoded from bytes.
  if (!parser->decoder_ || parser->IsFragmentParser()) return;
  if (!parser->decoder_->ChangeEncodingForLateDeclaration(encoding) &&
      !(parser->decoder_->encoding() == encoding.ClosestByteBasedEquivalent())) {
    runtime_base::TextEncoding again = parser->decoder_->encoding_to_decode_again();
    Document* document = parser->document_;
    // What was decoded reads otherwise in the declared encoding: this document is given up and
    // its frame loads the same bytes again, decoded in that encoding from the first byte. A
    // document without a frame that can do so keeps the text as decoded.
    if (again.IsValid() && document != nullptr && document->frame() != nullptr &&
        DomServices::Current().frame->DecodeDocumentAgain(document->frame(), *document, again)) {
      parser->StopParsing();
      return;
    }
    ++parser->ignored_encoding_declarations_;
  }
  parser->TellDocumentEncoding();
}

void MarkupDocumentParser::TellDocumentEncoding() {
  if (!decoder_ || document_ == nullptr || IsFragmentParser()) return;
  runtime_base::TextEncoding encoding = decoder_->encoding();
  const DocumentEncodingData& current = document_->encoding_data();
  if (!encoding.IsValid() ||
      (current.encoding == encoding && current.saw_decoding_error == decoder_->saw_error())) {
    return;
  }
  DocumentEncodingData data;
  data.encoding = encoding;
  data.detected_from_content = decoder_->source() == kEncodingFromContentDetection;
  data.saw_decoding_error = decoder_->saw_error();
  document_->SetEncodingData(data);
}

bool MarkupDocumentParser::IsWaitingForScripts() const {
  return tree_builder_->HasPendingScript() ||
         (script_runner_ && script_runner_->HasParserBlockingScript()) ||
         permit_->parser_pause_flag;
}

bool MarkupDocumentParser::IsExecutingScript() const {
  return script_runner_ && permit_->script_nesting_level != 0;
}

bool MarkupDocumentParser::ShouldDelayEnd() const {
  return pump_nesting_level_ != 0 || IsPaused() || IsExecutingScript();
}

bool MarkupDocumentParser::HasInsertionPoint() const {
  if (IsStopped()) return false;
  return IsExecutingScript() || (created_by_script_ && !input_.IsClosed());
}

bool MarkupDocumentParser::HasPreloadScanner() const { return preload_scanner_ != nullptr; }

bool MarkupDocumentParser::CurrentTokenPosition(uint32_t* line, uint32_t* column) const {
  if (!tree_builder_ || tree_construction_depth_ == 0) return false;
  *line = tree_builder_->line();
  *column = tree_builder_->column();
  return true;
}

void MarkupDocumentParser::CheckIfBodyStylesheetAdded() {
  if (!style_sheet_added_in_body_) return;
  style_sheet_added_in_body_ = false;
  waiting_for_style_sheets_ = true;
}

void MarkupDocumentParser::CreateTokenizerIfNeeded() {
  if (tokenizer_) return;
  token_ = std::make_unique<runtime_base::MarkupToken>();
  tokenizer_ = runtime_base::MarkupTokenizer::Create(options_, &errors_);
  tree_builder_->set_tokenizer(tokenizer_.get());
}

void MarkupDocumentParser::PumpTokenizerIfPossible() {
  CheckIfBodyStylesheetAdded();
  // A parser fed by speculative chunks has no tokenizer of its own until a script writes.
  if (IsStopped() || IsPaused() || !tokenizer_) return;
  ++pump_nesting_level_;
  if (!tree_builder_->IsFragment()) filter_.set_state(2);
  // The inspection side times each pump of a document's parser; a fragment's parse is part of
  // whatever asked for it.
  const bool probed = !tree_builder_->IsFragment() && document_ != nullptr;
  if (probed) DomServices::Current().probes->WillParseMarkup(this);
  while (true) {
    if (IsStopped()) break;
    if (tree_builder_->HasPendingScript()) {
      RunScriptsForPausedTreeBuilder();
      if (IsStopped()) break;
    }
    if (IsWaitingForScripts() || waiting_for_style_sheets_) {
      if (blocked_since_ == 0) {
        blocked_since_ = MonotonicNowSeconds();
        blocked_on_style_sheets_ = waiting_for_style_sheets_;
      }
      // Look ahead for resources while the parser waits.
      if (!preload_scanner_) {
        preload_scanner_ = std::make_unique<runtime_base::PreloadScanner>(
            runtime_base::PreloadScanner::kMainDocument);
        preload_scanner_->AppendToInput(input_);
      }
      ScanAndPreload(preload_scanner_.get());
      break;
    }
    if (!tokenizer_->NextToken(&input_, token_.get())) break;
    ConstructTreeFromToken();
  }
  if (!IsStopped()) sink_.FlushPendingText();
  if (probed) DomServices::Current().probes->DidParseMarkup(this);
  --pump_nesting_level_;
}

void MarkupDocumentParser::ConstructTreeFromToken() {
  tree_builder_->set_position(input_.CurrentLine(), input_.CurrentColumn());
  if (tree_construction_depth_ != 0) {
    // A token met while another is being put into the tree (markup written in by its work): the
    // kept token is the outer one's, so this one is a token of its own.
    runtime_base::TreeBuilderToken token(token_.get());
    if (token.type != runtime_base::kCharacterToken) token_->Clear();
    ++tree_construction_depth_;
    tree_builder_->ConstructTree(&token);
    --tree_construction_depth_;
  } else {
    built_token_.Refill(token_.get());
    // Character tokens are views of the token's characters; every other token owns its texts.
    if (built_token_.type != runtime_base::kCharacterToken) token_->Clear();
    ++tree_construction_depth_;
    tree_builder_->ConstructTree(&built_token_);
    --tree_construction_depth_;
  }
  CheckIfBodyStylesheetAdded();
  if (token_ && token_->type() != runtime_base::kUninitializedToken) token_->Clear();
}

void MarkupDocumentParser::RunScriptsForPausedTreeBuilder() {
  uint32_t line = 0;
  uint32_t column = 0;
  runtime_base::MarkupNode script = tree_builder_->TakePendingScript(&line, &column);
  // The tree the script sees is complete up to it.
  sink_.FlushPendingText();
  if (script_runner_) script_runner_->ProcessScriptElement(script, line, column);
  CheckIfBodyStylesheetAdded();
}

void MarkupDocumentParser::Append(const RefString& text) {
  if (IsStopped()) return;
  runtime_base::MarkupInputString source;
  source.Init(text.record());
  AppendSource(source);
}

void MarkupDocumentParser::AppendPieces(const std::vector<RefString>& pieces) {
  if (IsStopped() || pieces.empty()) return;
  runtime_base::MarkupInputString source;
  source.Init(pieces.front().record());
  for (size_t i = 1; i < pieces.size(); ++i) {
    runtime_base::MarkupInputString piece;
    piece.Init(pieces[i].record());
    source.Append(piece);
  }
  AppendSource(source);
}

void MarkupDocumentParser::AppendSource(const runtime_base::MarkupInputString& source) {
  if (preload_scanner_) {
    if (input_.IsEmpty() && !IsPaused()) {
      // The parser has caught up with what the scanner read ahead.
      preload_scanner_.reset();
    } else {
      preload_scanner_->AppendToInput(source);
      if (IsPaused()) ScanAndPreload(preload_scanner_.get());
    }
  }
  input_.Append(source);
  // Note: text that arrives while a pump runs waits for that pump, which parses it.
  if (pump_nesting_level_ != 0) return;
  PumpTokenizerIfPossible();
  EndIfDelayed();
}

void MarkupDocumentParser::SetDecoder(std::unique_ptr<ByteStreamTextDecoder> decoder) {
  if (background_) {
    // The look-ahead decodes from now on.
    if (decoder) background_->SetDecoder(std::move(decoder));
    return;
  }
  decoder_ = std::move(decoder);
  needs_decoder_ = decoder_ == nullptr;
}

void MarkupDocumentParser::AppendBytes(const uint8_t* bytes, size_t length) {
  if (IsStopped() || length == 0) return;
  if (!decoder_ && !background_) {
    SetDecoder(std::make_unique<ByteStreamTextDecoder>("text/html", runtime_base::Latin1Encoding(),
                                                       kDetectAll, document_->url()));
  }
  if (parser_runner_ && !IsFragmentParser()) {
    if (!background_) StartBackgroundParser();
    if (background_) {
      background_->AppendRawBytes(std::vector<uint8_t>(bytes, bytes + length));
      return;
    }
  }
  // Optimization: the decoder's pieces keep Latin-1 runs 8-bit around the odd wide character,
  // which the tokenizer reads faster than one widened chunk.
  std::vector<RefString> pieces;
  decoder_->DecodeInto(bytes, length, &pieces);
  TellDocumentEncoding();
  AppendPieces(pieces);
}

void MarkupDocumentParser::Insert(const RefString& text) {
  if (IsStopped()) return;
  CreateTokenizerIfNeeded();
  runtime_base::MarkupInputString source;
  source.Init(text.record());
  source.SetExcludeLineNumbers();
  input_.Prepend(source);
  PumpTokenizerIfPossible();
  if (IsPaused()) {
    if (!insertion_preload_scanner_) {
      insertion_preload_scanner_ =
          std::make_unique<runtime_base::PreloadScanner>(runtime_base::PreloadScanner::kInsertion);
    }
    insertion_preload_scanner_->AppendToInput(source);
    ScanAndPreload(insertion_preload_scanner_.get());
  }
  EndIfDelayed();
}

void MarkupDocumentParser::Flush() {
  if (background_) {
    background_->Flush();
    return;
  }
  if (state_ == kParserDetached || needs_decoder_) return;
  std::vector<RefString> rest;
  decoder_->FlushInto(&rest);
  TellDocumentEncoding();
  AppendPieces(rest);
}

void MarkupDocumentParser::Finish() {
  if (background_) {
    // The end comes with the end-of-file token of the last chunk.
    background_->Finish();
    return;
  }
  Flush();
  if (state_ == kParserDetached) return;
  CreateTokenizerIfNeeded();
  if (!input_.IsClosed()) input_.Close();
  AttemptToEnd();
}

void MarkupDocumentParser::AttemptToEnd() {
  if (ShouldDelayEnd()) {
    end_was_delayed_ = true;
    return;
  }
  PrepareToStopParsing();
}

void MarkupDocumentParser::EndIfDelayed() {
  if (state_ == kParserDetached || !end_was_delayed_ || ShouldDelayEnd()) return;
  end_was_delayed_ = false;
  PrepareToStopParsing();
}

void MarkupDocumentParser::PrepareToStopParsing() {
  // What the tokenizer still holds (the end of the input included) is parsed first.
  if (tokenizer_) PumpTokenizerIfPossible();
  if (IsStopped()) return;
  state_ = kParserStopping;
  if (script_runner_ && document_ != nullptr) {
    // FIXME: the interactive time is stamped in the document's timing record with the loader.
    document_->SetReadyState(kReadyStateInteractive);
  }
  if (state_ == kParserDetached) return;
  AttemptToRunDeferredScriptsAndEnd();
}

void MarkupDocumentParser::AttemptToRunDeferredScriptsAndEnd() {
  if (script_runner_ && !script_runner_->ExecuteScriptsWaitingForParsing()) return;
  End();
}

void MarkupDocumentParser::End() {
  if (have_background_parser_) StopBackgroundParser();
  // The evaluation context goes while its isolate surely lives.
  document_write_evaluator_.reset();
  sink_.FlushPendingText();
  tree_builder_->Finish();
  state_ = kParserStopped;
  if (!tree_builder_->IsFragment() && document_ != nullptr) document_->FinishedParsing();
}

void MarkupDocumentParser::ResumeParsingAfterPause() {
  CheckIfBodyStylesheetAdded();
  if (IsPaused()) return;
  if (blocked_since_ > 0 && document_ != nullptr) {
    ParserTimingRecord::ForDocument(*document_)
        .AddBlockedTime(MonotonicNowSeconds() - blocked_since_, blocked_on_style_sheets_);
  }
  blocked_since_ = 0;
  insertion_preload_scanner_.reset();
  if (last_chunk_before_script_) {
    ValidateSpeculations(std::move(last_chunk_before_script_));
    if (IsPaused()) return;
    PumpPendingSpeculations();
  }
  if (tokenizer_) PumpTokenizerIfPossible();
  EndIfDelayed();
}

void MarkupDocumentParser::NotifyScriptLoaded(void* script) {
  if (IsStopped()) return;
  if (state_ == kParserStopping) {
    AttemptToRunDeferredScriptsAndEnd();
    return;
  }
  if (script_runner_) script_runner_->ExecuteScriptsWaitingForLoad(script);
  if (!IsPaused()) ResumeParsingAfterPause();
}

void MarkupDocumentParser::ExecuteScriptsWaitingForResources() {
  if (IsStopped()) return;
  // A deferred script that waited for the sheets may run now, and the parser end after it.
  if (state_ == kParserStopping) {
    AttemptToRunDeferredScriptsAndEnd();
    return;
  }
  waiting_for_style_sheets_ = false;
  if (script_runner_) script_runner_->ExecuteScriptsWaitingForResources();
  if (!IsPaused()) ResumeParsingAfterPause();
}

void MarkupDocumentParser::AppendCurrentInputToPreloadScanner() {
  if (!preload_scanner_) return;
  preload_scanner_->AppendToInput(input_);
  ScanAndPreload(preload_scanner_.get());
}

void MarkupDocumentParser::ScanAndPreload(runtime_base::PreloadScanner* scanner) {
  // FIXME: the requests go to the loader's preloader once it fetches ahead.
  (void)scanner->Scan(document_ != nullptr ? document_->url() : std::string());
}

void MarkupDocumentParser::StopParsing() {
  StopBackgroundParser();
  document_write_evaluator_.reset();
  if (state_ < kParserStopped) state_ = kParserStopped;
}

void MarkupDocumentParser::Detach() {
  if (state_ != kParserDetached && !IsFragmentParser() && chunk_queue_ != nullptr &&
      chunk_queue_->peak_pending_chunk_count() != 0) {
    RecordPeakBacklog(*chunk_queue_);
  }
  state_ = kParserDetached;
  StopBackgroundParser();
  document_write_evaluator_.reset();
  if (script_runner_) script_runner_->Detach();
  preload_scanner_.reset();
  insertion_preload_scanner_.reset();
  sink_.FlushPendingText();
  document_ = nullptr;
}

// A document pauses and resumes its parser's scheduled work with its tasks, and has it run the
// scripts that waited for its style sheets, through these
// (engine/dom/nodes/document_hooks.h).
[[maybe_unused]] const bool kParserDocumentHooksFilledIn = [] {
  SetDocumentHooks({.parser_tasks_paused =
                        [](Document& document, bool paused) {
                          // The XML parser has no scheduled work and no scripts of its own.
                          MarkupDocumentParser* parser = document.parser();
                          if (parser == nullptr) return;
                          if (paused) {
                            parser->PauseScheduledTasks();
                          } else {
                            parser->UnpauseScheduledTasks();
                          }
                        },
                    .execute_scripts_waiting_for_resources =
                        [](Document& document) {
                          if (MarkupDocumentParser* parser = document.parser()) {
                            parser->ExecuteScriptsWaitingForResources();
                          }
                        }});
  return true;
}();

}  // namespace engine
