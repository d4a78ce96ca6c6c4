#include "engine/editing/iterators/grapheme_state_machines.h"

#include <unicode/uchar.h>

namespace engine {
namespace {

constexpr char32_t kLineFeed = 0x0A;
constexpr char32_t kCarriageReturn = 0x0D;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr char32_t kCombiningEnclosingKeycap = 0x20E3;

bool IsLeadSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsTrailSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

char32_t CombineSurrogates(char16_t lead, char16_t trail) {
  return (static_cast<char32_t>(lead - 0xD800) << 10) + (trail - 0xDC00) + 0x10000;
}

int32_t WidthOf(char32_t c) { return c > 0xFFFF ? 2 : 1; }

bool HasProperty(char32_t c, UProperty property) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), property) != 0;
}

bool IsVariationSelector(char32_t c) { return HasProperty(c, UCHAR_VARIATION_SELECTOR); }
bool IsRegionalIndicator(char32_t c) { return HasProperty(c, UCHAR_REGIONAL_INDICATOR); }
bool IsEmoji(char32_t c) { return HasProperty(c, UCHAR_EMOJI); }
bool IsEmojiModifier(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }
bool IsEmojiModifierBase(char32_t c) { return HasProperty(c, UCHAR_EMOJI_MODIFIER_BASE); }

// The bases of keycap sequences: the digits, the number sign and the asterisk.
bool IsKeycapBase(char32_t c) { return (c >= '0' && c <= '9') || c == '#' || c == '*'; }

// Note: a variation selector after an extending mark selects nothing the user sees as a
// character of its own, so backspace removes the selector alone and keeps the mark.
bool StopsBeforeSelectorBase(char32_t c) { return HasProperty(c, UCHAR_GRAPHEME_EXTEND); }

int32_t BreakClassOf(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
}

}  // namespace

bool IsGraphemeBoundaryBetween(char32_t preceding, char32_t following) {
  const int32_t before = BreakClassOf(preceding);
  const int32_t after = BreakClassOf(following);
  // CR LF stays together; any other control, CR or LF separates.
  if (before == U_GCB_CR && after == U_GCB_LF) return false;
  auto is_control = [](int32_t kind) {
    return kind == U_GCB_CONTROL || kind == U_GCB_CR || kind == U_GCB_LF;
  };
  if (is_control(before) || is_control(after)) return true;
  // Hangul syllable sequences.
  if (before == U_GCB_L &&
      (after == U_GCB_L || after == U_GCB_V || after == U_GCB_LV || after == U_GCB_LVT)) {
    return false;
  }
  if ((before == U_GCB_LV || before == U_GCB_V) && (after == U_GCB_V || after == U_GCB_T)) {
    return false;
  }
  if ((before == U_GCB_LVT || before == U_GCB_T) && after == U_GCB_T) return false;
  // Extending marks, joiners and spacing marks attach to what precedes; prepended marks to what
  // follows.
  if (after == U_GCB_EXTEND || after == U_GCB_ZWJ || after == U_GCB_SPACING_MARK) return false;
  if (before == U_GCB_PREPEND) return false;
  // A joiner followed by a pictograph continues an emoji sequence.
  if (before == U_GCB_ZWJ && HasProperty(following, UCHAR_EXTENDED_PICTOGRAPHIC)) return false;
  // Regional indicators pair up; the machines count the run to decide where pairs fall.
  if (before == U_GCB_REGIONAL_INDICATOR && after == U_GCB_REGIONAL_INDICATOR) return false;
  return true;
}

// --- Backspace ---

StateMachineResult BackspaceStateMachine::Finish() {
  state_ = 12;
  return StateMachineResult::kFinished;
}

StateMachineResult BackspaceStateMachine::Feed(char16_t unit) {
  if (state_ == 12) return StateMachineResult::kFedAfterFinish;
  if (IsLeadSurrogate(unit)) {
    if (pending_trail_ != 0) {
      const char32_t c = CombineSurrogates(unit, pending_trail_);
      pending_trail_ = 0;
      return FeedCodePoint(c);
    }
    // A lone lead is one unit of its own; ahead of a sequence already chosen it is not part of
    // that sequence and stays.
    if (deletion_count_ == 0) deletion_count_ += 1;
    return Finish();
  }
  if (IsTrailSurrogate(unit)) {
    if (pending_trail_ == 0) {
      pending_trail_ = unit;
      return StateMachineResult::kNeedMoreInput;
    }
    // Two trails in a row: the nearer one is a lone unit.
    if (deletion_count_ != 0) pending_trail_ = 0;
    return Finish();
  }
  if (pending_trail_ != 0) {
    // The pending trail has no lead. At the caret it is the one unit to delete (the driver adds
    // it); ahead of a chosen sequence it stays.
    if (deletion_count_ != 0) pending_trail_ = 0;
    return Finish();
  }
  return FeedCodePoint(unit);
}

