// DocumentViewerResources: the source of the document viewer page's built-in files (its markup,
// style sheets, scripts and images, kept in kiln's resource pack), served under the viewer's
// internal host; and the viewer's internal addresses.
//
//   sources->Add(std::make_unique<app::DocumentViewerResources>());
//   // kilnui://doc-viewer/index.html, .../images/zoom_in.svg?v=2, ... are served from the pack
//
// Paths are normalised as the path of an address below the viewer's internal address, so a
// query or a fragment does not change which file is found. A path that is not a file of the
// viewer is logged and answered with no bytes. Lookups may run on any thread once the process's
// resource store is built.

#ifndef APP_API_PLUGINS_DOCUMENT_VIEWER_RESOURCES_H_
#define APP_API_PLUGINS_DOCUMENT_VIEWER_RESOURCES_H_

#include <stdint.h>

#include <map>
#include <string>
#include <string_view>

#include "runtime_base/page/internal_resource_sources.h"

namespace app {

// The viewer's internal host and the address of its page.
inline constexpr char kDocumentViewerHost[] = "doc-viewer";
inline constexpr char kDocumentViewerAddress[] = "kilnui://doc-viewer/";
// The query key of the viewer page's address that holds the document's address.
inline constexpr char kDocumentViewerSourceKey[] = "src";
// The number of the viewer's files.
inline constexpr size_t kDocumentViewerFileCount = 42;

// The path of an address made of the viewer's address and `path`, without its leading slash.
std::string NormalizeResourcePath(std::string_view path);

class DocumentViewerResources final : public runtime_base::InternalResourceSource {
 public:
  DocumentViewerResources();

  std::string SourceName() const override;
  void StartDataRequest(const std::string& path, DataCallback done) override;
  std::string MimeTypeForPath(const std::string& path) const override;

  // The resource id of a normalised path, or -1.
  int32_t ResourceIdOf(const std::string& normalized_path) const;
  size_t size() const { return ids_.size(); }

 private:
  std::map<std::string, int32_t> ids_;
};

}  // namespace app

#endif  // APP_API_PLUGINS_DOCUMENT_VIEWER_RESOURCES_H_
