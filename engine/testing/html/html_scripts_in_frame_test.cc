// Markup whose scripts run in a frame: scripts, handler attributes, timers, posted messages, the
// style element and the load events, as the page's scripts see them. Scripts log into a global
// array `log`, which the test reads back.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "base/callback/bind.h"
#include "base/memory/memory_pressure_registry.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "base/text/base64.h"
#include "engine/bindings/compilation/script_streaming_thread.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/serialization/script_value_serializer.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_listener_store.h"
#include "engine/dom/events/input_device_capabilities.h"
#include "engine/dom/events/keyboard_event.h"
#include "engine/dom/hooks/dom_html_hooks.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/content_security_policy.h"
#include "engine/dom/nodes/deferred_event_queue.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/console/console_message_client.h"
#include "engine/html/csp/csp_directive_list.h"
#include "engine/html/csp/subresource_integrity.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/elements/html_script_element.h"
#include "engine/html/elements/meta_element.h"
#include "engine/html/elements/script_execution_queue.h"
#include "engine/html/history.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/html_names.h"
#include "engine/html/pop_state_event.h"
#include "engine/html/timers/script_timer.h"
#include "engine/html/timers/timer_entry_checks.h"
#include "engine/html/window_object.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

// Loads small pages into a frame whose script fetches, clock and console the fixture controls,
// then compares what the page logged. Load answers fetches from scripts_ through tasks on runner_,
// or parks their callbacks in held_ until Release; time moves only when a test advances runner_.
// Console messages come through g_console into the console_ of the running test. The suites
// further down are the same fixture under other names, while the ring tests need no frame at all.
std::vector<ConsoleMessage>* g_console = nullptr;

// The client is a plain function pointer and cannot carry the fixture, so it reaches the running
// test through g_console. The pointer is null between tests, and a message arriving then is
// dropped.
void RecordConsole(const ConsoleMessage& message) {
  if (g_console != nullptr) g_console->push_back(message);
}

class HtmlScriptsInFrameTest : public FrameTest {
 protected:
  // The frame hooks and the manual runner go in before a test makes its first frame, so that the
  // work its page queues lands on runner_. g_console is set before the client is registered, which
  // leaves no moment when a message could arrive without a place to go.
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    handle_.Install(runner_);
    g_console = &console_;
    SetConsoleMessageClient(&RecordConsole);
  }
  // Kept scripts are disposed first, while frames, hooks and the task runner still stand. The
  // console client goes before g_console is cleared. The hooks and the runner are removed only
  // after the base class's own teardown, which may still call or post to them.
  void TearDown() override {
    for (GcRootHandle<PendingClassicScript>& kept : kept_scripts_) kept.Get()->Dispose();
    kept_scripts_.clear();
    SetConsoleMessageClient(nullptr);
    g_console = nullptr;
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
    handle_.Remove();
  }

  // A pending script on the collected heap, kept until the test ends, which disposes of it.
  PendingClassicScript& Keep(PendingClassicScript* script) {
    // The returned reference names the script itself, not the handle in the vector, so it stays
    // good when a later Keep makes the vector grow.
    kept_scripts_.emplace_back(script);
    return *script;
  }

  // A frame of https://a.example/ showing `markup`; fetches answer from `scripts_` (a missing
  // URL fails), each on a task of its own.
  InProcessFrame* Load(const std::string& markup) {
    InProcessFrame* frame = NewFrame("https", "a.example");
    // The fetcher reads hold_fetches_ and scripts_ when a fetch is made, not when the page was
    // loaded, so a test may change either between fetches. Each request is counted before that
    // choice, so held ones count too.
    frame->set_script_fetcher([this](const std::string& url, ScriptFetchCallback done) {
      ++fetches_[url];
      if (hold_fetches_) {
        // Keyed by URL alone: a second held request for the same URL replaces the first callback,
        // which is then dropped unanswered.
        held_[url] = std::move(done);
        return;
      }
      auto found = scripts_.find(url);
      bool ok = found != scripts_.end();
      // Copied now, so that a test changing scripts_ before the task runs does not alter this
      // answer; Release looks the text up only when it is called.
      std::string text = ok ? found->second : std::string();
      (void)runner_->PostTask(KILN_FROM_HERE,
                              base::BindOnce([](ScriptFetchCallback done, bool ok,
                                                std::string text) { done(ok, text); },
                                             std::move(done), ok, std::move(text)));
    });
    // The log's script comes first in the page, so the scripts of the markup find log declared. It
    // is also the first script element in the document, which matters to a test that searches for
    // script elements.
    frame->LoadHtml("https://a.example/",
                    runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                    "<!doctype html><script>var log = [];</script>" + markup);
    return frame;
  }

  // Answers a held fetch from `scripts_` (a missing URL fails), then runs the tasks.
  void Release(const std::string& url) {
    auto held = held_.find(url);
    ASSERT_NE(held, held_.end()) << url;
    // The callback leaves the map before it is called: answering may run a script that asks for
    // the same URL again, and erasing afterwards would drop that new request.
    ScriptFetchCallback done = std::move(held->second);
    held_.erase(held);
    auto found = scripts_.find(url);
    done(found != scripts_.end(), found != scripts_.end() ? found->second : std::string());
    runner_->RunUntilIdle();
  }

  std::string Log(InProcessFrame* frame) { return RunInFrame(frame, "log.join(' ')"); }

  // Walks in document order, children before siblings, without recursion. It does not stop at the
  // end of root's subtree but climbs on through root's ancestors and their later siblings, so
  // starting at a node means searching from there to the end of the document. A null root gives
  // null.
  static Element* FindElement(Node* root, const char* tag) {
    for (Node* node = root; node != nullptr;) {
      if (node->IsElementNode() &&
          static_cast<Element*>(node)->localName().string().EqualsCString(tag)) {
        return static_cast<Element*>(node);
      }
      if (Node* child = node->firstChild()) {
        node = child;
        continue;
      }
      while (node != nullptr && node->nextSibling() == nullptr) node = node->parentNode();
      if (node != nullptr) node = node->nextSibling();
    }
    return nullptr;
  }

  RefString Str(const char* text) { return InternedString(text).string(); }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  // Response text by absolute URL; a URL that is not listed answers as a failed fetch.
  std::map<std::string, std::string> scripts_;
  bool hold_fetches_ = false;
  std::map<std::string, int> fetches_;
  std::map<std::string, ScriptFetchCallback> held_;
  std::vector<GcRootHandle<PendingClassicScript>> kept_scripts_;
  std::vector<ConsoleMessage> console_;
};

TEST_F(HtmlScriptsInFrameTest, AnInlineScriptSeesOnlyTheElementsBeforeIt) {
  // The root's last child is the body. When the script runs it holds the first p and the running
  // script element itself, hence 2; the p and the div parsed afterwards bring it to 4.
  InProcessFrame* frame = Load(
      "<body><p></p><script>log.push(document.documentElement.lastChild.childNodes.length)"
      "</script><p></p><div></div>");
  EXPECT_EQ(Log(frame), "2");
  EXPECT_EQ(RunInFrame(frame, "document.documentElement.lastChild.childNodes.length"), "4");
}

TEST_F(HtmlScriptsInFrameTest, ParserBlockingScriptsRunInOrderBeforeTheMarkupAfterThem) {
  scripts_["https://a.example/one.js"] =
      "log.push('one:' + document.documentElement.lastChild.childNodes.length)";
  scripts_["https://a.example/two.js"] = "log.push('two')";
  InProcessFrame* frame = Load(
      "<body><script>log.push('a')</script><script src=one.js></script>"
      "<script>log.push('b:' + document.documentElement.lastChild.childNodes.length)</script>"
      "<script src=/two.js></script><script>log.push('c')</script><p></p>");
  // The parser waits for one.js: nothing after it has run or been parsed.
  EXPECT_EQ(Log(frame), "a");
  // Loading is reported although Load has returned: the rest of the markup waits behind one.js,
  // whose answer is only a task on runner_ so far.
  EXPECT_EQ(frame->document()->ready_state(), kReadyStateLoading);
  runner_->RunUntilIdle();
  // one.js sees the inline script and its own element, so it logs 2; the next inline script is the
  // third child and logs 3. two.js is answered within the same RunUntilIdle, and 'c' waits for it
  // just as 'b' waited for one.js.
  EXPECT_EQ(Log(frame), "a one:2 b:3 two c");
  EXPECT_EQ(frame->document()->ready_state(), kReadyStateComplete);
}

TEST_F(HtmlScriptsInFrameTest, APreloadedScriptIsFetchedOnceForTheNextElementThatAsksForIt) {
  scripts_["https://a.example/p.js"] = "log.push('p')";
  scripts_["https://a.example/q.js"] = "log.push('q')";
  InProcessFrame* frame = Load("<body>");
  Document& document = *frame->document();
  // The closing 0 gives the source a plain value to return; %s is replaced by the address before
  // the source runs.
  constexpr char kAppend[] =
      "var s = document.createElement('script'); s.setAttribute('src', '%s');"
      "document.documentElement.lastChild.appendChild(s); 0";
  auto append = [&](const char* src) {
    std::string source = kAppend;
    source.replace(source.find("%s"), 2, src);
    RunInFrame(frame, source);
  };
  // Still on its way when the element asks: the element waits for the same fetch.
  hold_fetches_ = true;
  // Asked for twice, the address is requested once: the second call joins the preload already
  // under way.
  GetFrameHtmlHooks()->PreloadScript(document, "https://a.example/p.js");
  GetFrameHtmlHooks()->PreloadScript(document, "https://a.example/p.js");
  EXPECT_EQ(fetches_["https://a.example/p.js"], 1);
  append("p.js");
  EXPECT_EQ(fetches_["https://a.example/p.js"], 1);
  Release("https://a.example/p.js");
  EXPECT_EQ(Log(frame), "p");
  // Already answered: the element gets the response on a task of its own.
  hold_fetches_ = false;
  GetFrameHtmlHooks()->PreloadScript(document, "https://a.example/q.js");
  runner_->RunUntilIdle();
  append("q.js");
  EXPECT_EQ(Log(frame), "p");
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "p q");
  EXPECT_EQ(fetches_["https://a.example/q.js"], 1);
  // A preload answers one element only.
  append("q.js");
  runner_->RunUntilIdle();
  EXPECT_EQ(fetches_["https://a.example/q.js"], 2);
  EXPECT_EQ(Log(frame), "p q q");
}

TEST_F(HtmlScriptsInFrameTest, AFailedFetchFiresErrorAndAThrowingScriptIsReported) {
  InProcessFrame* frame = Load(
      "<script src=missing.js onerror=\"log.push('error:' + event.type)\"></script>"
      "<script>throw new Error('boom')</script><script>log.push('next')</script>");
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "error:error next");
  // One message only: the failed fetch shows itself through the element's error event and writes
  // nothing here, so the entry belongs to the exception.
  ASSERT_EQ(console_.size(), 1u);
  EXPECT_EQ(console_[0].source, kConsoleSourceScript);
  EXPECT_EQ(console_[0].level, kConsoleLevelError);
  EXPECT_NE(console_[0].text.find("boom"), std::string::npos);
}

// Builds the text an integrity attribute holds for these bytes: the algorithm's name, a dash and
// the digest in base64.
std::string Sha256Expression(const std::string& bytes) {
  std::vector<uint8_t> digest;
  // EXPECT rather than ASSERT, because a failed ASSERT returns from the function without a value
  // and that works only where the return type is void.
  EXPECT_TRUE(
      runtime_base::ComputeResourceDigest(kIntegritySha256, bytes.data(), bytes.size(), &digest));
  return "sha256-" + base::EncodeBase64(digest.data(), digest.size());
}

