// UrlRequest: one request of the network stack: a method, headers and an optional body sent to a
// URL, redirects followed, and the response read through pending reads.
//
//   class Reader : public runtime_base::UrlRequest::Delegate {
//     void OnResponseStarted(UrlRequest* r, int error) override { if (error == 0) ReadMore(r); }
//     void OnReadCompleted(UrlRequest* r, int result) override { ...; ReadMore(r); }
//     void ReadMore(UrlRequest* r) {
//       int n;
//       while ((n = r->Read(buffer, sizeof(buffer))) > 0) body.append(buffer, n);
//       // 0: the end; kNetIoPending: OnReadCompleted follows; below: an error
//     }
//   };
//   runtime_base::UrlRequest request(&context, ParsedUrl("http://127.0.0.1:8080/a"), &reader);
//   request.Start();
//
// Everything runs on the network thread; delegate calls come from posted tasks, never from inside
// a call the delegate made, and the delegate may delete the request from any of them. When the
// context has a network delegate (runtime_base/loader/base_network_delegate.h), the request
// tells it about each step and waits where it asks to. Redirects
// (301, 302, 303, 307, 308 with a Location) are followed up to kMaxRedirects: 303 turns every
// method but HEAD into a GET without body, 301 and 302 turn POST into GET; 307 and 308 resend the
// method and the body; a redirect from http or https to any other scheme fails the request with
// kNetUnsafeRedirect, unfollowed. Registered request handlers
// (runtime_base/loader/request_handler.h) are asked for a job before the context's factory and
// protocol handlers. A 401 with a Basic challenge is answered once with the context's stored
// credentials for the origin and realm (CredentialCache, request_thread_services.h), else goes to
// the login-handler factory when one is installed (login_handler.h); the credentials are sent to
// the challenging origin only. A body its job declares coded (gzip or deflate, content_decoder.h)
// is read decoded; data that does not decode fails the read with kNetContentDecodingFailed. When
// the context has a cookie store, each URL of the chain gets the store's Cookie header (unless the
// caller set its own), and the Set-Cookie lines of every response, redirects included, go to the
// store; kLoadDoNotSendCookies turns both off. A request made for a site (set_site_for_cookies)
// that is not its URL's leaves out SameSite=Strict cookies, and Lax ones too unless it is a
// top-level GET navigation (a resource record of kMainFrameResourceType).

#ifndef RUNTIME_BASE_LOADER_URL_REQUEST_H_
#define RUNTIME_BASE_LOADER_URL_REQUEST_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/login_handler.h"
#include "runtime_base/loader/network_log.h"
#include "runtime_base/loader/request_job.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/loader/upload_body_stream.h"
#include "runtime_base/loader/upload_data.h"
#include "runtime_base/loader/x509_certificate.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class BaseNetworkDelegate;
class CookieStore;
class RequestContext;

class UrlRequest {
 public:
  static constexpr int kMaxRedirects = 20;

  enum class Status { kIdle, kPending, kSucceeded, kCanceled, kFailed };

  // What a page's request is for, set by the loader that makes it for a frame.
  struct ResourceRecord {
    int32_t child_process_id = 0;
    int32_t frame_id = 0;
    int32_t resource_type = 0;
  };

  // Where a redirect goes: its status, the method and URL of the next request.
  struct RedirectRecord {
    int status_code = 0;
    std::string new_method;
    ParsedUrl new_url;
  };

  class Delegate {
   public:
    virtual ~Delegate() = default;
    // A redirect is about to be followed to `new_url`.
    virtual void OnReceivedRedirect(UrlRequest* request, const ParsedUrl& new_url) {}
    // A redirect was received and is about to be followed (before the call above); setting
    // `*defer` holds it until FollowDeferredRedirect (or a cancel). The request's response
    // headers are the redirect's meanwhile.
    virtual void OnRedirectReceived(UrlRequest* request, const RedirectRecord& redirect,
                                    bool* defer) {}
    // A challenge the stored credentials do not answer. Returning true takes it: the request
    // waits (auth_pending) until SetAuth or CancelAuth. False: the login-handler factory is
    // asked, or the 401 is delivered as it is.
    virtual bool OnAuthRequired(UrlRequest* request,
                                const base::RefPtr<AuthChallengeRecord>& challenge) {
      return false;
    }
    // The response headers are in (`net_error` 0), or the request failed before them.
    virtual void OnResponseStarted(UrlRequest* request, int net_error) = 0;
    // A pending Read finished: a count, 0 at the end, or a negative error.
    virtual void OnReadCompleted(UrlRequest* request, int result) = 0;
  };

