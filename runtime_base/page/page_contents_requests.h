// PageContentsRequests: what a hosted page asks of the one who shows it, and the page's reports
// that its owner answers: a message it logs, requests to open a URL or a new window, contents it
// made or added, hints, close and full-screen requests, the window's rectangle and the script
// dialogs its scripts ask for, key records before and after the page saw
// them, two notices for its window, a record it wants shown, a history move, two permission
// questions, the results of a text query and what an off-screen window says about itself.
//
//   runtime_base::PageContentsRequests& requests = runtime_base::RequestsOf(contents);
//   if (requests.PreHandleKeyboardEvent(contents, key) == runtime_base::kKeyNotConsumed) ...
//   requests.OnTextQueryResult(contents, 7, 3, {0, 0, 10, 10}, 1, /*final=*/true);
//
// The page's delegate (PageContentsDelegate::GetRequests) names the object that answers; without
// one, RequestsOf gives a process-wide object whose answers are the neutral defaults below, so the
// page's code may always call it. Callbacks handed over run at most once, on the main thread,
// and are dropped unrun by an answerer that does not take them. Main thread only; nothing here
// is owned by the page.

#ifndef RUNTIME_BASE_PAGE_PAGE_CONTENTS_REQUESTS_H_
#define RUNTIME_BASE_PAGE_PAGE_CONTENTS_REQUESTS_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

#include "base/callback/callback.h"
#include "base/values/value.h"
#include "base/values/value_list.h"
#include "runtime_base/ipc/message_codecs.h"
#include "runtime_base/page/screen_info.h"
#include "runtime_base/ui/input_event_records.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class HostedPageContents;

// Where a page wants a URL or new contents to go.
enum PageOpenDisposition : int32_t {
  kOpenInCurrentPage = 1,
  kOpenInNewActivePage = 3,
  kOpenInNewBackgroundPage = 4,
  kOpenInPopup = 5,
  kOpenInNewWindow = 6,
  kOpenToFile = 7,
};

// PreHandleKeyboardEvent's answers.
inline constexpr int32_t kKeyConsumed = 0;
inline constexpr int32_t kKeyNotConsumed = 2;

// The page asks to go to a URL.
struct OpenUrlRequest {
  ParsedUrl url;
  int32_t disposition = kOpenInCurrentPage;
  ParsedUrl referrer;
};

// A record the page wants its owner to show, and the optional part of it that goes back into the
// page once the owner was told (applied through `apply_part`, which the page gives).
struct PageRecordRequest {
  base::ValueList record;
  std::unique_ptr<base::Value> part;
  base::Callback<void(const base::Value&)> apply_part;
};

