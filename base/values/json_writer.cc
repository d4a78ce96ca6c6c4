#include "base/values/json_writer.h"

#include <string.h>

#include "base/text/double_conversion.h"
#include "base/text/number_conversion.h"
#include "base/text/utf_conversion.h"
#include "base/values/internal/byte_words.h"
#include "base/values/json_string_escaping.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace base {

namespace {

// Spaces per dictionary level of the indented layout.
constexpr int kIndentWidth = 3;

// Makes the shortest text of a double read back as a double in JSON.
constexpr char kZeroFraction[] = ".0";

// The two digits of each number below 100.
struct DigitPairTable {
  constexpr DigitPairTable() : pairs() {
    for (int i = 0; i < 100; ++i) {
      pairs[2 * i] = static_cast<char>('0' + i / 10);
      pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
  char pairs[200];
};
constexpr DigitPairTable kDigitPairs;

// The eight decimal digits of `value` (below 10^8), leading zeros included, one digit value
// (not yet ASCII) per byte, the most significant in the lowest byte. Optimization: the halves
// above and below 10^4 are split in two 32-bit lanes, each lane into hundreds and the rest in
// 16-bit lanes, and each of those into tens and ones in bytes, by multiplications by reciprocals
// that are exact for the lanes' ranges (x * 10486 >> 20 is x / 100 below 10^4, x * 103 >> 10 is
// x / 10 below 100) and that carry nothing across a lane.
inline uint64_t EightDigitValues(uint32_t value) {
  const uint64_t halves = (value / 10000) | (static_cast<uint64_t>(value % 10000) << 32);
  const uint64_t hundreds = ((halves * 10486) >> 20) & 0x0000007F0000007Full;
  const uint64_t pairs = hundreds | ((halves - hundreds * 100) << 16);
  const uint64_t tens = ((pairs * 103) >> 10) & 0x000F000F000F000Full;
  return tens | ((pairs - tens * 10) << 8);
}

// Writes the decimal text of `value` (as IntToDecimalString writes it) at `out`, which has room
// for 11 bytes (all of which may be stored to), and gives the end. Optimization: one or two
// digits from a table, anything longer as one or two digits and a word of eight.
inline char* WriteInteger(int32_t value, char* out) {
  constexpr uint64_t kZeros = internal::kOnes * '0';
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  if (magnitude < 10) {
    *out = static_cast<char>('0' + magnitude);
    return out + 1;
  }
  if (magnitude < 100) {
    memcpy(out, kDigitPairs.pairs + 2 * magnitude, 2);
    return out + 2;
  }
  if (magnitude < 100000000) {
    const uint64_t digits = EightDigitValues(magnitude);
    // The leading zero digits are the zero bytes below the first set bit.
    const int zeros = __builtin_ctzll(digits) / 8;
    const uint64_t text = (digits + kZeros) >> (8 * zeros);
    memcpy(out, &text, 8);
    return out + 8 - zeros;
  }
  const uint32_t high = magnitude / 100000000;
  const uint64_t text = EightDigitValues(magnitude - high * 100000000) + kZeros;
  if (high >= 10) {
    memcpy(out, kDigitPairs.pairs + 2 * high, 2);
    out += 2;
  } else {
    *out++ = static_cast<char>('0' + high);
  }
  memcpy(out, &text, 8);
  return out + 8;
}

// Copies the text to `out` and gives true when every byte of it is plain; otherwise gives false
// with `out` holding some of the bytes. Optimization: a few sixteen-byte checks whose branches
// depend on the length alone, no loop over bytes (most keys and strings are short and plain):
// whole sixteens, then sixteen ending at the text's end; two words from both ends below sixteen
// bytes; four-byte halves from both ends below eight; the first, middle and last bytes below
// four. Only bytes of the text are stored, each at its own place.
inline __attribute__((always_inline)) bool CopyIfPlain(const char* bytes, size_t length,
                                                       char* out) {
  // Plain letters for the bytes of a sixteen that the text does not fill.
  constexpr uint64_t kPlainFill = 0x6161616161616161ull;
  if (length >= 16) {
    bool stopped = false;
    for (size_t i = 0; i + 16 <= length; i += 16) {
      const uint64_t low = internal::LoadWord(bytes + i);
      const uint64_t high = internal::LoadWord(bytes + i + 8);
      stopped |= internal::HasEscapeStop(low, high);
      memcpy(out + i, &low, 8);
      memcpy(out + i + 8, &high, 8);
    }
    const uint64_t low = internal::LoadWord(bytes + length - 16);
    const uint64_t high = internal::LoadWord(bytes + length - 8);
    stopped |= internal::HasEscapeStop(low, high);
    memcpy(out + length - 16, &low, 8);
    memcpy(out + length - 8, &high, 8);
    return !stopped;
  }
  if (length >= 8) {
    const uint64_t low = internal::LoadWord(bytes);
    const uint64_t high = internal::LoadWord(bytes + length - 8);
    memcpy(out, &low, 8);
    memcpy(out + length - 8, &high, 8);
    return !internal::HasEscapeStop(low, high);
  }
  if (length >= 4) {
    uint32_t low;
    uint32_t high;
    memcpy(&low, bytes, 4);
    memcpy(&high, bytes + length - 4, 4);
    memcpy(out, &low, 4);
    memcpy(out + length - 4, &high, 4);
    return !internal::HasEscapeStop(low | (static_cast<uint64_t>(high) << 32), kPlainFill);
  }
  if (length > 0) {
    const uint8_t first = static_cast<uint8_t>(bytes[0]);
    const uint8_t middle = static_cast<uint8_t>(bytes[length / 2]);
    const uint8_t last = static_cast<uint8_t>(bytes[length - 1]);
    out[0] = static_cast<char>(first);
    out[length / 2] = static_cast<char>(middle);
    out[length - 1] = static_cast<char>(last);
    return !internal::HasEscapeStop(
        first | (middle << 8) | (static_cast<uint64_t>(last) << 16) | (kPlainFill << 24),
        kPlainFill);
  }
  return true;
}

// Gives the length of the text that FormatDoubleShortest wrote at the start of `buffer` (zeroed
// before, kShortestDoubleBufferSize bytes at least) and whether it has a point or an exponent.
inline bool MeasureShortestDouble(const char* buffer, size_t* length) {
  static_assert(kShortestDoubleBufferSize == 32);
#if defined(__SSE2__)
  // Optimization: the 32 bytes are compared at once, for the terminator and for the marks.
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buffer + 16));
  const auto equal = [](__m128i bytes, char byte) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte));
  };
  const auto mask = [](__m128i low_bytes, __m128i high_bytes) {
    return static_cast<uint32_t>(_mm_movemask_epi8(low_bytes)) |
           (static_cast<uint32_t>(_mm_movemask_epi8(high_bytes)) << 16);
  };
  const uint32_t ends = mask(equal(low, 0), equal(high, 0));
  const uint32_t marks =
      mask(_mm_or_si128(_mm_or_si128(equal(low, '.'), equal(low, 'e')), equal(low, 'E')),
           _mm_or_si128(_mm_or_si128(equal(high, '.'), equal(high, 'e')), equal(high, 'E')));
  const uint32_t end = static_cast<uint32_t>(__builtin_ctz(ends));
  *length = end;
  return (marks & ((1u << end) - 1)) != 0;