StateMachineResult BackspaceStateMachine::FeedCodePoint(char32_t c) {
  const int32_t w = WidthOf(c);
  const auto more = StateMachineResult::kNeedMoreInput;
  switch (state_) {
    case 0:
      deletion_count_ = w;
      if (c == kLineFeed) return state_ = 1, more;
      if (IsVariationSelector(c)) return state_ = 6, more;
      if (IsRegionalIndicator(c)) return state_ = 10, more;
      if (IsEmojiModifier(c)) return state_ = 4, more;
      if (IsEmoji(c)) return state_ = 7, more;
      if (c == kCombiningEnclosingKeycap) return state_ = 2, more;
      return Finish();
    case 1:
      if (c == kCarriageReturn) deletion_count_ += 1;
      return Finish();
    case 2:
      if (IsVariationSelector(c)) return held_count_ = w, state_ = 3, more;
      if (IsKeycapBase(c)) deletion_count_ += w;
      return Finish();
    case 3:
      if (IsKeycapBase(c)) deletion_count_ += w + held_count_;
      return Finish();
    case 4:
      if (IsVariationSelector(c)) return held_count_ = w, state_ = 5, more;
      if (IsEmojiModifierBase(c)) deletion_count_ += w;
      return Finish();
    case 5:
      if (IsEmojiModifierBase(c)) deletion_count_ += w + held_count_;
      return Finish();
    case 6:
      if (IsEmoji(c)) return deletion_count_ += w, state_ = 7, more;
      if (IsVariationSelector(c) || StopsBeforeSelectorBase(c)) return Finish();
      deletion_count_ += w;
      return Finish();
    case 7:
      if (c == kZeroWidthJoiner) return state_ = 8, more;
      return Finish();
    case 8:
      if (IsEmoji(c)) {
        deletion_count_ += w + 1;
        state_ = IsEmojiModifier(c) ? 4 : 7;
        return more;
      }
      if (IsVariationSelector(c)) return held_count_ = w, state_ = 9, more;
      return Finish();
    case 9:
      if (IsEmoji(c)) {
        deletion_count_ += w + 1 + held_count_;
        held_count_ = 0;
        state_ = 7;
        return more;
      }
      return Finish();
    case 10:
      if (IsRegionalIndicator(c)) return deletion_count_ += 2, state_ = 11, more;
      return Finish();
    case 11:
      if (IsRegionalIndicator(c)) return deletion_count_ -= 2, state_ = 10, more;
      return Finish();
    default:
      return StateMachineResult::kFedAfterFinish;
  }
}

// --- Previous boundary ---

StateMachineResult PreviousBoundaryStateMachine::Finish() {
  state_ = 6;
  return StateMachineResult::kFinished;
}

StateMachineResult PreviousBoundaryStateMachine::Feed(char16_t unit) {
  const auto more = StateMachineResult::kNeedMoreInput;
  switch (state_) {
    case 0:
      if (IsTrailSurrogate(unit)) return pending_trail_ = unit, state_ = 1, more;
      if (IsLeadSurrogate(unit)) return boundary_offset_ = -1, Finish();
      boundary_offset_ -= 1;
      following_ = unit;
      state_ = 2;
      return more;
    case 1:
      if (IsLeadSurrogate(unit)) {
        following_ = CombineSurrogates(unit, pending_trail_);
        pending_trail_ = 0;
        boundary_offset_ = -2;
        state_ = 2;
        return more;
      }
      boundary_offset_ = -1;
      return Finish();
    case 2:
      if (IsTrailSurrogate(unit)) return pending_trail_ = unit, state_ = 3, more;
      if (IsLeadSurrogate(unit)) return Finish();
      if (IsGraphemeBoundaryBetween(unit, following_)) return Finish();
      boundary_offset_ -= 1;
      following_ = unit;
      return more;
    case 3: {
      if (!IsLeadSurrogate(unit)) return Finish();
      const char32_t c = CombineSurrogates(unit, pending_trail_);
      pending_trail_ = 0;
      if (IsRegionalIndicator(following_) && IsRegionalIndicator(c)) {
        regional_indicator_count_ = 1;
        state_ = 4;
        return more;
      }
      if (IsGraphemeBoundaryBetween(c, following_)) return Finish();
      boundary_offset_ -= 2;
      following_ = c;
      state_ = 2;
      return more;
    }
    case 4:
      if (IsTrailSurrogate(unit)) return pending_trail_ = unit, state_ = 5, more;
      if (regional_indicator_count_ % 2 == 1) boundary_offset_ -= 2;
      return Finish();
    case 5:
      if (IsLeadSurrogate(unit) && IsRegionalIndicator(CombineSurrogates(unit, pending_trail_))) {
        pending_trail_ = 0;
        regional_indicator_count_ += 1;
        state_ = 4;
        return more;
      }
      if (regional_indicator_count_ % 2 == 1) boundary_offset_ -= 2;
      return Finish();
    default:
      return Finish();
  }
}

