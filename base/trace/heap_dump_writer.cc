/*
 * Reduces per-context heap totals to a list of entries and writes them as a traced value. All
 * contexts start in one root bucket, which is split again and again by the next stack frame and by
 * type name; small buckets are dropped, and a kept one becomes an entry identified by stack id and
 * type id. Buckets point into the caller's totals, which must stay unchanged while the summary
 * runs, whereas the entries hold only numbers.
 */
#include "base/trace/heap_dump_writer.h"

#include <algorithm>
#include <cinttypes>
#include <map>

#include "base/check/check.h"
#include "base/text/format_string.h"
#include "base/trace/memory_dump_state.h"

namespace base {
namespace {

constexpr char kEntriesKey[] = "entries";
constexpr char kSizeKey[] = "size";
constexpr char kCountKey[] = "count";
constexpr char kBacktraceKey[] = "bt";
constexpr char kTypeKey[] = "type";

}  // namespace

HeapDumpWriter::HeapDumpWriter(StackFrameDeduplicator* stack_frames,
                               TypeNameDeduplicator* type_names, uint32_t breakdown_threshold_bytes)
    : stack_frames_(stack_frames), type_names_(type_names), threshold_(breakdown_threshold_bytes) {}

HeapDumpWriter::~HeapDumpWriter() = default;

const std::set<HeapDumpEntry>& HeapDumpWriter::Summarize(const ContextTotalsMap& totals) {
  Bucket root;
  for (const auto& [context, sums] : totals) {
    root.references.push_back(Reference{&context, sums.size, sums.count});
    root.size += sums.size;
    root.count += sums.count;
  }
  // The root gets its entry whatever its size; the threshold applies only to the buckets split
  // from it.
  AddEntryForBucket(root);
  BreakDown(root);
  return entries_;
}

std::vector<HeapDumpWriter::Bucket> HeapDumpWriter::GetSubbuckets(const Bucket& bucket,
                                                                  SplitKind kind) const {
  std::map<uint64_t, Bucket> groups;
  for (const Reference& reference : bucket.references) {
    uint64_t key = 0;
    switch (kind) {
      case kByBacktrace:
        // A context with no frame left at the cursor joins no group, so the groups can add up to
        // less than their parent, whose entry still counts it.
        if (reference.context->frame_count <= bucket.cursor) continue;
        key = reference.context->frames[bucket.cursor].value;
        break;
      case kByTypeName:
        key = reinterpret_cast<uintptr_t>(reference.context->type_name);
        break;
    }
    Bucket& group = groups[key];
    group.references.push_back(reference);
    group.size += reference.size;
    group.count += reference.count;
    group.cursor = kind == kByBacktrace ? bucket.cursor + 1 : bucket.cursor;
    group.by_type = kind == kByTypeName || bucket.by_type;
  }
  std::vector<Bucket> result;
  result.reserve(groups.size());
  for (auto& [key, group] : groups) result.push_back(std::move(group));
  return result;
}

std::vector<HeapDumpWriter::Bucket> HeapDumpWriter::KeptSubbuckets(const Bucket& bucket,
                                                                   SplitKind kind) const {
  // A bucket split by type holds one type name already, so a second split would only return the
  // same bucket.
  if (kind == kByTypeName && bucket.by_type) return {};
  std::vector<Bucket> buckets = GetSubbuckets(bucket, kind);
  std::stable_sort(buckets.begin(), buckets.end(),
                   [](const Bucket& a, const Bucket& b) { return a.size > b.size; });
  // The sizes descend, so everything from the first small bucket on can be cut. A size equal to
  // the threshold is kept.
  auto small = std::find_if(buckets.begin(), buckets.end(),
                            [this](const Bucket& b) { return b.size < threshold_; });
  buckets.erase(small, buckets.end());
  return buckets;
}

bool HeapDumpWriter::AddEntryForBucket(const Bucket& bucket) {
  HeapDumpEntry entry;
  entry.size = bucket.size;
  entry.count = bucket.count;
  if (!bucket.references.empty()) {
    // All references of a bucket share their first cursor frames, and their type once by_type is
    // set, so the first one can stand for all.
    const AllocationContext* context = bucket.references.front().context;
    entry.stack_frame_id = stack_frames_->Insert(context->frames, context->frames + bucket.cursor);
    if (bucket.by_type) entry.type_id = type_names_->Insert(context->type_name);
  }
  // False when this pair of stack and type has an entry already: splitting by main and then Widget
  // reaches the same bucket as Widget and then main, which must not be broken down twice.
  return entries_.insert(entry).second;
}

// Recursion ends because a stack split uses up one frame and a type split happens once. With
// threshold 60 and totals of 100 bytes for main, A and 50 for main, B, main is kept at 150 and A
// at 100, while B is dropped.
void HeapDumpWriter::BreakDown(const Bucket& bucket) {
  std::vector<Bucket> by_backtrace = KeptSubbuckets(bucket, kByBacktrace);
  std::vector<Bucket> by_type = KeptSubbuckets(bucket, kByTypeName);
  for (const Bucket& sub : by_backtrace) {
    if (AddEntryForBucket(sub)) BreakDown(sub);
  }
  for (const Bucket& sub : by_type) {
    if (AddEntryForBucket(sub)) BreakDown(sub);
  }
}

std::unique_ptr<TracedValue> HeapDumpWriter::Serialize(const std::set<HeapDumpEntry>& entries) {
  auto value = std::make_unique<TracedValue>();
  value->BeginList(kEntriesKey);
  for (const HeapDumpEntry& entry : entries) {
    value->BeginDictInList();
    // Sizes and counts are hexadecimal, ids decimal: 4096 bytes become "1000".
    value->SetString(kSizeKey, FormatString("%" PRIx64, entry.size));
    value->SetString(kCountKey, FormatString("%" PRIx64, entry.count));
    value->SetString(kBacktraceKey, entry.stack_frame_id == -1
                                        ? std::string()
                                        : FormatString("%d", entry.stack_frame_id));
    // Type id 0 is a real id, that of the null type name, so only -1 leaves the key out.
    if (entry.type_id != -1) value->SetString(kTypeKey, FormatString("%d", entry.type_id));
    value->EndDict();
  }
  value->EndList();
  return value;
}

std::unique_ptr<TracedValue> ExportHeapDump(const ContextTotalsMap& totals,
                                            const MemoryDumpState& state) {
  KILN_CHECK(state.stack_frames() != nullptr && state.type_names() != nullptr,
             "heap dump without heap profiling");
  HeapDumpWriter writer(state.stack_frames(), state.type_names(),
                        state.breakdown_threshold_bytes());
  return HeapDumpWriter::Serialize(writer.Summarize(totals));
}

}  // namespace base
