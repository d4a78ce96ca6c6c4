// Saving a page to disk: the committed document's bytes at the chosen path and, for the complete
// format, every resource the document loaded in a directory beside it; the resource directory's
// path; and the check that a save path from a script is safe to write.
//
//   base::FilePath path = base::FilePath::FromUtf16(u"/tmp/out/page.html");
//   std::string error;
//   if (!app::IsSafeSavePath(path)) ...;                            // refuse before writing
//   app::SavePageDocument(path, app::SaveResourceDirectory(path), app::kSaveComplete,
//                         contents->document_bytes(), contents->loaded_resources(), &error);
//   // /tmp/out/page.html and /tmp/out/page_parts/<one file per resource>
//
// Resource file names come from the last segment of each resource's URL path, reduced to
// letters, digits, '.', '-' and '_' (so a URL can never name a path outside the directory);
// repeated names get a number before the extension. Any thread; no state.

#ifndef APP_API_PAGE_PAGE_DOCUMENT_SAVER_H_
#define APP_API_PAGE_PAGE_DOCUMENT_SAVER_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path/file_path.h"
#include "runtime_base/page/hosted_page_contents.h"

namespace app {

enum PageSaveFormat : int {
  kSaveDocumentOnly = 0,  // the document's bytes alone
  kSaveComplete = 1,      // the document, and its resources in the resource directory
  kSaveSingleFile = 2,    // the document followed by its resources, in one file
};

// The script texts of the formats, matched after lowering ASCII letters.
inline constexpr char kSaveDocumentOnlyText[] = "document";
inline constexpr char kSaveCompleteText[] = "withresource";
inline constexpr char kSaveSingleFileText[] = "whole";
// Added to the saved file's name (without its extension) to name the resource directory.
inline constexpr char16_t kSaveResourceSuffix[] = u"_parts";

// The format a script text names; none for any other text.
std::optional<PageSaveFormat> ParseSaveFormat(std::string_view text);

// The directory `path`'s resources go to: its parent joined with its last component, less the
// extension, followed by kSaveResourceSuffix ("/a/page" gives "/a/page_parts").
base::FilePath SaveResourceDirectory(const base::FilePath& path);

// True for an absolute path with no ".." component: a script's save path may name any file the
// process can write, but never climbs out of the folder it names.
bool IsSafeSavePath(const base::FilePath& path);

// Writes the page; false with `error` set when a file or the directory could not be written
// (what was written before the failure stays).
bool SavePageDocument(const base::FilePath& path, const base::FilePath& resource_directory,
                      PageSaveFormat format, const std::string& document_bytes,
                      const std::vector<runtime_base::LoadedResource>& resources,
                      std::string* error);

}  // namespace app

#endif  // APP_API_PAGE_PAGE_DOCUMENT_SAVER_H_