#else
  *length = strlen(buffer);
  return memchr(buffer, '.', *length) != nullptr || memchr(buffer, 'e', *length) != nullptr ||
         memchr(buffer, 'E', *length) != nullptr;
#endif
}

// Keys up to this long are tried as plain first, with their separators.
constexpr size_t kShortKeyLength = 64;

// Strings up to this long are copied through the stage; longer ones are written to the output
// string directly.
constexpr size_t kStagedStringLength = 1024;

}  // namespace

JsonWriter::JsonWriter(int32_t options, std::string* out)
    : skip_binary_values_((options & JsonSkipBinaryValues) != 0),
      integral_doubles_as_integers_((options & JsonIntegralDoublesAsIntegers) != 0),
      indented_((options & JsonIndentedLayout) != 0),
      out_(out),
      at_(stage_) {}

bool JsonWriter::WriteDefault(const Value& value, std::string* out) {
  return WriteWithFlags(value, 0, out);
}

bool JsonWriter::WriteWithFlags(const Value& value, int32_t options, std::string* out) {
  out->clear();
  out->reserve(1024);
  JsonWriter writer(options, out);
  bool result = writer.WriteNode(value, 0);
  if (writer.indented_) writer.Put(kLineBreak, 2);
  writer.Flush();
  return result;
}

void JsonWriter::Flush() {
  out_->append(stage_, static_cast<size_t>(at_ - stage_));
  at_ = stage_;
}

void JsonWriter::Put(const char* bytes, size_t length) {
  if (length > kStageSize / 2) {
    Direct()->append(bytes, length);
    return;
  }
  memcpy(Room(length), bytes, length);
  at_ += length;
}

