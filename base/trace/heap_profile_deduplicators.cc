/*
 * Gives stacks and type names small integer ids, so that heap dumps can refer to them by number,
 * and writes the id tables as JSON. Stacks form a forest: a node stands for one frame below its
 * parent, stacks with the same start share nodes, and the id is the node's index. Type names are
 * numbered in order of first use, after the null name, which has id 0.
 */
#include "base/trace/heap_profile_deduplicators.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string_view>

#include "base/text/format_string.h"
#include "base/trace/overhead_tally.h"
#include "base/trace/trace_category_filter.h"
#include "base/trace/traced_value.h"
#include "base/values/json_string_escaping.h"

namespace base {
namespace {

constexpr char kNameKey[] = "name";
constexpr char kParentKey[] = "parent";
constexpr char kNullTypeEntry[] = "\"0\":\"[unknown]\"";
static_assert(sizeof(kNullTypeEntry) - 1 == 15);
constexpr char kPathSeparators[] = "/\\";
constexpr char kParentDirectory[] = "..";
// The prefix of the categories that are off unless named, as the category filter defines it.
constexpr std::string_view kCategoryPrefix = kDisabledByDefaultPrefix;
static_assert(kCategoryPrefix.size() == 20);

constexpr char kStackFramesTypeName[] = "heap_profile_stack_frames";
constexpr char kTypeNamesTypeName[] = "heap_profile_type_names";

}  // namespace

// --- StackFrameDeduplicator ---

StackFrameDeduplicator::StackFrameDeduplicator() = default;

StackFrameDeduplicator::~StackFrameDeduplicator() = default;

// Returns the id of the last frame, or -1 for an empty range. In an empty table, main, A creates
// nodes 0 and 1; main, B then reuses node 0 and returns 2.
int32_t StackFrameDeduplicator::Insert(const StackFrame* first, const StackFrame* end) {
  int32_t index = -1;
  FrameMap* current = &roots_;
  for (const StackFrame* frame = first; frame != end; ++frame) {
    auto found = current->find(*frame);
    if (found == current->end()) {
      int32_t created = static_cast<int32_t>(nodes_.size());
      // The child map has to be updated before the push, because current may point into a node
      // that the push moves.
      current->emplace(*frame, created);
      nodes_.push_back(FrameNode{*frame, index, {}});
      index = created;
    } else {
      index = found->second;
    }
    // Note: taken after the push, which may move the nodes.
    current = &nodes_[static_cast<size_t>(index)].children;
  }
  return index;
}

void StackFrameDeduplicator::AppendAsJson(std::string* out) const {
  out->push_back('{');
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const FrameNode& node = nodes_[i];
    AppendFormat(out, "\"%zu\":", i);
    TracedValue value;
    switch (node.frame.type) {
      case kStackFrameTraceEventName:
        value.SetString(kNameKey, reinterpret_cast<const char*>(node.frame.value));
        break;
      case kStackFrameThreadName:
        value.SetString(kNameKey, FormatString("[thread: %s]",
                                               reinterpret_cast<const char*>(node.frame.value)));
        break;
      case kStackFrameProgramCounter:
        value.SetString(kNameKey, FormatString("pc:%" PRIx64, node.frame.value));
        break;
      default:
        break;
    }
    if (node.parent >= 0) value.SetString(kParentKey, FormatString("%d", node.parent));
    value.AppendAsJson(out);
    if (i + 1 < nodes_.size()) out->push_back(',');
  }
  out->push_back('}');
}

void StackFrameDeduplicator::EstimateOverhead(OverheadTally* tally) const {
  uint64_t entries = roots_.size();
  for (const FrameNode& node : nodes_) entries += node.children.size();
  // Reserved nodes are charged as well as used ones: the single stack main, A with room for two
  // nodes gives 56 * 2 + 40 * 2 + 48 = 240 bytes.
  uint64_t bytes = 56 * entries + 40 * nodes_.capacity() + 48;
  tally->Add(kStackFramesTypeName, 1, bytes, bytes);
}

// --- TypeNameDeduplicator ---

TypeNameDeduplicator::TypeNameDeduplicator() { ids_.emplace(nullptr, 0); }

TypeNameDeduplicator::~TypeNameDeduplicator() = default;

int32_t TypeNameDeduplicator::Insert(const char* type_name) {
  auto [entry, inserted] = ids_.emplace(type_name, 0);
  // The new entry is already counted, hence the minus one: the first real name brings the size to
  // 2 and gets id 1.
  if (inserted) entry->second = static_cast<int32_t>(ids_.size()) - 1;
  return entry->second;
}

void TypeNameDeduplicator::AppendAsJson(std::string* out) const {
  out->push_back('{');
  out->append(kNullTypeEntry);
  for (const auto& [name, id] : ids_) {
    // The null name was written ahead of the loop, which also lets each later entry start with a
    // comma.
    if (name == nullptr) continue;
    AppendFormat(out, ",\"%d\":", id);
    EscapeJsonString(ExtractTypeCategory(name), true, out);
  }
  out->push_back('}');
}

void TypeNameDeduplicator::EstimateOverhead(OverheadTally* tally) const {
  uint64_t bytes = 48 * ids_.size() + 24;
  tally->Add(kTypeNamesTypeName, 1, bytes, bytes);
}

std::string ExtractTypeCategory(StringSpan type_name) {
  std::string text(type_name.data(), type_name.size());
  size_t last_separator = text.find_last_of(kPathSeparators);
  if (last_separator == std::string::npos) {
    // Without a separator the text is taken as a category list, and a,b becomes a. The prefix is
    // removed after the cut.
    size_t comma = text.find(',');
    if (comma != std::string::npos) text.resize(comma);
    if (text.starts_with(kCategoryPrefix)) text.erase(0, kCategoryPrefix.size());
    return text;
  }
  // Drops the file name, then each leading parent step: ../../base/foo/bar.cc becomes base/foo.
  // For ../x.cc only two characters are left, so the erase length is capped and the result is
  // empty.
  text.resize(last_separator);
  while (text.compare(0, 2, kParentDirectory) == 0) text.erase(0, std::min<size_t>(3, text.size()));
  return text;
}

}  // namespace base
