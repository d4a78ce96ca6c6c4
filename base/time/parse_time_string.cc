/*
 * Turns date and time text into microseconds since the Unix epoch. A TimeTextCursor walks the
 * text; the first character of a token picks the sign, number or word reader, and the readers fill
 * fields that start at -1 and consult those already filled, so the order of tokens matters. Parse
 * then needs a month, day and year, settles the zone, and relies on Carry to bring the fields into
 * range. CarryParsedTime and ParsedTimeToMicroseconds use that same arithmetic, and
 * WallTime::FromText moves the result to the 1601 epoch.
 */
#include "base/time/parse_time_string.h"

#include <string.h>
#include <time.h>

#include "base/time/time_values.h"

namespace base {

namespace {

constexpr int64_t kMicrosecondsPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int kMaxTokens = 1001;
// Counts for a common year; Carry adds the leap day itself for months after February.
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Rounds down where C++ division rounds toward zero, so a negative field borrows from the next
// one: -1 second gives quotient -1 and leaves 59, not 0 and -1. The divisor must be positive.
int64_t FloorDivide(int64_t value, int64_t divisor) {
  int64_t quotient = value / divisor;
  if (value % divisor != 0 && value < 0) --quotient;
  return quotient;
}

// `month` is 0-based and indexes the table, so it must already be in 0..11.
int64_t MonthLength(int64_t month, int64_t year) {
  static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 1 && IsLeapYear(year) ? 29 : kLengths[month];
}

// Days from 1970-01-01 to January 1 of `year`.
int64_t DaysBeforeYear(int64_t year) {
  // The divisions count the leap days of the years before `year`. For 1970: 719050 + 492 - 19 + 4
  // - 719527 = 0.
  return year * 365 + FloorDivide(year - 1, 4) - FloorDivide(year - 1, 100) +
         FloorDivide(year - 1, 400) - 719527;
}

// The fields in a wide form, so carrying never overflows the narrow year and day fields.
struct WideFields {
  int64_t usec, sec, min, hour, mday, month, year, yday, wday;
};

WideFields Carry(const ParsedTimeFields& in) {
  WideFields f = {in.usec, in.sec, in.min, in.hour, in.mday, in.month, in.year, in.yday, in.wday};
  // The fields are local to their offset, so UTC is reached by subtracting: 08:12 at +3600 seconds
  // becomes 07:12. This comes before the carries, which then spread the large second count
  // upwards.
  f.sec -= static_cast<int64_t>(in.utc_offset) + in.daylight_offset;
  auto carry = [](int64_t* low, int64_t* high, int64_t base) {
    const int64_t quotient = FloorDivide(*low, base);
    *low -= quotient * base;
    *high += quotient;
  };
  carry(&f.usec, &f.sec, kMicrosecondsPerSecond);
  carry(&f.sec, &f.min, 60);
  carry(&f.min, &f.hour, 60);
  carry(&f.hour, &f.mday, 24);
  // The month must be in range before the day is touched, because the walks below look up month
  // lengths with it.
  carry(&f.month, &f.year, 12);
  // Optimization: whole 400-year cycles (146097 days each) are taken at once, so the month walk
  // below stays short however far the day lies outside its month.
  constexpr int64_t kDaysPer400Years = 146097;
  if (f.mday > kDaysPer400Years || f.mday < -kDaysPer400Years) {
    const int64_t cycles = f.mday / kDaysPer400Years;
    f.mday -= cycles * kDaysPer400Years;
    f.year += cycles * 400;
  }
  // February 29 of 2001 exceeds 28, so it becomes day 1 of March.
  while (f.mday > MonthLength(f.month, f.year)) {
    f.mday -= MonthLength(f.month, f.year);
    if (++f.month == 12) {
      f.month = 0;
      ++f.year;
    }
  }
  // Day 0 is the last day of the month before: the month steps back first, then its length is
  // added, so February 0 becomes January 31.
  while (f.mday < 1) {
    if (--f.month < 0) {
      f.month = 11;
      --f.year;
    }
    f.mday += MonthLength(f.month, f.year);
  }
  f.yday = kDaysBeforeMonth[f.month] + (f.month > 1 && IsLeapYear(f.year) ? 1 : 0) + f.mday - 1;
  const int64_t days = DaysBeforeYear(f.year) + f.yday;
  // Day 0 of the epoch was a Thursday, hence the 4. The second remainder keeps earlier dates in
  // 0..6: days = -5 gives -1, then 6, a Saturday.
  f.wday = ((days + 4) % 7 + 7) % 7;
  return f;
}

// Takes the date from `year` and `yday` alone, so the fields must come from Carry, which computes
// `yday`.
int64_t WideToMicroseconds(const WideFields& f) {
  const int64_t days = DaysBeforeYear(f.year) + f.yday;
  const int64_t seconds = days * kSecondsPerDay + f.hour * 3600 + f.min * 60 + f.sec;
  return seconds * kMicrosecondsPerSecond + f.usec;
}

// The zone words, minutes east of UTC; the daylight-saving ones add 60 minutes.
struct ZoneWord {
  // Three letters and the terminator; in a two-letter name the third character is NUL, which is
  // how ReadWord tells it apart.
  char name[4];
  int16_t minutes;
  bool daylight;
};
constexpr ZoneWord kZoneWords[] = {
    {"PST", -480, false}, {"PDT", -480, true},  {"MST", -420, false}, {"MDT", -420, true},
    {"CST", -360, false}, {"CDT", -360, true},  {"EST", -300, false}, {"EDT", -300, true},
    {"AST", -240, false}, {"NST", -210, false}, {"GMT", 0, false},    {"UT", 0, false},
    {"BST", 0, true},     {"MET", 60, false},   {"EET", 120, false},  {"JST", 540, false},
};
// An index into the table above, so it must follow the GMT row if rows are added or moved.
constexpr int kGmtZone = 10;  // the zone that 'Z' and numeric offsets select

constexpr char kMonthWords[12][4] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                     "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
constexpr char kWeekdayWords[7][4] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};

// Reads one free-form date and time text, token by token.
class TimeTextCursor {
 public:
  explicit TimeTextCursor(const char* text) : text_(text), length_(strlen(text)) {}

