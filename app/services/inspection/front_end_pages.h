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
// A front-end page's controller (FrontEndPageController) keeps the page's user interface (its
// message router) and registers a FrontEndResourceSource with the page's internal resource
// sources, through which the front end's files are fetched from the built-in resources
// (front_end_resources.h), each with the type its extension names; the network stack reaches the
// same source through FrontEndRequestHandler (front_end_request_handler.h), so a front-end
// address never leaves the process.

#ifndef APP_SERVICES_INSPECTION_FRONT_END_PAGES_H_
#define APP_SERVICES_INSPECTION_FRONT_END_PAGES_H_

#include <memory>
#include <string>
#include <string_view>

#include "runtime_base/page/internal_page_contents.h"
#include "runtime_base/page/internal_resource_sources.h"
#include "runtime_base/page/page_message_router.h"
#include "runtime_base/process/host_delegates.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// The host name of the front end's pages (8 characters).
inline constexpr char kFrontEndHost[] = "frontend";

// The source of the front end's files (host kFrontEndHost): a request's path must start with the
// request prefix ("inspect/", letter case ignored) and the rest names the built-in file, resolved
// as a URL path first; a path without the prefix or without a built-in file gives no bytes.
class FrontEndResourceSource final : public runtime_base::InternalResourceSource {
 public:
  std::string SourceName() const override;
  void StartDataRequest(const std::string& path, DataCallback done) override;
  std::string MimeTypeForPath(const std::string& path) const override;
};

// What sets up one front-end page: it keeps the page's user interface (not owned, may be null)
// and registers a new FrontEndResourceSource with `sources` (not owned, may be null: then the
// page's files have no source), replacing an earlier one.
class FrontEndPageController final : public runtime_base::InternalPageController {
 public:
  FrontEndPageController(runtime_base::InternalResourceSources* sources,
                         runtime_base::PageMessageRouter* page_ui);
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
  // The controller of the front-end page at `address`, set up in the page's `profile` (its
  // resource sources) with its user interface `page_ui` (not owned, may be null); null for
  // another page.
  std::unique_ptr<FrontEndPageController> CreateController(
      const runtime_base::InternalPageProfile& profile, runtime_base::PageMessageRouter* page_ui,
      const runtime_base::ParsedUrl& address);

  static bool IsFrontEndAddress(const runtime_base::ParsedUrl& address);
};

// The process-wide factory, made on first call.
FrontEndPagesFactory* GetFrontEndPagesFactory();

}  // namespace app

#endif  // APP_SERVICES_INSPECTION_FRONT_END_PAGES_H_