  UrlRequest(RequestContext* context, ParsedUrl url, Delegate* delegate);
  UrlRequest(const UrlRequest&) = delete;
  UrlRequest& operator=(const UrlRequest&) = delete;
  ~UrlRequest();

  // Before Start. The method must be a token (false otherwise, nothing changed).
  bool set_method(std::string method);
  const std::string& method() const { return method_; }
  // Adds or replaces a request header; false (nothing added) for a name that is not a token or
  // a value holding CR, LF or NUL.
  bool SetExtraHeader(std::string_view name, std::string_view value);
  const std::vector<std::pair<std::string, std::string>>& extra_headers() const {
    return extra_headers_;
  }
  bool GetExtraHeader(std::string_view name, std::string* value) const;
  // Removes every request header of that name (any case).
  void RemoveExtraHeader(std::string_view name);
  void set_upload(std::shared_ptr<const UploadData> upload) { upload_ = std::move(upload); }
  const std::shared_ptr<const UploadData>& upload() const { return upload_; }
  // A body read as a stream (a chunked one whose bytes come while the request runs); it takes
  // the place of set_upload's. Before Start.
  void set_upload_stream(std::unique_ptr<UploadBodyStream> stream) {
    upload_stream_ = std::move(stream);
  }
  UploadBodyStream* upload_stream() const { return upload_stream_.get(); }
  // Load flags (load_timing.h), at any time; jobs read them when they start.
  void set_load_flags(int32_t flags) { load_flags_ = flags; }
  void AddLoadFlags(int32_t flags) { load_flags_ |= flags; }
  // Cookies go with the request (and its response's are kept) only while it stays at the origin
  // of `url`: once a redirect takes it to another origin, kLoadDoNotSendCookies holds for the rest
  // of the request, even back at the first origin. Before Start.
  void set_cookie_origin(const ParsedUrl& url);
  int32_t load_flags() const { return load_flags_; }
  // A priority of load_timing.h; values outside its range are brought to the nearest end.
  void set_priority(int32_t priority) {
    priority_ = priority < kPriorityThrottled ? kPriorityThrottled
                : priority > kPriorityHighest ? kPriorityHighest
                                              : priority;
  }
  int32_t priority() const { return priority_; }

  // The process-wide identifier of the request: 1, 2, ... in construction order.
  uint64_t identifier() const { return identifier_; }

  // The resource type of a frame's main document in a ResourceRecord.
  static constexpr int32_t kMainFrameResourceType = 0;

  // The site the request is made for (the page's, or the navigation initiator's); empty (the
  // default): the request belongs to no other site.
  void set_site_for_cookies(ParsedUrl site) { site_for_cookies_ = std::move(site); }
  const ParsedUrl& site_for_cookies() const { return site_for_cookies_; }

  void set_resource_record(ResourceRecord record) { resource_record_ = record; }
  const std::optional<ResourceRecord>& resource_record() const { return resource_record_; }

  // The certificate an https server showed when it failed the check (null: none known), set by
  // the job before it reports the certificate error.
  void set_peer_certificate(base::RefPtr<X509Certificate> certificate) {
    peer_certificate_ = std::move(certificate);
  }
  const base::RefPtr<X509Certificate>& peer_certificate() const { return peer_certificate_; }

  // How deep the request is nested in requests made to answer others: 0 for one made for its own
  // sake; a job that makes a request to answer this one gives it one more (and refuses past its
  // limit), so answers that forward to each other cannot nest without end.
  void set_nesting_depth(int depth) { nesting_depth_ = depth; }
  int nesting_depth() const { return nesting_depth_; }

  // Marks the request under `key` (an address its owner picks); marks are never removed.
  void SetMark(const void* key) { marks_.insert(key); }
  bool HasMark(const void* key) const { return marks_.count(key) != 0; }

  // Starts the request once.
  void Start();
  // Stops the request; no delegate call follows (the network delegate hears it completed).
  // Harmless when done.
  void Cancel();
  // After OnResponseStarted(0): see the header comment. `size` must be positive.
  int Read(char* buffer, int size);

