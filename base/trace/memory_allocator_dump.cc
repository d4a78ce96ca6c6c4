/*
 * Builds one node of a memory dump: attributes go into a TracedValue as they are added, and
 * WriteInto later nests them under the node's name, beside the guid. Scalars are written as
 * hexadecimal text, and the size is also kept as a number so that totals can be summed without
 * reading the attributes back.
 */
#include "base/trace/memory_allocator_dump.h"

#include <cinttypes>
#include <cstring>
#include <utility>

#include "base/metrics/sha1.h"
#include "base/text/format_string.h"
#include "base/trace/process_memory_dump.h"
#include "base/trace/trace_recorder.h"

namespace base {
namespace {

constexpr char kTypeKey[] = "type";
constexpr char kUnitsKey[] = "units";
constexpr char kValueKey[] = "value";
constexpr char kScalarType[] = "scalar";
constexpr char kStringType[] = "string";
static_assert(sizeof(kScalarType) - 1 == 6 && sizeof(kStringType) - 1 == 6);
constexpr char kGuidKey[] = "guid";
constexpr char kAttributesKey[] = "attrs";
constexpr char kFlagsKey[] = "flags";

}  // namespace

// Hashes the text 7:malloc for process 7 and the name malloc, and takes the first eight digest
// bytes, the first one lowest: a digest that starts 01 02 and then six zero bytes gives 0x201.
// Without a recorder the process id is 0.
uint64_t MemoryAllocatorDump::GuidForName(StringSpan absolute_name) {
  TraceRecorder* recorder = GetTraceRecorder();
  int32_t process_id = recorder != nullptr ? recorder->process_id() : 0;
  std::string text = FormatString("%d:", process_id);
  text.append(absolute_name.data(), absolute_name.size());
  uint8_t digest[kSha1Length];
  Sha1Digest(text.data(), text.size(), digest);
  uint64_t guid = 0;
  for (int i = 7; i >= 0; --i) guid = (guid << 8) | digest[i];  // little-endian
  return guid;
}

// The name is passed on as a copy: the order in which arguments are evaluated is not fixed, so
// moving it could leave GuidForName an emptied string.
MemoryAllocatorDump::MemoryAllocatorDump(std::string absolute_name, ProcessMemoryDump* owner)
    : MemoryAllocatorDump(absolute_name, owner, GuidForName(absolute_name)) {
  number_text_.reserve(16);
}

MemoryAllocatorDump::MemoryAllocatorDump(std::string absolute_name, ProcessMemoryDump* owner,
                                         uint64_t guid)
    : absolute_name_(std::move(absolute_name)),
      owner_(owner),
      attributes_(std::make_unique<TracedValue>()),
      guid_(guid) {}

MemoryAllocatorDump::~MemoryAllocatorDump() = default;

void MemoryAllocatorDump::AddScalar(const char* name, const char* units, uint64_t value) {
  if (std::strcmp(name, kSizeAttribute) == 0) size_ = value;
  // The text has no 0x prefix: 4096 is written as 1000.
  number_text_ = FormatString("%" PRIx64, value);
  attributes_->BeginDict(name);
  attributes_->SetString(kTypeKey, kScalarType);
  attributes_->SetString(kUnitsKey, units);
  attributes_->SetString(kValueKey, number_text_);
  attributes_->EndDict();
}

void MemoryAllocatorDump::AddString(const char* name, const char* units, StringSpan value) {
  if (owner_ != nullptr && owner_->level() == kMemoryDumpBackground) return;
  attributes_->BeginDict(name);
  attributes_->SetString(kTypeKey, kStringType);
  attributes_->SetString(kUnitsKey, units);
  attributes_->SetString(kValueKey, value);
  attributes_->EndDict();
}

void MemoryAllocatorDump::WriteInto(TracedValue* value) const {
  value->BeginDictCopyKey(absolute_name_);
  value->SetString(kGuidKey, FormatString("%" PRIx64, guid_));
  value->SetNested(kAttributesKey, *attributes_);
  if (flags_ != 0) value->SetInt(kFlagsKey, static_cast<int32_t>(flags_));
  value->EndDict();
}

}  // namespace base
