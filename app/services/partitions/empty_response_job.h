// EmptyResponseJob: the request job that answers every request of a plain built-in scheme: its
// response starts (status 200, a fixed HTML type) and carries no body.
//
//   return std::make_unique<app::EmptyResponseJob>(request);   // from a scheme handler
//
// The start is reported from a task posted to the current thread's runner, never from inside
// Start; a job killed or destroyed before that task runs reports nothing. Network thread only.

#ifndef APP_SERVICES_PARTITIONS_EMPTY_RESPONSE_JOB_H_
#define APP_SERVICES_PARTITIONS_EMPTY_RESPONSE_JOB_H_

#include "base/memory/weak_link.h"
#include "runtime_base/loader/request_job.h"

namespace app {

class EmptyResponseJob : public runtime_base::RequestJob {
 public:
  // The MIME type of every response.
  static constexpr char kMimeType[] = "text/html";

  explicit EmptyResponseJob(runtime_base::UrlRequest* request);
  ~EmptyResponseJob() override;

  void Start() override;
  void Kill() override;
  // No body: the end at once.
  int ReadRawData(char* buffer, int size) override { return 0; }
  bool GetMimeType(std::string* out) const;

 private:
  void ReportStarted();

  base::WeakLinkIssuerFor<EmptyResponseJob> weak_links_{this};
};

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_EMPTY_RESPONSE_JOB_H_