  bool Parse(bool assume_utc, int64_t* out);

 private:
  // Beyond the end this gives NUL, which is neither digit, letter nor separator, so lookahead
  // needs no length check of its own.
  char Peek(size_t offset = 0) const {
    return pos_ + offset < length_ ? text_[pos_ + offset] : '\0';
  }
  char At(size_t index) const { return index < length_ ? text_[index] : '\0'; }
  bool AtEnd() const { return pos_ >= length_; }
  // The number of digits starting at `index`, and their value (saturated, the counts are short).
  size_t DigitRun(size_t index, int64_t* value) const {
    size_t count = 0;
    int64_t v = 0;
    while (IsDigit(At(index + count))) {
      // The value stops growing at nine digits while the count goes on, so long runs cannot
      // overflow and callers can still reject them by length.
      if (v < 100000000) v = v * 10 + (At(index + count) - '0');
      ++count;
    }
    *value = v;
    return count;
  }

  void SkipSeparators();
  void SkipToTokenEnd();
  void ReadSign();
  void ReadWord();
  void ReadNumber();
  bool ReadTime(size_t hour_digits, int64_t hour);
  bool ReadNumericDate(size_t first_digits, int64_t first);

  static int64_t TwoDigitYear(int64_t year) {
    if (year < 70) return 2000 + year;
    if (year < 100) return 1900 + year;
    return year;
  }

  const char* text_;
  size_t length_;
  size_t pos_ = 0;

