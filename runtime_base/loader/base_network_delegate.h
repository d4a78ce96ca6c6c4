// BaseNetworkDelegate: the object a request context tells about every request of its session at
// eight points of the request's life, and which may hold a request at three of them, change its
// target or headers, or fail it. The base itself lifts the connection limits of requests to a
// list of domains; sessions derive from it to let the application watch and answer requests.
//
//   class Blocker : public runtime_base::BaseNetworkDelegate {
//     int OnBeforeRequest(UrlRequest* request, Completion completion, ParsedUrl* new_url) override
//     {
//       if (request->url().host() == "ads.test") return kNetBlockedByClient;
//       pending_ = std::move(completion);   // answer later: run it once with 0 or an error
//       return kNetIoPending;
//     }
//   };
//   Blocker blocker;
//   context->set_network_delegate(&blocker);   // not owned; remove it before it goes
//
// The answering hooks (before request, before send headers, headers received) return 0 to go on
// at once, a negative error to fail the request with it, or kNetIoPending to hold the request
// until the completion runs with 0 or an error. A completion reaches its request through a weak
// link and a task, so running it late, twice or after the request went does nothing; it must be
// run on the network thread. The other hooks only watch. Order for one request: before request,
// before send headers, send headers, then headers received for each response; before redirect
// (and again before request, before send headers and send headers) for each redirect followed;
// response started; then completed once, when the request succeeds, fails or is cancelled
// (destroying a request that is still going cancels it); destroyed last.
//
// Everything runs on the network thread. The delegate is owned by whoever installs it and must
// stay installed while requests of its context live.

#ifndef RUNTIME_BASE_LOADER_BASE_NETWORK_DELEGATE_H_
#define RUNTIME_BASE_LOADER_BASE_NETWORK_DELEGATE_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/callback.h"
#include "runtime_base/loader/request_priority_patterns.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class UrlRequest;

class BaseNetworkDelegate {
 public:
  // Runs once with 0 (go on) or a negative error (fail the request with it).
  using Completion = base::Callback<void(int)>;
  using HeaderList = std::vector<std::pair<std::string, std::string>>;

  BaseNetworkDelegate();
  BaseNetworkDelegate(const BaseNetworkDelegate&) = delete;
  BaseNetworkDelegate& operator=(const BaseNetworkDelegate&) = delete;
  virtual ~BaseNetworkDelegate();

  // The domains whose requests get the highest priority and no connection limits.
  void set_unlimited_connection_domains(std::vector<std::string> domains) {
    priority_patterns_ = RequestPriorityPatterns(std::move(domains));
  }
  const std::vector<std::string>& unlimited_connection_domains() const {
    return priority_patterns_.patterns();
  }

  // Before a job is made for the request's current URL (at the start and after every redirect).
  // Setting `*new_url` to another URL redirects the request there, like a 307 answer. The base
  // raises a request to the first listed domain its host lies in to the highest priority with
  // the ignore-limits load flag (load_timing.h, RequestPriorityPatterns), and answers 0.
  virtual int OnBeforeRequest(UrlRequest* request, Completion completion, ParsedUrl* new_url);
  // `headers` (a copy of the request's) may be edited; the request adopts them when it goes on.
  // A header whose name is no token or whose value holds CR, LF or NUL then fails the request
  // with kNetInvalidHeader.
  virtual int OnBeforeSendHeaders(UrlRequest* request, Completion completion, HeaderList* headers);
  // The headers the request sends.
  virtual void OnSendHeaders(UrlRequest* request, const HeaderList& headers) {}
  // A response's headers arrived. Filling `*override_headers` makes the request go on with
  // them instead (redirects included).
  virtual int OnHeadersReceived(UrlRequest* request, Completion completion,
                                const ResponseHeaders& received,
                                std::shared_ptr<ResponseHeaders>* override_headers);
  // A redirect to `new_location` is about to be followed; the request's response headers are
  // the redirect's.
  virtual void OnBeforeRedirect(UrlRequest* request, const ParsedUrl& new_location) {}
  // The response started (0) or the request failed before it (an error).
  virtual void OnResponseStarted(UrlRequest* request, int net_error) {}
  // The request ended: see its status and error. `started`: its response had started.
  virtual void OnCompleted(UrlRequest* request, bool started) {}
  // The request is being destroyed; forget it.
  virtual void OnRequestDestroyed(UrlRequest* request) {}

 private:
  RequestPriorityPatterns priority_patterns_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_BASE_NETWORK_DELEGATE_H_
