// VisitedPlaces: the places a caret walk has stood at, so that a walk which comes back to one
// stops instead of going round the same places again.
//
//   engine::VisitedPlaces seen;
//   while (seen.Insert(current.position())) current = Step(current);
//
// Walks keep one for the length of one call. Main thread.
#ifndef ENGINE_EDITING_BOUNDARIES_VISITED_PLACES_H_
#define ENGINE_EDITING_BOUNDARIES_VISITED_PLACES_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_set>

#include "engine/editing/positions/position.h"

namespace engine {

class VisitedPlaces {
 public:
  // The most places a walk stands at before it stops whatever it finds: a backstop far above
  // any walk over real content, for arrangements no revisit test catches.
  static constexpr size_t kMaxPlaces = size_t{1} << 20;

  // Records the place (same anchor and kind, and for kind 0 the same offset, as Position::Equals
  // compares); false when it was recorded before or the walk has stood at kMaxPlaces places.
  [[nodiscard]] bool Insert(const Position& position) {
    if (places_.size() >= kMaxPlaces) return false;
    const int32_t offset = position.Kind() == AnchorKind::Offset ? position.StoredOffset() : 0;
    return places_.insert({position.AnchorNode(), position.Kind(), offset}).second;
  }

 private:
  struct Place {
    const Node* anchor;
    AnchorKind kind;
    int32_t offset;
    friend bool operator==(const Place&, const Place&) = default;
  };
  struct PlaceHash {
    size_t operator()(const Place& place) const {
      const size_t a = std::hash<const Node*>()(place.anchor);
      return a ^ (static_cast<size_t>(place.offset) * 0x9E3779B97F4A7C15ull) ^
             static_cast<size_t>(place.kind);
    }
  };
  std::unordered_set<Place, PlaceHash> places_;
};

}  // namespace engine

#endif  // ENGINE_EDITING_BOUNDARIES_VISITED_PLACES_H_
