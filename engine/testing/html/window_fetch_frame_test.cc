// fetch() in a frame's window: what it asks the frame's loader for, and what the page gets of the
// loader's answers (types, statuses, readable header fields, bodies and refusals).

#include "engine/html/window/window_fetch.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/bind.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/html_frame_hooks.h"

namespace engine {
namespace {

using runtime_base::FetchCorsMode;
using runtime_base::FetchResponseType;

// What the loader answers for one address.
struct Answer {
  // With every argument defaulted this is also the default constructor, which `answers_[url] =
  // ...` needs. `Answer(false)` stands for a load that failed with nothing to show.
  explicit Answer(bool ok = true, std::string bytes = {},
                  FetchResponseType type = FetchResponseType::kBasic)
      : ok(ok), bytes(std::move(bytes)), type(type) {}
  bool ok;
  std::string bytes;
  FetchResponseType type;
  // Set after construction by the tests that look at a status or header fields; other answers keep
  // the defaults.
  FetchedResponseFacts facts;
};

// Joins a frame's fetch() to a loader made of a map. A script's request is noted in `asked_`, and
// also in `sent_` if it is not plain; the answer is then posted to `runner_`, and `Settled` drains
// that runner and reads the promise's result.
class WindowFetchTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallFrameHtmlHooks();
    handle_.Install(runner_);
  }
  void TearDown() override {
    // Answers still posted hold callbacks into the page, so they run first, while the frame and
    // the hooks are still there. The hooks and the handle are taken down only after the frames.
    runner_->RunUntilIdle();
    FrameTest::TearDown();
    UninstallFrameHtmlHooks();
    handle_.Remove();
  }

  // A frame of https://a.example/ whose loader answers from `answers_` (an address it does not
  // know fails), later, on a task; each request is noted with its CORS mode.
  InProcessFrame* Frame() {
    InProcessFrame* frame = NewFrame("https", "a.example");
    frame->set_resource_response_fetcher(
        [this](const std::string& url, FetchCorsMode mode, ResourceResponseCallback done) {
          // Noted before the lookup, so a request for an unknown address is recorded too.
          asked_.emplace_back(url, mode);
          auto found = answers_.find(url);
          // The answer is copied, so the posted task does not depend on the map staying as it is.
          Answer answer = found != answers_.end() ? found->second : Answer(false);
          (void)runner_->PostTask(KILN_FROM_HERE,
                                  base::BindOnce(
                                      [](ResourceResponseCallback done, Answer answer) {
                                        // Runs from the task and not within the fetch call, so the
                                        // script gets its promise before the loader answers.
                                        done(answer.ok, answer.bytes, answer.type, answer.facts);
                                      },
                                      std::move(done), std::move(answer)));
        });
    // A script's request that is not plain comes here, noted whole, and is answered the same way.
    frame->set_script_request_fetcher(
        [this, frame](const ScriptFetchRequest& request, ResourceResponseCallback done) {
          // Passing the request on to the resource fetcher puts it in `asked_` as well. Every
          // request is thus in `asked_`, and only `sent_` tells which way it came.
          sent_.push_back(request);
          frame->resource_response_fetcher()(request.url, request.mode, std::move(done));
        });
    return frame;
  }

