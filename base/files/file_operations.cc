#include "base/files/file_operations.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "base/files/directory_walker.h"
#include "base/files/file_system_queries.h"
#include "base/files/internal/file_attributes.h"
#include "base/process/random_numbers.h"
#include "base/tasks/random_id_text.h"
#include "base/text/utf_conversion.h"

namespace base {

namespace {

constexpr char kTempFileExtension[] = ".tmp";
constexpr int kTempFileAttempts = 100;
constexpr int kTempDirectoryAttempts = 50;
constexpr int kTempDirectoryRandomMaximum = 32767;
constexpr mode_t kTempFileMode = 0600;
constexpr mode_t kTempDirectoryMode = 0700;
constexpr mode_t kDirectoryMode = 0777;  // narrowed by the umask
constexpr mode_t kPrivateDirectoryMode = 0700;
// The wildcard characters DeletePath recognises in a last component, and the pattern that
// matches every name.
constexpr char16_t kWildcardCharacters[] = u"*?";
constexpr char16_t kMatchAllPattern[] = u"*";
constexpr size_t kCopyBlockSize = 65536;

std::string Native(const FilePath& path) { return path.ToUtf8Text(); }

bool FitsLimit(const FilePath& path) { return path.Text().size() < kMaxPathUnits; }

bool ClearReadOnly(const std::string& native_path, uint32_t attributes) {
  if ((attributes & internal::kAttributeReadOnly) == 0) return true;
  return internal::SetReadOnlyAttribute(native_path, false);
}

// Deletes the entries of `directory` that match `pattern` (and, recursive, the directories among
// them with everything in them).
bool DeleteMatches(const FilePath& directory, const FilePath& pattern, bool recursive) {
  DirectoryWalker walker(directory, /*recursive=*/false,
                         DirectoryWalker::kFiles | DirectoryWalker::kDirectories, pattern);
  for (FilePath entry = walker.Next(); !entry.empty(); entry = walker.Next()) {
    const DirectoryEntryInfo info = walker.CurrentEntry();
    const std::string native = Native(entry);
    const bool is_folder = info.IsFolder();
    if ((recursive || !is_folder) && !ClearReadOnly(native, info.attributes)) return false;
    if (!is_folder) {
      if (unlink(native.c_str()) != 0) return false;
      continue;
    }
    if (!recursive) continue;
    // A link to a directory goes as the link: what it points to is outside this tree.
    if ((info.attributes & internal::kAttributeReparsePoint) != 0) {
      if (unlink(native.c_str()) != 0) return false;
      continue;
    }
    if (!DeleteMatches(entry, FilePath::FromUtf16(kMatchAllPattern), true)) return false;
    if (rmdir(native.c_str()) != 0) return false;
  }
  return true;
}

// Copies the contents, permissions and modification time of one file over `to`.
bool CopyFileContents(const std::string& from, const std::string& to) {
  int source = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  struct stat status;
  if (fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
    int saved = S_ISREG(status.st_mode) ? errno : EISDIR;
    close(source);
    errno = saved;
    return false;
  }
  int target = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, status.st_mode & 07777);
  if (target < 0) {
    int saved = errno;
    close(source);
    errno = saved;
    return false;
  }
  bool copied = true;
  std::unique_ptr<char[]> block(new char[kCopyBlockSize]);
  char* const buffer = block.get();
  for (;;) {
    ssize_t got = read(source, buffer, kCopyBlockSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      copied = false;
      break;
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      ssize_t written = write(target, buffer + done, static_cast<size_t>(got - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        copied = false;
        break;
      }
      done += written;
    }
    if (!copied) break;
  }
  int saved = errno;
  if (copied) {
    fchmod(target, status.st_mode & 07777);
    struct timespec times[2] = {status.st_atim, status.st_mtim};
    futimens(target, times);
  }
  if (close(target) != 0 && copied) {
    saved = errno;
    copied = false;
  }
  close(source);
  errno = saved;
  return copied;
}

// A rename that fails with EEXIST instead of replacing a target. File systems without the
// no-replace rename get a hard link to the new name (which fails the same way) and the old name
// removed.
bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno != EINVAL && errno != ENOSYS) return false;
  if (link(from.c_str(), to.c_str()) != 0) return false;
  if (unlink(from.c_str()) == 0) return true;
  const int saved = errno;
  unlink(to.c_str());
  errno = saved;
  return false;
}

bool CopyOneFileChecked(const FilePath& from, const FilePath& to) {
  if (from.ReferencesParent() || to.ReferencesParent()) return false;
  if (!FitsLimit(from) || !FitsLimit(to)) return false;
  const std::string target = Native(to);
  if (!CopyFileContents(Native(from), target)) return false;
  uint32_t attributes = internal::ReadPathAttributes(target);
  if (attributes == internal::kInvalidAttributes) return false;
  return ClearReadOnly(target, attributes);
}

}  // namespace

