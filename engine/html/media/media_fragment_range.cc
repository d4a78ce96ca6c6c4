#include "engine/html/media/media_fragment_range.h"

#include "base/text/utf_conversion.h"
#include "runtime_base/url/url_unescape.h"

namespace engine {
namespace {

// Every escape but '+' as a space (a fragment is no form): %00 stays as it is.
constexpr uint32_t kFragmentUnescapeRules =
    runtime_base::kUnescapeSpaces | runtime_base::kUnescapePathSeparators |
    runtime_base::kUnescapeUrlSpecial | runtime_base::kUnescapeControls |
    runtime_base::kUnescapeNonAscii;

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The text decoded; false when the result is no well-formed UTF-8.
bool DecodePart(std::string_view text, std::string* out) {
  *out = runtime_base::UnescapeUrlComponent(text, kFragmentUnescapeRules);
  return out->empty() || base::IsWellFormedUtf8(*out);
}

// A digit run as a number (exact up to 2^53 digits' worth; longer runs are rounded, never
// wrapped).
double DigitsValue(const std::string& digits) {
  double value = 0;
  for (char c : digits) value = value * 10 + (c - '0');
  return value;
}

// A fraction run (".5") as its value; "." alone is 0.
double FractionValue(const std::string& fraction) {
  double value = 0;
  double scale = 0.1;
  for (size_t i = 1; i < fraction.size(); ++i) {
    value += (fraction[i] - '0') * scale;
    scale /= 10;
  }
  return value;
}

}  // namespace

std::string ReadDigitRun(const char* characters, size_t length, size_t* position) {
  const size_t from = *position;
  while (*position < length && IsAsciiDigit(characters[*position])) ++*position;
  return std::string(characters + from, *position - from);
}

std::string ReadFractionRun(const char* characters, size_t length, size_t* position) {
  if (*position >= length || characters[*position] != '.') return std::string();
  const size_t from = *position;
  ++*position;
  while (*position < length && IsAsciiDigit(characters[*position])) ++*position;
  return std::string(characters + from, *position - from);
}

bool ParseClockTime(const char* characters, size_t length, size_t* position, double* out) {
  size_t& p = *position;
  // 1.
  if (p >= length || !IsAsciiDigit(characters[p])) return false;
  // 2.
  const std::string first = ReadDigitRun(characters, length, &p);
  const double a = DigitsValue(first);
  // 3. Plain seconds.
  if (p == length || characters[p] == ',') {
    *out = a;
    return true;
  }
  // 4. Seconds with a fraction.
  if (characters[p] == '.') {
    *out = a + FractionValue(ReadFractionRun(characters, length, &p));
    return true;
  }
  // 5. Minutes and seconds, or hours, minutes and seconds.
  if (first.size() < 2) return false;
  if (characters[p] != ':' || p + 1 >= length || !IsAsciiDigit(characters[p + 1])) return false;
  ++p;
  const std::string second = ReadDigitRun(characters, length, &p);
  if (second.size() != 2) return false;
  double hours = 0;
  double minutes = a;
  double seconds = DigitsValue(second);
  if (first.size() > 2 || (p < length && characters[p] == ':')) {
    if (p >= length || characters[p] != ':' || p + 1 >= length ||
        !IsAsciiDigit(characters[p + 1])) {
      return false;
    }
    ++p;
    const std::string third = ReadDigitRun(characters, length, &p);
    if (third.size() != 2) return false;
    hours = a;
    minutes = DigitsValue(second);
    seconds = DigitsValue(third);
  }
  // 6.
  double fraction = 0;
  if (p < length && characters[p] == '.') {
    fraction = FractionValue(ReadFractionRun(characters, length, &p));
  }
  // 7. Note: summed as doubles, so no field size can overflow.
  *out = (hours * 60 + minutes) * 60 + seconds + fraction;
  return true;
}

void MediaFragmentRange::SplitFragmentPairs() {
  // 1.
  if (!url_.has_fragment() || url_.fragment().empty()) return;
  const std::string& fragment = url_.fragment();
  size_t position = 0;
  while (position < fragment.size()) {
    // 2. The parameter runs to the next '&'; it needs an '=' inside it.
    size_t parameter_end = fragment.find('&', position);
    if (parameter_end == std::string::npos) parameter_end = fragment.size();
    const size_t equals = fragment.find('=', position);
    if (equals == std::string::npos || equals > parameter_end) {
      position = parameter_end + 1;
      continue;
    }
    // 3. and 4.
    std::string name;
    std::string value;
    const std::string_view text(fragment);
    const bool usable = DecodePart(text.substr(position, equals - position), &name) &&
                        DecodePart(text.substr(equals + 1, parameter_end - equals - 1), &value);
    // 5.
    if (usable) pairs_.emplace_back(std::move(name), std::move(value));
    position = parameter_end + 1;
  }
}

void MediaFragmentRange::ParseTimeRange() {
  // 1.
  if (pairs_.empty()) SplitFragmentPairs();
  state_ = kMediaFragmentNoTimeRange;
  // 2. Every temporal pair is read; the last valid one wins.
  for (const auto& [name, value] : pairs_) {
    if (name != "t") continue;
    const char* v = value.data();
    const size_t length = value.size();
    // a.
    size_t p = length >= 4 && value.compare(0, 4, "npt:") == 0 ? 4 : 0;
    // b.
    if (p == length) continue;
    // c.
    double start = 0;
    if (v[p] != ',' && !ParseClockTime(v, length, &p, &start)) continue;
    // d. and e.
    double end = NAN;
    if (p != length) {
      if (v[p] != ',' || p + 1 >= length) continue;
      ++p;
      if (!ParseClockTime(v, length, &p, &end) || p != length || !(start < end)) continue;
    }
    // f.
    start_ = start;
    end_ = end;
    state_ = kMediaFragmentTimeRangeFound;
  }
  // 3.
  pairs_.clear();
  pairs_.shrink_to_fit();
}

}  // namespace engine
