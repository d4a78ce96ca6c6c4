/*
 * Answers questions about paths by asking the system anew on each call; no results are kept
 * between calls. Existence and kind come from an attribute word, sizes and times from
 * QueryPathStatus, sums and emptiness from a DirectoryWalker. Texts from the environment, the user
 * database and getcwd pass through PathFromSystemText, which applies the length limit and trims
 * separators. FindFreePathSuffix only looks and reserves nothing.
 */
#include "base/files/file_system_queries.h"

#include <limits.h>
#include <pwd.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <string>

#include "base/files/directory_walker.h"
#include "base/files/internal/file_attributes.h"
#include "base/files/internal/posix_file_times.h"
#include "base/text/utf_conversion.h"

namespace base {

namespace {

// The numbered-name format of FindFreePathSuffix, filled with the attempt number.
constexpr char kUniquePathSuffixFormat[] = " (%d)";
constexpr int kUniquePathAttempts = 100;
// Where home is when nothing better is known: the root, in three units.
constexpr char16_t kFallbackHomeDirectory[] = u"/./";
constexpr char kDefaultTempDirectory[] = "/tmp";
// The longest path the component limit leaves room for (the limit less a separator and a NUL).
constexpr int32_t kComponentLimitBase = 258;

// 259 units still fit, 260 do not.
bool FitsLimit(const FilePath& path) { return path.Text().size() < kMaxPathUnits; }

// A path from a system text, without trailing separators; false when it reaches the limit.
bool PathFromSystemText(const char* text, FilePath* out) {
  // Null and empty are treated alike, so an unset variable and an empty one both send the caller
  // on to its next source. `out` is written on success alone.
  if (text == nullptr || text[0] == '\0') return false;
  FilePath path = FilePath::FromUtf8Text(text);
  if (!FitsLimit(path)) return false;
  *out = path.WithoutTrailingSeparators();
  return true;
}

bool IsFreeWithSuffix(const FilePath& path, WideStringSpan suffix) {
  if (IsExistingPath(path)) return false;
  // Without a suffix the second name would be the path just checked.
  if (suffix.empty()) return true;
  return !IsExistingPath(FilePath::FromUtf16(path.Text() + suffix.ToString()));
}

}  // namespace

bool IsExistingPath(const FilePath& path) {
  return internal::ReadPathAttributes(path.ToUtf8Text()) != internal::kInvalidAttributes;
}

bool IsExistingDirectory(const FilePath& path) {
  // The invalid value is ruled out before the directory bit is read, since its bits describe no
  // file.
  uint32_t attributes = internal::ReadPathAttributes(path.ToUtf8Text());
  return attributes != internal::kInvalidAttributes &&
         (attributes & internal::kAttributeDirectory) != 0;
}

// access judges by the real user and group ids, not the effective ones.
bool CanWriteAtPath(const FilePath& path) { return access(path.ToUtf8Text().c_str(), W_OK) == 0; }

bool QueryPathStatus(const FilePath& path, FileStatus* status) {
  // Filled as a local first, so that a failure leaves the caller's record alone.
  FileStatus read;
  if (!internal::QueryPathStatusFollowingLinks(path.ToUtf8Text().c_str(), &read)) return false;
  // The query follows links and so cannot tell whether the path was one; the caller's own value is
  // carried over instead.
  read.is_symbolic_link = status->is_symbolic_link;
  *status = read;
  return true;
}

bool GetSizeOfPath(const FilePath& path, int64_t* size) {
  FileStatus status;
  if (!QueryPathStatus(path, &status)) return false;
  *size = status.size;
  return true;
}

int64_t SumDirectoryBytes(const FilePath& root) {
  int64_t total = 0;
  // Directories are left out of the walk's results, so their own sizes do not count.
  DirectoryWalker walker(root, /*recursive=*/true, DirectoryWalker::kFiles);
  while (!walker.Next().empty()) total += walker.CurrentEntry().ByteSize();
  return total;
}

bool DirectoryHasNoEntries(const FilePath& path) {
  DirectoryWalker walker(path, /*recursive=*/false,
                         DirectoryWalker::kFiles | DirectoryWalker::kDirectories);
  return walker.Next().empty();
}

int32_t GetComponentLengthLimit(const FilePath& path) {
  // The volume is the one of the nearest existing ancestor, as for a path still to be made.
  FilePath volume_probe = path;
  struct statvfs volume;
  for (;;) {
    if (statvfs(volume_probe.ToUtf8Text().c_str(), &volume) == 0) break;
    FilePath parent = volume_probe.Parent();
    // A path that is its own parent is the top; without this test the climb would never end.
    if (parent == volume_probe) return -1;
    volume_probe = parent;
  }
  FilePath trimmed = path.WithoutTrailingSeparators();
  int32_t length = static_cast<int32_t>(trimmed.Text().size());
  // For a path of 100 units the room is 158: 100, a separator and 158 make 259, just under the
  // limit. A volume limit of 255 then gives 158; a path of 270 units gives 0.
  int32_t room = kComponentLimitBase - length;
  if (room < 0) room = 0;
  int32_t volume_limit = static_cast<int32_t>(volume.f_namemax);
  return volume_limit < room ? volume_limit : room;
}

FilePath ExpandFilePath(const FilePath& path) {
  char resolved[PATH_MAX];
  if (realpath(path.ToUtf8Text().c_str(), resolved) == nullptr) return FilePath();
  FilePath expanded = FilePath::FromUtf8Text(resolved);
  return FitsLimit(expanded) ? expanded : FilePath();
}

bool GetTempDirectoryPath(FilePath* path) {
  const char* from_environment = getenv("TMPDIR");
  // An empty TMPDIR counts as unset, but one that is too long makes the call fail and does not
  // fall back to /tmp.
  const char* text = from_environment != nullptr && from_environment[0] != '\0'
                         ? from_environment
                         : kDefaultTempDirectory;
  return PathFromSystemText(text, path);
}

FilePath GetHomeDirectoryPath() {
  FilePath home;
  if (PathFromSystemText(getenv("HOME"), &home)) return home;
  struct passwd entry;
  struct passwd* found = nullptr;
  char buffer[4096];
  // getpwuid_r also returns 0 when the user has no entry, with `found` null. pw_dir points into
  // `buffer`, so it has to be converted before this function returns.
  if (getpwuid_r(getuid(), &entry, buffer, sizeof(buffer), &found) == 0 && found != nullptr &&
      PathFromSystemText(found->pw_dir, &home)) {
    return home;
  }
  if (GetTempDirectoryPath(&home)) return home;
  return FilePath::FromUtf16(kFallbackHomeDirectory);
}

bool ReadWorkingDirectory(FilePath* path) {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof(buffer)) == nullptr) return false;
  return PathFromSystemText(buffer, path);
}

int32_t FindFreePathSuffix(const FilePath& path, WideStringSpan suffix) {
  if (IsFreeWithSuffix(path, suffix)) return 0;
  for (int n = 1; n <= kUniquePathAttempts; ++n) {
    char numbered[32];
    snprintf(numbered, sizeof(numbered), kUniquePathSuffixFormat, n);
    // The number goes before the extension and the suffix after it: for n = 3 and ".part", "name
    // (3).txt" and "name (3).txt.part" must both be free.
    if (IsFreeWithSuffix(path.WithAsciiSuffixBeforeExtension(numbered), suffix)) return n;
  }
  return -1;
}

}  // namespace base
