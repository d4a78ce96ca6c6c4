#include "app/services/inspection/front_end_request_handler.h"

#include <string>
#include <string_view>
#include <utility>

#include "app/services/inspection/front_end_resources.h"
#include "app/services/inspection/frontend_page_kinds.h"
#include "base/memory/lazy_singleton_word.h"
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
    const runtime_base::ParsedUrl address(std::string("http://") + kFrontEndHost + "/");
    std::unique_ptr<FrontEndPageController> controller =
        GetFrontEndPagesFactory()->CreateController(nullptr, address);
    if (controller == nullptr) return runtime_base::kNetFileNotFound;
    int result = runtime_base::kNetFileNotFound;
    StartFrontEndDataRequest(path_, [&](bool has_data, std::string_view) {
      if (!has_data) return;
      std::string_view bytes;
      const std::string_view file =
          std::string_view(path_).substr(sizeof(kFrontEndRequestPrefix) - 1);
      if (!controller->ServeFile(file, mime_type, &bytes)) return;
      data->assign(bytes);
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
