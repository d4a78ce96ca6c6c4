// NativeNetworkRequest: the network-thread half of a request a script makes. It owns one
// UrlRequest of the partition's request context, feeds it the body the script writes (whole at
// the last write, or streamed chunk by chunk), holds or refuses redirects as the script's policy
// says, hands authentication challenges to the script, reads the response in 4096-byte steps and
// reports each step to its Client on the main thread.
//
//   base::RefPtr<app::NativeNetworkRequest> request = app::NativeNetworkRequest::Create(
//       session->request_context_getter(), "POST", "http://127.0.0.1:8080/", "proceed", client);
//   request->Write(chunk, /*is_last=*/true);          // the request starts with the last write
//   ...                                               // client->OnResponseStarted,
//   OnResponseData... request->Terminate();                             // no report reaches the
//   client afterwards
//
// The main thread (host thread 0) creates the object, calls the posting operations and receives
// every report; the network thread (host thread 6) owns the UrlRequest, the upload state and the
// read buffer. Every call across is a posted task holding a counted reference, so the object
// lives until the last task and the creator's reference are gone. The client pointer is written
// and read on the main thread only, so clearing it (Terminate) stops every later report. A
// session that shuts down while the request runs cancels it and reports a request error.

#ifndef APP_API_NETWORK_NATIVE_NETWORK_REQUEST_H_
#define APP_API_NETWORK_NATIVE_NETWORK_REQUEST_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/loader/blob_store.h"
#include "runtime_base/loader/chunked_upload_stream.h"
#include "runtime_base/loader/login_handler.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/response_headers.h"
#include "runtime_base/loader/upload_data.h"
#include "runtime_base/loader/url_request.h"

namespace app {

// The response head as the script side reads it; counted, shared between the threads.
class NetworkResponseHead final : public base::RefCountedObject {
 public:
  explicit NetworkResponseHead(runtime_base::ResponseHeaders headers)
      : headers_(std::move(headers)) {}
  const runtime_base::ResponseHeaders& headers() const { return headers_; }
  // The protocol version of the status line: major in the upper, minor in the lower 16 bits
  // (0 when the line names none).
  uint32_t version_word() const;

 private:
  ~NetworkResponseHead() override = default;
  runtime_base::ResponseHeaders headers_;
};

// The mark every script request carries: the application's own scheme handlers never answer it.
const void* NativeNetworkRequestNoInterceptionMark();

class NativeNetworkRequest final : public base::RefCountedObject,
                                   public runtime_base::UrlRequest::Delegate,
                                   public runtime_base::LazyRequestContextGetter::ShutdownObserver {
 public:
  // The three redirect policies; any other text (the empty one included) follows redirects.
  static constexpr char kFollowPolicy[] = "proceed";
  static constexpr char kErrorPolicy[] = "fail";
  static constexpr char kManualPolicy[] = "hold";
  static constexpr char kShutDownMessage[] = "The request's partition has shut down.";
  static constexpr char kNoRequestMessage[] = "The network stack makes no request.";
  static constexpr char kDataLostMessage[] = "The response data could not reach the script.";
  static constexpr char kRedirectRefusedMessage[] =
      "The request was redirected, its redirect policy refuses that.";
  static constexpr int kReadSize = 4096;
  // The load flag that keeps cookies out of the request.
  static constexpr int32_t kNoCookiesFlag = 0x200;

  // What the main thread hears; every call runs there.
  class Client {
   public:
    virtual void OnRedirectReceived(int32_t status_code, const std::string& new_method,
                                    const std::string& new_url,
                                    const base::RefPtr<NetworkResponseHead>& head) = 0;
    virtual void OnAuthenticationRequired(
        const base::RefPtr<runtime_base::AuthChallengeRecord>& challenge) = 0;
    virtual void OnResponseStarted(const base::RefPtr<NetworkResponseHead>& head) = 0;
    virtual void OnResponseData(const base::RefPtr<runtime_base::ByteBlock>& data) = 0;
    virtual void OnResponseCompleted() = 0;
    // `is_request_error`: the request failed as a whole (before or instead of a response);
    // otherwise the response failed while it was read.
    virtual void OnRequestError(const std::string& text, bool is_request_error) = 0;

   protected:
    ~Client() = default;
  };

  // Main thread. Null (nothing posted) without a getter, with an empty URL or without a client,
  // or when the network thread takes no task.
  static base::RefPtr<NativeNetworkRequest> Create(
      base::RefPtr<runtime_base::LazyRequestContextGetter> getter, const std::string& method,
      const std::string& url, const std::string& redirect_policy, Client* client);

  // Main thread: no report reaches the client after this; the UrlRequest goes on the network
  // thread.
  void Terminate();
  // Main thread: a piece of the body (null: none) and whether it is the last. False when the
  // task could not be posted.
  bool Write(base::RefPtr<runtime_base::ByteBlock> chunk, bool is_last);
  void Cancel();
  bool SetExtraHeader(const std::string& name, const std::string& value);
  // Both non-empty: the transfer restarts with them; otherwise the challenge is refused.
  void AnswerAuthentication(const std::u16string& user, const std::u16string& password);
  void PostFollowRedirect();
  void PostRemoveExtraHeader(const std::string& name);
  void PostAddLoadFlags(int32_t flags);
  // Main thread, before the first write: stream the body chunk by chunk.
  void set_chunked_upload(bool chunked) { chunked_upload_ = chunked; }

 private:
  NativeNetworkRequest(Client* client);
  ~NativeNetworkRequest() override;

  // Network thread.
  void Initialize(base::RefPtr<runtime_base::LazyRequestContextGetter> getter,
                  const std::string& method, const std::string& url,
                  const std::string& redirect_policy);
  void WriteChunk(const base::RefPtr<runtime_base::ByteBlock>& chunk, bool is_last);
  void CancelOnNetworkThread();
  void ApplyExtraHeader(const std::string& name, const std::string& value);
  void SetCredentials(const std::u16string& user, const std::u16string& password);
  void CancelAuthentication();
  void FollowRedirect();
  void RemoveExtraHeader(const std::string& name);
  void AddLoadFlags(int32_t flags);
  void ReadResponse();
  bool CopyAndPostBuffer(int count);
  void CancelWithError(const std::string& text, bool is_request_error);
  void ReleaseNetworkRequest();
  // Posts `report` (run on the main thread while the client is set) with a reference.
  bool PostReport(base::Callback<void(Client*)> report);

  // runtime_base::UrlRequest::Delegate:
  void OnRedirectReceived(runtime_base::UrlRequest* request,
                          const runtime_base::UrlRequest::RedirectRecord& redirect,
                          bool* defer) override;
  bool OnAuthRequired(runtime_base::UrlRequest* request,
                      const base::RefPtr<runtime_base::AuthChallengeRecord>& challenge) override;
  void OnResponseStarted(runtime_base::UrlRequest* request, int net_error) override;
  void OnReadCompleted(runtime_base::UrlRequest* request, int bytes_read) override;
  // ShutdownObserver:
  void OnContextShuttingDown() override;

  Client* client_;  // main thread only
  std::unique_ptr<runtime_base::UrlRequest> network_request_;
  base::RefPtr<runtime_base::LazyRequestContextGetter> getter_;
  bool chunked_upload_ = false;
  std::string redirect_policy_;
  std::unique_ptr<runtime_base::ChunkedUploadStream::Writer> chunk_writer_;
  std::shared_ptr<runtime_base::UploadData> pending_upload_;
  std::unique_ptr<char[]> read_buffer_;
};

}  // namespace app

#endif  // APP_API_NETWORK_NATIVE_NETWORK_REQUEST_H_