void JsonWriter::Indent(int depth) {
  size_t spaces = static_cast<size_t>(depth) * kIndentWidth;
  while (spaces > 0) {
    const size_t piece = spaces < kStageSize ? spaces : kStageSize;
    memset(Room(piece), ' ', piece);
    at_ += piece;
    spaces -= piece;
  }
}

void JsonWriter::WriteString(StringSpan text, bool comma) {
  const char* const bytes = text.data();
  const size_t length = text.size();
  // Everything before `i` is written.
  size_t i = 0;
  if (length <= kStagedStringLength) {
    // Optimization: the text is checked and copied into the stage in one pass, plain runs eight
    // bytes at a time (a word is stored whole and kept up to its first stop), the escapes of
    // ASCII and the two- and three-byte sequences handled here. A byte makes at most six; the
    // stage has room for that, the comma, the quotes and one word past the end.
    char* at = Room(6 * length + 3 + 8);
    *at = ',';
    at += comma ? 1 : 0;
    *at++ = '"';
    if (CopyIfPlain(bytes, length, at)) {
      at[length] = '"';
      at_ = at + length + 1;
      return;
    }
    for (;;) {
      bool stopped = false;
      while (length - i >= 8) {
        const uint64_t word = internal::LoadWord(bytes + i);
        memcpy(at, &word, 8);
        const uint64_t stops = internal::EscapeStopBytes(word);
        if (stops != 0) {
          const size_t run = static_cast<size_t>(__builtin_ctzll(stops)) / 8;
          at += run;
          i += run;
          stopped = true;
          break;
        }
        at += 8;
        i += 8;
      }
      if (!stopped) {
        while (i < length && internal::kPlainEscapeBytes.plain[static_cast<uint8_t>(bytes[i])]) {
          *at++ = bytes[i++];
        }
        if (i == length) {
          *at++ = '"';
          at_ = at;
          return;
        }
      }
      const uint8_t byte = static_cast<uint8_t>(bytes[i]);
      if (byte < 0x80) {
        at = WriteEscapeOfStopCharacter(byte, at);
        ++i;
        continue;
      }
      // A run of two- and three-byte sequences, copied at once.
      const size_t run_start = i;
      uint32_t code_point = 0;
      int sequence = 0;
      do {
        sequence = DecodeShortUtf8Sequence(bytes + i, bytes + length, &code_point);
        if (sequence == 0 || code_point == 0x2028 || code_point == 0x2029) break;
        i += static_cast<size_t>(sequence);
      } while (i < length && static_cast<uint8_t>(bytes[i]) >= 0x80);
      memcpy(at, bytes + run_start, i - run_start);
      at += i - run_start;
      if (i == length || static_cast<uint8_t>(bytes[i]) < 0x80) continue;
      // Four-byte and invalid sequences are left to the escaper below.
      if (sequence == 0) break;
      at = WriteEscapeOfStopCharacter(code_point, at);
      i += static_cast<size_t>(sequence);
    }
    at_ = at;
  } else {
    if (comma) Put(',');
    Put('"');
  }
  // The escaper writes the same bytes for the rest as it would within the whole text, which
  // it is cut from at a character's start.
  EscapeJsonString(StringSpan(bytes + i, length - i), false, Direct());
  Put('"');
}

void JsonWriter::WriteDouble(double value) {
  // -2^63 <= value < 2^63, and a whole number.
  if (integral_doubles_as_integers_ && value >= -9223372036854775808.0 &&
      value < 9223372036854775808.0 && value == static_cast<double>(static_cast<int64_t>(value))) {
    const std::string digits = Int64ToDecimalString(static_cast<int64_t>(value));
    Put(digits.data(), digits.size());
    return;
  }
  // Zeroed, so that every byte after the text is known, and long enough that a whole
  // kShortestDoubleBufferSize can be copied from where the text starts.
  char buffer[kShortestDoubleBufferSize + 16] = {};
  const char* text = FormatDoubleShortest(buffer, value);
  size_t length;
  const bool point_or_exponent = MeasureShortestDouble(buffer, &length);
  // At most a zero in front, the copied bytes, and the zero fraction.
  char* at = Room(kShortestDoubleBufferSize + 4);
  if (text[0] == '.') {
    *at++ = '0';
  } else if (length > 1 && text[0] == '-' && text[1] == '.') {
    *at++ = '-';
    *at++ = '0';
    ++text;
    --length;
  }
  // The text and the bytes after it: a fixed size copies without a call.
  memcpy(at, text, kShortestDoubleBufferSize);
  at += length;
  if (!point_or_exponent) {
    memcpy(at, kZeroFraction, 2);
    at += 2;
  }
  at_ = at;
}

