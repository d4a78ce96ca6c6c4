/*
 * Turns a requested path into the bytes of a packed file and a MIME type. The constructor copies a
 * fixed path-to-id table into a map that nothing here changes afterwards. A request is normalised,
 * looked up in that map and read from the shared resource store. Its type is worked out separately
 * from the file extension, so a path outside the table can still have a type.
 */
#include "app/api/plugins/document_viewer_resources.h"

#include <utility>

#include "base/process/logging.h"
#include "runtime_base/loader/mime_types.h"
#include "runtime_base/resources/resource_store.h"
#include "runtime_base/url/parsed_url.h"

namespace app {

namespace {

struct ViewerFile {
  const char* path;
  int32_t id;
};

// The ids are those of app/startup/resources/kiln_resource.json.
constexpr ViewerFile kViewerFiles[] = {
    {"index.html", 3000},
    {"index.css", 3001},
    {"toolbar.css", 3002},
    {"viewer.css", 3003},
    {"strings.js", 3004},
    {"messages.js", 3005},
    {"navigator.js", 3006},
    {"viewport.js", 3007},
    {"zoom.js", 3008},
    {"keyboard.js", 3009},
    {"progress_bar.js", 3010},
    {"page_indicator.js", 3011},
    {"toolbar.js", 3012},
    {"bookmarks.js", 3013},
    {"password_prompt.js", 3014},
    {"error_screen.js", 3015},
    {"document_loader.js", 3016},
    {"viewer.js", 3017},
    {"main.js", 3018},
    {"images/zoom_in.svg", 3019},
    {"images/zoom_out.svg", 3020},
    {"images/fit_page.svg", 3021},
    {"images/fit_width.svg", 3022},
    {"images/rotate_cw.svg", 3023},
    {"images/rotate_ccw.svg", 3024},
    {"images/download.svg", 3025},
    {"images/print.svg", 3026},
    {"images/bookmark.svg", 3027},
    {"images/bookmark_open.svg", 3028},
    {"images/page_up.svg", 3029},
    {"images/page_down.svg", 3030},
    {"images/first_page.svg", 3031},
    {"images/last_page.svg", 3032},
    {"images/search.svg", 3033},
    {"images/close.svg", 3034},
    {"images/lock.svg", 3035},
    {"images/error.svg", 3036},
    {"images/menu.svg", 3037},
    {"images/more.svg", 3038},
    {"images/expand.svg", 3039},
    {"images/collapse.svg", 3040},
    {"images/spinner.svg", 3041},
};
// Adding or removing a row fails to compile until the count in the header is changed too.
static_assert(sizeof(kViewerFiles) / sizeof(kViewerFiles[0]) == kDocumentViewerFileCount);

}  // namespace

std::string NormalizeResourcePath(std::string_view path) {
  // Parsing a whole address lets the URL parser drop the query and fragment:
  // "images/zoom_in.svg?v=2" becomes "images/zoom_in.svg".
  runtime_base::ParsedUrl url(std::string(kDocumentViewerAddress) + std::string(path));
  if (!url.is_valid() || url.path().empty()) return std::string();
  return url.path().substr(1);
}

DocumentViewerResources::DocumentViewerResources() {
  // A later row of the same path wins.
  for (const ViewerFile& file : kViewerFiles) ids_[file.path] = file.id;
}

std::string DocumentViewerResources::SourceName() const { return kDocumentViewerHost; }

int32_t DocumentViewerResources::ResourceIdOf(const std::string& normalized_path) const {
  auto it = ids_.find(normalized_path);
  return it == ids_.end() ? -1 : it->second;
}

void DocumentViewerResources::StartDataRequest(const std::string& path, DataCallback done) {
  const std::string normalized = NormalizeResourcePath(path);
  const int32_t id = ResourceIdOf(normalized);
  std::string bytes;
  std::string_view data;
  const runtime_base::ResourceStore* store = runtime_base::GetSharedResourceStore();
  // This test must precede the cast below: -1 as uint16_t would be 65535, a possible id.
  if (id < 0) {
    KILN_LOG(base::kLogError) << "the document viewer has no file " << path;
  } else if (store == nullptr || !store->GetResource(static_cast<uint16_t>(id), &data)) {
    KILN_LOG(base::kLogError) << "the document viewer's file " << normalized
                              << " is missing from the resource pack";
  } else {
    // `data` is only a view, so the callback is given its own copy of the bytes.
    bytes.assign(data.data(), data.size());
  }
  // Runs once on every branch, before this method returns; both failures pass an empty string.
  done(std::move(bytes));
}

std::string DocumentViewerResources::MimeTypeForPath(const std::string& path) const {
  std::string normalized = NormalizeResourcePath(path);
  normalized = normalized.substr(0, normalized.find('\0'));
  // Only the last path component is searched for a dot, so "a.b/readme" has no extension, while
  // "images/zoom_in.svg" yields "svg".
  const size_t slash = normalized.rfind('/');
  const std::string name = slash == std::string::npos ? normalized : normalized.substr(slash + 1);
  const size_t dot = name.rfind('.');
  std::string type;
  if (dot == std::string::npos ||
      !runtime_base::GetMimeTypeFromExtension(std::string_view(name).substr(dot + 1), &type)) {
    return std::string();
  }
  return type;
}

}  // namespace app
