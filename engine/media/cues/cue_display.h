// The cue display's pieces that do not belong to one element: CueDisplayParameters (where the
// WebVTT rules place a cue box and how its text runs), the direction scan over cue text
// (BidiRunText, BidiScanState, ParagraphDirectionOfText) and DetermineCueTextDirection, which
// finds the direction of a cue's parsed text from its first strong character outside ruby text.
//
//   engine::CueDisplayParameters parameters;
//   engine::VttCue::ComputeDisplayParameters(cue, &parameters);  // x 30, size 70, ...
//   int32_t direction = engine::DetermineCueTextDirection(fragment);   // kKeywordRtl for Hebrew
//
// Plain values and functions; main thread only (the cue text is engine nodes).

#ifndef ENGINE_MEDIA_CUES_CUE_DISPLAY_H_
#define ENGINE_MEDIA_CUES_CUE_DISPLAY_H_

#include <stdint.h>

#include <limits>

#include "engine/css/properties/style_ids.h"
#include "engine/heap/ref_string.h"

namespace engine {

class Node;

// Where a cue box goes: x and y in percent of the display's width and height, the size in
// percent along the line, the direction, text-align and writing-mode keyword ids, and the
// snap-to-lines position (NaN when the cue does not snap to lines).
struct CueDisplayParameters {
  float x = 0;
  float y = 0;
  float size = std::numeric_limits<float>::quiet_NaN();
  int32_t direction = 3;
  int32_t text_align = 3;
  int32_t writing_mode = 3;
  float snap_to_lines_position = std::numeric_limits<float>::quiet_NaN();
};

// One run of text for the direction scan. A run of no characters is marked 8-bit.
struct BidiRunText {
  // Bits of `flags`.
  static constexpr uint32_t kExpansionBehaviorMask = 0x3;
  static constexpr uint32_t kEightBitFlag = 0x4;
  static constexpr uint32_t kRightToLeftFlag = 0x10;
  static constexpr uint32_t kDirectionalOverrideFlag = 0x20;

  // `direction`: 1 left to right, 0 right to left.
  static BidiRunText Construct(const RefString& text, float x_position, float expansion,
                               uint32_t expansion_behavior, int32_t direction, bool override);

  // The characters (shared with the text the run was made of).
  RefString characters;
  uint32_t length = 0;
  uint32_t character_count = 0;
  float x_position = 0;
  float glyph_stretch = 1.0f;
  float expansion = 0;
  uint32_t flags = 0;
  uint32_t reserved = 0;
  uint32_t more_flags = 1;

  bool Is8Bit() const { return (flags & kEightBitFlag) != 0; }
  char16_t At(uint32_t i) const { return characters[i]; }
};

// One scan of a run for its first strong character.
class BidiScanState {
 public:
  explicit BidiScanState(const BidiRunText& run) : run_(run), end_(run.length) {}
  // 1 left to right, 0 right to left; `*strong` tells whether a strong character decided it.
  int32_t Scan(bool* strong);

 private:
  const BidiRunText& run_;
  uint32_t position_ = 0;
  uint32_t end_;
  int32_t left_to_right_ = 1;
};

// 1 left to right, 0 right to left: the direction of the first strong character of `text`;
// `*strong` is cleared when there is none (the result is then left to right).
int32_t ParagraphDirectionOfText(const RefString& text, bool* strong);

// kKeywordLtr or kKeywordRtl: the direction of the first text of `fragment` (in tree order,
// skipping ruby text with its subtree) that has a strong character; left to right when none has.
int32_t DetermineCueTextDirection(Node* fragment);

}  // namespace engine

#endif  // ENGINE_MEDIA_CUES_CUE_DISPLAY_H_
