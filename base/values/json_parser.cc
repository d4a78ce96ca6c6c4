#include "base/values/json_parser.h"

#include <errno.h>
#include <string.h>

#include <cmath>

#include <algorithm>
#include <limits>
#include <utility>

#include "base/text/number_conversion.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"

namespace base {

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

int32_t SaturateToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Lets a boolean step report the error it has recorded.
bool Failed(std::nullptr_t) { return false; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Keeps the depth count right on every way out of a container.
class DepthScope {
 public:
  explicit DepthScope(int* depth) : depth_(depth) { ++*depth_; }
  ~DepthScope() { --*depth_; }

 private:
  int* depth_;
};

}  // namespace

// The text of one quoted string: a view into the input until an escape, a non-ASCII character or
// a replacement needs an owned copy; from then on everything is appended to the copy.
class JsonParser::StringBuilder {
 public:
  void Start(const char* at) {
    view_ = at;
    view_length_ = 0;
    owned_ = false;
    text_.clear();
  }
  void AppendAscii(char c) {
    if (owned_) {
      text_.push_back(c);
    } else {
      ++view_length_;
    }
  }
  void AppendBytes(const char* bytes, size_t length) {
    MakeOwned();
    text_.append(bytes, length);
  }
  void AppendCodePointUtf8(uint32_t code_point) {
    if (code_point < 0x80) {
      AppendAscii(static_cast<char>(code_point));
      return;
    }
    MakeOwned();
    AppendCodePointAsUtf8(code_point, &text_);
  }
  void MakeOwned() {
    if (owned_) return;
    text_.assign(view_, view_length_);
    owned_ = true;
  }
  std::string Take() {
    if (owned_) return std::move(text_);
    return std::string(view_, view_length_);
  }

 private:
  const char* view_ = nullptr;
  uint64_t view_length_ = 0;
  bool owned_ = false;
  std::string text_;
};

std::nullptr_t JsonParser::Fail(int32_t code, int adjust) {
  return FailAtColumn(code, index_ - last_line_break_ + adjust);
}

std::nullptr_t JsonParser::FailAtColumn(int32_t code, int64_t column) {
  error_code_ = code;
  error_line_ = SaturateToInt32(line_);
  error_column_ = SaturateToInt32(column);
  return nullptr;
}

std::unique_ptr<Value> JsonParser::Parse(StringSpan text) {
  start_ = cursor_ = text.data();
  end_ = start_ + text.size();
  index_ = 0;
  line_ = 1;
  last_line_break_ = 0;
  error_code_ = error_line_ = error_column_ = 0;
  if (text.size() >= 3 && memcmp(start_, "\xEF\xBB\xBF", 3) == 0) {
    cursor_ += 3;
    index_ = 3;
  }
  std::unique_ptr<Value> root = ParseToken(NextToken());
  if (!root) return nullptr;
  if (NextToken() != kEndOfInput) {
    Step();  // Over the root's last byte.
    if (NextToken() != kEndOfInput) return Fail(kJsonUnexpectedDataAfterRoot, 1);
  }
  return root;
}

void JsonParser::SkipWhitespaceAndComments() {
  while (cursor_ < end_) {
    char c = *cursor_;
    if (c == '\t' || c == ' ') {
      Step();
    } else if (c == '\r' || c == '\n') {
      last_line_break_ = index_;
      // CR LF is one line break.
      if (!(c == '\n' && cursor_ > start_ && cursor_[-1] == '\r')) ++line_;
      Step();
    } else if (c == '/') {
      if (!SkipComment()) return;
    } else {
      return;
    }
  }
}

bool JsonParser::SkipComment() {
  Step();  // Over the '/'.
  if (cursor_ >= end_) return false;
  if (*cursor_ == '/') {
    while (cursor_ < end_ && *cursor_ != '\r' && *cursor_ != '\n') Step();
    return cursor_ < end_;
  }
  if (*cursor_ == '*') {
    // Note: the opening '*' also counts as the start of the closing "*/", so "/*/" is complete.
    char previous = '\0';
    while (cursor_ < end_) {
      char c = *cursor_;
      if (previous == '*' && c == '/') {
        Step();
        return true;
      }
      previous = c;
      Step();
    }
    return false;
  }
  return false;  // Not a comment; the '/' stays consumed.
}

JsonParser::Token JsonParser::NextToken() {
  SkipWhitespaceAndComments();
  if (cursor_ >= end_) return kEndOfInput;
  switch (*cursor_) {
    case '{':
      return kObjectBegin;
    case '}':
      return kObjectEnd;
    case '[':
      return kListBegin;
    case ']':
      return kListEnd;
    case '"':
      return kString;
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9':
      return kNumber;
    case 't':
      return kTrue;
    case 'f':
      return kFalse;
    case 'n':
      return kNull;
    case ',':
      return kListSeparator;
    case ':':
      return kPairSeparator;
    default:
      return kInvalid;
  }
}

std::unique_ptr<Value> JsonParser::ParseToken(Token token) {
  switch (token) {
    case kObjectBegin:
      return ParseJsonObject();
    case kListBegin:
      return ParseJsonList();
    case kString:
      return ParseJsonString();
    case kNumber:
      return ParseJsonNumber();
    case kTrue:
    case kFalse:
    case kNull:
      return ParseJsonLiteral();
    case kObjectEnd:
    case kListEnd:
    case kListSeparator:
    case kPairSeparator:
    case kEndOfInput:
    case kInvalid:
      break;
  }
  return Fail(kJsonUnexpectedToken, 1);
}

std::unique_ptr<Value> JsonParser::ParseJsonObject() {
  if (cursor_ >= end_ || *cursor_ != '{') return Fail(kJsonUnexpectedToken, 1);
  DepthScope depth(&depth_);
  if (depth_ >= kDepthLimit) return Fail(kJsonTooMuchNesting, 1);

  // Members are collected in input order and sorted once at the end.
  ValueDictionaryEntries entries;
  StringBuilder key;
  Step();
  Token token = NextToken();
  while (token != kObjectEnd) {
    if (token != kString) return Fail(kJsonUnquotedDictionaryKey, 1);
    if (!ReadJsonStringRaw(&key)) return nullptr;
    Step();  // Over the closing quote.
    if (NextToken() != kPairSeparator) return Fail(kJsonSyntaxError, 1);
    Step();
    std::unique_ptr<Value> value = ParseToken(NextToken());
    if (!value) return nullptr;
    entries.push_back({key.Take(), std::move(value)});
    Step();  // Over the value's last byte.
    token = NextToken();
    if (token == kListSeparator) {
      Step();
      token = NextToken();
      if (token == kObjectEnd && (options_ & kJsonAllowTrailingCommas) == 0) {
        return Fail(kJsonTrailingComma, 1);
      }
    } else if (token != kObjectEnd) {
      return Fail(kJsonSyntaxError, 0);
    }
  }

  // Sorted by key, and of equal keys only the last in input order stays.
  std::stable_sort(
      entries.begin(), entries.end(),
      [](const ValueDictionaryEntry& a, const ValueDictionaryEntry& b) { return a.key < b.key; });
  size_t kept = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key) continue;
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.resize(kept);
  return std::make_unique<Value>(std::move(entries));
}

