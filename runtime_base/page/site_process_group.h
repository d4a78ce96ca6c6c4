// SiteProcessGroup: the site a page's documents belong to (the scheme and host of the URL it was
// made for), the same-site test that decides whether another URL belongs to it, and the page
// process its documents render in (a child id).
//
//   base::RefPtr<SiteProcessGroup> site =
//       SiteProcessGroup::ForUrl(ParsedUrl("http://a.test:81/x"), process.child_id());
//   site->site_url().text();                         // "http://a.test/"
//   site->IsSameSite(ParsedUrl("http://a.test/y"));  // true; "https://a.test/" is not
//   // A navigation that moves to a process of its own (the page contents starts it):
//   base::RefPtr<SiteProcessGroup> next = SiteProcessGroup::CreateForNavigation(context, url);
//
// A site is the URL's scheme and host (ports and paths do not matter); a URL without a host (data,
// about, the application's own schemes with an opaque path) is its scheme alone. Invalid URLs
// have an empty site and are same-site with nothing. Sites do not depend on the browsing context
// (the session a page loads through); the context is taken where callers decide per session.
// Immutable once made; any thread.

#ifndef RUNTIME_BASE_PAGE_SITE_PROCESS_GROUP_H_
#define RUNTIME_BASE_PAGE_SITE_PROCESS_GROUP_H_

#include <stdint.h>

#include <utility>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class RequestContextGetter;

class SiteProcessGroup final : public base::RefCountedObject {
 public:
  // The site of `url` for documents of the process `child_id` (0: none named).
  static base::RefPtr<SiteProcessGroup> ForUrl(const ParsedUrl& url, int32_t child_id = 0);
  // A new instance for a navigation of `browsing_context`'s page to `url`: the URL's site and the
  // child id of a page process no host has yet (ChildProcessHost::ReserveChildId), which the page
  // starts when the navigation moves there.
  static base::RefPtr<SiteProcessGroup> CreateForNavigation(
      const RequestContextGetter* browsing_context, const ParsedUrl& url);

  // The site of `url`: scheme://host/ or scheme: (empty for an invalid URL).
  static ParsedUrl GetSiteForUrl(const ParsedUrl& url);

  const ParsedUrl& site_url() const { return site_url_; }
  // The child id of the page process the instance's documents render in; 0 when none is named.
  int32_t child_id() const { return child_id_; }
  // True when `url` has this instance's site (never for an empty site).
  bool IsSameSite(const ParsedUrl& url) const;

 private:
  SiteProcessGroup(ParsedUrl site_url, int32_t child_id)
      : site_url_(std::move(site_url)), child_id_(child_id) {}
  ~SiteProcessGroup() override = default;

  const ParsedUrl site_url_;
  const int32_t child_id_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_SITE_PROCESS_GROUP_H_
