/*
 * Shares one copy of a text between handles through a reference-counted heap record. Making a text
 * starts a record at count 1, assigning adds a reference and releasing drops one; the drop that
 * finds the count at 1 frees the record.
 */
#include "runtime_base/strings/host_string.h"

#include <string.h>

#include <atomic>
#include <new>

namespace runtime_base {

struct HostStringRecord {
  std::atomic<int> count;
  size_t size;
  // `size` bytes follow.
  char* bytes() { return reinterpret_cast<char*>(this + 1); }
};

namespace {

void AddReference(HostStringRecord* record) {
  // Relaxed is enough, since the source handle already keeps the record alive.
  if (record != nullptr) record->count.fetch_add(1, std::memory_order_relaxed);
}

void DropReference(HostStringRecord* record) {
  if (record == nullptr) return;
  // fetch_sub returns the old value, so 1 means the last reference; acquire-release makes other
  // threads' earlier uses happen before the delete.
  if (record->count.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  record->~HostStringRecord();
  ::operator delete(record);
}

}  // namespace

void MakeHostStringFromUtf8(HostStringHandle* out, const char* bytes, size_t size) {
  void* memory = ::operator new(sizeof(HostStringRecord) + size);
  auto* record = new (memory) HostStringRecord{{1}, size};
  if (size != 0) memcpy(record->bytes(), bytes, size);
  // Dropped after the copy, so bytes may point into the handle's old text.
  DropReference(out->record);
  out->record = record;
}

void AssignHostString(HostStringHandle* destination, const HostStringHandle& source) {
  HostStringRecord* incoming = source.record;
  AddReference(incoming);  // first, so that self-assignment keeps the text alive
  HostStringRecord* old = destination->record;
  destination->record = incoming;
  DropReference(old);
}

void ReleaseHostString(HostStringHandle* handle) {
  DropReference(handle->record);
  handle->record = nullptr;
}

// The view is not null-terminated and lasts only while a handle holds the record.
std::string_view HostStringUtf8(const HostStringHandle& handle) {
  if (handle.record == nullptr) return {};
  return std::string_view(handle.record->bytes(), handle.record->size);
}

int HostStringShareCount(const HostStringHandle& handle) {
  return handle.record == nullptr ? 0 : handle.record->count.load(std::memory_order_relaxed);
}

}  // namespace runtime_base
