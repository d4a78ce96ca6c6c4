/*
 * Works out where the host, query and fragment lie by adding up the sizes of a parsed URL's parts,
 * without searching the text. The host is counted from the front, the query and fragment back from
 * the end, so the path's length is not needed. The positions hold only for that URL's own text().
 */
#include "runtime_base/url/url_components.h"

namespace runtime_base {
namespace {

UrlComponent Make(size_t begin, size_t length) {
  return {static_cast<int32_t>(begin), static_cast<int32_t>(length)};
}

// Where the fragment's '#' is, or the end of the text.
size_t FragmentMark(const ParsedUrl& url) {
  size_t end = url.text().size();
  return url.has_fragment() ? end - url.fragment().size() - 1 : end;
}

}  // namespace

// The positions follow the canonical text's layout: scheme ":" ["//" [user [":" password] "@"]
// host [":" port]] path ["?" query] ["#" fragment].
UrlComponent HostComponent(const ParsedUrl& url) {
  if (!url.is_valid() || !url.has_authority()) return {};
  size_t begin = url.scheme().size() + 3;
  if (!url.username().empty() || !url.password().empty()) {
    begin += url.username().size() + 1;
    if (!url.password().empty()) begin += url.password().size() + 1;
  }
  return Make(begin, url.host().size());
}

UrlComponent QueryComponent(const ParsedUrl& url) {
  if (!url.is_valid() || !url.has_query()) return {};
  size_t end = FragmentMark(url);
  return Make(end - url.query().size(), url.query().size());
}

UrlComponent FragmentComponent(const ParsedUrl& url) {
  if (!url.is_valid() || !url.has_fragment()) return {};
  return Make(url.text().size() - url.fragment().size(), url.fragment().size());
}

std::string UrlComponentText(const std::string& url_text, const UrlComponent& component) {
  if (component.length <= 0 || component.begin < 0) return {};
  size_t begin = static_cast<size_t>(component.begin);
  size_t length = static_cast<size_t>(component.length);
  // The order matters: size() - begin is unsigned and would wrap round if begin were past the end.
  if (begin > url_text.size() || length > url_text.size() - begin) return {};
  return url_text.substr(begin, length);
}

}  // namespace runtime_base
