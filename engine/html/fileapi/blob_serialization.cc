// Blobs and files inside cloned script values: a blob travels as its id, type and size ('b'), a
// file as its file record ('f'), a file list as its length and a file record for each file ('l');
// their shared data records ride in the cloned value's list of blob
// handles, where the reader finds them again by id. A reader given an id the list does not hold
// fails the read: a clone never makes a blob of data it did not carry.

#include <string>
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

bool WriteBlob(HostObjectWriter& out, WrappableObject* object) {
  auto* blob = static_cast<Blob*>(object);
  if (RefuseClosed(out, *blob) || !KeepHandle(out, *blob)) return false;
  out.WriteTag(kBlobTag);
  out.WriteUtf8String(Latin1Text(blob->id()));
  out.WriteUtf8String(blob->type());
  out.WriteUint64(static_cast<uint64_t>(blob->size()));
  return true;
}

WrappableObject* ReadBlob(HostObjectReader& in, uint8_t) {
  RefString id;
  RefString type;
  uint64_t size = 0;
  if (!in.ReadUtf8String(&id) || !in.ReadUtf8String(&type) || !in.ReadUint64(&size)) {
    return nullptr;
  }
  base::RefPtr<BlobDataHandle> handle = FindHandle(in, id);
  if (handle == nullptr || static_cast<uint64_t>(handle->size()) != size) return nullptr;
  return MakeGarbageCollected<Blob>(std::move(handle));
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

bool WriteFile(HostObjectWriter& out, WrappableObject* object) {
  auto* file = static_cast<FileBlob*>(object);
  if (RefuseClosed(out, *file) || !KeepHandle(out, *file)) return false;
  out.WriteTag(kFileTag);
  WriteFileRecord(out, RecordOf(file));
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
  out.WriteTag(kFileListTag);
  out.WriteUint32(static_cast<uint32_t>(files.size()));
  for (FileBlob* file : files) WriteFileRecord(out, RecordOf(file));
  return true;
}

// A new list of new files; a length the data cannot hold fails at the first missing record.
WrappableObject* ReadFileList(HostObjectReader& in, uint8_t) {
  uint32_t length = 0;
  if (!in.ReadUint32(&length)) return nullptr;
  auto* list = MakeGarbageCollected<FileList>();
  for (uint32_t i = 0; i < length; ++i) {
    FileBlob* file = ReadFileBody(in);
    if (file == nullptr) return nullptr;
    list->Append(BlobFile::CreateForScriptFile(file));
  }
  return list;
}

}  // namespace

void InstallBlobSerialization() {
  RegisterHostObjectWriter(&Blob::kWrapperTypeRecord, &WriteBlob);
  RegisterHostObjectReader(kBlobTag, &ReadBlob);
  RegisterHostObjectWriter(&FileBlob::kWrapperTypeRecord, &WriteFile);
  RegisterHostObjectReader(kFileTag, &ReadFile);
  RegisterHostObjectWriter(&FileList::kWrapperTypeRecord, &WriteFileList);
  RegisterHostObjectReader(kFileListTag, &ReadFileList);
}

}  // namespace engine
