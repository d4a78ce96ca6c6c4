// The look-ahead thread: what its chunks carry, and documents parsed through it against the same
// markup parsed on the parser's own thread. The tests wait for the thread through its idle
// signal and run the parser's tasks themselves; nothing depends on timing.

#include "engine/dom/parser/background_markup_parser.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "base/tasks/task_runner.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_tree_dump.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/parser/markup_document_parser.h"
#include "runtime_base/markup/parser_script_runner.h"

namespace engine {
namespace {

using runtime_base::TokenizedChunk;

// A task runner for the test's thread that takes posts from any thread.
class LockedTaskRunner final : public base::TaskRunner {
 public:
  bool PostTaskAfter(const base::CodeLocation&, base::BoundCallback task, base::Duration) override {
    std::lock_guard<std::mutex> lock(mutex_);
    tasks_.push_back(std::move(task));
    return true;
  }
  bool PostOuterRunTaskAfter(const base::CodeLocation& location, base::BoundCallback task,
                             base::Duration delay) override {
    return PostTaskAfter(location, std::move(task), delay);
  }
  bool IsCurrentSequence() const override { return std::this_thread::get_id() == owner_; }

  // Runs what was posted so far and what that posts; false when nothing was pending.
  bool RunPending() {
    bool ran = false;
    for (;;) {
      base::BoundCallback task;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        if (tasks_.empty()) return ran;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task.RunOnce();
      ran = true;
    }
  }

 private:
  ~LockedTaskRunner() override = default;
  std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::deque<base::BoundCallback> tasks_;
};

// Writes `written` when the parser prepares its first script, as document.write would.
class WritingScriptHook final : public runtime_base::ParserScriptHook {
 public:
  explicit WritingScriptHook(std::function<void()> write)
      : write_(std::move(write)), previous_(runtime_base::SetParserScriptHook(this)) {}
  ~WritingScriptHook() override { runtime_base::SetParserScriptHook(previous_); }
  void PrepareScript(runtime_base::ParserScriptRunner*, runtime_base::MarkupNode, uint32_t,
                     uint32_t) override {
    if (++prepared == 1 && write_) write_();
  }
  void ExecuteScript(runtime_base::ParserScriptRunner*, void*) override {}
  int prepared = 0;

 private:
  std::function<void()> write_;
  runtime_base::ParserScriptHook* previous_;
};

class BackgroundMarkupParserTest : public DomTest {
 protected:
  void TearDown() override {
    // The threads stop before the fixture's documents go.
    for (auto& parser : parsers_) parser->Detach();
    parsers_.clear();
    documents_.clear();
    if (saved_html_hooks_ != nullptr) DomServices::Current().html = saved_html_hooks_;
    DomTest::TearDown();
  }

  Document* NewDocument() {
    documents_.emplace_back(
        HtmlDocument::Create(DocumentInit::Create("https://a.test/d/", nullptr)));
    return documents_.back().Get();
  }

  MarkupDocumentParser* OpenParser(Document* document, bool threaded) {
    parsers_.emplace_back(document->ImplicitOpen());
    MarkupDocumentParser* parser = parsers_.back().Get();
    if (threaded) parser->UseThreading(runner_);
    return parser;
  }

  // Feeds `markup` in pieces of `piece` bytes and ends it; a threaded parser is driven until it
  // stopped: the look-ahead catches up, then the parser's tasks run, until nothing is left.
  void Parse(MarkupDocumentParser* parser, const std::string& markup, size_t piece) {
    for (size_t at = 0; at < markup.size(); at += piece) {
      size_t length = std::min(piece, markup.size() - at);
      parser->AppendBytes(reinterpret_cast<const uint8_t*>(markup.data() + at), length);
    }
    parser->Finish();
    for (int round = 0; round < 1000 && !parser->IsStopped(); ++round) {
      if (BackgroundMarkupParser* background = parser->background_parser()) {
        background->WaitUntilIdle();
      }
      runner_->RunPending();
    }
  }

  std::string ParseAndDump(const std::string& markup, bool threaded, size_t piece) {
    Document* document = NewDocument();
    MarkupDocumentParser* parser = OpenParser(document, threaded);
    Parse(parser, markup, piece);
    EXPECT_TRUE(parser->IsStopped());
    return DumpNodeTree(*document);
  }

