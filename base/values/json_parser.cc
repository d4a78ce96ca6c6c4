#include "base/values/json_parser.h"

#include <errno.h>
#include <string.h>

#include <cmath>

#include <algorithm>
#include <iterator>
#include <limits>
#include <new>
#include <utility>

#include "base/text/double_conversion.h"
#include "base/text/number_conversion.h"
#include "base/text/utf_conversion.h"
#include "base/values/internal/byte_words.h"
#include "base/values/internal/json_escapes.h"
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

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

using internal::kHighBits;
using internal::kOnes;
using internal::LoadWord;

// The high bit of every byte that ends a plain run inside a string: a quote, a backslash or a
// byte of a multi-byte sequence.
inline uint64_t StringStopBytes(uint64_t word) {
  return internal::BytesEqualTo(word, '"') | internal::BytesEqualTo(word, '\\') |
         (word & kHighBits);
}

// The length of the well-formed two- or three-byte sequence at `at` when it stands for an
// interchange character, else 0. Optimization: the leads whose every sequence is such a character
// (C2..DF, E1..EC, EE) need only the continuation bytes checked.
inline int PlainSequenceLength(const char* at, const char* end) {
  const uint8_t lead = static_cast<uint8_t>(at[0]);
  const auto continuation = [](char byte) { return (static_cast<uint8_t>(byte) & 0xC0) == 0x80; };
  if (lead >= 0xC2 && lead <= 0xDF) return end - at >= 2 && continuation(at[1]) ? 2 : 0;
  if (((lead >= 0xE1 && lead <= 0xEC) || lead == 0xEE) && end - at >= 3 && continuation(at[1]) &&
      continuation(at[2])) {
    return 3;
  }
  uint32_t decoded = 0;
  const int sequence = DecodeShortUtf8Sequence(at, end, &decoded);
  return sequence != 0 && IsInterchangeCodePoint(decoded) ? sequence : 0;
}

// The first eight bytes of a key as a big-endian number, zero-padded when the key is shorter.
inline uint64_t KeyPrefix(std::string_view key) {
  unsigned char bytes[8] = {};
  memcpy(bytes, key.data(), key.size() < 8 ? key.size() : 8);
  uint64_t word;
  memcpy(&word, bytes, 8);
  return __builtin_bswap64(word);
}

// The dictionary's key order (bytes compared as unsigned). Optimization: keys of one object
// mostly differ in their first byte, which is compared without a call.
inline bool KeyLess(std::string_view a, std::string_view b) {
  if (!a.empty() && !b.empty() && a[0] != b[0]) {
    return static_cast<uint8_t>(a[0]) < static_cast<uint8_t>(b[0]);
  }
  return a < b;
}

// What each one-letter escape stands for (zero for bytes that are not one).
struct OneLetterEscapeTable {
  constexpr OneLetterEscapeTable() : byte() {
    const char* const letters = "\"\\/bfnrtv";
    const char* const decoded = "\"\\/\b\f\n\r\t\v";
    for (int i = 0; letters[i] != '\0'; ++i) byte[static_cast<uint8_t>(letters[i])] = decoded[i];
  }
  char byte[256];
};
constexpr OneLetterEscapeTable kOneLetterEscapes;

// Objects of at most this many members that are out of order are sorted by insertion.
constexpr size_t kInsertionSortLimit = 16;

// The token that each byte starts (kInvalid for bytes that start none).
struct TokenTable {
  constexpr TokenTable() : token() {
    for (uint8_t& entry : token) entry = kTokenInvalid;
    const char* const starts = "{}[]\"-tfn,:";
    constexpr uint8_t kTokens[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int i = 0; starts[i] != '\0'; ++i) token[static_cast<uint8_t>(starts[i])] = kTokens[i];
    for (int digit = '0'; digit <= '9'; ++digit) token[digit] = 5;
  }
  static constexpr uint8_t kTokenInvalid = 12;
  uint8_t token[256];
};
constexpr TokenTable kTokenOfByte;

// The first byte at or after `at` that is not a space. Optimization: indentation runs sixteen
// bytes at a time.
inline const char* SkipSpaces(const char* at, const char* end) {
  for (;;) {
    if (end - at < 16) {
      while (at < end && *at == ' ') ++at;
      return at;
    }
    const uint32_t others = internal::NonSpaceMask16(at);
    if (others != 0) return at + __builtin_ctz(others);
    at += 16;
  }
}

