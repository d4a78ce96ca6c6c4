/*
 * Makes file records from a disk path, a file-system URL or an existing script File, and turns a
 * record into the File that scripts see when one is first asked for. Each factory fills only the
 * fields its source provides, and ScriptFile and HasSameSource later pick their branch from those
 * fields: the backing flag first, then the URL, then neither. The script File is cached in the
 * record and traced from there. The list at the end holds such records in order and reports the
 * paths or names that may be shown.
 */
#include "engine/html/fileapi/blob_file.h"

#include "engine/heap/gc_allocation.h"
#include "engine/html/fileapi/file_blob.h"
#include "runtime_base/text/text_codec.h"

namespace engine {

// Constant initialization puts these values in place before any dynamic initializer runs, so the
// interface template that start-up code fills in cannot be overwritten by a late initialization of
// this record.
constinit WrapperTypeRecord FileList::kWrapperTypeRecord = {
    kEngineOwnedWrapperTag, nullptr, nullptr, nullptr, nullptr, "FileList",
    kWrapperClassIdOther << 1};

namespace {

RefString TextOf(const std::u16string& units) {
  return RefString::Adopt(runtime_base::MakeStringRecordFromUtf16(units.data(), units.size()));
}

std::u16string WideOf(const RefString& text) {
  std::u16string units(text.Length(), u'\0');
  for (uint32_t i = 0; i < text.Length(); ++i) units[i] = text[i];
  return units;
}

// "/home/u/a.txt" gives "a.txt", and a path without a separator is returned whole. A path that
// ends in a separator gives an empty name.
std::u16string LastPathPart(const std::u16string& path) {
  size_t separator = path.find_last_of(u"/\\");
  return separator == std::u16string::npos ? path : path.substr(separator + 1);
}

}  // namespace

BlobFile* BlobFile::CreateForPath(const std::u16string& path, int32_t user_visibility) {
  return CreateForPathWithName(path, u"", user_visibility);
}

// Length and modification time keep their unknown values, -1 and not a number; the disk is not
// consulted here.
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
  // The backing flag stays 0, which is what sends this record to the URL branches of ScriptFile
  // and HasSameSource.
  file->user_visibility_ = user_visibility;
  file->name_ = name;
  file->file_system_url_ = url;
  file->length_ = metadata.length;
  file->modification_time_ = metadata.modification_time;
  return file;
}

BlobFile* BlobFile::CreateForScriptFile(FileBlob* script_file) {
  auto* file = MakeGarbageCollected<BlobFile>();
  file->has_backing_file_ = script_file->has_backing_file() ? 1 : 0;
  file->user_visibility_ = script_file->user_visibility();
  file->path_ = WideOf(script_file->path());
  file->name_ = WideOf(script_file->name());
  file->length_ = script_file->size();
  file->modification_time_ = script_file->snapshot_modification_time();
  file->relative_path_ = WideOf(script_file->relative_path());
  // Filling the cache here makes ScriptFile return this very object instead of building another.
  file->script_file_ = script_file;
  return file;
}

BlobFile* BlobFile::Clone(const BlobFile& source) {
  auto* file = MakeGarbageCollected<BlobFile>();
  *file = source;
  // The copy is a file of its own to scripts.
  file->script_file_ = nullptr;
  return file;
}

// The cached File is the record's one reference into the collected heap.
void BlobFile::Trace(runtime_base::GcTracer* tracer) const { tracer->TraceMember(script_file_); }

// Fields are read at the first call only, so a relative path set on the record after that does not
// reach the File.
FileBlob* BlobFile::ScriptFile() {
  if (script_file_ != nullptr) return script_file_;
  if (has_backing_file()) {
    script_file_ = FileBlob::ConstructForPathWithName(
        TextOf(path_), TextOf(name_), ContentTypeLookup::kWithPlatformTypes, user_visibility_);
  } else if (!file_system_url_.empty()) {
    FileMetadata metadata;
    metadata.length = length_;
    metadata.modification_time = modification_time_;
    script_file_ =
        FileBlob::ConstructForFileSystemUrl(file_system_url_, metadata, user_visibility_);
    // The URL constructor is not given the display name, so it is set separately.
    script_file_->set_name(TextOf(name_));
  } else {
    script_file_ = FileBlob::ConstructFromBlobData(TextOf(name_), modification_time_,
                                                   MakeBlobDataHandle(BlobData(), 0));
  }
  if (!relative_path_.empty()) script_file_->set_relative_path(TextOf(relative_path_));
  return script_file_;
}

// Display names play no part: two records for "/a/x" match even under different names. A record
// with a URL never matches one without.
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
  // Without this step the vector keeps its capacity for the next files.
  if (release_buffer) files_.shrink_to_fit();
}

// Invisible files are skipped, so an index into the result need not match one into the list.
std::vector<std::u16string> FileList::VisibleFilePaths() const {
  std::vector<std::u16string> paths;
  for (const BlobFile* file : files_) {
    if (file->user_visibility() != kUserVisible) continue;
    paths.push_back(file->has_backing_file() ? file->path() : file->name());
  }
  return paths;
}

}  // namespace engine
