// FileIconCache: the application host's memory of file-type icons. It answers from memory when it
// can and otherwise has its FileTypeIconLoader load the icon, keeping the result under the
// loader's icon group (files of one type share one entry) and the requested size.
//
//   app::FileIconCache cache(app::MakeStandInFileTypeIconLoader());
//   if (app::FileIconImage* icon = cache.Lookup(path, app::kFileIconSmall)) return Use(icon);
//   cache.Load(path, app::kFileIconSmall, base::BindOnce(&Asker::OnIcon, weak_asker), &tracker);
//
// A path is matched exactly (case-sensitive). Lookup misses until a load of that very path has
// completed: two files of one group share the image, but each path learns its group from its own
// load. A completed load first calls the requester (unless the tracker cancelled the request),
// then stores the image under (group, size), or erases that entry when the load failed, and
// records the path's group in both cases. Images are owned by the cache; a requester's pointer
// stays valid until a later load of the same group and size replaces or erases the entry, or the
// cache goes. Completions arriving after the cache is destroyed do nothing.
//
// One thread (the one owning the application host) makes, uses and destroys the cache; loads
// complete on it. It needs a current task runner for Load.

#ifndef APP_HOST_FILE_ICON_CACHE_H_
#define APP_HOST_FILE_ICON_CACHE_H_

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/host/file_type_icon_loader.h"
#include "base/callback/callback.h"
#include "base/memory/weak_link.h"
#include "base/path/file_path.h"
#include "base/tasks/task_cancel_registry.h"

namespace app {

class FileIconCache {
 public:
  // Called with the loaded image, or null when the load failed.
  using Requester = base::Callback<void(FileIconImage*)>;

  explicit FileIconCache(std::unique_ptr<FileTypeIconLoader> loader);
  FileIconCache(const FileIconCache&) = delete;
  FileIconCache& operator=(const FileIconCache&) = delete;
  // Cuts off pending completions first, then frees the images.
  ~FileIconCache();

  // The cached image of the path's group at `size`; null when the path has no group yet or the
  // pair has no image.
  FileIconImage* Lookup(const base::FilePath& path, FileIconSize size) const;

  // Starts a load; the requester runs once on completion unless `tracker` cancelled the returned
  // id first. The cache is updated either way.
  base::TaskCancelRegistry::TaskId Load(const base::FilePath& path, FileIconSize size,
                                        Requester requester, base::TaskCancelRegistry* tracker);

 private:
  void OnLoaded(Requester wrapped_requester, std::u16string path, FileIconSize size,
                std::unique_ptr<FileIconImage> image, std::u16string group);

  std::unique_ptr<FileTypeIconLoader> loader_;
  std::map<std::u16string, std::u16string> group_by_path_;
  std::map<std::pair<std::u16string, FileIconSize>, std::unique_ptr<FileIconImage>>
      image_by_group_and_size_;
  base::WeakLinkIssuerFor<FileIconCache> weak_links_{this};
};

}  // namespace app

#endif  // APP_HOST_FILE_ICON_CACHE_H_