  // Runs a look-ahead on its own and hands back the chunks it made for `markup`.
  std::vector<std::unique_ptr<TokenizedChunk>> ChunksOf(const std::string& markup) {
    auto queue = std::make_shared<runtime_base::TokenizedChunkQueue>();
    BackgroundParserConfig config;
    config.parser_runner = runner_;
    config.queue = queue;
    config.decoder = std::make_unique<ByteStreamTextDecoder>(
        "text/html", runtime_base::Utf8Encoding(), kDetectNoContentDetection, "https://a.test/d/");
    config.document_url = "https://a.test/d/";
    std::unique_ptr<BackgroundMarkupParser> background =
        BackgroundMarkupParser::Create(std::move(config));
    background->AppendRawBytes(std::vector<uint8_t>(markup.begin(), markup.end()));
    background->Finish();
    background->WaitUntilIdle();
    background->Stop();
    return queue->TakeAll();
  }

  base::RefPtr<LockedTaskRunner> runner_ = base::MakeRefCounted<LockedTaskRunner>();
  std::vector<GcRootHandle<Document>> documents_;
  DomHtmlHooks* saved_html_hooks_ = nullptr;
  std::vector<GcRootHandle<MarkupDocumentParser>> parsers_;
};

TEST_F(BackgroundMarkupParserTest, ChunksEndAfterScriptsAndCarryWhatTheLookAheadNoticed) {
  std::vector<std::unique_ptr<TokenizedChunk>> chunks = ChunksOf(
      "<head><meta http-equiv=Content-Security-Policy content=x>"
      "<link rel='alternate stylesheet' href=a.css><script src=../s.js></script>"
      "<script>document.write('<p>')</script></head>"
      "<body><img src=i.png><link rel=preload href=p.js><svg><script>x</script></svg>");
  ASSERT_EQ(chunks.size(), 3u);
  // The first chunk leads into a script and ends with it; it holds the policy token.
  EXPECT_TRUE(chunks[0]->starts_script);
  EXPECT_EQ(chunks[0]->tokens.back().type(), runtime_base::kEndTagToken);
  EXPECT_EQ(chunks[0]->tokens.back().data(), u"script");
  ASSERT_GE(chunks[0]->pending_meta_policy_token_index, 0);
  EXPECT_EQ(chunks[0]->tokens[chunks[0]->pending_meta_policy_token_index].data(), u"meta");
  ASSERT_EQ(chunks[0]->preloads.size(), 2u);
  EXPECT_EQ(chunks[0]->preloads[0].url, "https://a.test/d/a.css");
  EXPECT_EQ(chunks[0]->preloads[0].kind, runtime_base::kPreloadStyleSheet);
  EXPECT_EQ(chunks[0]->preloads[1].url, "https://a.test/s.js");
  EXPECT_EQ(chunks[0]->preloads[1].kind, runtime_base::kPreloadScript);
  EXPECT_TRUE(chunks[0]->document_write_script_indices.empty());
  // The inline script's text is read as script data, whole, and marked as a writer.
  ASSERT_EQ(chunks[1]->document_write_script_indices.size(), 1u);
  EXPECT_EQ(chunks[1]->tokens[chunks[1]->document_write_script_indices[0]].data(),
            u"document.write('<p>')");
  EXPECT_LT(chunks[0]->input_checkpoint, chunks[1]->input_checkpoint);
  // A script inside foreign content neither ends a chunk nor changes the tokenizer's state; the
  // last chunk ends the input.
  ASSERT_EQ(chunks[2]->preloads.size(), 2u);
  EXPECT_EQ(chunks[2]->preloads[0].kind, runtime_base::kPreloadImage);
  EXPECT_EQ(chunks[2]->preloads[1].kind, runtime_base::kPreloadLink);
  EXPECT_EQ(chunks[2]->tokens.back().type(), runtime_base::kEndOfFileToken);
}

TEST_F(BackgroundMarkupParserTest, AThreadedDocumentGetsTheTreeOfTheParsersOwnThread) {
  const std::string markup =
      "<!doctype html><title>a &amp; <b></title><style>p > i { }</style>"
      "<textarea>x<y</textarea><p id=one>caf&eacute; <!-- note --><script>if (a < b) {}</script>"
      "<svg><![CDATA[<kept>]]><g/></svg><table><tr><td>cell</table><plaintext><p>raw";
  const std::string expected = ParseAndDump(markup, /*threaded=*/false, markup.size());
  // In one piece and in pieces that cut tags, names and character references apart.
  for (size_t piece : {markup.size(), size_t{7}, size_t{1}}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(ParseAndDump(markup, /*threaded=*/true, piece), expected);
  }
}

TEST_F(BackgroundMarkupParserTest, PausedDocumentTasksHoldTheParsersContinuations) {
  const std::string markup = "<!doctype html><p>one<p>two<table><tr><td>three</table>";
  const std::string expected = ParseAndDump(markup, /*threaded=*/false, markup.size());
  Document* document = NewDocument();
  MarkupDocumentParser* parser = OpenParser(document, /*threaded=*/true);
  document->SetContextPaused(true);
  Parse(parser, markup, 5);
  EXPECT_FALSE(parser->IsStopped());
  EXPECT_EQ(DumpNodeTree(*document).find("three"), std::string::npos);
  // The held continuation runs once the tasks are unpaused, and parsing ends as it would have.
  document->SetContextPaused(false);
  for (int round = 0; round < 1000 && !parser->IsStopped(); ++round) runner_->RunPending();
  EXPECT_TRUE(parser->IsStopped());
  EXPECT_EQ(DumpNodeTree(*document), expected);
}

// The HTML hooks in place, with each preload the parser dispatches recorded.
class PreloadLog final : public DomHtmlHooks {
 public:
  explicit PreloadLog(DomHtmlHooks* base) : base_(base) {}
  Element* CreateHtmlElement(QualifiedName* tag, Document& document, int32_t flags) override {
    return base_->CreateHtmlElement(tag, document, flags);
  }
  Element* CreateSvgElement(QualifiedName* tag, Document& document, int32_t flags) override {
    return base_->CreateSvgElement(tag, document, flags);
  }
  void PreloadResource(Document&, const std::string& url, int32_t kind) override {
    preloads.push_back(url + " " + std::to_string(kind));
  }
  std::vector<std::string> preloads;