  // Whether a redirect is held by the delegate (OnRedirectReceived), and its continuation.
  bool is_redirect_deferred() const { return deferred_redirect_.has_value(); }
  void FollowDeferredRedirect();

  // While the request waits for a login answer: restarts the transfer with Basic credentials for
  // the challenging origin, or fails the request with kNetAborted. Nothing otherwise.
  void SetAuth(const AuthCredentials& credentials);
  void CancelAuth();
  bool auth_pending() const { return auth_pending_; }

  // The current URL (the last of the chain) and every URL visited.
  const ParsedUrl& url() const { return url_chain_.back(); }
  const std::vector<ParsedUrl>& url_chain() const { return url_chain_; }
  const ParsedUrl& original_url() const { return url_chain_.front(); }
  RequestContext* context() const { return context_; }
  Status status() const { return status_; }
  int net_error() const { return net_error_; }
  const ResponseHeaders& response_headers() const { return response_headers_; }
  // The credentials the transfer answers an NTLM or Negotiate challenge with (none at first).
  const ConnectionAuth& connection_auth() const { return connection_auth_; }
  // The credentials the transfer gives its HTTP proxy (none until a proxy asked for them).
  const ProxyCredentials& proxy_credentials() const { return proxy_credentials_; }
  int redirect_count() const { return static_cast<int>(url_chain_.size()) - 1; }
  // The times of the current job, or of the last one once its headers came; false before Start.
  // request_start is that of the first URL, kept across redirects.
  bool GetLoadTimingRecord(LoadTimingRecord* timing) const;

  // For RequestJob: the current job's generation, and its notifications.
  uint64_t job_generation() const { return job_generation_; }
  void PostJobHeaders(uint64_t generation, ResponseHeaders headers);
  void PostJobStartError(uint64_t generation, int error);
  void PostJobReadComplete(uint64_t generation, int result);

 private:
  enum class HookStage { kNone, kBeforeRequest, kBeforeSendHeaders, kHeadersReceived };

  BaseNetworkDelegate* network_delegate() const;
  // The network delegate's hooks before a job starts, then the job.
  void BeginJob();
  void StartJob();
  // A completion for the hook about to run; it reaches OnHookResult through a task.
  base::Callback<void(int)> NewHookCompletion();
  static void PostHookResult(base::WeakLink<UrlRequest> request, uint64_t serial, int result);
  void OnHookResult(uint64_t serial, int result);
  // Waits for the hook's completion when it answered kNetIoPending, else goes on at once.
  void RunHookResult(HookStage stage, int result);
  void ContinueAfterHook(HookStage stage, int result);
  void AfterBeforeRequest(int result);
  void AfterBeforeSendHeaders(int result);
  void AfterHeadersReceived(int result);
  void HandleResponseHeaders(ResponseHeaders headers);
  // Follows a redirect to `next` (the limit checked, the delegates told); false when the
  // request failed or went away meanwhile.
  bool FollowRedirectTo(ParsedUrl next);
  void NotifyCompleted();
  // Tells the context's network log observers, when it has any.
  void LogNetworkEvent(const char* type, NetworkLogPhase phase, base::ValueDictionary params);
  void EndLoggedTransaction(int status_or_error);
  void OnJobHeaders(uint64_t generation, ResponseHeaders headers);
  void OnJobStartError(uint64_t generation, int error);
  void OnJobReadComplete(uint64_t generation, int result);
  // True when the headers ask for a redirect that was taken (or failed the request).
  bool MaybeFollowRedirect(const ResponseHeaders& headers);
  // True when the headers carry a challenge that went to a login handler (or that stored
  // credentials answered).
  bool MaybeAskForLogin(const ResponseHeaders& headers);
  // A 407 of the HTTP proxy the request went through, with a Basic or Digest challenge: a Basic
  // one is answered by the stored credentials of the proxy's origin and realm (once per request),
  // else asked about.
  bool MaybeAskForProxyLogin(const ResponseHeaders& headers);
  // Asks the delegate, then a login handler, about `challenge`; false when neither takes it.
  bool AskForLogin(base::RefPtr<AuthChallengeRecord> challenge);
  // Restarts the transfer giving the proxy these credentials.
  void RestartWithProxyAuth(const std::u16string& user, const std::u16string& secret);
  // Answers the challenge with the context's stored credentials for the origin and realm, once
  // per request; false when there are none (or they were tried already).
  bool AnswerFromCredentialCache(const std::string& realm);
  // Restarts the transfer with a Basic Authorization header for the request's origin.
  void RestartWithBasicAuth(const std::u16string& user, const std::u16string& secret);
  // Restarts the transfer with a Digest Authorization header answering digest_.
  void RestartWithDigestAuth(const std::u16string& user, const std::u16string& secret);
  // NTLM and Negotiate: a Negotiate challenge from a server of the allow-list restarts the
  // transfer with the process's ticket at once (true); an NTLM one is asked about like Basic
  // (connection_challenge_ set, false). Each is tried once per request.
  bool MaybeAnswerIntegratedLogin(const ResponseHeaders& headers);
  void RestartWithConnectionAuth(ConnectionAuth auth);
  // Tells the login registry when the request ends while it waits for an answer.
  void EndAuthWait();
  void Fail(int error);
  void DropJob();
  // Reads through the content decoder; the raw reads go to raw_.
  int ReadDecoded(char* buffer, int size);
  // Records what a read ended with (status and error) and passes it on.
  int NoteReadResult(int result);
  // The context's cookie store, unless there is none or the load flags keep cookies out.
  CookieStore* cookie_store() const;
  // Puts the cookie store's Cookie header for the current URL in place of the one it added before.
  void AddCookieHeader();

