/*
 * Runs a proxy auto-config script in a V8 isolate on a thread of its own, and also fetches such
 * scripts and parses their answers. Create starts the worker, whose BeforeLoop sets up the
 * context; Evaluate then posts RunCall to it, and the answer comes back through the task runner of
 * the calling thread, which must therefore have one. That runner also holds a delayed task per
 * call, which terminates the script if the call is the one running when the task fires. The two
 * threads meet in RunningCall, under its lock.
 */
#include "runtime_base/loader/proxy_script_evaluator.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <node.h>
#include <sys/socket.h>
#include <uv.h>
#include <v8.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/tasks/loop_thread.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/process/script_engine_support.h"

namespace runtime_base {
namespace {

// The helpers an auto-config script may call, besides the native dnsResolve and myIpAddress.
constexpr char kHelpers[] = R"JS(
'use strict';
var kilnDays = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
var kilnMonths = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV',
                  'DEC'];
function kilnClock(args) {
  var gmt = args.length > 0 && args[args.length - 1] === 'GMT';
  var list = Array.prototype.slice.call(args, 0, gmt ? args.length - 1 : args.length);
  var now = new Date();
  return {
    list: list,
    day: gmt ? now.getUTCDay() : now.getDay(),
    date: gmt ? now.getUTCDate() : now.getDate(),
    month: gmt ? now.getUTCMonth() : now.getMonth(),
    year: gmt ? now.getUTCFullYear() : now.getFullYear(),
    seconds: (gmt ? now.getUTCHours() : now.getHours()) * 3600 +
             (gmt ? now.getUTCMinutes() : now.getMinutes()) * 60 +
             (gmt ? now.getUTCSeconds() : now.getSeconds()),
  };
}
function kilnWithin(value, start, end) {
  return start <= end ? value >= start && value <= end : value >= start || value <= end;
}
function kilnAddress(text) {
  var parts = String(text).split('.');
  if (parts.length !== 4) return NaN;
  var result = 0;
  for (var i = 0; i < 4; i++) {
    if (!/^\d{1,3}$/.test(parts[i]) || +parts[i] > 255) return NaN;
    result = result * 256 + +parts[i];
  }
  return result;
}
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
  host = String(host).toLowerCase();
  domain = String(domain).toLowerCase();
  return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}
function localHostOrDomainIs(host, hostdom) {
  host = String(host).toLowerCase();
  hostdom = String(hostdom).toLowerCase();
  return host === hostdom || (host.indexOf('.') < 0 && hostdom.indexOf(host + '.') === 0);
}
function isResolvable(host) { return dnsResolve(host) !== null; }
function isInNet(host, pattern, mask) {
  var address = isNaN(kilnAddress(host)) ? dnsResolve(host) : String(host);
  if (address === null) return false;
  var a = kilnAddress(address), p = kilnAddress(pattern), m = kilnAddress(mask);
  if (isNaN(a) || isNaN(p) || isNaN(m)) return false;
  return ((a & m) >>> 0) === ((p & m) >>> 0);
}
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function shExpMatch(text, pattern) {
  var source = String(pattern).replace(/[.+^${}()|[\]\\\/]/g, '\\$&')
                              .replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + source + '$').test(String(text));
}
function weekdayRange() {
  var c = kilnClock(arguments);
  if (c.list.length < 1 || c.list.length > 2) return false;
  var first = kilnDays.indexOf(String(c.list[0]).toUpperCase());
  var last = c.list.length > 1 ? kilnDays.indexOf(String(c.list[1]).toUpperCase()) : first;
  return first >= 0 && last >= 0 && kilnWithin(c.day, first, last);
}
function timeRange() {
  var c = kilnClock(arguments);
  var l = c.list.map(Number);
  if (l.some(isNaN)) return false;
  var start, end;
  if (l.length === 1) return Math.floor(c.seconds / 3600) === l[0];
  if (l.length === 2) { start = l[0] * 3600; end = l[1] * 3600 - 1; }
  else if (l.length === 4) { start = l[0] * 3600 + l[1] * 60; end = l[2] * 3600 + l[3] * 60 - 1; }
  else if (l.length === 6) {
    start = l[0] * 3600 + l[1] * 60 + l[2];
    end = l[3] * 3600 + l[4] * 60 + l[5];
  } else return false;
  return kilnWithin(c.seconds, start, end);
}
function dateRange() {
  var c = kilnClock(arguments);
  var parts = [];
  for (var i = 0; i < c.list.length; i++) {
    var month = kilnMonths.indexOf(String(c.list[i]).toUpperCase());
    var number = Number(c.list[i]);
    if (month >= 0) parts.push(['month', month]);
    else if (!isNaN(number)) parts.push([number > 31 ? 'year' : 'date', number]);
    else return false;
  }
  if (parts.length === 1) return c[parts[0][0]] === parts[0][1];
  if (parts.length === 0 || parts.length % 2 !== 0 || parts.length > 6) return false;
  var half = parts.length / 2;
  var kinds = parts.slice(0, half).map(function (p) { return p[0]; });
  if (kinds.join() !== parts.slice(half).map(function (p) { return p[0]; }).join()) return false;
  function key(values) {
    var result = 0;
    ['year', 'month', 'date'].forEach(function (kind) {
      if (kinds.indexOf(kind) >= 0) result = result * 10000 + values[kind];
    });
    return result;
  }
  function valuesOf(list) {
    var values = {};
    list.forEach(function (p) { values[p[0]] = p[1]; });
    return values;
  }
  return kilnWithin(key(c), key(valuesOf(parts.slice(0, half))), key(valuesOf(parts.slice(half))));
}
function alert() {}
)JS";

