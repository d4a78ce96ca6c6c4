#include "app/services/file_type_icon_request.h"

#include <utility>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_runner_handle.h"
#include "runtime_base/media/image_decoding.h"
#include "runtime_base/threads/host_threads.h"
#include "win/desktop/icons.h"
#include "win/shell/file_info.h"

namespace app {

namespace {

// Files of these kinds carry their own icon.
constexpr const char16_t* kSelfDescribingExtensions[] = {u".exe", u".ico", u".lnk"};

// The device scale factor the icon's pixels are drawn for.
constexpr float kIconScale = 1.0f;

void RunCompletion(FileTypeIconLoader::Completion completion, std::unique_ptr<FileIconImage> image,
                   std::u16string group) {
  completion.RunOnce(std::move(image), std::move(group));
}

class RequestingFileTypeIconLoader final : public FileTypeIconLoader {
 public:
  void Load(const base::FilePath& path, FileIconSize size, Completion completion) override {
    FileTypeIconRequest::Create(path, size, std::move(completion))->Start();
  }
};

}  // namespace

std::u16string IconGroupForPath(const std::u16string& path) {
  base::FilePath file(path);
  for (const char16_t* extension : kSelfDescribingExtensions) {
    if (file.HasExtension(extension)) return path;
  }
  return file.ExtensionText();
}

FileTypeIconRequest* FileTypeIconRequest::Create(const base::FilePath& path, FileIconSize size,
                                                 Completion completion) {
  return new FileTypeIconRequest(path, size, std::move(completion));
}

FileTypeIconRequest::FileTypeIconRequest(const base::FilePath& path, FileIconSize size,
                                         Completion completion)
    : path_(path.value()), size_(size), completion_(std::move(completion)) {}

FileTypeIconRequest::~FileTypeIconRequest() = default;

void FileTypeIconRequest::Start() {
  origin_ = base::GetCurrentTaskRunner();
  // The tasks hold the request without owning it: each step hands it to the next.
  bool posted = runtime_base::PostTaskToThread(
      runtime_base::kHostThreadService, KILN_FROM_HERE,
      base::BindOnce(
          [](FileTypeIconRequest* request) {
            request->ComputeIconGroup();
            request->origin_->PostTask(
                KILN_FROM_HERE,
                base::BindOnce([](FileTypeIconRequest* ready) { ready->OnIconGroupReady(); },
                               request));
          },
          this));
  if (!posted) {
    // No service thread: the load fails, but still completes once, on this thread.
    ComputeIconGroup();
    Finish();
  }
}

void FileTypeIconRequest::ComputeIconGroup() { icon_group_ = IconGroupForPath(path_); }

void FileTypeIconRequest::OnIconGroupReady() {
  if (!runtime_base::PostTaskToThread(runtime_base::kHostThreadService, KILN_FROM_HERE,
                                      base::BindOnce(&LoadFileTypeIcon, this))) {
    Finish();
  }
}

void FileTypeIconRequest::Finish() {
  origin_->PostTask(KILN_FROM_HERE, base::BindOnce(&RunCompletion, std::move(completion_),
                                                   std::move(image_), icon_group_));
  delete this;
}

void LoadFileTypeIcon(FileTypeIconRequest* request) {
  request->image_.reset();
  win::SHFILEINFOW info = {};
  win::UINT flags = win::kShgfiIcon | win::kShgfiUseFileAttributes;
  if (request->size_ == kFileIconSmall) flags |= win::kShgfiSmallIcon;
  if (win::SHGetFileInfoW(request->icon_group_.c_str(), win::kFileAttributeNormal, &info,
                          sizeof(info), flags) != 0) {
    gfx2d::Bitmap bitmap;
    if (runtime_base::CreateBitmapFromIcon(info.hIcon, &bitmap)) {
      runtime_base::ImageRepresentationSet set;
      set.AddRepresentation({bitmap, kIconScale});
      request->image_ = std::make_unique<FileTypeIconImage>(runtime_base::ImageValue(set));
    }
    win::DestroyIcon(info.hIcon);
  }
  request->Finish();
}

std::unique_ptr<FileTypeIconLoader> MakeFileTypeIconLoader() {
  return std::make_unique<RequestingFileTypeIconLoader>();
}

}  // namespace app
