// SelectionEndpoints: the selection as it was made (base, extent, affinity, granularity and three
// flags), the record every selection change is given and the selection cache stores. A plain
// value, copied freely; its positions hold their nodes by pointer like any Position.
//
//   engine::SelectionEndpoints endpoints = engine::SelectionEndpoints::MakeDefault();
//   endpoints.SetCollapsed(engine::Position::Make(text, 2));
//   endpoints.SetExtent(engine::Position::Make(text, 5));   // KindOf() is 2 (a range)
//
// Also the granularity codes and the option bits of a selection change. Main thread.

#ifndef ENGINE_EDITING_SELECTION_SELECTION_ENDPOINTS_H_
#define ENGINE_EDITING_SELECTION_SELECTION_ENDPOINTS_H_

#include <stdint.h>

#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position.h"

namespace engine {

// The unit a selection was made or widened in.
enum SelectionGranularity : int32_t {
  kCharacterGranularity = 0,
  kWordGranularity = 1,
  kSentenceGranularity = 2,
  kLineGranularity = 3,
  kParagraphGranularity = 4,
  kSentenceBoundary = 5,
  kLineBoundary = 6,
  kParagraphBoundary = 7,
  kDocumentBoundary = 8,
};

// Bits of a selection change.
struct SelectionOptions {
  // The user made the change: the text control is told so and the selection is revealed.
  static constexpr uint32_t ByUser = 0x01;
  // An open typing command of the frame editor is closed.
  static constexpr uint32_t EndTypingRun = 0x02;
  // The frame editor's typing style is dropped.
  static constexpr uint32_t ClearTypingStyle = 0x04;
  // Focus stays where it is, and the frame's owner element is not selected in its parent.
  static constexpr uint32_t KeepFocus = 0x08;
  // The extent-update strategy is not reset.
  static constexpr uint32_t KeepExtentStrategy = 0x10;

  // The combinations in use.
  static constexpr uint32_t Programmatic = EndTypingRun | ClearTypingStyle;  // 6
  static constexpr uint32_t User = Programmatic | ByUser;                    // 7
  static constexpr uint32_t ExtentMove = User | KeepExtentStrategy;          // 0x17
};

// 0 none, 1 caret, 2 range.
enum SelectionKind : int32_t { kNoSelection = 0, kCaretSelection = 1, kRangeSelection = 2 };

struct SelectionEndpoints {
  Position base;
  Position extent;
  // 1 downstream (the default), 0 upstream.
  int32_t affinity = 1;
  int32_t granularity = kCharacterGranularity;
  // A word selection that takes the white space after its last word.
  uint8_t trailing_whitespace = 0;
  // The base stays the base when the selection is extended.
  uint8_t directional = 0;
  // Set for carets placed by the pointer (or touch) and for extent moves.
  uint8_t handle_visible = 0;

  // Null ends, downstream, character granularity, flags clear.
  static SelectionEndpoints MakeDefault() { return {}; }
  // Copies with both ends at `position` and its affinity.
  SelectionEndpoints CollapsedAt(const Position& position, int32_t with_affinity) const;

  void SetCollapsed(const Position& position) { base = extent = position; }
  void SetExtent(const Position& position) { extent = position; }
  void SetAffinity(int32_t value) { affinity = value; }
  void SetDirectional(uint8_t value) { directional = value; }
  void SetHandleVisible(uint8_t value) { handle_visible = value; }
  SelectionEndpoints Copy() const { return *this; }

  // None when the base is null.
  bool IsNone() const { return base.IsNull(); }
  // Two records with null bases are always equal; otherwise ends (Position::Equals), affinity,
  // granularity and the three flags must all agree.
  static bool Equals(const SelectionEndpoints& a, const SelectionEndpoints& b);
  // The earlier and the later end (the base for both when the ends are equal).
  Position Start() const;
  Position End() const;
  // A collapsed selection with a granularity other than character counts as a range.
  int32_t KindOf() const;
};

// The same record with flat-tree ends, as selections made over the flat tree arrive.
struct FlatSelectionEndpoints {
  FlatPosition base;
  FlatPosition extent;
  int32_t affinity = 1;
  int32_t granularity = kCharacterGranularity;
  uint8_t trailing_whitespace = 0;
  uint8_t directional = 0;
  uint8_t handle_visible = 0;

  // The node-tree record: both ends converted, both null when the base has no node-tree place.
  SelectionEndpoints ToDomTree() const;
};

}  // namespace engine

#endif  // ENGINE_EDITING_SELECTION_SELECTION_ENDPOINTS_H_
