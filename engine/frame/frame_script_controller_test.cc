/*
 * Exercises a frame's script entry points against real contexts and checks what a caller can
 * observe: the returned value, the globals a script leaves behind, and the effects on the loader,
 * document, policy, trace and code cache. Frames come from the fixture's NewFrame, and RunInFrame
 * then reads globals in the same main world the controller ran in, so statement order within a
 * case matters. An empty handle means refused or thrown, while undefined is a real result, and the
 * cases keep the two apart. Extension registration is the exception to per-frame state, since it
 * lasts for the process.
 */
#include "engine/frame/frame_script_controller.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/bindings/compilation/script_compiler.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "runtime_base/loader/script_resource.h"

namespace engine {
namespace {

using FrameScriptControllerTest = FrameTest;

// Turns an empty handle into "<empty>", so a mismatch against a refused or throwing script prints
// readable text and differs from the "undefined" of a script that ran without a value.
std::string ValueText(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (value.IsEmpty()) return "<empty>";
  v8::String::Utf8Value text(isolate, value);
  return *text;
}

TEST_F(FrameScriptControllerTest, MainWorldRunsAndMarksTheInitialDocumentAccessed) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  // Baseline for the check after the run: the flag starts false on a new frame, so it is the
  // evaluation that sets it.
  EXPECT_FALSE(frame->loader().initial_document_accessed);
  // The result is the script's completion value: the var statement contributes none, so `seen + 2`
  // with seen = 40 gives 42.
  v8::Local<v8::Value> result = frame->script().ExecuteScriptInMainWorldAndReturnValue(
      ScriptSourceText("var seen = 40; seen + 2", "https://a.example/app.js#part"),
      kDoNotExecuteWhenScriptsDisabled);
  EXPECT_EQ(ValueText(isolate(), result), "42");
  EXPECT_TRUE(frame->loader().initial_document_accessed);
  // A top-level var becomes a property of the global object, so a later script in the same context
  // still finds it.
  EXPECT_EQ(RunInFrame(frame, "seen"), "40");

  // A null text runs as the empty script; a throwing one gives empty without escaping.
  EXPECT_TRUE(frame->script()
                  .ExecuteScriptInMainWorldAndReturnValue(ScriptSourceText(RefString(), ""),
                                                          kDoNotExecuteWhenScriptsDisabled)
                  ->IsUndefined());
  EXPECT_TRUE(frame->script()
                  .ExecuteScriptInMainWorldAndReturnValue(ScriptSourceText("throw 1", ""),
                                                          kDoNotExecuteWhenScriptsDisabled)
                  .IsEmpty());
  // The fixture's own try-catch encloses the calls, so an exception the controller rethrew or left
  // pending would show up here.
  EXPECT_FALSE(try_catch().HasCaught());
  EXPECT_EQ(ScriptSourceText("", "https://a.example/x.js#frag").Url(), "https://a.example/x.js");
}

TEST_F(FrameScriptControllerTest, EvaluationsAreTracedWithTheFrameUrlAndPosition) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  EXPECT_EQ(RunInFrame(frame, "0"), "0");  // the context exists before tracing starts
  TraceReader trace;
  trace.Start(kScriptEvaluationTraceCategory);
  EXPECT_EQ(
      ValueText(isolate(), frame->script().ExecuteScriptInMainWorldAndReturnValue(
                               ScriptSourceText("6 * 7", "https://a.example/app.js#top", {3, 7}),
                               kDoNotExecuteWhenScriptsDisabled)),
      "42");
  // A throwing script still ends its event.
  EXPECT_TRUE(frame->script()
                  .ExecuteScriptInMainWorldAndReturnValue(
                      ScriptSourceText("throw 1", "https://a.example/bad.js", {0, 0}),
                      kDoNotExecuteWhenScriptsDisabled)
                  .IsEmpty());
  // Tracing has to be finished before the events can be read, so both evaluations come before this
  // call.
  std::string events = trace.Finish();