TEST_F(HtmlScriptsInFrameTest, ScriptsWhoseBytesFailTheirIntegrityFireErrorInsteadOfRunning) {
  std::string text = "log.push('ran')";
  scripts_["https://a.example/s.js"] = text;
  scripts_["https://b.example/s.js"] = text;
  std::string good = Sha256Expression(text);
  std::string markup;
  // In order: a matching digest, an empty value, a token that cannot be parsed and a digest that
  // does not match. The first three let the script run, since a value without a usable digest
  // demands nothing, so the log begins 'ran ran ran error'.
  for (const std::string& integrity :
       {good, std::string(), std::string("garbage"), std::string("sha256-AAAA")}) {
    markup +=
        "<script src=s.js integrity='" + integrity + "' onerror=\"log.push('error')\"></script>";
  }
  // Another origin's bytes are blocked whatever they are.
  markup += "<script src=https://b.example/s.js integrity='" + good +
            "' onerror=\"log.push('cross-origin error')\"></script>";
  // The load event comes once, after the last script ran or failed.
  InProcessFrame* frame =
      Load("<script>addEventListener('load', function () { log.push('load') });</script>" + markup);
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "ran ran ran error cross-origin error load");
  std::vector<std::string> security;
  for (const ConsoleMessage& message : console_) {
    if (message.source == kConsoleSourceSecurity) security.push_back(message.text);
  }
  // The unparsable token, the mismatch (naming the digest the bytes have) and the other origin.
  ASSERT_EQ(security.size(), 3u);
  // substr(7) drops the seven characters of "sha256-" and leaves the bare digest, so the search
  // does not depend on how the message writes the algorithm.
  EXPECT_NE(security[1].find(good.substr(7)), std::string::npos);
  EXPECT_NE(security[2].find("another origin"), std::string::npos);
  EXPECT_EQ(frame->document()->load_event_delay_count(), 0);
}

TEST_F(HtmlScriptsInFrameTest, EachElementChecksItsOwnIntegrityForASharedUrl) {
  std::string text = "log.push('ran')";
  scripts_["https://a.example/shared.js"] = text;
  std::string good = Sha256Expression(text);
  // Both orders are tried because the elements share a URL and so perhaps its response: a verdict
  // kept with the response would make the second element repeat the first one's result, whichever
  // came first.
  for (bool good_first : {true, false}) {
    SCOPED_TRACE(good_first);
    std::string good_script = "<script src=shared.js integrity='" + good +
                              "' onerror=\"log.push('good:error')\"></script>";
    std::string bad_script =
        "<script src=shared.js integrity='sha256-AAAA' onerror=\"log.push('bad:error')\">"
        "</script>";
    InProcessFrame* frame = Load(good_first ? good_script + bad_script : bad_script + good_script);
    runner_->RunUntilIdle();
    EXPECT_EQ(Log(frame), good_first ? "ran bad:error" : "bad:error ran");
  }
}

TEST_F(HtmlScriptsInFrameTest, AnInlineScriptIsReadyWhenWatchedAndIgnoresIntegrity) {
  InProcessFrame* frame = Load("<body></body>");
  BindingErrorState errors;
  auto* script =
      static_cast<ScriptElement*>(frame->document()->CreateElement(Str("script"), &errors));
  script->SetAttribute(AttributeName("integrity"), Str("sha256-AAAA"));
  // Made by hand for an element that is in no document tree, so nothing here runs; only the
  // pending script's own states are under test.
  PendingClassicScript& pending = Keep(PendingClassicScript::CreateInline(script, 0, 0));
  pending.set_integrity(Str("sha256-AAAA"));
  int notified = 0;
  pending.WatchForLoad([&](PendingClassicScript* ready) {
    EXPECT_EQ(ready, &pending);
    ++notified;
  });
  // Told during the call: an inline script has nothing to wait for.
  EXPECT_EQ(notified, 1);
  // The digest does not match the text, but integrity applies to fetched bytes and the element's
  // own text is not checked.
  EXPECT_FALSE(pending.ErrorOccurred());
  // An empty attribute never fails, whatever bytes come.
  PendingClassicScript& external =
      Keep(PendingClassicScript::CreateForResource(script, "https://a.example/x.js"));
  external.set_integrity(Str(""));
  external.NotifyFinished(true, "anything");
  EXPECT_FALSE(external.ErrorOccurred());
  EXPECT_FALSE(external.integrity_failed());
  PendingClassicScript& mismatched =
      Keep(PendingClassicScript::CreateForResource(script, "https://a.example/x.js"));
  mismatched.set_integrity(Str("sha256-AAAA"));
  // The same bytes as before with a different attribute, so the result turns on the attribute
  // alone. ErrorOccurred tells that the script counts as failed, integrity_failed tells why, since
  // the fetch itself succeeded.
  mismatched.NotifyFinished(true, "anything");
  EXPECT_TRUE(mismatched.ErrorOccurred());
  EXPECT_TRUE(mismatched.integrity_failed());
}

TEST_F(HtmlScriptsInFrameTest, APendingScriptGivesItsSourceAndDropsItsParseUnderMemoryPressure) {
  // text/plain keeps the page from running the script as it loads, which leaves an element whose
  // text can be wrapped in a pending script here.
  InProcessFrame* frame = Load("<body><script type=text/plain id=s>var inline = 1</script></body>");
  auto* script =
      static_cast<ScriptElement*>(frame->document()->GetElementById(InternedString("s")));
  ASSERT_NE(script, nullptr);
  // Inline: the element's text under the document's address, from where it starts.
  PendingClassicScript& inline_script = Keep(PendingClassicScript::CreateInline(script, 3, 4));
  // Starts as true so that the check after the call proves GetSource wrote false.
  bool error = true;
  ScriptSourceRecord source = inline_script.GetSource("https://a.example/page", &error);
  EXPECT_FALSE(error);
  EXPECT_EQ(Utf8Text(source.source_text), "var inline = 1");
  EXPECT_EQ(source.url, "https://a.example/page");
  EXPECT_EQ(source.line, 3);
  EXPECT_EQ(source.column, 4);
  EXPECT_EQ(source.resource, nullptr);

  // External scripts parsed in the background while they load. Memory pressure cancels the
  // parse: one still loading is ready when its bytes come, one that waited only for its parse
  // is ready at once.
  const std::string big = "var big = 1;" + std::string(kMinimumStreamingBytes, ' ');
  // With loaded_first false the notice cancels the parse while the bytes are still out, so ready
  // stays 0 until NotifyFinished. With true the bytes are there and only the parse is awaited, so
  // the notice itself makes the script ready. Both paths must report exactly once, which is
  // checked after the remaining tasks have run.
  for (bool loaded_first : {false, true}) {
    SCOPED_TRACE(loaded_first);
    PendingClassicScript& external =
        Keep(PendingClassicScript::CreateForResource(script, "https://a.example/x.js"));
    ASSERT_TRUE(
        GetHtmlFrameHooks()->StartScriptStreaming(*frame->document(), &external, kStreamingAsync));
    ASSERT_NE(external.streamer(), nullptr);
    int ready = 0;
    external.WatchForLoad([&](PendingClassicScript*) { ++ready; });
    if (loaded_first) {
      // The text exceeds kMinimumStreamingBytes by the 12 characters of its statement, so it is
      // large enough to be parsed in the background and readiness has to wait for that.
      external.NotifyFinished(true, big);
      EXPECT_EQ(ready, 0);  // waiting for the background parse
    }
    base::MemoryPressureRegistry::Notify(base::kMemoryPressureCritical);
    EXPECT_EQ(external.streamer(), nullptr);
    if (!loaded_first) {
      EXPECT_EQ(ready, 0);
      external.NotifyFinished(true, big);
    }
    // The background parse that started runs to its end (nobody hears of it) before the
    // engine goes away.
    ShutdownScriptStreamingThread();
    runner_->RunUntilIdle();
    EXPECT_EQ(ready, 1);
    source = external.GetSource("https://a.example/page", &error);
    EXPECT_FALSE(error);
    EXPECT_EQ(Utf8Text(source.source_text), big);
    EXPECT_EQ(source.url, "https://a.example/x.js");
    EXPECT_EQ(source.resource.get(), external.resource());
    // The cancelled parse must leave no trace in the source: text and address are those of the
    // fetched script, and the streamer is null.
    EXPECT_EQ(source.streamer, nullptr);
  }

  // Disposal lets go of everything; a later notice finds nothing to do.
  PendingClassicScript& disposed =
      Keep(PendingClassicScript::CreateForResource(script, "https://a.example/y.js"));
  ASSERT_TRUE(
      GetHtmlFrameHooks()->StartScriptStreaming(*frame->document(), &disposed, kStreamingAsync));
  disposed.Dispose();
  // After Dispose the pointers read null and the line -1, so a holder that still has the object
  // can tell it is spent. The memory notice that follows checks that the script no longer reacts
  // to it.
  EXPECT_EQ(disposed.element(), nullptr);
  EXPECT_EQ(disposed.streamer(), nullptr);
  EXPECT_EQ(disposed.resource(), nullptr);
  EXPECT_EQ(disposed.line(), -1);
  base::MemoryPressureRegistry::Notify(base::kMemoryPressureCritical);
}

// A pending script that nothing keeps any more is disposed by the collector before it is swept:
// its background parse stops and it no longer listens to memory pressure (a notice after the
// sweep would reach freed memory). One whose fetch is out is kept by the fetch until the fetch is
// dropped unanswered, which then no longer keeps its element and document alive.
TEST_F(HtmlScriptsInFrameTest, APendingScriptNothingKeepsIsDisposedBeforeItIsSwept) {
  InProcessFrame* frame = Load("<body></body>");
  Document* document = frame->document();
  Element* body = FindElement(document->documentElement(), "body");
  auto* script = static_cast<ScriptElement*>(ScriptElement::Create(*document, kCreatedByParser));
  BindingErrorState errors;
  body->AppendChild(script, &errors);

  PendingClassicScript* loose =
      PendingClassicScript::CreateForResource(script, "https://a.example/loose.js");
  ASSERT_TRUE(GetHtmlFrameHooks()->StartScriptStreaming(*document, loose, kStreamingAsync));
  // The streamer gets a root of its own so that it outlives the pending script and can be asked
  // afterwards whether it was detached.
  GcRootHandle<ScriptStreamer> streamer(loose->streamer());
  ASSERT_NE(streamer.Get(), nullptr);
  GcWeakRootHandle<PendingClassicScript> watch_loose(loose);
  loose = nullptr;
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(watch_loose.Get(), nullptr);
  EXPECT_TRUE(streamer.Get()->detached());
  base::MemoryPressureRegistry::Notify(base::kMemoryPressureCritical);

  // The parser's script, as the parser would have it, whose fetch is held and then dropped.
  hold_fetches_ = true;
  script->SetAttribute(AttributeName("src"), Str("held.js"));
  // The return value is the script the parser would have to wait for, here because its fetch is
  // held; for an inline script that runs at once the same call returns null.
  PendingClassicScript* fetched = script->PrepareScript(1, 0);
  ASSERT_NE(fetched, nullptr);
  GcWeakRootHandle<PendingClassicScript> watch_fetched(fetched);
  fetched = nullptr;
  ASSERT_TRUE(CollectGarbageNow());
  // The test holds no root, so what keeps the script now is the callback stored in held_. Clearing
  // held_ destroys that callback without calling it, and the next collection takes the script.
  EXPECT_NE(watch_fetched.Get(), nullptr);
  ASSERT_EQ(held_.count("https://a.example/held.js"), 1u);
  held_.clear();
  ASSERT_TRUE(CollectGarbageNow());
  EXPECT_EQ(watch_fetched.Get(), nullptr);
  base::MemoryPressureRegistry::Notify(base::kMemoryPressureCritical);
  ShutdownScriptStreamingThread();
  runner_->RunUntilIdle();
}

