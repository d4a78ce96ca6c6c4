/*
 * Decides what a page may do and opens links in other programs. An outside request is posted to
 * the main thread, where the page's weak link is resolved and its record asked for permission. The
 * status comes back as a bool, and a grant leads to the allow-list check and then the shell. The
 * installed handler is state shared by all pages.
 */
#include "app/host/page_permissions.h"

#include <memory>
#include <utility>

#include "app/host/shell_integration.h"
#include "app/host/shell_operations.h"
#include "base/callback/bind.h"
#include "base/process/logging.h"
#include "base/text/utf_conversion.h"
#include "runtime_base/threads/host_threads.h"

namespace app {

namespace {

// The key of the page's record: the address is what counts.
constexpr char kPageHostRecordKey = 0;

// Made on first use and never deleted, so no destructor runs at exit while something could still
// ask.
PermissionHandler& Handler() {
  static PermissionHandler* handler = new PermissionHandler;
  return *handler;
}

void OpenIfGranted(runtime_base::ParsedUrl url, bool granted) {
  if (!granted) return;
  OpenOutsideLink(url);
}

// The callback owns the parsed URL and holds no pointer to the record, so the handler may answer
// long after this returns.
void HandleOutsideRequest(std::string url, base::WeakLink<PageHostRecord> page) {
  PageHostRecord* record = page.get();
  if (record == nullptr) return;  // the page went: nothing is asked or opened
  runtime_base::ParsedUrl parsed(url);
  PermissionRequest request{kPermissionOpenOutside, record->origin(), url};
  RequestPagePermission(record, std::move(request),
                        base::BindOnce(&OpenIfGranted, std::move(parsed)));
}

}  // namespace

void SetPagePermissionHandler(PermissionHandler handler) { Handler() = std::move(handler); }

void PageHostRecord::RequestPermission(const PermissionRequest& request,
                                       base::Callback<void(int32_t)> answer) {
  // Calling an empty std::function throws, so the case without a handler is answered here, at once
  // and with the granting status.
  if (!Handler()) return answer.RunOnce(0);
  Handler()(request, std::move(answer));
}

void AttachPageHostRecord(runtime_base::HostedPage* page, std::unique_ptr<PageHostRecord> record) {
  page->SetUserData(&kPageHostRecordKey, std::move(record));
}

PageHostRecord* FindPageHostRecord(runtime_base::HostedPage* page) {
  if (page == nullptr) return nullptr;
  // The cast is unchecked. It holds because the key is private to this file and
  // AttachPageHostRecord stores nothing but a PageHostRecord under it.
  return static_cast<PageHostRecord*>(page->GetUserData(&kPageHostRecordKey));
}

// With a null record the callback is dropped without running, so a caller must not count on an
// answer.
void RequestPagePermission(PageHostRecord* record, PermissionRequest request,
                           base::Callback<void(bool)> callback) {
  if (record == nullptr) return;
  // The adapter: status 0 grants, anything else refuses.
  auto adapter = base::BindOnce(
      [](base::Callback<void(bool)> callback, int32_t status) { callback.RunOnce(status == 0); },
      std::move(callback));
  record->RequestPermission(request, std::move(adapter));
}

bool IsOutsideLinkAllowed(const runtime_base::ParsedUrl& url, std::string* why) {
  if (!url.is_valid()) {
    *why = "the address does not parse";
    return false;
  }
  const std::string& scheme = url.scheme();
  if (scheme == "http" || scheme == "https" || scheme == "mailto" ||
      IsSchemeHandledByThisApplication(scheme)) {
    return true;
  }
  *why = "the scheme " + scheme + " may not be opened outside the application";
  return false;
}

// The allow-list is checked here, after the permission decision, so a grant alone cannot start
// anything: a granted "javascript:" link still ends in the error line.
bool OpenOutsideLink(const runtime_base::ParsedUrl& url) {
  std::string why;
  if (!IsOutsideLinkAllowed(url, &why)) {
    KILN_LOG(base::kLogError) << "an outside link was refused: " << why;
    return false;
  }
  if (!OpenAddressWithShell(base::ConvertUtf8ToWide(url.text()))) {
    KILN_LOG(base::kLogError) << "an outside link could not be opened";
    return false;
  }
  return true;
}

// True means only that the task was posted; a refusal or a failed start is not reported to the
// caller. The weak link is resolved in the task, not here, since the page may go in between.
bool OnOutsideSchemeRequest(const std::string& url, base::WeakLink<PageHostRecord> page) {
  runtime_base::PostTaskToThread(runtime_base::kHostThreadMain, KILN_FROM_HERE,
                                 base::BindOnce(&HandleOutsideRequest, url, std::move(page)));
  return true;
}

}  // namespace app
