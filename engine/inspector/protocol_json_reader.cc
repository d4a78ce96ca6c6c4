#include "engine/inspector/protocol_json_reader.h"

#include <errno.h>
#include <math.h>

#include <string>

#include "base/text/double_conversion.h"

namespace engine {
namespace {

enum class JsonTokenKind {
  kObjectBegin = 0,
  kObjectEnd = 1,
  kArrayBegin = 2,
  kArrayEnd = 3,
  kString = 4,
  kNumber = 5,
  kTrue = 6,
  kFalse = 7,
  kNull = 8,
  kListSeparator = 9,
  kPairSeparator = 10,
  kInvalid = 11,
};

bool IsHexDigit(char16_t unit) {
  return (unit >= '0' && unit <= '9') || (unit >= 'a' && unit <= 'f') ||
         (unit >= 'A' && unit <= 'F');
}

int HexValue(char16_t unit) {
  if (unit <= '9') return unit - '0';
  if (unit >= 'a') return unit - 'a' + 10;
  return unit - 'A' + 10;
}

bool IsDigit(char16_t unit) { return unit >= '0' && unit <= '9'; }

// Copies a 16-bit number token into `out` (length + 1 bytes) as 8-bit text; false for a unit of 128
// or more.
bool ParseAsciiNumber16(const char16_t* units, size_t length, char* out) {
  for (size_t i = 0; i < length; ++i) {
    if (units[i] >= 128) return false;
    out[i] = static_cast<char>(units[i]);
  }
  out[length] = 0;
  return true;
}

// One reader per width: a cursor over [start, end) with one token of look-ahead.
template <typename Unit>
class JsonTextReader {
 public:
  JsonTextReader(const Unit* start, const Unit* end) : end_(end) { (void)start; }

  std::unique_ptr<ProtocolValue> ReadValue(const Unit* position, const Unit** stop, int32_t depth) {
    if (depth > kProtocolJsonMaximumDepth) return nullptr;
    const Unit* token_start;
    const Unit* token_end;
    JsonTokenKind kind = NextJsonToken(position, &token_start, &token_end);
    std::unique_ptr<ProtocolValue> result;
    switch (kind) {
      case JsonTokenKind::kTrue:
        result = std::make_unique<ProtocolScalar>(true);
        break;
      case JsonTokenKind::kFalse:
        result = std::make_unique<ProtocolScalar>(false);
        break;
      case JsonTokenKind::kNull:
        result = std::make_unique<ProtocolValue>();
        break;
      case JsonTokenKind::kNumber:
        result = MakeNumber(token_start, token_end);
        break;
      case JsonTokenKind::kString:
        result = MakeJsonStringValue(token_start + 1, token_end - 1);
        if (result == nullptr) return nullptr;
        break;
      case JsonTokenKind::kObjectBegin:
        result = ReadObject(token_end, &token_end, depth);
        break;
      case JsonTokenKind::kArrayBegin:
        result = ReadArray(token_end, &token_end, depth);
        break;
      case JsonTokenKind::kObjectEnd:
      case JsonTokenKind::kArrayEnd:
      case JsonTokenKind::kListSeparator:
      case JsonTokenKind::kPairSeparator:
      case JsonTokenKind::kInvalid:
        return nullptr;
    }
    if (result == nullptr) return nullptr;
    *stop = SkipJsonBlanks(token_end);
    return result;
  }

