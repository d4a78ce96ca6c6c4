// InternalResourceSources: the sources of a partition's internal pages' files, one per internal
// host; InternalResourceSource, what each implements; and the default page texts every internal
// page's interface texts carry.
//
//   runtime_base::InternalResourceSources sources;
//   sources.Add(std::make_unique<ViewerResources>());             // SourceName() "doc-viewer"
//   sources.StartRequest(ParsedUrl("kiln://doc-viewer/main.js"),
//                        [](std::string mime_type, std::string bytes) { ... });
//
// Add takes a source over and replaces an earlier one of the same name. A request for a host
// without a source is answered at once with no bytes and an empty type. Main thread only; a
// source's completion may run later, on the main thread.

#ifndef RUNTIME_BASE_PAGE_INTERNAL_RESOURCE_SOURCES_H_
#define RUNTIME_BASE_PAGE_INTERNAL_RESOURCE_SOURCES_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/values/value_dictionary.h"
#include "runtime_base/url/parsed_url.h"

namespace runtime_base {

class InternalResourceSource {
 public:
  using DataCallback = std::function<void(std::string bytes)>;

  virtual ~InternalResourceSource() = default;
  // The internal host whose files this source serves.
  virtual std::string SourceName() const = 0;
  // Runs `done` once with the bytes of `path` (the address's path and query without the leading
  // slash); empty bytes for a path it does not have.
  virtual void StartDataRequest(const std::string& path, DataCallback done) = 0;
  virtual std::string MimeTypeForPath(const std::string& path) const = 0;
};

class InternalResourceSources {
 public:
  using ResourceCallback = std::function<void(std::string mime_type, std::string bytes)>;

  InternalResourceSources() = default;
  InternalResourceSources(const InternalResourceSources&) = delete;
  InternalResourceSources& operator=(const InternalResourceSources&) = delete;

  void Add(std::unique_ptr<InternalResourceSource> source);
  InternalResourceSource* Find(std::string_view name) const;
  // Serves `url` from the source of its host.
  void StartRequest(const ParsedUrl& url, ResourceCallback done);

 private:
  std::map<std::string, std::unique_ptr<InternalResourceSource>, std::less<>> sources_;
};

// Adds the page texts every internal page gets for `locale` ("en-US" form): the text direction
// ("textdirection": "ltr" or "rtl"), the language ("language") and the interface font
// ("fontfamily", "fontsize").
void AddDefaultPageTextEntries(const std::string& locale, base::ValueDictionary* texts);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_PAGE_INTERNAL_RESOURCE_SOURCES_H_