  // Runs `script`, a promise's expression, and gives what it settled with as text (a rejection:
  // the error's name).
  std::string Settled(InProcessFrame* frame, const std::string& script) {
    // The script becomes the body of an arrow function inside a then(), so an exception it throws
    // at once turns into a rejection, just like a promise that rejects. A promise that never
    // settles leaves 'pending' to be read.
    RunInFrame(frame, "window.out = 'pending'; Promise.resolve().then(() => " + script +
                          ").then((v) => { window.out = String(v); },"
                          " (e) => { window.out = e.name; });");
    // Draining until idle also covers tasks posted by earlier ones, such as a body read that
    // follows the answer.
    runner_->RunUntilIdle();
    return RunInFrame(frame, "window.out");
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  std::map<std::string, Answer> answers_;
  std::vector<std::pair<std::string, FetchCorsMode>> asked_;
  std::vector<ScriptFetchRequest> sent_;
};

TEST_F(WindowFetchTest, TheLoadersAnswersBecomeResponsesOrRefusals) {
  Answer own(true, "{\"a\": 1}", FetchResponseType::kBasic);
  own.facts.status_code = 200;
  own.facts.status_text = "OK";
  // Set-Cookie is here to show that the page cannot read it: get() gives null, which join() prints
  // as nothing, hence the two commas in a row in "true,1,,https".
  own.facts.headers = {{"X-A", "1"}, {"Set-Cookie", "c=1"}};
  answers_["https://a.example/own"] = own;
  Answer shared(true, "shared", FetchResponseType::kCors);
  shared.facts.status_code = 200;
  // In a CORS answer the page can read Content-Type but not X-Hidden, so the expected text ends
  // with a bare comma.
  shared.facts.headers = {{"Content-Type", "text/plain"}, {"X-Hidden", "h"}};
  answers_["https://b.example/shared"] = shared;
  // A failed load that still has a status becomes a response: the promise fulfils with 404 and
  // `ok` false. '/gone', which fails without these facts, rejects with a TypeError.
  Answer missing(false, "", FetchResponseType::kOpaque);
  missing.facts.status_code = 404;
  missing.facts.status_text = "Not Found";
  answers_["https://a.example/missing"] = missing;
  // Has six bytes so that the no-cors case proves something: the page must see status 0 and a text
  // of length 0.
  answers_["https://b.example/opaque"] = Answer(true, "secret", FetchResponseType::kOpaque);
  // The same opaque type as the answer above, but for a data: address the page does get the text.
  answers_["data:,hi"] = Answer(true, "hi", FetchResponseType::kOpaque);
  struct Case {
    const char* script;
    const char* result;
    // The request the loader saw, if any.
    const char* url;
    // Not compared when `url` is null; such cases just fill it with some value.
    FetchCorsMode mode;
  } cases[] = {
      {"fetch('/own').then((r) => [r.status, r.statusText, r.type, r.ok, r.headers.get('x-a'),"
       " r.headers.get('set-cookie'), r.url].join())",
       "200,OK,basic,true,1,,https://a.example/own", "https://a.example/own",
       FetchCorsMode::kAnonymous},
      {"fetch('/own').then((r) => r.json()).then((j) => j.a)", "1", "https://a.example/own",
       FetchCorsMode::kAnonymous},
      {"fetch('https://b.example/shared', {credentials: 'include'}).then((r) => [r.type,"
       " r.headers.get('content-type'), r.headers.get('x-hidden')].join())",
       "cors,text/plain,", "https://b.example/shared", FetchCorsMode::kUseCredentials},
      {"fetch('/missing').then((r) => [r.status, r.ok, r.statusText].join())",
       "404,false,Not Found", "https://a.example/missing", FetchCorsMode::kAnonymous},
      {"fetch('/gone')", "TypeError", "https://a.example/gone", FetchCorsMode::kAnonymous},
      // Another origin's answer the page may not read: refused in CORS mode, empty without.
      {"fetch('https://b.example/opaque')", "TypeError", "https://b.example/opaque",
       FetchCorsMode::kAnonymous},
      {"fetch('https://b.example/opaque', {mode: 'no-cors'}).then((r) =>"
       " r.text().then((t) => [r.type, r.status, t.length].join()))",
       "opaque,0,0", "https://b.example/opaque", FetchCorsMode::kNoCors},
      {"fetch('data:,hi').then((r) => r.text())", "hi", "data:,hi", FetchCorsMode::kAnonymous},
      // Refused before any request.
      {"fetch('/own', {method: 'POST', body: 'x'}).then((r) => r.status)", "200",
       "https://a.example/own", FetchCorsMode::kAnonymous},
      {"fetch('https://b.example/shared', {mode: 'same-origin'})", "TypeError", nullptr,
       FetchCorsMode::kNoCors},
      {"fetch('https://u:p@a.example/own')", "TypeError", nullptr, FetchCorsMode::kNoCors},
      {"fetch('/own', {method: 'TRACE'})", "TypeError", nullptr, FetchCorsMode::kNoCors},
      {"fetch('/own', {mode: 'navigate'})", "TypeError", nullptr, FetchCorsMode::kNoCors},
      {"fetch()", "TypeError", nullptr, FetchCorsMode::kNoCors},
      {"fetch({toString() { throw new RangeError('x'); }})", "RangeError", nullptr,
       FetchCorsMode::kNoCors},
  };
  InProcessFrame* frame = Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // All cases share one frame and one log, so the log must be emptied for the size check below
    // to count this case alone.
    asked_.clear();
    EXPECT_EQ(Settled(frame, c.script), c.result);
    if (c.url == nullptr) {
      // The refusal has to come before the loader is involved; a TypeError after a request would
      // fail here.
      EXPECT_TRUE(asked_.empty());
      continue;
    }
    // Stops the test before the indexing below if no request was made.
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].first, c.url);
    EXPECT_EQ(asked_[0].second, c.mode);
  }
}