TEST_F(HtmlScriptsInFrameTest, APageObserverWaitsWhileItsPageIsPausedAndItsErrorsAreReported) {
  InProcessFrame* frame = Load("<body></body>");
  // Observer callbacks are microtasks, so each checkpoint gives them a chance to run; the page's
  // context has to be entered for it.
  auto checkpoint = [&] {
    v8::Context::Scope scope(MainContextOf(frame));
    isolate()->PerformMicrotaskCheckpoint();
  };
  EXPECT_EQ(RunInFrame(frame,
                       "var body = document.documentElement.lastChild;"
                       "var first = new MutationObserver(function (records) {"
                       "  log.push('first:' + records.length); throw new Error('observer boom') });"
                       "first.observe(body, {attributes: true});"
                       "var second = new MutationObserver(function (records) {"
                       "  log.push('second:' + records.length) });"
                       "second.observe(body, {attributes: true}); 'ok'"),
            "ok");
  frame->document()->SetContextPaused(true);
  // Two changes with a checkpoint after each would give two separate batches on a running page.
  // While paused the records pile up, so after the resume each observer is called once with 2.
  RunInFrame(frame, "body.setAttribute('a', '1')");
  checkpoint();
  RunInFrame(frame, "body.setAttribute('b', '2')");
  checkpoint();
  EXPECT_EQ(Log(frame), "");
  // Resumed: one batch each, in creation order; the first one's exception stops neither.
  frame->document()->SetContextPaused(false);
  checkpoint();
  EXPECT_EQ(Log(frame), "first:2 second:2");
  ASSERT_EQ(console_.size(), 1u);
  EXPECT_EQ(console_[0].source, kConsoleSourceScript);
  EXPECT_EQ(console_[0].level, kConsoleLevelError);
  EXPECT_NE(console_[0].text.find("observer boom"), std::string::npos);
}

TEST_F(HtmlScriptsInFrameTest, TheWindowHasNodeFilterWithItsConstants) {
  InProcessFrame* frame = Load("<body><p></p><!--c--></body>");
  // The SHOW_ masks have one bit for each node type, 1 shifted left by the type minus one:
  // comments are type 8 and get 128. SHOW_ALL has all 32 bits set and reads as 4294967295 because
  // the value is unsigned; as a signed number it would be -1.
  EXPECT_EQ(
      RunInFrame(frame,
                 "[NodeFilter.FILTER_ACCEPT, NodeFilter.FILTER_REJECT, NodeFilter.FILTER_SKIP,"
                 " NodeFilter.SHOW_ALL, NodeFilter.SHOW_ELEMENT, NodeFilter.SHOW_ATTRIBUTE,"
                 " NodeFilter.SHOW_TEXT, NodeFilter.SHOW_CDATA_SECTION,"
                 " NodeFilter.SHOW_ENTITY_REFERENCE, NodeFilter.SHOW_ENTITY,"
                 " NodeFilter.SHOW_PROCESSING_INSTRUCTION, NodeFilter.SHOW_COMMENT,"
                 " NodeFilter.SHOW_DOCUMENT, NodeFilter.SHOW_DOCUMENT_TYPE,"
                 " NodeFilter.SHOW_DOCUMENT_FRAGMENT, NodeFilter.SHOW_NOTATION].join(' ')"),
      "1 2 3 4294967295 1 2 4 8 16 32 64 128 256 512 1024 2048");
  // The constants cannot change; the object cannot be called; the masks drive a walker.
  EXPECT_EQ(
      RunInFrame(
          frame,
          "NodeFilter.FILTER_ACCEPT = 7;"
          "var called; try { NodeFilter(); called = 'called' } catch (e) {"
          "  called = e.constructor.name }"
          "var w = document.createTreeWalker(document.documentElement, NodeFilter.SHOW_COMMENT,"
          "  function (n) { return NodeFilter.FILTER_ACCEPT });"
          "[NodeFilter.FILTER_ACCEPT, called, w.nextNode().nodeType,"
          " Object.keys(window).indexOf('NodeFilter')].join(' ')"),
      "1 TypeError 8 -1");
}

TEST_F(HtmlScriptsInFrameTest, TheNonceIsKeptWhileTheAttributeShowsTheReplacement) {
  InProcessFrame* frame = Load("<script nonce=abc>log.push('ran')</script>");
  // Finds the fixture's own log script, which has no nonce; the loop below moves on from its next
  // sibling, relying on FindElement searching past the end of the subtree it starts in.
  auto* script =
      static_cast<ScriptElement*>(FindElement(frame->document()->documentElement(), "script"));
  // The first script is the fixture's; find the one with a nonce.
  while (script != nullptr && script->nonce().empty()) {
    script = static_cast<ScriptElement*>(FindElement(script->nextSibling(), "script"));
  }
  ASSERT_NE(script, nullptr);
  EXPECT_TRUE(script->parser_inserted());
  // The element keeps the value it was parsed with, while the stored attribute holds the
  // replacement, so reading the attribute does not give the nonce away.
  EXPECT_EQ(script->nonce(), "abc");
  EXPECT_TRUE(
      script->GetStoredAttribute(GetHtmlNames().nonce_attr).EqualsCString(kNonceReplacementText));
  // Setting the replacement text keeps the captured nonce.
  script->SetAttribute(GetHtmlNames().nonce_attr, Str(kNonceReplacementText));
  EXPECT_EQ(script->nonce(), "abc");
  EXPECT_EQ(Log(frame), "ran");
}

TEST_F(HtmlScriptsInFrameTest, HandlerAttributesInstallOneListenerEachWithTheElementAsThis) {
  InProcessFrame* frame =
      Load("<div onclick=\"log.push(this.nodeName + ':' + event.type)\"></div>");
  Element* div = FindElement(frame->document()->documentElement(), "div");
  ASSERT_NE(div, nullptr);
  InternedString click("click");
  // An element without listeners may have no store, and a store may have no entry for the type;
  // both count as zero.
  auto listeners = [&] {
    ListenerVector* vector =
        div->GetListenerStore() != nullptr ? div->GetListenerStore()->Find(click) : nullptr;
    return vector != nullptr ? vector->size() : 0u;
  };
  EXPECT_EQ(listeners(), 1u);
  (void)div->DispatchTrustedEvent(Event::CreateWithCurrentTime(Str("click"), true, true));
  EXPECT_EQ(Log(frame), "DIV:click");

  // Setting it again replaces the listener; a namespaced name installs nothing; removal removes.
  QualifiedName* onclick = AttributeName("onclick");
  div->SetAttribute(onclick, Str("log.push('second')"));
  EXPECT_EQ(listeners(), 1u);
  QualifiedName* namespaced = QualifiedName::Create(nullptr, "onclick", "urn:other");
  div->SetAttribute(namespaced, Str("log.push('namespaced')"));
  EXPECT_EQ(listeners(), 1u);
  (void)div->DispatchTrustedEvent(Event::CreateWithCurrentTime(Str("click"), true, true));
  EXPECT_EQ(Log(frame), "DIV:click second");
  EXPECT_TRUE(div->RemoveAttribute(onclick));
  EXPECT_EQ(listeners(), 0u);
  QualifiedName::Release(namespaced);
  QualifiedName::Release(onclick);
  // A false result cancels the event.
  div->SetAttribute(AttributeName("onclick"), Str("return false"));
  // Kept in a variable because its state after the dispatch is the result; only a cancelable event
  // can be cancelled by a false return.
  Event* event = Event::CreateWithCurrentTime(Str("click"), true, true);
  (void)div->DispatchTrustedEvent(event);
  EXPECT_FALSE(event->ReturnValue());
}

TEST_F(HtmlScriptsInFrameTest, TimersRunOnTheWindowsTasksAndIgnoreBadHandles) {
  InProcessFrame* frame = Load(
      "<script>"
      "var a = setTimeout(function (x) { log.push('timeout:' + x) }, 10, 'arg');"
      "var b = setTimeout(\"log.push('code')\", 5);"
      "var c = setTimeout(function () { log.push('cleared') }, 1);"
      "clearTimeout(c); clearTimeout(0); clearTimeout(-4);"
      "var n = 0; var i = setInterval(function () { if (++n == 3) clearInterval(i) }, 20);"
      "log.push('ids:' + a + ',' + b + ',' + c);"
      "</script>");
  EXPECT_EQ(Log(frame), "ids:1,2,3");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(200));
  // By due time and not by order of calls: the text is due at 5 ms, the function at 10, and c was
  // cleared before its 1 ms passed.
  EXPECT_EQ(Log(frame), "ids:1,2,3 code timeout:arg");
  // The interval fires at 20, 40 and 60 ms and clears itself on the third run, from inside its own
  // callback. The 200 ms leave room for more runs, so a count of 3 shows that clearing worked.
  EXPECT_EQ(RunInFrame(frame, "n"), "3");
  EXPECT_EQ(frame->window()->timers().size(), 0u);
  // An interval still running when the frame closes is stopped with it.
  RunInFrame(frame, "setInterval(function () { log.push('tick') }, 1000)");
  EXPECT_EQ(frame->window()->timers().size(), 1u);
}

// A new document in the frame comes with a new window: the old one, which a script may still
// hold, has stopped its timers, dispatches nothing more and names no frame; the new one is the
// frame's and its document's.
TEST_F(HtmlScriptsInFrameTest, ANewDocumentsWindowReplacesTheOldOneWhichLetsGoOfTheFrame) {
  InProcessFrame* frame =
      Load("<script>setInterval(function () { log.push('tick') }, 10)</script>");
  // Rooted, since the frame takes another window when the new document comes and the test still
  // asks the old one questions, as a script holding it could.
  GcRootHandle<WindowObject> old(frame->window());
  ASSERT_EQ(old.Get()->timers().size(), 1u);
  EXPECT_FALSE(old.Get()->Closed());
  frame->LoadHtml("https://a.example/two",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                  "<!doctype html><script>var log = ['second'];</script>");
  ASSERT_NE(frame->window(), old.Get());
  EXPECT_EQ(frame->window()->document(), frame->document());
  EXPECT_EQ(old.Get()->timers().size(), 0u);
  EXPECT_TRUE(old.Get()->Closed());
  EXPECT_EQ(old.Get()->Top(), nullptr);
  runner_->AdvanceBy(base::Duration::FromMilliseconds(100));
  EXPECT_EQ(Log(frame), "second");
}

// Timers due together fire in one wake-up, yet each callback is its own script run: the
// promise reactions one queues run before the next timer's callback.
TEST_F(HtmlScriptsInFrameTest, ReactionsRunBetweenTimersDueTogether) {
  // The third timer throws and the fourth must still run. The reactions are the main point: if one
  // checkpoint served the whole batch, the log would begin 'a b' and the reactions would follow
  // later.
  InProcessFrame* frame = Load(
      "<script>"
      "setTimeout(() => { log.push('a'); Promise.resolve().then(() => log.push('a then')) }, 0);"
      "setTimeout(() => { log.push('b'); Promise.reject().catch(() => log.push('b caught')) }, 0);"
      "setTimeout(() => { throw new Error('thrown') }, 0);"
      "setTimeout(() => log.push('after the throw'), 0);"
      "</script>");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  EXPECT_EQ(Log(frame), "a a then b b caught after the throw");
}