namespace {

// Makes the missing directories of `path` with `mode` (narrowed by the umask), parents first.
bool CreateDirectoryTreeWithMode(const FilePath& path, mode_t mode, FileError* error) {
  const std::string native = Native(path);
  uint32_t attributes = internal::ReadPathAttributes(native);
  if (attributes != internal::kInvalidAttributes) {
    if ((attributes & internal::kAttributeDirectory) != 0) return true;
    if (error != nullptr) *error = FileErrorNotADirectory;
    return false;
  }
  FilePath parent = path.Parent();
  if (parent == path) {
    if (error != nullptr) *error = FileErrorMissing;
    return false;
  }
  if (!CreateDirectoryTreeWithMode(parent, mode, error)) return false;
  if (mkdir(native.c_str(), mode) == 0) return true;
  int saved = errno;
  // Someone else made it between the check and the creation.
  if (saved == EEXIST && IsExistingDirectory(path)) return true;
  if (error != nullptr) *error = FileErrorFromSystem(saved);
  errno = saved;
  return false;
}

}  // namespace

bool CreateDirectoryTree(const FilePath& path, FileError* error) {
  return CreateDirectoryTreeWithMode(path, kDirectoryMode, error);
}

bool CreatePrivateDirectoryTree(const FilePath& path, FileError* error) {
  if (!CreateDirectoryTreeWithMode(path, kPrivateDirectoryMode, error)) return false;
  // A directory of ours made earlier with a wider mode is narrowed; one of another user is left
  // as it is (and cannot be changed anyway).
  const std::string native = Native(path);
  struct stat status;
  if (stat(native.c_str(), &status) != 0) return true;
  if (status.st_uid != geteuid() || (status.st_mode & 077) == 0) return true;
  if (chmod(native.c_str(), status.st_mode & 0700) == 0) return true;
  const int saved = errno;
  if (error != nullptr) *error = FileErrorFromSystem(saved);
  errno = saved;
  return false;
}

bool MakeDirectory(const FilePath& path) { return CreateDirectoryTree(path, nullptr); }

bool MakeTempFileIn(const FilePath& directory, FilePath* path) {
  for (int attempt = 0; attempt < kTempFileAttempts; ++attempt) {
    FilePath candidate = directory.AddAsciiComponent(GenerateRandomIdText() + kTempFileExtension);
    // The exclusive create makes sure the name was new.
    int descriptor =
        open(Native(candidate).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kTempFileMode);
    if (descriptor < 0) continue;
    close(descriptor);
    FilePath expanded = ExpandFilePath(candidate);
    *path = expanded.empty() ? candidate : expanded;
    return true;
  }
  return false;
}

bool MakeTempFile(FilePath* path) {
  FilePath directory;
  return GetTempDirectoryPath(&directory) && MakeTempFileIn(directory, path);
}

bool MakeTempDirectoryIn(const FilePath& base, WideStringSpan prefix, FilePath* path) {
  for (int attempt = 0; attempt < kTempDirectoryAttempts; ++attempt) {
    char number[48];
    snprintf(number, sizeof(number), "%d_%d", static_cast<int>(getpid()),
             RandomIntInRange(0, kTempDirectoryRandomMaximum));
    FilePath candidate = base.AddComponent(prefix.ToString() + WidenAscii(number));
    if (mkdir(Native(candidate).c_str(), kTempDirectoryMode) != 0) continue;
    *path = candidate;
    return true;
  }
  return false;
}

bool MakeTempDirectory(WideStringSpan prefix, FilePath* path) {
  FilePath directory;
  return GetTempDirectoryPath(&directory) && MakeTempDirectoryIn(directory, prefix, path);
}

bool DeletePath(const FilePath& path, bool recursive) {
  if (path.empty()) return true;
  if (!FitsLimit(path)) return false;
  const std::u16string last = path.LastComponent().Text();
  if (last.find_first_of(kWildcardCharacters) != std::u16string::npos) {
    return DeleteMatches(path.Parent(), FilePath::FromUtf16(last), recursive);
  }
  const std::string native = Native(path);
  uint32_t attributes = internal::ReadPathAttributes(native);
  if (attributes == internal::kInvalidAttributes) return true;  // nothing to delete
  if (!ClearReadOnly(native, attributes)) return false;
  const bool is_link = (attributes & internal::kAttributeReparsePoint) != 0;
  if ((attributes & internal::kAttributeDirectory) == 0 || is_link) {
    return unlink(native.c_str()) == 0;
  }
  if (recursive && !DeleteMatches(path, FilePath::FromUtf16(kMatchAllPattern), true)) return false;
  return rmdir(native.c_str()) == 0;
}

bool DeletePathAtRestart(const FilePath& path) {
  if (!FitsLimit(path)) return false;
  errno = ENOTSUP;
  return false;
}

