/*
 * Maps each application key to a platform key, a shell folder or the downloads known folder, and
 * appends a directory name where the key calls for one. Registration hands ResolveAppPath to the
 * path registry; it runs Resolve on a scratch path and copies the result out only on success. The
 * logs key goes back through the registry for the application's directory, so it relies on the
 * provider being registered. The directory name is the one piece of shared state; a mutex guards
 * it.
 */
#include "app/api/app_path_provider.h"

#include <mutex>

#include "base/files/file_error.h"
#include "base/files/file_operations.h"
#include "base/files/file_system_queries.h"
#include "base/files/path_keys.h"
#include "base/text/utf_conversion.h"
#include "win/com_memory.h"
#include "win/shell/known_folders.h"

namespace app {

namespace {

// Shell folder numbers of the music, pictures and video folders.
constexpr int kCsidlMusic = 13;
constexpr int kCsidlVideos = 14;
constexpr int kCsidlPictures = 39;

std::mutex g_name_lock;
std::u16string* g_directory_name = nullptr;

// Returns a copy made under the lock, so a later rename cannot change a string the caller is still
// using.
std::u16string DirectoryName() {
  std::lock_guard<std::mutex> hold(g_name_lock);
  return g_directory_name != nullptr ? *g_directory_name : std::u16string(u"kiln");
}

bool ShellFolder(int folder, base::FilePath* path) {
  char16_t buffer[260] = {};
  if (!win::Succeeded(win::SHGetFolderPathW(nullptr, folder, 0, 0, buffer))) return false;
  *path = base::FilePath(std::u16string(buffer));
  // A call that succeeds without any text counts as no folder.
  return !path->empty();
}

bool Created(const base::FilePath& path) {
  base::FileError error;
  return base::IsExistingDirectory(path) || base::CreateDirectoryTree(path, &error);
}

bool Resolve(int32_t key, base::FilePath* path) {
  base::FilePath base_path;
  switch (key) {
    case 1000:
      return base::GetPathForKey(base::kPathModuleDirectory, path);
    case 1001:
    case 1002:
      return base::GetPathForKey(base::kPathLocalAppData, path) && Created(*path);
    case 1008:
      return ShellFolder(win::kCsidlPersonal, path) && Created(*path);
    case 1009:
      return ShellFolder(kCsidlMusic, path);
    case 1010:
      return ShellFolder(kCsidlPictures, path);
    case 1011:
      return ShellFolder(kCsidlVideos, path);
    case 1013: {
      char16_t* folder = nullptr;
      if (!win::Succeeded(win::SHGetKnownFolderPath(win::kFolderIdDownloads, 0, 0, &folder)) ||
          folder == nullptr) {
        return false;
      }
      *path = base::FilePath(std::u16string(folder));
      // The path holds its own copy of the text by now, so the shell's allocation can go.
      win::CoTaskMemFree(folder);
      return !path->empty();
    }
    case 1019:
      return base::GetPathForKey(base::kPathModuleFile, path);
    case kApplicationDirectoryKey:
      if (!base::GetPathForKey(base::kPathRoamingAppData, &base_path)) return false;
      *path = base_path.AddComponent(DirectoryName());
      return true;
    case kApplicationCacheKey:
      if (!base::GetPathForKey(base::kPathInternetCache, &base_path)) return false;
      *path = base_path.AddComponent(DirectoryName());
      return true;
    case kApplicationLogsKey:
      // No lock may be held across this nested lookup: resolving the directory key takes
      // g_name_lock, which is not recursive.
      if (!base::GetPathForKey(kApplicationDirectoryKey, &base_path)) return false;
      *path = base_path.AddComponent(u"logs");
      return true;
    default:
      return false;
  }
}

}  // namespace

void RegisterAppPathProvider() { base::RegisterPathKeyProvider(&ResolveAppPath); }

bool ResolveAppPath(int32_t key, base::FilePath* path) {
  base::FilePath resolved;
  if (!Resolve(key, &resolved)) return false;
  *path = resolved;
  return true;
}

bool SetApplicationDirectoryName(const std::string& name) {
  std::u16string wide = base::ConvertUtf8ToWide(name);
  // These checks come before anything is changed, so a refused name leaves the current one in
  // force.
  if (wide.empty() || base::FilePath::IsBlankOrDotName(wide) ||
      wide.find_first_of(u"/\\") != std::u16string::npos ||
      wide.find(u'\0') != std::u16string::npos) {
    return false;
  }
  std::lock_guard<std::mutex> hold(g_name_lock);
  if (g_directory_name == nullptr) g_directory_name = new std::u16string;
  *g_directory_name = wide;
  return true;
}

}  // namespace app