class PageContentsRequests {
 public:
  // A message the page logged: (level, text, line, source, stack text or null). True when the
  // owner took it.
  virtual bool OnPageMessageReport(HostedPageContents* source, int32_t level,
                                   const std::u16string& text, int32_t line,
                                   const std::u16string& source_name, const std::u16string* stack) {
    return false;
  }
  // The page asks for a new window at `url` named `name`, with its feature texts and the entries
  // its request carries (null for none).
  virtual void OnNewWindowRequest(HostedPageContents* source, const ParsedUrl& url,
                                  const std::string& name, int32_t disposition,
                                  const std::vector<std::string>& features,
                                  const base::ValueList* entries) {}
  // The page asks to go to a URL. The contents that goes there, or null when nothing does.
  virtual HostedPageContents* OnOpenUrlRequest(HostedPageContents* source,
                                               const OpenUrlRequest& request) {
    return nullptr;
  }
  // The page made new contents for a frame `frame_name` that is to show `target_url`; the owner
  // takes them (destroying them when it does not keep them).
  virtual void OnContentsCreated(HostedPageContents* source,
                                 std::unique_ptr<HostedPageContents> created,
                                 const std::string& frame_name, const std::string& target_url) {}
  // Contents the page made earlier are to be shown with `disposition` at `area`.
  virtual void OnContentsAdded(HostedPageContents* source, HostedPageContents* added,
                               int32_t disposition, const HostRect& area, bool user_gesture) {}
  // Whether the page's input passes through its window; `*out` gets the answer too.
  virtual bool ShouldPassThrough(HostedPageContents* source, bool asked, bool* out) {
    *out = true;
    return true;
  }
  // A hint text to show at `area`; true when the owner showed it.
  virtual bool OnTextAndRect(HostedPageContents* source, const std::u16string& text,
                             const HostRect& area) {
    return false;
  }
  // The page asks to be closed.
  virtual void OnCloseRequest(HostedPageContents* source) {}
  virtual void OnPageSignalE(HostedPageContents* source) {}
  // A text the page wants noticed; true when the owner took it.
  virtual bool OnTextNotice(HostedPageContents* source, const std::u16string& text) {
    return false;
  }
  // Whether the page is shown the default way (in a window of its own).
  virtual bool IsDefaultMode(HostedPageContents* source) { return false; }
  // A key record the page did not use; true when the owner used it.
  virtual bool HandleKeyboardEvent(HostedPageContents* source, const KeyEventRecord& record) {
    return false;
  }
  // A key record before the page sees it: kKeyConsumed keeps it from the page.
  virtual int32_t PreHandleKeyboardEvent(HostedPageContents* source, const KeyEventRecord& record) {
    return kKeyNotConsumed;
  }
  // The frame `frame_routing_id` asks for full screen, or the page leaves it.
  virtual void RequestFullScreen(HostedPageContents* source, int32_t frame_routing_id) {}
  virtual void LeaveFullScreen(HostedPageContents* source) {}
  // The window that shows the page: its rectangle in screen pixels (false when the owner cannot
  // tell, the default), and the page's request to move or size it to `rect` (never of a negative
  // size), which the owner may honour or not.
  virtual bool GetHostWindowRect(HostedPageContents* source, HostRect* rect) { return false; }
  virtual void SetHostWindowRect(HostedPageContents* source, const HostRect& rect) {}
  // The screen of the window that shows the page (its sizes in CSS pixels); false when the owner
  // cannot tell, the default: the page then keeps the screen it was last told of.
  virtual bool GetHostScreen(HostedPageContents* source, ScreenInfo* screen) { return false; }
  // A followed download link of the page asks to save `url` (http, https, data or blob, one the
  // frame's document may ask for) under `suggested_name` (UTF-8, at most kMaxDownloadName units;
  // empty: the response's or the URL's name). The owner starts the item, or not; by default
  // nothing is saved.
  virtual void OnPageDownloadRequest(HostedPageContents* source, const ParsedUrl& url,
                                     const std::string& suggested_name) {}
  // A script dialog of a kScriptDialog... kind (runtime_base/page/page_messages.h) with its
  // message and (a prompt's) default text. `reply` must run once, with whether the user accepted
  // it and the text a prompt was left with; by default at once as the user's dismissal.
  virtual void RunScriptDialog(HostedPageContents* source, int32_t kind,
                               const std::u16string& message, const std::u16string& default_value,
                               base::Callback<void(bool, std::u16string)> reply) {
    reply.RunOnce(false, std::u16string());
  }
  // Two notices for the page's window, each with one value.
  virtual void OnWindowNoticeA(HostedPageContents* source, int32_t value) {}
  virtual void OnWindowNoticeB(HostedPageContents* source, int32_t value) {}
  // A record to show (see PageRecordRequest); true when the owner was told.
  virtual bool OnPageRecordRequest(HostedPageContents* source, PageRecordRequest request) {
    return false;
  }
  // The page asks for a history move by `offset`; true when the page is to make it itself.
  virtual bool OnNavigatorCommandRequest(HostedPageContents* source, int32_t offset) {
    return true;
  }
  // The page asks for its camera and microphone for `requesting_url`; `answer` hears the decision.
  // Refused by default.
  virtual void OnPermissionRequestA(HostedPageContents* source, const ParsedUrl& requesting_url,
                                    base::Callback<void(bool)> answer) {
    answer.RunOnce(false);
  }
  // The page asks for its optional page feature; the decision reaches the page's record.
  virtual void OnPermissionRequestB(HostedPageContents* source) {}
  // One answer of the text query `request_number`: `count` matches, the current one at `area`
  // with `ordinal`; `final` for the query's last answer.
  virtual void OnTextQueryResult(HostedPageContents* source, int32_t request_number, int32_t count,
                                 const HostRect& area, int32_t ordinal, bool final) {}
  // What the off-screen window showing the page says about itself; 0 without one.
  virtual int32_t GetOffscreenWindowInfo(HostedPageContents* source) { return 0; }

 protected:
  virtual ~PageContentsRequests() = default;
};

// The answerer of `contents`' requests: its delegate's, or the neutral one (also for null).
PageContentsRequests& RequestsOf(HostedPageContents* contents);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_CONTENTS_REQUESTS_H_