TEST_F(HtmlScriptsInFrameTest, IdleCallbacksRunOnceWithTheirDeadline) {
  // b is cancelled twice and 0 is not one of the handles given out; the extra calls must be
  // ignored. The third request still gets 3, so cancelling does not free a number for reuse.
  InProcessFrame* frame = Load(
      "<script>"
      "var a = requestIdleCallback(function (d) {"
      "  log.push('idle:' + d.didTimeout + ':' + (d.timeRemaining() >= 0)) });"
      "var b = requestIdleCallback(function (d) { log.push('cancelled') });"
      "cancelIdleCallback(b); cancelIdleCallback(b); cancelIdleCallback(0);"
      "var c = requestIdleCallback(function (d) { log.push('late:' + d.didTimeout) },"
      "                            {timeout: 5});"
      "log.push('ids:' + a + ',' + b + ',' + c);"
      "</script>");
  EXPECT_EQ(Log(frame), "ids:1,2,3");
  EXPECT_EQ(
      RunInFrame(frame, "try { requestIdleCallback(1) } catch (e) { e instanceof TypeError }"),
      "true");
  // The thread's idle periods, then the timeout.
  if (runtime_base::IdleTaskQueue* idle = runtime_base::CurrentIdleTaskQueue()) {
    // Runs until the queue reports no more idle work. The callback with the 5 ms timeout may run
    // here, with didTimeout false, or when the clock passes 5 ms, with true, so the checks below
    // look for parts of the log and do not compare it whole.
    while (idle->RunIdleWork()) {
    }
  }
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  runner_->RunUntilIdle();
  std::string log = Log(frame);
  EXPECT_NE(log.find("idle:false:true"), std::string::npos) << log;
  EXPECT_EQ(log.find("cancelled"), std::string::npos) << log;
  // Whichever came first ran it; the other found it gone.
  size_t late = log.find("late:");
  ASSERT_NE(late, std::string::npos) << log;
  // A second entry would mean the idle period and the timeout each ran the same callback.
  EXPECT_EQ(log.find("late:", late + 1), std::string::npos) << log;
}

TEST_F(HtmlScriptsInFrameTest, PostedMessagesArriveAfterThePostingTask) {
  // The target '/' stands for the poster's own origin, so the second message arrives like the
  // first. The third names another origin: the call itself does not throw, and the refusal appears
  // only on the console.
  InProcessFrame* frame = Load(
      "<script>"
      "addEventListener('message', function (e) { log.push('message:' + e.data.n + ':' + e.origin) "
      "});"
      "postMessage({n: 1}, '*'); postMessage({n: 2}, '/');"
      "postMessage({n: 3}, 'https://b.example');"
      "log.push('posted');"
      "</script>");
  EXPECT_EQ(Log(frame), "posted");
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "posted message:1:https://a.example message:2:https://a.example");
  // The mismatched target origin is a security error on the console, and nothing arrives.
  ASSERT_EQ(console_.size(), 1u);
  EXPECT_EQ(console_[0].source, kConsoleSourceSecurity);
  EXPECT_EQ(console_[0].level, kConsoleLevelError);
  EXPECT_NE(console_[0].text.find("https://b.example"), std::string::npos);
  // An address that cannot be parsed is refused at the call, unlike a well-formed origin that
  // merely does not match.
  EXPECT_EQ(RunInFrame(frame, "try { postMessage(1, 'not a url'); 'no' } catch (e) { e.name }"),
            "SyntaxError");
}

TEST_F(HtmlScriptsInFrameTest, PostedMessagesTransferPortsAndBuffers) {
  // The listener logs whether the ports named in the data are the very objects in e.ports, then
  // answers on each port, so an entry from c.port2 or d.port2 shows that the transferred end still
  // works. In the first message v.q and e.ports[1] are both undefined, which is why the second
  // field is true.
  InProcessFrame* frame = Load(
      "<script>"
      "var c = new MessageChannel(), d = new MessageChannel();"
      "c.port2.onmessage = e => log.push('c2:' + e.data);"
      "d.port2.onmessage = e => log.push('d2:' + e.data);"
      "addEventListener('message', function (e) {"
      "  var v = e.data;"
      "  log.push([v.p === e.ports[0], v.q === e.ports[1], e.ports.length,"
      "            v.buf ? v.buf.byteLength : '-'].join());"
      "  e.ports.forEach((port, i) => port.postMessage('back' + i)); });"
      "postMessage({p: c.port1}, '*', [c.port1]);"
      "var buf = new ArrayBuffer(8);"
      "try { postMessage({buf: buf, q: d.port1, p: c.port1}, {transfer: [buf, d.port1]}); }"
      "catch (e) { log.push(e.name + ':' + buf.byteLength); }"
      "</script>");
  runner_->RunUntilIdle();
  // The second message names the sent c.port1 without transferring it: refused, and nothing
  // moved.
  EXPECT_EQ(Log(frame), "DataCloneError:8 true,true,1,- c2:back0");
  // buf2 reads 0 bytes right after the call: the transfer happens while posting, not on arrival.
  // The ports arrive in the order of the transfer list, so d.port1 is number 1 and d.port2 hears
  // 'back1'; nobody listens on e.port2, so 'back0' leaves no entry.
  EXPECT_EQ(RunInFrame(frame,
                       "log = []; var buf2 = new ArrayBuffer(4), e = new MessageChannel();"
                       "postMessage({buf: buf2, p: e.port1, q: d.port1},"
                       "            {transfer: [buf2, e.port1, d.port1], targetOrigin: '*'});"
                       "'sent:' + buf2.byteLength"),
            "sent:0");
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "true,true,2,4 d2:back1");
  // A neutered port refuses the whole list: the buffer listed with it stays with the poster.
  struct Case {
    const char* call;
    const char* result;
  } cases[] = {
      {"postMessage(0, '*', [buf3, c.port1])", "DataCloneError:8"},
      {"postMessage(c.port2, '*')", "DataCloneError:8"},
      {"postMessage(0, '*', [c.port2, c.port2])", "DataCloneError:8"},
      {"postMessage(0, '*', [{}])", "TypeError:8"},
  };
  RunInFrame(frame, "var buf3 = new ArrayBuffer(8); log = [];");
  // The rows refuse, in order, a port already sent away, a port named in the data but not listed,
  // one port listed twice and an object that cannot be transferred. buf3 keeps its 8 bytes each
  // time, so a refused list moves nothing, and the log stays empty because no message was queued.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    EXPECT_EQ(RunInFrame(frame, std::string("try { ") + c.call +
                                    "; 'posted' } catch (e) { e.name + ':' + buf3.byteLength }"),
              c.result);
  }
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "");
}

TEST_F(HtmlScriptsInFrameTest, ContentLoadedThenLoadEachOnceAfterTheStyleSheetsEvents) {
  // The window's load listener is added by the first script and the body's onload when the body
  // tag is parsed, so load comes before body-onload in the log.
  InProcessFrame* frame = Load(
      "<script>"
      "document.addEventListener('DOMContentLoaded', function () { log.push('dcl') });"
      "addEventListener('load', function () { log.push('load') });"
      "</script>"
      "<style onload=\"log.push('style:' + event.type)\">p { color: red }</style>"
      "<body onload=\"log.push('body-onload')\"><p>x</p>");
  // The style element's event is still to come: it holds the load back.
  EXPECT_EQ(frame->document()->load_event_delay_count(), 1);
  EXPECT_FALSE(frame->window()->load_event_dispatched());
  runner_->RunUntilIdle();
  EXPECT_EQ(frame->document()->load_event_delay_count(), 0);
  EXPECT_TRUE(frame->window()->load_event_dispatched());
  EXPECT_EQ(Log(frame), "dcl style:load load body-onload");
  // Each once.
  frame->window()->CheckLoadCompleted();
  // Queues a check as a task, where the call before it checked at once; with the load event
  // already dispatched, neither may fire it again.
  frame->window()->ScheduleLoadCompletionCheck();
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "dcl style:load load body-onload");
}

TEST_F(HtmlScriptsInFrameTest, APolicyFromAMetaElementIsEnforcedOnThePage) {
  scripts_["https://a.example/own.js"] = "log.push('own')";
  scripts_["https://b.example/other.js"] = "log.push('other')";
  // The error listener is registered for capture, since error events of script elements do not
  // bubble to the document. Its script carries the nonce, as otherwise the policy would refuse the
  // listener itself.
  InProcessFrame* frame = Load(
      "<meta http-equiv=Content-Security-Policy "
      "content=\"default-src 'self'; script-src 'self' 'nonce-n'; report-uri /r\">"
      "<script nonce=n>document.addEventListener('error', function (e) {"
      "  log.push('error:' + e.target.getAttribute('src')) }, true);</script>"
      "</head><body>"
      "<script>log.push('inline')</script>"
      "<script nonce=n>log.push('nonce')</script>"
      "<script src=own.js></script>"
      "<script src=https://b.example/other.js></script>"
      "<p style='color: red'>x</p>"
      "<script nonce=n>log.push(setTimeout(\"log.push('timer text')\", 0));"
      "setTimeout(function () { log.push('timer function') }, 0);"
      "try { eval('log.push(1)') } catch (e) { log.push(e.name) }</script>");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  // The inline script without the nonce, the other origin's script, the timer's text and eval are
  // refused; the nonce's scripts, the page's own script and the function timer run.
  EXPECT_EQ(Log(frame), "nonce own error:https://b.example/other.js 0 EvalError timer function");
  std::vector<std::string> security;
  for (const ConsoleMessage& message : console_) {
    if (message.source != kConsoleSourceSecurity) continue;
    EXPECT_EQ(message.level, kConsoleLevelError) << message.text;
    security.push_back(message.text);
  }
  // report-uri is refused in a meta element; then each refusal once, in page order. The eval
  // refusal raises an exception, so it reaches the author that way and not the console.
  ASSERT_EQ(security.size(), 5u);
  EXPECT_NE(security[0].find("'report-uri' does not apply in a policy given by a <meta> element"),
            std::string::npos);
  EXPECT_EQ(security[1].rfind("The inline script was not run", 0), 0u) << security[1];
  EXPECT_NE(security[1].find("sha256-"), std::string::npos);
  EXPECT_EQ(security[2].rfind("The script 'https://b.example/other.js' was refused", 0), 0u);
  EXPECT_EQ(security[3].rfind("The inline style was not applied", 0), 0u) << security[3];
  EXPECT_NE(security[3].find("There is no 'style-src' directive, so 'default-src' applies."),
            std::string::npos);
  EXPECT_EQ(security[4].rfind("The string given to a timer was not run as script", 0), 0u);
  // Every refusal is in the document's violation log.
  const std::vector<PolicyViolation>& violations = frame->document()->policy().violations();
  // (eval's own record comes from the script engine's code-generation callback, which every
  // engine instance asks: the refusal is recorded as it is made.)
  ASSERT_EQ(violations.size(), 5u);
  // The records are the inline script, other.js, the style, the timer text and eval. Refusing
  // report-uri is a console message only and leaves no record, so these indexes do not match those
  // of the messages above. The style is recorded as style-src even though default-src supplied the
  // sources.
  EXPECT_EQ(violations[0].directive_kind, "script-src");
  EXPECT_EQ(violations[2].directive_kind, "style-src");
  EXPECT_EQ(violations[4].directive_kind, "script-src");
}

