// The reader of JSON text into `Value` trees, with the error code, line and column of a failure.
//
//   JsonParser parser(kJsonAllowTrailingCommas);
//   std::unique_ptr<Value> root = parser.Parse(StringSpan(text));
//   if (!root) Report(parser.error_code(), parser.error_line(), parser.error_column());
//
// Objects become dictionaries (a later duplicate key replaces an earlier one), arrays lists,
// numbers 32-bit integers when they are written as integers and fit, else doubles. Beyond RFC 8259
// the reader accepts line and block comments, the escapes \v and \x with two hexadecimal digits
// and a leading UTF-8 byte-order mark; on request a comma before a closing bracket and the
// replacement of invalid characters inside strings. At most 199 objects and lists nest.
//
// Lines count from 1; a column counts from the last line break (the break itself is column 1 of
// its line's count, so the first byte after it is column 2) or, on line 1, from the start (the
// first byte is column 1). Only the first error is recorded. A number reads as the nearest double:
// subnormal numbers are read as they are, a number below the smallest subnormal reads as a zero of
// its sign, and one beyond the largest double fails with kJsonNumberOutOfRange at its first
// character.
//
// A parser belongs to one thread; it may be reused, each Parse starting afresh. The produced tree
// is the caller's and points nowhere into the input.

#ifndef BASE_VALUES_JSON_PARSER_H_
#define BASE_VALUES_JSON_PARSER_H_

#include <stdint.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/string_span.h"
#include "base/values/value.h"

namespace base {

// Option bits.
enum JsonParserOption : int32_t {
  kJsonAllowTrailingCommas = 1,
  kJsonReplaceInvalidCharacters = 4,
};

// Error codes (0 is none).
enum JsonErrorCode : int32_t {
  kJsonNoError = 0,
  kJsonInvalidEscape = 1,
  kJsonSyntaxError = 2,
  kJsonUnexpectedToken = 3,
  kJsonTrailingComma = 4,
  kJsonTooMuchNesting = 5,
  kJsonUnexpectedDataAfterRoot = 6,
  kJsonUnsupportedEncoding = 7,
  kJsonUnquotedDictionaryKey = 8,
  kJsonNumberOutOfRange = 9,
};

class JsonParser {
 public:
  // Containers nest at most this many levels minus one.
  static constexpr int kDepthLimit = 200;

  explicit JsonParser(int32_t options) : options_(options) {}

  JsonParser(const JsonParser&) = delete;
  JsonParser& operator=(const JsonParser&) = delete;

  // Reads the whole text as one JSON value. Null on failure, with the error fields set.
  std::unique_ptr<Value> Parse(StringSpan text);

  int32_t options() const { return options_; }
  int32_t error_code() const { return error_code_; }
  int32_t error_line() const { return error_line_; }
  int32_t error_column() const { return error_column_; }

 private:
  // Token kinds, by the byte that starts them.
  enum Token {
    kObjectBegin = 0,
    kObjectEnd = 1,
    kListBegin = 2,
    kListEnd = 3,
    kString = 4,
    kNumber = 5,
    kTrue = 6,
    kFalse = 7,
    kNull = 8,
    kListSeparator = 9,
    kPairSeparator = 10,
    kEndOfInput = 11,
    kInvalid = 12,
  };

  class StringBuilder;

  // Skips white space and comments and classifies the byte at the cursor without consuming it.
  [[gnu::always_inline]] inline Token NextToken();
  Token NextTokenAfterSpace();
  // The token that the byte at the cursor starts.
  [[gnu::always_inline]] inline Token TokenAt() const;
  void SkipWhitespaceAndComments();
  bool SkipComment();

