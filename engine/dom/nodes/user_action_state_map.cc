/*
 * Stores small state bits for elements in a hash table, while a flag on each element with an entry
 * lets reads and clears skip the lookup.
 */
#include "engine/dom/nodes/user_action_state_map.h"

#include "engine/dom/nodes/element.h"
#include "engine/heap/gc_tracing.h"

namespace engine {

bool UserActionStateMap::MayHaveFlags(const Element* element) {
  return element->HasFlag(kNodeHasStateMapEntry);
}

uint32_t UserActionStateMap::Flags(const Element* element) const {
  if (!MayHaveFlags(element)) return 0;
  auto* found = table_.Find(const_cast<Element*>(element));
  return found != nullptr ? found->value : 0;
}

void UserActionStateMap::SetFlags(Element* element, uint32_t bits) {
  // Without this return, a zero `bits` would make an entry that holds no state.
  if (bits == 0) return;
  auto [bucket, is_new] = table_.Add(element, 0u);
  bucket->value |= bits;
  element->SetFlag(kNodeHasStateMapEntry);
}

void UserActionStateMap::ClearFlags(Element* element, uint32_t bits) {
  if (!MayHaveFlags(element)) return;
  auto* found = table_.Find(element);
  if (found == nullptr) {
    element->ClearFlag(kNodeHasStateMapEntry);
    return;
  }
  // Clearing 4 from 12 leaves 8 and keeps the entry; clearing 8 next leaves 0 and removes it.
  uint32_t remaining = found->value & ~bits;
  if (remaining != 0) {
    found->value = remaining;
    return;
  }
  element->ClearFlag(kNodeHasStateMapEntry);
  table_.Remove(found);
}

void UserActionStateMap::Trace(GcTracer* tracer) const { TraceHashTableBacking(table_, tracer); }

}  // namespace engine
