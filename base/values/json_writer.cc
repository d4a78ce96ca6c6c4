#include "base/values/json_writer.h"

#include <string.h>

#include "base/text/double_conversion.h"
#include "base/text/number_conversion.h"
#include "base/text/utf_conversion.h"
#include "base/values/internal/byte_words.h"
#include "base/values/json_string_escaping.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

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

// Writes the decimal text of `value` (as IntToDecimalString writes it) at `out`, which has room
// for 11 bytes, and gives the end. Optimization: the digits are counted first and written from
// the end two at a time.
char* WriteInteger(int32_t value, char* out) {
  uint32_t magnitude = static_cast<uint32_t>(value);
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  int length = 1;
  for (uint32_t bound = 10; length < 10 && magnitude >= bound; bound *= 10) ++length;
  char* at = out + length;
  while (magnitude >= 100) {
    const uint32_t pair = magnitude % 100;
    magnitude /= 100;
    at -= 2;
    memcpy(at, kDigitPairs.pairs + 2 * pair, 2);
  }
  if (magnitude >= 10) {
    memcpy(at - 2, kDigitPairs.pairs + 2 * magnitude, 2);
  } else {
    at[-1] = static_cast<char>('0' + magnitude);
  }
  return out + length;
}

// Copies the text to `out` and gives true when every byte of it is plain; otherwise gives false
// with `out` holding some of the bytes. Optimization: a few word checks whose branches depend on
// the length alone, no loop over bytes (most keys and strings are short and plain): whole words,
// then one word ending at the text's end; four-byte halves from both ends below eight bytes; the
// first, middle and last bytes below four.
bool CopyIfPlain(const char* bytes, size_t length, char* out) {
  uint64_t stops = 0;
  if (length >= 8) {
    for (size_t i = 0; i + 8 <= length; i += 8) {
      const uint64_t word = internal::LoadWord(bytes + i);
      stops |= internal::EscapeStopBytes(word);
      memcpy(out + i, &word, 8);
    }
    const uint64_t last = internal::LoadWord(bytes + length - 8);
    stops |= internal::EscapeStopBytes(last);
    memcpy(out + length - 8, &last, 8);
  } else if (length >= 4) {
    uint32_t low;
    uint32_t high;
    memcpy(&low, bytes, 4);
    memcpy(&high, bytes + length - 4, 4);
    stops = internal::EscapeStopBytes(low | (static_cast<uint64_t>(high) << 32));
    memcpy(out, &low, 4);
    memcpy(out + length - 4, &high, 4);
  } else if (length > 0) {
    const uint8_t first = static_cast<uint8_t>(bytes[0]);
    const uint8_t middle = static_cast<uint8_t>(bytes[length / 2]);
    const uint8_t last = static_cast<uint8_t>(bytes[length - 1]);
    // The other five bytes of the word are a plain letter.
    constexpr uint64_t kPlainFill = 0x6161616161000000ull;
    stops = internal::EscapeStopBytes(first | (middle << 8) | (static_cast<uint64_t>(last) << 16) |
                                      kPlainFill);
    out[0] = static_cast<char>(first);
    out[length / 2] = static_cast<char>(middle);
    out[length - 1] = static_cast<char>(last);
  }
  return stops == 0;
}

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
  char buffer[kShortestDoubleBufferSize];
  const char* text = FormatDoubleShortest(buffer, value);
  size_t length = strlen(text);
  // At most a zero in front, the text, and the zero fraction.
  char* at = Room(length + 3);
  if (text[0] == '.') {
    *at++ = '0';
  } else if (length > 1 && text[0] == '-' && text[1] == '.') {
    *at++ = '-';
    *at++ = '0';
    ++text;
    --length;
  }
  memcpy(at, text, length);
  at += length;
  if (memchr(text, '.', length) == nullptr && memchr(text, 'e', length) == nullptr &&
      memchr(text, 'E', length) == nullptr) {
    memcpy(at, kZeroFraction, 2);
    at += 2;
  }
  at_ = at;
}

bool JsonWriter::WriteNode(const Value& value, int depth) {
  switch (static_cast<Value::Type>(value.type())) {
    case Value::kNone:
      Put("null", 4);
      return true;
    case Value::kBoolean: {
      bool flag = false;
      value.AsBoolean(&flag);
      if (flag) {
        Put("true", 4);
      } else {
        Put("false", 5);
      }
      return true;
    }
    case Value::kInteger: {
      int32_t number = 0;
      value.AsInteger(&number);
      at_ = WriteInteger(number, Room(11));
      return true;
    }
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
    case Value::kDictionary: {
      bool result = true;
      Put('{');
      if (indented_) Put(kLineBreak, 2);
      bool first = true;
      const ValueDictionary* dictionary = nullptr;
      if (value.AsDictionary(&dictionary)) {
        for (const ValueDictionaryEntry& entry : *dictionary) {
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
            WriteString(entry.key, !first);
            Put(':');
          }
          first = false;
          if (!WriteNode(entry.value, depth + 1)) result = false;
        }
      }
      if (indented_) {
        Put(kLineBreak, 2);
        Indent(depth);
      }
      Put('}');
      return result;
    }
    case Value::kList: {
      bool result = true;
      Put('[');
      if (indented_) Put(' ');
      bool first = true;
      const ValueList* list = nullptr;
      value.AsList(&list);
      for (const Value& element : *list) {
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
        if (!WriteNode(element, depth)) result = false;
      }
      if (indented_) Put(' ');
      Put(']');
      return result;
    }
  }
  return false;
}

}  // namespace base
