// The document parser's side of speculative tokenizing: chunks of tokens made ahead of the
// parser, fed to the tree builder in pumps that yield between chunks, checked against what the
// parser's own state says after scripts ran, and thrown away (with a checkpoint for the
// look-ahead to restart from) when a script changed what the tokenizer would have produced. Also
// the preloads the look-ahead found, held back while the document has no document element or a
// content-security-policy meta element is still unparsed.

#include <chrono>
#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/parser/document_write_evaluator.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "runtime_base/markup/markup_text.h"
#include "runtime_base/process/script_engine_support.h"

namespace engine {
namespace {

// How long one speculation pump may run before it lets the event loop in.
constexpr double kSpeculationPumpSeconds = 0.5;
// Element tokens after which a pump yields before a chunk that starts a script.
constexpr uint64_t kElementTokensBeforeScriptYield = 50;

double MonotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

bool MarkupDocumentParser::ShouldYieldSpeculationPump(bool high_priority_work_pending,
                                                      double elapsed_seconds,
                                                      bool next_chunk_starts_script,
                                                      uint64_t element_tokens) {
  return high_priority_work_pending || elapsed_seconds > kSpeculationPumpSeconds ||
         (next_chunk_starts_script && element_tokens > kElementTokensBeforeScriptYield);
}

std::vector<uint32_t> MarkupDocumentParser::SimulatedTreeBuilderState() const {
  // The state the look-ahead simulates: the insertion mode and whether foreign content is open
  // is what decides how the tokenizer reads what follows.
  return {static_cast<uint32_t>(tree_builder_->insertion_mode())};
}

void MarkupDocumentParser::UseThreading(base::RefPtr<base::TaskRunner> parser_runner) {
  parser_runner_ = std::move(parser_runner);
}

void MarkupDocumentParser::StartBackgroundParser() {
  have_background_parser_ = true;
  tree_builder_->set_tokenizer(nullptr);
  tokenizer_.reset();
  token_.reset();
  // Without the threaded policy the chunks are put into chunk_queue() by whoever tokenizes
  // ahead; with it, the look-ahead thread does.
  if (!parser_runner_ || background_) return;
  BackgroundParserConfig config;
  config.parser = weak_links_.GetWeakLink();
  config.parser_runner = parser_runner_;
  config.queue = chunk_queue_;
  if (!decoder_) {
    decoder_ = std::make_unique<ByteStreamTextDecoder>("text/html", runtime_base::Latin1Encoding(),
                                                       kDetectAll, document_->url());
  }
  config.decoder = std::move(decoder_);
  needs_decoder_ = true;
  config.options = options_;
  config.document_url = document_ != nullptr ? document_->url() : std::string();
  background_ = BackgroundMarkupParser::Create(std::move(config));
}

void MarkupDocumentParser::ScheduleContinuation() {
  ++continuations_scheduled_;
  if (!parser_runner_) return;
  parser_runner_->PostTask(KILN_FROM_HERE, base::BindOnce(&MarkupDocumentParser::RunContinuation,
                                                          continuation_links_.GetWeakLink()));
}

void MarkupDocumentParser::RunContinuation() {
  if (state_ != kParserParsing) return;
  if (scheduled_tasks_paused_) {
    continuation_held_ = true;
    return;
  }
  PumpPendingSpeculations();
}

void MarkupDocumentParser::UnpauseScheduledTasks() {
  scheduled_tasks_paused_ = false;
  if (!continuation_held_) return;
  continuation_held_ = false;
  ScheduleContinuation();
}

void MarkupDocumentParser::StopBackgroundParser() {
  have_background_parser_ = false;
  // Joins the look-ahead thread; what it still had queued is dropped.
  background_.reset();
  // Every link to the parser, held by work the look-ahead posted or by checkpoints, reads as
  // dead from now on.
  weak_links_.Invalidate();
}

void MarkupDocumentParser::Preload(std::vector<runtime_base::PreloadRequest> requests) {
  // Fetched ahead through the document's frame (scripts; the elements of the other kinds fetch
  // for themselves), and recorded.
  for (runtime_base::PreloadRequest& request : requests) {
    if (document_ != nullptr) {
      DomServices::Current().html->PreloadResource(*document_, request.url, request.kind);
    }
    dispatched_preloads_.push_back(std::move(request));
  }
}

void MarkupDocumentParser::NotifyPendingTokenizedChunks() {
  std::vector<std::unique_ptr<runtime_base::TokenizedChunk>> chunks = chunk_queue_->TakeAll();
  // Chunks that arrive after parsing stopped are dropped unread.
  if (state_ != kParserParsing) return;
  for (const auto& chunk : chunks) {
    int32_t index = chunk->pending_meta_policy_token_index;
    if (index == -1) continue;
    // A chunk naming a token it does not hold is a broken look-ahead.
    if (index < 0 || static_cast<size_t>(index) >= chunk->tokens.size()) __builtin_trap();
    pending_meta_policy_token_ = &chunk->tokens[index];
  }
  bool hold = pending_meta_policy_token_ != nullptr || document_ == nullptr ||
              document_->documentElement() == nullptr;
  if (hold) {
    std::vector<runtime_base::PreloadRequest> link_preloads;
    for (auto& chunk : chunks) {
      for (runtime_base::PreloadRequest& request : chunk->preloads) {
        if (pending_meta_policy_token_ == nullptr && request.kind == runtime_base::kPreloadLink) {
          link_preloads.push_back(std::move(request));
        } else {
          queued_preloads_.push_back(std::move(request));
        }
      }
      chunk->preloads.clear();
      for (uint32_t index : chunk->document_write_script_indices) {
        if (index >= chunk->tokens.size()) __builtin_trap();
        queued_document_write_scripts_.push_back(chunk->tokens[index].data());
      }
    }
    Preload(std::move(link_preloads));
  } else {
    for (auto& chunk : chunks) Preload(std::move(chunk->preloads));
    for (auto& chunk : chunks) {
      for (uint32_t index : chunk->document_write_script_indices) {
        if (index >= chunk->tokens.size()) __builtin_trap();
        PreloadFromDocumentWriteScript(chunk->tokens[index].data());
      }
    }
  }
  for (auto& chunk : chunks) speculations_.push_back(std::move(chunk));
  if (!IsPaused()) ScheduleContinuation();
}

void MarkupDocumentParser::PumpPendingSpeculations() {
  if (IsWaitingForScripts() || speculation_pump_nesting_level_ != 0) {
    ScheduleContinuation();
    return;
  }
  ++speculation_pump_nesting_level_;
  double start = MonotonicSeconds();
  uint64_t element_tokens = 0;
  while (!speculations_.empty()) {
    std::unique_ptr<runtime_base::TokenizedChunk> chunk = std::move(speculations_.front());
    speculations_.pop_front();
    element_tokens += ProcessTokenizedChunk(std::move(chunk));
    CheckIfBodyStylesheetAdded();
    if (state_ != kParserParsing || IsPaused()) break;
    if (speculations_.empty()) break;
    // FIXME: the event loop's high-priority work becomes visible here with the frame scheduler.
    if (ShouldYieldSpeculationPump(false, MonotonicSeconds() - start,
                                   speculations_.front()->starts_script, element_tokens)) {
      ScheduleContinuation();
      break;
    }
  }
  --speculation_pump_nesting_level_;
}

uint64_t MarkupDocumentParser::ProcessTokenizedChunk(
    std::unique_ptr<runtime_base::TokenizedChunk> chunk) {
  std::vector<runtime_base::CompactMarkupToken> tokens = std::move(chunk->tokens);
  chunk->tokens.clear();
  if (background_) background_->StartedChunk(chunk->input_checkpoint);
  uint64_t element_tokens = 0;
  if (state_ == kParserDetached) return 0;
  for (size_t i = 0; i < tokens.size(); ++i) {
    const runtime_base::CompactMarkupToken& token = tokens[i];
    if (!chunk->starts_script && token.IsTag()) ++element_tokens;
    ConstructTreeFromCompactToken(token);
    if (IsStopped()) break;
    if (&token == pending_meta_policy_token_) {
      pending_meta_policy_token_ = nullptr;
      FetchQueuedPreloads();
    }
    if (IsPaused()) {
      if (IsWaitingForScripts()) RunScriptsForPausedTreeBuilder();
      if (IsStopped()) break;
      ValidateSpeculations(std::move(chunk));
      break;
    }
    if (token.type() == runtime_base::kEndOfFileToken) {
      PrepareToStopParsing();
      break;
    }
  }
  if (!IsStopped()) sink_.FlushPendingText();
  // A policy token this chunk never reached goes with its tokens: nothing may point at them,
  // and what it held back is let go as if it had been parsed.
  if (pending_meta_policy_token_ != nullptr && !tokens.empty() &&
      pending_meta_policy_token_ >= tokens.data() &&
      pending_meta_policy_token_ < tokens.data() + tokens.size()) {
    pending_meta_policy_token_ = nullptr;
    FetchQueuedPreloads();
  }
  return element_tokens;
}

void MarkupDocumentParser::ConstructTreeFromCompactToken(
    const runtime_base::CompactMarkupToken& compact) {
  runtime_base::MarkupToken source;
  compact.CopyTo(&source);
  tree_builder_->set_position(compact.line(), compact.column());
  runtime_base::TreeBuilderToken token(&source);
  ++tree_construction_depth_;
  tree_builder_->ConstructTree(&token);
  --tree_construction_depth_;
  CheckIfBodyStylesheetAdded();
}

void MarkupDocumentParser::ValidateSpeculations(
    std::unique_ptr<runtime_base::TokenizedChunk> chunk) {
  if (IsPaused()) {
    // Checked again once the pause ends.
    last_chunk_before_script_ = std::move(chunk);
    return;
  }
  std::unique_ptr<runtime_base::MarkupTokenizer> tokenizer = std::move(tokenizer_);
  std::unique_ptr<runtime_base::MarkupToken> token = std::move(token_);
  tree_builder_->set_tokenizer(nullptr);
  // No script wrote anything since the speculations were made.
  if (!tokenizer) return;
  if (chunk->tokenizer_state == runtime_base::MarkupTokenizerState::kData &&
      tokenizer->state() == runtime_base::MarkupTokenizerState::kData && input_.IsEmpty() &&
      SimulatedTreeBuilderState() == chunk->tree_builder_state) {
    return;
  }
  DiscardSpeculationsAndResumeFrom(std::move(chunk), std::move(token), std::move(tokenizer));
}

void MarkupDocumentParser::DiscardSpeculationsAndResumeFrom(
    std::unique_ptr<runtime_base::TokenizedChunk> chunk,
    std::unique_ptr<runtime_base::MarkupToken> token,
    std::unique_ptr<runtime_base::MarkupTokenizer> tokenizer) {
  // Whatever the abandoned look-ahead run still sends is ignored.
  weak_links_.Invalidate();
  uint64_t discarded_tokens = 0;
  for (const auto& speculation : speculations_) discarded_tokens += speculation->tokens.size();
  discarded_token_counts_.push_back(discarded_tokens);
  speculations_.clear();
  pending_meta_policy_token_ = nullptr;
  queued_preloads_.clear();

  auto checkpoint = std::make_unique<BackgroundParserCheckpoint>();
  checkpoint->parser = weak_links_.GetWeakLink();
  checkpoint->token = std::move(token);
  checkpoint->tokenizer = std::move(tokenizer);
  checkpoint->tree_builder_state = SimulatedTreeBuilderState();
  checkpoint->input_checkpoint = chunk->input_checkpoint;
  checkpoint->preload_scanner_checkpoint = chunk->preload_scanner_checkpoint;
  runtime_base::MarkupInputString rest = input_;
  while (!rest.IsEmpty()) {
    checkpoint->unparsed_input.push_back(rest.CurrentChar());
    rest.Advance();
  }
  input_ = runtime_base::MarkupInputString();
  if (background_) {
    background_->ResumeFrom(std::move(checkpoint));
    return;
  }
  // Without the look-ahead thread the checkpoint waits here for whoever restarts it.
  resume_checkpoint_ = std::move(checkpoint);
}

void MarkupDocumentParser::DocumentElementAvailable() { FetchQueuedPreloads(); }

void MarkupDocumentParser::FetchQueuedPreloads() {
  if (pending_meta_policy_token_ != nullptr || document_ == nullptr ||
      document_->documentElement() == nullptr) {
    return;
  }
  if (!queued_preloads_.empty()) Preload(std::exchange(queued_preloads_, {}));
  std::vector<std::u16string> scripts = std::exchange(queued_document_write_scripts_, {});
  for (const std::u16string& script : scripts) PreloadFromDocumentWriteScript(script);
}

void MarkupDocumentParser::PreloadFromDocumentWriteScript(const std::u16string& source) {
  ++document_write_scripts_considered_;
  if (document_ == nullptr) return;
  if (!document_write_evaluator_) {
    document_write_evaluator_ = std::make_unique<DocumentWriteEvaluator>(*document_);
  }
  if (!document_write_evaluator_->HasCapturedTexts()) return;
  if (!DocumentWriteEvaluationEnabled()) return;
  v8::Isolate* isolate = runtime_base::CurrentScriptIsolateIfAny();
  if (isolate == nullptr) return;
  document_write_evaluator_->EnsureEvaluationContext(isolate);
  std::u16string written = document_write_evaluator_->Evaluate(isolate, source);
  ++document_write_scripts_evaluated_;
  // The written markup is scanned for what its tags ask for, as the look-ahead scans the
  // document's own.
  runtime_base::MarkupParseErrors errors;
  auto tokenizer = runtime_base::MarkupTokenizer::Create(options_, &errors);
  runtime_base::MarkupInputString input;
  if (!written.empty()) {
    RefString text = RefString::Adopt(runtime_base::MakeMarkupRecord(
        written.data(), static_cast<uint32_t>(written.size()), false));
    input.Init(text.record());
  }
  input.Close();
  runtime_base::MarkupToken token;
  std::vector<runtime_base::PreloadRequest> found;
  while (tokenizer->NextToken(&input, &token)) {
    if (token.type() == runtime_base::kEndOfFileToken) break;
    runtime_base::PreloadRequest request;
    if (FindPreloadOfTag(token, document_->url(), &request)) found.push_back(std::move(request));
    token.Clear();
  }
  document_write_preloads_found_ += found.size();
  Preload(std::move(found));
}

}  // namespace engine
