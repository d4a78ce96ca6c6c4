// DocumentFetch: the bytes of one URL, loaded on the network thread through a request context and
// handed back to the thread that asked for them.
//
//   base::RefPtr<DocumentFetch> fetch = DocumentFetch::Start(
//       getter, ParsedUrl("http://127.0.0.1:8080/"), options, record,
//       base::BindOnce(&Contents::OnFetched, weak_contents));
//   ...
//   fetch->SetTimeout(base::Duration::FromMilliseconds(30000));
//   fetch->Cancel();   // the callback never runs after this
//
// The request runs on the getter's network thread (thread 6 for the application's contexts) and
// follows redirects as UrlRequest does. The callback runs on the thread that called Start (it
// needs a current task runner), once, with the result: a network error (kNetOk when the response
// came; after a certificate error, the server's certificate) and, on success, the URL the request
// ended at, the status code, the MIME type and the body. A body over kMaxBytes fails the fetch with
// kNetFailed. Cancel belongs to the asking thread; it drops the request on the network thread. A
// fetch whose network thread is gone fails with kNetAborted. SetTimeout (asking thread) bounds how
// long the fetch may take: one that has not ended by then is dropped on the network thread as
// Cancel does and fails with kNetTimedOut.

#ifndef RUNTIME_BASE_PAGE_DOCUMENT_FETCH_H_
#define RUNTIME_BASE_PAGE_DOCUMENT_FETCH_H_

#include <stdint.h>

#include <atomic>
#include <memory>
#include <string>

#include "base/callback/callback.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/loader/request_context_getter.h"
#include "runtime_base/loader/url_request.h"
#include "runtime_base/page/page_navigator.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

struct DocumentFetchResult {
  int net_error = 0;
  ParsedUrl final_url;
  // Every URL the fetch went through, first to last, and the response's headers (empty before
  // a response came).
  std::vector<ParsedUrl> url_chain;
  ResponseHeaders headers;
  // The request's Referer and User-Agent fields as sent (the request context's agent when no
  // other was asked for); absent ones are left out.
  std::vector<std::pair<std::string, std::string>> request_headers;
  int status_code = 0;
  std::string mime_type;
  // The response's charset parameter; empty when it names none.
  std::string charset;
  std::string bytes;
  // After a certificate error: the certificate the server showed, when it could be read.
  base::RefPtr<X509Certificate> certificate;
};

class DocumentFetch final : public base::RefCountedObject, private UrlRequest::Delegate {
 public:
  static constexpr size_t kMaxBytes = size_t{256} << 20;
  using DoneCallback = base::Callback<void(DocumentFetchResult)>;

  static base::RefPtr<DocumentFetch> Start(base::RefPtr<RequestContextGetter> getter, ParsedUrl url,
                                           const LoadOptions& options,
                                           UrlRequest::ResourceRecord record, DoneCallback done);
  void Cancel();
  void SetTimeout(base::Duration timeout);

 private:
  DocumentFetch(base::RefPtr<RequestContextGetter> getter, DoneCallback done);
  ~DocumentFetch() override;
  // The last reference may go on any thread; the request is the network thread's, so the fetch is
  // destroyed there (at once when this is that thread, or when the network thread is gone).
  void OnLastRelease() const override;

  void StartOnNetworkThread(ParsedUrl url, LoadOptions options, UrlRequest::ResourceRecord record);
  void CancelOnNetworkThread();
  void OnRedirectReceived(UrlRequest* request, const UrlRequest::RedirectRecord& redirect,
                          bool* defer) override;
  void OnResponseStarted(UrlRequest* request, int net_error) override;
  void OnReadCompleted(UrlRequest* request, int result) override;
  void ReadMore();
  void Finish(int net_error);
  void Deliver(DocumentFetchResult result);
  void TimeOut();

  base::RefPtr<RequestContextGetter> getter_;
  base::RefPtr<base::TaskRunner> origin_runner_;
  DoneCallback done_;
  std::atomic<bool> cancelled_{false};
  // Network thread only.
  std::unique_ptr<UrlRequest> request_;
  DocumentFetchResult result_;
  ParsedUrl redirect_origin_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_DOCUMENT_FETCH_H_
