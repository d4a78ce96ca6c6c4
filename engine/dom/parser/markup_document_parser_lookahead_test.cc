/*
 * Drives the parser's look-ahead path by hand. Each parser test tokenizes markup into chunks,
 * delivers them to the parser's queue, calls NotifyPendingTokenizedChunks to turn the queue into
 * speculations and hand out or hold their preloads, and in most cases calls
 * PumpPendingSpeculations to build the tree. A script hook installed before the pump decides what
 * happens at a script end tag: nothing, a write into the parser, or a block. Results are read from
 * the dumped tree and the parser's own counters.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/metrics/sample_store.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/parser/markup_document_parser.h"

namespace engine {
namespace {

using runtime_base::CompactMarkupToken;
using runtime_base::PreloadRequest;
using runtime_base::TokenizedChunk;

// Stands in for the script engine at the parser's script hook. It is installed for as long as it
// lives and puts the former hook back when destroyed, so nested hooks must end in reverse order.
// Executing a script does nothing; only preparing one has effects.
class CountingScriptHook final : public runtime_base::ParserScriptHook {
 public:
  CountingScriptHook() : previous_(runtime_base::SetParserScriptHook(this)) {}
  ~CountingScriptHook() override { runtime_base::SetParserScriptHook(previous_); }
  void PrepareScript(runtime_base::ParserScriptRunner* runner, runtime_base::MarkupNode, uint32_t,
                     uint32_t) override {
    ++prepared;
    // Blocking comes before the callback, so a callback set together with block would run with the
    // parser already blocked.
    if (block) runner->BlockParser(&blocking_script);
    if (on_prepare) on_prepare();
  }
  void ExecuteScript(runtime_base::ParserScriptRunner*, void*) override {}

  std::function<void()> on_prepare;
  int prepared = 0;
  bool block = false;
  // Only the address matters: it identifies the script in BlockParser and again in
  // NotifyScriptLoaded.
  int blocking_script = 0;

 private:
  // Declared last on purpose of order: its initializer publishes this object as the hook, and by
  // then the members above already hold their initial values.
  runtime_base::ParserScriptHook* previous_;
};

class SpeculationTest : public DomTest {
 protected:
  // The background start drops the parser's own tokenizer, so a tokenizer found during validation
  // means a script has written something since.
  MarkupDocumentParser* Open() {
    parser_ = GcRootHandle<MarkupDocumentParser>(document()->ImplicitOpen());
    parser_->StartBackgroundParser();
    return parser_.Get();
  }
  std::string Tree() { return DumpNodeTree(*document()); }

  // The tokens of `markup` as the look-ahead would send them.
  static std::unique_ptr<TokenizedChunk> Chunk(const char* markup, bool starts_script = false) {
    auto chunk = std::make_unique<TokenizedChunk>();
    chunk->starts_script = starts_script;
    runtime_base::MarkupParseErrors errors;
    auto tokenizer = runtime_base::MarkupTokenizer::Create({}, &errors);
    runtime_base::MarkupInputString input;
    RefString text = Str(markup);
    input.Init(text.record());
    runtime_base::MarkupToken token;
    // The input is never closed, so the loop ends when the characters run out and no end-of-file
    // token is made. An end-of-file token would make the parser prepare to stop, and later chunks
    // would not be built.
    while (tokenizer->NextToken(&input, &token)) {
      chunk->tokens.emplace_back(token, input.CurrentLine(), input.CurrentColumn());
      token.Clear();
    }
    return chunk;
  }
  void Deliver(std::unique_ptr<TokenizedChunk> chunk) {
    parser_->chunk_queue()->Put(std::move(chunk));
  }

  // Roots the parser for the whole test, which keeps the raw pointer returned by Open usable.
  GcRootHandle<MarkupDocumentParser> parser_;
};

// Element tokens in a first chunk, and whether the pump stops before a second chunk that starts
// a script.
class SpeculationYieldTest : public SpeculationTest,
                             public testing::WithParamInterface<std::pair<int, bool>> {};

TEST_P(SpeculationYieldTest, ThePumpYieldsBeforeAScriptChunkOnlyAfterMoreThanFiftyElementTokens) {
  const auto [element_tokens, yields] = GetParam();
  MarkupDocumentParser* parser = Open();
  std::string markup;
  // Start and end tags both count as element tokens, so 51 means 26 starts and 25 ends.
  // Alternating them keeps at most one b element open.
  for (int i = 0; i < element_tokens; ++i) markup += (i % 2 == 0) ? "<b>" : "</b>";
  Deliver(Chunk(markup.c_str()));
  Deliver(Chunk("<i>x</i>", /*starts_script=*/true));
  parser->NotifyPendingTokenizedChunks();
  EXPECT_EQ(parser->speculation_count(), 2u);
  // Read after the notification, which may itself schedule a continuation; the difference below
  // then counts the pump's alone.
  uint32_t scheduled = parser->continuations_scheduled();
  parser->PumpPendingSpeculations();
  EXPECT_EQ(parser->speculation_count(), yields ? 1u : 0u);
  EXPECT_EQ(parser->continuations_scheduled() - scheduled, yields ? 1u : 0u);
  // A yielded pump goes on from the chunk it stopped before.
  parser->PumpPendingSpeculations();
  EXPECT_EQ(parser->speculation_count(), 0u);
  EXPECT_NE(Tree().find("\"x\""), std::string::npos);
}