  // Each reads one value starting at the cursor into *out and leaves the cursor on its last byte;
  // false on failure, with the error recorded.
  [[gnu::always_inline]] inline bool ParseToken(Token token, Value* out);
  bool ParseJsonObject(Value* out);
  bool ParseJsonList(Value* out);
  bool ParseJsonString(Value* out);
  bool ParseJsonNumber(Value* out);
  bool ParseJsonLiteral(Value* out);
  [[gnu::always_inline]] inline bool ReadJsonStringRaw(StringBuilder* builder);
  // The rest of a text that is not plain ASCII up to its closing quote, from `plain`, the first
  // byte not yet taken (the cursor is on the text's first byte).
  bool ReadJsonStringRest(StringBuilder* builder, const char* plain);
  bool ReadEscape(StringBuilder* builder);
  bool DecodeJsonUtf16Escape(StringBuilder* builder);
  // Reads `count` hexadecimal digits at `at` into *value.
  bool ReadHexDigits(const char* at, int count, int32_t* value) const;
  // Checks what follows a number (read by the caller's own look-ahead): only the end of a
  // container, a separator or the end of the input may.
  [[gnu::always_inline]] inline bool CheckAfterNumber(Token next);
  // After a member's value of a list or an object closed by `close` (the cursor on the value's
  // last byte): passes a comma, refusing a trailing one before the close unless trailing commas
  // are allowed, or stays on the close; *token is the next token. A number must be followed by
  // one of these (CheckAfterNumber); anything else fails as a syntax error `syntax_adjust` bytes
  // past the reading position.
  [[gnu::always_inline]] inline bool StepAfterMember(Token value_token, Token close,
                                                     int syntax_adjust, Token* token);
  // Records the failure of a number beyond the largest double, at its first byte.
  bool FailOutOfRange(const char* number_begin);
  // A member read but not yet in its dictionary: its key as a view of the input or, for a key
  // that needed its own copy (escapes, replaced characters), of owned_keys_ from owned_at on.
  struct PendingMember {
    const char* key;  // Null for an owned key.
    size_t key_size;
    size_t owned_at;
    Value value;
  };
  std::string_view KeyOf(const PendingMember& member) const {
    return member.key != nullptr
               ? std::string_view(member.key, member.key_size)
               : std::string_view(owned_keys_.data() + member.owned_at, member.key_size);
  }
  // The members at positions[0, count) of *members (all of them in order when positions is null)
  // as an exactly sized vector; *members is left empty.
  template <typename Position>
  ValueDictionaryEntries BuildMembers(std::vector<PendingMember>* members,
                                      const Position* positions, size_t count);
  // Sorts the pending members by key, keeps the last of equal keys and builds them into an
  // exactly sized vector, each key written once in its place; *members is left empty.
  ValueDictionaryEntries SortedMembers(std::vector<PendingMember>* members);

  void Step() { ++cursor_; }
  // Inside a string the index moves with the cursor, one byte ahead of it.
  void StepInString() {
    ++cursor_;
    ++index_;
  }
  int64_t Remaining() const { return end_ - cursor_; }

  // Record an error at the reading position (plus adjust) or at an explicit column; give false.
  bool Fail(int32_t code, int adjust);
  bool FailAtColumn(int32_t code, int64_t column);

  int32_t options_;
  const char* start_ = nullptr;
  const char* cursor_ = nullptr;
  const char* end_ = nullptr;
  // Inside a string, the offset from start_ of the next byte to read (one byte ahead of cursor_);
  // elsewhere the reading position is the cursor alone.
  int64_t index_ = 0;
  int depth_ = 0;
  int64_t line_ = 0;
  int64_t last_line_break_ = 0;
  int32_t error_code_ = 0;
  int32_t error_line_ = 0;
  int32_t error_column_ = 0;
  // Per-depth scratch for the elements of a list and the members of an object being read, reused
  // across containers and documents so that each container is built once at its exact size.
  std::vector<std::vector<Value>> list_scratch_;
  std::vector<std::vector<PendingMember>> member_scratch_;
  // The owned keys of the objects being read, one after another; an object's own are dropped
  // when it is finished.
  std::string owned_keys_;
  // A member's place in a large object being sorted: its key's first eight bytes as a big-endian
  // number (zero-padded), which orders most pairs without comparing the keys, and its position.
  struct MemberOrder {
    uint64_t prefix;
    uint32_t index;
  };
  std::vector<MemberOrder> order_scratch_;
  // The owned text of the string being read, when it cannot stay a view of the input.
  std::string text_buffer_;
  // The last few large objects' shapes: their keys in input order and, in key order, the input
  // positions of the members kept. Objects of one shape (records of one kind) recur in most
  // documents and are put in order from here without sorting again.
  struct KnownShape {
    std::vector<ValueString> keys;
    std::vector<uint32_t> kept_in_order;
  };
  static constexpr size_t kKnownShapes = 4;
  std::vector<KnownShape> known_shapes_;
  size_t next_known_shape_ = 0;
};

}  // namespace base

#endif  // BASE_VALUES_JSON_PARSER_H_