 private:
  // From the unit after '{'; `*after` is the unit after the closing '}'.
  std::unique_ptr<ProtocolValue> ReadObject(const Unit* position, const Unit** after,
                                            int32_t depth) {
    auto object = std::make_unique<ProtocolObject>();
    const Unit* token_start;
    const Unit* token_end;
    JsonTokenKind kind = NextJsonToken(position, &token_start, &token_end);
    if (kind == JsonTokenKind::kObjectEnd) {
      *after = token_end;
      return object;
    }
    for (;;) {
      if (kind != JsonTokenKind::kString) return nullptr;
      RefString key;
      if (!DecodeJsonString(token_start + 1, token_end - 1, &key)) return nullptr;
      if (NextJsonToken(token_end, &token_start, &token_end) != JsonTokenKind::kPairSeparator) {
        return nullptr;
      }
      const Unit* value_end;
      std::unique_ptr<ProtocolValue> value = ReadValue(token_end, &value_end, depth + 1);
      if (value == nullptr) return nullptr;
      object->Put(std::move(key), std::move(value));
      kind = NextJsonToken(value_end, &token_start, &token_end);
      if (kind == JsonTokenKind::kObjectEnd) {
        *after = token_end;
        return object;
      }
      if (kind != JsonTokenKind::kListSeparator) return nullptr;
      // A trailing comma fails here: the next token must be a key.
      kind = NextJsonToken(token_end, &token_start, &token_end);
    }
  }

  // From the unit after '['; `*after` is the unit after the closing ']'.
  std::unique_ptr<ProtocolValue> ReadArray(const Unit* position, const Unit** after,
                                           int32_t depth) {
    auto array = std::make_unique<ProtocolArray>();
    const Unit* token_start;
    const Unit* token_end;
    if (NextJsonToken(position, &token_start, &token_end) == JsonTokenKind::kArrayEnd) {
      *after = token_end;
      return array;
    }
    for (;;) {
      const Unit* value_end;
      std::unique_ptr<ProtocolValue> value = ReadValue(position, &value_end, depth + 1);
      if (value == nullptr) return nullptr;
      array->Append(std::move(value));
      JsonTokenKind kind = NextJsonToken(value_end, &token_start, &token_end);
      if (kind == JsonTokenKind::kArrayEnd) {
        *after = token_end;
        return array;
      }
      if (kind != JsonTokenKind::kListSeparator) return nullptr;
      position = token_end;
      const Unit* peek_start;
      const Unit* peek_end;
      if (NextJsonToken(position, &peek_start, &peek_end) == JsonTokenKind::kArrayEnd)
        return nullptr;
    }
  }

  // Blanks and comments; an unterminated block comment or a lone '/' stops at its '/'.
  const Unit* SkipJsonBlanks(const Unit* p) const {
    for (;;) {
      while (p < end_ && ((*p >= 9 && *p <= 13) || *p == ' ')) ++p;
      if (p + 1 >= end_ || *p != '/') return p;
      if (p[1] == '/') {
        p += 2;
        while (p < end_ && *p != '\n' && *p != '\r') ++p;
        if (p < end_) ++p;
        continue;
      }
      if (p[1] != '*') return p;
      const Unit* q = p + 2;
      while (q + 1 < end_ && !(q[0] == '*' && q[1] == '/')) ++q;
      if (q + 1 >= end_) return p;
      p = q + 2;
    }
  }

  JsonTokenKind NextJsonToken(const Unit* position, const Unit** token_start,
                              const Unit** token_end) {
    const Unit* p = SkipJsonBlanks(position);
    *token_start = p;
    *token_end = p;
    if (p >= end_) return JsonTokenKind::kInvalid;
    JsonTokenKind kind;
    switch (*p) {
      case '{':
        kind = JsonTokenKind::kObjectBegin;
        break;
      case '}':
        kind = JsonTokenKind::kObjectEnd;
        break;
      case '[':
        kind = JsonTokenKind::kArrayBegin;
        break;
      case ']':
        kind = JsonTokenKind::kArrayEnd;
        break;
      case ',':
        kind = JsonTokenKind::kListSeparator;
        break;
      case ':':
        kind = JsonTokenKind::kPairSeparator;
        break;
      case '"':
        return ScanJsonString(p + 1, token_end) ? JsonTokenKind::kString : JsonTokenKind::kInvalid;
      case 't':
        return ScanKeyword(p, "true", token_end) ? JsonTokenKind::kTrue : JsonTokenKind::kInvalid;
      case 'f':
        return ScanKeyword(p, "false", token_end) ? JsonTokenKind::kFalse : JsonTokenKind::kInvalid;
      case 'n':
        return ScanKeyword(p, "null", token_end) ? JsonTokenKind::kNull : JsonTokenKind::kInvalid;
      default:
        if (*p == '-' || IsDigit(*p)) {
          return ScanJsonNumber(p, token_end) ? JsonTokenKind::kNumber : JsonTokenKind::kInvalid;
        }
        return JsonTokenKind::kInvalid;
    }
    *token_end = p + 1;
    return kind;
  }

