// UrlComponent: where one part of a URL lies in its canonical text, as a (begin, length) pair,
// and UrlComponentText, which copies it out.
//
//   runtime_base::ParsedUrl url("http://kiln-local/?src=a#top");
//   runtime_base::UrlComponent query = runtime_base::QueryComponent(url);   // {19, 5}
//   runtime_base::UrlComponentText(url.text(), query);                    // "src=a"
//
// A length of -1 means the part is absent ("http://a/" has no query); 0 means present and empty
// ("http://a/?" has an empty one). Every part of an invalid URL is absent. Pure functions of a
// value; any thread.

#ifndef RUNTIME_BASE_URL_URL_COMPONENTS_H_
#define RUNTIME_BASE_URL_URL_COMPONENTS_H_

#include <stdint.h>

#include <string>

#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

struct UrlComponent {
  int32_t begin = 0;
  int32_t length = -1;
  bool is_present() const { return length >= 0; }
  friend bool operator==(const UrlComponent&, const UrlComponent&) = default;
};

UrlComponent HostComponent(const ParsedUrl& url);
UrlComponent QueryComponent(const ParsedUrl& url);
UrlComponent FragmentComponent(const ParsedUrl& url);

// The component's text in `url_text`; empty when its length is 0 or less or it lies outside
// `url_text`.
std::string UrlComponentText(const std::string& url_text, const UrlComponent& component);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_URL_URL_COMPONENTS_H_