// A request goes to the loader with its method, the fields the script set and its body; a
// no-cors one keeps only the safelisted fields, and a plain GET goes as a resource's fetch.
TEST_F(WindowFetchTest, RequestsCarryTheirMethodFieldsAndBody) {
  Answer own(true, "ok", FetchResponseType::kBasic);
  own.facts.status_code = 201;
  answers_["https://a.example/p"] = own;
  answers_["https://b.example/p"] = Answer(true, "", FetchResponseType::kOpaque);
  using Fields = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    const char* script;
    const char* result;
    bool plain;  // went as a resource's fetch, with nothing more
    // As the loader gets it: the script's 'put' arrives as "PUT". Not compared for a plain
    // request.
    const char* method;
    // Compared in order: the fields the script set come first, then a Content-Type derived from
    // the body, as in X-R followed by Content-Type.
    Fields headers;
    // No body is `nullopt`, which differs from an empty one. The two-byte body is built with an
    // explicit length because its first byte is a NUL, which would otherwise end the string.
    std::optional<std::string> body;
  } cases[] = {
      {"fetch('/p', {method: 'POST', body: 'h\u00e9'}).then((r) => r.status)",
       "201",
       false,
       "POST",
       {{"Content-Type", "text/plain;charset=UTF-8"}},
       "h\xc3\xa9"},
      {"fetch('/p', {method: 'put', headers: {'X-K': 'v', 'Content-Type': 'application/json'},"
       " body: '{}'}).then((r) => r.text())",
       "ok",
       false,
       "PUT",
       {{"X-K", "v"}, {"Content-Type", "application/json"}},
       "{}"},
      {"fetch('/p', {method: 'DELETE'}).then((r) => r.ok)",
       "true",
       false,
       "DELETE",
       {},
       std::nullopt},
      {"fetch('/p', {method: 'PATCH', body: new Uint8Array([0, 255])}).then((r) => r.ok)",
       "true",
       false,
       "PATCH",
       {},
       std::string("\0\xff", 2)},
      // Fields the loader owns never leave the page.
      {"fetch('/p', {headers: {Cookie: 'c=1', 'X-A': '1'}}).then((r) => r.ok)",
       "true",
       false,
       "GET",
       {{"X-A", "1"}},
       std::nullopt},
      {"fetch(new Request('/p', {method: 'POST', body: 'b', headers: {'X-R': 'r'}}))"
       ".then((r) => r.ok)",
       "true",
       false,
       "POST",
       {{"X-R", "r"}, {"Content-Type", "text/plain;charset=UTF-8"}},
       "b"},
      {"fetch('https://b.example/p', {mode: 'no-cors', method: 'POST', headers: {'X-K': 'v',"
       " Accept: 'text/plain'}}).then((r) => r.type)",
       "opaque",
       false,
       "POST",
       {{"Accept", "text/plain"}},
       std::nullopt},
      {"fetch('/p').then((r) => r.status)", "201", true, "GET", {}, std::nullopt},
  };
  InProcessFrame* frame = Frame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    sent_.clear();
    asked_.clear();
    EXPECT_EQ(Settled(frame, c.script), c.result);
    // Holds for both ways, since the script request fetcher hands its request on to the resource
    // fetcher.
    ASSERT_EQ(asked_.size(), 1u);
    if (c.plain) {
      EXPECT_TRUE(sent_.empty());
      continue;
    }
    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(sent_[0].method, c.method);
    // A text body brings text/plain;charset=UTF-8 only if the script set no Content-Type;
    // 'application/json' is kept, and a byte array adds no field.
    EXPECT_EQ(sent_[0].headers, c.headers);
    EXPECT_EQ(sent_[0].body, c.body);
  }
}

