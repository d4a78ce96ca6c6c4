// UserActionStateMap: a document's map from element to the small state bits that most elements
// never carry (the states user interaction gives an element): 1 active, 2 in the active chain, 4
// hovered, 8 focused, 16 dragged, 32 focus within.
//
//   document->user_action_state_map().SetFlags(element, engine::kElementStateHovered);
//   if (engine::UserActionStateMap::MayHaveFlags(element)) ...     // one flag test, no lookup
//   document->user_action_state_map().ClearFlags(element, engine::kElementStateHovered);
//
// An element carries kNodeHasStateMapEntry exactly while the map holds an entry for it with at
// least one bit; clearing the last bit removes the entry (and a sparse table halves when the heap
// allows it). Part of its document, traced with it; main thread only.

#ifndef ENGINE_DOM_NODES_USER_ACTION_STATE_MAP_H_
#define ENGINE_DOM_NODES_USER_ACTION_STATE_MAP_H_

#include <stdint.h>

#include "engine/heap/open_hash_table.h"

namespace engine {

class Element;

inline constexpr uint32_t kElementStateActive = 1;
inline constexpr uint32_t kElementStateInActiveChain = 2;
inline constexpr uint32_t kElementStateHovered = 4;
inline constexpr uint32_t kElementStateFocused = 8;
inline constexpr uint32_t kElementStateDragged = 16;
inline constexpr uint32_t kElementStateFocusWithin = 32;

class UserActionStateMap {
 public:
  using Table = GcOpenHashTable<PointerKeyTraits<Element>, uint32_t>;

  // Whether the element may have an entry (its flag).
  static bool MayHaveFlags(const Element* element);
  // The element's bits (0 without an entry).
  uint32_t Flags(const Element* element) const;
  // ORs `bits` into the element's entry, making it (and setting the element's flag) when missing.
  void SetFlags(Element* element, uint32_t bits);
  // Clears `bits`; an entry left without bits is removed and the element's flag cleared.
  void ClearFlags(Element* element, uint32_t bits);

  const Table& table() const { return table_; }
  void Trace(GcTracer* tracer) const;

 private:
  Table table_;
};

// The same map, by the name the node services give it.
using ElementStateMap = UserActionStateMap;

}  // namespace engine

#endif  // ENGINE_DOM_NODES_USER_ACTION_STATE_MAP_H_