// The two sides of the limit: the pump compares with greater-than 50, so 50 runs on into the
// script chunk and 51 stops before it.
INSTANTIATE_TEST_SUITE_P(ElementTokens, SpeculationYieldTest,
                         testing::Values(std::pair{50, false}, std::pair{51, true}));

// The token count matters only when the next chunk starts a script, so 1000 tokens alone do not
// yield. Ten seconds is past the half-second limit, and pending priority work yields with nothing
// else set.
TEST_F(SpeculationTest, ThePumpYieldsForHighPriorityWorkOrALongRunButNotForTokensAlone) {
  EXPECT_FALSE(MarkupDocumentParser::ShouldYieldSpeculationPump(false, 0, false, 1000));
  EXPECT_TRUE(MarkupDocumentParser::ShouldYieldSpeculationPump(true, 0, false, 0));
  EXPECT_TRUE(MarkupDocumentParser::ShouldYieldSpeculationPump(false, 10, false, 0));
}

// The samples a histogram holds so far: how many, and their sum.
std::pair<int32_t, int64_t> Samples(const char* name) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(name);
  // A histogram nobody has recorded to yet reads as empty, so differences between two readings
  // hold whether or not an earlier test used it.
  if (histogram == nullptr) return {0, 0};
  auto samples = histogram->CopySamples();
  return {samples->TotalCount(), samples->sum()};
}

// Detaching a document parser records the most chunks and tokens that waited for it at once, one
// sample each however often it is detached; a fragment parser records nothing.
TEST_F(SpeculationTest, DetachRecordsThePeakBacklogOfADocumentParser) {
  base::HistogramRegistry::Instance();
  const auto chunks_before = Samples(kParserPeakPendingChunksHistogram);
  const auto tokens_before = Samples(kParserPeakPendingTokensHistogram);

  GcRootHandle<MarkupDocumentParser> fragment_parser(MarkupDocumentParser::CreateForFragment(
      document()->CreateDocumentFragment(), NewElement("div"), 0));
  // Gives the fragment parser a backlog too, so an unchanged histogram is not merely the result of
  // an empty queue.
  fragment_parser->chunk_queue()->Put(Chunk("<p>a</p>"));
  fragment_parser->Detach();
  EXPECT_EQ(Samples(kParserPeakPendingChunksHistogram), chunks_before);

  MarkupDocumentParser* parser = Open();
  std::unique_ptr<TokenizedChunk> first = Chunk("<p>a</p>");
  std::unique_ptr<TokenizedChunk> second = Chunk("<b>b</b><i>c</i>");
  // Counted before the chunks are moved away: 3 tokens in the first and 6 in the second, so the
  // token sum should grow by 9.
  const int64_t tokens = static_cast<int64_t>(first->tokens.size() + second->tokens.size());
  Deliver(std::move(first));
  Deliver(std::move(second));
  parser->NotifyPendingTokenizedChunks();
  // Nothing waits any more once this returns, so the sample of 2 chunks must be the remembered
  // peak and not the backlog at detach.
  parser->PumpPendingSpeculations();
  parser->Detach();
  parser->Detach();
  const auto chunks_after = Samples(kParserPeakPendingChunksHistogram);
  const auto tokens_after = Samples(kParserPeakPendingTokensHistogram);
  EXPECT_EQ(chunks_after.first, chunks_before.first + 1);
  EXPECT_EQ(chunks_after.second, chunks_before.second + 2);
  EXPECT_EQ(tokens_after.first, tokens_before.first + 1);
  EXPECT_EQ(tokens_after.second, tokens_before.second + tokens);
}

