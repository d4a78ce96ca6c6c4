/*
 * Routes a request by its URL's host to a registered source, which names the type at once and
 * delivers the bytes through a callback. The map owns the sources, so a pointer from Find dangles
 * once Add replaces that name. The default page texts use none of this state.
 */
#include "runtime_base/page/internal_resource_sources.h"

#include <utility>

namespace runtime_base {

void InternalResourceSources::Add(std::unique_ptr<InternalResourceSource> source) {
  std::string name = source->SourceName();
  sources_[std::move(name)] = std::move(source);
}

InternalResourceSource* InternalResourceSources::Find(std::string_view name) const {
  auto it = sources_.find(name);
  return it == sources_.end() ? nullptr : it->second.get();
}

void InternalResourceSources::StartRequest(const ParsedUrl& url, ResourceCallback done) {
  InternalResourceSource* source = url.is_valid() ? Find(url.host()) : nullptr;
  if (source == nullptr) {
    done(std::string(), std::string());
    return;
  }
  // "/main.js" with query "v=2" becomes "main.js?v=2"; an empty path is tested first because
  // substr(1) would throw on it.
  std::string path = url.path().empty() ? std::string() : url.path().substr(1);
  if (url.has_query()) path += "?" + url.query();
  std::string mime_type = source->MimeTypeForPath(path);
  source->StartDataRequest(path, [done = std::move(done), mime_type](std::string bytes) {
    done(mime_type, std::move(bytes));
  });
}

void AddDefaultPageTextEntries(const std::string& locale, base::ValueDictionary* texts) {
  // Without a hyphen find gives npos and the whole locale is kept: "ar-EG" and "ar" both yield
  // "ar".
  std::string language = locale.substr(0, locale.find('-'));
  const bool right_to_left = language == "ar" || language == "fa" || language == "he" ||
                             language == "ur" || language == "yi";
  texts->StoreStringForKey("textdirection", right_to_left ? "rtl" : "ltr");
  texts->StoreStringForKey("language", language.empty() ? "en" : language);
  texts->StoreStringForKey("fontfamily", "sans-serif");
  texts->StoreStringForKey("fontsize", "75%");
}

}  // namespace runtime_base