  bool ScanKeyword(const Unit* p, const char* keyword, const Unit** token_end) const {
    for (const char* k = keyword; *k != 0; ++k, ++p) {
      if (p >= end_ || *p != static_cast<unsigned char>(*k)) return false;
    }
    *token_end = p;
    return true;
  }

  // From the unit after the opening quote; `*token_end` is the unit after the closing quote.
  bool ScanJsonString(const Unit* p, const Unit** token_end) const {
    while (p < end_) {
      Unit unit = *p++;
      if (unit == '"') {
        *token_end = p;
        return true;
      }
      if (unit != '\\') continue;
      if (p >= end_) return false;
      switch (*p++) {
        case '"':
        case '/':
        case '\\':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
        case 'v':
          break;
        case 'u':
          if (end_ - p < 4) return false;
          for (int i = 0; i < 4; ++i) {
            if (!IsHexDigit(*p++)) return false;
          }
          break;
        case 'x':
          if (end_ - p < 2) return false;
          for (int i = 0; i < 2; ++i) {
            if (!IsHexDigit(*p++)) return false;
          }
          break;
        default:
          return false;
      }
    }
    return false;
  }

  bool ScanJsonNumber(const Unit* p, const Unit** token_end) const {
    if (p < end_ && *p == '-') ++p;
    if (p >= end_ || !IsDigit(*p)) return false;
    if (*p == '0') {
      ++p;
      if (p < end_ && IsDigit(*p)) return false;
    } else {
      while (p < end_ && IsDigit(*p)) ++p;
    }
    if (p < end_ && *p == '.') {
      ++p;
      if (p >= end_ || !IsDigit(*p)) return false;
      while (p < end_ && IsDigit(*p)) ++p;
    }
    if (p < end_ && (*p == 'e' || *p == 'E')) {
      ++p;
      if (p < end_ && (*p == '+' || *p == '-')) ++p;
      if (p >= end_ || !IsDigit(*p)) return false;
      while (p < end_ && IsDigit(*p)) ++p;
    }
    *token_end = p;
    return true;
  }

  // The string value of the units between the quotes of a scanned string token (null: the token
  // holds an escape that is not JSON).
  std::unique_ptr<ProtocolValue> MakeJsonStringValue(const Unit* p, const Unit* end) const {
    RefString text;
    if (!DecodeJsonString(p, end, &text)) return nullptr;
    return std::make_unique<ProtocolString>(std::move(text));
  }

  // Over the units between the quotes of a scanned string token.
  bool DecodeJsonString(const Unit* p, const Unit* end, RefString* out) const {
    if (p == end) {
      *out = MakeProtocolText("");
      return true;
    }
    // Optimization: 8-bit text without escapes becomes its record directly.
    if constexpr (sizeof(Unit) == 1) {
      const Unit* q = p;
      while (q < end && *q != '\\') ++q;
      if (q == end) {
        *out = RefString::Adopt(runtime_base::MakeStringRecord8(p, static_cast<uint32_t>(end - p)));
        return true;
      }
    }
    StringAccumulator text;
    text.EnsureBuffer8(static_cast<uint32_t>(end - p));
    while (p < end) {
      Unit unit = *p++;
      if (unit != '\\') {
        text.AppendUnit16(unit);
        continue;
      }
      switch (*p++) {
        case '"':
          text.AppendByte('"');
          break;
        case '/':
          text.AppendByte('/');
          break;
        case '\\':
          text.AppendByte('\\');
          break;
        case 'b':
          text.AppendByte(8);
          break;
        case 'f':
          text.AppendByte(12);
          break;
        case 'n':
          text.AppendByte(10);
          break;
        case 'r':
          text.AppendByte(13);
          break;
        case 't':
          text.AppendByte(9);
          break;
        case 'v':
          text.AppendByte(11);
          break;
        case 'u': {
          char16_t value = 0;
          for (int i = 0; i < 4; ++i) value = static_cast<char16_t>(value * 16 + HexValue(*p++));
          text.AppendUnit16(value);
          break;
        }
        default:
          // The two-digit \x escape scans as a string but is not JSON.
          return false;
      }
    }
    text.ToString(out);
    return true;
  }