TEST_F(HtmlScriptsInFrameTest, AMetaPolicyOutsideTheHeadIsIgnored) {
  // The end tag of the head comes before the meta element, which puts it in the body. Both the
  // inline script and the text timer would be refused under 'none', so their entries show that the
  // policy was not taken up.
  InProcessFrame* frame = Load(
      "</head><body><meta http-equiv=Content-Security-Policy content=\"script-src 'none'\">"
      "<script>log.push('ran'); setTimeout(\"log.push('timer')\", 0)</script>");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(10));
  EXPECT_EQ(Log(frame), "ran timer");
  EXPECT_EQ(frame->document()->policy().delivered(), nullptr);
}

// A timer action that notes that it ran.
class NotingTimerAction : public TimerAction {
 public:
  // The counter belongs to the test and must outlive the timer that owns this action.
  explicit NotingTimerAction(int* runs) : runs_(runs) {}
  void Execute() override { ++*runs_; }

 private:
  int* runs_;
};

TEST_F(HtmlScriptsInFrameTest, TimerTextIsCheckedByEveryDeliveredPolicy) {
  InProcessFrame* frame = Load("<body></body>");
  Document* document = frame->document();
  // Two enforced lists, only one of which allows eval, and a report-only one that does not.
  DeliverSecurityPolicy(*document, Str("script-src 'unsafe-eval', script-src 'self'"),
                        kCspHeaderEnforce, kCspHeaderFromResponse);
  DeliverSecurityPolicy(*document, Str("script-src 'none'; report-uri /r"), kCspHeaderReportOnly,
                        kCspHeaderFromResponse);
  console_.clear();
  EXPECT_EQ(RunInFrame(frame, "setTimeout(\"log.push('text')\", 0)"), "0");
  // The same question asked directly: true says the handler is text that has to be evaluated. Two
  // checks with two refusing policies each give the four messages counted below; the list that
  // allows eval adds none.
  EXPECT_FALSE(IsTimerAllowed(Str("x"), document, true));
  std::vector<std::string> security;
  for (const ConsoleMessage& message : console_) {
    if (message.source == kConsoleSourceSecurity) security.push_back(message.text);
  }
  // Each call: the refusing enforced list, then the report-only one with its prefix.
  ASSERT_EQ(security.size(), 4u);
  // With several enforced lists each has to allow the text, so the one with 'unsafe-eval' does not
  // outweigh the one without.
  EXPECT_NE(security[0].find("\"script-src 'self'\""), std::string::npos) << security[0];
  EXPECT_EQ(security[1].rfind("Reported only, not enforced: ", 0), 0u) << security[1];
  // Function handlers are not evaluated: they run.
  EXPECT_NE(RunInFrame(frame, "setTimeout(function () { log.push('function') }, 0)"), "0");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(5));
  EXPECT_EQ(Log(frame), "function");

  // A negative timeout reaches the registry unchanged (it runs at once); a document without a
  // frame runs no timer.
  int runs = 0;
  EXPECT_NE(InstallFunctionTimeout(document, std::make_unique<NotingTimerAction>(&runs), -5), 0);
  runner_->AdvanceBy(base::Duration::FromMilliseconds(1));
  EXPECT_EQ(runs, 1);
  GcRootHandle<Document> frameless(
      HtmlDocument::Create(DocumentInit::Create("https://a.example/", nullptr)));
  // Refused although false says there is no text to evaluate: what decides is that the document
  // has no frame, and a null document is treated alike. The refused install returns 0, the value
  // script sees for a timer that was not set.
  EXPECT_FALSE(IsTimerAllowed(RefString(), frameless.Get(), false));
  EXPECT_EQ(InstallFunctionTimeout(frameless.Get(), std::make_unique<NotingTimerAction>(&runs), 0),
            0);
  EXPECT_FALSE(IsTimerAllowed(RefString(), nullptr, false));
}

TEST_F(HtmlScriptsInFrameTest, AReportOnlyPolicyReportsAndAllows) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  frame->LoadHtml("https://a.example/",
                  runtime_base::SecurityOrigin::Create("https", "a.example", 0),
                  "<!doctype html><script>var log = [];</script>");
  DeliverSecurityPolicy(*frame->document(), Str("script-src 'self'; report-uri /r"),
                        kCspHeaderReportOnly, kCspHeaderFromResponse);
  console_.clear();
  EXPECT_EQ(RunInFrame(frame, "eval('1 + 1')"), "2");
  // A nonzero handle tells that the text was accepted; under an enforced policy that refuses it
  // the same call returns 0.
  EXPECT_NE(RunInFrame(frame, "setTimeout(\"log.push('text')\", 0)"), "0");
  runner_->AdvanceBy(base::Duration::FromMilliseconds(5));
  EXPECT_EQ(Log(frame), "text");
  ASSERT_EQ(console_.size(), 1u);
  EXPECT_EQ(console_[0].text.rfind("Reported only, not enforced: The string given to a timer", 0),
            0u)
      << console_[0].text;
  EXPECT_EQ(frame->document()->policy().violations().size(), 1u);
}

TEST_F(HtmlScriptsInFrameTest, TheInlineCheckSeesTheElementsNonceAndParserState) {
  InProcessFrame* frame = Load("<body></body>");
  Document* document = frame->document();
  // Put into the document's list directly, without header text to parse, so the check meets
  // exactly this directive: inline script is refused unless the nonce is good.
  SecurityPolicy policy;
  policy.script_directive = ScriptDirective{.allows_inline = false, .nonces = {"good"}};
  document->policy().policies().push_back(policy);
  Element* body = FindElement(document->documentElement(), "body");
  auto run = [&](const char* nonce, int32_t flags, const char* word) {
    auto* script = ScriptElement::Create(*document, flags);
    script->SetAttribute(GetHtmlNames().nonce_attr, Str(nonce));
    RefString text;
    std::string source = std::string("log.push('") + word + "')";
    MakeRefString(&text, source.c_str());
    BindingErrorState errors;
    script->AppendChild(document->CreateTextNode(text), &errors);
    // Connecting the element is what starts a script made by script. The text is added first,
    // because an empty script connected now would have nothing to run.
    body->AppendChild(script, &errors);
    // A parser-inserted script waits for the parser; run it as the parser's hook would.
    if (flags == kCreatedByParser) {
      // Null means nothing is left for the parser to wait for: the inline text has run or been
      // refused within the call. The 7 is the line, which the violation then reports.
      EXPECT_EQ(script->PrepareScript(7, 0), nullptr);
    }
  };
  run("good", kCreatedByParser, "parser-good");
  run("bad", kCreatedByParser, "parser-bad");
  run("bad", kCreatedByScript, "script-bad");
  EXPECT_EQ(Log(frame), "parser-good");
  const std::vector<PolicyViolation>& violations = document->policy().violations();
  ASSERT_EQ(violations.size(), 2u);
  EXPECT_TRUE(violations[0].parser_inserted);
  EXPECT_EQ(violations[0].line, 7);
  EXPECT_FALSE(violations[1].parser_inserted);
}

TEST_F(HtmlScriptsInFrameTest, TheLoadEventWaitsWhileDeferredEventsAreHeld) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  {
    // The queue is released when the outermost scope ends, so running the tasks between the two
    // ends finds the event still held.
    DeferredEventScope outer;
    {
      DeferredEventScope inner;
      frame->LoadHtml(
          "https://a.example/", runtime_base::SecurityOrigin::Create("https", "a.example", 0),
          "<script>var log = []; addEventListener('load', function () { log.push('load') });"
          "document.addEventListener('ping', function (e) { log.push(e.detail) });"
          "</script>");
      EXPECT_EQ(DeferredEventQueue::Get()->depth(), 2);
      // The window notes the dispatch as soon as the event is raised, though the listener has not
      // run: 'held' is logged first.
      EXPECT_TRUE(frame->window()->load_event_dispatched());
      RunInFrame(frame, "log.push('held')");
    }
    runner_->RunUntilIdle();
  }
  runner_->RunUntilIdle();
  // Raised at depth 2, the load went out only once the queue was released, on its own task.
  EXPECT_EQ(Log(frame), "held load");
}

TEST_F(HtmlScriptsInFrameTest, TheWindowSeesItsFrameTree) {
  InProcessFrame* top = Load("<p></p>");
  InProcessFrame* child = NewFrame("https", "a.example", top);
  // opener is null and join writes it as nothing, hence the two commas before the 1.
  EXPECT_EQ(RunInFrame(top,
                       "[self === window, window === frames, top === window, "
                       "parent === window, closed, opener, length].join()"),
            "true,true,true,true,false,,1");
  EXPECT_EQ(RunInFrame(child, "top === parent && top !== self"), "true");
  // A child frame does not close; the top one is marked closing.
  RunInFrame(child, "close()");
  EXPECT_EQ(RunInFrame(child, "closed"), "false");
  RunInFrame(top, "close()");
  EXPECT_EQ(RunInFrame(top, "closed"), "true");
  // A window whose frame left its page is closed and takes no messages.
  child->set_has_page(false);
  EXPECT_EQ(RunInFrame(child, "closed"), "true");
  WindowObject* old_window = child->window();
  old_window->ResetForDetach();
  old_window->ClearFrameLink();
  EXPECT_TRUE(old_window->Closed());
  EXPECT_EQ(old_window->Top(), nullptr);
}

TEST_F(HtmlScriptsInFrameTest, TheWindowCountsItsChildFramesAndKnowsItsOpener) {
  InProcessFrame* top = Load("<p></p>");
  InProcessFrame* first = NewFrame("https", "a.example", top);
  InProcessFrame* second = NewFrame("https", "a.example", top);
  RunInFrame(first, "var me = 'first'");
  RunInFrame(second, "var me = 'second'");
  // window[2] lies past the two children and is undefined, which join writes as nothing after the
  // last comma.
  EXPECT_EQ(RunInFrame(top, "[length, window[0].me, frames[1].me, window[2]].join()"),
            "2,first,second,");
  // A detached child is no longer counted.
  first->Detach();
  // Indexes close up after a detach: the second frame answers to 0 now.
  EXPECT_EQ(RunInFrame(top, "[length, window[0].me].join()"), "1,second");

  InProcessFrame* popup = NewFrame("https", "a.example");
  popup->set_opener(top);
  RunInFrame(top, "var me = 'top'");
  EXPECT_EQ(RunInFrame(popup, "opener.me"), "top");
  // Focusing itself focuses the view only; its opener's scripts may raise the window too.
  RunInFrame(popup, "focus(); opener.popup = window");
  EXPECT_EQ(popup->client().view_focus_count, 1);
  EXPECT_EQ(popup->client().window_focus_requests, 0);
  // The same method called from another window: the caller is what decides. The popup focusing
  // itself raised only view_focus_count, to 1; the opener's call makes that 2 and adds the first
  // window focus request.
  RunInFrame(top, "popup.focus()");
  EXPECT_EQ(popup->client().view_focus_count, 2);
  EXPECT_EQ(popup->client().window_focus_requests, 1);
  // A window-interaction token lets the window's own script raise it, once per token.
  popup->document()->AddWindowInteractionToken();
  RunInFrame(popup, "focus(); focus()");
  // Both calls focus the view, 2 to 4, but only the first finds the token, so the window requests
  // go from 1 to 2.
  EXPECT_EQ(popup->client().view_focus_count, 4);
  EXPECT_EQ(popup->client().window_focus_requests, 2);
  EXPECT_FALSE(popup->document()->HasWindowInteractionToken());
  // A window out of its frame ignores focus and has no children.
  WindowObject* top_window = top->window();
  top_window->ResetForDetach();
  top_window->ClearFrameLink();
  top_window->Focus(nullptr);
  EXPECT_EQ(top_window->Length(), 0u);
  EXPECT_EQ(top_window->AnonymousIndexedGetter(0), nullptr);
  // Still zero although top's script called focus: that call was on the popup's window, and the
  // one made on top's own window came after it had lost its frame.
  EXPECT_EQ(top->client().view_focus_count, 0);
}

