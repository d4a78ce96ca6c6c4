// Display positions: the one position editing uses for each place the caret can stand, with the
// affinity that says, at a soft line wrap, whether the caret sits at the end of the upper line
// (upstream) or the start of the lower one (downstream). Two display positions name the same
// caret place exactly when they are equal.
//
//   engine::DisplayPosition caret =
//       engine::MakeDisplayPosition({position, engine::Affinity::kUpstream});
//
// Callers bring style and layout up to date first; making a display position never starts an
// update (the document's lifecycle transition lock is raised meanwhile). Main thread.
#ifndef ENGINE_EDITING_ITERATORS_DISPLAY_POSITION_H_
#define ENGINE_EDITING_ITERATORS_DISPLAY_POSITION_H_

#include <cstdint>

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/layout/affinity_position.h"

namespace engine {

class Node;

// A position and an affinity as asked for; the position need not be canonical, and any affinity
// value other than downstream (1) reads as upstream.
struct PositionWithAffinity {
  Position position;
  Affinity affinity = Affinity::kDownstream;

  bool IsNull() const { return position.IsNull(); }
  // Both null, or the same anchor, kind, offset (kind 0) and affinity.
  friend bool operator==(const PositionWithAffinity& a, const PositionWithAffinity& b);
};

struct FlatPositionWithAffinity {
  FlatPosition position;
  Affinity affinity = Affinity::kDownstream;

  bool IsNull() const { return position.IsNull(); }
  friend bool operator==(const FlatPositionWithAffinity& a, const FlatPositionWithAffinity& b);
};

class DisplayPosition {
 public:
  // The null display position: null anchor, offset 0, kind 0, downstream.
  DisplayPosition() = default;

  static DisplayPosition FromPosition(const Position& position, Affinity affinity);
  static DisplayPosition BeforeNodeAnchor(Node* node);
  static DisplayPosition FirstInNode(Node* node);
  static DisplayPosition LastInNode(Node* node);
  // In the node's DOM parent at its index (plus one); null for a shadow root.
  static DisplayPosition BeforeNodeInParent(Node* node);
  static DisplayPosition AfterNodeInParent(Node* node);

  const Position& position() const { return value_.position; }
  Affinity affinity() const { return value_.affinity; }
  const PositionWithAffinity& ToPositionWithAffinity() const { return value_; }
  bool IsNull() const { return value_.IsNull(); }

  friend bool operator==(const DisplayPosition& a, const DisplayPosition& b) {
    return a.value_ == b.value_;
  }

 private:
  friend DisplayPosition MakeDisplayPosition(const PositionWithAffinity& input);
  explicit DisplayPosition(const PositionWithAffinity& value) : value_(value) {}

  PositionWithAffinity value_;
};

class FlatDisplayPosition {
 public:
  FlatDisplayPosition() = default;

  static FlatDisplayPosition FromPosition(const FlatPosition& position, Affinity affinity);

  const FlatPosition& position() const { return value_.position; }
  Affinity affinity() const { return value_.affinity; }
  bool IsNull() const { return value_.IsNull(); }

  friend bool operator==(const FlatDisplayPosition& a, const FlatDisplayPosition& b) {
    return a.value_ == b.value_;
  }

 private:
  friend FlatDisplayPosition MakeDisplayPositionInFlatTree(const FlatPositionWithAffinity& input);
  explicit FlatDisplayPosition(const FlatPositionWithAffinity& value) : value_(value) {}

  FlatPositionWithAffinity value_;
};

DisplayPosition MakeDisplayPosition(const PositionWithAffinity& input);
FlatDisplayPosition MakeDisplayPositionInFlatTree(const FlatPositionWithAffinity& input);

// The canonical member of the positions that show the caret where `position` does: the nearest
// caret candidate it slides to, else the nearest candidate in the same editable element (the one
// inside the same block on a tie); null when there is none.
Position CanonicalCaretPosition(const Position& position);
FlatPosition CanonicalCaretPositionInFlatTree(const FlatPosition& position);

// Whether the two caret places lie on the same line box. Places that show on no line (no text
// box holds them) count as one line.
bool AreOnSameLine(const PositionWithAffinity& a, const PositionWithAffinity& b);
bool AreOnSameLineInFlatTree(const FlatPositionWithAffinity& a, const FlatPositionWithAffinity& b);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_DISPLAY_POSITION_H_
