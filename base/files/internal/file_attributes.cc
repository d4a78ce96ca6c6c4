/*
 * Turns stat mode bits into attribute bits. ReadPathAttributes looks at the entry itself with
 * lstat, and only for a link asks stat about the target.
 */
#include "base/files/internal/file_attributes.h"

#include <sys/stat.h>

namespace base::internal {

uint32_t AttributesOf(const struct stat& own_status, bool link_to_directory) {
  uint32_t attributes = 0;
  if (S_ISLNK(own_status.st_mode)) {
    attributes |= kAttributeReparsePoint;
    if (link_to_directory) attributes |= kAttributeDirectory;
  } else if (S_ISDIR(own_status.st_mode)) {
    attributes |= kAttributeDirectory;
  }
  if (!S_ISLNK(own_status.st_mode) && (own_status.st_mode & S_IWUSR) == 0) {
    attributes |= kAttributeReadOnly;
  }
  return attributes == 0 ? kAttributeNormal : attributes;
}

uint32_t ReadPathAttributes(const std::string& native_path) {
  struct stat own;
  if (lstat(native_path.c_str(), &own) != 0) return kInvalidAttributes;
  bool link_to_directory = false;
  if (S_ISLNK(own.st_mode)) {
    struct stat target;
    // A dangling link fails the stat and so counts as a link without the directory bit.
    link_to_directory = stat(native_path.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  }
  return AttributesOf(own, link_to_directory);
}

bool SetReadOnlyAttribute(const std::string& native_path, bool read_only) {
  struct stat status;
  if (lstat(native_path.c_str(), &status) != 0) return false;
  if (S_ISLNK(status.st_mode)) return true;  // links carry no permissions of their own
  mode_t mode = status.st_mode & 07777;
  // Setting and clearing is no round trip: 0666 becomes 0444, then 0644, because only the owner
  // regains write permission.
  mode = read_only ? (mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
  return chmod(native_path.c_str(), mode) == 0;
}

}  // namespace base::internal
