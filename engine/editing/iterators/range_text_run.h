// RangeTextRun: the run a text walker produced last: a slice of a text layout node's characters,
// a text a replaced element supplies (its alternative text), or one synthetic character (a
// newline between blocks, a tab between cells, a space, a comma, U+FFFC) standing for structure.
// Each run carries the range of the tree it stands for, so callers map character counts back to
// positions.
//
//   RangeTextRun run;
//   run.EmitText(text_node, layout_text_data, 2, 5, /*text_start=*/0, flags);
//   run.AppendTo(&accumulator);          // the three characters
//   run.AppendToBuffer(&units, 0, 3);    // the same into a UTF-16 vector
//
// A run after a child of an element keeps that child as its offset base: its offsets count from
// the child's index, which is counted the first time the offsets are read (walks that only read
// text never count siblings).
//
// A run's text points into the layout node it was cut from: it stays valid while the document
// is not changed, as long as the walker that made it. Main thread.

#ifndef ENGINE_EDITING_ITERATORS_RANGE_TEXT_RUN_H_
#define ENGINE_EDITING_ITERATORS_RANGE_TEXT_RUN_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;
class StringAccumulator;

// The walker's behaviour flags, one bit each (RangeTextWalker lists what each does).
struct RangeTextWalkerFlags {
  static constexpr uint16_t kEmitSpaceOnlyAfterSpace = 0x0001;
  static constexpr uint16_t kCarried = 0x0002;
  static constexpr uint16_t kBetweenVisiblePositions = 0x0004;
  static constexpr uint16_t kAlternativeText = 0x0008;
  static constexpr uint16_t kNoBreakSpaceAsSpace = 0x0010;
  static constexpr uint16_t kObjectReplacement = 0x0020;
  static constexpr uint16_t kUntransformedText = 0x0040;
  static constexpr uint16_t kEnterOpenShadowRoots = 0x0080;
  static constexpr uint16_t kEnterTextControls = 0x0100;
  static constexpr uint16_t kSkipMarkedControlText = 0x0200;
  static constexpr uint16_t kCountShadowUse860 = 0x0400;
  static constexpr uint16_t kCountShadowUse861 = 0x0800;
  static constexpr uint16_t kCountShadowUse862 = 0x1000;
  static constexpr uint16_t kIgnoreVisibility = 0x2000;
  static constexpr uint16_t kStopAtFormControl = 0x4000;
  static constexpr uint16_t kStopBoxesAtRangeEnd = 0x8000;

  RangeTextWalkerFlags() = default;
  explicit RangeTextWalkerFlags(uint16_t value) : bits(value) {}
  bool Has(uint16_t flag) const { return (bits & flag) != 0; }
  void Set(uint16_t flag) { bits = static_cast<uint16_t>(bits | flag); }
  void Clear(uint16_t flag) { bits = static_cast<uint16_t>(bits & ~flag); }

  uint16_t bits = 0;
};

class RangeTextRun {
 public:
  RangeTextRun() = default;

  // Forgets the run (no position node, length 0); has_emitted() and last_character() stay.
  void Clear();
  // A synthetic character standing for (position node, start, end), counted from the index of
  // `offset_base` in the position node when that is given.
  void EmitCharacter(char16_t character, Node* position_node, Node* offset_base, int32_t start,
                     int32_t end);
  // The units [start, end) of `text` (the data of `node`'s layout text from `text_start` on):
  // with kNoBreakSpaceAsSpace in `flags` every U+00A0 reads as U+0020.
  void EmitText(Node* node, const std::u16string* text, int32_t start, int32_t end,
                int32_t text_start, RangeTextWalkerFlags flags);
  // A run of no text standing for `node` (position node = its parent, offsets 0 and 1 counted
  // from the node's index). None when the node is the root of a shadow tree.
  void SetAfterNode(Node* node);
  // Sets `text` (a replaced element's alternative text) as the run's whole text.
  void SetReplacedText(std::u16string text);

  bool HasRun() const { return position_node_ != nullptr; }
  int32_t length() const { return length_; }
  char16_t single_character() const { return single_character_; }
  // The string the run is cut from; empty for synthetic runs.
  const std::u16string& text() const;
  Node* position_node() const { return position_node_; }
  // Offsets in the position node (the offset base's index applied).
  int32_t start_offset();
  int32_t end_offset();
  int32_t text_start_offset() const { return text_start_offset_; }
  bool has_emitted() const { return has_emitted_; }
  char16_t last_character() const { return last_character_; }

  // The run's unit at `index`: 0 past the run or its text.
  char16_t CharacterAt(int32_t index) const;
  // Appends the run: the single character, else its slice of the text; nothing when the slice
  // does not lie inside the text.
  void AppendTo(StringAccumulator* out) const;
  // Appends `count` units from `offset_in_run` on to `buffer` (the single character once for a
  // synthetic run); nothing when that span does not lie inside the text.
  void AppendToBuffer(std::vector<char16_t>* buffer, int32_t offset_in_run, int32_t count);

 private:
  void ApplyOffsetBase();

  int32_t length_ = 0;
  const std::u16string* text_ = nullptr;
  // The run's own text when it could not point into a layout node's (a copy with no-break spaces
  // replaced, an alternative text).
  std::shared_ptr<const std::u16string> owned_text_;
  char16_t single_character_ = 0;
  Node* position_node_ = nullptr;
  Node* offset_base_ = nullptr;
  int32_t start_offset_ = 0;
  int32_t end_offset_ = 0;
  bool has_emitted_ = false;
  char16_t last_character_ = 0;
  int32_t text_start_offset_ = 0;
  // Where the run's units start in its text: the start offset for a cut text, 0 for a text of
  // its own.
  int32_t slice_start_ = 0;
};

// Appends `count` 8-bit characters to `buffer`, each widened to 16 bits.
void AppendLatin1AsUtf16(std::vector<char16_t>* buffer, const uint8_t* characters,
                         uint32_t count);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_RANGE_TEXT_RUN_H_
