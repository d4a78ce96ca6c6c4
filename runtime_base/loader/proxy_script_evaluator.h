// ProxyScriptEvaluator: runs a proxy auto-config script in a script-engine instance of its own,
// on a worker thread of its own, and answers what its FindProxyForURL(url, host) returns.
//
//   std::unique_ptr<ProxyScriptEvaluator> evaluator = ProxyScriptEvaluator::Create(script_text);
//   evaluator->Evaluate(ParsedUrl("http://a.test/x"),
//                       base::BindOnce(&Lookup::OnAnswer, weak_link));  // (error, "PROXY h:p")
//   std::vector<ProxyServer> servers = ParseProxyScriptAnswer("PROXY h:80; DIRECT");
//
// The script sees the usual helpers: isPlainHostName, dnsDomainIs, localHostOrDomainIs,
// isResolvable, isInNet, dnsResolve, myIpAddress, dnsDomainLevels, shExpMatch, weekdayRange,
// dateRange, timeRange and alert (which does nothing). dnsResolve and myIpAddress answer IPv4
// addresses, resolved on the worker thread. The script is outside input: it runs in a context
// with nothing of the runtime in it, an https URL reaches it as its origin only ("https://h/"),
// no URL carries its user name or password, and a call that runs past the time limit is stopped
// (its lookup fails). Evaluate may be called from any thread with a task runner; the answer is
// posted to that runner (bind the callback weakly where its target may go first). Destroying the
// evaluator stops a running call; the calls still queued answer failures.

#ifndef RUNTIME_BASE_LOADER_PROXY_SCRIPT_EVALUATOR_H_
#define RUNTIME_BASE_LOADER_PROXY_SCRIPT_EVALUATOR_H_

#include <stddef.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/callback/callback.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/request_thread_services.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class ProxyScriptEvaluator {
 public:
  static constexpr base::Duration kDefaultTimeLimit = base::Duration::FromSeconds(5);
  // 0 and the function's answer text, or kNetFailed and an empty text (the script did not
  // compile, threw, returned something else than a text, or ran past the limit).
  using AnswerCallback = base::Callback<void(int, std::string)>;

  // Null when the script engine is not set up in this process or the thread cannot start. A
  // script that does not compile still gives an evaluator: its every answer is a failure.
  static std::unique_ptr<ProxyScriptEvaluator> Create(
      std::string script, base::Duration time_limit = kDefaultTimeLimit);
  ~ProxyScriptEvaluator();
  ProxyScriptEvaluator(const ProxyScriptEvaluator&) = delete;
  ProxyScriptEvaluator& operator=(const ProxyScriptEvaluator&) = delete;

  void Evaluate(const ParsedUrl& url, AnswerCallback done);

  // The URL text a script is shown for `url`.
  static std::string UrlForScript(const ParsedUrl& url);

 private:
  class Worker;
  explicit ProxyScriptEvaluator(std::unique_ptr<Worker> worker);
  std::unique_ptr<Worker> worker_;
};

class RequestContext;

// Fetches scripts through `context` (which must outlive what it starts): no cookies go with the
// request, anything but a 200 (for http and https) fails it, and a script over
// kMaxProxyScriptSize fails with kNetFileTooBig.
inline constexpr size_t kMaxProxyScriptSize = size_t{1} << 20;
ProxyScriptLoader NewProxyScriptLoader(RequestContext* context);

// The servers an answer names, in order: "DIRECT" (a direct entry), "PROXY h[:p]" (http, port
// 80 by default), "HTTPS h[:p]" (443), "SOCKS h[:p]" / "SOCKS4 h[:p]" (socks4, 1080) and
// "SOCKS5 h[:p]", separated by ';'. Entries it cannot read are skipped; an answer with none it
// can read means going direct (an empty list).
std::vector<ProxyServer> ParseProxyScriptAnswer(std::string_view answer);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_PROXY_SCRIPT_EVALUATOR_H_