// The watch a caller's timer keeps on the worker: which call runs, and the instance to stop.
struct RunningCall {
  // Held while comparing the id and terminating, so the worker can neither end the call nor drop
  // the isolate between the two steps.
  std::mutex lock;
  // Null until the isolate exists and again before it is disposed, so a late timer finds nothing
  // to stop.
  v8::Isolate* isolate = nullptr;  // guarded by lock
  uint64_t running = 0;            // guarded by lock; 0: none
  bool stopping = false;           // guarded by lock
};

// Runs as a delayed task and shares ownership of the watch, so it may fire after the worker is
// gone. Ids are not reused: a timer for call 5 that fires during call 6 does nothing.
void StopIfStillRunning(const std::shared_ptr<RunningCall>& watch, uint64_t id) {
  std::lock_guard<std::mutex> hold(watch->lock);
  if (watch->running == id && watch->isolate != nullptr) {
    KILN_LOG(base::kLogWarning) << "stopping a proxy auto-config script past its time limit";
    watch->isolate->TerminateExecution();
  }
}

// The lookup is synchronous and runs on the worker thread, so the script waits for it. An empty
// host is turned away before getaddrinfo, and IPv6-only hosts count as not found.
std::optional<std::string> ResolveIpv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return std::nullopt;
  std::optional<std::string> result;
  for (addrinfo* entry = found; entry != nullptr && !result; entry = entry->ai_next) {
    if (entry->ai_family != AF_INET) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr) result = text;
  }
  freeaddrinfo(found);
  return result;
}

// The first IPv4 address of an interface that is up and not the loopback one.
std::string OwnIpv4() {
  ifaddrs* list = nullptr;
  std::string result = "127.0.0.1";
  // The loopback address stands when the interfaces cannot be listed and when none qualifies, so
  // the script gets an address text in either case.
  if (getifaddrs(&list) != 0) return result;
  for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    // An interface may have no address at all, so the pointer is tested before its family is read.
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof(text)) != nullptr) {
      result = text;
      break;
    }
  }
  freeifaddrs(list);
  return result;
}

// The length is passed along, so the view needs no terminating zero. A text V8 cannot turn into a
// string comes out as the empty string.
v8::Local<v8::String> TextOf(v8::Isolate* isolate, std::string_view text) {
  return v8::String::NewFromUtf8(isolate, text.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
      .FromMaybe(v8::String::Empty(isolate));
}

void DnsResolve(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // A missing or non-string argument gives null, as a failed lookup does, and no exception. The
  // helpers isResolvable and isInNet test for exactly that null.
  if (info.Length() < 1 || !info[0]->IsString()) return info.GetReturnValue().SetNull();
  v8::String::Utf8Value host(isolate, info[0]);
  std::optional<std::string> address =
      *host == nullptr ? std::nullopt : ResolveIpv4(std::string(*host, host.length()));
  if (!address) return info.GetReturnValue().SetNull();
  info.GetReturnValue().Set(TextOf(isolate, *address));
}

void MyIpAddress(const v8::FunctionCallbackInfo<v8::Value>& info) {
  info.GetReturnValue().Set(TextOf(info.GetIsolate(), OwnIpv4()));
}

int DefaultPort(const std::string& scheme) {
  if (scheme == "https") return 443;
  if (scheme == "http") return 80;
  // What remains are the two SOCKS schemes ParseProxyScriptAnswer sets.
  return 1080;
}

}  // namespace

