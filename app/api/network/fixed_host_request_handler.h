// The fixed-host request handlers: requests for "kiln-files" (the application's folder or
// archive) and "kiln-res" (the runtime's own resources) never reach the network; they are served
// by a FixedHostRequestJob from the handler's root, with the file named by the query's "src" key.
//
//   app::FixedHostRequestHandler* handler = app::FixedHostRequestHandler::Instance();
//   handler->SetServedRoot(u"/opt/notes");            // by the host's start-up step
//   runtime_base::RegisterRequestHandler(handler);
//   // a page loads http://kiln-files/?src=ui%2Fstyle.css -> /opt/notes/ui/style.css
//
// The host must equal the fixed text exactly (hosts are lower-cased by URL parsing, so any case
// of it matches; a longer host or a prefix does not). The path is the value of the last "src" key
// of the query ("&" between pairs, "=" inside them), percent-decoded with
// kUnescapeFilePathRules; no key gives an empty path. When the address has a fragment, even an
// empty one, '#' and the fragment follow the path. Files outside the root answer "not found"
// (app/api/network/fixed_host_request_job.h). Jobs do their file work on the request context's
// file runner; a context without one gets no job, and the request fails with kNetFileNotFound.
//
// Each handler is a process-wide object made on first use and destroyed by the exit callbacks (a
// later use makes a new one). The root may be set on any thread; jobs are made on the network
// thread.

#ifndef APP_API_NETWORK_FIXED_HOST_REQUEST_HANDLER_H_
#define APP_API_NETWORK_FIXED_HOST_REQUEST_HANDLER_H_

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "runtime_base/loader/request_handler.h"

namespace app {

inline constexpr char kFixedHost[] = "kiln-files";
static_assert(sizeof(kFixedHost) - 1 == 10);
inline constexpr char kNativeFixedHost[] = "kiln-res";
static_assert(sizeof(kNativeFixedHost) - 1 == 8);
inline constexpr char kFixedHostPathKey[] = "src";
static_assert(sizeof(kFixedHostPathKey) - 1 == 3);

// The shared behaviour of both handlers, for one host.
class FixedHostHandlerBase : public runtime_base::RequestHandler {
 public:
  explicit FixedHostHandlerBase(std::string_view host) : host_(host) {}

  const void* HandlerFor(const void* handler_value,
                         const runtime_base::ParsedUrl& url) const override;
  std::unique_ptr<runtime_base::RequestJob> CreateJob(runtime_base::UrlRequest* request,
                                                      const runtime_base::ParsedUrl& url) override;

  void SetServedRoot(std::u16string root);
  std::u16string served_root() const;

 private:
  bool HostMatches(const runtime_base::ParsedUrl& url) const;

  std::string host_;
  mutable std::mutex mutex_;
  std::u16string root_;
};

class FixedHostRequestHandler final : public FixedHostHandlerBase {
 public:
  static FixedHostRequestHandler* Instance();
  FixedHostRequestHandler() : FixedHostHandlerBase(kFixedHost) {}
};

class NativeFixedHostRequestHandler final : public FixedHostHandlerBase {
 public:
  static NativeFixedHostRequestHandler* Instance();
  NativeFixedHostRequestHandler() : FixedHostHandlerBase(kNativeFixedHost) {}
};

}  // namespace app

#endif  // APP_API_NETWORK_FIXED_HOST_REQUEST_HANDLER_H_
