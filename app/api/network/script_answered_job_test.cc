#include "app/api/network/script_answered_job.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <v8-function.h>
#include <v8-script.h>
#include <v8-template.h>

#include <functional>
#include <string>

#include "app/api/network/fetch_answer_job.h"
#include "app/api/network/protocol_handler_query.h"
#include "app/api/network/request_context_owner.h"
#include "app/api/network/request_job_factory.h"
#include "app/api/network/request_records.h"
#include "app/api/network/stream_answer_job.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/files/whole_file_io.h"
#include "base/tasks/task_loop.h"
#include "base/threads/signal_event.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/request_context.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/test/loopback_http_server.h"
#include "runtime_base/loader/test/network_test_thread.h"
#include "runtime_base/loader/test/test_compression.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::FetchOptions;
using runtime_base::FetchResult;

using Kind = ScriptSchemeHandler::Kind;

class ScriptAnsweredJobTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(threads_.Start());
    OnNetwork([this] { context_ = new runtime_base::RequestContext(); });
    char path[] = "/tmp/kiln-answer-XXXXXX";
    int file = mkstemp(path);
    ASSERT_GE(file, 0);
    ASSERT_EQ(write(file, "file body", 9), 9);
    close(file);
    file_path_ = path;
  }
  void TearDown() override {
    OnNetwork([this] { delete context_; });
    unlink(file_path_.c_str());
    ScriptEngineTest::TearDown();
  }

  // Runs `task` on the network thread and waits for it (the main thread is not needed there).
  void OnNetwork(std::function<void()> task) {
    base::SignalEvent done(base::SignalEvent::kManualReset, base::SignalEvent::kNotSignaled);
    runtime_base::PostTaskToThread(runtime_base::kHostThreadIo, KILN_FROM_HERE, base::BindOnce([&] {
                                     task();
                                     done.Raise();
                                   }));
    done.WaitForever();
  }

  // Installs `source` (a script function) as the handler of the "app" scheme with jobs of `kind`,
  // then fetches `url`, running the main loop until the request ends.
  FetchResult Fetch(Kind kind, const std::string& source, const std::string& url,
                    FetchOptions options = {}) {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> function = Run(source);
    EXPECT_TRUE(!function.IsEmpty() && function->IsFunction()) << source;
    auto holder = ScriptFunctionHolder::Create(isolate(), function.As<v8::Function>());
    FetchResult result;
    std::unique_ptr<runtime_base::UrlRequest::Delegate> collector;
    base::LoopRun run;
    OnNetwork([&] {
      auto factory = std::make_unique<RequestJobFactory>(context_);
      factory->SetSchemeHandler(
          "app",
          std::make_unique<ScriptSchemeHandler>(
              kind, holder, runtime_base::GetHostThreadRunner(runtime_base::kHostThreadService)));
      context_->set_job_factory(std::move(factory));
      collector = runtime_base::StartFetch(context_, url, std::move(options), &result, [&run] {
        runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                       base::BindOnce([&run] { run.Quit(); }));
      });
    });
    run.Run();
    OnNetwork([&] {
      collector.reset();
      context_->set_job_factory(nullptr);
    });
    return result;
  }

  runtime_base::HostThreads threads_;
  runtime_base::RequestContext* context_ = nullptr;
  std::string file_path_;
};

struct AnswerCase {
  Kind kind;
  std::string source;
  std::string url;
  int error;
  std::string body;
  std::string mime;
};

void ExpectCases(ScriptAnsweredJobTest* test,
                 const std::function<FetchResult(const AnswerCase&)>& fetch,
                 const std::vector<AnswerCase>& cases) {
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.source + " " + c.url);
    FetchResult result = fetch(c);
    EXPECT_EQ(result.error, c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(result.headers.status_line(), "HTTP/1.1 200 OK");
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.headers.MimeType(), c.mime);
    EXPECT_EQ(result.headers.HasHeader("content-type"), !c.mime.empty());
    // Every kind's fixed line.
    std::string fixed;
    EXPECT_TRUE(result.headers.GetValue("cache-control", &fixed));
    EXPECT_EQ(fixed, "must-revalidate");
    EXPECT_EQ(std::string(kAnswerHeaderName).size() + 2 + std::string(kAnswerHeaderValue).size(),
              30u);
  }
}