  int weekday_ = -1;
  // Here, as in the other fields that start at -1, a negative value means that no token has
  // supplied it yet.
  int month_ = -1;  // 0-based
  int zone_ = -1;   // index into kZoneWords
  // Tells a numeric offset from a plain GMT, since both set zone_ to kGmtZone; without it Parse
  // would replace the offset with the table's 0.
  bool has_offset_ = false;
  int64_t offset_minutes_ = 0;
  int64_t mday_ = -1;
  int64_t year_ = -1;
  int64_t hour_ = -1;
  int64_t minute_ = -1;
  int64_t second_ = -1;
  int64_t fraction_ = -1;
};

void TimeTextCursor::SkipSeparators() {
  while (!AtEnd()) {
    const char c = Peek();
    if (c == ' ' || c == '\t' || c == '(' || c == ')' || c == ',' || c == '/' || c == ';' ||
        c == '[' || c == ']') {
      ++pos_;
    } else if (c == '-' &&
               ((pos_ > 0 && IsLetter(At(pos_ - 1)) && year_ < 0) || !IsDigit(Peek(1)))) {
      // A dash is a separator after a letter while the year is unknown, as before 1966 in
      // 30-AUG-1966, or when no digit follows. Any other dash stays in place for ReadSign.
      ++pos_;
    } else if (c == 'T' && IsDigit(Peek(1))) {
      ++pos_;
    } else {
      return;
    }
  }
}

// Drops what a reader left of its token. A space is consumed, but other delimiters and signs stay
// for SkipSeparators and ReadSign. A colon does not stop the skip, so a refused time such as
// 08:12:311 goes as a whole.
void TimeTextCursor::SkipToTokenEnd() {
  while (!AtEnd()) {
    const char c = Peek();
    if (c == ' ') {
      ++pos_;
      return;
    }
    if (c == '\t' || c == '(' || c == ')' || c == '+' || c == ',' || c == '-' || c == '/' ||
        c == ';' || c == '[' || c == ']' || (c == 'T' && IsDigit(Peek(1)))) {
      return;
    }
    ++pos_;
  }
}

void TimeTextCursor::ReadSign() {
  const bool negative = Peek() == '-';
  ++pos_;
  // A named zone other than GMT, or an earlier offset, wins. The sign is already passed, so
  // SkipToTokenEnd discards the digits and they are not mistaken for a day or year.
  if (has_offset_ || (zone_ >= 0 && zone_ != kGmtZone)) return;
  int64_t value = 0;
  const size_t digits = DigitRun(pos_, &value);
  int64_t minutes;
  if (digits == 4) {
    // Hours and minutes run together: 0530 gives 5 * 60 + 30 = 330.
    minutes = (value / 100) * 60 + value % 100;
  } else if (digits == 2 || digits == 1) {
    minutes = value * 60;
  } else {
    return;
  }
  pos_ += digits;
  has_offset_ = true;
  offset_minutes_ = negative ? -minutes : minutes;
  // Marks the zone as known, so later zone words are ignored and Parse does not fall back to local
  // time.
  zone_ = kGmtZone;
}

// Matches on the first three letters in upper case and leaves pos_ alone; Parse and SkipToTokenEnd
// pass over the word. A kind of word already found is not tried again, so a second month name is
// tested only as a weekday or zone.
void TimeTextCursor::ReadWord() {
  char word[3] = {Upper(Peek()), Upper(Peek(1)), Upper(Peek(2))};
  if (month_ < 0) {
    for (int i = 0; i < 12; ++i) {
      if (memcmp(word, kMonthWords[i], 3) == 0) {
        month_ = i;
        return;
      }
    }
  }
  if (weekday_ < 0) {
    for (int i = 0; i < 7; ++i) {
      if (memcmp(word, kWeekdayWords[i], 3) == 0) {
        weekday_ = i;
        return;
      }
    }
  }
  if (zone_ >= 0) return;
  for (int i = 0; i < static_cast<int>(sizeof(kZoneWords) / sizeof(kZoneWords[0])); ++i) {
    const ZoneWord& zone = kZoneWords[i];
    if (zone.name[2] == '\0') {
      // A two-letter zone counts only as a whole word: UTC, for one, is no zone.
      if (memcmp(word, zone.name, 2) == 0 && !IsLetter(Peek(2))) {
        zone_ = i;
        return;
      }
    } else if (memcmp(word, zone.name, 3) == 0) {
      zone_ = i;
      return;
    }
  }
}

// `hour_digits` is the length of the hour at pos_. The fields and pos_ change only once the digits
// have been accepted, so a refused time leaves no half-filled state.
bool TimeTextCursor::ReadTime(size_t hour_digits, int64_t hour) {
  size_t at = pos_ + hour_digits + 1;  // past the colon
  int64_t minute = 0;
  const size_t minute_digits = DigitRun(at, &minute);
  if (minute_digits < 1 || minute_digits > 2) return false;
  at += minute_digits;
  int64_t second = -1;
  if (At(at) == ':' && IsDigit(At(at + 1))) {
    const size_t second_digits = DigitRun(at + 1, &second);
    if (second_digits > 2) return false;
    at += 1 + second_digits;
  }
  int64_t fraction = -1;
  if (At(at) == '.' && IsDigit(At(at + 1))) {
    ++at;
    fraction = 0;
    int scale = 0;
    while (IsDigit(At(at))) {
      if (scale < 6) {
        fraction = fraction * 10 + (At(at) - '0');
        ++scale;
      }
      ++at;
    }
    // Pads to microseconds: .5 is read as 5 with scale 1 and becomes 500000. Digits after the
    // sixth were passed over without rounding.
    for (; scale < 6; ++scale) fraction *= 10;
  }
  if (At(at) == 'Z') {
    ++at;
    if (zone_ < 0) zone_ = kGmtZone;
  } else if (hour <= 12) {
    // Looks ahead on a separate index, so blanks are consumed only if AM or PM really follows.
    size_t after = at;
    while (At(after) == ' ' || At(after) == '\t') ++after;
    const char first = Upper(At(after));
    if ((first == 'P' || first == 'A') && Upper(At(after + 1)) == 'M') {
      // 12 is the special hour: 12 PM stays 12 and 12 AM becomes 0, while 1 PM becomes 13.
      if (first == 'P' && hour != 12) hour += 12;
      if (first == 'A' && hour == 12) hour = 0;
      at = after + 2;
    }
  }
  hour_ = hour;
  minute_ = minute;
  if (second >= 0) second_ = second;
  if (fraction >= 0) fraction_ = fraction;
  pos_ = at;
  return true;
}

// Reads three numbers with the same separator between them, starting at pos_. On false nothing has
// changed, and the caller drops just the first number.
bool TimeTextCursor::ReadNumericDate(size_t first_digits, int64_t first) {
  if (first_digits != 1 && first_digits != 2 && first_digits != 4) return false;
  const char separator = At(pos_ + first_digits);
  size_t at = pos_ + first_digits + 1;
  int64_t second = 0;
  const size_t second_digits = DigitRun(at, &second);
  if (second_digits < 1 || second_digits > 2 || At(at + second_digits) != separator) return false;
  at += second_digits + 1;
  int64_t third = 0;
  const size_t third_digits = DigitRun(at, &third);
  if (third_digits < 1 || third_digits == 3 || third_digits > 5) return false;
  at += third_digits;
  const char after = At(at);
  if ((IsLetter(after) || IsDigit(after)) && !(after == 'T' && IsDigit(At(at + 1)))) return false;

  // A first number in 1..31 is taken as a month or day, never as a year: 05-11-15 is May 11, 2015,
  // while 94-11-15 starts with the year.
  if (first >= 1 && first <= 31) {
    pos_ = at;
    // True with pos_ moved past the date keeps its numbers from being read again as single tokens.
    if (first > 12 && second > 12) return true;  // neither order makes a date: ignored
    year_ = TwoDigitYear(third);
    if (first <= 12) {
      month_ = static_cast<int>(first - 1);
      mday_ = second;
    } else {
      mday_ = first;
      month_ = static_cast<int>(second - 1);
    }
    return true;
  }
  if (second > 12 || third > 31) return false;
  pos_ = at;
  year_ = TwoDigitYear(first);
  month_ = static_cast<int>(second - 1);
  mday_ = third;
  return true;
}

// The character after the digits decides the reading: a colon means a time, a dash or slash before
// a digit a possible date, a letter an ordinal; otherwise the number of digits decides.
void TimeTextCursor::ReadNumber() {
  int64_t value = 0;
  const size_t digits = DigitRun(pos_, &value);
  const char after = At(pos_ + digits);

  if (after == ':') {
    if ((hour_ < 0 || minute_ < 0) && digits <= 2 && ReadTime(digits, value)) return;
    return;  // not a time we take: the rest of the token is skipped
  }
  if ((after == '-' || after == '/') && IsDigit(At(pos_ + digits + 1))) {
    if (month_ < 0 && ReadNumericDate(digits, value)) return;
    // Not a date (or a month is known already): the number is dropped and what follows it is
    // read as further tokens.
    pos_ += digits;
    return;
  }
  // pos_ stays, so Parse skips the digits along with the letters.
  if (IsLetter(after)) return;  // 1st, 15th
  if (digits == 4 || digits == 5) {
    if (year_ < 0) year_ = value;
  } else if (digits == 2) {
    // Two digits are the day if none is known and the value can be one, else the year: in Jan 2 69
    // the day is 2 already, so 69 becomes 2069.
    if (mday_ < 0 && value < 32) {
      mday_ = value;
    } else if (year_ < 0) {
      year_ = TwoDigitYear(value);
    }
  } else if (digits == 1) {
    if (mday_ < 0) mday_ = value;
  }
  pos_ += digits;
}

bool TimeTextCursor::Parse(bool assume_utc, int64_t* out) {
  int tokens = 0;
  while (true) {
    SkipSeparators();
    if (AtEnd()) break;
    if (tokens >= kMaxTokens) return false;
    ++tokens;
    const size_t start = pos_;
    const char c = Peek();
    if (c == '+' || c == '-') {
      ReadSign();
    } else if (IsDigit(c)) {
      ReadNumber();
    } else if (IsLetter(c)) {
      ReadWord();
    }
    // Guarantees progress when a reader consumed nothing or the character starts no known token;
    // otherwise the loop would not end.
    if (pos_ == start) ++pos_;
    SkipToTokenEnd();
  }

  int64_t daylight_minutes = 0;
  if (zone_ >= 0 && !has_offset_) {
    // The table holds standard time, and daylight saving is added apart: BST is 0 + 60 minutes, so
    // 08:00 becomes 07:00 UTC.
    offset_minutes_ = kZoneWords[zone_].minutes;
    if (kZoneWords[zone_].daylight) daylight_minutes = 60;
  }
  // The upper bound is the largest value the 16-bit year field holds.
  if (month_ < 0 || mday_ < 0 || year_ < 0 || year_ > 32767) return false;

  ParsedTimeFields fields;
  fields.usec = static_cast<int32_t>(fraction_ < 0 ? 0 : fraction_);
  fields.sec = static_cast<int32_t>(second_ < 0 ? 0 : second_);
  fields.min = static_cast<int32_t>(minute_ < 0 ? 0 : minute_);
  fields.hour = static_cast<int32_t>(hour_ < 0 ? 0 : hour_);
  fields.mday = static_cast<int32_t>(mday_);
  fields.month = month_;
  fields.year = static_cast<int16_t>(year_);
  // Carry computes the weekday from the date, so a wrong weekday in the text does not affect the
  // result.
  if (weekday_ >= 0) fields.wday = static_cast<int8_t>(weekday_);
  // Both offsets are still 0 here, so these are the text's own clock fields brought into range, as
  // the mktime path needs them.
  const WideFields normal = Carry(fields);

  if (zone_ < 0) {
    if (assume_utc) {
      offset_minutes_ = 0;
    } else {
      // Local time: the C library's conversion where it can, else the zone's offset at
      // 1970-01-02 00:00 UTC.
      if (normal.year >= 1970) {
        struct tm local = {};
        local.tm_sec = static_cast<int>(normal.sec);
        local.tm_min = static_cast<int>(normal.min);
        local.tm_hour = static_cast<int>(normal.hour);
        local.tm_mday = static_cast<int>(normal.mday);
        local.tm_mon = static_cast<int>(normal.month);
        local.tm_year = static_cast<int>(normal.year - 1900);
        // Lets the C library decide whether daylight saving applies on that date.
        local.tm_isdst = -1;
        const time_t seconds = mktime(&local);
        // -1 is how mktime reports failure; the fixed offset below then takes over.
        if (seconds != static_cast<time_t>(-1)) {
          *out = static_cast<int64_t>(seconds) * kMicrosecondsPerSecond + normal.usec;
          return true;
        }
      }
      const time_t second_day = kSecondsPerDay;
      struct tm local = {};
      if (localtime_r(&second_day, &local) == nullptr) return false;
      // Starting from January 2 keeps the local date within January for any offset under a day.
      // Five hours west it is January 1, 19:00: (-1 * 24 + 19) * 60 = -300.
      offset_minutes_ = ((local.tm_mday - 2) * 24 + local.tm_hour) * 60 + local.tm_min;
    }
  }

  fields.utc_offset = static_cast<int32_t>(offset_minutes_ * 60);
  fields.daylight_offset = static_cast<int32_t>(daylight_minutes * 60);
  *out = ParsedTimeToMicroseconds(fields);
  return true;
}

}  // namespace

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