std::unique_ptr<Value> JsonParser::ParseJsonList() {
  if (cursor_ >= end_ || *cursor_ != '[') return Fail(kJsonUnexpectedToken, 1);
  DepthScope depth(&depth_);
  if (depth_ >= kDepthLimit) return Fail(kJsonTooMuchNesting, 1);

  auto result = std::make_unique<Value>(Value::ConstructOfType(Value::kList));
  ValueList* list = nullptr;
  result->AsList(&list);
  Step();
  Token token = NextToken();
  while (token != kListEnd) {
    std::unique_ptr<Value> value = ParseToken(token);
    if (!value) return nullptr;
    list->PushBack(std::move(*value));
    Step();  // Over the value's last byte.
    token = NextToken();
    if (token == kListSeparator) {
      Step();
      token = NextToken();
      if (token == kListEnd && (options_ & kJsonAllowTrailingCommas) == 0) {
        return Fail(kJsonTrailingComma, 1);
      }
    } else if (token != kListEnd) {
      return Fail(kJsonSyntaxError, 1);
    }
  }
  return result;
}

bool JsonParser::ReadJsonStringRaw(StringBuilder* builder) {
  if (cursor_ >= end_ || *cursor_ != '"') return Failed(Fail(kJsonUnexpectedToken, 1));
  if (Remaining() < 2) return Failed(Fail(kJsonSyntaxError, 1));
  Step();
  builder->Start(cursor_);
  if (*cursor_ == '"') return true;

  const int64_t length = end_ - start_;
  // The first time round, the content byte and a closing quote must both fit.
  bool first = true;
  while (first ? index_ + 1 < length : index_ < length) {
    first = false;
    cursor_ = start_ + index_;
    uint8_t byte = static_cast<uint8_t>(*cursor_);
    ++index_;
    uint32_t code_point = byte;
    if (byte >= 0x80) {
      code_point = kInvalidCodePoint;
      if (byte >= 0xC0 && byte <= 0xFD) {
        int64_t left = end_ - cursor_;
        int32_t at = 1;
        code_point = DecodeUtf8Sequence(cursor_, &at,
                                        static_cast<int32_t>(std::min<int64_t>(left, 8)), byte);
        index_ += at - 1;
      }
    }
    if (!IsInterchangeCodePoint(code_point)) {
      if ((options_ & kJsonReplaceInvalidCharacters) == 0) {
        return Failed(FailAtColumn(kJsonUnsupportedEncoding, index_ - last_line_break_ + 1));
      }
      builder->AppendBytes(kReplacementUtf8, 3);
      continue;
    }
    if (code_point == '"') {
      --index_;  // Index and cursor on the closing quote.
      return true;
    }
    if (code_point == '\\') {
      builder->MakeOwned();
      if (!ReadEscape(builder)) return false;
      continue;
    }
    if (code_point < 0x80) {
      builder->AppendAscii(static_cast<char>(code_point));
    } else {
      // Optimization: a well-formed sequence already is the UTF-8 form of its code point.
      builder->AppendBytes(cursor_, static_cast<size_t>(start_ + index_ - cursor_));
    }
  }
  return Failed(FailAtColumn(kJsonSyntaxError, index_ - last_line_break_));
}

