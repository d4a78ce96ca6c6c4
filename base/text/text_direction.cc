/*
 * Decides whether the interface and single texts run left to right or right to left, and wraps
 * texts in embedding marks to match. The interface direction comes from a process switch if it
 * forces one, otherwise from the language of ICU's default locale. It is worked out on first use
 * and cached until SetUiLocale clears it. Text direction comes from the bidirectional class of
 * each code point, and the wrapping functions at the end combine both answers.
 */
#include "base/text/text_direction.h"

#include <string.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <atomic>

#include "base/text/locale_names.h"
#include "base/text/split_text.h"
#include "base/text/utf_conversion.h"

namespace base {

namespace {

// Language codes of the languages written right to left, sorted byte-wise.
constexpr const char* kRightToLeftLanguages[] = {
    "ar", "arc", "ckb", "dv", "fa", "he", "iw", "ks", "ku", "ps", "sd", "syr", "ug", "ur", "yi",
};

// Any one of these ends the language code, so "he-IL", "he_IL" and "he@calendar=hebrew" all give
// "he".
constexpr char kLocaleNameSeparators[] = "-_@";

// Kept without a lock: set-up finishes before other threads ask.
TextDirection g_ui_direction = kTextDirectionUnknown;
// Atomic, unlike the direction above: the release store and acquire load let a thread that sees
// the reader also see what was set up before it was installed.
std::atomic<ProcessSwitchReader> g_switch_reader{nullptr};

bool IsRightToLeftLanguage(StringSpan language) {
  // strcmp needs a terminator, which a span into a longer locale name does not have. The match is
  // exact, so "AR" is not found.
  const std::string key(language.data(), language.size());
  return std::binary_search(std::begin(kRightToLeftLanguages), std::end(kRightToLeftLanguages),
                            key.c_str(), [](const char* a, const char* b) {
                              // The search order must be the order of the table; a new code put in
                              // the wrong place could make lookups miss.
                              return strcmp(a, b) < 0;  // byte-wise, as unsigned bytes
                            });
}

// The direction of a strong bidirectional class, kTextDirectionUnknown for the others.
TextDirection StrongDirectionOf(UChar32 code_point) {
  // Embedding and override marks count as strong too, so a text that was already wrapped reports
  // the direction of its opening mark.
  switch (u_charDirection(code_point)) {
    case U_LEFT_TO_RIGHT:
    case U_LEFT_TO_RIGHT_EMBEDDING:
    case U_LEFT_TO_RIGHT_OVERRIDE:
      return kTextDirectionLeftToRight;
    case U_RIGHT_TO_LEFT:
    case U_RIGHT_TO_LEFT_ARABIC:
    case U_RIGHT_TO_LEFT_EMBEDDING:
    case U_RIGHT_TO_LEFT_OVERRIDE:
      return kTextDirectionRightToLeft;
    default:
      return kTextDirectionUnknown;
  }
}

// Calls `visit` with each code point of the text (pairs combined) until it answers false.
template <typename Visit>
void ForEachCodePoint(WideStringSpan text, Visit visit) {
  const UChar* units = reinterpret_cast<const UChar*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t at = 0;
  while (at < length) {
    UChar32 code_point;
    // Moves `at` past one or two units, so the loop needs no step of its own. An unpaired
    // surrogate is passed on as it is.
    U16_NEXT(units, at, length, code_point);
    if (!visit(code_point)) return;
  }
}

void Wrap(std::u16string* text, char16_t embedding) {
  // Empty text stays empty instead of becoming two invisible marks.
  if (text->empty()) return;
  text->insert(text->begin(), embedding);
  text->push_back(kPopDirectionalFormatting);
}

}  // namespace

void SetUiLocale(StringSpan name) {
  const std::string canonical = CanonicalLocaleName(name);
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale(canonical.c_str()), status);
  // The cached direction belongs to the old locale; without this reset IsRightToLeftUi would go on
  // answering for it.
  g_ui_direction = kTextDirectionUnknown;
}

void InstallProcessSwitchReader(ProcessSwitchReader reader) {
  // This leaves the cached direction alone. A reader installed after the first IsRightToLeftUi
  // call affects that answer only once SetUiLocale has run.
  g_switch_reader.store(reader, std::memory_order_release);
}