bool JsonWriter::WriteNode(const Value& value, int depth) {
  switch (static_cast<Value::Type>(value.type())) {
    case Value::kNone:
    case Value::kBoolean:
    case Value::kInteger:
      WriteSmallScalar(value);
      return true;
    case Value::kDouble: {
      double number = 0;
      value.AsDouble(&number);
      WriteDouble(number);
      return true;
    }
    case Value::kString: {
      StringSpan text;
      value.AsString(&text);
      WriteString(text, false);
      return true;
    }
    case Value::kBinary:
      return skip_binary_values_;
    case Value::kDictionary:
      return WriteDictionary(static_cast<const ValueDictionary&>(value), depth);
    case Value::kList:
      return WriteList(static_cast<const ValueList&>(value), depth);
  }
  return false;
}

inline __attribute__((always_inline)) void JsonWriter::WriteSmallScalar(const Value& value) {
  // Room for the longest of them, an integer of 11 bytes.
  char* at = Room(11);
  int32_t number = 0;
  if (value.AsInteger(&number)) {
    at_ = WriteInteger(number, at);
    return;
  }
  bool flag = false;
  if (!value.AsBoolean(&flag)) {
    memcpy(at, "null", 4);
    at_ = at + 4;
  } else if (flag) {
    memcpy(at, "true", 4);
    at_ = at + 4;
  } else {
    memcpy(at, "false", 5);
    at_ = at + 5;
  }
}

inline __attribute__((always_inline)) bool JsonWriter::WriteElement(const Value& value, int depth) {
  // Optimization: null, booleans, integers and doubles (most members of most documents) are
  // written without another call.
  const uint32_t type = static_cast<uint32_t>(value.type());
  if (type <= Value::kInteger) {
    WriteSmallScalar(value);
    return true;
  }
  double number = 0;
  if (value.AsDouble(&number)) {
    WriteDouble(number);
    return true;
  }
  return WriteNode(value, depth);
}

inline __attribute__((always_inline)) void JsonWriter::WriteKey(StringSpan key, bool comma) {
  const size_t length = key.size();
  if (length <= kShortKeyLength) {
    // Optimization: a short plain key goes out with the comma before it and the colon after it
    // in one step; a key that is not plain is written again below over what this left.
    char* at = Room(length + 4);
    *at = ',';
    at += comma ? 1 : 0;
    *at++ = '"';
    if (CopyIfPlain(key.data(), length, at)) {
      memcpy(at + length, "\":", 2);
      at_ = at + length + 2;
      return;
    }
  }
  WriteString(key, comma);
  Put(':');
}

bool JsonWriter::WriteDictionary(const ValueDictionary& dictionary, int depth) {
  if (!indented_ && dictionary.empty()) {
    memcpy(Room(2), "{}", 2);
    at_ += 2;
    return true;
  }
  bool result = true;
  Put('{');
  if (indented_) Put(kLineBreak, 2);
  bool first = true;
  for (const ValueDictionaryEntry& entry : dictionary) {
    if (skip_binary_values_ && entry.value.type() == Value::kBinary) continue;
    if (indented_) {
      if (!first) {
        Put(',');
        Put(kLineBreak, 2);
      }
      Indent(depth + 1);
      WriteString(entry.key, false);
      Put(": ", 2);
    } else {
      // The separating comma goes out with the key.
      WriteKey(entry.key, !first);
    }
    first = false;
    if (!WriteElement(entry.value, depth + 1)) result = false;
  }
  if (indented_) {
    Put(kLineBreak, 2);
    Indent(depth);
  }
  Put('}');
  return result;
}

bool JsonWriter::WriteList(const ValueList& list, int depth) {
  if (!indented_ && list.empty()) {
    memcpy(Room(2), "[]", 2);
    at_ += 2;
    return true;
  }
  bool result = true;
  Put('[');
  if (indented_) Put(' ');
  bool first = true;
  for (const Value& element : list) {
    if (skip_binary_values_ && element.type() == Value::kBinary) continue;
    if (!first) {
      if (indented_) {
        Put(", ", 2);
      } else {
        Put(',');
      }
    }
    first = false;
    // Lists add no indentation level.
    if (!WriteElement(element, depth)) result = false;
  }
  if (indented_) Put(' ');
  Put(']');
  return result;
}

}  // namespace base
