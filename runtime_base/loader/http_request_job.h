// The http and https jobs: HttpTransferDriver runs every transfer of a RequestContext as one
// libcurl multi handle on the network thread, watching its sockets through the thread's
// DescriptorWatchPump; HttpRequestJob is one transfer.
//
//   context.SetProtocolHandler("http", std::make_unique<HttpProtocolHandler>());   // the default
//
// The transport is kept to bytes on the wire: it never follows redirects, keeps no cookies and
// does not authenticate (UrlRequest does what is wanted of those). The response header block is
// read by ResponseHeaders, so a malformed block fails the request with kNetInvalidResponse.
// Requests say they accept gzip and deflate unless they name codings themselves; the body is
// decoded by the request. Received body bytes wait in the job until read; past kMaxBufferedBytes
// the transfer pauses until reads drain it. Network thread only.

#ifndef RUNTIME_BASE_LOADER_HTTP_REQUEST_JOB_H_
#define RUNTIME_BASE_LOADER_HTTP_REQUEST_JOB_H_

#include <stdint.h>

#include <memory>
#include <set>
#include <string>

#include "base/memory/weak_link.h"
#include "base/time/time_values.h"
#include "runtime_base/loader/request_job.h"
#include "runtime_base/threads/descriptor_watch_pump.h"

namespace runtime_base {

class HttpRequestJob;

class HttpTransferDriver final : public DescriptorWatcher {
 public:
  HttpTransferDriver();
  HttpTransferDriver(const HttpTransferDriver&) = delete;
  HttpTransferDriver& operator=(const HttpTransferDriver&) = delete;
  ~HttpTransferDriver() override;

  // Adds or removes a job's transfer (`easy` is its libcurl easy handle).
  bool AddTransfer(HttpRequestJob* job, void* easy);
  void RemoveTransfer(HttpRequestJob* job, void* easy);

  void OnDescriptorReady(int descriptor, uint32_t events) override;

 private:
  static int OnSocket(void* easy, int socket, int what, void* driver, void* socket_data);
  static int OnTimer(void* multi, long timeout_ms, void* driver);
  void RunTimer(uint64_t generation);
  void Act(int socket, int mask);
  void CollectDone();

  void* multi_;
  std::set<HttpRequestJob*> jobs_;
  std::set<int> watched_;
  uint64_t timer_generation_ = 0;
  base::WeakLinkIssuerFor<HttpTransferDriver> weak_links_{this};
};

class HttpRequestJob final : public RequestJob {
 public:
  static constexpr size_t kMaxBufferedBytes = 1 << 20;

  explicit HttpRequestJob(UrlRequest* request);
  ~HttpRequestJob() override;

  void Start() override;
  void Kill() override;
  int ReadRawData(char* buffer, int size) override;
  void GetLoadTimingInfo(LoadTimingInfo* timing) const override;
  // The coding of the Content-Encoding header; none for a response that has no body.
  ContentCoding GetContentCoding(const ResponseHeaders& headers) const override;

  // For the driver: the transfer ended with a libcurl result code.
  void OnTransferDone(int curl_code);

 private:
  static size_t OnHeaderData(char* data, size_t size, size_t count, void* job);
  static size_t OnBodyData(char* data, size_t size, size_t count, void* job);
  static size_t OnUploadData(char* data, size_t size, size_t count, void* job);
  void Release();
  int CopyOut(char* buffer, int size);
  void CompletePendingRead();
  void NoteHeadersTime();

  void* easy_ = nullptr;
  void* header_list_ = nullptr;
  std::unique_ptr<class UploadReader> upload_;
  std::string header_text_;
  bool headers_done_ = false;
  std::string body_;
  size_t body_offset_ = 0;
  bool paused_ = false;
  bool done_ = false;
  int error_ = 0;
  char* pending_buffer_ = nullptr;
  int pending_size_ = 0;
  uint64_t upload_total_ = 0;
  uint64_t upload_sent_ = 0;
  base::MonotonicTime started_at_;
  LoadTimingInfo timing_;
};

class HttpProtocolHandler : public ProtocolHandler {
 public:
  std::unique_ptr<RequestJob> CreateJob(UrlRequest* request) override;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_HTTP_REQUEST_JOB_H_
