/*
 * Cuts a URL down to its site, pairs it with a child id, and compares other URLs by cutting them
 * down the same way.
 */
#include "runtime_base/page/site_process_group.h"

#include <string>

#include "runtime_base/process/child_process_host.h"

namespace runtime_base {

base::RefPtr<SiteProcessGroup> SiteProcessGroup::ForUrl(const ParsedUrl& url, int32_t child_id) {
  return base::RefPtr<SiteProcessGroup>(new SiteProcessGroup(GetSiteForUrl(url), child_id));
}

base::RefPtr<SiteProcessGroup> SiteProcessGroup::CreateForNavigation(
    const RequestContextGetter* /*browsing_context*/, const ParsedUrl& url) {
  return ForUrl(url, ChildProcessHost::ReserveChildId());
}

ParsedUrl SiteProcessGroup::GetSiteForUrl(const ParsedUrl& url) {
  if (!url.is_valid()) return ParsedUrl();
  if (url.has_authority() && !url.host().empty()) {
    return ParsedUrl(url.scheme() + "://" + url.host() + "/");
  }
  return ParsedUrl(url.scheme() + ":");
}

bool SiteProcessGroup::IsSameSite(const ParsedUrl& url) const {
  // Without this check two invalid URLs would match, as both give an empty site.
  if (site_url_.is_empty() || !site_url_.is_valid()) return false;
  return GetSiteForUrl(url) == site_url_;
}

}  // namespace runtime_base
