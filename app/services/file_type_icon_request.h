// FileTypeIconRequest: one lookup of the icon the desktop shows for a file or a file type,
// delivered to the thread that asked; and the file-type icon loader of the file-icon cache, which
// makes one request per load.
//
//   std::unique_ptr<app::FileTypeIconLoader> loader = app::MakeFileTypeIconLoader();
//   app::FileIconCache cache(std::move(loader));      // in place of the stand-in loader
//
//   app::FileTypeIconRequest::Create(path, app::kFileIconSmall, std::move(completion))->Start();
//   // later, on the asking thread: completion(image or null, icon group)
//
// The icon group is the path's extension, so files of one type share one icon; files of the three
// kinds that carry their own icon (".exe", ".ico", ".lnk") are their own group (the whole path).
// The group is computed and the icon read on the service thread (host thread 2); the completion
// runs exactly once on the asking thread, which needs a current task runner, with a null image
// when the shell has no icon or it does not convert. When the service thread is not running the
// group is computed on the asking thread and the completion comes with a null image. The request
// deletes itself once the completion is posted.

#ifndef APP_SERVICES_FILE_TYPE_ICON_REQUEST_H_
#define APP_SERVICES_FILE_TYPE_ICON_REQUEST_H_

#include <memory>
#include <string>

#include "app/host/file_type_icon_loader.h"
#include "base/memory/ref_counted_object.h"
#include "base/path/file_path.h"
#include "base/tasks/task_runner.h"
#include "runtime_base/media/image_value.h"

namespace app {

// The image a file-type icon load produces.
class FileTypeIconImage final : public FileIconImage {
 public:
  explicit FileTypeIconImage(runtime_base::ImageValue image) : image_(std::move(image)) {}
  const runtime_base::ImageValue& image() const { return image_; }

 private:
  runtime_base::ImageValue image_;
};

class FileTypeIconRequest {
 public:
  using Completion = FileTypeIconLoader::Completion;

  static FileTypeIconRequest* Create(const base::FilePath& path, FileIconSize size,
                                     Completion completion);
  FileTypeIconRequest(const FileTypeIconRequest&) = delete;
  FileTypeIconRequest& operator=(const FileTypeIconRequest&) = delete;
  ~FileTypeIconRequest();

  // Starts the lookup; the request is not the caller's any more.
  void Start();

  const std::u16string& icon_group() const { return icon_group_; }

 private:
  friend void LoadFileTypeIcon(FileTypeIconRequest* request);
  FileTypeIconRequest(const base::FilePath& path, FileIconSize size, Completion completion);

  void ComputeIconGroup();
  void OnIconGroupReady();
  // Posts the completion with the image to the origin and deletes the request.
  void Finish();

  base::RefPtr<base::TaskRunner> origin_;
  std::u16string path_;
  std::u16string icon_group_;
  FileIconSize size_;
  std::unique_ptr<FileIconImage> image_;
  Completion completion_;
};

// The group a path's icon is read for (see above); empty for a path without an extension.
std::u16string IconGroupForPath(const std::u16string& path);

// Reads the icon of the request's group from the shell, posts the completion to the origin and
// deletes the request. Runs on the service thread.
void LoadFileTypeIcon(FileTypeIconRequest* request);

// The file-icon cache's loader over FileTypeIconRequest.
std::unique_ptr<FileTypeIconLoader> MakeFileTypeIconLoader();

}  // namespace app

#endif  // APP_SERVICES_FILE_TYPE_ICON_REQUEST_H_