  std::unique_ptr<ProtocolValue> MakeNumber(const Unit* start, const Unit* end) const {
    // Optimization: a plain integer of up to nine digits is exact without the double conversion.
    const Unit* digits = start + (*start == '-' ? 1 : 0);
    if (end - digits <= 9) {
      int32_t magnitude = 0;
      const Unit* q = digits;
      while (q < end && IsDigit(*q)) magnitude = magnitude * 10 + (*q++ - '0');
      if (q == end) {
        return std::make_unique<ProtocolScalar>(digits == start ? magnitude : -magnitude);
      }
    }
    // The scan admitted only ASCII digits, signs, '.' and exponent letters.
    char buffer[64];
    std::string long_text;
    size_t length = static_cast<size_t>(end - start);
    char* text = buffer;
    if (length >= sizeof(buffer)) {
      long_text.resize(length + 1);
      text = long_text.data();
    }
    if constexpr (sizeof(Unit) == 1) {
      for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>(start[i]);
      text[length] = 0;
    } else if (!ParseAsciiNumber16(start, length, text)) {
      return nullptr;
    }
    int saved_errno = errno;
    errno = 0;
    const char* stop = nullptr;
    double value = base::StringToDouble(text, &stop);
    bool overflow = errno == ERANGE && isinf(value);
    errno = saved_errno;
    if (stop != text + length || overflow) return nullptr;
    // Note: the range is checked before converting, since converting a double outside the int32
    // range (1e300) is undefined.
    if (fabs(value) < 2147483648.0) {
      int32_t integer = static_cast<int32_t>(value);
      if (static_cast<double>(integer) == value) return std::make_unique<ProtocolScalar>(integer);
    }
    return std::make_unique<ProtocolScalar>(value);
  }

  const Unit* end_;
};

template <typename Unit>
std::unique_ptr<ProtocolValue> ReadWhole(const Unit* start, const Unit* end) {
  const Unit* stop = nullptr;
  std::unique_ptr<ProtocolValue> value = ReadProtocolJson(start, end, &stop, 0);
  if (value == nullptr || stop != end) return nullptr;
  return value;
}

}  // namespace

std::unique_ptr<ProtocolValue> ReadProtocolJson(const uint8_t* start, const uint8_t* end,
                                                const uint8_t** stop, int32_t depth) {
  return JsonTextReader<uint8_t>(start, end).ReadValue(start, stop, depth);
}

std::unique_ptr<ProtocolValue> ReadProtocolJson(const char16_t* start, const char16_t* end,
                                                const char16_t** stop, int32_t depth) {
  return JsonTextReader<char16_t>(start, end).ReadValue(start, stop, depth);
}

std::unique_ptr<ProtocolValue> ParseJsonValueFromText(const RefString& text) {
  if (text.IsNull()) return nullptr;
  RefStringRecord* record = text.record();
  if (record->Is8Bit()) {
    const uint8_t* start = record->Characters8();
    return ReadWhole(start, start + record->length);
  }
  const char16_t* start = record->Characters16();
  return ReadWhole(start, start + record->length);
}

std::unique_ptr<ProtocolValue> ParseJsonValueFromText(std::string_view text) {
  const uint8_t* start = reinterpret_cast<const uint8_t*>(text.data());
  return ReadWhole(start, start + text.size());
}

}  // namespace engine
