/*
 * Fills in the fields of a path-backed file.
 */
#include "engine/editing/blob_file.h"

namespace engine {

File::Fields File::FromPath(const std::u16string& path, const std::u16string& display_name) {
  Fields fields;
  fields.backing = Backing::kPath;
  fields.path = path;
  if (!display_name.empty()) {
    fields.name = display_name;
  } else {
    // Either separator counts: in "/tmp/a.txt" the last is at 4, giving "a.txt"; a trailing one
    // gives an empty name.
    size_t slash = path.find_last_of(u"/\\");
    fields.name = slash == std::u16string::npos ? path : path.substr(slash + 1);
  }
  return fields;
}

}  // namespace engine
