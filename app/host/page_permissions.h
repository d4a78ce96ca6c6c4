// Page permissions and outside links: the decision a page's request for a permission gets, and the
// flow that opens a link of a scheme the pages do not load themselves in another program.
//
//   app::SetPagePermissionHandler([](const app::PermissionRequest& request,
//                                    base::Callback<void(int32_t)> answer) {
//     answer.RunOnce(request.kind == app::kPermissionOpenOutside ? 0 : 1);   // 0 grants
//   });
//   app::OnOutsideSchemeRequest("mailto:a@b.test", record.GetWeakLink());   // any thread
//
// Without a handler every request is granted: the pages are the application's own. A handler's
// status other than 0 is a refusal. Outside links still pass the allow-list whatever the decision:
// only a URL that parses and whose scheme is http, https, mailto or one this application handles
// is opened, as the single argument of the desktop's opener (app/host/shell_operations.h);
// anything else is refused with an error line and nothing starts. A request whose page is gone by
// the time it is handled opens nothing and asks nothing. Main thread, except
// OnOutsideSchemeRequest, which may be called on any thread and posts to the main thread.

#ifndef APP_HOST_PAGE_PERMISSIONS_H_
#define APP_HOST_PAGE_PERMISSIONS_H_

#include <stdint.h>

#include <functional>
#include <memory>
#include <string>

#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "runtime_base/page/hosted_page.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

// A page's process asks to show desktop alerts.
inline constexpr int32_t kPermissionDesktopAlert = 3;
inline constexpr int32_t kPermissionMediaAccess = 8;
inline constexpr int32_t kPermissionPageFeature = 13;
inline constexpr int32_t kPermissionOpenOutside = 15;

struct PermissionRequest {
  int32_t kind = 0;
  // The origin of the page that asks ("https://a.test"), or "null".
  std::string origin;
  // For kPermissionOpenOutside: the URL to open.
  std::string url;
};

using PermissionHandler =
    std::function<void(const PermissionRequest& request, base::Callback<void(int32_t)> answer)>;

// Installs the application's handler (null removes it). Main thread.
void SetPagePermissionHandler(PermissionHandler handler);

// What the host keeps for one page (as the page's record, AttachPageHostRecord): the origin it
// asks about, where its permission requests are decided, and its page feature switch.
class PageHostRecord : public runtime_base::UserDataRecord {
 public:
  explicit PageHostRecord(std::string origin) : origin_(std::move(origin)) {}
  ~PageHostRecord() override = default;

  // The origin of the page now; by default the one given at construction.
  virtual std::string origin() const { return origin_; }
  // Decides `request`: `answer` gets its status (0 grants), now or later, on this thread. By
  // default the application's handler (SetPagePermissionHandler) decides; without one it is
  // granted.
  virtual void RequestPermission(const PermissionRequest& request,
                                 base::Callback<void(int32_t)> answer);
  // Kind 13's decision reaches the page here.
  virtual void SetPageFeatureAllowed(bool allowed) { page_feature_allowed_ = allowed; }
  bool page_feature_allowed() const { return page_feature_allowed_; }

  base::WeakLink<PageHostRecord> GetWeakLink() { return weak_links_.GetWeakLink(); }

 private:
  std::string origin_;
  bool page_feature_allowed_ = false;
  base::WeakLinkIssuerFor<PageHostRecord> weak_links_{this};
};

// Attaches `record` to `page` (replacing, and deleting, one attached before; null removes it).
void AttachPageHostRecord(runtime_base::HostedPage* page, std::unique_ptr<PageHostRecord> record);
// The record attached to `page`, or null (also for a null page).
PageHostRecord* FindPageHostRecord(runtime_base::HostedPage* page);

// Asks for a decision on `request` for the page of `record` (PageHostRecord::RequestPermission);
// `callback` hears true exactly when the status is 0. Nothing happens for a null record.
void RequestPagePermission(PageHostRecord* record, PermissionRequest request,
                           base::Callback<void(bool)> callback);

// Whether `url` may be opened in another program; false with `*why` set otherwise.
bool IsOutsideLinkAllowed(const runtime_base::ParsedUrl& url, std::string* why);
// Opens an allowed URL through the desktop's opener; false (logged) when refused or not started.
bool OpenOutsideLink(const runtime_base::ParsedUrl& url);

// A page asks to open `url` outside: posted to the main thread, where the page's record (if it
// still exists) is asked for permission kind 15 and a granted, allowed URL is opened. True.
bool OnOutsideSchemeRequest(const std::string& url, base::WeakLink<PageHostRecord> page);

}  // namespace app

#endif  // APP_HOST_PAGE_PERMISSIONS_H_