// Owns the thread's loop, isolate and context. Other threads touch the isolate only through
// watch_, under its lock, and only to terminate what it runs.
class ProxyScriptEvaluator::Worker final : public base::LoopThread {
 public:
  Worker(std::string script, base::Duration time_limit)
      : base::LoopThread("ProxyScript"),
        script_(std::move(script)),
        time_limit_(time_limit),
        watch_(std::make_shared<RunningCall>()) {}

  ~Worker() override {
    {
      // Termination comes before Shutdown because a script in an endless loop would keep the
      // thread from getting back to its loop. The flag covers the rest: BeforeLoop reads it if the
      // isolate was not there yet, and RunCall reads it so that calls still queued do not start.
      std::lock_guard<std::mutex> hold(watch_->lock);
      watch_->stopping = true;
      if (watch_->isolate != nullptr) watch_->isolate->TerminateExecution();
    }
    // Called here because the thread's tasks and AfterLoop use members of this class, which are
    // destroyed once this body ends.
    Shutdown();
  }

  // Sets the script up first of all; its time is watched like a call's.
  bool Start() {
    if (!Launch()) return false;
    WatchCall(kSetUpCall);
    return true;
  }

  void Post(std::string url, std::string host, AnswerCallback done) {
    // Taken on the calling thread, so that the callback runs there. Even the failure below goes
    // through a task, so the callback does not run inside Post.
    base::RefPtr<base::TaskRunner> reply_to = base::GetCurrentTaskRunner();
    const uint64_t id = next_id_.fetch_add(1);
    base::RefPtr<base::TaskRunner> runner = Runner();
    if (runner == nullptr) {
      reply_to->PostTask(
          KILN_FROM_HERE,
          base::BindOnce([](AnswerCallback done) { done.RunOnce(kNetFailed, std::string()); },
                         std::move(done)));
      return;
    }
    runner->PostTask(KILN_FROM_HERE,
                     base::BindOnce(&Worker::RunCall, this, id, std::move(url), std::move(host),
                                    std::move(reply_to), std::move(done)));
    // The time limit counts from posting, not from the moment the worker takes up the call.
    WatchCall(id);
  }

 protected:
  void BeforeLoop() override {
    // Done before the isolate is tried, because AfterLoop runs and closes the loop whether or not
    // there is an isolate.
    uv_loop_init(&loop_);
    isolate_ = node::NewIsolate(GetSharedArrayBufferAllocator(), &loop_, GetEnginePlatform());
    if (isolate_ == nullptr) return;
    {
      // From here on a timer or the destructor can stop the set-up. A stop that came before the
      // isolate was published is made up for at once.
      std::lock_guard<std::mutex> hold(watch_->lock);
      watch_->isolate = isolate_;
      watch_->running = kSetUpCall;
      if (watch_->stopping) isolate_->TerminateExecution();
    }
    // The isolate stays locked and entered until AfterLoop, which is why RunCall opens only handle
    // and context scopes.
    locker_.emplace(isolate_);
    isolate_->Enter();
    v8::HandleScope handles(isolate_);
    v8::Local<v8::ObjectTemplate> global = v8::ObjectTemplate::New(isolate_);
    // The native functions go into the global template, so they exist before the helpers, some of
    // which call dnsResolve.
    global->Set(isolate_, "dnsResolve", v8::FunctionTemplate::New(isolate_, &DnsResolve));
    global->Set(isolate_, "myIpAddress", v8::FunctionTemplate::New(isolate_, &MyIpAddress));
    v8::Local<v8::Context> context = v8::Context::New(isolate_, nullptr, global);
    context_.Reset(isolate_, context);
    v8::Context::Scope scope(context);
    // The helpers run first because the script may call them at its top level. If they fail, the
    // script is not run.
    ready_ = RunText(context, kHelpers, "helpers") && RunText(context, script_, "auto-config");
    v8::Local<v8::Value> function;
    // A script that runs but leaves no function of this name is not usable either. Create does not
    // look at ready_, so a bad script shows up as kNetFailed from each call.
    ready_ =
        ready_ &&
        context->Global()->Get(context, TextOf(isolate_, "FindProxyForURL")).ToLocal(&function) &&
        function->IsFunction();
    if (!ready_) KILN_LOG(base::kLogWarning) << "the proxy auto-config script does not run";
    EndCall();
  }

