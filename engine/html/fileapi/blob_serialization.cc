// Blobs and files inside cloned script values: a blob travels as its id, type and size ('b'), a
// file as its file record ('f'), a file list as its length and a file record for each file ('l');
// their shared data records ride in the cloned value's list of blob
// handles, where the reader finds them again by id. A reader given an id the list does not hold
// fails the read: a clone never makes a blob of data it did not carry (a file with a path is the
// one exception: it reads the disk again, as the original does).
//
// A writer given a blob-info list appends an entry for each blob and file instead and writes its
// index ('i' for a blob, 'e' for a file, 'L' with one index per file for a list); a reader takes
// the entries back from the same list, from wire version 6 on, and refuses an index past its end.

#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/serialization/cloned_value_data.h"
#include "engine/bindings/serialization/host_object_serialization.h"
#include "engine/bindings/serialization/transfer_list.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/html/fileapi/blob_bindings.h"
#include "engine/html/fileapi/blob_file.h"
#include "engine/html/fileapi/file_blob.h"

namespace engine {
namespace {

RefString Latin1Text(const std::string& text) {
  RefString result;
  MakeRefString(&result, text.c_str());
  return result;
}

// Keeps the blob's data with the cloned value; false without a value to keep it in.
bool KeepHandle(HostObjectWriter& out, const Blob& blob) {
  if (out.data() == nullptr) return false;
  out.data()->blob_handles().push_back(blob.data_handle());
  return true;
}

base::RefPtr<BlobDataHandle> FindHandle(HostObjectReader& in, const RefString& id) {
  if (in.data() == nullptr) return nullptr;
  std::string text = RefStringToUtf8(id);
  for (const base::RefPtr<base::RefCountedObject>& kept : in.data()->blob_handles()) {
    // Only the writers here add to the list, and only blob data handles.
    auto* handle = static_cast<BlobDataHandle*>(kept.get());
    if (handle->id() == text) return base::RefPtr<BlobDataHandle>(handle);
  }
  return nullptr;
}

bool RefuseClosed(HostObjectWriter& out, const Blob& blob) {
  if (!blob.closed()) return false;
  out.errors().ThrowDomException(kDataCloneErrorCode, blob.IsFile()
                                                          ? "A closed file cannot be cloned."
                                                          : "A closed blob cannot be cloned.");
  return true;
}

// Appends `entry` to the writer's blob-info list and writes its index.
void WriteBlobInfoIndex(HostObjectWriter& out, BlobInfoEntry entry) {
  BlobInfoList* list = out.blob_info();
  out.WriteUint32(static_cast<uint32_t>(list->size()));
  list->push_back(std::move(entry));
}

// The entry a varint index names, or null (no list, an old version, past the end, no index).
const BlobInfoEntry* ReadBlobInfoIndex(HostObjectReader& in) {
  uint32_t index = 0;
  if (!in.ReadUint32(&index)) return nullptr;
  return in.BlobInfoAt(index);
}

bool WriteBlob(HostObjectWriter& out, WrappableObject* object) {
  auto* blob = static_cast<Blob*>(object);
  if (RefuseClosed(out, *blob) || !KeepHandle(out, *blob)) return false;
  if (out.blob_info() != nullptr) {
    BlobInfoEntry entry;
    entry.uuid = Latin1Text(blob->id());
    entry.type = blob->type();
    entry.size = static_cast<uint64_t>(blob->size());
    out.WriteTag(kBlobIndexTag);
    WriteBlobInfoIndex(out, std::move(entry));
    return true;
  }
  out.WriteTag(kBlobTag);
  out.WriteUtf8String(Latin1Text(blob->id()));
  out.WriteUtf8String(blob->type());
  out.WriteUint64(static_cast<uint64_t>(blob->size()));
  return true;
}

// The blob over the carried handle `id` names, when it has `size` bytes.
Blob* BlobOf(HostObjectReader& in, const RefString& id, uint64_t size) {
  base::RefPtr<BlobDataHandle> handle = FindHandle(in, id);
  if (handle == nullptr || static_cast<uint64_t>(handle->size()) != size) return nullptr;
  return MakeGarbageCollected<Blob>(std::move(handle));
}

WrappableObject* ReadBlob(HostObjectReader& in, uint8_t) {
  // Blobs came with wire version 3.
  if (in.wire_version() < 3) return nullptr;
  RefString id;
  RefString type;
  uint64_t size = 0;
  if (!in.ReadUtf8String(&id) || !in.ReadUtf8String(&type) || !in.ReadUint64(&size)) {
    return nullptr;
  }
  return BlobOf(in, id, size);
}

WrappableObject* ReadBlobIndex(HostObjectReader& in, uint8_t) {
  const BlobInfoEntry* entry = ReadBlobInfoIndex(in);
  return entry != nullptr ? BlobOf(in, entry->uuid, entry->size) : nullptr;
}

SerializedFile RecordOf(const FileBlob* file) {
  SerializedFile record;
  record.path = file->has_backing_file() ? file->path() : RefString();
  record.name = file->name();
  record.relative_path = file->relative_path();
  record.uuid = Latin1Text(file->id());
  record.type = file->type();
  record.has_snapshot = file->snapshot_size() >= 0;
  if (record.has_snapshot) {
    record.snapshot_size = static_cast<uint64_t>(file->snapshot_size());
    record.snapshot_time = file->snapshot_modification_time();
  }
  record.user_visible = file->user_visibility() == kUserVisible;
  return record;
}

// The file's entry in a blob-info list: the snapshot's size and time when its size is known,
// else the backing file's on disk, else 0 and no time; the time in seconds.
BlobInfoEntry EntryOf(const FileBlob* file) {
  BlobInfoEntry entry;
  entry.is_file = 1;
  entry.uuid = Latin1Text(file->id());
  entry.type = file->type();
  int64_t size = 0;
  double time = kUnknownFileTime;
  file->CaptureSnapshot(&size, &time);
  entry.size = static_cast<uint64_t>(size > 0 ? size : 0);
  entry.last_modified = time / kLegacyFileTimeFactor;
  entry.file_path = file->has_backing_file() ? file->path() : RefString();
  entry.file_name = file->name();
  return entry;
}

// The file's payload without its tag: its index in the blob-info list, or its file record.
void WriteFileBody(HostObjectWriter& out, const FileBlob* file) {
  if (out.blob_info() != nullptr) {
    WriteBlobInfoIndex(out, EntryOf(file));
  } else {
    WriteFileRecord(out, RecordOf(file));
  }
}

bool WriteFile(HostObjectWriter& out, WrappableObject* object) {
  auto* file = static_cast<FileBlob*>(object);
  if (RefuseClosed(out, *file) || !KeepHandle(out, *file)) return false;
  out.WriteTag(out.blob_info() != nullptr ? kFileIndexTag : kFileTag);
  WriteFileBody(out, file);
  return true;
}

FileBlob* ReadFileBody(HostObjectReader& in) {
  SerializedFile record;
  if (!ReadFileRecord(in, &record)) return nullptr;
  base::RefPtr<BlobDataHandle> handle = FindHandle(in, record.uuid);
  if (handle == nullptr) return nullptr;
  int32_t visibility = record.user_visible ? kUserVisible : kUserInvisible;
  FileBlob* file = nullptr;
  if (!record.path.IsEmpty() && !record.has_snapshot) {
    // A file by path without a snapshot reads the disk again, as the original does.
    file = FileBlob::ConstructForPathWithName(record.path, record.name,
                                              ContentTypeLookup::kWithPlatformTypes, visibility);
  } else if (!record.path.IsEmpty()) {
    FileMetadata metadata;
    metadata.path = record.path;
    metadata.length = static_cast<int64_t>(record.snapshot_size);
    metadata.modification_time = record.snapshot_time;
    file = FileBlob::ConstructFromMetadata(record.name, metadata, visibility);
  } else {
    if (record.has_snapshot && record.snapshot_size != static_cast<uint64_t>(handle->size())) {
      return nullptr;
    }
    file = FileBlob::ConstructFromBlobData(record.name, record.snapshot_time, std::move(handle));
  }
  if (!record.relative_path.IsEmpty()) file->set_relative_path(record.relative_path);
  return file;
}

WrappableObject* ReadFile(HostObjectReader& in, uint8_t) { return ReadFileBody(in); }

// A file from the blob-info entry an index names: the entry's path and name, kept out of what the
// user is shown, the entry's size and time as its snapshot. A file with a path reads the disk;
// one without takes the carried data of the entry's uuid, which must have the entry's size.
FileBlob* ReadFileIndex(HostObjectReader& in) {
  const BlobInfoEntry* entry = ReadBlobInfoIndex(in);
  if (entry == nullptr) return nullptr;
  const double time = entry->last_modified * kLegacyFileTimeFactor;
  if (!entry->file_path.IsEmpty()) {
    FileMetadata metadata;
    metadata.path = entry->file_path;
    metadata.length = static_cast<int64_t>(entry->size);
    metadata.modification_time = time;
    return FileBlob::ConstructFromMetadata(entry->file_name, metadata, kUserInvisible);
  }
  base::RefPtr<BlobDataHandle> handle = FindHandle(in, entry->uuid);
  if (handle == nullptr || static_cast<uint64_t>(handle->size()) != entry->size) return nullptr;
  return FileBlob::ConstructFromBlobData(entry->file_name, time, std::move(handle));
}

WrappableObject* ReadFileIndexTag(HostObjectReader& in, uint8_t) { return ReadFileIndex(in); }

// Every file is checked before anything is written, so a refused list leaves no partial entry.
bool WriteFileList(HostObjectWriter& out, WrappableObject* object) {
  auto* list = static_cast<FileList*>(object);
  std::vector<FileBlob*> files;
  files.reserve(list->length());
  for (BlobFile* entry : list->files()) {
    FileBlob* file = entry->ScriptFile();
    if (RefuseClosed(out, *file)) return false;
    files.push_back(file);
  }
  for (FileBlob* file : files) {
    if (!KeepHandle(out, *file)) return false;
  }
  out.WriteTag(out.blob_info() != nullptr ? kFileListIndexTag : kFileListTag);
  out.WriteUint32(static_cast<uint32_t>(files.size()));
  for (FileBlob* file : files) WriteFileBody(out, file);
  return true;
}

// A new list of new files, by record ('l') or by blob-info index ('L'); a length the data cannot
// hold fails at the first missing file.
WrappableObject* ReadFileList(HostObjectReader& in, uint8_t tag) {
  uint32_t length = 0;
  if (!in.ReadUint32(&length)) return nullptr;
  auto* list = MakeGarbageCollected<FileList>();
  for (uint32_t i = 0; i < length; ++i) {
    FileBlob* file = tag == kFileListIndexTag ? ReadFileIndex(in) : ReadFileBody(in);
    if (file == nullptr) return nullptr;
    list->Append(BlobFile::CreateForScriptFile(file));
  }
  return list;
}

}  // namespace

void InstallBlobSerialization() {
  RegisterHostObjectWriter(&Blob::kWrapperTypeRecord, &WriteBlob);
  RegisterHostObjectReader(kBlobTag, &ReadBlob);
  RegisterHostObjectReader(kBlobIndexTag, &ReadBlobIndex);
  RegisterHostObjectWriter(&FileBlob::kWrapperTypeRecord, &WriteFile);
  RegisterHostObjectReader(kFileTag, &ReadFile);
  RegisterHostObjectReader(kFileIndexTag, &ReadFileIndexTag);
  RegisterHostObjectWriter(FileList::WrapperTypeRecordOf(), &WriteFileList);
  RegisterHostObjectReader(kFileListTag, &ReadFileList);
  RegisterHostObjectReader(kFileListIndexTag, &ReadFileList);
}

}  // namespace engine
