// SimpleDataJob, a job that serves one block of bytes it is given all at once, and the data:
// scheme built on it.
//
//   class HelloJob : public runtime_base::SimpleDataJob {
//     int GetData(std::string* mime, std::string* charset, std::string* data) override {
//       *mime = "text/plain"; *data = "hello"; return 0;
//     }
//   };
//
// A SimpleDataJob asks GetData when it starts (a negative result fails the request with it) and
// answers 200 with a Content-Type from the MIME type and character set, then reads the bytes
// synchronously. Derived jobs may override StartSimpleData to call GetData later. Network thread.

#ifndef RUNTIME_BASE_LOADER_DATA_REQUEST_JOB_H_
#define RUNTIME_BASE_LOADER_DATA_REQUEST_JOB_H_

#include <memory>
#include <string>

#include "runtime_base/loader/request_job.h"

namespace runtime_base {

class SimpleDataJob : public RequestJob {
 public:
  explicit SimpleDataJob(UrlRequest* request) : RequestJob(request) {}

  void Start() override { StartSimpleData(); }
  int ReadRawData(char* buffer, int size) override;

 protected:
  // 0 with the three texts filled, or a negative network error.
  virtual int GetData(std::string* mime_type, std::string* charset, std::string* data) = 0;
  // The headers of the answer; the default is 200 with the Content-Type line.
  virtual ResponseHeaders MakeHeaders(const std::string& mime_type, const std::string& charset);
  // Asks GetData and notifies; derived jobs call it once their data is known.
  void StartSimpleData();

 private:
  std::string data_;
  size_t offset_ = 0;
};

class DataProtocolHandler : public ProtocolHandler {
 public:
  std::unique_ptr<RequestJob> CreateJob(UrlRequest* request) override;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_LOADER_DATA_REQUEST_JOB_H_