TEST_F(HtmlScriptsInFrameTest, TheConsolesAccessMessageSaysWhyAccessWasRefused) {
  struct Case {
    const char* from_scheme;
    const char* from_domain;  // set by script, or null
    const char* to_domain;
    const char* reason;
  } cases[] = {
      {"http", nullptr, nullptr,
       " Their schemes differ: the script's frame uses http and the other frame https."},
      {"https", "example", "example",
       " The script's frame set document.domain to example and the other frame set it to "
       "example. Access needs both frames to set document.domain to one value."},
      {"https", "example", nullptr,
       " The script's frame set document.domain to example and the other frame did not set it."},
      {"https", nullptr, "example",
       " The other frame set document.domain to example and the script's frame did not set it."},
      {"https", nullptr, nullptr, " Their schemes, hosts or ports differ."},
  };
  // A difference of scheme has its own reason, as has each combination in which script set
  // document.domain; the general sentence is left for when neither applies. No access is
  // attempted: the messages are asked for directly.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    InProcessFrame* from = NewFrame(c.from_scheme, "a.example");
    InProcessFrame* to = NewFrame("https", "b.example");
    if (c.from_domain != nullptr) from->document()->origin_ref()->SetDomainFromDom(c.from_domain);
    if (c.to_domain != nullptr) to->document()->origin_ref()->SetDomainFromDom(c.to_domain);
    std::string message = to->window()->CrossDomainAccessErrorMessage(from->window());
    EXPECT_EQ(message.find(std::string("A script of the origin ") + c.from_scheme +
                           "://a.example may not reach into a frame of the origin "
                           "https://b.example."),
              0u)
        << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    // This form leaves out the other frame's origin and the reason, so the whole text is compared
    // and not just a part of it.
    EXPECT_EQ(to->window()->SanitizedCrossDomainAccessErrorMessage(from->window()),
              std::string("A script of the origin ") + c.from_scheme +
                  "://a.example may not reach into a frame of another origin.");
  }
}

TEST_F(HtmlScriptsInFrameTest, NamedItemsAppearOnTheDocument) {
  InProcessFrame* frame =
      Load("<img name=pic><script>log.push(typeof document.pic)</script><img name=late>");
  EXPECT_EQ(Log(frame), "object");
  EXPECT_EQ(RunInFrame(frame, "typeof document.late"), "object");
  // The walk returns the first img in document order, which is the one named pic, so it is
  // document.pic that must become undefined after the removal.
  Element* late = FindElement(frame->document()->documentElement(), "img");
  ASSERT_NE(late, nullptr);
  BindingErrorState errors;
  late->parentNode()->RemoveChild(late, &errors);
  EXPECT_EQ(RunInFrame(frame, "typeof document.pic"), "undefined");
}

TEST_F(HtmlScriptsInFrameTest, AnUnknownTagCountsItsFeature) {
  // Each of the three counted tags its own feature, any other unknown tag none; a sound source
  // counts when its src attribute is set.
  struct Case {
    const char* markup;
    uint16_t counted;
  } cases[] = {
      {"<blink>x</blink>", kBlinkElementFeature},
      {"<multicol></multicol>", kMulticolElementFeature},
      {"<nextid>", kNextIdElementFeature},
      {"<madeup></madeup><bgsound>", 0},
      {"<bgsound src=a.wav>", kBgSoundSourceFeature},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.markup);
    InProcessFrame* frame = Load(c.markup);
    // All four features are checked for each row, so a tag that counted a neighbour's feature as
    // well would fail. Each row has a frame of its own and so starts from zero; the row with 0
    // expects none to move.
    for (uint16_t feature : {kBlinkElementFeature, kMulticolElementFeature, kNextIdElementFeature,
                             kBgSoundSourceFeature}) {
      EXPECT_EQ(frame->document()->FeatureUseCount(feature), feature == c.counted ? 1 : 0)
          << feature;
    }
  }
}

// Goes before the scripts under test, so that both listeners are there by the time the events fire
// and dcl and load mark their places in the log.
constexpr char kLoadEventLogging[] =
    "<script>document.addEventListener('DOMContentLoaded', function () { log.push('dcl') });"
    "addEventListener('load', function () { log.push('load') });</script>";

TEST_F(HtmlScriptsInFrameTest, DeferredScriptsRunInOrderAfterParsingBeforeContentLoaded) {
  hold_fetches_ = true;
  scripts_["https://a.example/d1.js"] =
      "log.push('d1:' + document.documentElement.lastChild.childNodes.length)";
  scripts_["https://a.example/d2.js"] = "log.push('d2')";
  InProcessFrame* frame = Load(std::string(kLoadEventLogging) +
                               "<body><script defer src=d1.js></script><script>log.push('inline')"
                               "</script><script defer src=d2.js></script><p></p>");
  // The parser did not wait for them; the later one loading first runs nothing.
  EXPECT_EQ(Log(frame), "inline");
  Release("https://a.example/d2.js");
  EXPECT_EQ(Log(frame), "inline");
  EXPECT_FALSE(frame->window()->load_event_dispatched());
  Release("https://a.example/d1.js");
  // Deferred scripts run after parsing, so d1 counts the whole body: three scripts and the p make
  // 4. d2 was answered earlier but keeps its place behind d1, and both come before dcl.
  EXPECT_EQ(Log(frame), "inline d1:4 d2 dcl load");
}

TEST_F(HtmlScriptsInFrameTest, AsyncScriptsRunWhenLoadedWithoutHoldingTheParser) {
  hold_fetches_ = true;
  scripts_["https://a.example/a1.js"] = "log.push('a1')";
  scripts_["https://a.example/a2.js"] = "log.push('a2')";
  // a2 has both attributes and goes by async: it runs when it arrives, ahead of a1 and after dcl,
  // where defer would have put it before dcl.
  InProcessFrame* frame = Load(std::string(kLoadEventLogging) +
                               "<script async src=a1.js></script><script async defer src=a2.js>"
                               "</script><script>log.push('inline')</script>");
  runner_->RunUntilIdle();
  // Parsing ended, but the queued scripts hold the load event back.
  EXPECT_EQ(Log(frame), "inline dcl");
  Release("https://a.example/a2.js");
  EXPECT_EQ(Log(frame), "inline dcl a2");
  Release("https://a.example/a1.js");
  EXPECT_EQ(Log(frame), "inline dcl a2 a1 load");
  // The document gives up its queue once the last script has run, so null also shows that nothing
  // was left behind.
  EXPECT_EQ(ScriptExecutionQueue::ExistingForDocument(*frame->document()), nullptr);
}

TEST_F(HtmlScriptsInFrameTest, ScriptInsertedScriptsRunAsTheirAsyncStateSays) {
  InProcessFrame* frame = Load("<body></body>");
  hold_fetches_ = true;
  scripts_["https://a.example/free.js"] = "log.push('free')";
  scripts_["https://a.example/o1.js"] = "log.push('o1')";
  scripts_["https://a.example/o3.js"] = "log.push('o3')";
  // free.js keeps its force-async flag; o1 to o3 turned async off and run in order.
  EXPECT_EQ(RunInFrame(frame,
                       "function add(src, ordered) { var s = document.createElement('script');"
                       "  if (ordered) { s.setAttribute('async', ''); s.removeAttribute('async'); }"
                       "  s.setAttribute('src', src); s.setAttribute('onerror', "
                       "'log.push(this.getAttribute(\\'src\\'))');"
                       "  document.documentElement.lastChild.appendChild(s); }"
                       "add('free.js', false); add('o1.js', true); add('o2.js', true); "
                       "add('o3.js', true); 'ok'"),
            "ok");
  // o3 arrives first and has to wait for o1 and o2, while free.js runs on arrival. Setting async
  // and removing it again is what clears the flag a script-made element starts with, without
  // leaving the attribute.
  Release("https://a.example/o3.js");
  Release("https://a.example/free.js");
  EXPECT_EQ(Log(frame), "free");
  Release("https://a.example/o1.js");
  EXPECT_EQ(Log(frame), "free o1");
  // o2's failure lets o3, loaded long ago, run.
  Release("https://a.example/o2.js");
  EXPECT_EQ(Log(frame), "free o1 o2.js o3");
  EXPECT_EQ(frame->document()->load_event_delay_count(), 0);
}