TextDirection ForcedTextDirection() {
  const ProcessSwitchReader reader = g_switch_reader.load(std::memory_order_acquire);
  std::u16string wide_value;
  // No reader, a reader that answers false and an unrecognised value all mean that nothing is
  // forced.
  if (reader == nullptr || !reader(StringSpan(kForceUiDirectionSwitch), &wide_value)) {
    return kTextDirectionUnknown;
  }
  const std::string value = ConvertWideToUtf8(wide_value);
  if (value == kForcedLeftToRight) return kTextDirectionLeftToRight;
  if (value == kForcedRightToLeft) return kTextDirectionRightToLeft;
  return kTextDirectionUnknown;
}

TextDirection TextDirectionOfLocale(StringSpan locale_name) {
  // The switch wins over every locale name, not just that of the interface.
  const TextDirection forced = ForcedTextDirection();
  if (forced != kTextDirectionUnknown) return forced;
  // Empty pieces are kept so that the front piece is what precedes the first separator. With
  // dropping, "-ar" would be taken for "ar".
  const std::vector<StringSpan> pieces = SplitAtAnyOfUnitsAsSpans(
      locale_name, kLocaleNameSeparators, PieceTrimming::kKeepWhitespace, EmptyPieces::kKeep);
  const StringSpan language = pieces.empty() ? StringSpan() : pieces.front();
  return IsRightToLeftLanguage(language) ? kTextDirectionRightToLeft : kTextDirectionLeftToRight;
}

bool IsRightToLeftUi() {
  if (g_ui_direction == kTextDirectionUnknown) {
    // The answer is never kTextDirectionUnknown, so that value can mark an empty cache.
    g_ui_direction = TextDirectionOfLocale(icu::Locale::getDefault().getName());
  }
  return g_ui_direction == kTextDirectionRightToLeft;
}

TextDirection FirstStrongDirection(WideStringSpan text) {
  TextDirection found = kTextDirectionLeftToRight;
  ForEachCodePoint(text, [&](UChar32 code_point) {
    const TextDirection direction = StrongDirectionOf(code_point);
    // Digits, spaces and punctuation have no strong direction, so the walk goes on; a text of
    // nothing else stays left to right.
    if (direction == kTextDirectionUnknown) return true;
    found = direction;
    return false;
  });
  return found;
}

TextDirection LastStrongDirection(WideStringSpan text) {
  const UChar* units = reinterpret_cast<const UChar*>(text.data());
  int32_t at = static_cast<int32_t>(text.size());
  while (at > 0) {
    UChar32 code_point;
    // Steps back over a whole surrogate pair, so the class looked up is that of the full code
    // point.
    U16_PREV(units, 0, at, code_point);
    const TextDirection direction = StrongDirectionOf(code_point);
    if (direction != kTextDirectionUnknown) return direction;
  }
  return kTextDirectionLeftToRight;
}

bool HasStrongRightToLeft(WideStringSpan text) {
  bool found = false;
  ForEachCodePoint(text, [&](UChar32 code_point) {
    const UCharDirection direction = u_charDirection(code_point);
    // Only letters count here, not embedding or override marks, unlike in StrongDirectionOf. The
    // walk stops at the first hit, so a later code point cannot overwrite it.
    found = direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
    return !found;
  });
  return found;
}

void WrapLeftToRight(std::u16string* text) { Wrap(text, kLeftToRightEmbedding); }
void WrapRightToLeft(std::u16string* text) { Wrap(text, kRightToLeftEmbedding); }

bool AdjustForUiDirection(std::u16string* text) {
  // True is returned only when marks were added, so a caller can tell whether the text grew by two
  // units.
  if (!IsRightToLeftUi() || text->empty()) return false;
  // One right-to-left letter anywhere is enough: a mixed text is wrapped right to left even if it
  // starts with Latin letters.
  if (HasStrongRightToLeft(*text)) {
    WrapRightToLeft(text);
  } else {
    WrapLeftToRight(text);
  }
  return true;
}

std::u16string LeftToRightDisplayText(WideStringSpan text) {
  std::u16string copy(text.data(), text.size());
  // The marks are needed when the surroundings or the text's own first strong character would lay
  // it out right to left. Otherwise the copy is returned unchanged.
  if (IsRightToLeftUi() || FirstStrongDirection(text) == kTextDirectionRightToLeft) {
    WrapLeftToRight(&copy);
  }
  return copy;
}

}  // namespace base