bool JsonParser::ReadHexDigits(const char* at, int count, int32_t* value) const {
  return ParseHexInt(StringSpan(at, static_cast<uint64_t>(count)), value);
}

bool JsonParser::ReadEscape(StringBuilder* builder) {
  const int64_t length = end_ - start_;
  const int64_t backslash = index_ - 1;
  if (backslash + 1 >= length) {
    return Failed(FailAtColumn(kJsonInvalidEscape, backslash + 2 - last_line_break_));
  }
  cursor_ = start_ + backslash + 1;
  index_ = backslash + 2;
  switch (*cursor_) {
    case '"':
    case '\\':
    case '/':
      builder->AppendAscii(*cursor_);
      return true;
    case 'b':
      builder->AppendAscii('\b');
      return true;
    case 'f':
      builder->AppendAscii('\f');
      return true;
    case 'n':
      builder->AppendAscii('\n');
      return true;
    case 'r':
      builder->AppendAscii('\r');
      return true;
    case 't':
      builder->AppendAscii('\t');
      return true;
    case 'v':
      builder->AppendAscii('\v');
      return true;
    case 'x': {
      if (backslash + 4 > length) {
        return Failed(FailAtColumn(kJsonInvalidEscape, backslash + 3 - last_line_break_));
      }
      int32_t value = 0;
      if (!ReadHexDigits(start_ + backslash + 2, 2, &value) || value < 0 ||
          !IsInterchangeCodePoint(static_cast<uint32_t>(value))) {
        return Failed(FailAtColumn(kJsonInvalidEscape, backslash + 2 - last_line_break_));
      }
      builder->AppendCodePointUtf8(static_cast<uint32_t>(value));
      cursor_ = start_ + backslash + 3;  // On the second digit.
      index_ = backslash + 4;
      return true;
    }
    case 'u':
      if (backslash + 6 > length) {
        return Failed(FailAtColumn(kJsonInvalidEscape, backslash + 2 - last_line_break_));
      }
      Step();  // To the first digit; index stays one ahead.
      if (!DecodeJsonUtf16Escape(builder)) {
        return Failed(FailAtColumn(kJsonInvalidEscape, index_ - last_line_break_ - 1));
      }
      return true;
    default:
      return Failed(FailAtColumn(kJsonInvalidEscape, backslash + 2 - last_line_break_));
  }
}

bool JsonParser::DecodeJsonUtf16Escape(StringBuilder* builder) {
  if (Remaining() < 4) return false;
  int32_t unit = 0;
  if (!ReadHexDigits(cursor_, 4, &unit)) return false;
  cursor_ += 3;
  index_ += 3;
  if (unit < 0xD800 || unit > 0xDFFF) {
    if (unit < 0 || !IsInterchangeCodePoint(static_cast<uint32_t>(unit))) return false;
    // Note: U+0000 is kept as a character; dropping it would silently change the text.
    builder->AppendCodePointUtf8(static_cast<uint32_t>(unit));
    return true;
  }
  // A lead surrogate must be followed by an escaped trail surrogate.
  if (unit >= 0xDC00) return false;
  if (Remaining() < 7) return false;
  Step();
  if (*cursor_ != '\\') return false;
  Step();
  if (*cursor_ != 'u') return false;
  Step();
  int32_t trail = 0;
  if (!ReadHexDigits(cursor_, 4, &trail)) return false;
  cursor_ += 3;
  index_ += 3;
  if (trail < 0xDC00 || trail > 0xDFFF) return false;
  uint32_t code_point = 0x10000 + ((static_cast<uint32_t>(unit) - 0xD800) << 10) +
                        (static_cast<uint32_t>(trail) - 0xDC00);
  if (!IsInterchangeCodePoint(code_point)) return false;
  builder->AppendCodePointUtf8(code_point);
  return true;
}

