// How far one caret step or one backspace goes in a text: three small state machines fed one
// UTF-16 code unit at a time, and the text drivers that feed them.
//
//   // The caret sits after a flag (two regional indicators, four code units).
//   std::u16string text = u"a\U0001F1FA\U0001F1F8";
//   BackspaceOffsetBefore(text, 5);    // 1: one backspace removes the whole flag
//   GraphemeBoundaryBefore(text, 5);   // 1: the flag is one user-perceived character
//   GraphemeBoundaryAfter(text, 1);    // 5
//
// The previous- and next-boundary machines segment text into grapheme clusters on top of the
// pairwise test `IsGraphemeBoundaryBetween`, adding surrogate handling and the pairing of
// regional indicators. The backspace machine is the engine's own rule for what one backspace
// removes: a whole emoji sequence, keycap sequence or flag, a CR LF pair, otherwise one code
// point. A lone surrogate is always one step.
//
// Plain values with no heap use; any thread may use them.

#ifndef ENGINE_EDITING_ITERATORS_GRAPHEME_STATE_MACHINES_H_
#define ENGINE_EDITING_ITERATORS_GRAPHEME_STATE_MACHINES_H_

#include <cstdint>
#include <string_view>

namespace engine {

// The answer to every feed.
enum class StateMachineResult : int32_t {
  kFedAfterFinish = 0,  // the machine had already finished (backspace machine only)
  kNeedMoreInput = 1,
  kFinished = 3,
};

// True when a grapheme-cluster boundary lies between two adjacent code points, by their
// grapheme-cluster-break classes and the pair rules of Unicode segmentation (CR LF, controls,
// Hangul syllables, extending marks and joiners, prepended marks, a joiner before a pictograph,
// and regional indicators, whose pairing the machines below count themselves).
bool IsGraphemeBoundaryBetween(char32_t preceding, char32_t following);

// Fed backward from the caret: decides how many code units one backspace removes.
class BackspaceStateMachine {
 public:
  StateMachineResult Feed(char16_t unit);

  // Code units chosen for deletion so far (a still-pending trail unit not included).
  int32_t deletion_count() const { return deletion_count_; }
  // True when the unit nearest the caret is a trail surrogate still waiting for its lead: a lone
  // unit the driver deletes on its own. A lone trail ahead of a chosen sequence is not counted.
  bool has_pending_trail() const { return pending_trail_ != 0 && deletion_count_ == 0; }

 private:
  StateMachineResult FeedCodePoint(char32_t c);
  StateMachineResult Finish();

  char16_t pending_trail_ = 0;
  int32_t deletion_count_ = 0;
  // The width of a variation selector whose base is not known yet.
  int32_t held_count_ = 0;
  int32_t state_ = 0;
};

// Fed backward from an offset: finds the previous grapheme boundary.
class PreviousBoundaryStateMachine {
 public:
  StateMachineResult Feed(char16_t unit);

  // The boundary relative to the start offset (0 or negative).
  int32_t boundary_offset() const { return boundary_offset_; }
  int32_t regional_indicator_count() const { return regional_indicator_count_; }
  int32_t state() const { return state_; }

 private:
  StateMachineResult Finish();

  char16_t pending_trail_ = 0;
  char32_t following_ = 0;
  int32_t boundary_offset_ = 0;
  int32_t regional_indicator_count_ = 0;
  int32_t state_ = 0;
};

// Fed forward from an offset: finds the next grapheme boundary. The driver first tells it how
// many regional indicators stand just before the offset, so a flag split by the offset pairs
// the right way.
class NextBoundaryStateMachine {
 public:
  StateMachineResult Feed(char16_t unit);

  void set_preceding_regional_indicator_count(int32_t count) {
    preceding_regional_indicator_count_ = count;
  }
  // The boundary relative to the start offset (0 or positive).
  int32_t boundary_offset() const { return boundary_offset_; }
  int32_t state() const { return state_; }
  bool finished() const { return state_ == kFinalState; }

 private:
  static constexpr int32_t kFinalState = 6;
  StateMachineResult Finish();

  char16_t pending_lead_ = 0;
  char32_t preceding_ = 0;
  int32_t boundary_offset_ = 0;
  int32_t preceding_regional_indicator_count_ = 0;
  int32_t state_ = 2;
};

// The offset one backspace at `offset` goes back to. Offsets of 0 or less come back unchanged;
// `offset` must not exceed the text's length.
int32_t BackspaceOffsetBefore(std::u16string_view text, int32_t offset);

// The grapheme boundary before `offset` (`offset` itself when it is 0), and the one after it
// (the text's length at most, `offset` itself at the end). `offset` must lie inside the text.
int32_t GraphemeBoundaryBefore(std::u16string_view text, int32_t offset);
int32_t GraphemeBoundaryAfter(std::u16string_view text, int32_t offset);

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_GRAPHEME_STATE_MACHINES_H_