  void AfterLoop() override {
    if (isolate_ != nullptr) {
      {
        // Cleared under the lock before the teardown starts, so no other thread can terminate an
        // isolate that is being disposed.
        std::lock_guard<std::mutex> hold(watch_->lock);
        watch_->isolate = nullptr;
      }
      // The order counts: the context handle is released while the isolate lives, the isolate is
      // exited while still locked, and the locker goes before Dispose because its destructor uses
      // the isolate.
      context_.Reset();
      isolate_->Exit();
      locker_.reset();
      GetEnginePlatform()->UnregisterIsolate(isolate_);
      isolate_->Dispose();
      isolate_ = nullptr;
    }
    // What the platform closed on the loop finishes closing here.
    uv_run(&loop_, UV_RUN_DEFAULT);
    // Closing fails as busy while handles are still open, so it has to follow the run above.
    uv_loop_close(&loop_);
  }

 private:
  // Calls count from 2, and 0 in the watch means that nothing runs, so set-up, calls and idleness
  // cannot be mistaken for one another.
  static constexpr uint64_t kSetUpCall = 1;

  void WatchCall(uint64_t id) {
    // The timer sits on the calling thread's runner because the worker's own loop stands still
    // while a script runs. It binds the watch and not the worker, which it may outlive.
    base::RefPtr<base::TaskRunner> timer = base::GetCurrentTaskRunner();
    timer->PostTaskAfter(KILN_FROM_HERE, base::BindOnce(&StopIfStillRunning, watch_, id),
                         time_limit_);
  }

  void EndCall() {
    {
      // Once running is 0 no timer terminates any more, so the cancel that follows removes
      // whatever request came during this call. In the reverse order a late request could remain
      // and cut off the next call.
      std::lock_guard<std::mutex> hold(watch_->lock);
      watch_->running = 0;
    }
    isolate_->CancelTerminateExecution();
  }

  // Compiles and runs one text in the context. A syntax error, an exception or a termination
  // leaves an empty handle and so gives false, and the TryCatch keeps the exception from going
  // further.
  bool RunText(v8::Local<v8::Context> context, std::string_view text, const char* name) {
    v8::TryCatch failure(isolate_);
    v8::ScriptOrigin origin(isolate_, TextOf(isolate_, name));
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> result;
    return v8::Script::Compile(context, TextOf(isolate_, text), &origin).ToLocal(&script) &&
           script->Run(context).ToLocal(&result);
  }

  void RunCall(uint64_t id, std::string url, std::string host,
               base::RefPtr<base::TaskRunner> reply_to, AnswerCallback done) {
    // Failure is the starting point: a throw, a termination or a result that is not a string
    // leaves this code and an empty answer in place.
    int error = kNetFailed;
    std::string answer;
    bool run = ready_;
    {
      // The stopping flag is read and the id set under one hold of the lock. The destructor
      // therefore either prevents the call or finds the isolate there to terminate.
      std::lock_guard<std::mutex> hold(watch_->lock);
      run = run && !watch_->stopping;
      if (run) watch_->running = id;
    }
    if (run) {
      v8::HandleScope handles(isolate_);
      v8::Local<v8::Context> context = context_.Get(isolate_);
      v8::Context::Scope scope(context);
      v8::TryCatch failure(isolate_);
      v8::Local<v8::Value> function;
      v8::Local<v8::Value> arguments[] = {TextOf(isolate_, url), TextOf(isolate_, host)};
      v8::Local<v8::Value> result;
      if (context->Global()->Get(context, TextOf(isolate_, "FindProxyForURL")).ToLocal(&function) &&
          function->IsFunction() &&
          function.As<v8::Function>()
              ->Call(context, v8::Undefined(isolate_), 2, arguments)
              .ToLocal(&result) &&
          result->IsString()) {
        v8::String::Utf8Value text(isolate_, result);
        // The text is copied out while the handles are alive. An empty string is still an answer
        // and gives kNetOk.
        if (*text != nullptr) {
          answer.assign(*text, text.length());
          error = kNetOk;
        }
      }
      EndCall();
    }
    reply_to->PostTask(KILN_FROM_HERE, base::BindOnce(
                                           [](AnswerCallback done, int error, std::string answer) {
                                             done.RunOnce(error, std::move(answer));
                                           },
                                           std::move(done), error, std::move(answer)));
    // The engine's own tasks for the instance come through the loop.
    uv_run(&loop_, UV_RUN_NOWAIT);
  }