TEST_F(ScriptAnsweredJobTest, AnswersOfEveryKind) {
  const std::string file = file_path_;
  std::vector<AnswerCase> cases = {
      // The error forms and the missing answer, the same for every kind.
      {Kind::kBuffer, "(d, answer) => answer(-6)", "app://x/a", -6, "", ""},
      {Kind::kText, "(d, answer) => answer({error: -6})", "app://x/a", -6, "", ""},
      {Kind::kFile, "(d, answer) => answer({error: -6, path: 'x'})", "app://x/a", -6, "", ""},
      {Kind::kText, "(d, answer) => answer()", "app://x/a", runtime_base::kNetNotImplemented, "",
       ""},
      {Kind::kBuffer, "(d, answer) => answer(null)", "app://x/a", runtime_base::kNetNotImplemented,
       "", ""},
      // File answers.
      {Kind::kFile, "(d, answer) => answer('" + file + "')", "app://x/a", 0, "file body", ""},
      {Kind::kFile, "(d, answer) => answer({path: '" + file + "\\0.png'})", "app://x/a", 0,
       "file body", ""},
      {Kind::kFile, "(d, answer) => answer({path: 5})", "app://x/a",
       runtime_base::kNetNotImplemented, "", ""},
      {Kind::kFile, "(d, answer) => answer('/no/such/file')", "app://x/a",
       runtime_base::kNetFileNotFound, "", ""},
      // Buffer answers: the MIME type falls back to the URL path's extension, never the query's.
      {Kind::kBuffer, "(d, answer) => answer(new Uint8Array([104, 105]))",
       "app://x/pic.png?v=1.txt", 0, "hi", "image/png"},
      {Kind::kBuffer, "(d, answer) => answer(new Uint8Array([104]))", "app://x/plain?v=1.txt", 0,
       "h", ""},
      {Kind::kBuffer,
       "(d, answer) => answer({mimeType: 'text/css', charset: 'utf-8', data: new "
       "Uint8Array([42])})",
       "app://x/a.png", 0, "*", "text/css"},
      {Kind::kBuffer, "(d, answer) => answer({mimeType: 'text/css'})", "app://x/a",
       runtime_base::kNetNotImplemented, "", ""},
      {Kind::kBuffer,
       "(d, answer) => answer({mimeType: 'text/html\\r\\nSet-Cookie: a=b', data: new "
       "Uint8Array([1])})",
       "app://x/a", runtime_base::kNetInvalidHeader, "", ""},
      // Text answers.
      {Kind::kText, "(d, answer) => answer('')", "app://x/a", 0, "", ""},
      {Kind::kText, "(d, answer) => answer({mimeType: 'text/html', data: '<p>'})", "app://x/a", 0,
       "<p>", "text/html"},
      {Kind::kText, "(d, answer) => answer({charset: 'x\\0y', data: 'z'})", "app://x/a",
       runtime_base::kNetInvalidHeader, "", ""},
  };
  ExpectCases(
      this, [this](const AnswerCase& c) { return Fetch(c.kind, c.source, c.url); }, cases);
}

TEST_F(ScriptAnsweredJobTest, HandlerSeesTheRequestBasics) {
  FetchOptions options;
  options.setup = [](runtime_base::UrlRequest* r) {
    r->set_method("PUT");
    r->SetExtraHeader("X.Sub", "dotted");
    r->SetExtraHeader("X", "plain");
    auto upload = std::make_shared<runtime_base::UploadData>();
    upload->AppendBytes("abc");
    upload->AppendFileRange("/tmp/f", 0, 1);
    r->set_upload(upload);
  };
  FetchResult result =
      Fetch(Kind::kText,
            "(d, answer) => answer(JSON.stringify([d.method, d.url, d.headers, "
            "d.uploadData.length, 'bytes' in d.uploadData[0], d.uploadData[1].file]))",
            "app://x/page?q=1", options);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.body,
            R"(["PUT","app://x/page?q=1",{"X":"plain","X.Sub":"dotted"},2,true,"/tmp/f"])");

  FetchResult bare =
      Fetch(Kind::kText, "(d, answer) => answer(String('uploadData' in d))", "app://x/");
  EXPECT_EQ(bare.body, "false");
}