 private:
  DomHtmlHooks* base_;
};

TEST_F(BackgroundMarkupParserTest, PreloadsTheLookAheadFoundGoToTheDocumentsFrameOnce) {
  saved_html_hooks_ = DomServices::Current().html;
  PreloadLog log(saved_html_hooks_);
  DomServices::Current().html = &log;
  // Found before the document element exists, held until it does.
  ParseAndDump("<script src=a.js></script><body><img src=b.png>", /*threaded=*/true, 5);
  DomServices::Current().html = saved_html_hooks_;
  EXPECT_EQ(log.preloads,
            (std::vector<std::string>{"https://a.test/d/a.js 0", "https://a.test/d/b.png 3"}));
}

TEST_F(BackgroundMarkupParserTest, AWriteThatLeavesATagOpenRestartsTheLookAheadFromIt) {
  const std::string markup = "<p>one<script></script>v>after</div><p>two";
  MarkupDocumentParser* current = nullptr;
  WritingScriptHook hook([&] { current->Insert(Str("<di")); });
  Document* plain = NewDocument();
  current = OpenParser(plain, /*threaded=*/false);
  Parse(current, markup, markup.size());
  const std::string expected = DumpNodeTree(*plain);
  ASSERT_NE(expected.find("<div>"), std::string::npos) << expected;

  hook.prepared = 0;
  Document* threaded = NewDocument();
  current = OpenParser(threaded, /*threaded=*/true);
  Parse(current, markup, 4);
  EXPECT_TRUE(current->IsStopped());
  // The speculations after the script were thrown away, and the look-ahead went on with the
  // parser's half-read tag.
  ASSERT_EQ(current->discarded_speculation_token_counts().size(), 1u);
  EXPECT_EQ(DumpNodeTree(*threaded), expected);
}

TEST_F(BackgroundMarkupParserTest, AParserThatStopsDropsItsLookAheadAndItsLateNotifications) {
  Document* document = NewDocument();
  MarkupDocumentParser* parser = OpenParser(document, /*threaded=*/true);
  const std::string markup = "<p>early<script></script><p>late";
  parser->AppendBytes(reinterpret_cast<const uint8_t*>(markup.data()), markup.size());
  ASSERT_NE(parser->background_parser(), nullptr);
  parser->background_parser()->WaitUntilIdle();
  // Chunks are queued and their notifications posted, but the parser stops first.
  parser->StopParsing();
  EXPECT_EQ(parser->background_parser(), nullptr);
  runner_->RunPending();
  EXPECT_EQ(DumpNodeTree(*document).find("early"), std::string::npos);
}

}  // namespace
}  // namespace engine
