#include "win/kernel/named_pipe_path.h"

#include <cerrno>

#include "win/kernel/internal/named_object_files.h"

namespace win {

bool GetNamedPipeSocketPath(std::u16string_view pipe_name, std::string* path) {
  constexpr std::u16string_view kPrefix = u"\\\\.\\pipe\\";
  if (pipe_name.size() >= kPrefix.size()) {
    std::u16string folded(pipe_name.substr(0, kPrefix.size()));
    for (char16_t& unit : folded) {
      if (unit >= 'A' && unit <= 'Z') unit += 'a' - 'A';
    }
    if (folded == kPrefix) pipe_name.remove_prefix(kPrefix.size());
  }
  std::string directory;
  if (!internal::GetSharedObjectDirectory("pipes", &directory)) return false;
  // The name must fit beside the directory and its separator.
  constexpr std::size_t kHashedLength = 33;
  if (directory.size() + 1 + kHashedLength > kMaximumSocketPathLength) {
    errno = ENAMETOOLONG;
    return false;
  }
  *path = directory + "/" +
          internal::NamedObjectFileName(pipe_name, /*fold_case=*/true,
                                        kMaximumSocketPathLength - directory.size() - 1);
  return true;
}

}  // namespace win