TEST_F(ScriptAnsweredJobTest, LoadTimingRunsFromTheQuestionToTheAnswer) {
  for (Kind kind : {Kind::kText, Kind::kFetch}) {
    std::string answer = kind == Kind::kText ? "'t'" : "{url: 'data:,d'}";
    FetchResult result = Fetch(kind, "(d, answer) => answer(" + answer + ")", "app://x/");
    ASSERT_EQ(result.error, 0);
    const runtime_base::LoadTimingRecord& t = result.timing;
    EXPECT_FALSE(t.send_start.IsNull());
    EXPECT_EQ(t.send_start, t.send_end);
    EXPECT_LE(t.request_start, t.send_start);
    EXPECT_LE(t.send_end, t.receive_headers_end);
  }
}

TEST_F(ScriptAnsweredJobTest, OnlyTheFirstAnswerCounts) {
  FetchResult result = Fetch(Kind::kText,
                             "(d, answer) => { answer('first'); try { answer('second'); } catch "
                             "(e) { globalThis.second = e.message; } }",
                             "app://x/");
  EXPECT_EQ(result.body, "first");
  v8::HandleScope scope(isolate());
  EXPECT_TRUE(Run("typeof globalThis.second === 'string'")->IsTrue());
}

TEST_F(ScriptAnsweredJobTest, MarkedRequestsBypassRegisteredHandlers) {
  FetchOptions options;
  options.setup = [](runtime_base::UrlRequest* r) {
    r->SetMark(&RequestJobFactory::kExclusionMark);
  };
  FetchResult result = Fetch(Kind::kText, "(d, answer) => answer('served')", "app://x/", options);
  EXPECT_EQ(result.error, runtime_base::kNetUnknownUrlScheme);
}

