#include "engine/editing/iterators/grapheme_break.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <array>

namespace engine {
namespace {

// The viramas and virama-like signs of the scripts whose consonant clusters are written as one
// unit: after one of them an Other_Letter (a consonant) stays in the cluster. Sorted.
constexpr std::array<char32_t, 24> kClusterJoiningSigns = {
    0x094D, 0x09CD, 0x0A4D, 0x0ACD, 0x0B4D, 0x0BCD,  0x0C4D,  0x0CCD,
    0x0D4D, 0x0DCA, 0x0E3A, 0x0F84, 0x1039, 0x17D2,  0x1A60,  0x1B44,
    0x1BAA, 0xA806, 0xA8C4, 0xA953, 0xABED, 0x11046, 0x110B9, 0x111C0,
};
static_assert(std::is_sorted(kClusterJoiningSigns.begin(), kClusterJoiningSigns.end()));

constexpr char32_t kZeroWidthJoiner = 0x200D;

int32_t BreakValueOf(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GRAPHEME_CLUSTER_BREAK);
}

bool IsOtherLetter(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_GENERAL_CATEGORY) == U_OTHER_LETTER;
}

bool IsEmoji(char32_t c) { return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI); }
bool IsEmojiModifierBase(char32_t c) {
  return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_MODIFIER_BASE);
}
bool IsSkinToneModifier(char32_t c) { return c >= 0x1F3FB && c <= 0x1F3FF; }

}  // namespace

bool IsGraphemeBreak(char32_t previous, char32_t next) {
  const int32_t c = BreakValueOf(previous);
  const int32_t e = BreakValueOf(next);
  // Line ends and controls.
  if (c == U_GCB_CR) return e != U_GCB_LF;
  if (c == U_GCB_CONTROL || c == U_GCB_LF) return true;
  if (e == U_GCB_CONTROL || e == U_GCB_CR || e == U_GCB_LF) return true;
  // Hangul syllables.
  if (c == U_GCB_L) {
    if (e == U_GCB_L || e == U_GCB_V || e == U_GCB_LV || e == U_GCB_LVT) return false;
  } else if (c == U_GCB_LV || c == U_GCB_V) {
    if (e == U_GCB_V || e == U_GCB_T) return false;
  } else if (c == U_GCB_LVT || c == U_GCB_T) {
    if (e == U_GCB_T) return false;
  }
  // Marks that attach to what comes before, the joiner, and marks that attach to what follows.
  if (e == U_GCB_EXTEND || next == kZeroWidthJoiner || e == U_GCB_SPACING_MARK ||
      c == U_GCB_PREPEND) {
    return false;
  }
  // A consonant after a virama.
  if (std::binary_search(kClusterJoiningSigns.begin(), kClusterJoiningSigns.end(), previous) &&
      IsOtherLetter(next)) {
    return false;
  }
  // A skin tone after an emoji that takes one (the family members included).
  if ((IsEmojiModifierBase(previous) || (previous >= 0x1F466 && previous <= 0x1F469)) &&
      IsSkinToneModifier(next)) {
    return false;
  }
  // An emoji joined to the one before.
  if (previous == kZeroWidthJoiner && IsEmoji(next)) return false;
  return true;
}

}  // namespace engine
