// RequestJob: the worker behind one UrlRequest for one URL (a redirect gets a new job), and
// ProtocolHandler, which makes the jobs of a scheme.
//
//   class HelloJob : public runtime_base::RequestJob {
//     void Start() override { NotifyHeadersComplete(ResponseHeaders::FromStatus(200)); }
//     int ReadRawData(char* buffer, int size) override { ...copy, or 0 at the end... }
//   };
//
// A job lives on the network thread and belongs to its request. Start is called once; the job
// answers with exactly one of NotifyHeadersComplete or NotifyStartError, later or at once. After
// the headers the request calls ReadRawData: a count, 0 at the end, kNetIoPending (then exactly
// one NotifyReadComplete follows) or a negative error. Notifications reach the request through
// posted tasks, so a job may call them from inside Start or ReadRawData. Kill stops a job early;
// no notification from it is delivered afterwards.

#ifndef RUNTIME_BASE_LOADER_REQUEST_JOB_H_
#define RUNTIME_BASE_LOADER_REQUEST_JOB_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/memory/weak_link.h"
#include "runtime_base/loader/content_decoder.h"
#include "runtime_base/loader/load_timing.h"
#include "runtime_base/loader/response_headers.h"

namespace runtime_base {

class UrlRequest;

class RequestJob {
 public:
  explicit RequestJob(UrlRequest* request);
  RequestJob(const RequestJob&) = delete;
  RequestJob& operator=(const RequestJob&) = delete;
  virtual ~RequestJob();

  virtual void Start() = 0;
  // Stops the job: pending work is dropped and no notification is delivered afterwards.
  virtual void Kill();
  // See the header comment. `size` is positive.
  virtual int ReadRawData(char* buffer, int size) = 0;
  // The coding the body read through ReadRawData is in, asked once the headers are in; the
  // request decodes it before its reader sees it. The default is none (the bytes as they are).
  virtual ContentCoding GetContentCoding(const ResponseHeaders& /*headers*/) const {
    return ContentCoding::kNone;
  }
  // Fills the send and receive times the job knows (request_start is the request's own); the
  // default knows none.
  virtual void GetLoadTimingRecord(LoadTimingRecord* /*timing*/) const {}
  // The HTTP proxy the job's request went through (HttpExchange::GetHttpProxy); the default
  // is none.
  virtual bool GetHttpProxy(std::string* /*host*/, int* /*port*/) const { return false; }

  bool killed() const { return killed_; }
  UrlRequest* request() const { return request_; }

 protected:
  void NotifyHeadersComplete(ResponseHeaders headers);
  void NotifyStartError(int error);
  void NotifyReadComplete(int result);

 private:
  UrlRequest* request_;
  bool killed_ = false;
  uint64_t generation_;
};

class ProtocolHandler {
 public:
  virtual ~ProtocolHandler() = default;
  // A job for `request` (its current URL has this handler's scheme), or null to fail the request
  // with kNetUnknownUrlScheme. Called on the network thread.
  virtual std::unique_ptr<RequestJob> CreateJob(UrlRequest* request) = 0;
};

// A factory a context asks before its built-in handlers, for schemes registered at run time.
class JobFactory {
 public:
  virtual ~JobFactory() = default;
  // A job for `request`, or null to leave it to the context's protocol handlers.
  virtual std::unique_ptr<RequestJob> CreateJobForRequest(const std::string& scheme,
                                                          UrlRequest* request) = 0;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_REQUEST_JOB_H_
