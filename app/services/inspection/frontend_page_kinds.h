// FrontEndPagesFactory: the process-wide factory of the internal pages that serve the inspection
// front end. It is one of the delegates the application hands the base layer, which asks it,
// for each page about to load, whether the page is a front-end page and, when it is, for the
// page's controller.
//
//   app::FrontEndPagesFactory* pages = app::GetFrontEndPagesFactory();
//   pages->GetPageType("persist:main", ParsedUrl("kiln://frontend/inspector.html"));  // pages
//   pages->GetPageType("", ParsedUrl("https://example.test/"));                       // null
//
// A page is a front-end page when its address's host is kFrontEndHost, whatever its scheme.
// The factory is made on first use by whichever thread asks (a LazySingletonWord) and destroyed
// by the exit callbacks; it has no state, so any thread may ask it.
//
// A front-end page's controller serves the front end's files from the built-in resources
// (front_end_resources.h); the network stack reaches it through FrontEndRequestHandler
// (front_end_request_handler.h), so a front-end address never leaves the process.

#ifndef APP_SERVICES_INSPECTION_FRONTEND_PAGE_KINDS_H_
#define APP_SERVICES_INSPECTION_FRONTEND_PAGE_KINDS_H_

#include <memory>
#include <string>
#include <string_view>

#include "runtime_base/process/host_delegates.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// The host name of the front end's pages (8 characters).
inline constexpr char kFrontEndHost[] = "frontend";

// What sets up one front-end page: it answers the page's requests for the front end's files.
class FrontEndPageController {
 public:
  // `bytes` hold the built-in file at `path` (a URL path without its leading slash, resolved
  // first) and `mime_type` its type; false, with both empty, when there is no such file.
  bool ServeFile(std::string_view path, std::string* mime_type, std::string_view* bytes) const;
};

class FrontEndPagesFactory final : public runtime_base::HostDelegate {
 public:
  FrontEndPagesFactory() = default;
  ~FrontEndPagesFactory() override = default;
  FrontEndPagesFactory(const FrontEndPagesFactory&) = delete;
  FrontEndPagesFactory& operator=(const FrontEndPagesFactory&) = delete;

  // The page type of `address` in `partition`: this factory for a front-end page, else null
  // (no page UI of its own).
  const void* GetPageType(const std::string& partition,
                          const runtime_base::ParsedUrl& address) const;
  // The controller of a front-end page whose user interface is `page_ui` (not owned, may be
  // null), or null for another page.
  std::unique_ptr<FrontEndPageController> CreateController(void* page_ui,
                                                           const runtime_base::ParsedUrl& address);

  static bool IsFrontEndAddress(const runtime_base::ParsedUrl& address);
};

// The process-wide factory, made on first call.
FrontEndPagesFactory* GetFrontEndPagesFactory();

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_FRONTEND_PAGE_KINDS_H_
