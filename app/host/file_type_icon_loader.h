// FileTypeIconLoader: the interface through which the file-icon cache asks for the icon that the
// desktop shows for a file, and the stand-in loader used until real icon loading exists.
//
//   std::unique_ptr<app::FileTypeIconLoader> loader = app::MakeStandInFileTypeIconLoader();
//   loader->Load(path, app::kFileIconSmall,
//                base::BindOnce(&Cache::OnIcon, weak_cache));   // later: (image or null, group)
//
// A load completes exactly once, later, on the thread that started it (through that thread's
// current task runner, which it must have), with the image or null and the icon group: a text
// derived from the file so that files of one type share one icon. The loader owns nothing of the
// caller's; the image is handed over with the completion.
//
// The stand-in (MakeStandInFileTypeIconLoader) answers every load with the path's extension as
// the group and no image, as a failed load does. The file-type icon loader of the application's
// native services replaces it.

#ifndef APP_HOST_FILE_TYPE_ICON_LOADER_H_
#define APP_HOST_FILE_TYPE_ICON_LOADER_H_

#include <stdint.h>

#include <memory>
#include <string>

#include "base/callback/callback.h"
#include "base/path/file_path.h"

namespace app {

// The requested icon size: 0 asks for the small icon, any other value for the normal one.
using FileIconSize = int32_t;
inline constexpr FileIconSize kFileIconSmall = 0;
inline constexpr FileIconSize kFileIconNormal = 1;

// An icon image as a loader produces it; its owner deletes it through this base.
class FileIconImage {
 public:
  virtual ~FileIconImage() = default;
};

class FileTypeIconLoader {
 public:
  using Completion = base::Callback<void(std::unique_ptr<FileIconImage>, std::u16string)>;

  virtual ~FileTypeIconLoader() = default;

  // Starts one load of the icon of `path` at `size`; `completion` runs once, later, on the
  // calling thread.
  virtual void Load(const base::FilePath& path, FileIconSize size, Completion completion) = 0;
};

// The stand-in loader described above.
std::unique_ptr<FileTypeIconLoader> MakeStandInFileTypeIconLoader();

}  // namespace app

#endif  // APP_HOST_FILE_TYPE_ICON_LOADER_H_