void CarryParsedTime(ParsedTimeFields* fields) {
  const WideFields f = Carry(*fields);
  fields->usec = static_cast<int32_t>(f.usec);
  fields->sec = static_cast<int32_t>(f.sec);
  fields->min = static_cast<int32_t>(f.min);
  fields->hour = static_cast<int32_t>(f.hour);
  fields->mday = static_cast<int32_t>(f.mday);
  fields->month = static_cast<int32_t>(f.month);
  fields->year = static_cast<int16_t>(f.year);
  fields->yday = static_cast<int16_t>(f.yday);
  fields->wday = static_cast<int8_t>(f.wday);
  // Carry has already subtracted the offsets; left in place, they would be applied again at the
  // next conversion.
  fields->utc_offset = 0;
  fields->daylight_offset = 0;
}

int64_t ParsedTimeToMicroseconds(const ParsedTimeFields& fields) {
  return WideToMicroseconds(Carry(fields));
}

int ParseTimeString(const char* text, bool assume_utc, int64_t* out) {
  if (text == nullptr || text[0] == '\0') return -1;
  TimeTextCursor cursor(text);
  int64_t result = 0;
  if (!cursor.Parse(assume_utc, &result)) return -1;
  *out = result;
  return 0;
}

bool WallTime::FromText(const char* text, bool is_local, WallTime* out) {
  if (text == nullptr || text[0] == '\0') return false;
  int64_t microseconds = 0;
  // The flag is inverted because the parser asks whether to assume UTC. On failure `*out` keeps
  // its value.
  if (ParseTimeString(text, !is_local, &microseconds) != 0) return false;
  *out = WallTime(microseconds + kUnixEpochOffset);
  return true;
}

}  // namespace base
