/*
 * Compiles real scripts through CompileScript and CompileScriptText and judges them by what they
 * leave behind: the result, the entry in the resource's cache handler, the trace events and the
 * histogram samples. CompileAndRun does the compiling and reduces the outcome to text, while
 * EntryOf and SampleCount read the side effects. The cache state lives in the ScriptResource, so a
 * test takes a fresh one where the starting entry counts. Histograms and the streaming thread are
 * shared more widely, hence the before-and-after counts and the fixture's TearDown.
 */
#include "engine/bindings/compilation/script_compiler.h"

#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/callback/bind.h"
#include "base/metrics/histogram.h"
#include "base/metrics/histogram_registry.h"
#include "base/tasks/task_loop.h"
#include "base/tasks/task_runner_handle.h"
#include "engine/bindings/compilation/script_streamer.h"
#include "engine/bindings/compilation/script_streaming_thread.h"
#include "engine/bindings/compilation/test/script_streaming_test_support.h"
#include "engine/bindings/core/test/binding_test_fixture.h"
#include "engine/bindings/support/test/trace_reader.h"
#include "engine/heap/test/test_strings.h"
#include "runtime_base/loader/script_resource.h"

namespace engine {
namespace {

using runtime_base::CachedMetadataHandler;
using runtime_base::ScriptResource;

// A script of well over the cache's minimum length, giving 42.
std::string LongScript() {
  // Ten functions of 28 characters and fifty of 30 give 1780, and the first and last lines add 15
  // and 17: 1812 characters against a minimum of 1024. With too few functions the caching tests
  // would see no entries.
  std::string text = "var total = 0;\n";
  for (int i = 0; i < 60; ++i)
    text += "function f" + std::to_string(i) + "() { return " + std::to_string(i) + "; }\n";
  return text + "total = 42; total";
}

// Which entry the handler keeps: "none", "stamp" or "code".
std::string EntryOf(CachedMetadataHandler* handler) {
  if (handler->GetCachedMetadata(ScriptCacheTag(kScriptCacheCodeEntry, handler)) != nullptr) {
    return "code";
  }
  if (handler->GetCachedMetadata(ScriptCacheTag(kScriptCacheTimeStampEntry, handler)) != nullptr) {
    return "stamp";
  }
  return "none";
}

int32_t SampleCount(const char* histogram_name) {
  base::HistogramRoot* histogram = base::HistogramRegistry::FindHistogram(histogram_name);
  // A histogram that nobody has recorded to yet may not be registered; counting it as 0 lets a
  // caller take differences from the very first sample.
  return histogram == nullptr ? 0 : histogram->CopySamples()->TotalCount();
}

class ScriptCompilerTest : public BindingTest {
 protected:
  void TearDown() override {
    // The streaming thread goes first: its tasks parse on the isolate that the base fixture gives
    // out, which must still exist while one is running.
    ShutdownScriptStreamingThread();
    BindingTest::TearDown();
  }

