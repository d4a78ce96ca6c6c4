/*
 * Keeps a download folder as text in the preference store it is given, with no copy of its own, so
 * objects over one store agree. A missing or non-text value reads as an empty path, and setting an
 * empty path removes the key.
 */
#include "app/services/partitions/download_directory_preference.h"

#include <string>

#include "app/services/partitions/partition_preferences.h"
#include "app/services/partitions/preference_registry.h"
#include "base/files/path_keys.h"
#include "base/values/value.h"

namespace app {

void DownloadDirectoryPreference::Register(PreferenceRegistry* registry) {
  registry->RegisterDefault(kKey, base::Value(""));
}

void DownloadDirectoryPreference::SetDefault(PartitionPreferences* preferences) {
  base::FilePath folder;
  base::GetPathForKey(kDefaultFolderPathKey, &folder);
  // Over an empty store the constructor may already write the default. set_value then writes it
  // again, or removes the key if `folder` is still empty.
  DownloadDirectoryPreference(preferences).set_value(folder);
}

DownloadDirectoryPreference::DownloadDirectoryPreference(PartitionPreferences* preferences)
    : preferences_(preferences) {
  if (!value().empty()) return;
  base::FilePath folder;
  if (base::GetPathForKey(kDefaultFolderPathKey, &folder) && !folder.empty()) set_value(folder);
}

base::FilePath DownloadDirectoryPreference::value() const {
  const base::Value* stored = preferences_->GetValue(kKey);
  std::u16string text;
  if (stored == nullptr || !stored->AsString(&text)) return base::FilePath();
  return base::FilePath(text);
}

void DownloadDirectoryPreference::set_value(const base::FilePath& folder) {
  if (folder.empty()) {
    preferences_->RemoveValue(kKey);
    return;
  }
  preferences_->SetValue(kKey, base::Value(base::WideStringSpan(folder.value())));
}

}  // namespace app