// The hook writes nothing, so validation after the script finds no tokenizer and returns early,
// leaving the second chunk in place to be pumped.
TEST_F(SpeculationTest, ChunksBuildTheTreeAndStandWhenNoScriptWrote) {
  CountingScriptHook hook;
  MarkupDocumentParser* parser = Open();
  Deliver(Chunk("<p class=a>one<script></script>"));
  Deliver(Chunk("<p>two"));
  parser->NotifyPendingTokenizedChunks();
  parser->PumpPendingSpeculations();
  EXPECT_EQ(hook.prepared, 1);
  EXPECT_EQ(parser->speculation_count(), 0u);
  EXPECT_TRUE(parser->discarded_speculation_token_counts().empty());
  std::string tree = Tree();
  EXPECT_NE(tree.find("class=\"a\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("\"one\""), std::string::npos) << tree;
  EXPECT_NE(tree.find("\"two\""), std::string::npos) << tree;
}

// The written text ends inside a tag name, which leaves the tokenizer outside its data state. The
// second chunk was tokenized as if from plain data, so validation discards it and builds a
// checkpoint from the first chunk.
TEST_F(SpeculationTest, AnUnfinishedWrittenTagDiscardsTheSpeculationsWithACheckpoint) {
  CountingScriptHook hook;
  MarkupDocumentParser* parser = Open();
  hook.on_prepare = [&] { parser->Insert(Str("<di")); };
  std::unique_ptr<TokenizedChunk> first = Chunk("<p>one<script></script>");
  // Distinct values, to show that each checkpoint number is carried over from the chunk that held
  // the script.
  first->input_checkpoint = 7;
  first->preload_scanner_checkpoint = 9;
  Deliver(std::move(first));
  std::unique_ptr<TokenizedChunk> second = Chunk("<p>two</p><p>three</p>");
  const uint64_t second_tokens = second->tokens.size();
  Deliver(std::move(second));
  parser->NotifyPendingTokenizedChunks();
  // Taken before the pump, because discarding invalidates the links already given out and then
  // makes a fresh one for the checkpoint.
  base::WeakLink<MarkupDocumentParser> old_link = parser->GetWeakLink();
  parser->PumpPendingSpeculations();
  EXPECT_FALSE(old_link.IsValid());
  EXPECT_EQ(parser->speculation_count(), 0u);
  ASSERT_EQ(parser->discarded_speculation_token_counts().size(), 1u);
  EXPECT_EQ(parser->discarded_speculation_token_counts()[0], second_tokens);
  // With no look-ahead thread to resume, the checkpoint stays in the parser until it is taken
  // here.
  std::unique_ptr<BackgroundParserCheckpoint> checkpoint = parser->TakeResumeCheckpoint();
  ASSERT_NE(checkpoint, nullptr);
  ASSERT_NE(checkpoint->tokenizer, nullptr);
  EXPECT_NE(checkpoint->tokenizer->state(), runtime_base::MarkupTokenizerState::kData);
  EXPECT_EQ(checkpoint->input_checkpoint, 7u);
  EXPECT_EQ(checkpoint->preload_scanner_checkpoint, 9u);
  EXPECT_TRUE(checkpoint->parser.IsValid());
  EXPECT_EQ(Tree().find("two"), std::string::npos);
}

// Stopping kills the weak links, but a chunk put straight into the queue does not go through one.
// The notification still empties the queue, then returns because the parser is no longer parsing.
TEST_F(SpeculationTest, LateChunksAreDropped) {
  MarkupDocumentParser* parser = Open();
  base::WeakLink<MarkupDocumentParser> link = parser->GetWeakLink();
  parser->StopParsing();
  EXPECT_EQ(link.get(), nullptr);
  Deliver(Chunk("<p>late"));
  parser->NotifyPendingTokenizedChunks();
  EXPECT_EQ(parser->speculation_count(), 0u);
  EXPECT_EQ(Tree().find("late"), std::string::npos);
}

TEST_F(SpeculationTest, APendingPolicyMetaTokenHoldsEveryPreloadUntilItIsParsed) {
  MarkupDocumentParser* parser = Open();
  std::unique_ptr<TokenizedChunk> chunk =
      Chunk("<html><head><meta http-equiv=Content-Security-Policy content=x><body>");
  // Counts tokens from zero: html, head, meta. The index must lie inside the chunk, or the
  // notification traps.
  chunk->pending_meta_policy_token_index = 2;
  chunk->preloads = {PreloadRequest{"a.js", runtime_base::kPreloadScript},
                     PreloadRequest{"l.css", runtime_base::kPreloadLink}};
  Deliver(std::move(chunk));
  parser->NotifyPendingTokenizedChunks();
  EXPECT_TRUE(parser->HasPendingMetaPolicyToken());
  EXPECT_TRUE(parser->dispatched_preloads().empty());
  EXPECT_EQ(parser->queued_preload_count(), 2u);
  parser->PumpPendingSpeculations();
  // The html element alone releases nothing while the policy token is pending. Once the meta token
  // has been built, the pointer is cleared and both preloads go out in queue order.
  EXPECT_FALSE(parser->HasPendingMetaPolicyToken());
  ASSERT_EQ(parser->dispatched_preloads().size(), 2u);
  EXPECT_EQ(parser->dispatched_preloads()[0].url, "a.js");
  EXPECT_EQ(parser->dispatched_preloads()[1].url, "l.css");
}

