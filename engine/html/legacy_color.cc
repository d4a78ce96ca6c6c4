/*
 * Turns the text of a colour attribute into an opaque ARGB value. ParseColorAttribute tries its
 * readings in a fixed order: "transparent" gives no colour, then come "#rgb" and "#rrggbb", then
 * colour keywords, and last LegacyColorOfUnits, which takes whatever text is left. The order
 * matters, because that last step cannot fail and would read a keyword as digits. AddColorToStyle
 * leaves the style untouched when there is no colour.
 */
#include "engine/html/legacy_color.h"

#include <algorithm>
#include <string>

#include "engine/css/properties/style_tables.h"
#include "engine/css/values/property_set.h"
#include "engine/css/values/style_value_pool.h"

namespace engine {
namespace {

constexpr size_t kMaxLegacyDigits = 128;

bool IsHexDigit(char16_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

uint32_t HexValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool IsHtmlSpace(char16_t c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::u16string Trimmed(const RefString& value) {
  uint32_t begin = 0;
  uint32_t end = value.Length();
  while (begin < end && IsHtmlSpace(value[begin])) ++begin;
  while (end > begin && IsHtmlSpace(value[end - 1])) --end;
  std::u16string out;
  for (uint32_t i = begin; i < end; ++i) out.push_back(value[i]);
  return out;
}

// Folds only the ASCII letters of `text`, so `word` must be given in lower case. The length test
// at the end rejects a text that merely starts with the word.
bool EqualsIgnoringCase(const std::u16string& text, const char* word) {
  size_t i = 0;
  for (; word[i] != '\0'; ++i) {
    if (i >= text.size()) return false;
    char16_t c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
    if (c != static_cast<unsigned char>(word[i])) return false;
  }
  return i == text.size();
}

// Leaves `color` unwritten on failure, so "#12" and "#12g" go on to the later readings. The size
// test comes first and keeps text[0] off an empty text.
bool ParseHexColor(const std::u16string& text, uint32_t* color) {
  if ((text.size() != 4 && text.size() != 7) || text[0] != '#') return false;
  for (size_t i = 1; i < text.size(); ++i) {
    if (!IsHexDigit(text[i])) return false;
  }
  uint32_t r, g, b;
  if (text.size() == 4) {
    // One digit stands for itself twice: 'a' is 10, and 10 * 17 = 170 = 0xAA.
    r = HexValue(text[1]) * 17;
    g = HexValue(text[2]) * 17;
    b = HexValue(text[3]) * 17;
  } else {
    r = HexValue(text[1]) * 16 + HexValue(text[2]);
    g = HexValue(text[3]) * 16 + HexValue(text[4]);
    b = HexValue(text[5]) * 16 + HexValue(text[6]);
  }
  *color = 0xFF000000u | (r << 16) | (g << 8) | b;
  return true;
}

bool ParseNamedColor(const std::u16string& text, uint32_t* color) {
  std::u16string lower = text;
  for (char16_t& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char16_t>(c + 32);
  }
  int32_t keyword = StyleKeywordIdFromName(lower.data(), static_cast<uint32_t>(lower.size()));
  return keyword > 0 && ColorForColorKeyword(keyword, color);
}

// Reads the legacy colour of `count` units read through `unit_at`, in a fixed buffer: at most 128
// copied digits and the two zeros appended after them, so no input allocates.
template <typename UnitAt>
uint32_t LegacyColorOfUnits(size_t count, UnitAt unit_at) {
  char16_t digits[kMaxLegacyDigits + 2];
  size_t n = 0;
  size_t start = count > 0 && unit_at(0) == '#' ? 1 : 0;
  // Every unit that is not a hexadecimal digit (each surrogate half too) counts as '0'.
  for (size_t i = start; i < count && n < kMaxLegacyDigits; ++i) {
    char16_t unit = unit_at(i);
    digits[n++] = IsHexDigit(unit) ? unit : u'0';
  }
  if (n == 0) return 0xFF000000u;
  // "chucknorris" is "c00c0000000" by now; the two zeros make it 13 digits, so c = 4, the
  // components are "c00c", "0000" and "0000", and their first two digits give 0xFFC00000.
  digits[n++] = u'0';
  digits[n++] = u'0';
  size_t c = n / 3;
  // Here at most 3 digits were read: "abc" has n = 5 and gives 0A, 0B, 0C. From n = 6 on a
  // component has at least the 2 digits that the channel reads below need.
  if (n < 6) {
    return 0xFF000000u | (HexValue(digits[0]) << 16) | (HexValue(digits[1]) << 8) |
           HexValue(digits[2]);
  }
  // Keep at most the last 8 digits of each component, then drop shared leading zeros.
  size_t skip = c - std::min<size_t>(c, 8);
  // With the full 130 digits c is 43 and skip is 35, so the components start at 35, 78 and 121.
  size_t length = c - skip;
  size_t offsets[3] = {skip, c + skip, 2 * c + skip};
  while (length > 2 && digits[offsets[0]] == '0' && digits[offsets[1]] == '0' &&
         digits[offsets[2]] == '0') {
    for (size_t& offset : offsets) ++offset;
    --length;
  }
  uint32_t channels[3];
  for (int i = 0; i < 3; ++i) {
    channels[i] = HexValue(digits[offsets[i]]) * 16 + HexValue(digits[offsets[i] + 1]);
  }
  return 0xFF000000u | (channels[0] << 16) | (channels[1] << 8) | channels[2];
}

}  // namespace

// Does no trimming and tries no keyword: "red" is read as the digits 0, e, d and gives 0xFF000E0D.
uint32_t ParseLegacyColorValue(const RefString& text) {
  return LegacyColorOfUnits(text.Length(),
                            [&](size_t i) { return text[static_cast<uint32_t>(i)]; });
}

bool ParseColorAttribute(const RefString& value, uint32_t* color) {
  if (value.IsEmpty()) return false;
  std::u16string text = Trimmed(value);
  if (EqualsIgnoringCase(text, "transparent")) return false;
  if (ParseHexColor(text, color)) return true;
  if (ParseNamedColor(text, color)) return true;
  *color = LegacyColorOfUnits(text.size(), [&](size_t i) { return text[i]; });
  return true;
}

void AddColorToStyle(MutablePropertySet* style, int32_t property, const RefString& value) {
  uint32_t color;
  if (!ParseColorAttribute(value, &color)) return;
  (void)style->SetExpandingShorthand(property, StyleValuePool::Instance().GetColorStyleValue(color),
                                     false);
}

}  // namespace engine
