// MemoryAllocatorDump: one named node of a process memory dump, with scalar and text attributes.
//
//   MemoryAllocatorDump* dump = process_dump->CreateAllocatorDump("malloc/allocated_objects");
//   dump->AddScalar(kSizeAttribute, kBytesUnit, allocated);
//   dump->AddScalar(kObjectCountAttribute, kObjectsUnit, blocks);
//
// Names are paths of allocators separated by '/'. The guid of a dump made from its name is derived
// from the tracing process id and the name, so that the same node has the same guid in every dump
// of the process. Owned by its ProcessMemoryDump; the pointer stays valid until the dump is
// cleared or destroyed. One thread at a time.

#ifndef BASE_TRACE_MEMORY_ALLOCATOR_DUMP_H_
#define BASE_TRACE_MEMORY_ALLOCATOR_DUMP_H_

#include <cstdint>
#include <memory>
#include <string>

#include "base/text/string_span.h"
#include "base/trace/traced_value.h"

namespace base {

class ProcessMemoryDump;

// Attribute names and units (static texts, kept by address in the payload).
inline constexpr char kSizeAttribute[] = "size";
inline constexpr char kVirtualSizeAttribute[] = "virtual_size";
inline constexpr char kObjectCountAttribute[] = "object_count";
inline constexpr char kResidentSizeAttribute[] = "resident_size";
inline constexpr char kBytesUnit[] = "bytes";
inline constexpr char kObjectsUnit[] = "objects";

class MemoryAllocatorDump {
 public:
  static constexpr uint32_t kWeakFlag = 1;

  // The guid is derived from the tracing process id and the name.
  MemoryAllocatorDump(std::string absolute_name, ProcessMemoryDump* owner);
  MemoryAllocatorDump(std::string absolute_name, ProcessMemoryDump* owner, uint64_t guid);
  MemoryAllocatorDump(const MemoryAllocatorDump&) = delete;
  MemoryAllocatorDump& operator=(const MemoryAllocatorDump&) = delete;
  ~MemoryAllocatorDump();

  // The guid a dump made from `absolute_name` gets in this process.
  static uint64_t GuidForName(StringSpan absolute_name);

  // A scalar attribute; the size attribute also sets `size()`. `name` and `units` are static.
  void AddScalar(const char* name, const char* units, uint64_t value);
  // A text attribute; nothing in a background dump.
  void AddString(const char* name, const char* units, StringSpan value);

  // `{` keyed by the name, then the guid, the attributes and the flags when there are any.
  void WriteInto(TracedValue* value) const;

  const std::string& absolute_name() const { return absolute_name_; }
  uint64_t guid() const { return guid_; }
  uint32_t flags() const { return flags_; }
  void set_flags(uint32_t flags) { flags_ |= flags; }
  void clear_flags(uint32_t flags) { flags_ &= ~flags; }
  uint64_t size() const { return size_; }
  const TracedValue& attributes() const { return *attributes_; }

 private:
  std::string absolute_name_;
  ProcessMemoryDump* owner_;
  std::unique_ptr<TracedValue> attributes_;
  uint64_t guid_;
  uint32_t flags_ = 0;
  uint64_t size_ = 0;
  std::string number_text_;
};

}  // namespace base

#endif  // BASE_TRACE_MEMORY_ALLOCATOR_DUMP_H_