  // Compiles and runs `input`; the result as text, or "<threw>".
  std::string CompileAndRun(const ScriptCompileInput& input, int32_t option,
                            int32_t access_status = kSharableCrossOrigin) {
    // CompileScript leaves its exception pending, so the catcher has to be in place before the
    // call. It covers the run as well: a syntax error and a thrown error both come back as
    // "<threw>".
    v8::TryCatch caught(isolate());
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    if (!CompileScript(context(), input, access_status, option).ToLocal(&script) ||
        !script->Run(context()).ToLocal(&result)) {
      return "<threw>";
    }
    v8::String::Utf8Value text(isolate(), result);
    return *text;
  }
};

// Each row starts from a new resource and compiles the same text three times. Under the default
// option the first pass finds no stamp and leaves one, the second falls within 72 hours of it and
// stores code, and the third finds the code entry: "stamp code code".
TEST_F(ScriptCompilerTest, TheCacheFollowsTheOptionAndTheScriptsHeat) {
  struct Case {
    const char* label;
    int32_t option;
    bool long_script;
    const char* entries;  // the entry after each of three compilations
  } cases[] = {
      {"default: stamp, produce, consume", kScriptCacheDefault, true, "stamp code code"},
      {"compiled code: the same", kScriptCacheCode, true, "stamp code code"},
      {"without the hot check: produce at once", kScriptCacheCodeWithoutHotCheck, true,
       "code code code"},
      {"none", kScriptCacheNone, true, "none none none"},
      {"parse data: the engine keeps none", kScriptCacheParseData, true, "none none none"},
      {"an unknown option", 9, true, "none none none"},
      {"a short script never caches", kScriptCacheCodeWithoutHotCheck, false, "none none none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    base::RefPtr<ScriptResource> resource = ScriptResource::Create("https://a.example/app.js");
    ScriptCompileInput input{Str(c.long_script ? LongScript() : "40 + 2"), resource->url(), 0, 0,
                             resource.get()};
    std::string entries;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(CompileAndRun(input, c.option), "42");
      entries += (i == 0 ? "" : " ") + EntryOf(resource->cached_metadata_handler());
    }
    EXPECT_EQ(entries, c.entries);
  }
  // Without a resource there is no cache to use.
  EXPECT_EQ(CompileAndRun({Str(LongScript()), "https://a.example/app.js"}, kScriptCacheDefault),
            "42");
}

TEST_F(ScriptCompilerTest, AConsumedEntryIsKeptAndARejectedOneDropped) {
  base::RefPtr<ScriptResource> resource = ScriptResource::Create("https://a.example/app.js");
  CachedMetadataHandler* handler = resource->cached_metadata_handler();
  ScriptCompileInput input{Str(LongScript()), resource->url(), 0, 0, resource.get()};
  EXPECT_EQ(CompileAndRun(input, kScriptCacheCodeWithoutHotCheck), "42");
  ASSERT_EQ(EntryOf(handler), "code");
  // The entry would read "code" even if it were produced a second time, so the number of stores is
  // what shows that the second compilation left it alone.
  int32_t stores = resource->store_count();
  EXPECT_EQ(CompileAndRun(input, kScriptCacheCodeWithoutHotCheck), "42");
  EXPECT_EQ(resource->store_count(), stores);  // consumed, not produced again
  EXPECT_EQ(EntryOf(handler), "code");

  // Bytes the engine cannot use are dropped, and the script still compiles. (A text the engine
  // compiled before comes from its own cache and never reads the entry: this one is new.)
  input.source = Str(LongScript() + "\n// another text");
  // Stored under the real code tag, so the lookup succeeds and the engine itself has to reject the
  // bytes. The handler then ends up empty: the same compilation neither stamps it nor writes new
  // code.
  const uint8_t garbage[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  handler->SetCachedMetadata(ScriptCacheTag(kScriptCacheCodeEntry, handler), garbage,
                             sizeof(garbage), runtime_base::kSendToPlatform);
  EXPECT_EQ(CompileAndRun(input, kScriptCacheCode), "42");
  EXPECT_EQ(EntryOf(handler), "none");

  // Another text encoding gives other tags: the entry is not found.
  base::RefPtr<ScriptResource> latin =
      ScriptResource::Create("https://a.example/app.js", {}, {}, "windows-1252");
  EXPECT_NE(ScriptCacheTag(kScriptCacheCodeEntry, latin->cached_metadata_handler()),
            ScriptCacheTag(kScriptCacheCodeEntry, handler));
  EXPECT_NE(ScriptCacheTag(kScriptCacheCodeEntry, handler),
            ScriptCacheTag(kScriptCacheTimeStampEntry, handler));
}

TEST_F(ScriptCompilerTest, AStaleStampIsStampedAgainInsteadOfProducing) {
  base::RefPtr<ScriptResource> resource = ScriptResource::Create("https://a.example/app.js");
  CachedMetadataHandler* handler = resource->cached_metadata_handler();
  // A stamp is a double holding seconds since 1601. This one lies 73 hours back, 262800 seconds
  // against a hot period of 259200, so it is an hour too old.
  double old =
      static_cast<double>(base::WallTime::Now().ToMicrosecondsSince1601()) / 1e6 - 73.0 * 3600;
  handler->SetCachedMetadata(ScriptCacheTag(kScriptCacheTimeStampEntry, handler),
                             reinterpret_cast<const uint8_t*>(&old), sizeof(old),
                             runtime_base::kSendToPlatform);
  EXPECT_FALSE(ScriptCacheIsHot(handler));
  ScriptCompileInput input{Str(LongScript()), resource->url(), 0, 0, resource.get()};
  EXPECT_EQ(CompileAndRun(input, kScriptCacheCode), "42");
  // The old stamp would read as "stamp" as well; the heat check after it proves that the time was
  // renewed.
  EXPECT_EQ(EntryOf(handler), "stamp");
  EXPECT_TRUE(ScriptCacheIsHot(handler));
}

// The rows vary the access status together with the source map headers. SourceMap wins when both
// headers have a value, and an empty SourceMap gives way to X-SourceMap, so the second row expects
// "old.map".
TEST_F(ScriptCompilerTest, TheOriginCarriesTheAccessStatusAndTheSourceMap) {
  struct Case {
    int32_t access_status;
    const char* headers;
    bool shared;
    bool opaque;
    const char* map;
  } cases[] = {
      {kNotSharableCrossOrigin, "HTTP/1.1 200 OK\r\nSourceMap: app.map\r\nX-SourceMap: old.map\r\n",
       false, false, "app.map"},
      {kSharableCrossOrigin, "HTTP/1.1 200 OK\r\nSourceMap:\r\nX-SourceMap: old.map\r\n", true,
       false, "old.map"},
      {kOpaqueResource, "HTTP/1.1 200 OK\r\n", false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.access_status);
    runtime_base::ResponseHeaders headers;
    ASSERT_TRUE(headers.Parse(std::string(c.headers) + "\r\n"));
    base::RefPtr<ScriptResource> resource =
        ScriptResource::Create("https://a.example/app.js", headers);
    // The text opens with a line break, so the throw stands on its second line. With a zero-based
    // start line of 4 the first line is reported as 5 and the throw as 6.
    ScriptCompileInput input{Str("\n  throw new Error('x')"), resource->url(), 4, 2,
                             resource.get()};
    v8::TryCatch caught(isolate());
    v8::Local<v8::Script> script;
    ASSERT_TRUE(
        CompileScript(context(), input, c.access_status, kScriptCacheDefault).ToLocal(&script));
    v8::String::Utf8Value map(isolate(), script->GetUnboundScript()->GetSourceMappingURL());
    EXPECT_EQ(std::string(*map ? *map : ""), c.map);
    EXPECT_TRUE(script->Run(context()).IsEmpty());
    v8::Local<v8::Message> message = caught.Message();
    EXPECT_EQ(message->IsSharedCrossOrigin(), c.shared);
    EXPECT_EQ(message->IsOpaque(), c.opaque);
    EXPECT_EQ(message->GetLineNumber(context()).FromMaybe(0), 6);  // line 4 is the first
  }
}

TEST_F(ScriptCompilerTest, AStreamedScriptFinishesOnItsStreamerAndIsStamped) {
  std::string source = LongScript();
  // Padded in front, so that the script is long enough to stream and still ends with its value.
  while (source.size() < kMinimumStreamingBytes) source = "// padding\n" + source;
  std::unique_ptr<TestPendingScript> pending = StreamWholeScript(state(), source);
  ASSERT_NE(pending, nullptr);
  // CanCompileStreamed stays false until the background task has reported back, so the wait must
  // come before the check. `pending` also has to outlive the compilation, since the input borrows
  // its streamer.
  pending->WaitUntilFinished();
  ASSERT_TRUE(pending->streamer()->CanCompileStreamed());
  base::RefPtr<ScriptResource> resource = ScriptResource::Create("https://a.example/app.js");
  ScriptCompileInput input{Str(source), resource->url(), 0, 0, resource.get(), pending->streamer()};
  EXPECT_EQ(CompileAndRun(input, kScriptCacheDefault), "42");
  EXPECT_EQ(EntryOf(resource->cached_metadata_handler()), "stamp");
}

TEST_F(ScriptCompilerTest, ScriptTextCompilesWithItsOwnHandler) {
  base::RefPtr<ScriptResource> holder = ScriptResource::Create("https://a.example/inline");
  v8::TryCatch caught(isolate());
  v8::Local<v8::Script> script;
  // The text comes without a resource, yet caching works through the handler passed in; `holder`
  // is there to supply one and must outlive its use.
  ASSERT_TRUE(CompileScriptText(context(), Str(LongScript()), "inline.js", "", 0, 0,
                                holder->cached_metadata_handler(), kScriptCacheCodeWithoutHotCheck)
                  .ToLocal(&script));
  EXPECT_EQ(EntryOf(holder->cached_metadata_handler()), "code");
  ASSERT_TRUE(
      CompileScriptText(context(), Str("1 +"), "bad.js", "", 0, 0, nullptr, kScriptCacheDefault)
          .IsEmpty());
  EXPECT_TRUE(caught.HasCaught());
}

TEST_F(ScriptCompilerTest, EachCompilationIsTraced) {
  TraceReader trace;
  trace.Start(kScriptCompileTraceCategory);
  EXPECT_EQ(CompileAndRun({Str("1 + 1"), "https://a.example/one.js"}, kScriptCacheDefault), "2");
  EXPECT_EQ(CompileAndRun({Str("2 + 2"), "https://a.example/two.js"}, kScriptCacheDefault), "4");
  base::RefPtr<ScriptResource> resource = ScriptResource::Create("https://a.example/three.js");
  EXPECT_EQ(CompileAndRun({Str("3 + 3"), "", 7, 3, resource.get()}, kScriptCacheDefault), "6");
  std::string events = trace.Finish();
  // The event's data names the file and where the script starts in it.
  EXPECT_NE(events.find("{\"columnNumber\":0,\"lineNumber\":0,"
                        "\"url\":\"https://a.example/two.js\"}"),
            std::string::npos)
      << events;
  // A source without a URL of its own is named by its resource.
  EXPECT_NE(events.find("{\"columnNumber\":3,\"lineNumber\":7,"
                        "\"url\":\"https://a.example/three.js\"}"),
            std::string::npos)
      << events;
  size_t compiles = 0;
  // Searching on from one past the last match finds the next event. Exactly 3 rules out a begin
  // and end pair per compilation, which would give 6.
  for (size_t at = events.find("\"name\":\"CompileScript\""); at != std::string::npos;
       at = events.find("\"name\":\"CompileScript\"", at + 1)) {
    ++compiles;
  }
  EXPECT_EQ(compiles, 3u) << events;
  EXPECT_NE(events.find("\"ph\":\"X\""), std::string::npos) << events;
}

TEST_F(ScriptCompilerTest, CompileTimesGoToTheHistogramOfTheirKind) {
  base::RefPtr<ScriptResource> resource = ScriptResource::Create("https://a.example/app.js");
  struct Case {
    const char* label;
    ScriptCompileInput input;
    const char* histogram;
  } cases[] = {
      {"no handler, at the start",
       {Str("1"), "https://a.example/a.js", 0, 0},
       kCompileTimeNoCacheAtStartHistogram},
      {"no handler, further in",
       {Str("1"), "https://a.example/b.js", 5, 0},
       kCompileTimeNoCacheHistogram},
      {"no handler, a column further",
       {Str("1"), "https://a.example/c.js", 0, 4},
       kCompileTimeNoCacheHistogram},
      {"a handler, a short script",
       {Str("1"), "https://a.example/d.js", 0, 0, resource.get()},
       kCompileTimeWithCacheHistogram},
  };
  const char* all[] = {kCompileTimeNoCacheAtStartHistogram, kCompileTimeNoCacheHistogram,
                       kCompileTimeWithCacheHistogram};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    int32_t before[3];
    // Other tests add to the same histograms, so just the difference made by one compilation is
    // judged.
    for (int i = 0; i < 3; ++i) before[i] = SampleCount(all[i]);
    EXPECT_EQ(CompileAndRun(c.input, kScriptCacheDefault), "1");
    for (int i = 0; i < 3; ++i) {
      // Comparing pointers is enough, as both sides point at the same named arrays. Expecting 0
      // from the other two catches a compilation that is recorded under more than one kind.
      EXPECT_EQ(SampleCount(all[i]) - before[i], all[i] == c.histogram ? 1 : 0) << all[i];
    }
  }
}

}  // namespace
}  // namespace engine