// Every value is read into a fresh null value (a new list element, a new member or the root).
// Optimization: the result is constructed in its place instead of being assigned, which skips the
// assignment's checks and the temporary's destruction.
template <typename... Arguments>
inline void ConstructInPlace(Value* out, Arguments&&... arguments) {
  out->~Value();
  new (out) Value(std::forward<Arguments>(arguments)...);
}

#if defined(__cpp_aggregate_paren_init)
// A key's bytes, made into the key of a dictionary entry being constructed. Optimization: the
// conversion's result initializes the entry's key itself, so the text is copied once, by the
// string's own constructor.
struct KeyText {
  std::string_view bytes;
  operator ValueString() const { return ValueString(bytes.data(), bytes.size()); }
};
#endif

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
// a replacement needs an owned copy; from then on everything is appended to the copy. The copy is
// made in the parser's text buffer, which only one string uses at a time (a key is taken before
// its value is read) and which keeps its capacity from string to string; the finished text is
// copied out at its exact size, one allocation for a long text instead of one per growth step.
class JsonParser::StringBuilder {
 public:
  explicit StringBuilder(std::string* buffer) : text_(*buffer) {}

  void Start(const char* at) {
    view_ = at;
    view_length_ = 0;
    owned_ = false;
  }
  void AppendAscii(char c) {
    if (owned_) {
      text_.push_back(c);
    } else {
      ++view_length_;
    }
  }
  // `length` bytes of the input, starting at `bytes`, that stand for themselves (plain ASCII or
  // well-formed sequences). Until the text is owned they are the next bytes of the view.
  void AppendInputRun(const char* bytes, size_t length) {
    if (owned_) {
      text_.append(bytes, length);
    } else {
      view_length_ += length;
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
  // The text as a pending member's key: the view itself, or a copy appended to `owned_keys`.
  void TakeKeyInto(PendingMember* member, std::string* owned_keys) {
    if (owned_) {
      member->key = nullptr;
      member->key_size = text_.size();
      member->owned_at = owned_keys->size();
      owned_keys->append(text_);
    } else {
      member->key = view_;
      member->key_size = view_length_;
    }
  }
  // The text as a value constructed in place at `out`, a fresh null value; an unowned text goes
  // straight from the input into the value.
  void TakeInto(Value* out) {
    ConstructInPlace(out, owned_ ? StringSpan(text_) : StringSpan(view_, view_length_));
  }

 private:
  const char* view_ = nullptr;
  uint64_t view_length_ = 0;
  bool owned_ = false;
  std::string& text_;
};

bool JsonParser::Fail(int32_t code, int adjust) {
  return FailAtColumn(code, (cursor_ - start_) - last_line_break_ + adjust);
}

bool JsonParser::FailAtColumn(int32_t code, int64_t column) {
  error_code_ = code;
  error_line_ = SaturateToInt32(line_);
  error_column_ = SaturateToInt32(column);
  return false;
}

std::unique_ptr<Value> JsonParser::Parse(StringSpan text) {
  start_ = cursor_ = text.data();
  end_ = start_ + text.size();
  line_ = 1;
  last_line_break_ = 0;
  error_code_ = error_line_ = error_column_ = 0;
  if (text.size() >= 3 && memcmp(start_, "\xEF\xBB\xBF", 3) == 0) {
    cursor_ += 3;
  }
  for (std::vector<Value>& elements : list_scratch_) elements.clear();
  for (std::vector<PendingMember>& members : member_scratch_) members.clear();
  owned_keys_.clear();
  auto root = std::make_unique<Value>();
  const Token token = NextToken();
  if (!ParseToken(token, root.get())) return nullptr;
  if (NextToken() != kEndOfInput) {
    Step();  // Over the root's last byte.
    const Token next = NextToken();
    if (token == kNumber && !CheckAfterNumber(next)) return nullptr;
    if (next != kEndOfInput) {
      Fail(kJsonUnexpectedDataAfterRoot, 1);
      return nullptr;
    }
  }
  return root;
}

void JsonParser::SkipWhitespaceAndComments() {
  // Optimization: one local pointer while skipping; the cursor is brought up to it once, and
  // before a comment, whose skipper moves it itself.
  const char* at = cursor_;
  while (at < end_) {
    const char c = *at;
    if (c == ' ') {
      at = SkipSpaces(at + 1, end_);
    } else if (c == '\n' || c == '\r') {
      last_line_break_ = at - start_;
      // CR LF is one line break.
      if (!(c == '\n' && at > start_ && at[-1] == '\r')) ++line_;
      ++at;
    } else if (c == '\t') {
      ++at;
    } else if (c == '/') {
      cursor_ = at;
      if (!SkipComment()) return;
      at = cursor_;
    } else {
      break;
    }
  }
  cursor_ = at;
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

JsonParser::Token JsonParser::TokenAt() const {
  static_assert(kObjectBegin == 0 && kObjectEnd == 1 && kListBegin == 2 && kListEnd == 3 &&
                    kString == 4 && kNumber == 5 && kTrue == 6 && kFalse == 7 && kNull == 8 &&
                    kListSeparator == 9 && kPairSeparator == 10 &&
                    kInvalid == TokenTable::kTokenInvalid,
                "the byte table holds the token numbers");
  return static_cast<Token>(kTokenOfByte.token[static_cast<uint8_t>(*cursor_)]);
}

JsonParser::Token JsonParser::NextToken() {
  // Optimization: most tokens follow their separator directly or after one space; the skipper
  // runs only when the byte at the cursor can start white space or a comment. This part is
  // inlined into every caller; the rest is out of line.
  if (cursor_<end_&& static_cast<uint8_t>(*cursor_)> ' ' && *cursor_ != '/') return TokenAt();
  return NextTokenAfterSpace();
}

JsonParser::Token JsonParser::NextTokenAfterSpace() {
  if (cursor_ < end_ && *cursor_ == '\n' && !(cursor_ > start_ && cursor_[-1] == '\r')) {
    // Optimization: a line break and the indentation after it, the layout of most written
    // documents, counted as the skipper below counts them.
    last_line_break_ = cursor_ - start_;
    ++line_;
    const char* const at = SkipSpaces(cursor_ + 1, end_);
    cursor_ = at;
    if (at<end_&& static_cast<uint8_t>(*at)> ' ' && *at != '/') return TokenAt();
    SkipWhitespaceAndComments();
    if (cursor_ >= end_) return kEndOfInput;
    return TokenAt();
  }
  if (end_ - cursor_ >= 2 && *cursor_ == ' ' && static_cast<uint8_t>(cursor_[1]) > ' ' &&
      cursor_[1] != '/') {
    Step();  // Over a single space.
  } else {
    SkipWhitespaceAndComments();
    if (cursor_ >= end_) return kEndOfInput;
  }
  return TokenAt();
}

inline bool JsonParser::ParseToken(Token token, Value* out) {
  switch (token) {
    case kObjectBegin:
      return ParseJsonObject(out);
    case kListBegin:
      return ParseJsonList(out);
    case kString:
      return ParseJsonString(out);
    case kNumber:
      return ParseJsonNumber(out);
    case kTrue:
    case kFalse:
    case kNull:
      return ParseJsonLiteral(out);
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

bool JsonParser::CheckAfterNumber(Token next) {
  if (next == kObjectEnd || next == kListEnd || next == kListSeparator || next == kEndOfInput) {
    return true;
  }
  return Fail(kJsonSyntaxError, 1);
}

inline bool JsonParser::StepAfterMember(Token value_token, Token close, int syntax_adjust,
                                        Token* token) {
  Step();  // Over the value's last byte.
  // Optimization: a comma right after the value (which may follow any value) is passed without
  // classifying it.
  const bool comma = cursor_ < end_ && *cursor_ == ',';
  *token = comma ? kListSeparator : NextToken();
  if (value_token == kNumber && !CheckAfterNumber(*token)) return false;
  if (*token == kListSeparator) {
    Step();
    *token = NextToken();
    if (*token == close && (options_ & kJsonAllowTrailingCommas) == 0) {
      return Fail(kJsonTrailingComma, 1);
    }
    return true;
  }
  return *token == close || Fail(kJsonSyntaxError, syntax_adjust);
}

bool JsonParser::ParseJsonObject(Value* out) {
  if (cursor_ >= end_ || *cursor_ != '{') return Fail(kJsonUnexpectedToken, 1);
  DepthScope depth(&depth_);
  if (depth_ >= kDepthLimit) return Fail(kJsonTooMuchNesting, 1);

  // Members are collected in input order in this depth's scratch and sorted once at the end. The
  // scratch vector is reached by index each time: deeper containers may grow the outer vector.
  const size_t level = static_cast<size_t>(depth_);
  if (member_scratch_.size() <= level) member_scratch_.resize(level + 1);
  member_scratch_[level].clear();
  const size_t owned_keys_before = owned_keys_.size();
  StringBuilder key(&text_buffer_);
  Step();
  Token token = NextToken();
  while (token != kObjectEnd) {
    if (token != kString) return Fail(kJsonUnquotedDictionaryKey, 1);
    if (!ReadJsonStringRaw(&key)) return false;
    Token value_token;
    // Optimization: the usual ':' right after the key, with or without one space after it, is
    // passed in one step when the value's first byte follows.
    const char* const after = cursor_ + 1;
    const char* const value = after + (end_ - after >= 3 && after[1] == ' ' ? 2 : 1);
    if (end_ - after >= 3 && after[0] == ':' && static_cast<uint8_t>(*value) > ' ' &&
        *value != '/') {
      cursor_ = value;
      value_token = TokenAt();
    } else {
      Step();  // Over the closing quote.
      if (NextToken() != kPairSeparator) return Fail(kJsonSyntaxError, 1);
      Step();
      value_token = NextToken();
    }
    // Read in place into the new member (reached through the scratch, as for lists).
    PendingMember& member = member_scratch_[level].emplace_back();
    key.TakeKeyInto(&member, &owned_keys_);
    if (!ParseToken(value_token, &member.value)) return false;
    if (!StepAfterMember(value_token, kObjectEnd, 0, &token)) return false;
  }
  ValueDictionaryEntries members = SortedMembers(&member_scratch_[level]);
  owned_keys_.resize(owned_keys_before);
  ConstructInPlace(out, std::move(members));
  return true;
}

template <typename Position>
ValueDictionaryEntries JsonParser::BuildMembers(std::vector<PendingMember>* members,
                                                const Position* positions, size_t count) {
  ValueDictionaryEntries result;
  result.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    PendingMember& member = (*members)[positions != nullptr ? positions[i] : i];
#if defined(__cpp_aggregate_paren_init)
    result.emplace_back(KeyText{KeyOf(member)}, std::move(member.value));
#else
    // Compilers without parenthesized aggregate initialization write the key into a blank entry.
    ValueDictionaryEntry& entry = result.emplace_back();
    const std::string_view key = KeyOf(member);
    entry.key.append(key.data(), key.size());
    ConstructInPlace(&entry.value, std::move(member.value));
#endif
  }
  members->clear();
  return result;
}

ValueDictionaryEntries JsonParser::SortedMembers(std::vector<PendingMember>* pending) {
  std::vector<PendingMember>& members = *pending;
  const size_t count = members.size();
  // Optimization: members written in key order with no duplicate (the common case) need no sort.
  size_t first_unordered = 1;
  while (first_unordered < count &&
         KeyLess(KeyOf(members[first_unordered - 1]), KeyOf(members[first_unordered]))) {
    ++first_unordered;
  }
  if (first_unordered >= count) return BuildMembers<uint8_t>(&members, nullptr, count);
  // Otherwise the members' positions are put in key order and the kept members are built from
  // them.
  if (count <= kInsertionSortLimit) {
    // A stable insertion sort of the positions: equal keys stay in input order, so the last of
    // them is the one kept.
    uint8_t order[kInsertionSortLimit];
    for (size_t i = 0; i < first_unordered; ++i) order[i] = static_cast<uint8_t>(i);
    for (size_t i = first_unordered; i < count; ++i) {
      const std::string_view key = KeyOf(members[i]);
      size_t j = i;
      while (j > 0 && KeyLess(key, KeyOf(members[order[j - 1]]))) {
        order[j] = order[j - 1];
        --j;
      }
      order[j] = static_cast<uint8_t>(i);
    }
    size_t kept = 0;
    for (size_t i = 0; i < count; ++i) {
      if (i + 1 < count && KeyOf(members[order[i + 1]]) == KeyOf(members[order[i]])) continue;
      order[kept++] = order[i];
    }
    return BuildMembers(&members, order, kept);
  }
  // Larger objects: an object of a shape seen lately takes that shape's order.
  for (const KnownShape& shape : known_shapes_) {
    if (shape.keys.size() != count) continue;
    size_t same = 0;
    while (same < count && std::string_view(shape.keys[same]) == KeyOf(members[same])) ++same;
    if (same != count) continue;
    return BuildMembers(&members, shape.kept_in_order.data(), shape.kept_in_order.size());
  }
  // Otherwise positions sorted by (key, input position), so that of equal keys the last in input
  // order comes last and is the one kept.
  std::vector<MemberOrder>& order = order_scratch_;
  order.resize(count);
  for (size_t i = 0; i < count; ++i) {
    order[i] = MemberOrder{KeyPrefix(KeyOf(members[i])), static_cast<uint32_t>(i)};
  }
  std::sort(order.begin(), order.end(), [&](const MemberOrder& a, const MemberOrder& b) {
    // Optimization: differing prefixes order the keys as a byte-wise comparison would (a shorter
    // key's zero padding sorts below any byte); only equal prefixes need the whole keys.
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int compared = KeyOf(members[a.index]).compare(KeyOf(members[b.index]));
    return compared < 0 || (compared == 0 && a.index < b.index);
  });
  // Of a run of equal keys only the last (the last in input order) is kept. The shape is
  // remembered in place of the oldest one.
  if (known_shapes_.size() < kKnownShapes) known_shapes_.emplace_back();
  KnownShape& shape = known_shapes_[next_known_shape_];
  next_known_shape_ = (next_known_shape_ + 1) % kKnownShapes;
  shape.keys.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const std::string_view key = KeyOf(members[i]);
    shape.keys[i].assign(key.data(), key.size());
  }
  shape.kept_in_order.clear();
  for (size_t i = 0; i < count; ++i) {
    if (i + 1 < count && order[i + 1].prefix == order[i].prefix &&
        KeyOf(members[order[i + 1].index]) == KeyOf(members[order[i].index])) {
      continue;
    }
    shape.kept_in_order.push_back(order[i].index);
  }
  return BuildMembers(&members, shape.kept_in_order.data(), shape.kept_in_order.size());
}

bool JsonParser::ParseJsonList(Value* out) {
  if (cursor_ >= end_ || *cursor_ != '[') return Fail(kJsonUnexpectedToken, 1);
  DepthScope depth(&depth_);
  if (depth_ >= kDepthLimit) return Fail(kJsonTooMuchNesting, 1);

  // Elements are read in place into this depth's scratch (reached by index, as for objects; an
  // element's address stays valid while deeper levels grow the outer vector, since the inner
  // vectors move their buffers).
  const size_t level = static_cast<size_t>(depth_);
  if (list_scratch_.size() <= level) list_scratch_.resize(level + 1);
  list_scratch_[level].clear();
  Step();
  Token token = NextToken();
  while (token != kListEnd) {
    const Token value_token = token;
    if (!ParseToken(value_token, &list_scratch_[level].emplace_back())) return false;
    if (!StepAfterMember(value_token, kListEnd, 1, &token)) return false;
  }
  std::vector<Value>& scratch = list_scratch_[level];
  // Built at the exact size in one step.
  std::vector<Value> elements(std::make_move_iterator(scratch.begin()),
                              std::make_move_iterator(scratch.end()));
  scratch.clear();
  ConstructInPlace(out, std::move(elements));
  return true;
}

inline bool JsonParser::ReadJsonStringRaw(StringBuilder* builder) {
  if (cursor_ >= end_ || *cursor_ != '"') return (Fail(kJsonUnexpectedToken, 1));
  if (Remaining() < 2) return (Fail(kJsonSyntaxError, 1));
  Step();
  builder->Start(cursor_);
  // Optimization: most texts (nearly every key) are plain ASCII up to their closing quote and are
  // finished here, sixteen bytes at a time; the loop below takes over from the first other byte.
  const char* plain = cursor_;
  while (end_ - plain >= 16) {
    const uint32_t stops = internal::StringStopMask16(plain);
    if (stops == 0) {
      plain += 16;
      continue;
    }
    plain += __builtin_ctz(stops);
    if (*plain == '"') {
      builder->AppendInputRun(cursor_, static_cast<size_t>(plain - cursor_));
      cursor_ = plain;  // Index and cursor on the closing quote.
      index_ = plain - start_;
      return true;
    }
    break;
  }
  return ReadJsonStringRest(builder, plain);
}

bool JsonParser::ReadJsonStringRest(StringBuilder* builder, const char* plain) {
  index_ = cursor_ - start_;
  if (*cursor_ == '"') return true;

  const int64_t length = end_ - start_;
  // The first time round, the content byte and a closing quote must both fit.
  bool first = true;
  if (plain != cursor_) {
    // The plain bytes already scanned are the text's first; the first round is over.
    builder->AppendInputRun(cursor_, static_cast<size_t>(plain - cursor_));
    index_ = plain - start_;
    first = false;
  }
  while (first ? index_ + 1 < length : index_ < length) {
    first = false;
    {
      // Optimization: plain ASCII runs sixteen or eight bytes at a time, and the well-formed two-
      // and three-byte sequences between them, up to the next quote, backslash or other sequence,
      // which the byte step below handles.
      const char* run = start_ + index_;
      const char* at = run;
      for (;;) {
        bool stopped = false;
        while (end_ - at >= 16) {
          const uint32_t stops = internal::StringStopMask16(at);
          if (stops != 0) {
            at += __builtin_ctz(stops);
            stopped = true;
            break;
          }
          at += 16;
        }
        while (!stopped && end_ - at >= 8) {
          const uint64_t stops = StringStopBytes(LoadWord(at));
          if (stops != 0) {
            at += __builtin_ctzll(stops) / 8;
            break;
          }
          at += 8;
        }
        // A run of well-formed multi-byte sequences, checked in one tight loop.
        const char* const sequences = at;
        while (at < end_ && static_cast<uint8_t>(*at) >= 0x80) {
          // Optimization: Chinese and Japanese text and most Korean text (leads E1..EC) runs
          // five characters at a time.
          if (end_ - at >= 16 && internal::FiveCommonThreeByteSequences(at)) {
            at += 15;
            continue;
          }
          const int sequence = PlainSequenceLength(at, end_);
          if (sequence == 0) break;
          at += sequence;
        }
        if (at == sequences) break;
      }
      if (at != run) {
        builder->AppendInputRun(run, static_cast<size_t>(at - run));
        index_ = at - start_;
        if (index_ >= length) break;
      }
    }
    cursor_ = start_ + index_;
    uint8_t byte = static_cast<uint8_t>(*cursor_);
    ++index_;
    uint32_t code_point = byte;
    if (byte >= 0x80) {
      // Optimization: the two- and three-byte sequences of most non-ASCII text are checked here;
      // a well-formed sequence stands for itself, so the text can stay a view of the input.
      uint32_t decoded = 0;
      const int sequence = DecodeShortUtf8Sequence(cursor_, end_, &decoded);
      if (sequence != 0 && IsInterchangeCodePoint(decoded)) {
        builder->AppendInputRun(cursor_, static_cast<size_t>(sequence));
        index_ += sequence - 1;
        continue;
      }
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
        return (FailAtColumn(kJsonUnsupportedEncoding, index_ - last_line_break_ + 1));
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
      // Optimization: a one-letter escape (most are "\\/" in addresses) is decoded here; the others
      // and every error go through the escape reader.
      if (index_ < length) {
        const char decoded = kOneLetterEscapes.byte[static_cast<uint8_t>(start_[index_])];
        if (decoded != 0) {
          cursor_ = start_ + index_;  // On the escape's letter, as the escape reader leaves it.
          ++index_;
          builder->AppendAscii(decoded);
          continue;
        }
      }
      if (!ReadEscape(builder)) return false;
      continue;
    }
    if (code_point < 0x80) {
      builder->AppendAscii(static_cast<char>(code_point));
    } else {
      // A well-formed sequence already is the UTF-8 form of its code point.
      builder->AppendInputRun(cursor_, static_cast<size_t>(start_ + index_ - cursor_));
    }
  }
  return (FailAtColumn(kJsonSyntaxError, index_ - last_line_break_));
}

bool JsonParser::ReadHexDigits(const char* at, int count, int32_t* value) const {
  return ParseHexInt(StringSpan(at, static_cast<uint64_t>(count)), value);
}

bool JsonParser::ReadEscape(StringBuilder* builder) {
  const int64_t length = end_ - start_;
  const int64_t backslash = index_ - 1;
  if (backslash + 1 >= length) {
    return (FailAtColumn(kJsonInvalidEscape, backslash + 2 - last_line_break_));
  }
  cursor_ = start_ + backslash + 1;
  index_ = backslash + 2;
  char character = 0;
  if (internal::CharacterOfEscapeLetter(*cursor_, &character)) {
    builder->AppendAscii(character);
    return true;
  }
  switch (*cursor_) {
    case 'x': {
      if (backslash + 4 > length) {
        return (FailAtColumn(kJsonInvalidEscape, backslash + 3 - last_line_break_));
      }
      int32_t value = 0;
      if (!ReadHexDigits(start_ + backslash + 2, 2, &value) || value < 0 ||
          !IsInterchangeCodePoint(static_cast<uint32_t>(value))) {
        return (FailAtColumn(kJsonInvalidEscape, backslash + 2 - last_line_break_));
      }
      builder->AppendCodePointUtf8(static_cast<uint32_t>(value));
      cursor_ = start_ + backslash + 3;  // On the second digit.
      index_ = backslash + 4;
      return true;
    }
    case 'u':
      if (backslash + 6 > length) {
        return (FailAtColumn(kJsonInvalidEscape, backslash + 2 - last_line_break_));
      }
      StepInString();  // To the first digit; index stays one ahead.
      if (!DecodeJsonUtf16Escape(builder)) {
        return (FailAtColumn(kJsonInvalidEscape, index_ - last_line_break_ - 1));
      }
      return true;
    default:
      return (FailAtColumn(kJsonInvalidEscape, backslash + 2 - last_line_break_));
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
  StepInString();
  if (*cursor_ != '\\') return false;
  StepInString();
  if (*cursor_ != 'u') return false;
  StepInString();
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

bool JsonParser::ParseJsonString(Value* out) {
  StringBuilder builder(&text_buffer_);
  if (!ReadJsonStringRaw(&builder)) return false;
  builder.TakeInto(out);
  return true;
}

bool JsonParser::ParseJsonNumber(Value* out) {
  const char* number_begin = cursor_;
  const bool negative = cursor_ < end_ && *cursor_ == '-';
  if (negative) Step();

  // One pass over the text gathers the first 19 significant digits and the decimal exponent:
  // value = significand x 10^exponent, with `truncated` set when non-zero digits were dropped.
  // Optimization: the digit loops run on a local pointer; the reading position follows at the end
  // of each part.
  uint64_t significand = 0;
  int significant_digits = 0;  // From the first non-zero digit on.
  int64_t exponent = 0;
  bool truncated = false;
  const char* at = cursor_;
  auto advance_to = [this](const char* to) { cursor_ = to; };

  const char* digits = at;
  // Optimization: eight digits at once when the first is not a zero (so all are significant).
  if (end_ - at >= 8 && *at != '0' && internal::AllDigits(LoadWord(at))) {
    significand = internal::EightDigitsValue(LoadWord(at));
    significant_digits = 8;
    at += 8;
  }
  for (; at < end_ && IsDigit(*at); ++at) {
    const int digit = *at - '0';
    if (significant_digits < 19) {
      significand = significand * 10 + static_cast<uint64_t>(digit);
      if (significand != 0) ++significant_digits;
    } else {
      ++exponent;
      if (digit != 0) truncated = true;
    }
  }
  advance_to(at);
  if (cursor_ == digits || (cursor_ - digits > 1 && *digits == '0')) {
    return Fail(kJsonSyntaxError, 1);
  }
  const bool short_integer = cursor_ - digits <= 10;
  bool integral = true;
  if (cursor_ < end_ && *cursor_ == '.') {
    integral = false;
    Step();
    const char* fraction = cursor_;
    at = cursor_;
    // Optimization: eight digits at a time while every one of them is significant and fits.
    while (significand != 0 && significant_digits <= 19 - 8 && end_ - at >= 8 &&
           internal::AllDigits(LoadWord(at))) {
      significand = significand * 100000000 + internal::EightDigitsValue(LoadWord(at));
      significant_digits += 8;
      exponent -= 8;
      at += 8;
    }
    for (; at < end_ && IsDigit(*at); ++at) {
      const int digit = *at - '0';
      if (significant_digits < 19) {
        significand = significand * 10 + static_cast<uint64_t>(digit);
        --exponent;
        if (significand != 0) ++significant_digits;
      } else if (digit != 0) {
        truncated = true;
      }
    }
    advance_to(at);
    if (cursor_ == fraction) return Fail(kJsonSyntaxError, 1);
  }
  if (cursor_ < end_ && (*cursor_ == 'e' || *cursor_ == 'E')) {
    integral = false;
    Step();
    if (cursor_ >= end_) return Fail(kJsonSyntaxError, 1);
    bool exponent_negative = false;
    if (*cursor_ == '+' || *cursor_ == '-') {
      exponent_negative = *cursor_ == '-';
      Step();
    }
    const char* exponent_digits = cursor_;
    // Written exponents beyond any double's range are capped; they read the same.
    int64_t written = 0;
    for (at = cursor_; at < end_ && IsDigit(*at); ++at) {
      if (written < 100000) written = written * 10 + (*at - '0');
    }
    advance_to(at);
    if (cursor_ == exponent_digits) return Fail(kJsonSyntaxError, 1);
    exponent += exponent_negative ? -written : written;
  }
  const char* number_end = cursor_;
  // On the number's last byte, as for every value. What may follow a number is checked by the
  // caller's own look-ahead (CheckAfterNumber), which reads the same bytes once.
  cursor_ = number_end - 1;

  // Integers that fit are 32-bit integer values.
  if (integral && short_integer) {
    const int64_t magnitude = static_cast<int64_t>(significand);
    if (magnitude <=
        static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + (negative ? 1 : 0)) {
      ConstructInPlace(out, static_cast<int32_t>(negative ? -magnitude : magnitude));
      return true;
    }
  }
  // The value is the nearest double in every case: a subnormal number is kept as it is (the writer
  // writes them), and one below the smallest subnormal is a zero of its sign. Only an overflow
  // fails. What the gathered digits do not decide is read from the text by the exact converter
  // (the grammar is checked, so it can only object to the range).
  double value = 0;
  if (!FastDecimalToDouble(significand, exponent, truncated, &value)) {
    const int saved_errno = errno;
    ParseDouble(StringSpan(number_begin, static_cast<uint64_t>(number_end - number_begin)), &value);
    errno = saved_errno;
    if (!std::isfinite(value)) return FailOutOfRange(number_begin);
    ConstructInPlace(out, value);
    return true;
  }
  ConstructInPlace(out, negative ? -value : value);
  return true;
}

bool JsonParser::FailOutOfRange(const char* number_begin) {
  // A bad byte after the number is reported first, as everywhere else: look ahead, then undo the
  // look-ahead completely (line count included).
  const char* const saved_cursor = cursor_;
  const int64_t saved_line = line_;
  const int64_t saved_line_break = last_line_break_;
  Step();
  if (!CheckAfterNumber(NextToken())) return false;
  cursor_ = saved_cursor;
  line_ = saved_line;
  last_line_break_ = saved_line_break;
  return FailAtColumn(kJsonNumberOutOfRange, (number_begin - start_) - last_line_break_ + 1);
}

bool JsonParser::ParseJsonLiteral(Value* out) {
  // Optimization: the word is compared as one four-byte load ("fals" and then the 'e' for false).
  const auto starts_with = [this](const char(&word)[5]) {
    if (Remaining() < 4) return false;
    uint32_t at;
    uint32_t expected;
    memcpy(&at, cursor_, 4);
    memcpy(&expected, word, 4);
    return at == expected;
  };
  if (cursor_ < end_) {
    switch (*cursor_) {
      case 't':
        if (!starts_with("true")) break;
        cursor_ += 3;
        ConstructInPlace(out, true);
        return true;
      case 'f':
        if (!starts_with("fals") || Remaining() < 5 || cursor_[4] != 'e') break;
        cursor_ += 4;
        ConstructInPlace(out, false);
        return true;
      case 'n':
        if (!starts_with("null")) break;
        cursor_ += 3;
        ConstructInPlace(out);
        return true;
      default:
        return Fail(kJsonUnexpectedToken, 1);
    }
    return Fail(kJsonSyntaxError, 1);
  }
  return Fail(kJsonUnexpectedToken, 1);
}

}  // namespace base
