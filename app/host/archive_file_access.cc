#include "app/host/archive_file_access.h"

#include <map>

#include "base/files/file.h"
#include "base/files/whole_file_io.h"
#include "base/path/file_path.h"

namespace app {

namespace {

// The calling thread's readers by archive path.
std::map<std::u16string, std::shared_ptr<ArchiveReader>>& ThreadCache() {
  thread_local std::map<std::u16string, std::shared_ptr<ArchiveReader>> cache;
  return cache;
}

bool IsArchiveComponent(const std::u16string& component) {
  constexpr size_t kLength = std::char_traits<char16_t>::length(kArchiveFileExtension);
  if (component.size() <= kLength) return false;
  size_t dot = component.rfind(u'.');
  if (dot == std::u16string::npos || component.size() - dot != kLength) return false;
  for (size_t i = 0; i < kLength; ++i) {
    char16_t unit = component[dot + i];
    if (unit >= u'A' && unit <= u'Z') unit = static_cast<char16_t>(unit + 32);
    if (unit != kArchiveFileExtension[i]) return false;
  }
  return true;
}

}  // namespace

bool SplitArchivePath(base::WideStringSpan path, std::u16string* archive_path,
                      std::u16string* inner_path) {
  base::FilePath full(path);
  base::FilePath current = full.WithoutTrailingSeparators();
  while (true) {
    base::FilePath parent = current.Parent();
    if (IsArchiveComponent(current.LastComponent().value())) {
      base::FilePath remainder;
      if (current != full.WithoutTrailingSeparators() && current.ChildRemainder(full, &remainder)) {
        *archive_path = current.value();
        *inner_path = remainder.value();
        return true;
      }
      return false;
    }
    if (parent == current || parent.empty()) return false;
    current = parent;
  }
}

std::shared_ptr<ArchiveReader> GetCachedArchiveReader(base::WideStringSpan archive_path) {
  auto& cache = ThreadCache();
  std::u16string key(archive_path.data(), archive_path.size());
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  auto reader = std::make_shared<ArchiveReader>(archive_path);
  if (!reader->ReadHeader()) return nullptr;
  cache.emplace(std::move(key), reader);
  return reader;
}

bool IsPlainInnerPath(base::WideStringSpan inner_path) {
  size_t start = 0;
  for (size_t i = 0; i <= inner_path.size(); ++i) {
    if (i < inner_path.size() && inner_path[i] != u'/' && inner_path[i] != u'\\') continue;
    std::u16string_view segment(inner_path.data() + start, i - start);
    if (segment.empty() || segment == u"." || segment == u"..") return false;
    start = i + 1;
  }
  return true;
}

bool ReadFileAllowingArchive(base::WideStringSpan path, std::string* out) {
  std::u16string archive_path, inner_path;
  if (!SplitArchivePath(path, &archive_path, &inner_path)) {
    return base::ReadRegularFile(base::FilePath(path), out);
  }
  // A file is named from the archive's root down, one plain name per component: a path that
  // would climb out of the tree, restart at its root or name a directory is no file of it.
  // The split tidies separators away, so the text as given after the archive is checked.
  std::u16string_view given(path.data(), path.size());
  std::u16string_view checked = inner_path;
  if (given.size() > archive_path.size() && given.starts_with(archive_path)) {
    checked = given.substr(archive_path.size() + 1);
  }
  if (!IsPlainInnerPath(checked)) return false;
  std::shared_ptr<ArchiveReader> reader = GetCachedArchiveReader(archive_path);
  if (reader == nullptr) return false;
  ArchiveEntryInfo info;
  if (!reader->GetEntryData(inner_path, &info)) return false;
  if (info.unpacked) {
    std::u16string real_path;
    if (!reader->ResolvePathCached(inner_path, &real_path)) return false;
    return base::ReadRegularFile(base::FilePath(real_path), out);
  }
  base::File file = base::OpenRegularFileForReading(base::FilePath(archive_path));
  if (!file.HasHandle()) return false;
  std::string bytes(info.size, '\0');
  if (info.size == 0) {
    out->clear();
    return true;
  }
  int got = file.ReadAtOffset(static_cast<int64_t>(info.offset), bytes.data(),
                              static_cast<int>(info.size));
  if (got != static_cast<int>(info.size)) return false;
  *out = std::move(bytes);
  return true;
}

void DropThreadArchiveCache() { ThreadCache().clear(); }

}  // namespace app