bool CopyOneFile(const FilePath& from, const FilePath& to) { return CopyOneFileChecked(from, to); }

bool CopyTree(const FilePath& from, const FilePath& to, bool recursive) {
  if (!FitsLimit(from) || !FitsLimit(to)) return false;
  // Compare canonical forms, so that no spelling or link sneaks a copy into its own source.
  FilePath target = IsExistingPath(to) ? ExpandFilePath(to) : ExpandFilePath(to.Parent());
  if (target.empty()) return false;
  FilePath source = ExpandFilePath(from);
  if (source.empty()) return false;
  if (source == target || source.IsAncestorOf(target)) return false;

  const int32_t types =
      recursive ? DirectoryWalker::kFiles | DirectoryWalker::kDirectories : DirectoryWalker::kFiles;
  DirectoryWalker walker(from, recursive, types);
  if (!IsExistingPath(from)) return false;
  FilePath base = from;
  if (recursive && IsExistingDirectory(to)) base = from.Parent();

  // The starting path first, then every walked entry, each at the same place below `to`.
  FilePath current = from;
  bool is_directory = IsExistingDirectory(from);
  for (;;) {
    FilePath destination = to;
    if (!(current == base)) {
      if (!base.ChildRemainder(current, &destination)) return false;
    }
    if (is_directory) {
      if (!IsExistingDirectory(destination) &&
          mkdir(Native(destination).c_str(), kDirectoryMode) != 0) {
        return false;
      }
    } else if (!CopyOneFileChecked(current, destination)) {
      return false;
    }
    current = walker.Next();
    if (current.empty()) return true;
    const DirectoryEntryInfo info = walker.CurrentEntry();
    // A link to a directory is listed as a directory (and not descended into): it is copied as an
    // empty directory.
    is_directory = info.IsFolder();
  }
}

bool MovePath(const FilePath& from, const FilePath& to) {
  if (from.ReferencesParent() || to.ReferencesParent()) return false;
  return MovePathUnchecked(from, to);
}

bool MovePathUnchecked(const FilePath& from, const FilePath& to) {
  if (!FitsLimit(from) || !FitsLimit(to)) return false;
  const std::string source = Native(from);
  const std::string target = Native(to);
  const bool from_is_directory =
      IsExistingDirectory(from) &&
      (internal::ReadPathAttributes(source) & internal::kAttributeReparsePoint) == 0;
  int first_error;
  // A directory never replaces an existing target: it is not renamed over one but moved into it
  // by the copy below, as the move of a directory onto a directory does on the system these rules
  // come from.
  if (from_is_directory && IsExistingPath(to)) {
    first_error = EEXIST;
  } else if (rename(source.c_str(), target.c_str()) == 0) {
    return true;
  } else {
    first_error = errno;
  }

  if (!from_is_directory) {
    // Another file system: copy, then delete; a failed copy leaves no partial target.
    if (first_error == EXDEV) {
      if (CopyFileContents(source, target)) {
        if (unlink(source.c_str()) == 0) return true;
      } else {
        unlink(target.c_str());
      }
    }
    errno = first_error;
    return false;
  }

  // The copy lands in `to`, or in a new directory below it when `to` is a directory already.
  const FilePath copy_root = IsExistingDirectory(to) ? to.AddComponent(from.LastComponent()) : to;
  const bool copy_root_existed = IsExistingPath(copy_root);
  if (CopyTree(from, to, /*recursive=*/true)) {
    if (DeletePath(from, /*recursive=*/true)) return true;
  } else if (!copy_root_existed) {
    // Nothing half-done: the partial copy goes again, and the source is still whole.
    DeletePath(copy_root, /*recursive=*/true);
  }
  errno = first_error;
  return false;
}

bool MovePathWithoutReplacing(const FilePath& from, const FilePath& to) {
  if (from.ReferencesParent() || to.ReferencesParent()) {
    errno = EINVAL;
    return false;
  }
  if (!FitsLimit(from) || !FitsLimit(to)) {
    errno = ENAMETOOLONG;
    return false;
  }
  return RenameWithoutReplacing(Native(from), Native(to));
}

bool SwapInFile(const FilePath& from, const FilePath& to, FileError* error) {
  const std::string source = Native(from);
  const std::string target = Native(to);
  if (RenameWithoutReplacing(source, target)) return true;
  const FileError move_error = FileErrorFromSystem(errno);
  // The replacement needs a file to replace.
  struct stat status;
  int replace_errno = 0;
  if (lstat(target.c_str(), &status) != 0) {
    replace_errno = errno;
  } else if (rename(source.c_str(), target.c_str()) == 0) {
    return true;
  } else {
    replace_errno = errno;
  }
  const FileError replace_error = FileErrorFromSystem(replace_errno);
  if (error != nullptr) *error = replace_error == FileErrorMissing ? move_error : replace_error;
  errno = replace_errno;
  return false;
}

}  // namespace base
