#include "runtime_base/layout/layout_node_side_table.h"

#include <memory>
#include <unordered_map>

namespace runtime_base {
namespace {

// Records are held by pointer so that a found record stays where it is while others come and
// go.
std::unordered_map<const LayoutNodeBase*, std::unique_ptr<LayoutNodeSideRecord>>& Table() {
  static auto* const table =
      new std::unordered_map<const LayoutNodeBase*, std::unique_ptr<LayoutNodeSideRecord>>();
  return *table;
}

}  // namespace

void TrackLayoutNode(const LayoutNodeBase& node, void* owner) {
  std::unique_ptr<LayoutNodeSideRecord>& record = Table()[&node];
  if (record == nullptr) record = std::make_unique<LayoutNodeSideRecord>();
  record->owner = owner;
}

void UntrackLayoutNode(const LayoutNodeBase& node) {
  if (Table().empty()) return;
  Table().erase(&node);
}

bool IsTrackedLayoutNode(const LayoutNodeBase& node) {
  return !Table().empty() && Table().count(&node) != 0;
}

const LayoutNodeSideRecord* FindLayoutNodeSideRecord(const LayoutNodeBase& node) {
  auto it = Table().find(&node);
  return it != Table().end() ? it->second.get() : nullptr;
}

size_t TrackedLayoutNodeCount() { return Table().size(); }

}  // namespace runtime_base
