/*
 * Moves files and folders into the desktop trash and remembers what this process put there.
 * MoveToTrash checks the path, lets FindTrashFor pick the home trash or one on the item's own file
 * system, reserves a name through ReserveRecord and then renames the item into place. The record
 * comes before the rename, so a failed rename has to take the record away again. The list of
 * trashed items is the only state shared between threads, and its mutex is held just for the list
 * and not during file work.
 */
#include "win/shell/trash.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <mutex>

#include "win/internal/posix_files.h"

namespace win {

namespace {

struct Trashed {
  std::mutex mutex;
  std::vector<TrashedItem> items;
};

Trashed& GetTrashed() {
  static auto* trashed = new Trashed;  // never destroyed
  return *trashed;
}

// Gives false so that a caller can store the text and return in one statement; a null `error`
// drops the text.
bool Fail(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
  return false;
}

// A variable that is unset or holds a relative path is passed over; when neither gives an absolute
// path the result is empty, which FindTrashFor takes as no home trash.
std::string HomeTrash() {
  const char* data = getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/Trash";
  const char* home = getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::string();
  return std::string(home) + "/.local/share/Trash";
}

// Expects an absolute path: "/a/b" gives "/a", and "/a" gives "/" and not an empty string.
std::string Parent(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool DeviceOf(const std::string& path, dev_t* device) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return false;
  *device = info.st_dev;
  return true;
}

// The highest folder above `path` on the same file system (its mount point).
std::string TopOf(const std::string& directory, dev_t device) {
  std::string top = directory;
  // Climbs until the parent is on another device or cannot be read. With a volume mounted at
  // /mnt/usb, /mnt/usb/a/b climbs to /mnt/usb and stops, because /mnt has another device.
  while (top != "/") {
    const std::string up = Parent(top);
    dev_t up_device;
    if (!DeviceOf(up, &up_device) || up_device != device) break;
    top = up;
  }
  return top;
}

bool IsRealDirectory(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The existing trash of the file system whose top is `top`, or empty.
std::string VolumeTrash(const std::string& top) {
  // The root becomes an empty prefix, so the names below start with one slash.
  const std::string base = top == "/" ? std::string() : top;
  const std::string shared = base + "/.Trash";
  struct stat info;
  if (lstat(shared.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
    const std::string own = shared + "/" + std::to_string(getuid());
    // For user 1000 this is .Trash/1000, made on first use. When it is neither there nor can be
    // made, the .Trash-1000 folder is tried instead, and that one is never created here.
    if (IsRealDirectory(own) || mkdir(own.c_str(), 0700) == 0) return own;
  }
  const std::string own = base + "/.Trash-" + std::to_string(getuid());
  return IsRealDirectory(own) ? own : std::string();
}

// Refuses "/a/../b" and "/a/./b" by comparing whole parts, so a name such as "..b" passes. A
// trailing slash is refused because MoveToTrash takes the text after the last slash as the item's
// name.
bool ValidPath(const std::string& path) {
  if (path.empty() || path[0] != '/' || path == "/") return false;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(start, end - start);
    if (part == "." || part == "..") return false;
    start = end + 1;
  }
  return path.back() != '/';
}

// The original path as the record writes it: bytes outside the safe set percent-encoded.
std::string EncodePath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (unsigned char c : path) {
    // The percent sign is not in the set and becomes %25, so encoded text can be decoded without
    // doubt; a space becomes %20, and a two-byte UTF-8 letter becomes two such groups.
    if (isalnum(c) || strchr("/-_.~!$&'()*+,;=:@", c) != nullptr) {
      encoded.push_back(static_cast<char>(c));
    } else {
      encoded.push_back('%');
      encoded.push_back(kHex[c >> 4]);
      encoded.push_back(kHex[c & 15]);
    }
  }
  return encoded;
}

std::string LocalTimeText() {
  const time_t now = time(nullptr);
  struct tm parts;
  localtime_r(&now, &parts);
  char text[32];
  strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &parts);
  return text;
}

// Makes info/<name>.trashinfo under a name no other record holds; gives the name.
bool ReserveRecord(const std::string& trash, const std::string& base_name,
                   const std::string& original, std::string* name) {
  const std::string record =
      "[Trash Info]\nPath=" + EncodePath(original) + "\nDeletionDate=" + LocalTimeText() + "\n";
  // The first try uses the plain name; later ones put a number before the last extension, so
  // "notes.txt" becomes "notes.2.txt", then "notes.3.txt". A name without a dot, or with its only
  // dot in front, gets the number at its end: ".profile.2".
  for (int attempt = 0; attempt < 10000; ++attempt) {
    std::string candidate = base_name;
    if (attempt > 0) {
      const std::size_t dot = base_name.find_last_of('.');
      const std::string suffix = "." + std::to_string(attempt + 1);
      candidate = dot == std::string::npos || dot == 0
                      ? base_name + suffix
                      : base_name.substr(0, dot) + suffix + base_name.substr(dot);
    }
    const std::string info_path = trash + "/info/" + candidate + ".trashinfo";
    struct stat existing;
    // An item may lie in "files" without a record, and renaming onto it could replace it, so its
    // name counts as taken.
    if (lstat((trash + "/files/" + candidate).c_str(), &existing) == 0) continue;
    // O_EXCL makes creating the record the claim on the name: of two callers trying the same one,
    // one succeeds and the other sees EEXIST and goes on to the next number.
    const int fd = open(info_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written =
        write(fd, record.data(), record.size()) == static_cast<ssize_t>(record.size());
    close(fd);
    // A short write also counts as failure, so no partial record stays behind.
    if (!written) {
      unlink(info_path.c_str());
      return false;
    }
    *name = candidate;
    return true;
  }
  return false;
}

}  // namespace

bool FindTrashFor(const std::string& path, std::string* trash_directory) {
  if (!ValidPath(path)) return false;
  struct stat item;
  // lstat looks at a symbolic link itself, since the link and not its target is what gets moved.
  if (lstat(path.c_str(), &item) != 0) return false;
  const std::string home = HomeTrash();
  dev_t home_device;
  // The home trash's folder may not exist yet: its nearest existing parent tells the device.
  std::string probe = home;
  while (!probe.empty() && probe != "/" && !DeviceOf(probe, &home_device)) probe = Parent(probe);
  // The loop above stops at "/" without asking for its device, so the device is read again here.
  // Devices must match because rename cannot cross file systems.
  if (!home.empty() && DeviceOf(probe, &home_device) && home_device == item.st_dev) {
    *trash_directory = home;
    return true;
  }
  const std::string trash = VolumeTrash(TopOf(Parent(path), item.st_dev));
  if (trash.empty()) return false;
  *trash_directory = trash;
  return true;
}

bool MoveToTrash(const std::string& path, std::string* error) {
  if (!ValidPath(path)) return Fail(error, path + ": not an absolute path of an item");
  struct stat item;
  if (lstat(path.c_str(), &item) != 0) return Fail(error, path + ": " + strerror(errno));
  std::string trash;
  if (!FindTrashFor(path, &trash)) return Fail(error, path + ": its file system has no trash");
  if (!internal::CreateDirectoryTree(trash + "/files") ||
      !internal::CreateDirectoryTree(trash + "/info")) {
    return Fail(error, trash + ": the trash cannot be made");
  }
  std::string name;
  const std::string base_name = path.substr(path.find_last_of('/') + 1);
  if (!ReserveRecord(trash, base_name, path, &name)) {
    return Fail(error, trash + ": no record can be written");
  }
  const std::string target = trash + "/files/" + name;
  if (rename(path.c_str(), target.c_str()) != 0) {
    // Saved first, since the unlink below may change errno.
    const int failure = errno;
    unlink((trash + "/info/" + name + ".trashinfo").c_str());
    return Fail(error, path + ": cannot be moved into the trash: " + strerror(failure));
  }
  Trashed& trashed = GetTrashed();
  std::lock_guard<std::mutex> hold(trashed.mutex);
  trashed.items.push_back({path, trash, name});
  return true;
}

std::vector<TrashedItem> GetTrashedItems() {
  Trashed& trashed = GetTrashed();
  std::lock_guard<std::mutex> hold(trashed.mutex);
  return trashed.items;
}

}  // namespace win
