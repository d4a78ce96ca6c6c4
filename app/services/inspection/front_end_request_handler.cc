#include "app/services/inspection/front_end_request_handler.h"

#include <string>
#include <string_view>
#include <utility>

#include "app/services/inspection/front_end_pages.h"
#include "app/services/inspection/front_end_resources.h"
#include "base/memory/lazy_instance.h"
#include "runtime_base/loader/data_request_job.h"
#include "runtime_base/loader/net_errors.h"

namespace app {
namespace {

constinit base::LazyInstance<FrontEndRequestHandler, base::LazyExit::kDestroyAtExit> g_handler;

// One front-end file, found when the job starts.
class FrontEndFileJob final : public runtime_base::SimpleDataJob {
 public:
  FrontEndFileJob(runtime_base::UrlRequest* request, std::string path)
      : SimpleDataJob(request), path_(std::move(path)) {}

 private:
  int GetData(std::string* mime_type, std::string* /*charset*/, std::string* data) override {
    // The front end's page controller registers its resource source, which serves the file.
    const runtime_base::ParsedUrl address(std::string("http://") + kFrontEndHost + "/");
    runtime_base::InternalResourceSources sources;
    runtime_base::InternalPageProfile profile;
    profile.resource_sources = &sources;
    std::unique_ptr<FrontEndPageController> controller =
        GetFrontEndPagesFactory()->CreateController(profile, nullptr, address);
    runtime_base::InternalResourceSource* source = sources.Find(kFrontEndHost);
    if (controller == nullptr || source == nullptr) return runtime_base::kNetFileNotFound;
    int result = runtime_base::kNetFileNotFound;
    source->StartDataRequest(path_, [&](std::string bytes) {
      if (bytes.empty()) return;
      *mime_type = source->MimeTypeForPath(path_);
      *data = std::move(bytes);
      result = 0;
    });
    return result;
  }

  const std::string path_;
};

}  // namespace

FrontEndRequestHandler* FrontEndRequestHandler::Instance() { return g_handler.Get(); }

const void* FrontEndRequestHandler::HandlerFor(const void* handler_value,
                                               const runtime_base::ParsedUrl& url) const {
  if (!url.is_valid() || !(url.SchemeIs("http") || url.SchemeIs("https"))) return kNotHandled;
  return FrontEndPagesFactory::IsFrontEndAddress(url) ? handler_value : kNotHandled;
}

std::unique_ptr<runtime_base::RequestJob> FrontEndRequestHandler::CreateJob(
    runtime_base::UrlRequest* request, const runtime_base::ParsedUrl& url) {
  std::string path = url.path();
  if (!path.empty() && path[0] == '/') path.erase(0, 1);
  return std::make_unique<FrontEndFileJob>(request, std::move(path));
}

}  // namespace app