  std::vector<std::string> evaluations;
  size_t line_start = 0;
  // The text holds one event per line, and the walk relies on each line ending in a newline,
  // because line_end + 1 is taken as the start of the next. Events of other names in the category
  // are skipped.
  while (line_start < events.size()) {
    size_t line_end = events.find('\n', line_start);
    std::string line = events.substr(line_start, line_end - line_start);
    line_start = line_end + 1;
    if (line.find("\"name\":\"EvaluateScript\"") != std::string::npos) evaluations.push_back(line);
  }
  // One event for `6 * 7` and one for the throwing script. This is an ASSERT because the checks
  // below index both entries.
  ASSERT_EQ(evaluations.size(), 2u) << events;
  // "X" is the trace format's complete event, which carries its own duration instead of a begin
  // and end pair. The url is expected without `#top`, and the start position {3, 7} comes through
  // unchanged, not shifted to count from one.
  for (const char* expected :
       {"\"ph\":\"X\"", "\"dur\":", "\"frame\":\"0x", "\"url\":\"https://a.example/app.js\"",
        "\"lineNumber\":3", "\"columnNumber\":7"}) {
    SCOPED_TRACE(expected);
    EXPECT_NE(evaluations[0].find(expected), std::string::npos) << evaluations[0];
  }
  EXPECT_NE(evaluations[1].find("\"url\":\"https://a.example/bad.js\""), std::string::npos);
  EXPECT_NE(evaluations[1].find("\"dur\":"), std::string::npos) << evaluations[1];
  EXPECT_FALSE(try_catch().HasCaught());

  // With the category off nothing is recorded.
  TraceReader other;
  other.Start("kiln.unrelated");
  EXPECT_EQ(ValueText(isolate(), frame->script().ExecuteScriptInMainWorldAndReturnValue(
                                     ScriptSourceText("1", "https://a.example/c.js"),
                                     kDoNotExecuteWhenScriptsDisabled)),
            "1");
  EXPECT_EQ(other.Finish().find("EvaluateScript"), std::string::npos);
}

TEST_F(FrameScriptControllerTest, DisabledScriptsRunOnlyWhenThePolicyIgnoresThem) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  frame->document()->set_scripts_enabled(false);
  EXPECT_TRUE(frame->script()
                  .ExecuteScriptInMainWorldAndReturnValue(ScriptSourceText("var ran = 1; 1", ""),
                                                          kDoNotExecuteWhenScriptsDisabled)
                  .IsEmpty());
  // A null proxy shows that the refusal came before any context was created, not merely before the
  // script ran.
  EXPECT_EQ(frame->script().window_proxies().MainWorldProxy(), nullptr);  // no context was made
  frame->script().ExecuteScriptInMainWorld("var ran = 2", kExecuteWhenScriptsDisabled);
  EXPECT_EQ(RunInFrame(frame, "ran"), "2");
}

// The main world defines `mainOnly` first, so its absence in world 21 proves that globals are
// separate, while `document` is still reachable from there.
TEST_F(FrameScriptControllerTest, IsolatedWorldRunsEachSourceInItsOwnContext) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  frame->script().ExecuteScriptInMainWorld("var mainOnly = 1", kExecuteWhenScriptsDisabled);
  std::vector<v8::Local<v8::Value>> results;
  frame->script().ExecuteScriptInIsolatedWorld(
      21,
      {ScriptSourceText("throw new Error('first')", ""),
       ScriptSourceText("typeof mainOnly + ' ' + (document !== undefined)", "")},
      &results);
  ASSERT_EQ(results.size(), 2u);
  // The throwing source still takes up its slot as undefined, so results[i] keeps matching
  // sources[i] and the second source runs regardless.
  EXPECT_TRUE(results[0]->IsUndefined());
  EXPECT_EQ(ValueText(isolate(), results[1]), "undefined true");

  // The world's context lives on: a second run sees what the first left.
  results.clear();
  // A null results pointer means the values are dropped; the script runs all the same. The world
  // id must stay 21 for the next call to find `kept`.
  frame->script().ExecuteScriptInIsolatedWorld(21, {ScriptSourceText("var kept = 5", "")}, nullptr);
  frame->script().ExecuteScriptInIsolatedWorld(21, {ScriptSourceText("kept", "")}, &results);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(ValueText(isolate(), results[0]), "5");
}

