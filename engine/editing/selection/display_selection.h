// DisplaySelection: a selection as the page shows it. The base and extent the user made are
// canonicalised to caret places, ordered into a start and an end, widened to the granularity they
// were made with and held inside shadow-tree and editing boundaries. A plain value; its positions
// hold their nodes by pointer, so a kept one is traced by its holder (Trace).
//
//   engine::DisplaySelection shown = engine::DisplaySelection::FromEndpoints(endpoints);
//   if (shown.kind() == engine::kRangeSelection) Paint(shown.FirstRange());
//
// Callers bring style and layout up to date first. Main thread.

#ifndef ENGINE_EDITING_SELECTION_DISPLAY_SELECTION_H_
#define ENGINE_EDITING_SELECTION_DISPLAY_SELECTION_H_

#include <stdint.h>

#include "engine/editing/iterators/display_position.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/selection_endpoints.h"
#include "runtime_base/heap/gc_tracer.h"

namespace engine {

class Document;
class Element;

// The fields and the validation both trees share; DisplaySelection (node tree) and
// FlatDisplaySelection (flat tree) below are its two forms.
template <typename PositionType>
class DisplaySelectionBase {
 public:
  // Flag bits.
  static constexpr uint8_t kBaseIsFirst = 0x01;
  static constexpr uint8_t kDirectional = 0x02;

  // Canonicalises, orders, widens to `granularity` and bounds the selection. A range end that
  // has no caret place only because editing hosts lie beside it (the document ends, or starts,
  // in one) stays where it was given, so the range still takes the hosts in; such an end is the
  // one kind of start or end that is not a caret place (DisplayStart and its kin show it at the
  // nearest caret place inside the range).
  void Validate(int32_t granularity);
  // Makes the selection the one from `first` to `second` without widening.
  void SetOrderedEnds(const PositionType& first, const PositionType& second);

  const PositionType& base() const { return base_; }
  const PositionType& extent() const { return extent_; }
  const PositionType& start() const { return start_; }
  const PositionType& end() const { return end_; }
  int32_t affinity() const { return affinity_; }
  int32_t kind() const { return kind_; }
  uint8_t flags() const { return flags_; }
  int32_t granularity() const { return granularity_; }
  bool base_is_first() const { return (flags_ & kBaseIsFirst) != 0; }
  bool directional() const { return (flags_ & kDirectional) != 0; }
  bool trailing_whitespace() const { return trailing_whitespace_; }
  bool IsNone() const { return kind_ == kNoSelection; }
  bool IsCaret() const { return kind_ == kCaretSelection; }
  bool IsRange() const { return kind_ == kRangeSelection; }

  // Every field equal (the value as a whole, not the rule of the selection operations).
  bool SameValue(const DisplaySelectionBase& other) const;
  // The same selection as the selection operations see it: the same affinity and directional
  // bit, and either both none or the same base, extent, start and end. Granularity, the
  // base-first bit and trailing white space are not compared.
  static bool Equals(const DisplaySelectionBase& a, const DisplaySelectionBase& b);
  // For a range, takes the white space after the end into it (setting the trailing white space
  // bit when there was some); nothing otherwise.
  void AppendTrailingWhitespace();
  // Whether the selection can still be used in `document`: none, or based on a connected node
  // of the document, with every other end null or on a connected node.
  bool IsValidFor(const Document& document) const;
  void Trace(runtime_base::GcTracer* tracer) const;

 protected:
  DisplaySelectionBase() = default;
  // Base, extent, affinity, directional flag, granularity and trailing white space taken as
  // given (start and end null, kind 0), then validated.
  void InitAndValidate(const PositionType& base, const PositionType& extent,
                       const SelectionEndpoints& endpoints);
  // Canonicalises base and extent; with `keep_range_ends`, a range end with no caret place of its
  // own may stay as given (see the .cc). Answers whether one did.
  bool SetBaseAndExtentToCanonical(bool keep_range_ends);
  // One validation pass; answers whether a range end was kept without a caret place.
  bool ValidateOnce(int32_t granularity, bool keep_range_ends);
  void ClearPositions();

  PositionType base_;
  PositionType extent_;
  PositionType start_;
  PositionType end_;
  int32_t affinity_ = 1;
  int32_t kind_ = kNoSelection;
  uint8_t flags_ = kBaseIsFirst;
  int32_t granularity_ = kCharacterGranularity;
  bool trailing_whitespace_ = false;
};

class DisplaySelection : public DisplaySelectionBase<Position> {
 public:
  // The empty selection: null positions, downstream, kind 0, base first, granularity 0.
  DisplaySelection() = default;

  // The selection shown for `endpoints`, validated with their granularity.
  static DisplaySelection FromEndpoints(const SelectionEndpoints& endpoints);
  // `base` and `extent` exactly as given, not canonicalised (a deletion that must remove one
  // unit of a text node keeps its exact ends), downstream, character granularity.
  static DisplaySelection FromBaseAndExtentUnchecked(const Position& base, const Position& extent,
                                                     bool directional);
  // Base, extent, affinity, granularity and the two flags; the handle-visible byte is 0.
  SelectionEndpoints ToEndpoints() const;

  // The ends as display positions: a range's start downstream and its end upstream; the extent
  // of a range downstream exactly when the base comes first; a caret keeps its affinity. A range
  // end kept without a caret place shows at the nearest caret place inside the range.
  DisplayPosition DisplayStart() const;
  DisplayPosition DisplayEnd() const;
  DisplayPosition DisplayExtent() const;
  // The parent-anchored start and end; the empty range without a selection.
  PositionRange FirstRange() const;
  Element* EditingRoot() const;
  bool IsContentEditable() const;
  bool IsRichlyEditableContent() const;

 private:
  friend void KeepSelectionInsideEditingRegion(DisplaySelection* selection);

  DisplayPosition ShownRangeEnd(const Position& p, bool is_start, Affinity affinity) const;
};

class FlatDisplaySelection : public DisplaySelectionBase<FlatPosition> {
 public:
  FlatDisplaySelection() = default;

  // The selection shown for `endpoints` (node-tree positions, converted to the flat tree; both
  // ends null when the base has no flat-tree place), validated with their granularity.
  static FlatDisplaySelection FromEndpoints(const SelectionEndpoints& endpoints);
  // The same for a selection made over the flat tree, whose ends are flat-tree positions.
  static FlatDisplaySelection FromEndpoints(const FlatSelectionEndpoints& endpoints);

 private:
  friend void KeepSelectionInsideEditingRegionInFlatTree(FlatDisplaySelection* selection);
};

// The range commands apply a style or a query to: empty without a selection; for a caret the
// place before it (its backward-equivalent, parent-anchored), so style comes from the character
// before the caret; for a range its normalised ends.
PositionRange SelectionToPositionRange(const DisplaySelection& selection);

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_DISPLAY_SELECTION_H_