  const std::string script_;
  const base::Duration time_limit_;
  // Shared with the pending timers, which may fire after the worker is destroyed.
  std::shared_ptr<RunningCall> watch_;
  std::atomic<uint64_t> next_id_{kSetUpCall + 1};
  // Worker thread only.
  uv_loop_t loop_;
  v8::Isolate* isolate_ = nullptr;
  // Optional so that AfterLoop can release the lock on this thread before it disposes the isolate.
  std::optional<v8::Locker> locker_;
  v8::Global<v8::Context> context_;
  bool ready_ = false;
};

std::unique_ptr<ProxyScriptEvaluator> ProxyScriptEvaluator::Create(std::string script,
                                                                   base::Duration time_limit) {
  // Isolates need the engine's platform, so without it there is no evaluator. Null also means that
  // the thread did not start.
  if (!IsEngineSupportInitialized()) return nullptr;
  auto worker = std::make_unique<Worker>(std::move(script), time_limit);
  if (!worker->Start()) return nullptr;
  return std::unique_ptr<ProxyScriptEvaluator>(new ProxyScriptEvaluator(std::move(worker)));
}

ProxyScriptEvaluator::ProxyScriptEvaluator(std::unique_ptr<Worker> worker)
    : worker_(std::move(worker)) {}

ProxyScriptEvaluator::~ProxyScriptEvaluator() = default;

void ProxyScriptEvaluator::Evaluate(const ParsedUrl& url, AnswerCallback done) {
  worker_->Post(UrlForScript(url), url.host(), std::move(done));
}

std::string ProxyScriptEvaluator::UrlForScript(const ParsedUrl& url) {
  std::string origin = url.scheme() + "://" + url.host();
  if (!url.port().empty()) origin += ":" + url.port();
  // Where an encrypted request goes inside its host is not the script's to see.
  if (url.scheme() == "https" || url.scheme() == "wss") return origin + "/";
  std::string text = origin + url.path();
  if (url.has_query()) text += "?" + url.query();
  return text;
}

namespace {

// One download of a script. Bytes come either straight from Read or later through OnReadCompleted;
// both ways lead through Take, which decides whether reading goes on, and end in Finish, which
// hands over the outcome.
class ScriptFetch final : public ProxyScriptLoad, public UrlRequest::Delegate {
 public:
  ScriptFetch(RequestContext* context, const ParsedUrl& url,
              base::Callback<void(int, std::string)> done)
      : request_(context, url, this), done_(std::move(done)) {
    request_.AddLoadFlags(kLoadDoNotSendCookies);
    request_.Start();
  }

  void OnResponseStarted(UrlRequest* request, int net_error) override {
    if (net_error != kNetOk) return Finish(net_error);
    // Only web schemes are held to a status, and only 200 passes; for the others a start without a
    // network error is enough.
    const bool web = request->url().scheme() == "http" || request->url().scheme() == "https";
    if (web && request->response_headers().status_code() != 200) return Finish(kNetFailed);
    ReadMore();
  }
  void OnReadCompleted(UrlRequest*, int result) override {
    if (!Take(result)) return;
    ReadMore();
  }

 private:
  void ReadMore() {
    // Loops while data is at hand, which keeps the stack flat for a long body. When a read is
    // pending, OnReadCompleted brings its result and comes back here.
    while (true) {
      int result = request_.Read(buffer_, sizeof(buffer_));
      if (result == kNetIoPending) return;
      if (!Take(result)) return;
    }
  }
  // False once the fetch has ended.
  bool Take(int result) {
    // A negative result is a network error, 0 the end of the body and a positive one the number of
    // bytes now in buffer_.
    if (result < 0) {
      Finish(result);
      return false;
    }
    if (result == 0) {
      Finish(kNetOk);
      return false;
    }
    // Tested before appending, so the body does not grow past the limit; a script of exactly the
    // limit is accepted.
    if (body_.size() + static_cast<size_t>(result) > kMaxProxyScriptSize) {
      Finish(kNetFileTooBig);
      return false;
    }
    body_.append(buffer_, static_cast<size_t>(result));
    return true;
  }
  void Finish(int error) {
    // An empty callback means that the outcome has been handed over, so a second finish does
    // nothing.
    if (done_.is_empty()) return;
    request_.Cancel();
    // The owner may destroy this fetch from its callback: nothing of it is used afterwards.
    base::Callback<void(int, std::string)> done = std::move(done_);
    // On an error the part read so far is dropped, and the caller gets an empty text.
    done.RunOnce(error, error == kNetOk ? std::move(body_) : std::string());
  }