// Only a string result replaces the document: 40+2 gives the number 42, so the document stays and
// progress completes once. A replacement or a refused URL completes no progress here.
// `%27a%20b%27` decodes to the literal 'a b', whose value is the new text. "java" is shorter than
// the 11 characters of the scheme with its colon, so the scheme test has to cope with short input.
TEST_F(FrameScriptControllerTest, ScriptUrls) {
  struct Case {
    const char* label;
    const char* url;
    bool handled;
    const char* replaced;  // the replacing document's text, or null
    int32_t completed;     // progress completions
  } cases[] = {
      {"a number leaves the document", "javascript:40+2", true, nullptr, 1},
      {"a string replaces it", "javascript:'<p>hi</p>'", true, "<p>hi</p>", 0},
      {"escapes are decoded, the scheme in any case", "JavaScript:%27a%20b%27", true, "a b", 0},
      {"a navigation begun by the script wins", "javascript:navigate();'x'", true, nullptr, 1},
      {"an exception gives no result", "javascript:throw 1", true, nullptr, 1},
      {"another scheme is refused", "data:text/html,'xxxxxxxxxxx'", false, nullptr, 0},
      {"a short URL is refused", "java", false, nullptr, 0},
  };
  // Each row gets a new frame, so the completion count starts at zero and no document or pending
  // navigation carries over from the row before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InProcessFrame* frame = NewFrame("https", "a.example");
    // Stands in for a script that starts a navigation: with a location change pending, the string
    // 'x' the script goes on to return must not replace the document.
    DefineInFrame(frame, "navigate", [frame](const v8::FunctionCallbackInfo<v8::Value>&) {
      frame->loader().location_change_pending = true;
    });
    Document* before = frame->document();
    EXPECT_EQ(frame->script().ExecuteScriptIfJavaScriptUrl(c.url, nullptr), c.handled);
    EXPECT_EQ(frame->loader().progress_completed, c.completed);
    if (c.replaced == nullptr) {
      EXPECT_EQ(frame->document(), before);
      EXPECT_TRUE(frame->loader().replaced_documents.empty());
    } else {
      ASSERT_NE(frame->document(), before);
      EXPECT_EQ(frame->document()->text(), c.replaced);
      // The replacing document takes over the address of the one it replaces; the `javascript:`
      // URL never becomes the document's own.
      EXPECT_EQ(frame->document()->url(), before->url());
    }
  }
}

TEST_F(FrameScriptControllerTest, ScriptUrlsStopWithoutAPageOrWhenAPolicyRefuses) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  SecurityPolicy policy;
  // Eval stays allowed and only inline script is refused, so the stop below can only come from the
  // inline rule, which is the one that governs script URLs.
  policy.script_directive = ScriptDirective{.allows_eval = true, .allows_inline = false};
  frame->document()->policy().policies().push_back(policy);
  frame->document()->set_parser_line(9);
  // True although nothing runs: a URL stopped by a policy still counts as handled, and only
  // another scheme gives false.
  EXPECT_TRUE(frame->script().ExecuteScriptIfJavaScriptUrl("javascript:var ran = 1", nullptr));
  ASSERT_EQ(frame->document()->policy().violations().size(), 1u);
  // The violation reports the line the document's parser had reached, set to 9 above, as the place
  // of the blocked URL.
  EXPECT_EQ(frame->document()->policy().violations()[0].line, 9);
  EXPECT_EQ(frame->document()->policy().violations()[0].document_url, "https://a.example/");
  EXPECT_EQ(RunInFrame(frame, "typeof ran"), "undefined");

  // A separate frame without the refusing policy, so the missing page is the only reason left for
  // the script not to run.
  InProcessFrame* pageless = NewFrame("https", "b.example");
  pageless->set_has_page(false);
  EXPECT_TRUE(pageless->script().ExecuteScriptIfJavaScriptUrl("javascript:var ran = 1", nullptr));
  EXPECT_EQ(RunInFrame(pageless, "typeof ran"), "undefined");
}

TEST_F(FrameScriptControllerTest, DisableEvalAndClearing) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  frame->script().DisableEval("eval is off");  // no context yet: nothing to do
  // The call made before there was a context is not remembered: the context created by this run
  // still allows eval.
  EXPECT_EQ(RunInFrame(frame, "eval('1')"), "1");
  // The context then asks the document's policies before each evaluation: one that refuses
  // arrived with the call.
  SecurityPolicy refusing;
  refusing.script_directive = ScriptDirective{.allows_eval = false};
  frame->document()->policy().policies().push_back(refusing);
  frame->script().DisableEval("eval is off");
  // Only the eval inside is refused; the enclosing script runs and catches the error, whose
  // message is the text given to DisableEval.
  EXPECT_EQ(RunInFrame(frame, "try { eval('1') } catch (e) { e.message }"), "eval is off");

  frame->script().ClearForClose();
  // Closing disposes of the context but leaves the proxy object in place, so it can still be asked
  // for its lifecycle.
  EXPECT_EQ(frame->script().window_proxies().MainWorldProxy()->lifecycle(), kFrameIsDetached);
  // The policy that ignores disabled scripts is used on purpose: the empty result then comes from
  // the closed frame, not from the scripts-enabled check.
  EXPECT_TRUE(frame->script()
                  .ExecuteScriptInMainWorldAndReturnValue(ScriptSourceText("1", ""),
                                                          kExecuteWhenScriptsDisabled)
                  .IsEmpty());
}