// A body is read once, as text, JSON or bytes; the script's own objects behave the same way.
TEST_F(WindowFetchTest, BodiesAreReadOnceInTheWayAsked) {
  // The byte order mark takes 3 bytes, "caf" 3 and the last letter 2, so arrayBuffer() gives 8,
  // while text() drops the mark and gives 4 characters. The literal is split because c, a and f
  // are hex digits and would be read as part of the \xbf escape.
  answers_["https://a.example/b"] = Answer(true,
                                           "\xef\xbb\xbf"
                                           "caf\xc3\xa9");
  InProcessFrame* frame = Frame();
  struct Case {
    const char* script;
    // The settled value as text, or the error's name. A clone read to its end leaves the original
    // unread ("false4"), and a new Request given its own body leaves the first one's readable
    // ("x").
    const char* result;
  } cases[] = {
      {"fetch('/b').then((r) => r.text())", "caf\u00e9"},
      {"fetch('/b').then((r) => r.arrayBuffer()).then((b) => new Uint8Array(b).length)", "8"},
      {"fetch('/b').then((r) => r.text().then(() => r.text()))", "TypeError"},
      {"fetch('/b').then((r) => r.json())", "SyntaxError"},
      {"fetch('/b').then((r) => r.clone().text().then((t) => String(r.bodyUsed) + t.length))",
       "false4"},
      {"new Response(new Uint8Array([104, 105])).text()", "hi"},
      {"new Request('/x', {method: 'PUT', body: 'y'}).text()", "y"},
      // A request's body goes with the first fetch or request made from it.
      {"(() => { const r = new Request('/b', {method: 'POST', body: 'x'});"
       " return fetch(r).then(() => String(r.bodyUsed)); })()",
       "true"},
      {"(() => { const r = new Request('/b', {method: 'POST', body: 'x'}); new Request(r);"
       " return fetch(r); })()",
       "TypeError"},
      {"(() => { const r = new Request('/b', {method: 'POST', body: 'x'});"
       " new Request(r, {body: 'y'}); return r.text(); })()",
       "x"},
      {"Promise.resolve(new Response(null, {status: 204}).status)", "204"},
      {"Promise.resolve().then(() => new Response('x', {status: 204}))", "TypeError"},
      {"Promise.resolve().then(() => new Response('x', {status: 600}))", "RangeError"},
      {"Promise.resolve().then(() => new Request('/x', {body: 'y'}))", "TypeError"},
      {"Promise.resolve().then(() => Response())", "TypeError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // Constructors that throw, such as a Response with a body and status 204, reach this as
    // rejections because `Settled` evaluates the script inside a then().
    EXPECT_EQ(Settled(frame, c.script), c.result);
  }
}

// Headers objects: built from a record, a list of pairs or another Headers; names compare without
// case, iteration is sorted, and a fetched response's fields cannot be changed.
TEST_F(WindowFetchTest, HeadersBuildIterateAndGuard) {
  // Used only by the last check, which needs headers that came from a fetch rather than from a
  // script.
  answers_["https://a.example/h"] = Answer(true, "", FetchResponseType::kBasic);
  InProcessFrame* frame = Frame();
  struct Case {
    const char* script;
    // Names come out in lower case and sorted, values trimmed: {B: '2', a: ' 1 '} gives "a,1;b,2".
    // Values of one name are joined, so 'x' and 'X' read as "1, 2".
    const char* result;
  } cases[] = {
      {"[...new Headers({B: '2', a: ' 1 '})].join(';')", "a,1;b,2"},
      {"new Headers([['x', '1'], ['X', '2']]).get('x')", "1, 2"},
      {"[...new Headers(new Headers({k: 'v'})).keys()].join()", "k"},
      {"(() => { try { new Headers([['x']]); } catch (e) { return e.name; } })()", "TypeError"},
      {"(() => { try { new Headers({'a b': '1'}); } catch (e) { return e.name; } })()",
       "TypeError"},
      {"(() => { try { new Headers({a: '\\u0100'}); } catch (e) { return e.name; } })()",
       "TypeError"},
      {"new Request('/r', {headers: {Cookie: 'c', 'X-K': 'v'}}).headers.has('cookie')", "false"},
      {"(() => { const h = new Headers(); h.append('a', '1'); h.set('A', '2');"
       " h.delete('b'); let seen = ''; h.forEach((v, k) => { seen += k + v; }); return seen; })()",
       "a2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    // These scripts finish at once, so they run directly, without a promise or the runner; those
    // that throw catch the error themselves.
    EXPECT_EQ(RunInFrame(frame, c.script), c.result);
  }
  // The callback returns a value only from its catch, so a set() that went through would give
  // "undefined". The "true" after the error's name shows that `headers` is the same object at each
  // read.
  EXPECT_EQ(Settled(frame,
                    "fetch('/h').then((r) => { try { r.headers.set('a', '1'); } catch (e) {"
                    " return e.name + (r.headers === r.headers); } })"),
            "TypeErrortrue");
}

}  // namespace
}  // namespace engine
