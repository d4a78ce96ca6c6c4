// DownloadDirectoryPreference: a persistent partition's download folder, kept in its preferences
// under kKey. Made over a store whose value is empty, it writes the default download folder (path
// key 1013) there, so the folder a partition started with stays its own when the default moves.
//
//   app::DownloadDirectoryPreference* folder = context->GetDownloadDirectoryPreference();
//   if (folder != nullptr) Save(folder->value());
//
// The value is read from the store each time, so changes made through the store are seen at
// once. Main thread only.

#ifndef APP_SERVICES_PARTITIONS_DOWNLOAD_DIRECTORY_PREFERENCE_H_
#define APP_SERVICES_PARTITIONS_DOWNLOAD_DIRECTORY_PREFERENCE_H_

#include <stdint.h>

#include "base/path/file_path.h"

namespace app {

class PartitionPreferences;
class PreferenceRegistry;

class DownloadDirectoryPreference {
 public:
  static constexpr char kKey[] = "items.save_folder_override";
  // The platform's default download folder.
  static constexpr int32_t kDefaultFolderPathKey = 1013;

  // Registers kKey with an empty default.
  static void Register(PreferenceRegistry* registry);
  // Sets the store's value to the default download folder.
  static void SetDefault(PartitionPreferences* preferences);

  explicit DownloadDirectoryPreference(PartitionPreferences* preferences);
  DownloadDirectoryPreference(const DownloadDirectoryPreference&) = delete;
  DownloadDirectoryPreference& operator=(const DownloadDirectoryPreference&) = delete;

  // Empty when nothing (or no text) is stored.
  base::FilePath value() const;
  void set_value(const base::FilePath& folder);

 private:
  PartitionPreferences* preferences_;
};

}  // namespace app

#endif  // APP_SERVICES_PARTITIONS_DOWNLOAD_DIRECTORY_PREFERENCE_H_
