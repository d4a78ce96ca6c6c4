#include "engine/html/fileapi/blob_file.h"

#include "engine/heap/gc_allocation.h"

namespace engine {
namespace {

std::u16string LastPathPart(const std::u16string& path) {
  size_t separator = path.find_last_of(u"/\\");
  return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

}  // namespace

BlobFile* BlobFile::CreateForPath(const std::u16string& path, int32_t user_visibility) {
  return CreateForPathWithName(path, u"", user_visibility);
}

BlobFile* BlobFile::CreateForPathWithName(const std::u16string& path, const std::u16string& name,
                                          int32_t user_visibility) {
  auto* file = MakeGarbageCollected<BlobFile>();
  file->has_backing_file_ = 1;
  file->user_visibility_ = user_visibility;
  file->path_ = path;
  file->name_ = name.empty() ? LastPathPart(path) : name;
  return file;
}

BlobFile* BlobFile::CreateForFileSystemUrl(const std::u16string& name, const std::string& url,
                                           const Metadata& metadata, int32_t user_visibility) {
  auto* file = MakeGarbageCollected<BlobFile>();
  file->user_visibility_ = user_visibility;
  file->name_ = name;
  file->file_system_url_ = url;
  file->length_ = metadata.length;
  file->modification_time_ = metadata.modification_time;
  return file;
}

BlobFile* BlobFile::Clone(const BlobFile& source) {
  auto* file = MakeGarbageCollected<BlobFile>();
  *file = source;
  return file;
}

bool BlobFile::HasSameSource(const BlobFile& other) const {
  if (has_backing_file_ != other.has_backing_file_) return false;
  if (has_backing_file()) return path_ == other.path_;
  if (!file_system_url_.empty() || !other.file_system_url_.empty()) {
    return file_system_url_ == other.file_system_url_;
  }
  // Blob data: only the same object shares its blob.
  return this == &other;
}

void FileList::Clear(bool release_buffer) {
  files_.clear();
  if (release_buffer) files_.shrink_to_fit();
}

std::vector<std::u16string> FileList::VisibleFilePaths() const {
  std::vector<std::u16string> paths;
  for (const BlobFile* file : files_) {
    if (file->user_visibility() != kUserVisible) continue;
    paths.push_back(file->has_backing_file() ? file->path() : file->name());
  }
  return paths;
}

}  // namespace engine
