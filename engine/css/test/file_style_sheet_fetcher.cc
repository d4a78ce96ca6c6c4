/*
 * Serves style sheets to tests from local files, in place of whatever fetcher was installed
 * before. A fetch records its URL and initiator and makes a pending resource, which Finish() ends
 * at once or FinishPending() ends later in order of request. Fetchers that nest must be destroyed
 * in reverse order, since each puts back the one it found.
 */
#include "engine/css/test/file_style_sheet_fetcher.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string.h"

namespace engine {

FileStyleSheetFetcher::FileStyleSheetFetcher() : previous_(GetStyleSheetFetcher()) {
  SetStyleSheetFetcher(this);
}

// The fetcher installed before (the frame's, in a test that made frames) comes back.
FileStyleSheetFetcher::~FileStyleSheetFetcher() { SetStyleSheetFetcher(previous_); }

StyleSheetResource* FileStyleSheetFetcher::FetchStyleSheetResource(
    Document& document, const StyleSheetRequest& request) {
  fetched_.push_back(request.url.text());
  last_initiator_ = request.initiator;
  auto* resource = MakeGarbageCollected<StyleSheetResource>(request.url, request.url_text);
  resource->MarkPending();
  last_resource_ = resource;
  if (finish_at_once_) {
    Finish(resource);
  } else {
    pending_.emplace_back(resource);
  }
  return resource;
}

int FileStyleSheetFetcher::FinishPending() {
  int count = 0;
  while (!pending_.empty()) {
    // The handle is copied and erased before Finish(), because finishing a sheet with imports can
    // append to pending_ and move its elements. The emptiness test then sees those new fetches as
    // well.
    GcRootHandle<StyleSheetResource> next = pending_.front();
    pending_.erase(pending_.begin());
    Finish(next.Get());
    ++count;
  }
  return count;
}

int FileStyleSheetFetcher::FetchCount(const std::string& url) const {
  return static_cast<int>(std::count(fetched_.begin(), fetched_.end(), url));
}

void FileStyleSheetFetcher::Finish(StyleSheetResource* resource) {
  finished_.emplace_back(resource);
  const std::string& url = resource->url().text();
  int32_t status = StyleSheetResource::kLoadError;
  std::string body;
  std::string path;
  if (resource->url().SchemeIs("file")) {
    path = resource->url().path();
  } else if (!root_.empty()) {
    path = root_ + resource->url().path();
  }
  if (!path.empty()) {
    std::ifstream file(path, std::ios::binary);
    if (file) {
      std::ostringstream text;
      text << file.rdbuf();
      body = text.str();
      status = StyleSheetResource::kLoaded;
    }
  }
  auto found = statuses_.find(url);
  // A status set by the test wins over the outcome of the read: kLoaded for a missing file gives a
  // loaded sheet with an empty body.
  if (found != statuses_.end()) status = found->second;
  RefString text;
  MakeRefStringFromUtf8(&text, body.data(), body.size());
  resource->Finish(status, text);
}

}  // namespace engine