TEST_F(ScriptAnsweredJobTest, FetchAnswersPassAnotherRequestThrough) {
  runtime_base::LoopbackHttpServer server;
  server.Route("/echo", [](const runtime_base::TestHttpRequest& r,
                           runtime_base::TestHttpConnection& c) {
    std::string body = r.method + ":" + r.body + ":" + r.Header("content-type") + ":" +
                       r.Header("x-from") + ":" + r.Header("referer");
    c.Write("HTTP/1.1 201 Made\r\nX-Server: yes\r\nContent-Length: " + std::to_string(body.size()) +
            "\r\n\r\n" + body);
  });
  server.Route("/none",
               [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                 c.Write("HTTP/1.1 204 No Content\r\nX-Server: yes\r\n\r\n");
               });
  ASSERT_TRUE(server.Start());
  const std::string echo = server.Url("/echo");
  struct Case {
    std::string answer;
    int error;
    int status;
    std::string body;
  } cases[] = {
      // Without a method the answered request's (PUT) is kept; its headers go along.
      {"{url: '" + echo + "'}", 0, 201, "PUT:::here:"},
      {"{url: '" + echo +
           "', method: 'post', referrer: 'app://r/', uploadData: "
           "{contentType: 'text/plain', data: 'sent'}}",
       0, 201, "POST:sent:text/plain:here:app://r/"},
      // Upload data goes only with POST.
      {"{url: '" + echo + "', method: 'delete', uploadData: {data: 'dropped'}}", 0, 201,
       "DELETE:::here:"},
      {"{url: '" + server.Url("/none") + "'}", 0, 204, ""},
      {"{url: 'not a url'}", runtime_base::kNetInvalidUrl, 0, ""},
      {"'" + echo + "'", runtime_base::kNetNotImplemented, 0, ""},
      {"{url: '" + echo + "', method: 'post', uploadData: {contentType: 'a\\r\\nB: c'}}",
       runtime_base::kNetInvalidHeader, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    FetchOptions options;
    options.setup = [](runtime_base::UrlRequest* r) {
      r->set_method("PUT");
      r->SetExtraHeader("X-From", "here");
    };
    FetchResult result =
        Fetch(Kind::kFetch, "(d, answer) => answer(" + c.answer + ")", "app://x/", options);
    EXPECT_EQ(result.error, c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(result.headers.status_code(), c.status);
    EXPECT_TRUE(result.headers.HasHeader("x-server"));
    EXPECT_EQ(result.body, c.body);
  }
}

// Answers that forward to their own URL, or to each other, nest requests until the limit and then
// fail with the too-many-redirects error, which the whole chain ends with; the chain at its
// deepest is torn down cleanly. Within the limit a forwarding chain is served.
TEST_F(ScriptAnsweredJobTest, FetchAnswersThatForwardInALoopStopAtTheNestingLimit) {
  runtime_base::LoopbackHttpServer server;
  server.Route("/end",
               [](const runtime_base::TestHttpRequest&, runtime_base::TestHttpConnection& c) {
                 c.Write("HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nend");
               });
  ASSERT_TRUE(server.Start());
  const struct {
    const char* name;
    std::string handler;
    int error;
    int calls;
  } kCases[] = {
      {"to itself", "answer({url: d.url})", runtime_base::kNetTooManyRedirects,
       kMaxFetchAnswerNesting + 1},
      {"to each other", "answer({url: d.url.endsWith('/a') ? 'app://x/b' : 'app://x/a'})",
       runtime_base::kNetTooManyRedirects, kMaxFetchAnswerNesting + 1},
      {"within the limit",
       "answer({url: globalThis.calls < 5 ? d.url : '" + server.Url("/end") + "'})", 0, 5},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    v8::HandleScope scope(isolate());
    Run("globalThis.calls = 0");
    FetchResult result = Fetch(
        Kind::kFetch, "(d, answer) => { globalThis.calls++; " + c.handler + " }", "app://x/a");
    EXPECT_EQ(result.error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(result.body, "end");
    }
    EXPECT_EQ(Run("globalThis.calls")->Int32Value(isolate()->GetCurrentContext()).FromJust(),
              c.calls);
  }
}

// A session-like object naming a context of its own.
class AnsweringSession final : public RequestContextOwner {
 public:
  static const ScriptClassTag kScriptClass;
  explicit AnsweringSession(base::RefPtr<runtime_base::RequestContextGetter> getter)
      : RequestContextOwner(&kScriptClass), getter_(std::move(getter)) {}
  base::RefPtr<runtime_base::RequestContextGetter> GetRequestContextGetter() override {
    return getter_;
  }

 private:
  base::RefPtr<runtime_base::RequestContextGetter> getter_;
};
const ScriptClassTag AnsweringSession::kScriptClass = {"AnsweringSession",
                                                       &RequestContextOwner::kScriptClass};

// Serves "named" for every request of its scheme.
class NamedContextHandler final : public runtime_base::ProtocolHandler {
  class Job final : public runtime_base::SimpleDataJob {
   public:
    using SimpleDataJob::SimpleDataJob;
    int GetData(std::string* mime_type, std::string*, std::string* data) override {
      *mime_type = "text/plain";
      *data = "named";
      return 0;
    }
  };

 public:
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* r) override {
    return std::make_unique<Job>(r);
  }
};

TEST_F(ScriptAnsweredJobTest, FetchAnswersUseTheContextTheirSessionNames) {
  // The named context knows the probe scheme and nothing of the app scheme; the answered
  // request's context knows app only; a standalone context knows neither.
  auto getter = runtime_base::MakeStandaloneRequestContextGetter(
      runtime_base::GetHostThreadRunner(runtime_base::kHostThreadIo),
      [](runtime_base::RequestContext* c) {
        c->SetProtocolHandler("probe", std::make_unique<NamedContextHandler>());
      });
  {
    v8::HandleScope scope(isolate());
    v8::Local<v8::ObjectTemplate> tmpl = v8::ObjectTemplate::New(isolate());
    tmpl->SetInternalFieldCount(1);
    v8::Local<v8::Object> wrapper =
        tmpl->NewInstance(isolate()->GetCurrentContext()).ToLocalChecked();
    (new AnsweringSession(getter))->AttachWrapper(isolate(), wrapper);
    ASSERT_TRUE(isolate()
                    ->GetCurrentContext()
                    ->Global()
                    ->Set(isolate()->GetCurrentContext(),
                          v8::String::NewFromUtf8Literal(isolate(), "testSession"), wrapper)
                    .FromMaybe(false));
  }
  struct Case {
    std::string url;
    std::string session;
    int error;
  } cases[] = {
      {"probe://x/", "globalThis.testSession", 0},
      {"probe://x/", "null", runtime_base::kNetUnknownUrlScheme},
      {"probe://x/", "undefined", runtime_base::kNetUnknownUrlScheme},
      {"app://x/inner", "undefined", 0},
      {"app://x/inner", "{}", 0},
      {"app://x/inner", "null", runtime_base::kNetUnknownUrlScheme},
      {"app://x/inner", "globalThis.testSession", runtime_base::kNetUnknownUrlScheme},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url + " " + c.session);
    FetchResult result =
        Fetch(Kind::kFetch,
              "(d, answer) => answer(d.url.endsWith('/inner') ? {url: 'data:,kept'} "
              ": {url: '" +
                  c.url + "', session: " + c.session + "})",
              "app://x/");
    EXPECT_EQ(result.error, c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(result.body, c.url == "probe://x/" ? "named" : "kept");
  }
}

// A minimal event emitter for stream answers, as a script expression.
constexpr char kEmitter[] =
    "(() => { const l = {}; return {"
    "  on(n, f) { (l[n] = l[n] || []).push(f); },"
    "  removeListener(n, f) { l[n] = (l[n] || []).filter(x => x !== f); },"
    "  emit(n, a) { for (const f of (l[n] || []).slice()) f(a); } }; })()";

// A script array literal of `bytes`.
std::string ByteArray(const std::string& bytes) {
  std::string out = "new Uint8Array([";
  for (unsigned char b : bytes) out += std::to_string(b) + ",";
  return out + "])";
}

TEST_F(ScriptAnsweredJobTest, StreamAnswersDeliverWhatTheStreamEmits) {
  const std::string make = std::string("const s = ") + kEmitter + ";";
  const std::string plain(300, 'z');
  auto coded = [&](const std::string& coding, runtime_base::TestCoding made_with) {
    return make + "answer({headers: {'Content-Encoding': '" + coding +
           "'}, data: s}); s.emit('data', " +
           ByteArray(runtime_base::CompressForTest(plain, made_with)) + "); s.emit('end');";
  };
  struct Case {
    std::string body_of_handler;
    int error;
    int status;
    std::string body;
  } cases[] = {
      // 25 bytes queued before any read: reads of 10 take 10, 10, then the 5 left.
      {make + "answer({data: s}); s.emit('data', new Uint8Array(25).fill(97)); s.emit('end');", 0,
       200, std::string(25, 'a')},
      {make + "answer(s); s.emit('end');", 0, 200, ""},
      // Bytes before an error are read first, then the error.
      {make + "answer(s); s.emit('data', new Uint8Array([98, 99])); s.emit('error', 'x');",
       runtime_base::kNetFailed, 200, "bc"},
      {"answer({statusCode: 404, headers: {'X-Kind': 'none'}, data: null});", 0, 404, ""},
      {make + "answer({statusCode: 42, data: s});", runtime_base::kNetInvalidHeader, 0, ""},
      {make + "answer({headers: {'X-A': 'b\\r\\nSet-Cookie: c'}, data: s});",
       runtime_base::kNetInvalidHeader, 0, ""},
      {"answer('text');", runtime_base::kNetFailed, 0, ""},
      {"answer({data: {on() {}}});", runtime_base::kNetFailed, 0, ""},
      // A declared content coding, in any case, is decoded; a line naming two is not.
      {coded("GZIP", runtime_base::TestCoding::kGzip), 0, 200, plain},
      {coded("x-gzip", runtime_base::TestCoding::kGzip), 0, 200, plain},
      {coded("Deflate", runtime_base::TestCoding::kZlib), 0, 200, plain},
      {coded("gzip, br", runtime_base::TestCoding::kGzip), 0, 200,
       runtime_base::CompressForTest(plain, runtime_base::TestCoding::kGzip)},
      {make + "answer({headers: {'content-encoding': 'gzip'}, data: s}); s.emit('data', " +
           ByteArray("not gzip") + "); s.emit('end');",
       runtime_base::kNetContentDecodingFailed, 200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body_of_handler);
    FetchOptions options;
    options.read_size = 10;
    FetchResult result =
        Fetch(Kind::kStream, "(d, answer) => { " + c.body_of_handler + " }", "app://x/", options);
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.body, c.body);
    if (c.status != 0) {
      EXPECT_EQ(result.headers.status_code(), c.status);
    }
  }
}

