// SiteInstance: the site a page's documents belong to: the scheme and host of the first URL it
// was made for, and the same-site test that decides whether another URL belongs to it.
//
//   base::RefPtr<SiteInstance> site = SiteInstance::ForUrl(ParsedUrl("http://a.test:81/x"));
//   site->site_url().text();                         // "http://a.test/"
//   site->IsSameSite(ParsedUrl("http://a.test/y"));  // true; "https://a.test/" is not
//
// A site is the URL's scheme and host (ports and paths do not matter); a URL without a host (data,
// about, the application's own schemes with an opaque path) is its scheme alone. Invalid URLs
// have an empty site and are same-site with nothing. Immutable once made; any thread.

#ifndef RUNTIME_BASE_PAGE_SITE_INSTANCE_H_
#define RUNTIME_BASE_PAGE_SITE_INSTANCE_H_

#include <utility>

#include "base/memory/ref_counted_object.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class SiteInstance final : public base::RefCountedObject {
 public:
  static base::RefPtr<SiteInstance> ForUrl(const ParsedUrl& url);

  // The site of `url`: scheme://host/ or scheme: (empty for an invalid URL).
  static ParsedUrl GetSiteForUrl(const ParsedUrl& url);

  const ParsedUrl& site_url() const { return site_url_; }
  // True when `url` has this instance's site (never for an empty site).
  bool IsSameSite(const ParsedUrl& url) const;

 private:
  explicit SiteInstance(ParsedUrl site_url) : site_url_(std::move(site_url)) {}
  ~SiteInstance() override = default;

  const ParsedUrl site_url_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_SITE_INSTANCE_H_