TEST_F(SpeculationTest, WithoutADocumentElementOnlyLinkPreloadsGoAtOnce) {
  MarkupDocumentParser* parser = Open();
  std::unique_ptr<TokenizedChunk> chunk = Chunk("<p>first<br>second");
  chunk->preloads = {PreloadRequest{"a.js", runtime_base::kPreloadScript},
                     PreloadRequest{"l.css", runtime_base::kPreloadLink}};
  // The text tokens: p is 0, "first" 1, br 2 and "second" 3. Their text is copied to the queue as
  // script source.
  chunk->document_write_script_indices = {1, 3};
  Deliver(std::move(chunk));
  parser->NotifyPendingTokenizedChunks();
  ASSERT_EQ(parser->dispatched_preloads().size(), 1u);
  EXPECT_EQ(parser->dispatched_preloads()[0].url, "l.css");
  ASSERT_EQ(parser->queued_document_write_scripts().size(), 2u);
  EXPECT_EQ(parser->queued_document_write_scripts()[0], u"first");
  EXPECT_EQ(parser->queued_document_write_scripts()[1], u"second");
  EXPECT_EQ(parser->document_write_scripts_considered(), 0u);
  // The document element arrives with the first token: the queues are let go in order.
  parser->PumpPendingSpeculations();
  ASSERT_EQ(parser->dispatched_preloads().size(), 2u);
  EXPECT_EQ(parser->dispatched_preloads()[1].url, "a.js");
  EXPECT_TRUE(parser->queued_document_write_scripts().empty());
  // This counter rises before any check on whether the script can be evaluated, so 2 shows only
  // that both left the queue.
  EXPECT_EQ(parser->document_write_scripts_considered(), 2u);
}

// The block outlasts the script step, so the first chunk is set aside unvalidated and the pump
// stops with the second still waiting. Reporting the script as loaded validates the first chunk
// and goes on to the second without another explicit pump.
TEST_F(SpeculationTest, AChunkHeldBeforeABlockingScriptIsValidatedWhenTheScriptHasRun) {
  CountingScriptHook hook;
  hook.block = true;
  MarkupDocumentParser* parser = Open();
  Deliver(Chunk("<p>one<script></script>"));
  Deliver(Chunk("<p>two"));
  parser->NotifyPendingTokenizedChunks();
  parser->PumpPendingSpeculations();
  EXPECT_TRUE(parser->IsPaused());
  EXPECT_EQ(parser->speculation_count(), 1u);
  EXPECT_EQ(Tree().find("two"), std::string::npos);
  parser->NotifyScriptLoaded(&hook.blocking_script);
  EXPECT_FALSE(parser->IsPaused());
  EXPECT_EQ(parser->speculation_count(), 0u);
  EXPECT_TRUE(parser->discarded_speculation_token_counts().empty());
  EXPECT_NE(Tree().find("\"two\""), std::string::npos);
}

TEST_F(SpeculationTest, APolicyTokenAPauseLeftUnreadDoesNotOutliveItsChunk) {
  CountingScriptHook hook;
  hook.block = true;
  MarkupDocumentParser* parser = Open();
  std::unique_ptr<TokenizedChunk> chunk =
      Chunk("<script></script><meta http-equiv=Content-Security-Policy content=x>");
  // The pause falls after token 1, the script end tag, so the meta token at 2 is never reached.
  // When the chunk ends, the pointer into its tokens is cleared and the held preload is released.
  chunk->pending_meta_policy_token_index = 2;
  chunk->preloads = {PreloadRequest{"a.js", runtime_base::kPreloadScript}};
  Deliver(std::move(chunk));
  parser->NotifyPendingTokenizedChunks();
  parser->PumpPendingSpeculations();
  // The chunk's tokens are gone with it; the parser holds no pointer into them.
  EXPECT_FALSE(parser->HasPendingMetaPolicyToken());
  EXPECT_EQ(parser->queued_preload_count(), 0u);
  Deliver(Chunk("<p>next"));
  // The parser is still paused, so this only queues the chunk; the script load below gets it
  // built.
  parser->NotifyPendingTokenizedChunks();
  parser->NotifyScriptLoaded(&hook.blocking_script);
  EXPECT_NE(Tree().find("\"next\""), std::string::npos);
}

}  // namespace
}  // namespace engine