  uint64_t identifier_;
  // Whether a transaction event was started and not yet ended.
  bool transaction_logged_ = false;
  RequestContext* context_;
  Delegate* delegate_;
  std::vector<ParsedUrl> url_chain_;
  std::string method_ = "GET";
  std::vector<std::pair<std::string, std::string>> extra_headers_;
  std::shared_ptr<const UploadData> upload_;
  std::unique_ptr<UploadBodyStream> upload_stream_;
  std::optional<ParsedUrl> deferred_redirect_;
  int32_t load_flags_ = 0;
  int32_t priority_ = kDefaultPriority;
  int nesting_depth_ = 0;
  base::MonotonicTime request_start_;
  LoadTimingRecord last_timing_;
  Status status_ = Status::kIdle;
  int net_error_ = 0;
  ResponseHeaders response_headers_;
  std::unique_ptr<RequestJob> job_;
  uint64_t job_generation_ = 0;
  bool read_pending_ = false;
  std::optional<ResourceRecord> resource_record_;
  base::RefPtr<X509Certificate> peer_certificate_;
  ParsedUrl site_for_cookies_;
  // The network delegate's hold on the request.
  HookStage waiting_stage_ = HookStage::kNone;
  uint64_t hook_serial_ = 0;
  ParsedUrl hook_new_url_;
  std::vector<std::pair<std::string, std::string>> hook_headers_;
  ResponseHeaders received_headers_;
  std::shared_ptr<ResponseHeaders> override_headers_;
  bool response_started_ = false;
  bool completed_notified_ = false;
  std::unique_ptr<ContentDecoder> decoder_;
  std::unique_ptr<char[]> raw_;
  size_t raw_offset_ = 0;
  size_t raw_size_ = 0;
  uint64_t raw_total_ = 0;
  bool raw_ended_ = false;
  char* decoded_buffer_ = nullptr;
  int decoded_size_ = 0;
  std::set<const void*> marks_;
  bool auth_pending_ = false;
  // The Digest challenge the pending answer is for (none for Basic).
  std::optional<DigestChallenge> digest_;
  // The connection-based challenge the pending answer is for (kNone: none), and what the
  // transfer answers with; it goes with no other origin than auth_origin_.
  ConnectionAuthScheme connection_challenge_ = ConnectionAuthScheme::kNone;
  ConnectionAuth connection_auth_;
  // The pending answer comes from the delegate, not from a login handler.
  bool delegate_answers_auth_ = false;
  bool cached_credentials_tried_ = false;
  // The pending answer is for the proxy's challenge; what the transfer gives the proxy; whether
  // stored credentials of the proxy were tried.
  bool proxy_challenge_ = false;
  ProxyCredentials proxy_credentials_;
  bool proxy_credentials_tried_ = false;
  // The origin the Authorization header was given for; the header goes with no other.
  std::string auth_origin_;
  bool cookie_header_added_ = false;
  // The origin cookies are kept to (empty: any).
  std::string cookie_origin_;
  base::WeakLinkIssuerFor<UrlRequest> weak_links_{this};
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_URL_REQUEST_H_