TEST_F(ScriptAnsweredJobTest, StreamReadsWaitForLaterEvents) {
  // The stream stays silent until the first read waits; the test then lets the script go on.
  v8::HandleScope scope(isolate());
  Run(std::string("globalThis.s = ") + kEmitter + ";");
  FetchOptions options;
  options.read_size = 4;
  // Only the first wait lets the script go on (a flag of this run, so repeated runs work too).
  auto once = std::make_shared<bool>(false);
  options.on_pending_read = [once] {
    if (std::exchange(*once, true)) return;
    runtime_base::PostTaskToThread(
        runtime_base::kHostThreadMain, KILN_FROM_HERE, base::BindOnce([] {
          v8::Isolate* isolate = v8::Isolate::GetCurrent();
          v8::HandleScope scope(isolate);
          v8::Local<v8::Context> context = isolate->GetCurrentContext();
          v8::Local<v8::Script> script =
              v8::Script::Compile(context, v8::String::NewFromUtf8Literal(
                                               isolate,
                                               "s.emit('data', new Uint8Array([49, 50, 51, 52, "
                                               "53])); s.emit('end');"))
                  .ToLocalChecked();
          (void)script->Run(context).IsEmpty();
        }));
  };
  FetchResult result =
      Fetch(Kind::kStream, "(d, answer) => answer({data: globalThis.s})", "app://x/", options);
  EXPECT_EQ(result.error, 0);
  EXPECT_EQ(result.body, "12345");
  EXPECT_GE(result.pending_reads, 2);
}

