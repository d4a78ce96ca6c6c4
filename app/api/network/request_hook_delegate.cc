#include "app/api/network/request_hook_delegate.h"

#include <utility>

#include "app/api/network/request_details.h"
#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/sync/held_lock.h"
#include "base/text/ascii_case.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/threads/host_threads.h"

namespace app {
namespace {

using runtime_base::UrlRequest;

bool IsRedirectCode(int code) {
  return code == 301 || code == 302 || code == 303 || code == 307 || code == 308;
}

void RunSimpleListener(SimpleHookListener listener,
                       std::unique_ptr<base::ValueDictionary> details) {
  listener.Run(std::move(details));
}

void RunResponseListener(ResponseHookListener listener,
                         std::unique_ptr<base::ValueDictionary> details,
                         HookResponseCallback answer) {
  listener.Run(std::move(details), std::move(answer));
}

}  // namespace

RequestHookDelegate::RequestHookDelegate() = default;

RequestHookDelegate::~RequestHookDelegate() {
  base::HeldLock held(&weak_links_lock_);
  weak_links_.Invalidate();
}

base::WeakLink<RequestHookDelegate> RequestHookDelegate::GetWeakLink() {
  // The issuer is not safe to share between threads by itself; the lock makes it so.
  base::HeldLock held(&weak_links_lock_);
  return weak_links_.GetWeakLink();
}

void RequestHookDelegate::SetSimpleListener(SimpleEventKind kind, const UrlPatternSet& patterns,
                                            SimpleHookListener listener) {
  if (!listener) {
    simple_listeners_.erase(kind);
    return;
  }
  simple_listeners_[kind] = {patterns, std::move(listener)};
}

void RequestHookDelegate::SetResponseListener(ResponseEventKind kind, const UrlPatternSet& patterns,
                                              ResponseHookListener listener) {
  if (!listener) {
    response_listeners_.erase(kind);
    return;
  }
  response_listeners_[kind] = {patterns, std::move(listener)};
}

void RequestHookDelegate::SetEmulationClientId(std::string client_id) {
  base::HeldLock held(&client_id_lock_);
  emulation_client_id_ = std::move(client_id);
}

bool RequestHookDelegate::PatternsMatchRequest(const UrlRequest& request,
                                               const UrlPatternSet& patterns) {
  if (patterns.empty()) return true;
  for (const UrlPattern& pattern : patterns) {
    if (pattern.MatchUrl(request.url())) return true;
  }
  return false;
}

template <typename BuildDetails>
int RequestHookDelegate::HandleResponseEvent(ResponseEventKind kind, UrlRequest* request,
                                             PendingAnswer answer, BuildDetails build_details) {
  auto found = response_listeners_.find(kind);
  if (found == response_listeners_.end()) return runtime_base::kNetOk;
  if (!PatternsMatchRequest(*request, found->second.patterns)) return runtime_base::kNetOk;
  std::unique_ptr<base::ValueDictionary> details = build_details();
  uint64_t id = request->identifier();
  answer.kind = kind;
  answer.serial = ++last_serial_;
  HookResponseCallback respond = base::BindRepeating(
      &RequestHookDelegate::OnListenerResultOnMainThread, GetWeakLink(), id, answer.serial);
  pending_[id] = std::move(answer);
  bool posted =
      runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                     base::BindOnce(&RunResponseListener, found->second.listener,
                                                    std::move(details), std::move(respond)));
  if (!posted) {
    // No main thread to ask: the request goes on unchanged.
    pending_.erase(id);
    return runtime_base::kNetOk;
  }
  return runtime_base::kNetIoPending;
}

template <typename BuildDetails>
void RequestHookDelegate::HandleSimpleEvent(SimpleEventKind kind, UrlRequest* request,
                                            BuildDetails build_details) {
  auto found = simple_listeners_.find(kind);
  if (found == simple_listeners_.end()) return;
  if (!PatternsMatchRequest(*request, found->second.patterns)) return;
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadMain, KILN_FROM_HERE,
      base::BindOnce(&RunSimpleListener, found->second.listener, build_details()));
}

void RequestHookDelegate::OnListenerResultOnMainThread(
    base::WeakLink<RequestHookDelegate> delegate, uint64_t request_id, uint64_t serial,
    std::unique_ptr<base::ValueDictionary> response) {
  if (!response) response = std::make_unique<base::ValueDictionary>();
  // The link is tested on the network thread, where the delegate lives and dies.
  runtime_base::PostTaskToThread(
      runtime_base::kHostThreadIo, KILN_FROM_HERE,
      base::BindOnce(&RequestHookDelegate::OnListenerResultOnNetworkThread, std::move(delegate),
                     request_id, serial, std::move(response)));
}