std::unique_ptr<Value> JsonParser::ParseJsonString() {
  StringBuilder builder;
  if (!ReadJsonStringRaw(&builder)) return nullptr;
  return std::make_unique<Value>(builder.Take());
}

std::unique_ptr<Value> JsonParser::ParseJsonNumber() {
  const char* number_begin = cursor_;
  if (cursor_ < end_ && *cursor_ == '-') Step();

  const char* digits = cursor_;
  while (cursor_ < end_ && IsDigit(*cursor_)) Step();
  if (cursor_ == digits || (cursor_ - digits > 1 && *digits == '0')) {
    return Fail(kJsonSyntaxError, 1);
  }
  bool integral = true;
  if (cursor_ < end_ && *cursor_ == '.') {
    integral = false;
    Step();
    const char* fraction = cursor_;
    while (cursor_ < end_ && IsDigit(*cursor_)) Step();
    if (cursor_ == fraction) return Fail(kJsonSyntaxError, 1);
  }
  if (cursor_ < end_ && (*cursor_ == 'e' || *cursor_ == 'E')) {
    integral = false;
    Step();
    if (cursor_ >= end_) return Fail(kJsonSyntaxError, 1);
    if (*cursor_ == '+' || *cursor_ == '-') Step();
    const char* exponent = cursor_;
    while (cursor_ < end_ && IsDigit(*cursor_)) Step();
    if (cursor_ == exponent) return Fail(kJsonSyntaxError, 1);
  }
  const char* number_end = cursor_;

  // Only these may follow a number. The look-ahead is undone completely (line count included),
  // so that the caller's own look-ahead counts the same line breaks once.
  const int64_t saved_index = index_;
  const int64_t saved_line = line_;
  const int64_t saved_line_break = last_line_break_;
  Token next = NextToken();
  if (next != kObjectEnd && next != kListEnd && next != kListSeparator && next != kEndOfInput) {
    return Fail(kJsonSyntaxError, 1);
  }
  cursor_ = number_end - 1;
  index_ = saved_index - 1;
  line_ = saved_line;
  last_line_break_ = saved_line_break;

  // Optimization: integers that fit are read without building a text copy.
  if (integral) {
    bool negative = *number_begin == '-';
    int64_t value = 0;
    bool fits = true;
    for (const char* p = digits; p < number_end && fits; ++p) {
      value = value * 10 + (*p - '0');
      if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0)) {
        fits = false;
      }
    }
    if (fits) return std::make_unique<Value>(static_cast<int32_t>(negative ? -value : value));
  }
  // The grammar is checked, so the converter can only object to the range. Its value is the
  // nearest double in every case: a subnormal number is kept as it is (the writer writes them),
  // and one below the smallest subnormal is a zero of its sign. Only an overflow fails.
  double value = 0;
  const int saved_errno = errno;
  ParseDouble(StringSpan(number_begin, static_cast<uint64_t>(number_end - number_begin)), &value);
  errno = saved_errno;
  if (!std::isfinite(value)) {
    return FailAtColumn(kJsonNumberOutOfRange, (number_begin - start_) - last_line_break_ + 1);
  }
  return std::make_unique<Value>(value);
}

std::unique_ptr<Value> JsonParser::ParseJsonLiteral() {
  const char* word = nullptr;
  if (cursor_ < end_) {
    switch (*cursor_) {
      case 't':
        word = "true";
        break;
      case 'f':
        word = "false";
        break;
      case 'n':
        word = "null";
        break;
    }
  }
  if (word == nullptr) return Fail(kJsonUnexpectedToken, 1);
  const int64_t length = static_cast<int64_t>(strlen(word));
  if (Remaining() < length || memcmp(cursor_, word, static_cast<size_t>(length)) != 0) {
    return Fail(kJsonSyntaxError, 1);
  }
  cursor_ += length - 1;
  index_ += length - 1;
  switch (*word) {
    case 't':
      return std::make_unique<Value>(true);
    case 'f':
      return std::make_unique<Value>(false);
  }
  return std::make_unique<Value>();
}

}  // namespace base
