// RequestHookDelegate: the network delegate of a session through which the application's
// listeners watch its requests, and redirect, rewrite or cancel them. Listeners are set per event
// kind with a URL pattern filter; each hook with a listener whose filter matches the request's
// current URL sends the listener a details dictionary (request_details.h) on the main thread.
// The three answering kinds hold the request until the listener's answer comes back.
//
//   auto delegate = std::make_unique<app::RequestHookDelegate>();   // owned by the session
//   context->set_network_delegate(delegate.get());                 // on the network thread
//   delegate->SetResponseListener(app::ResponseEventKind::kBeforeRequest, {},
//       base::BindRepeating([](std::unique_ptr<base::ValueDictionary> details,
//                              app::HookResponseCallback answer) {  // main thread
//         auto response = std::make_unique<base::ValueDictionary>();
//         response->StoreBooleanForKey(app::kAnswerCancelKey, true);
//         answer.Run(std::move(response));                         // fails it with -20
//       }));
//
// An answer may carry "redirectURL" (before request), "requestHeaders" (before send headers),
// "responseHeaders" and "statusLine" (headers received) and "cancel": true (any of the three).
// Only the first answer to one hook counts: the held completion is erased when it runs, and a
// late answer for a request that completed, went away or moved on is dropped. Without a
// before-request listener the base's unlimited-connection domains apply.
//
// Threads: hooks, listener changes and answers run on the network thread; listeners run on the
// main thread. The delegate is created anywhere but must be destroyed on the network thread,
// after it was removed from its context. Tasks reach it only through its weak links (GetWeakLink
// may be called on any thread; the links are tested on the network thread), so a task that
// outlives it does nothing. SetEmulationClientId may be called on any thread.

#ifndef APP_API_NETWORK_REQUEST_HOOK_DELEGATE_H_
#define APP_API_NETWORK_REQUEST_HOOK_DELEGATE_H_

#include <stdint.h>

#include <map>
#include <memory>
#include <string>

#include "app/api/network/url_pattern.h"
#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "base/sync/lock_word.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/loader/base_network_delegate.h"

namespace app {

// Kinds whose listeners only watch.
enum class SimpleEventKind : int32_t {
  kSendHeaders = 0,
  kBeforeRedirect = 1,
  kResponseStarted = 2,
  kCompleted = 3,
  kError = 4,
};

// Kinds whose listeners answer.
enum class ResponseEventKind : int32_t {
  kBeforeRequest = 0,
  kBeforeSendHeaders = 1,
  kHeadersReceived = 2,
};

// The answer function given to a response listener; main thread, any number of calls (only the
// first one counts).
using HookResponseCallback = base::Callback<void(std::unique_ptr<base::ValueDictionary>)>;
using SimpleHookListener = base::Callback<void(std::unique_ptr<base::ValueDictionary>)>;
using ResponseHookListener =
    base::Callback<void(std::unique_ptr<base::ValueDictionary>, HookResponseCallback)>;

// The request header that carries the emulation client id.
inline constexpr char kEmulationClientIdHeader[] = "X-Kiln-Network-Emulation-Client";

class RequestHookDelegate final : public runtime_base::BaseNetworkDelegate {
 public:
  RequestHookDelegate();
  ~RequestHookDelegate() override;

  // Network thread. A null listener removes the kind's listener; otherwise it and a copy of the
  // patterns replace the kind's current ones. An empty pattern set matches every request.
  void SetSimpleListener(SimpleEventKind kind, const UrlPatternSet& patterns,
                         SimpleHookListener listener);
  void SetResponseListener(ResponseEventKind kind, const UrlPatternSet& patterns,
                           ResponseHookListener listener);

  // Any thread. A non-empty id is sent with every request (kEmulationClientIdHeader); empty
  // switches that off.
  void SetEmulationClientId(std::string client_id);

  // Any thread.
  base::WeakLink<RequestHookDelegate> GetWeakLink();

  // The number of requests held for an answer (for tests).
  size_t pending_count() const { return pending_.size(); }

  int OnBeforeRequest(runtime_base::UrlRequest* request, Completion completion,
                      runtime_base::ParsedUrl* new_url) override;
  int OnBeforeSendHeaders(runtime_base::UrlRequest* request, Completion completion,
                          HeaderList* headers) override;
  void OnSendHeaders(runtime_base::UrlRequest* request, const HeaderList& headers) override;
  int OnHeadersReceived(runtime_base::UrlRequest* request, Completion completion,
                        const runtime_base::ResponseHeaders& received,
                        std::shared_ptr<runtime_base::ResponseHeaders>* override_headers) override;
  void OnBeforeRedirect(runtime_base::UrlRequest* request,
                        const runtime_base::ParsedUrl& new_location) override;
  void OnResponseStarted(runtime_base::UrlRequest* request, int net_error) override;
  void OnCompleted(runtime_base::UrlRequest* request, bool started) override;
  void OnRequestDestroyed(runtime_base::UrlRequest* request) override;

 private:
  template <typename Listener>
  struct ListenerRecord {
    UrlPatternSet patterns;
    Listener listener;
  };
  // Where an answer goes: one of the three, by the kind. The pointers are the request's, valid
  // while the entry exists.
  struct PendingAnswer {
    Completion completion;
    uint64_t serial = 0;
    ResponseEventKind kind = ResponseEventKind::kBeforeRequest;
    runtime_base::ParsedUrl* new_url = nullptr;
    HeaderList* headers = nullptr;
    std::shared_ptr<runtime_base::ResponseHeaders>* override_headers = nullptr;
    std::string received_status_line;
  };

  static bool PatternsMatchRequest(const runtime_base::UrlRequest& request,
                                   const UrlPatternSet& patterns);
  // Holds the request and asks the kind's listener, or answers 0 when its filter does not match.
  template <typename BuildDetails>
  int HandleResponseEvent(ResponseEventKind kind, runtime_base::UrlRequest* request,
                          PendingAnswer answer, BuildDetails build_details);
  template <typename BuildDetails>
  void HandleSimpleEvent(SimpleEventKind kind, runtime_base::UrlRequest* request,
                         BuildDetails build_details);
  static void OnListenerResultOnMainThread(base::WeakLink<RequestHookDelegate> delegate,
                                           uint64_t request_id, uint64_t serial,
                                           std::unique_ptr<base::ValueDictionary> response);
  void OnListenerResultOnNetworkThread(uint64_t request_id, uint64_t serial,
                                       std::unique_ptr<base::ValueDictionary> response);
  void AddEmulationClientId(HeaderList* headers);

  std::map<SimpleEventKind, ListenerRecord<SimpleHookListener>> simple_listeners_;
  std::map<ResponseEventKind, ListenerRecord<ResponseHookListener>> response_listeners_;
  std::map<uint64_t, PendingAnswer> pending_;
  uint64_t last_serial_ = 0;
  base::LockWord client_id_lock_;
  std::string emulation_client_id_;
  base::LockWord weak_links_lock_;
  base::WeakLinkIssuerFor<RequestHookDelegate> weak_links_{this};
};

}  // namespace app

#endif  // APP_API_NETWORK_REQUEST_HOOK_DELEGATE_H_
