#include "runtime_base/loader/about_protocol_handler.h"

#include <string>

#include "runtime_base/loader/data_request_job.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/loader/url_request.h"

namespace runtime_base {
namespace {

class AboutJob : public SimpleDataJob {
 public:
  using SimpleDataJob::SimpleDataJob;

 protected:
  int GetData(std::string* mime_type, std::string* charset, std::string* data) override {
    if (request()->url().path() != "blank") return kNetInvalidUrl;
    *mime_type = "text/html";
    *charset = "utf-8";
    data->clear();
    return kNetOk;
  }
};

}  // namespace

std::unique_ptr<RequestJob> AboutProtocolHandler::CreateJob(UrlRequest* request) {
  return std::make_unique<AboutJob>(request);
}

}  // namespace runtime_base