void RequestHookDelegate::OnListenerResultOnNetworkThread(
    uint64_t request_id, uint64_t serial, std::unique_ptr<base::ValueDictionary> response) {
  auto found = pending_.find(request_id);
  // The request completed, went away or waits on a later hook: the answer is stale.
  if (found == pending_.end() || found->second.serial != serial) return;
  PendingAnswer answer = std::move(found->second);
  // Erased before it runs, so a second answer finds nothing.
  pending_.erase(found);
  bool accepted = true;
  switch (answer.kind) {
    case ResponseEventKind::kBeforeRequest:
      ReadRedirectUrl(*response, answer.new_url);
      break;
    case ResponseEventKind::kBeforeSendHeaders:
      accepted = ReadRequestHeaders(*response, answer.headers);
      break;
    case ResponseEventKind::kHeadersReceived:
      accepted =
          ReadResponseHeaders(*response, answer.override_headers, answer.received_status_line);
      break;
  }
  bool cancel = false;
  response->LookupBooleanForKey(kAnswerCancelKey, &cancel);
  int result = cancel     ? runtime_base::kNetBlockedByClient
               : accepted ? runtime_base::kNetOk
                          : runtime_base::kNetInvalidHeader;
  answer.completion.RunOnce(result);
}

void RequestHookDelegate::AddEmulationClientId(HeaderList* headers) {
  std::string client_id;
  {
    base::HeldLock held(&client_id_lock_);
    client_id = emulation_client_id_;
  }
  if (client_id.empty()) return;
  for (auto& [name, value] : *headers) {
    if (base::EqualIgnoringAsciiCase(name, kEmulationClientIdHeader)) {
      value = std::move(client_id);
      return;
    }
  }
  headers->emplace_back(kEmulationClientIdHeader, std::move(client_id));
}

int RequestHookDelegate::OnBeforeRequest(UrlRequest* request, Completion completion,
                                         runtime_base::ParsedUrl* new_url) {
  if (response_listeners_.count(ResponseEventKind::kBeforeRequest) == 0) {
    return BaseNetworkDelegate::OnBeforeRequest(request, std::move(completion), new_url);
  }
  PendingAnswer answer;
  answer.completion = std::move(completion);
  answer.new_url = new_url;
  return HandleResponseEvent(ResponseEventKind::kBeforeRequest, request, std::move(answer),
                             [&] { return NewRequestDetails(*request); });
}

int RequestHookDelegate::OnBeforeSendHeaders(UrlRequest* request, Completion completion,
                                             HeaderList* headers) {
  AddEmulationClientId(headers);
  PendingAnswer answer;
  answer.completion = std::move(completion);
  answer.headers = headers;
  return HandleResponseEvent(ResponseEventKind::kBeforeSendHeaders, request, std::move(answer),
                             [&] { return DetailsWithRequestHeaders(*request, *headers); });
}

void RequestHookDelegate::OnSendHeaders(UrlRequest* request, const HeaderList& headers) {
  HandleSimpleEvent(SimpleEventKind::kSendHeaders, request,
                    [&] { return DetailsWithRequestHeaders(*request, headers); });
}

int RequestHookDelegate::OnHeadersReceived(
    UrlRequest* request, Completion completion, const runtime_base::ResponseHeaders& received,
    std::shared_ptr<runtime_base::ResponseHeaders>* override_headers) {
  PendingAnswer answer;
  answer.completion = std::move(completion);
  answer.override_headers = override_headers;
  answer.received_status_line = received.status_line();
  return HandleResponseEvent(ResponseEventKind::kHeadersReceived, request, std::move(answer),
                             [&] { return DetailsWithResponseHeaders(*request, received); });
}

void RequestHookDelegate::OnBeforeRedirect(UrlRequest* request,
                                           const runtime_base::ParsedUrl& new_location) {
  HandleSimpleEvent(SimpleEventKind::kBeforeRedirect, request,
                    [&] { return DetailsForRedirect(*request, new_location); });
}

void RequestHookDelegate::OnResponseStarted(UrlRequest* request, int net_error) {
  if (net_error != runtime_base::kNetOk || request->net_error() != runtime_base::kNetOk) return;
  HandleSimpleEvent(SimpleEventKind::kResponseStarted, request,
                    [&] { return DetailsForResponse(*request); });
}

void RequestHookDelegate::OnCompleted(UrlRequest* request, bool started) {
  pending_.erase(request->identifier());
  UrlRequest::Status status = request->status();
  if (status == UrlRequest::Status::kCanceled || status == UrlRequest::Status::kFailed) {
    HandleSimpleEvent(SimpleEventKind::kError, request, [&] { return DetailsForError(*request); });
    return;
  }
  // A redirect answer that was not followed is no completed response.
  if (IsRedirectCode(request->response_headers().status_code())) return;
  HandleSimpleEvent(SimpleEventKind::kCompleted, request,
                    [&] { return DetailsForResponse(*request); });
}

void RequestHookDelegate::OnRequestDestroyed(UrlRequest* request) {
  pending_.erase(request->identifier());
}

}  // namespace app