TEST(FetchMethodTest, KnownMethodsInAnyCaseElseGet) {
  struct Case {
    const char* given;
    const char* method;
  } cases[] = {{"get", "GET"},   {"Post", "POST"},   {"put", "PUT"}, {"delete", "DELETE"},
               {"head", "HEAD"}, {"pAtCh", "PATCH"}, {"", "GET"},    {"OPTIONS", "GET"}};
  for (const Case& c : cases) EXPECT_EQ(ParseFetchMethod(c.given), c.method) << c.given;
}

TEST(ErrorAnswerTest, IntegersAndErrorKeysAreErrors) {
  int error = 0;
  EXPECT_TRUE(IsErrorAnswer(base::Value(-6), &error));
  EXPECT_EQ(error, -6);
  base::ValueDictionary with_code;
  with_code.StoreIntegerForKey(kAnswerErrorKey, -2);
  EXPECT_TRUE(IsErrorAnswer(with_code, &error));
  EXPECT_EQ(error, -2);
  base::ValueDictionary with_text;
  with_text.StoreStringForKey(kAnswerErrorKey, "-2");
  EXPECT_FALSE(IsErrorAnswer(with_text, &error));
  EXPECT_FALSE(IsErrorAnswer(base::Value(1.5), &error));
}

}  // namespace
}  // namespace app
