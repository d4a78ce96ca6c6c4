// PageNavigator: the history of a page's contents and the navigations through it: loading a URL
// with options, back, forward, going to an offset, reloading and stopping.
//
//   runtime_base::PageNavigator navigator(&loader);       // loader: the contents
//   navigator.LoadUrl(ParsedUrl("http://a.test/"), {});  // loader.StartLoad(entry)
//   navigator.DidCommit();                               // the entry joins the history
//   navigator.GoBack();                                  // loader.StartLoad(previous entry)
//
// A navigation is pending from its start until the contents commits it (DidCommit) or gives it up
// (DidFail, Stop). Committing a new URL drops the entries after the current one and appends it;
// committing a history navigation moves the current index; a reload commits in place. Starting a
// navigation while one is pending replaces the pending one (the loader is told to stop first).
// Main thread; the loader is not owned and must outlive the navigator.

#ifndef RUNTIME_BASE_PAGE_PAGE_NAVIGATOR_H_
#define RUNTIME_BASE_PAGE_PAGE_NAVIGATOR_H_

#include <stdint.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime_base/loader/upload_data.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

// How a URL is loaded.
struct LoadOptions {
  // Sent as the Referer header when not empty.
  std::string referrer;
  // Further request headers, "Name: value" lines separated by CR LF.
  std::string extra_headers;
  // Sent as the User-Agent header, in place of the request context's, when not empty and the
  // extra headers name none (a text that is no safe header value is not sent).
  std::string user_agent;
  // A body: the document is asked for with POST and this body (null: a plain GET).
  std::shared_ptr<const UploadData> upload;
  // When not empty: the request's method (a script's fetch), with or without the body above.
  std::string method;
  // When valid: a redirect to an origin other than this URL's fails the request with
  // kNetUnsafeRedirect, unfollowed (a request whose method or fields the other origin never
  // agreed to).
  ParsedUrl redirect_origin;
  // Load flags of runtime_base/loader/load_timing.h the request is made with
  // (kLoadDoNotSendCookies: no cookie goes with it and none of its response is kept).
  int32_t load_flags = 0;
  // When valid: cookies go with the request only while it stays at this URL's origin (a redirect
  // elsewhere ends them for the rest of the request).
  ParsedUrl cookie_origin;
  // For a data: URL: the URL its document takes as its own, for its relative references and its
  // origin (empty: the data: URL itself).
  ParsedUrl base_url;
};

struct NavigationEntry {
  ParsedUrl url;
  std::u16string title;
  LoadOptions options;
};

class PageNavigator {
 public:
  class Loader {
   public:
    // Loads `entry`'s URL; the navigator hears DidCommit or DidFail later.
    virtual void StartLoad(const NavigationEntry& entry) = 0;
    // Gives up the load in progress (nothing happens when there is none).
    virtual void StopLoad() = 0;

   protected:
    virtual ~Loader() = default;
  };

  explicit PageNavigator(Loader* loader) : loader_(loader) {}
  PageNavigator(const PageNavigator&) = delete;
  PageNavigator& operator=(const PageNavigator&) = delete;

  // Starts loading `url`; false (nothing started) for an invalid URL.
  bool LoadUrl(const ParsedUrl& url, const LoadOptions& options);
  bool CanGoBack() const { return CanGoToOffset(-1); }
  bool CanGoForward() const { return CanGoToOffset(1); }
  // True when the entry `offset` steps from the current one exists (0 never does: that is Reload).
  bool CanGoToOffset(int offset) const;
  // Each is false (nothing started) when there is no such entry.
  bool GoBack() { return GoToOffset(-1); }
  bool GoForward() { return GoToOffset(1); }
  bool GoToOffset(int offset);
  // Loads the current entry again; false when there is none.
  bool Reload();
  // Gives up the pending navigation.
  void Stop();

  // The contents committed the pending navigation (with the URL it ended at, after redirects).
  void DidCommit(const ParsedUrl& final_url);
  // The page itself went to `url` (a followed link): the entries after the current one go and
  // `url` is appended as the current entry, without a load. A pending navigation stays pending
  // (a move to an entry that went becomes a new entry's).
  void DidCommitInPage(const ParsedUrl& url);
  // The pending navigation failed; the history stays.
  void DidFail();
  // The current entry's title.
  void SetTitle(std::u16string title);

  int entry_count() const { return static_cast<int>(entries_.size()); }
  // -1 before the first commit.
  int current_index() const { return current_index_; }
  const NavigationEntry* GetEntryAtIndex(int index) const;
  const NavigationEntry* GetCurrentEntry() const { return GetEntryAtIndex(current_index_); }
  // The navigation in progress, or null.
  const NavigationEntry* GetPendingEntry() const { return pending_ ? &*pending_ : nullptr; }
  bool has_pending() const { return pending_.has_value(); }

 private:
  void Begin(NavigationEntry entry, int index);

  Loader* const loader_;
  std::vector<NavigationEntry> entries_;
  int current_index_ = -1;
  std::optional<NavigationEntry> pending_;
  // The history index the pending navigation goes to; -1 for a new entry.
  int pending_index_ = -1;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_PAGE_NAVIGATOR_H_
