// HttpRequestJob: the job of an http or https request. It describes the request (its URL,
// method, headers and body as an upload stream), asks the context's transaction factory for a
// transaction and runs the request through it (http_exchange.h), and HttpProtocolHandler makes
// the jobs.
//
//   context.SetProtocolHandler("http", std::make_unique<HttpProtocolHandler>());   // the default
//
// A request that names no client id gets the context's emulation client (when it has one and a
// client-id header is registered), so layers that wrap the transactions know whose it is; the
// transport never sends that header. A certificate a server showed when it failed the check
// becomes the request's peer certificate. Network thread only.

#ifndef RUNTIME_BASE_LOADER_HTTP_REQUEST_JOB_H_
#define RUNTIME_BASE_LOADER_HTTP_REQUEST_JOB_H_

#include <memory>

#include "base/memory/weak_link.h"
#include "runtime_base/loader/http_exchange.h"
#include "runtime_base/loader/request_job.h"

namespace runtime_base {

class UploadBodyStream;

class HttpRequestJob final : public RequestJob {
 public:
  explicit HttpRequestJob(UrlRequest* request);
  ~HttpRequestJob() override;

  void Start() override;
  void Kill() override;
  int ReadRawData(char* buffer, int size) override;
  void GetLoadTimingRecord(LoadTimingRecord* timing) const override;
  bool GetHttpProxy(std::string* host, int* port) const override;
  // The coding of the Content-Encoding header; none for a response that has no body.
  ContentCoding GetContentCoding(const ResponseHeaders& headers) const override;

 private:
  void OnStarted(int result);
  void OnRead(int result);

  HttpRequestRecord info_;
  std::unique_ptr<UploadBodyStream> upload_;
  std::unique_ptr<HttpExchange> transaction_;
  base::WeakLinkIssuerFor<HttpRequestJob> weak_links_{this};
};

class HttpProtocolHandler : public ProtocolHandler {
 public:
  std::unique_ptr<RequestJob> CreateJob(UrlRequest* request) override;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_HTTP_REQUEST_JOB_H_