// A script made by script is fetched, runs and fires load once connected, whether its src is
// given by setAttribute or by the src property; one that fails fires error either way.
TEST_F(HtmlScriptsInFrameTest, AScriptsSrcPropertyFetchesAsItsAttributeDoes) {
  struct Case {
    const char* set_src;
    const char* url;
    const char* log;
  };
  const Case cases[] = {
      {"s.setAttribute('src', 'one.js')", "https://a.example/one.js", "ran:one load"},
      {"s.src = 'one.js'", "https://a.example/one.js", "ran:one load"},
      {"s.src = '/dir/../two.js'", "https://a.example/two.js", "ran:two load"},
      {"s.src = 'https://b.example/three.js'", "https://b.example/three.js", "ran:three load"},
      {"s.src = 'missing.js'", "https://a.example/missing.js", "error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set_src);
    scripts_.clear();
    // The counts have to start empty for each row, since the first two rows fetch the same URL and
    // each expects a count of 1.
    fetches_.clear();
    scripts_["https://a.example/one.js"] = "log.push('ran:one')";
    scripts_["https://a.example/two.js"] = "log.push('ran:two')";
    scripts_["https://b.example/three.js"] = "log.push('ran:three')";
    InProcessFrame* frame = Load("<body></body>");
    // The handlers may be set after src because the fetch starts when the element is connected,
    // not when src is written. The last expression reads src back, which gives the resolved
    // address, so '/dir/../two.js' is expected without the dir part.
    EXPECT_EQ(
        RunInFrame(frame, std::string("var s = document.createElement('script'); ") + c.set_src +
                              "; s.onload = () => log.push('load');"
                              " s.onerror = () => log.push('error');"
                              " document.body.appendChild(s); s.src"),
        c.url);
    runner_->RunUntilIdle();
    EXPECT_EQ(fetches_[c.url], 1);
    EXPECT_EQ(Log(frame), c.log);
    EXPECT_EQ(frame->document()->load_event_delay_count(), 0);
  }
}

// The script element's members read and write its attributes.
TEST_F(HtmlScriptsInFrameTest, TheScriptElementsMembersReflectItsAttributes) {
  InProcessFrame* frame = Load("<body><script id=p src='a b.js' async defer></script></body>");
  struct Case {
    const char* expression;
    const char* expected;
  };
  // Rows share one frame, so names are declared with var, which may be repeated where const could
  // not. Reading src gives the resolved address, with the space written as %20, while getAttribute
  // gives back the text as set. text joins the element's own text children, 'a' and 'b' around a
  // comment, and writing it replaces all children.
  const Case cases[] = {
      {"document.getElementById('p') instanceof HTMLScriptElement", "true"},
      {"document.createElement('script').constructor.name", "HTMLScriptElement"},
      {"document.getElementById('p').src", "https://a.example/a%20b.js"},
      {"document.createElement('script').src", ""},
      {"var e = document.createElement('script'); e.src = 'x.js'; e.getAttribute('src')", "x.js"},
      {"var e = document.createElement('script'); e.src = 'x.js'; e.src", "https://a.example/x.js"},
      {"var e = document.createElement('script'); e.type = 'module'; e.getAttribute('type')",
       "module"},
      {"var e = document.createElement('script'); e.crossOrigin = 'anonymous';"
       " e.getAttribute('crossorigin')",
       "anonymous"},
      {"var e = document.createElement('script'); e.integrity = 'sha256-x';"
       " e.getAttribute('integrity')",
       "sha256-x"},
      {"var e = document.createElement('script'); e.setAttribute('charset', 'utf-8'); e.charset",
       "utf-8"},
      {"var e = document.createElement('script'); e.referrerPolicy = 'no-referrer';"
       " e.getAttribute('referrerpolicy')",
       "no-referrer"},
      {"[document.getElementById('p').defer, document.getElementById('p').noModule].join()",
       "true,false"},
      {"var e = document.createElement('script'); e.defer = true; e.noModule = true;"
       " [e.hasAttribute('defer'), e.hasAttribute('nomodule')].join()",
       "true,true"},
      // A script made by script is async until async is set, either way.
      {"document.createElement('script').async", "true"},
      {"var e = document.createElement('script'); e.async = false;"
       " [e.async, e.hasAttribute('async')].join()",
       "false,false"},
      {"var e = document.createElement('script'); e.async = true; e.async = false; e.async",
       "false"},
      {"var e = document.createElement('script'); e.async = true; e.getAttribute('async')", ""},
      {"var e = document.createElement('script'); e.append('a', document.createComment('c'), 'b');"
       " e.text",
       "ab"},
      {"var e = document.createElement('script'); e.append(document.createComment('c'));"
       " e.text = 'x'; [e.childNodes.length, e.textContent].join()",
       "1,x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RunInFrame(frame, c.expression), c.expected) << c.expression;
  // The parser's script asked for 'a b.js': its failed fetch is answered before the frame goes.
  runner_->RunUntilIdle();
}

// A script made by script with async set false by its property runs in order.
TEST_F(HtmlScriptsInFrameTest, ScriptsWhoseAsyncPropertyIsFalseRunInOrder) {
  InProcessFrame* frame = Load("<body></body>");
  hold_fetches_ = true;
  scripts_["https://a.example/o1.js"] = "log.push('o1')";
  scripts_["https://a.example/o2.js"] = "log.push('o2')";
  // Setting async to false has the effect that adding and removing the attribute has elsewhere:
  // o2, answered first, logs nothing until o1 has run.
  EXPECT_EQ(RunInFrame(frame,
                       "for (const src of ['o1.js', 'o2.js']) {"
                       "  const s = document.createElement('script'); s.async = false;"
                       "  s.src = src; document.body.appendChild(s); } 'ok'"),
            "ok");
  Release("https://a.example/o2.js");
  EXPECT_EQ(Log(frame), "");
  Release("https://a.example/o1.js");
  EXPECT_EQ(Log(frame), "o1 o2");
}

TEST_F(HtmlScriptsInFrameTest, AQueuedScriptMovedToAnotherDocumentWaitsThere) {
  InProcessFrame* first = Load("<body></body>");
  InProcessFrame* second = Load("<body></body>");
  hold_fetches_ = true;
  scripts_["https://a.example/moved.js"] = "log.push('moved')";
  RunInFrame(first,
             "var s = document.createElement('script'); s.setAttribute('src', 'moved.js');"
             "document.documentElement.lastChild.appendChild(s)");
  Node* script = FindElement(first->document()->documentElement(), "body")->lastChild();
  ASSERT_NE(ScriptExecutionQueue::ExistingForDocument(*first->document()), nullptr);
  BindingErrorState errors;
  Element* body = FindElement(second->document()->documentElement(), "body");
  // Moving the element takes its pending script along: the first document's queue goes, and the
  // second's must exist before the fetch is answered. The text then runs in the second page,
  // against its log, and both documents end with no hold on their load event.
  body->AppendChild(script, &errors);
  EXPECT_EQ(ScriptExecutionQueue::ExistingForDocument(*first->document()), nullptr);
  ASSERT_NE(ScriptExecutionQueue::ExistingForDocument(*second->document()), nullptr);
  Release("https://a.example/moved.js");
  EXPECT_EQ(Log(second), "moved");
  EXPECT_EQ(first->document()->load_event_delay_count(), 0);
  EXPECT_EQ(second->document()->load_event_delay_count(), 0);
}

TEST_F(HtmlScriptsInFrameTest, ASuspendedQueueRunsItsReadyScriptsOnResume) {
  InProcessFrame* frame = Load("<body></body>");
  hold_fetches_ = true;
  scripts_["https://a.example/a.js"] = "log.push('a')";
  scripts_["https://a.example/b.js"] = "log.push('b')";
  EXPECT_EQ(
      RunInFrame(frame,
                 "for (var src of ['a.js', 'b.js']) { var s = document.createElement('script');"
                 "  s.setAttribute('src', src); document.documentElement.lastChild.appendChild(s); "
                 "} 'ok'"),
      "ok");
  ScriptExecutionQueue* queue = ScriptExecutionQueue::ExistingForDocument(*frame->document());
  ASSERT_NE(queue, nullptr);
  // Both answers arrive while the queue is suspended and must be remembered, not run. The tasks
  // are run after Resume, since the ready scripts may go out on tasks of their own.
  queue->Suspend();
  Release("https://a.example/a.js");
  Release("https://a.example/b.js");
  EXPECT_EQ(Log(frame), "");
  queue->Resume();
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "a b");
}

TEST_F(HtmlScriptsInFrameTest, ModuleScriptsWaitForTheEndOfParsingUnlessAsync) {
  hold_fetches_ = true;
  scripts_["https://a.example/m.js"] = "log.push('external:' + typeof this)";
  scripts_["https://a.example/am.js"] = "log.push('async')";
  // The type ' Module ' is matched without its spaces and regardless of case. The inline module
  // counts 5 children, the four scripts and the p, so it ran after the whole body was parsed
  // although it comes first.
  InProcessFrame* frame = Load(std::string(kLoadEventLogging) +
                               "<body><script type=module>log.push('inline:' + "
                               "document.documentElement.lastChild.childNodes.length)</script>"
                               "<script type=' Module ' src=m.js></script>"
                               "<script type=module async src=am.js></script>"
                               "<script>log.push('classic')</script><p></p>");
  // Parsing ended: the inline module ran; the external one holds the rest back.
  EXPECT_EQ(Log(frame), "classic inline:5");
  // An async module does not wait its turn: it runs while m.js, earlier in the page, is still out.
  // dcl does wait for m.js.
  Release("https://a.example/am.js");
  EXPECT_EQ(Log(frame), "classic inline:5 async");
  Release("https://a.example/m.js");
  // Module code is strict and has no `this`.
  EXPECT_EQ(Log(frame), "classic inline:5 async external:undefined dcl load");
}

TEST_F(HtmlScriptsInFrameTest, AModuleThatImportsOrThrowsIsReportedOnce) {
  InProcessFrame* frame = Load(
      "<script type=module>import x from './x.js'; log.push('imported')</script>"
      "<script type=module>throw new Error('module boom')</script>"
      "<script type=module>log.push('next')</script>");
  runner_->RunUntilIdle();
  EXPECT_EQ(Log(frame), "next");
  // Two messages for three modules: the one that imports fails without running its own code, as
  // 'imported' is missing from the log, and neither failure stops the module after it.
  ASSERT_EQ(console_.size(), 2u);
  EXPECT_NE(console_[0].text.find("Cannot import \"./x.js\""), std::string::npos);
  EXPECT_NE(console_[1].text.find("module boom"), std::string::npos);
  EXPECT_EQ(console_[1].level, kConsoleLevelError);
}

TEST_F(HtmlScriptsInFrameTest, AClosedShadowScopeIsHiddenFromAnOuterListenersComposedPath) {
  InProcessFrame* frame = Load("<body><div></div></body>");
  Document* document = frame->document();
  Element* body = FindElement(document->documentElement(), "body");
  Element* host = FindElement(body, "div");
  BindingErrorState errors;
  for (const char* mode : {"closed", "open"}) {
    SCOPED_TRACE(mode);
    Element* outer_host = document->CreateElement(Str("div"), &errors);
    body->AppendChild(outer_host, &errors);
    ShadowRoot* root = outer_host->AttachShadow(Str(mode), false, false, &errors);
    ASSERT_NE(root, nullptr);
    Element* span = document->CreateElement(Str("span"), &errors);
    root->AppendChild(span, &errors);
    // The window is a target but not a node, so it has no nodeName and needs a word of its own.
    auto label = [](EventTarget* target) -> std::string {
      if (target->IsWindow()) return "window";
      return Utf8Text(target->ToNode()->nodeName());
    };
    std::map<std::string, std::string> paths;
    DomLog log;
    auto record = [&](const char* who) {
      return [&paths, label, who](Node*, Event* event) {
        std::string path;
        // Asked while the listener runs, because the answer depends on whose listener asks. The
        // span's sees all seven targets in both modes; for the body's, a closed scope drops the
        // span and the fragment and leaves five, beginning at the host.
        BufferVector<EventTarget*> targets = event->ComposedPath(false);
        for (uint32_t i = 0; i < targets.size(); ++i) {
          path += (path.empty() ? "" : " ") + label(targets[i]);
        }
        paths[who] = path;
      };
    };
    RecordEvents(body, &log, {"x"})->on_event = record("outer");
    RecordEvents(span, &log, {"x"})->on_event = record("inner");
    (void)span->DispatchTrustedEvent(
        MakeGarbageCollected<Event>(Str("x"), true, false, true, EventTimeNow()));
    EXPECT_EQ(paths["inner"], "SPAN #document-fragment DIV BODY HTML #document window");
    // The outer listener sees into an open scope only.
    EXPECT_EQ(paths["outer"], std::string(mode) == "closed"
                                  ? "DIV BODY HTML #document window"
                                  : "SPAN #document-fragment DIV BODY HTML #document window");
    body->RemoveChild(outer_host, &errors);
  }
  (void)host;
}

TEST_F(HtmlScriptsInFrameTest, KeyEventsShareTheirWindowsCapabilitiesOfInputWithoutTouch) {
  InProcessFrame* frame = Load("<body></body>");
  WindowObject* window = frame->window();
  runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
  // Two events of one window give the same capabilities object, kept by the window, so script
  // comparing them finds them equal. Without a window there is no place to keep one and the event
  // has null.
  KeyboardEvent* first = KeyboardEvent::CreateFromNative(window, record);
  KeyboardEvent* second = KeyboardEvent::CreateFromNative(window, record);
  ASSERT_NE(first->source_capabilities(), nullptr);
  EXPECT_EQ(first->source_capabilities(), second->source_capabilities());
  EXPECT_FALSE(first->source_capabilities()->fires_touch_events());
  InputDeviceCapabilities* touch = window->InputDeviceCapabilitiesCache().Get(true, window);
  EXPECT_TRUE(touch->fires_touch_events());
  EXPECT_EQ(KeyboardEvent::CreateFromNative(nullptr, record)->source_capabilities(), nullptr);
}

TEST(PointerRingTest, GrowsKeepingTheOrderAcrossTheWrap) {
  // Starts with capacity 0; the first push allocates 16 slots, of which 15 can be used, as one
  // stays free to tell a full ring from an empty one.
  PointerRing ring;
  EXPECT_EQ(ring.capacity(), 0u);
  int values[40];
  ring.PushBack(&values[0]);
  EXPECT_EQ(ring.capacity(), 16u);
  // Wrap the ring: take five off the front, then fill it to its 15 usable slots.
  for (int i = 1; i < 5; ++i) ring.PushBack(&values[i]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ring.PopFront(), &values[i]);
  // The five taken off leave the start at slot 5. Values 5 to 15 go into slots 5 to 15 and values
  // 16 to 19 wrap into slots 0 to 3, which makes 15 entries with slot 4 free.
  for (int i = 5; i < 20; ++i) ring.PushBack(&values[i]);
  EXPECT_EQ(ring.capacity(), 16u);
  EXPECT_EQ(ring.size(), 15u);
  // The sixteenth entry forces a larger buffer while the contents lie in two pieces; reading at(0)
  // to at(15) afterwards must give values 5 to 20 in order.
  ring.PushBack(&values[20]);
  EXPECT_EQ(ring.capacity(), 21u);
  ASSERT_EQ(ring.size(), 16u);
  for (uint32_t i = 0; i < 16; ++i) EXPECT_EQ(ring.at(i), &values[5 + i]);
}

TEST(PointerRingTest, ErasingOnEitherSideOfTheWrapKeepsTheRest) {
  int values[20];
  // Value 12 lies in slot 12, before the wrap, and value 17 in slot 1, after it, so the gap is
  // closed once on each side of the wrap.
  for (int erased : {12, 17}) {
    SCOPED_TRACE(erased);
    PointerRing ring;
    for (int i = 0; i < 10; ++i) ring.PushBack(&values[i]);
    for (int i = 0; i < 10; ++i) (void)ring.PopFront();
    // Slots 10 to 15, then 0 to 3 after the wrap.
    for (int i = 10; i < 20; ++i) ring.PushBack(&values[i]);
    uint32_t index = 0;
    ASSERT_TRUE(ring.Find(&values[erased], &index));
    ring.EraseAt(index);
    std::vector<void*> rest;
    while (!ring.empty()) rest.push_back(ring.PopFront());
    std::vector<void*> expected;
    for (int i = 10; i < 20; ++i) {
      if (i != erased) expected.push_back(&values[i]);
    }
    EXPECT_EQ(rest, expected);
  }
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using WindowNamedPropertiesTest = HtmlScriptsInFrameTest;

TEST_F(WindowNamedPropertiesTest, ElementsByIdAndNameAnswerNamesTheWindowLacks) {
  // Each element tests one rule: a single id gives the element, a shared id a collection, a name
  // counts on an img but not on a div, and an id equal to a member the window has does not hide
  // that member.
  InProcessFrame* frame = Load(
      "<div id=lone></div><p id=twice></p><span id=twice></span><img name=pic>"
      "<div name=divname></div><div id=postMessage></div>");
  runner_->RunUntilIdle();
  EXPECT_EQ(RunInFrame(frame,
                       "var loneElement = document.getElementById('lone');"
                       "var both = document.querySelectorAll('[id=twice]');"
                       "[window.lone === loneElement, 'lone' in window, window.twice.length,"
                       " window.twice[0] === both[0], window.twice[1] === both[1],"
                       " window.pic === document.querySelector('img'),"
                       " window.divname === undefined, typeof window.postMessage,"
                       " window.nothing === undefined].join()"),
            "true,true,2,true,true,true,true,function,true");
  // The answers follow the document as it changes.
  EXPECT_EQ(RunInFrame(frame,
                       "both[1].removeAttribute('id'); var one = window.twice === both[0];"
                       "loneElement.parentNode.removeChild(loneElement);"
                       "[one, window.lone === undefined].join()"),
            "true,true");
  // A real property of the window keeps its value.
  EXPECT_EQ(
      RunInFrame(
          frame,
          "window.mine = 5; var d = document.createElement('div'); d.setAttribute('id', 'mine');"
          "both[0].parentNode.appendChild(d); window.mine"),
      "5");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using WindowOpenerTest = HtmlScriptsInFrameTest;

TEST_F(WindowOpenerTest, SettingTheOpenerShadowsItAndNullForgetsIt) {
  InProcessFrame* top = NewFrame("https", "a.example");
  InProcessFrame* popup = NewFrame("https", "a.example");
  popup->set_opener(top);
  RunInFrame(top, "var me = 'top'");
  EXPECT_EQ(RunInFrame(popup, "opener.me"), "top");
  // Writing null leaves a plain writable value on the window and also makes the frame forget its
  // opener, which the check on popup->opener() confirms.
  EXPECT_EQ(RunInFrame(popup,
                       "opener = null; var d = Object.getOwnPropertyDescriptor(window, 'opener');"
                       "[opener === null, 'value' in d, d.writable].join()"),
            "true,true,true");
  EXPECT_EQ(popup->opener(), nullptr);

  // Any other value is kept as it is, and the frame keeps its opener.
  InProcessFrame* second = NewFrame("https", "a.example");
  second->set_opener(top);
  EXPECT_EQ(RunInFrame(second, "opener = 5; opener"), "5");
  // Script sees the 5, but the frame's own link is untouched; it was null that cut the popup's.
  EXPECT_EQ(second->opener(), top);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using WindowEventTest = HtmlScriptsInFrameTest;

TEST_F(WindowEventTest, TheCurrentEventIsSeenOnlyWhileItsListenersRun) {
  // The id makes the element reachable as plain p. No listener is running when the script first
  // reads event, so typeof gives undefined, and the same holds after the last dispatch: the
  // earlier value is put back once the listeners are done.
  InProcessFrame* frame = Load("<p id=p></p>");
  // An inner dispatch from a listener shows its own event and gives the outer one back.
  EXPECT_EQ(RunInFrame(frame,
                       "var seen = [typeof event];"
                       "p.addEventListener('outer', function(e) {"
                       "  seen.push(event === e);"
                       "  p.dispatchEvent(new Event('inner'));"
                       "  seen.push(event.type);"
                       "});"
                       "p.addEventListener('inner', function(e) { seen.push(event.type); });"
                       "p.dispatchEvent(new Event('outer'));"
                       "seen.push(typeof event); seen.join()"),
            "undefined,true,inner,outer,undefined");
  // Script may store its own value; a listener's event hides it only while the listener runs.
  EXPECT_EQ(RunInFrame(frame,
                       "event = 7; var during;"
                       "p.addEventListener('x', function() { during = event.type; });"
                       "p.dispatchEvent(new Event('x')); [during, event].join()"),
            "x,7");
  // A listener that throws still gives the outer value back.
  EXPECT_EQ(RunInFrame(frame,
                       "p.addEventListener('y', function() { throw 1; });"
                       "p.dispatchEvent(new Event('y')); event"),
            "7");
}

TEST_F(WindowEventTest, AnotherOriginsEventIsRefusedAndFramesWithoutOwnersHaveNoFrameElement) {
  InProcessFrame* top = NewFrame("https", "a.example");
  InProcessFrame* child = NewFrame("https", "b.example", top);
  // The child's host differs from its parent's, so both the read and the write of event must
  // throw. Each has its own try, or the first refusal would skip the second.
  EXPECT_EQ(RunInFrame(child,
                       "var r = []; try { parent.event; r.push('read'); }"
                       " catch (e) { r.push('refused'); }"
                       "try { parent.event = 1; r.push('set'); } catch (e) { r.push('refused'); }"
                       "r.join()"),
            "refused,refused");
  // Neither a top frame nor a child frame made without an owner element has one.
  EXPECT_EQ(RunInFrame(top, "frameElement"), "null");
  EXPECT_EQ(RunInFrame(child, "frameElement"), "null");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using PerformanceInFrameTest = HtmlScriptsInFrameTest;

TEST_F(PerformanceInFrameTest, TheClockCountsFromTheDocumentAndObserversCheckTheirCallback) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  // A coarse clock may give the same number twice, so the check is b >= a and not greater.
  EXPECT_EQ(RunInFrame(frame,
                       "var a = performance.now(), b = performance.now();"
                       "[performance === performance, performance instanceof Performance,"
                       " a >= 0, b >= a].join()"),
            "true,true,true,true");
  // The argument count is checked first, then the callback.
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"new PerformanceObserver()",
       "TypeError: Constructing PerformanceObserver: At least 1 argument is needed; 0 were "
       "given."},
      {"new PerformanceObserver(5)",
       "TypeError: Constructing PerformanceObserver: Argument 1 must be a function."},
      {"PerformanceObserver(function() {})", "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Only the beginning is compared, as many characters as the expected text has; the last row
    // can then ask for a TypeError without fixing its wording.
    EXPECT_EQ(
        RunInFrame(frame, std::string("try { ") + c.script + "; 'made' } catch (e) { String(e) }")
            .substr(0, strlen(c.result)),
        c.result);
  }
  EXPECT_EQ(RunInFrame(frame,
                       "var o = new PerformanceObserver(function() {});"
                       "[o instanceof PerformanceObserver, PerformanceObserver.length].join()"),
            "true,1");
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

using HistoryStateTest = HtmlScriptsInFrameTest;

TEST_F(HistoryStateTest, APopStateOfTheCurrentEntrySharesItsStateWithTheHistory) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  // moveTo(value, current): a pop-state event whose serialized state is the current entry's
  // (or, without `current`, an older entry's), dispatched at the window.
  DefineInFrame(frame, "moveTo", [frame](const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Isolate* isolate = info.GetIsolate();
    BindingErrorState errors(isolate, kOperationContext, "test", "moveTo");
    // Event and history share a state by sharing this one serialized value, so it is made once and
    // handed to both.
    PlainRefPointer<ClonedValueData> data = SerializeScriptValue(
        ScriptContextState::FromContext(isolate->GetCurrentContext()), info[0], nullptr, errors);
    ASSERT_TRUE(data);
    History* history = frame->window()->GetHistory();
    // The event is created before the value may be moved into the history, because moving leaves
    // data empty.
    PopStateEvent* event = PopStateEvent::Create(data);
    event->set_history(history);
    // Without current the history keeps its old entry, so the event's value is not the history's.
    if (info[1]->BooleanValue(isolate)) history->SetCurrentEntryState(std::move(data));
    // Dispatching runs the listeners before it returns, so the script finds states filled right
    // after moveTo.
    frame->window()->DispatchTrustedEvent(event);
  });
  // With no entry state history.state is null, which join writes as nothing before the comma.
  EXPECT_EQ(RunInFrame(frame,
                       "var states = [];"
                       "var push = function(e) { states.push(e.state); };"
                       "addEventListener('popstate', push);"
                       "[history.state, history.state === history.state].join()"),
            ",true");
  // The event read first: the history hands out the same object after it.
  EXPECT_EQ(RunInFrame(frame,
                       "moveTo({n: 1}, true); var s = history.state;"
                       "[states[0] === s, s.n, states[0] === states[0]].join()"),
            "true,1,true");
  // The history read first: the event of the current entry gives that object.
  EXPECT_EQ(RunInFrame(frame,
                       "removeEventListener('popstate', push);"
                       "var seen; addEventListener('popstate', function(e) {"
                       "  var h = history.state; seen = h === e.state && h.n === 2; });"
                       "moveTo({n: 2}, true); seen"),
            "true");
  // An event of another entry gets its own copy; the history keeps the current one.
  EXPECT_EQ(RunInFrame(frame,
                       "addEventListener('popstate', push);"
                       "var before = history.state; moveTo({n: 3}, false);"
                       "var last = states[states.length - 1];"
                       "[last.n, last !== before, history.state === before].join()"),
            "3,true,true");
}

}  // namespace
}  // namespace engine
