/*
 * Answers icon lookups through two maps, path to group and then group and size to image, so that
 * one image can serve many paths. Load wraps the requester in a cancellation check and binds it,
 * with the path and size, into a completion that reaches OnLoaded over a weak link. OnLoaded is
 * the one place that writes the maps.
 */
#include "app/host/file_icon_cache.h"

#include <utility>

#include "base/callback/bind.h"

namespace app {
namespace {

void RunUnlessCancelled(const base::Callback<bool()>& is_cancelled,
                        FileIconCache::Requester requester, FileIconImage* image) {
  // Asked at completion time, so a cancel made after Load still silences the requester.
  if (!is_cancelled.Run()) requester.RunOnce(image);
}

}  // namespace

FileIconCache::FileIconCache(std::unique_ptr<FileTypeIconLoader> loader)
    : loader_(std::move(loader)) {}

FileIconCache::~FileIconCache() { weak_links_.Invalidate(); }

FileIconImage* FileIconCache::Lookup(const base::FilePath& path, FileIconSize size) const {
  auto group = group_by_path_.find(path.value());
  if (group == group_by_path_.end()) return nullptr;
  auto image = image_by_group_and_size_.find({group->second, size});
  return image == image_by_group_and_size_.end() ? nullptr : image->second.get();
}

base::TaskCancelRegistry::TaskId FileIconCache::Load(const base::FilePath& path, FileIconSize size,
                                                     Requester requester,
                                                     base::TaskCancelRegistry* tracker) {
  base::Callback<bool()> is_cancelled;
  // The id is issued first because this call also fills is_cancelled, which is moved away below.
  const base::TaskCancelRegistry::TaskId id = tracker->IssueTrackedTaskId(&is_cancelled);
  Requester wrapped =
      base::BindOnce(&RunUnlessCancelled, std::move(is_cancelled), std::move(requester));
  loader_->Load(path, size,
                base::BindOnce(&FileIconCache::OnLoaded, weak_links_.GetWeakLink(),
                               std::move(wrapped), path.value(), size));
  return id;
}

void FileIconCache::OnLoaded(Requester wrapped_requester, std::u16string path, FileIconSize size,
                             std::unique_ptr<FileIconImage> image, std::u16string group) {
  wrapped_requester.RunOnce(image.get());
  // The key takes a copy of the group, since the path's record at the end still needs it.
  auto key = std::make_pair(group, size);
  if (image != nullptr) {
    image_by_group_and_size_[std::move(key)] = std::move(image);
  } else {
    image_by_group_and_size_.erase(key);
  }
  group_by_path_[std::move(path)] = std::move(group);
}

}  // namespace app