TEST_F(FrameScriptControllerTest, ExtensionsRegisterOnceAndReachFramesThatAllowThem) {
  // Held in a static and never deleted, because the script engine keeps a registered extension
  // until the process ends.
  static auto* extension = new v8::Extension("kiln-frame-test", "var fromExtension = 42;");
  RegisterScriptExtensionIfNeeded(extension);
  RegisterScriptExtensionIfNeeded(extension);
  std::vector<const char*> names = RegisteredScriptExtensionNames();
  // std::count compares the char pointers here, not the characters, so this also shows that the
  // list hands out the extension's own name pointer.
  EXPECT_EQ(std::count(names.begin(), names.end(), extension->name()), 1);

  InProcessFrame* allowing = NewFrame("https", "a.example");
  // Must be set before the first run in this frame: that run creates the context, and extensions
  // are installed only while a context is being created.
  allowing->client().allows_script_extensions = true;
  EXPECT_EQ(RunInFrame(allowing, "fromExtension"), "42");
  InProcessFrame* plain = NewFrame("https", "b.example");
  EXPECT_EQ(RunInFrame(plain, "typeof fromExtension"), "undefined");
}

TEST_F(FrameScriptControllerTest, FetchedScriptsUseTheFramesCacheOption) {
  InProcessFrame* frame = NewFrame("https", "a.example");
  base::RefPtr<runtime_base::ScriptResource> network =
      runtime_base::ScriptResource::Create("https://a.example/app.js#part");
  base::RefPtr<runtime_base::ScriptResource> cached =
      runtime_base::ScriptResource::Create("https://a.example/app.js", {}, "offline");
  // The frame's option decides for no resource or one from the network. For a cache-storage
  // resource the strategy decides instead: with the frame at kScriptCacheNone, the normal strategy
  // still gives kScriptCacheCode.
  struct Case {
    int32_t options;
    int32_t strategy;
    runtime_base::ScriptResource* resource;
    int32_t expected;
  } cases[] = {
      {kScriptCacheCode, kCacheStorageStrategyNone, nullptr, kScriptCacheCode},
      {kScriptCacheNone, kCacheStorageStrategyDefault, network.get(), kScriptCacheNone},
      {kScriptCacheNone, kCacheStorageStrategyDefault, cached.get(),
       kScriptCacheCodeWithoutHotCheck},
      {kScriptCacheNone, kCacheStorageStrategyNone, cached.get(), kScriptCacheNone},
      {kScriptCacheNone, kCacheStorageStrategyNormal, cached.get(), kScriptCacheCode},
      {kScriptCacheNone, kCacheStorageStrategyAggressive, cached.get(),
       kScriptCacheCodeWithoutHotCheck},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.options << " " << c.strategy);
    // The rows share one frame, so both settings are written on every pass; otherwise a row would
    // inherit the previous row's values.
    frame->set_cache_options(c.options);
    frame->set_cache_storage_strategy(c.strategy);
    EXPECT_EQ(ScriptCacheOptionFor(frame, c.resource), c.expected);
  }
  EXPECT_EQ(ScriptCacheOptionFor(nullptr, nullptr), kScriptCacheDefault);

  // A fetched script is named by its resource's address, without the fragment, and leaves its
  // compiled code with the resource when the option says so.
  std::string text = "var n = 0;\n";
  while (text.size() < 2 * kCodeCacheMinimumLength) text += "n += 1; // padding the script out\n";
  // The loop above pads the text to at least twice the minimum length for code caching, as a
  // shorter script would leave nothing in the cache to check.
  text += "document.body === undefined ? 'ran' : 'no'";
  RefString source;
  MakeRefString(&source, text.c_str());
  ScriptSourceText fetched(source, network);
  EXPECT_EQ(fetched.Url(), "https://a.example/app.js");
  EXPECT_EQ(ScriptSourceText(source, network, nullptr, "https://other.example/x.js").Url(),
            "https://other.example/x.js");
  // Without the hot check a single run is enough to store compiled code, which is why exactly one
  // store is expected after one evaluation.
  frame->set_cache_options(kScriptCacheCodeWithoutHotCheck);
  v8::Local<v8::Value> result =
      frame->script().ExecuteScriptInMainWorldAndReturnValue(fetched, kExecuteWhenScriptsDisabled);
  ASSERT_FALSE(result.IsEmpty());
  EXPECT_EQ(network->store_count(), 1);
  runtime_base::CachedMetadataHandler* handler = network->cached_metadata_handler();
  // The tag is built from the same handler and entry kind used to store the code, since a lookup
  // under a different tag would find nothing.
  EXPECT_NE(handler->GetCachedMetadata(ScriptCacheTag(kScriptCacheCodeEntry, handler)), nullptr);
}

}  // namespace
}  // namespace engine