  UrlRequest request_;
  base::Callback<void(int, std::string)> done_;
  std::string body_;
  char buffer_[16384];
};

}  // namespace

ProxyScriptLoader NewProxyScriptLoader(RequestContext* context) {
  // The context is bound as a plain pointer, so it must still exist whenever the loader is run.
  return base::BindRepeating(
      [](RequestContext* context, const ParsedUrl& url,
         base::Callback<void(int, std::string)> done) -> std::unique_ptr<ProxyScriptLoad> {
        return std::make_unique<ScriptFetch>(context, url, std::move(done));
      },
      context);
}

// Reads the entries in order and skips those it cannot read instead of refusing the whole answer.
// "PROXY a.test:3128; SOCKS b.test; DIRECT" gives http a.test 3128, socks4 b.test 1080 and a
// direct entry. An empty list means a direct connection.
std::vector<ProxyServer> ParseProxyScriptAnswer(std::string_view answer) {
  std::vector<ProxyServer> servers;
  size_t start = 0;
  // The comparison includes the size, so a trailing ';' leads to one more, empty entry, which is
  // skipped. The last entry sets start to the size plus 1, which ends the loop.
  while (start <= answer.size()) {
    size_t end = answer.find(';', start);
    if (end == std::string_view::npos) end = answer.size();
    std::string_view entry = answer.substr(start, end - start);
    start = end + 1;
    size_t first = entry.find_first_not_of(" \t");
    if (first == std::string_view::npos) continue;
    entry = entry.substr(first, entry.find_last_not_of(" \t") - first + 1);
    size_t gap = entry.find_first_of(" \t");
    std::string kind(entry.substr(0, gap));
    // Changes ASCII letters only and does not depend on the locale; "Proxy" and "proxy" both match
    // PROXY.
    for (char& c : kind) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    // DIRECT counts only when nothing follows it; "DIRECT a.test" falls through to the unknown
    // kinds and is skipped.
    if (kind == "DIRECT" && gap == std::string_view::npos) {
      servers.push_back(ProxyServer{});
      continue;
    }
    ProxyServer server;
    if (kind == "PROXY") {
      server.scheme = "http";
    } else if (kind == "HTTPS") {
      server.scheme = "https";
    } else if (kind == "SOCKS" || kind == "SOCKS4") {
      server.scheme = "socks4";
    } else if (kind == "SOCKS5") {
      server.scheme = "socks5";
    } else {
      continue;
    }
    if (gap == std::string_view::npos) continue;
    std::string_view place = entry.substr(gap);
    // The entry was trimmed at its end, so a gap is sure to have text behind it and the search
    // finds a character.
    place.remove_prefix(place.find_first_not_of(" \t"));
    if (place.find_first_of(" \t/@") != std::string_view::npos) continue;
    size_t colon = place.rfind(':');
    std::string host(place.substr(0, colon));
    int port = DefaultPort(server.scheme);
    // The last colon starts a port unless a ']' comes after it, as inside a bracketed IPv6
    // address. "[::1]" keeps the default port, while "[::1]:3128" splits into "[::1]" and 3128.
    if (colon != std::string_view::npos && place.find(']', colon) == std::string_view::npos) {
      std::string_view digits = place.substr(colon + 1);
      // Five digits reach 99999 at most, which an int holds, so the range can wait until after the
      // loop. "a.test:" with no digits is skipped and does not get the default port.
      if (digits.empty() || digits.size() > 5) continue;
      port = 0;
      bool ok = true;
      for (char c : digits) {
        if (c < '0' || c > '9') ok = false;
        port = port * 10 + (c - '0');
      }
      if (!ok || port == 0 || port > 65535) continue;
    } else {
      host = std::string(place);
    }
    // Catches an entry such as "PROXY :8080", which has a port but no host.
    if (host.empty()) continue;
    server.host = std::move(host);
    server.port = port;
    servers.push_back(std::move(server));
  }
  // An answer of nothing but DIRECT entries, or of none, goes direct.
  bool any_proxy = false;
  // A direct entry keeps its place in the order as long as some proxy is listed; "DIRECT; DIRECT"
  // comes out empty.
  for (const ProxyServer& server : servers) any_proxy = any_proxy || !server.is_direct();
  if (!any_proxy) servers.clear();
  return servers;
}

}  // namespace runtime_base