// --- Next boundary ---

StateMachineResult NextBoundaryStateMachine::Finish() {
  state_ = kFinalState;
  return StateMachineResult::kFinished;
}

StateMachineResult NextBoundaryStateMachine::Feed(char16_t unit) {
  const auto more = StateMachineResult::kNeedMoreInput;
  switch (state_) {
    case 2:
      if (IsTrailSurrogate(unit)) return boundary_offset_ = 1, Finish();
      if (IsLeadSurrogate(unit)) return pending_lead_ = unit, state_ = 3, more;
      preceding_ = unit;
      boundary_offset_ = 1;
      state_ = 4;
      return more;
    case 3:
      if (IsTrailSurrogate(unit)) {
        preceding_ = CombineSurrogates(pending_lead_, unit);
        pending_lead_ = 0;
        boundary_offset_ = 2;
        state_ = 4;
        return more;
      }
      boundary_offset_ = 1;
      return Finish();
    case 4:
      if (IsLeadSurrogate(unit)) return pending_lead_ = unit, state_ = 5, more;
      if (IsTrailSurrogate(unit)) return Finish();
      if (IsGraphemeBoundaryBetween(preceding_, unit)) return Finish();
      boundary_offset_ += 1;
      preceding_ = unit;
      return more;
    case 5: {
      if (!IsTrailSurrogate(unit)) return Finish();
      const char32_t c = CombineSurrogates(pending_lead_, unit);
      pending_lead_ = 0;
      if (IsRegionalIndicator(preceding_) && IsRegionalIndicator(c)) {
        // A flag is one cluster, unless the indicator at the offset already pairs with the one
        // before it.
        if (preceding_regional_indicator_count_ % 2 == 0) boundary_offset_ += 2;
        return Finish();
      }
      if (IsGraphemeBoundaryBetween(preceding_, c)) return Finish();
      boundary_offset_ += 2;
      preceding_ = c;
      state_ = 4;
      return more;
    }
    default:
      return Finish();
  }
}

// --- Drivers ---

int32_t BackspaceOffsetBefore(std::u16string_view text, int32_t offset) {
  if (offset <= 0) return offset;
  BackspaceStateMachine machine;
  for (int32_t i = offset - 1; i >= 0; --i) {
    if (machine.Feed(text[i]) != StateMachineResult::kNeedMoreInput) break;
  }
  return offset - machine.deletion_count() - (machine.has_pending_trail() ? 1 : 0);
}

int32_t GraphemeBoundaryBefore(std::u16string_view text, int32_t offset) {
  PreviousBoundaryStateMachine machine;
  bool ran_out = true;
  for (int32_t i = offset - 1; i >= 0; --i) {
    if (machine.Feed(text[i]) != StateMachineResult::kNeedMoreInput) {
      ran_out = false;
      break;
    }
  }
  if (ran_out) {
    switch (machine.state()) {
      case 1:
        // A lone trail at the start of the text.
        return offset - 1;
      case 4:
      case 5:
        // The text began inside a run of regional indicators: pair them from its start.
        return offset + machine.boundary_offset() -
               (machine.regional_indicator_count() % 2 == 1 ? 2 : 0);
      default:
        break;
    }
  }
  return offset + machine.boundary_offset();
}

int32_t GraphemeBoundaryAfter(std::u16string_view text, int32_t offset) {
  NextBoundaryStateMachine machine;
  // Count the regional indicators just before the offset, so a flag split by it pairs right.
  int32_t count = 0;
  for (int32_t i = offset - 1; i >= 1; i -= 2) {
    if (!IsTrailSurrogate(text[i]) || !IsLeadSurrogate(text[i - 1])) break;
    if (!IsRegionalIndicator(CombineSurrogates(text[i - 1], text[i]))) break;
    ++count;
  }
  machine.set_preceding_regional_indicator_count(count);
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = offset; i < length; ++i) {
    if (machine.Feed(text[i]) != StateMachineResult::kNeedMoreInput) break;
  }
  // A lead surrogate that ends the text is one step of its own.
  if (machine.state() == 3) return offset + 1;
  return offset + machine.boundary_offset();
}

}  // namespace engine
