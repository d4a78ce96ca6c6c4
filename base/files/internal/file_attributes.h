// The attribute bits the file-system code tests, read from the system's status records.

#ifndef BASE_FILES_INTERNAL_FILE_ATTRIBUTES_H_
#define BASE_FILES_INTERNAL_FILE_ATTRIBUTES_H_

#include <stdint.h>
#include <sys/stat.h>

#include <string>

namespace base::internal {

inline constexpr uint32_t kAttributeReadOnly = 0x1;
inline constexpr uint32_t kAttributeDirectory = 0x10;
inline constexpr uint32_t kAttributeNormal = 0x80;
inline constexpr uint32_t kAttributeReparsePoint = 0x400;
// What a failed read gives. It has the reparse-point bit set, so nothing descends into a
// directory whose attributes cannot be read.
inline constexpr uint32_t kInvalidAttributes = 0xFFFFFFFF;

// The attributes of a path without following a final symbolic link: a link is a reparse point,
// and a directory as well when its target is one. Read-only means the owner may not write.
uint32_t ReadPathAttributes(const std::string& native_path);

// The attributes from a status record of the entry itself (lstat) and, for a link, whether its
// target is a directory.
uint32_t AttributesOf(const struct stat& own_status, bool link_to_directory);

// Clears (or sets) the read-only attribute: gives (or takes) the owner's write permission.
bool SetReadOnlyAttribute(const std::string& native_path, bool read_only);

}  // namespace base::internal

#endif  // BASE_FILES_INTERNAL_FILE_ATTRIBUTES_H_
