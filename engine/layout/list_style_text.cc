/*
 * Turns a number and a list style kind into the characters that show it. ListStyleText switches on
 * the kind and hands the value to one of a few algorithms: positional digits, repeating alphabets,
 * sums of weighted symbols, fixed cycles, or digits with place markers. The algorithms other than
 * Positional cover a limited range, and the wrappers just above ListStyleText test it first,
 * falling back to plain decimal outside it. Everything works on constant tables, with no state
 * kept between calls.
 */
#include "engine/layout/list_style_text.h"

#include <stddef.h>

#include <string_view>

namespace engine {
namespace {

using runtime_base::ListStyleKind;

// Negates in unsigned arithmetic because the lowest int64_t has no positive counterpart: INT64_MIN
// gives 2^63, where a signed negation would overflow.
uint64_t Magnitude(int64_t value) {
  return value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// Positional digits from `zero` (ten consecutive code points), a hyphen-minus before a negative
// value, and at least `pad` digits (counted after the sign).
std::u16string Positional(int64_t value, char16_t zero, size_t pad = 1) {
  std::u16string digits;
  // The empty test makes the loop run once for 0, which so yields one zero digit instead of no
  // text.
  for (uint64_t rest = Magnitude(value); rest != 0 || digits.empty(); rest /= 10) {
    digits.insert(digits.begin(), static_cast<char16_t>(zero + rest % 10));
  }
  // The sign counts against the padding.
  size_t width = value < 0 ? digits.size() + 1 : digits.size();
  // The sign goes on after the padding, so zeros never land before it. With a pad of 2, 5 becomes
  // "05", while -5 already has width 2 and stays "-5".
  if (width < pad) digits.insert(0, pad - width, zero);
  if (value < 0) digits.insert(digits.begin(), u'-');
  return digits;
}

// Bijective base-n over `symbols`: 1 is the first symbol, n + 1 the first one twice.
std::u16string Alphabetic(int64_t value, std::u16string_view symbols) {
  std::u16string text;
  const uint64_t n = symbols.size();
  // There is no zero symbol, so 1 is taken off before each remainder and division. With 26
  // letters, 28 gives 27 % 26 = 1, "b", then 27 / 26 = 1, "a": "ab". The value must be at least 1:
  // 0 would give no text, and a negative one would wrap to a huge unsigned number.
  for (uint64_t rest = static_cast<uint64_t>(value); rest != 0; rest = (rest - 1) / n) {
    text.insert(text.begin(), symbols[(rest - 1) % n]);
  }
  return text;
}

// One entry of an additive table. A table must run from the greatest weight down and end with
// weight 1, or some values would leave a remainder that is never written.
struct AdditiveSymbol {
  int32_t weight;
  std::u16string_view text;
};

// The greatest weights first, each taken as often as it fits.
std::u16string Additive(int64_t value, const AdditiveSymbol* symbols, size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count && value > 0; ++i) {
    // A weight repeats until it no longer fits. In lower roman, 1994 takes m (994 left), cm (94),
    // xc (4) and iv: "mcmxciv".
    while (value >= symbols[i].weight) {
      text += symbols[i].text;
      value -= symbols[i].weight;
    }
  }
  return text;
}

// The subtractive pairs are entries of their own, each placed before the smaller weights. Without
// the entry for 4, the greedy pass would write "iiii" instead of "iv".
constexpr AdditiveSymbol kLowerRoman[] = {
    {1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"}, {90, u"xc"}, {50, u"l"},
    {40, u"xl"},  {10, u"x"},   {9, u"ix"},  {5, u"v"},    {4, u"iv"},  {1, u"i"}};
constexpr AdditiveSymbol kUpperRoman[] = {
    {1000, u"M"}, {900, u"CM"}, {500, u"D"}, {400, u"CD"}, {100, u"C"}, {90, u"XC"}, {50, u"L"},
    {40, u"XL"},  {10, u"X"},   {9, u"IX"},  {5, u"V"},    {4, u"IV"},  {1, u"I"}};
// Each decimal place has its own nine letters, so a digit from 1 to 9 costs one letter and a zero
// digit writes nothing.
constexpr AdditiveSymbol kGeorgian[] = {
    {10000, u"\u10F5"}, {9000, u"\u10F0"}, {8000, u"\u10EF"}, {7000, u"\u10F4"}, {6000, u"\u10EE"},
    {5000, u"\u10ED"},  {4000, u"\u10EC"}, {3000, u"\u10EB"}, {2000, u"\u10EA"}, {1000, u"\u10E9"},
    {900, u"\u10E8"},   {800, u"\u10E7"},  {700, u"\u10E6"},  {600, u"\u10E5"},  {500, u"\u10E4"},
    {400, u"\u10F3"},   {300, u"\u10E2"},  {200, u"\u10E1"},  {100, u"\u10E0"},  {90, u"\u10DF"},
    {80, u"\u10DE"},    {70, u"\u10DD"},   {60, u"\u10F2"},   {50, u"\u10DC"},   {40, u"\u10DB"},
    {30, u"\u10DA"},    {20, u"\u10D9"},   {10, u"\u10D8"},   {9, u"\u10D7"},    {8, u"\u10F1"},
    {7, u"\u10D6"},     {6, u"\u10D5"},    {5, u"\u10D4"},    {4, u"\u10D3"},    {3, u"\u10D2"},
    {2, u"\u10D1"},     {1, u"\u10D0"}};
// Thousands are the letter of the units with a geresh; 15 and 16 avoid spelling a divine name.
constexpr AdditiveSymbol kHebrew[] = {{10000, u"\u05D9\u05F3"},
                                      {9000, u"\u05D8\u05F3"},
                                      {8000, u"\u05D7\u05F3"},
                                      {7000, u"\u05D6\u05F3"},
                                      {6000, u"\u05D5\u05F3"},
                                      {5000, u"\u05D4\u05F3"},
                                      {4000, u"\u05D3\u05F3"},
                                      {3000, u"\u05D2\u05F3"},
                                      {2000, u"\u05D1\u05F3"},
                                      {1000, u"\u05D0\u05F3"},
                                      {400, u"\u05EA"},
                                      {300, u"\u05E9"},
                                      {200, u"\u05E8"},
                                      {100, u"\u05E7"},
                                      {90, u"\u05E6"},
                                      {80, u"\u05E4"},
                                      {70, u"\u05E2"},
                                      {60, u"\u05E1"},
                                      {50, u"\u05E0"},
                                      {40, u"\u05DE"},
                                      {30, u"\u05DC"},
                                      {20, u"\u05DB"},
                                      {19, u"\u05D9\u05D8"},
                                      {18, u"\u05D9\u05D7"},
                                      {17, u"\u05D9\u05D6"},
                                      {16, u"\u05D8\u05D6"},
                                      {15, u"\u05D8\u05D5"},
                                      {10, u"\u05D9"},
                                      {9, u"\u05D8"},
                                      {8, u"\u05D7"},
                                      {7, u"\u05D6"},
                                      {6, u"\u05D5"},
                                      {5, u"\u05D4"},
                                      {4, u"\u05D3"},
                                      {3, u"\u05D2"},
                                      {2, u"\u05D1"},
                                      {1, u"\u05D0"}};

// Armenian letters run in four rows of nine from `first`: units, tens, hundreds, thousands.
std::u16string Armenian(int64_t value, char16_t first) {
  std::u16string text;
  int64_t place = 1000;
  for (int row = 3; row >= 0; --row, place /= 10) {
    // Only the last four decimal digits are looked at, so the caller must keep the value within 1
    // to 9999; a higher place would be lost silently.
    int64_t digit = value / place % 10;
    // Row and digit give the offset from `first`. For 1994 the offsets are 27 (thousands, 1), 26
    // (hundreds, 9), 17 (tens, 9) and 3 (units, 4). A zero digit has no letter and is skipped.
    if (digit != 0) text.push_back(static_cast<char16_t>(first + row * 9 + digit - 1));
  }
  return text;
}

// The chinese and korean counting styles: up to four digits, each followed by its place's
// marker (tens, hundreds, thousands).
struct CountingStyle {
  std::u16string_view digits;   // 0..9
  std::u16string_view markers;  // tens, hundreds, thousands
  std::u16string_view minus;
  // Chinese keeps one zero digit for a run of inner zeros; korean drops them.
  bool writes_inner_zero;
  // 10..19 leave out the tens digit (chinese informal styles).
  bool drops_teen_one;
  // Every digit 1 before a marker is left out (korean hanja informal).
  bool drops_one_before_markers;
};

// Needs a magnitude of at most 9999, since the walk starts at the thousands; CountingOrDecimal
// checks this.
std::u16string Counting(int64_t value, const CountingStyle& style) {
  // Zero is handled apart because the loop below skips zero digits and would return an empty
  // string.
  if (value == 0) return std::u16string(1, style.digits[0]);
  std::u16string text;
  if (value < 0) text += style.minus;
  const int64_t magnitude = static_cast<int64_t>(Magnitude(value));
  int64_t place = 1000;
  bool started = false;
  bool zero_pending = false;
  for (int position = 3; position >= 0; --position, place /= 10) {
    int64_t digit = magnitude / place % 10;
    if (digit == 0) {
      // A zero counts only after a digit has been written, so leading zeros leave nothing pending.
      // Trailing zeros do leave it set, but no later digit comes to write it.
      zero_pending = started;
      continue;
    }
    // A run of inner zeros is written once, just before the digit that ends it. 1005 in a chinese
    // informal style is 一千零五, with a single 零 for the empty hundreds and tens.
    if (zero_pending && style.writes_inner_zero) text.push_back(style.digits[0]);
    zero_pending = false;
    started = true;
    // The test is on the whole magnitude, not the tens digit: 12 becomes 十二, but 112 keeps its
    // digit and becomes 一百一十二.
    const bool teen = style.drops_teen_one && position == 1 && magnitude < 20;
    // The units place is exempt, as it has no marker to stand for the digit: 1111 becomes 千百十一.
    const bool one_dropped = style.drops_one_before_markers && position > 0 && digit == 1;
    if (!teen && !one_dropped) text.push_back(style.digits[static_cast<size_t>(digit)]);
    // Markers start at the tens, so position 1 reads index 0 and the units read none.
    if (position > 0) text.push_back(style.markers[static_cast<size_t>(position - 1)]);
  }
  return text;
}

constexpr std::u16string_view kHanInformalDigits = u"零一二三四五六七八九";
// The three booleans in these tables follow the field order: inner zeros, teens, ones before
// markers. They are positional, so reordering the fields of CountingStyle would change styles
// without a compile error.
constexpr CountingStyle kTradChineseInformal = {
    kHanInformalDigits, u"十百千", u"負", true, true, false};
constexpr CountingStyle kSimpChineseInformal = {
    kHanInformalDigits, u"十百千", u"负", true, true, false};
// The formal styles write the one in the teens: 12 is 壹拾貳 here, against 十二 in the informal style.
constexpr CountingStyle kTradChineseFormal = {
    u"零壹貳參肆伍陸柒捌玖", u"拾佰仟", u"負", true, false, false};
constexpr CountingStyle kSimpChineseFormal = {
    u"零壹贰叁肆伍陆柒捌玖", u"拾佰仟", u"负", true, false, false};
// The minus text ends with a space that separates it from the number: -5 is 마이너스 오.
constexpr CountingStyle kKoreanHangulFormal = {
    u"영일이삼사오육칠팔구", u"십백천", u"마이너스 ", false, false, false};
constexpr CountingStyle kKoreanHanjaFormal = {
    u"零壹貳參四五六七八九", u"拾百仟", u"마이너스 ", false, false, false};
// Uses the same digits as the informal chinese styles, but drops inner zeros and the ones before
// markers: 105 is 百五.
constexpr CountingStyle kKoreanHanjaInformal = {
    kHanInformalDigits, u"十百千", u"마이너스 ", false, false, true};

// In the symbol strings that follow, order is the numbering and length is the base, so adding or
// removing a symbol changes later values. They are indexed by UTF-16 unit, so each symbol must fit
// in one unit.
constexpr std::u16string_view kLowerLatin = u"abcdefghijklmnopqrstuvwxyz";
constexpr std::u16string_view kUpperLatin = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
// Final sigma has no place of its own.
constexpr std::u16string_view kLowerGreek = u"αβγδεζηθικλμνξοπρστυφχψω";
constexpr std::u16string_view kHiragana =
    u"あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわゐゑ"
    u"をん";
constexpr std::u16string_view kKatakana =
    u"アイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワヰヱ"
    u"ヲン";
constexpr std::u16string_view kHiraganaIroha =
    u"いろはにほへとちりぬるをわかよたれそつねならむうゐのおくやまけふこえてあさきゆめみしゑひもせ"
    u"す";
constexpr std::u16string_view kKatakanaIroha =
    u"イロハニホヘトチリヌルヲワカヨタレソツネナラムウヰノオクヤマケフコエテアサキユメミシヱヒモセ"
    u"ス";
// Fourteen syllables, so 14 is 하 and 15 starts the doubled ones with 가가.
constexpr std::u16string_view kHangul = u"가나다라마바사아자차카타파하";
constexpr std::u16string_view kHangulConsonant = u"ㄱㄴㄷㄹㅁㅂㅅㅇㅈㅊㅋㅌㅍㅎ";
// This string and the next are used through Fixed, so they do not repeat: 13 here and 11 in the
// next show as decimal numbers.
constexpr std::u16string_view kEarthlyBranch = u"子丑寅卯辰巳午未申酉戌亥";
constexpr std::u16string_view kHeavenlyStem = u"甲乙丙丁戊己庚辛壬癸";
constexpr std::u16string_view kEthiopicHalehame = u"ሀለሐመሠረሰቀበተኀነአከወዐዘየደገጠጰጸፀፈፐ";
constexpr std::u16string_view kEthiopicHalehameAm = u"ሀለሐመሠረሰሸቀበተቸኀነኘአከኸወዐዘዠየደጀገጠጨጰጸፀፈፐ";
constexpr std::u16string_view kEthiopicHalehameTiEr = u"ሀለሐመረሰሸቀቐበተቸነኘአከኸወዐዘዠየደጀገጠጨጰጸፈፐ";
constexpr std::u16string_view kEthiopicHalehameTiEt = u"ሀለሐመሠረሰሸቀቐበተቸኀነኘአከኸወዐዘዠየደጀገጠጨጰጸፀፈፐ";

// Both ends are included.
bool InRange(int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; }

// The symbols of a fixed cycle: 1 is the first, values past the last fall back.
std::u16string Fixed(int64_t value, std::u16string_view symbols) {
  // The range test also guards the index below, which would run outside the string for 0, negative
  // values or values past the last symbol.
  if (!InRange(value, 1, static_cast<int64_t>(symbols.size()))) return Positional(value, u'0');
  return std::u16string(1, symbols[static_cast<size_t>(value - 1)]);
}

// There is no upper limit, since the text just grows longer. Zero and negative values have no
// alphabetic form and show as decimal: "0", "-3".
std::u16string AlphabeticOrDecimal(int64_t value, std::u16string_view symbols) {
  return value >= 1 ? Alphabetic(value, symbols) : Positional(value, u'0');
}

// The symbol count is deduced from the array, so it cannot drift from the table. `high` is the
// last value the style writes itself; it also bounds how often the greatest weight repeats.
template <size_t N>
std::u16string AdditiveOrDecimal(int64_t value, int64_t high, const AdditiveSymbol (&symbols)[N]) {
  return InRange(value, 1, high) ? Additive(value, symbols, N) : Positional(value, u'0');
}

std::u16string CountingOrDecimal(int64_t value, const CountingStyle& style) {
  // Negative values stay in the style here, unlike in the additive and alphabetic wrappers,
  // because each counting style has a minus text.
  return InRange(value, -9999, 9999) ? Counting(value, style) : Positional(value, u'0');
}

}  // namespace

// Returns the bare text; ListMarkerText adds the full stop after numbers. An empty result, as for
// a kind out of range, means no text, and UpdateMarker then removes the marker unless the item has
// an image.
std::u16string ListStyleText(int64_t value, int32_t list_style_kind) {
  if (list_style_kind < 0 || list_style_kind >= runtime_base::kListStyleKindCount) return {};
  switch (static_cast<ListStyleKind>(list_style_kind)) {
    // The three bullets ignore the value.
    case runtime_base::kListStyleDisc:
      return u"\u2022";
    case runtime_base::kListStyleCircle:
      return u"\u25E6";
    case runtime_base::kListStyleSquare:
      return u"\u25AA";
    case runtime_base::kListStyleDecimal:
      return Positional(value, u'0');
    case runtime_base::kListStyleDecimalLeadingZero:
      // Pads to two characters: 7 is "07", 12 is "12" and 123 is unchanged.
      return Positional(value, u'0', 2);
    case runtime_base::kListStyleArabicIndic:
      // For the digit styles of other scripts the argument is the script's zero, and the nine
      // digits must follow it in order. Here 12 is U+0661 U+0662. A negative value still gets a
      // plain hyphen-minus.
      return Positional(value, u'\u0660');
    case runtime_base::kListStyleBengali:
      return Positional(value, u'\u09E6');
    case runtime_base::kListStyleCambodian:
    case runtime_base::kListStyleKhmer:
      return Positional(value, u'\u17E0');
    case runtime_base::kListStyleDevanagari:
      return Positional(value, u'\u0966');
    case runtime_base::kListStyleGujarati:
      return Positional(value, u'\u0AE6');
    case runtime_base::kListStyleGurmukhi:
      return Positional(value, u'\u0A66');
    case runtime_base::kListStyleKannada:
      return Positional(value, u'\u0CE6');
    case runtime_base::kListStyleLao:
      return Positional(value, u'\u0ED0');
    case runtime_base::kListStyleMalayalam:
      return Positional(value, u'\u0D66');
    case runtime_base::kListStyleMongolian:
      return Positional(value, u'\u1810');
    case runtime_base::kListStyleMyanmar:
      return Positional(value, u'\u1040');
    case runtime_base::kListStyleOriya:
      return Positional(value, u'\u0B66');
    case runtime_base::kListStylePersian:
    case runtime_base::kListStyleUrdu:
      return Positional(value, u'\u06F0');
    case runtime_base::kListStyleTelugu:
      return Positional(value, u'\u0C66');
    case runtime_base::kListStyleTibetan:
      return Positional(value, u'\u0F20');
    case runtime_base::kListStyleThai:
      return Positional(value, u'\u0E50');
    case runtime_base::kListStyleLowerRoman:
      // 3999 is "mmmcmxcix"; 4000 would need a fourth m and shows as "4000" instead.
      return AdditiveOrDecimal(value, 3999, kLowerRoman);
    case runtime_base::kListStyleUpperRoman:
      return AdditiveOrDecimal(value, 3999, kUpperRoman);
    case runtime_base::kListStyleLowerGreek:
      return AlphabeticOrDecimal(value, kLowerGreek);
    case runtime_base::kListStyleLowerAlpha:
    case runtime_base::kListStyleLowerLatin:
      return AlphabeticOrDecimal(value, kLowerLatin);
    case runtime_base::kListStyleUpperAlpha:
    case runtime_base::kListStyleUpperLatin:
      return AlphabeticOrDecimal(value, kUpperLatin);
    case runtime_base::kListStyleCjkEarthlyBranch:
      return Fixed(value, kEarthlyBranch);
    case runtime_base::kListStyleCjkHeavenlyStem:
      return Fixed(value, kHeavenlyStem);
    case runtime_base::kListStyleEthiopicHalehame:
      return AlphabeticOrDecimal(value, kEthiopicHalehame);
    case runtime_base::kListStyleEthiopicHalehameAm:
      return AlphabeticOrDecimal(value, kEthiopicHalehameAm);
    case runtime_base::kListStyleEthiopicHalehameTiEr:
      return AlphabeticOrDecimal(value, kEthiopicHalehameTiEr);
    case runtime_base::kListStyleEthiopicHalehameTiEt:
      return AlphabeticOrDecimal(value, kEthiopicHalehameTiEt);
    case runtime_base::kListStyleHangul:
      return AlphabeticOrDecimal(value, kHangul);
    case runtime_base::kListStyleHangulConsonant:
      return AlphabeticOrDecimal(value, kHangulConsonant);
    case runtime_base::kListStyleKoreanHangulFormal:
      return CountingOrDecimal(value, kKoreanHangulFormal);
    case runtime_base::kListStyleKoreanHanjaFormal:
      return CountingOrDecimal(value, kKoreanHanjaFormal);
    case runtime_base::kListStyleKoreanHanjaInformal:
      return CountingOrDecimal(value, kKoreanHanjaInformal);
    case runtime_base::kListStyleHebrew:
      // The limit is 10000 plus 999, the latter written as 400 twice, then 100, 90 and 9.
      return AdditiveOrDecimal(value, 10999, kHebrew);
    case runtime_base::kListStyleArmenian:
    case runtime_base::kListStyleUpperArmenian:
      // Upper and lower case differ only in the first letter of the block; the four rows are laid
      // out alike in both.
      return InRange(value, 1, 9999) ? Armenian(value, u'\u0531') : Positional(value, u'0');
    case runtime_base::kListStyleLowerArmenian:
      return InRange(value, 1, 9999) ? Armenian(value, u'\u0561') : Positional(value, u'0');
    case runtime_base::kListStyleGeorgian:
      // The limit is one 10000 plus 9999, so the greatest weight is used at most once.
      return AdditiveOrDecimal(value, 19999, kGeorgian);
    // Shares the traditional chinese informal style, so a change to that table changes both kinds.
    case runtime_base::kListStyleCjkIdeographic:
    case runtime_base::kListStyleTradChineseInformal:
      return CountingOrDecimal(value, kTradChineseInformal);
    case runtime_base::kListStyleSimpChineseFormal:
      return CountingOrDecimal(value, kSimpChineseFormal);
    case runtime_base::kListStyleSimpChineseInformal:
      return CountingOrDecimal(value, kSimpChineseInformal);
    case runtime_base::kListStyleTradChineseFormal:
      return CountingOrDecimal(value, kTradChineseFormal);
    case runtime_base::kListStyleHiragana:
      return AlphabeticOrDecimal(value, kHiragana);
    case runtime_base::kListStyleKatakana:
      return AlphabeticOrDecimal(value, kKatakana);
    case runtime_base::kListStyleHiraganaIroha:
      return AlphabeticOrDecimal(value, kHiraganaIroha);
    case runtime_base::kListStyleKatakanaIroha:
      return AlphabeticOrDecimal(value, kKatakanaIroha);
    case runtime_base::kListStyleNone:
      return {};
  }
  // Reached by a kind that passes the range test but matches no case; it shows no text, like none.
  return {};
}

}  // namespace engine
