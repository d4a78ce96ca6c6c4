#include "engine/css/properties/style_tokenizer.h"

#include <math.h>
#include <string.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/text/double_conversion.h"
#include "engine/css/properties/style_tables.h"

namespace engine {

namespace {

constexpr char16_t kReplacementCharacter = 0xFFFD;

constexpr bool IsAsciiLetter(uint32_t c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
constexpr bool IsDigit(uint32_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(uint32_t c) {
  return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
uint32_t HexValue(uint32_t c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
constexpr bool IsNewline(uint32_t c) { return c == '\n' || c == '\f' || c == '\r'; }
constexpr bool IsWhitespace(uint32_t c) { return c == ' ' || c == '\t' || IsNewline(c); }
constexpr bool IsNameStart(uint32_t c) { return IsAsciiLetter(c) || c == '_' || c >= 0x80; }
constexpr bool IsNameCodeUnit(uint32_t c) { return IsNameStart(c) || IsDigit(c) || c == '-'; }

// How the name scan treats a code unit below 128: part of the name, the end of it, or a unit
// (backslash, NUL) that sends the name to the slow path. Units from 128 up are name units.
constexpr uint8_t kNameScanEnd = 0;
constexpr uint8_t kNameScanPart = 1;
constexpr uint8_t kNameScanSlow = 2;
constexpr auto kNameScanClasses = [] {
  struct Table {
    uint8_t classes[128] = {};
  } table;
  for (uint32_t c = 0; c < 128; ++c) {
    if (IsNameCodeUnit(c)) table.classes[c] = kNameScanPart;
  }
  table.classes[0] = kNameScanSlow;
  table.classes[static_cast<uint8_t>('\\')] = kNameScanSlow;
  return table;
}();
inline uint8_t NameScanClassOf(uint32_t c) {
  return c >= 128 ? kNameScanPart : kNameScanClasses.classes[c];
}

// Two code units form a valid escape (end of input counts as valid).
bool IsValidEscape(uint32_t first, uint32_t second) { return first == '\\' && !IsNewline(second); }
bool WouldStartIdentifier(uint32_t first, uint32_t second, uint32_t third) {
  if (IsNameStart(first)) return true;
  if (first == '\\') return IsValidEscape(first, second);
  if (first == '-') {
    return IsNameStart(second) || second == '-' || IsValidEscape(second, third);
  }
  return false;
}
bool StartsNumber(uint32_t first, uint32_t second, uint32_t third) {
  if (IsDigit(first)) return true;
  if (first == '+' || first == '-') {
    return IsDigit(second) || (second == '.' && IsDigit(third));
  }
  return first == '.' && IsDigit(second);
}

// The text of a name, string or url that differs from the input (escapes, NUL), built on the
// stack: in 8-bit units while no unit is above 255, in 16-bit units from the first that is.
class BuiltText {
 public:
  void Append(char16_t unit) {
    if (!is_wide_ && unit <= 0xFF) {
      narrow_.Append(static_cast<uint8_t>(unit));
      return;
    }
    if (!is_wide_) Widen();
    wide_.Append(unit);
  }
  // Appends input code units as they are.
  template <typename Char>
  void AppendUnits(const Char* units, uint64_t count) {
    if (count == 0) return;
    if constexpr (sizeof(Char) == 1) {
      if (!is_wide_) {
        memcpy(narrow_.AppendUninitialized(static_cast<uint32_t>(count)), units, count);
        return;
      }
    }
    for (uint64_t i = 0; i < count; ++i) Append(units[i]);
  }
  bool Is8Bit() const { return !is_wide_; }
  uint32_t length() const { return is_wide_ ? wide_.size() : narrow_.size(); }
  // The units, 8-bit (Is8Bit) or 16-bit.
  const void* units() const {
    return is_wide_ ? static_cast<const void*>(wide_.data()) : narrow_.data();
  }

 private:
  // Moves the 8-bit units into the 16-bit ones, for the first unit above 255.
  void Widen() {
    char16_t* out = wide_.AppendUninitialized(narrow_.size());
    for (uint32_t i = 0; i < narrow_.size(); ++i) out[i] = narrow_.data()[i];
    is_wide_ = true;
  }

  InlineVector<uint8_t, 64> narrow_;
  InlineVector<char16_t, 64> wide_;
  bool is_wide_ = false;
};

void AppendCodePointTo(uint32_t code_point, BuiltText* out) {
  if (code_point <= 0xFFFF) {
    out->Append(static_cast<char16_t>(code_point));
    return;
  }
  out->Append(static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10)));
  out->Append(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

// The token buffer a destroyed tokenizer left for the next one of its thread, empty but with its
// capacity. A sheet's buffer is reserved to a third of the text's length, which for a large sheet
// is a direct mapping of tens of megabytes: freed, it goes back to the system, and the next sheet
// faults every page of a new one in again. Keeping one buffer (the largest, up to
// kMaxSpareTokenBytes) lets a page's sheets, parsed one after another, tokenize into memory that
// is already there. Only the constructor that reserves takes it, so a tokenizer made while
// another one lives (a value parsed during a sheet parse) allocates its own as before. The bound
// is what a page process keeps for good: 32 MiB holds the tokens of a sheet of about 4 MB (a
// sheet reserves 8 bytes of tokens per byte of text), the size of the largest generated utility
// sheets, whose parsed rules take several times as much; a larger one maps its own buffer and
// gives it back.
constexpr uint64_t kMaxSpareTokenBytes = uint64_t{32} << 20;

InlineVector<StyleToken, 32>& SpareTokenBuffer() {
  thread_local InlineVector<StyleToken, 32> spare;
  return spare;
}

}  // namespace

// Brace tokens from this index on keep no block length (their block stack entry, the type in
// bits 0..5 and the index plus one above them, has no room).
constexpr uint32_t kMaxBraceIndex = (uint32_t{1} << 26) - 1;

// The tokenizer's cursor over 8-bit or 16-bit input: one pass, peek and consume by position.
template <typename Char>
class StyleTokenizerCursor {
 public:
  StyleTokenizerCursor(StyleTokenizer* owner, const Char* text, uint64_t length, bool slow_paths)
      : owner_(owner), text_(text), length_(length), slow_paths_(slow_paths) {}

  void Run(StyleTokenOffsets* offsets) {
    if (offsets == nullptr) {
      RunTokens<false>(nullptr);
    } else {
      RunTokens<true>(offsets);
    }
  }

 private:
  // The text of a name as NextToken's token makers take it: small enough to come back in two
  // registers, so that no token is written to a temporary field by field and then copied whole
  // (a load the processor cannot serve from the smaller stores before it).
  struct NameText {
    const void* characters;
    uint32_t length;
    // kTokenText16Bit when the text is 16-bit, else 0.
    uint32_t width_bit;
  };

  // The token loop, one copy recording offsets and one not, so that the plain one tests nothing
  // per token for them.
  template <bool kRecording>
  void RunTokens(StyleTokenOffsets* offsets) {
    auto& tokens = owner_->tokens_;
    // Optimization: the vector's count, capacity and storage are kept in locals while the loop
    // runs, and the count is written back when the vector grows and at the end: stored in the
    // vector, they would be read again after every token, whose stores could change them as far
    // as the compiler knows. Nothing the loop calls reads the vector's count; the tokens that
    // need it ("{" and the block ends) are given it.
    uint32_t count = tokens.size();
    uint32_t capacity = tokens.capacity();
    StyleToken* data = tokens.data();
    while (true) {
      uint64_t start = position_;
      // Optimization: the token is made where it will be stored, the first free slot, made first
      // by the usual growth rule when there is none. The slot only counts once the token is kept.
      if (count == capacity) {
        tokens.AppendUninitialized(count - tokens.size());
        tokens.ExpandCapacity(uint64_t{count} + 1);
        capacity = tokens.capacity();
        data = tokens.data();
      }
      StyleToken* slot = data + count;
      new (slot) StyleToken(NextToken(count));
      StyleTokenType type = slot->type();
      if (type == kEndOfFileToken) break;
      if (type == kCommentToken) {
        if constexpr (kRecording) {
          offsets->comments.Append(StyleCommentRecord{Clamp(start), Clamp(position_), count});
        }
        continue;
      }
      if constexpr (kRecording) offsets->token_starts.Append(Clamp(start));
      ++count;
    }
    tokens.AppendUninitialized(count - tokens.size());
    if constexpr (kRecording) offsets->token_starts.Append(Clamp(length_));
  }

  uint32_t Clamp(uint64_t offset) const { return static_cast<uint32_t>(std::min(offset, length_)); }

  // The code unit at position + k, NUL read as U+FFFD; 0 at or past the end.
  uint32_t Peek(uint64_t k = 0) const {
    uint64_t at = position_ + k;
    if (at >= length_) return 0;
    uint32_t c = text_[at];
    return c == 0 ? kReplacementCharacter : c;
  }
  uint32_t Consume() {
    uint32_t c = Peek();
    ++position_;
    return c;
  }
  void StepBack() { --position_; }
  bool AtEnd() const { return position_ >= length_; }
  // Moves past a run of whitespace: tab, line feed, form feed, carriage return and space, one
  // bit each of a mask indexed by the code unit. Nothing else counts (not U+000B, not U+00A0).
  void ConsumeWhitespaceRun() {
    constexpr uint64_t kWhitespaceMask = (uint64_t{1} << 9) | (uint64_t{1} << 10) |
                                         (uint64_t{1} << 12) | (uint64_t{1} << 13) |
                                         (uint64_t{1} << 32);
    // Note: the loops here and in Number count in a local, since a store to the position could
    // change the text as far as the compiler knows, which would keep it in memory.
    uint64_t at = position_;
    while (at < length_) {
      uint32_t c = text_[at];
      if (c > 0x20 || ((kWhitespaceMask >> c) & 1) == 0) break;
      ++at;
    }
    position_ = at;
  }
  bool ConsumeIf(uint32_t c) {
    if (Peek() != c || AtEnd()) return false;
    ++position_;
    return true;
  }

  StyleToken Simple(StyleTokenType type, uint32_t block = kTokenBlockNone) {
    StyleToken token;
    token.header = MakeTokenHeader(type, block);
    return token;
  }
  StyleToken Delimiter(uint32_t c) {
    StyleToken token = Simple(kDelimiterToken);
    token.payload.delimiter = static_cast<uint16_t>(c);
    return token;
  }
  // A token of `type` with `text` and the lower half of its payload; the upper half, the text's
  // cached hash, starts at 0. Identifiers, functions, at-keywords, strings and urls take -1 there,
  // their keyword id not yet looked up.
  StyleToken WithText(StyleTokenType type, NameText text, uint32_t low = 0xFFFFFFFFu) {
    StyleToken token;
    token.header =
        MakeTokenHeader(type, type == kFunctionToken ? kTokenBlockStart : 0) | text.width_bit;
    token.length = text.length;
    token.characters = text.characters;
    token.payload.text.low = low;
    token.payload.text.hash = 0;
    return token;
  }
  // The span [begin, end) of the input as a text.
  NameText Span(uint64_t begin, uint64_t end) const {
    return NameText{text_ + begin, static_cast<uint32_t>(end - begin),
                    sizeof(Char) == 1 ? 0 : kTokenText16Bit};
  }
  // A built text, copied into the strings the tokenizer keeps.
  NameText Kept(const BuiltText* built) {
    return NameText{owner_->KeepText(built->units(), built->length(), built->Is8Bit()),
                    built->length(), built->Is8Bit() ? 0 : kTokenText16Bit};
  }

  // Optimization: inlined into the token loop, which then keeps what it reads of the cursor and the
  // token vector across tokens and makes no call for the tokens that need no helper.
  // `index`: the index the token will have.
  [[gnu::always_inline]] StyleToken NextToken(uint32_t index) {
    uint32_t c = Consume();
    if (c == 0 && position_ > length_) return Simple(kEndOfFileToken);
    if (c >= 128) {
      StepBack();
      return IdentifierLike();
    }
    switch (c) {
      case '\t':
      case '\n':
      case '\f':
      case '\r':
      case ' ':
        ConsumeWhitespaceRun();
        return Simple(kWhitespaceToken);
      case '"':
      case '\'':
        return StringToken(c);
      case '#':
        if (IsNameCodeUnit(Peek()) || IsValidEscape(Peek(), Peek(1))) {
          uint32_t kind =
              WouldStartIdentifier(Peek(), Peek(1), Peek(2)) ? kHashKindId : kHashKindUnrestricted;
          return WithText(kHashToken, Name(), kind);
        }
        return Delimiter(c);
      case '$':
        return ConsumeIf('=') ? Simple(kSuffixMatchToken) : Delimiter(c);
      case '(':
        owner_->block_stack_.Append(kLeftParenthesisToken);
        return Simple(kLeftParenthesisToken, kTokenBlockStart);
      case '[':
        owner_->block_stack_.Append(kLeftBracketToken);
        return Simple(kLeftBracketToken, kTokenBlockStart);
      case '{': {
        // A brace's entry also holds its token's index, so that its closing brace can write the
        // distance between them into it (see StyleToken::BraceBlockLength).
        uint32_t entry = kLeftBraceToken;
        if (index < kMaxBraceIndex) entry |= (index + 1) << 6;
        owner_->block_stack_.Append(entry);
        return Simple(kLeftBraceToken, kTokenBlockStart);
      }
      case ')':
        return BlockEnd(kRightParenthesisToken, kLeftParenthesisToken, index);
      case ']':
        return BlockEnd(kRightBracketToken, kLeftBracketToken, index);
      case '}':
        return BlockEnd(kRightBraceToken, kLeftBraceToken, index);
      case '*':
        return ConsumeIf('=') ? Simple(kSubstringMatchToken) : Delimiter(c);
      case '+':
      case '.':
        if (StartsNumber(c, Peek(), Peek(1))) {
          StepBack();
          return Numeric();
        }
        return Delimiter(c);
      case ',':
        return Simple(kCommaToken);
      case '-':
        if (StartsNumber(c, Peek(), Peek(1))) {
          StepBack();
          return Numeric();
        }
        if (Peek() == '-' && Peek(1) == '>') {
          position_ += 2;
          return Simple(kCdcToken);
        }
        if (WouldStartIdentifier(c, Peek(), Peek(1))) {
          StepBack();
          return IdentifierLike();
        }
        return Delimiter(c);
      case '/':
        if (ConsumeIf('*')) {
          while (!AtEnd()) {
            if (Consume() == '*' && Peek() == '/' && !AtEnd()) {
              ++position_;
              break;
            }
          }
          return Simple(kCommentToken);
        }
        return Delimiter(c);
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
        StepBack();
        return Numeric();
      case ':':
        return Simple(kColonToken);
      case ';':
        return Simple(kSemicolonToken);
      case '<':
        if (Peek() == '!' && Peek(1) == '-' && Peek(2) == '-') {
          position_ += 3;
          return Simple(kCdoToken);
        }
        return Delimiter(c);
      case '@':
        if (WouldStartIdentifier(Peek(), Peek(1), Peek(2)))
          return WithText(kAtKeywordToken, Name());
        return Delimiter(c);
      case '\\':
        if (!IsNewline(Peek())) {
          StepBack();
          return IdentifierLike();
        }
        return Delimiter(c);
      case '^':
        return ConsumeIf('=') ? Simple(kPrefixMatchToken) : Delimiter(c);
      case 'u':
      case 'U':
        if (Peek() == '+' && (IsHexDigit(Peek(1)) || Peek(1) == '?')) {
          ++position_;
          return UnicodeRange();
        }
        StepBack();
        return IdentifierLike();
      case '|':
        if (ConsumeIf('=')) return Simple(kDashMatchToken);
        if (ConsumeIf('|')) return Simple(kColumnToken);
        return Delimiter(c);
      case '~':
        return ConsumeIf('=') ? Simple(kIncludeMatchToken) : Delimiter(c);
      default:
        if (IsAsciiLetter(c) || c == '_') {
          StepBack();
          return IdentifierLike();
        }
        return Delimiter(c);
    }
  }

  StyleToken BlockEnd(StyleTokenType type, uint32_t opener, uint32_t index) {
    auto& stack = owner_->block_stack_;
    if (!stack.empty() && (stack.back() & 0x3F) == opener) {
      uint32_t entry = stack.back();
      stack.RemoveLast();
      if (opener == kLeftBraceToken && entry != kLeftBraceToken) {
        uint32_t start = (entry >> 6) - 1;
        owner_->tokens_.data()[start].payload.range.end = index - start;
      }
      return Simple(type, kTokenBlockEnd);
    }
    return Simple(type);
  }

  // The end of the run of name units from `at`: the first position whose unit is no name unit
  // (see kNameScanClasses), or the end of the input.
  uint64_t NameRunEnd(uint64_t at) const {
#if defined(__SSE2__)
    if constexpr (sizeof(Char) == 1) {
      // Optimization: sixteen units at a time, which also spares the branch a name's end would
      // mispredict in the loop below. A unit is a name unit when it is from 128 up (negative as a
      // signed byte), an ASCII letter, a digit, '-' or '_'; the range checks shift the range's
      // start to -128 and compare signed.
      const __m128i letter_shift = _mm_set1_epi8(static_cast<char>(0x80 - 'a'));
      const __m128i letter_limit = _mm_set1_epi8(static_cast<char>(0x80 + 26));
      const __m128i digit_shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
      const __m128i digit_limit = _mm_set1_epi8(static_cast<char>(0x80 + 10));
      const __m128i case_bit = _mm_set1_epi8(0x20);
      const __m128i hyphen = _mm_set1_epi8('-');
      const __m128i underscore = _mm_set1_epi8('_');
      while (at + 16 <= length_) {
        __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + at));
        __m128i high = _mm_cmplt_epi8(units, _mm_setzero_si128());
        __m128i letter =
            _mm_cmplt_epi8(_mm_add_epi8(_mm_or_si128(units, case_bit), letter_shift), letter_limit);
        __m128i digit = _mm_cmplt_epi8(_mm_add_epi8(units, digit_shift), digit_limit);
        __m128i other =
            _mm_or_si128(_mm_cmpeq_epi8(units, hyphen), _mm_cmpeq_epi8(units, underscore));
        uint32_t part = static_cast<uint32_t>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(high, letter), _mm_or_si128(digit, other))));
        if (part != 0xFFFF) return at + static_cast<uint32_t>(__builtin_ctz(~part));
        at += 16;
      }
    }
#endif
    while (at < length_ && NameScanClassOf(text_[at]) == kNameScanPart) ++at;
    return at;
  }

  // Consumes a name: the fast scan gives a span of the input; an escape or a NUL inside the
  // input sends it to the slow path, which builds the name.
  // Optimization: the fast scan is kept apart from the building of escaped names, so that it
  // is inlined where a name is read and costs no frame of its own.
  [[gnu::always_inline]] NameText Name() {
    if (slow_paths_) return BuiltName(position_);
    // The run of name units, then its end: the end of the name, or an escape or NUL that sends
    // it to the slow path.
    uint64_t start = position_;
    uint64_t end = NameRunEnd(start);
    if (end >= length_ || NameScanClassOf(text_[end]) == kNameScanEnd) {
      position_ = end;
      return Span(start, end);
    }
    return BuiltName(end);
  }

  // The slow path of Name, for a name with an escape or a NUL: the units up to `plain_end` are
  // plain name units, already scanned.
  [[gnu::noinline]] NameText BuiltName(uint64_t plain_end) {
    if constexpr (sizeof(Char) == 1) {
      NameText direct;
      if (!slow_paths_ && DirectNarrowName(plain_end, &direct)) return direct;
    }
    BuiltText built;
    built.AppendUnits(text_ + position_, plain_end - position_);
    position_ = plain_end;
    while (true) {
      uint32_t c = Peek();
      if (!AtEnd() && IsNameCodeUnit(c)) {
        ++position_;
        AppendCodePointTo(c, &built);
      } else if (!AtEnd() && IsValidEscape(c, Peek(1))) {
        ++position_;
        AppendCodePointTo(Escape(), &built);
      } else {
        break;
      }
      if (!slow_paths_) {
        // Optimization: the plain run up to the next escape or NUL (the whole of a name like
        // "sm\:p-4" but its escape) is added at once, decided by the same rule as the fast
        // scan; each of its units is what the loop above would add for it.
        uint64_t run = NameRunEnd(position_);
        built.AppendUnits(text_ + position_, run - position_);
        position_ = run;
      }
    }
    return Kept(&built);
  }

  // Optimization: the usual escaped name of 8-bit text, whose escapes all stand for units below
  // 256 (the "\:" and "\/" of generated utility class names), is written in one pass straight
  // into the tokenizer's kept 8-bit text, with no copy on the stack. False, with the position
  // untouched and nothing kept, for a name longer than kDirectNameUnits or one with a NUL, an
  // escape of a wider unit or an escape at the end of the input; BuiltName's loop builds those.
  // Each unit written is what that loop would append for it.
  static constexpr uint32_t kDirectNameUnits = 256;
  bool DirectNarrowName(uint64_t plain_end, NameText* out) {
    // The room has 16 units more than a name may take, for the copies below.
    uint8_t* written = static_cast<uint8_t*>(owner_->ReserveKeptText8(kDirectNameUnits + 16));
    uint32_t count = 0;
    uint64_t at = position_;
    uint64_t run_end = plain_end;
    while (true) {
      uint64_t run = run_end - at;
      if (count + run > kDirectNameUnits) return false;
      // Optimization: a run is copied sixteen units at a time where the input has them, which
      // may write up to 15 units past the run into the room; a call or a string move for a few
      // units costs more than the whole name.
      uint64_t whole = (run + 15) & ~uint64_t{15};
      if (at + whole <= length_) {
        for (uint64_t i = 0; i < whole; i += 16) memcpy(written + count + i, text_ + at + i, 16);
      } else {
        memcpy(written + count, text_ + at, run);
      }
      count += static_cast<uint32_t>(run);
      at = run_end;
      // The run ends at the end of the input, at a unit that is no name unit, at a NUL or at a
      // backslash.
      if (at >= length_) break;
      uint32_t c = text_[at];
      if (c == 0) return false;
      if (c != '\\') break;
      if (at + 1 >= length_) return false;
      uint32_t next = text_[at + 1];
      // A backslash before a newline starts no escape: the name ends before it.
      if (IsNewline(next)) break;
      uint32_t value = next;
      at += 2;
      if (IsHexDigit(next)) {
        value = HexValue(next);
        for (int i = 1; i < 6 && at < length_ && IsHexDigit(text_[at]); ++i) {
          value = value * 16 + HexValue(text_[at++]);
        }
        if (value == 0 || value > 0xFF) return false;
        if (at + 1 < length_ && text_[at] == '\r' && text_[at + 1] == '\n') {
          at += 2;
        } else if (at < length_ && IsWhitespace(text_[at])) {
          ++at;
        }
      } else if (value == 0) {
        return false;
      }
      if (count == kDirectNameUnits) return false;
      written[count++] = static_cast<uint8_t>(value);
      run_end = NameRunEnd(at);
    }
    position_ = at;
    owner_->CommitKeptText8(count);
    *out = NameText{written, count, 0};
    return true;
  }

  // ConsumeStyleEscape: the position is just after the backslash.
  uint32_t Escape() {
    uint32_t c = Consume();
    if (c == 0 && position_ > length_) return kReplacementCharacter;
    if (!IsHexDigit(c)) return c;
    uint32_t value = HexValue(c);
    for (int i = 1; i < 6 && IsHexDigit(Peek()) && !AtEnd(); ++i) {
      value = value * 16 + HexValue(Consume());
    }
    if (Peek() == '\r' && Peek(1) == '\n') {
      position_ += 2;
    } else if (IsWhitespace(Peek()) && !AtEnd()) {
      ++position_;
    }
    if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
      return kReplacementCharacter;
    }
    return value;
  }

  // Whether a name is "url" in any case.
  static bool IsUrlName(NameText name) {
    if (name.length != 3) return false;
    auto lower = [&name](uint32_t i) -> uint32_t {
      uint32_t c = name.width_bit == 0 ? static_cast<const uint8_t*>(name.characters)[i]
                                       : static_cast<const char16_t*>(name.characters)[i];
      return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    };
    return lower(0) == 'u' && lower(1) == 'r' && lower(2) == 'l';
  }

  StyleToken IdentifierLike() {
    NameText name = Name();
    if (Peek() == '(' && !AtEnd()) {
      ++position_;
      if (IsUrlName(name)) {
        ConsumeWhitespaceRun();
        uint32_t next = Peek();
        if (AtEnd() || (next != '"' && next != '\'')) return Url();
      }
      owner_->block_stack_.Append(kLeftParenthesisToken);
      return WithText(kFunctionToken, name);
    }
    return WithText(kIdentToken, name);
  }

  StyleToken StringToken(uint32_t quote) {
    uint64_t start = position_;
    if (!slow_paths_) {
      for (uint64_t at = position_; at < length_; ++at) {
        uint32_t c = text_[at];
        if (c == quote) {
          position_ = at + 1;
          return WithText(kStringToken, Span(start, at));
        }
        if (IsNewline(c)) {
          position_ = at;
          return Simple(kBadStringToken);
        }
        if (c == 0 || c == '\\') break;
      }
    }
    BuiltText built;
    while (true) {
      uint32_t c = Consume();
      if (c == quote || (c == 0 && position_ > length_)) break;
      if (IsNewline(c)) {
        StepBack();
        return Simple(kBadStringToken);
      }
      if (c == '\\') {
        if (AtEnd()) continue;
        if (IsNewline(Peek())) {
          if (Peek() == '\r' && Peek(1) == '\n') ++position_;
          ++position_;
          continue;
        }
        AppendCodePointTo(Escape(), &built);
        continue;
      }
      AppendCodePointTo(c, &built);
    }
    return WithText(kStringToken, Kept(&built));
  }

  StyleToken Url() {
    uint64_t start = position_;
    if (!slow_paths_) {
      for (uint64_t at = position_; at < length_; ++at) {
        uint32_t c = text_[at];
        if (c == ')') {
          position_ = at + 1;
          return WithText(kUrlToken, Span(start, at));
        }
        if (c <= 32 || c == '"' || c == '\'' || c == '(' || c == '\\' || c == 0x7F) break;
      }
    }
    BuiltText built;
    while (true) {
      uint32_t c = Consume();
      if (c == ')' || (c == 0 && position_ > length_)) break;
      if (IsWhitespace(c)) {
        ConsumeWhitespaceRun();
        if (AtEnd()) break;
        if (Peek() == ')') {
          ++position_;
          break;
        }
        return BadUrl();
      }
      if (c == '"' || c == '\'' || c == '(' || c == 0x7F || (c < 0x20 && c != '\t')) {
        return BadUrl();
      }
      if (c == '\\') {
        if (IsNewline(Peek()) && !AtEnd()) return BadUrl();
        AppendCodePointTo(Escape(), &built);
        continue;
      }
      AppendCodePointTo(c, &built);
    }
    return WithText(kUrlToken, Kept(&built));
  }

  StyleToken BadUrl() {
    while (true) {
      uint32_t c = Consume();
      if (c == ')' || (c == 0 && position_ > length_)) break;
      if (IsValidEscape(c, Peek()) && !AtEnd()) Escape();
    }
    if (position_ > length_) position_ = length_;
    return Simple(kBadUrlToken);
  }

  StyleToken Numeric() {
    StyleToken token = Number();
    // Optimization: the unit after the number decides most tokens alone (a letter starts a unit,
    // most other units end the number); only a hyphen or a backslash needs the two after it.
    uint32_t next = Peek();
    if (IsNameStart(next) ||
        ((next == '-' || next == '\\') && WouldStartIdentifier(next, Peek(1), Peek(2)))) {
      NameText name = Name();
      int32_t unit =
          name.width_bit == 0
              ? UnitCodeFromName(static_cast<const char*>(name.characters), name.length)
              : UnitCodeFromName(static_cast<const char16_t*>(name.characters), name.length);
      token.header |= name.width_bit;
      token.characters = name.characters;
      token.length = name.length;
      token.header = (token.header & ~(0x3Fu | (0x7Fu << 11))) | kDimensionToken |
                     (static_cast<uint32_t>(unit & 0x7F) << 11);
      return token;
    }
    if (next == '%' && !AtEnd()) {
      ++position_;
      token.header = (token.header & ~(0x3Fu | (0x7Fu << 11))) | kPercentageToken | (2u << 11);
      return token;
    }
    return token;
  }

  // Optimization: inlined into Numeric, its one caller, so that the token is made in place.
  [[gnu::always_inline]] StyleToken Number() {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    uint64_t start = position_;
    // The code unit at `i`, 0 at or past the end (a NUL, which Peek reads as U+FFFD, is no
    // digit, sign, point or exponent either).
    auto unit = [this](uint64_t i) -> uint32_t { return i < length_ ? text_[i] : 0; };
    uint64_t at = start;
    uint32_t sign = kTokenSignNone;
    bool fraction = false;
    if (unit(at) == '+') {
      sign = kTokenSignPlus;
      ++at;
    } else if (unit(at) == '-') {
      sign = kTokenSignMinus;
      ++at;
    }
    // Optimization: the digits are read into an integer while they are scanned, the fraction's
    // too, counting the significant ones (from the first that is not a leading zero) and those
    // after the point. A number without an exponent whose significant digits number at most 15
    // (an integer below 2^53) with at most 22 of them after the point is that integer divided
    // by a power of ten, both exact doubles, so one correctly rounded division gives the nearest
    // double, which is what the general conversion gives; any other number takes that
    // conversion. Past 15 digits the integer may wrap, and is then not used.
    uint64_t mantissa = 0;
    uint32_t digits = 0;
    uint32_t scale = 0;
    for (uint32_t d; (d = unit(at) - '0') <= 9; ++at) {
      mantissa = mantissa * 10 + d;
      digits += mantissa != 0 ? 1 : 0;
    }
    if (unit(at) == '.' && IsDigit(unit(at + 1))) {
      fraction = true;
      at += 1;
      for (uint32_t d; (d = unit(at) - '0') <= 9; ++at) {
        mantissa = mantissa * 10 + d;
        digits += mantissa != 0 ? 1 : 0;
        ++scale;
      }
    }
    bool exponent = false;
    uint32_t e = unit(at);
    if ((e == 'e' || e == 'E') &&
        (IsDigit(unit(at + 1)) ||
         ((unit(at + 1) == '+' || unit(at + 1) == '-') && IsDigit(unit(at + 2))))) {
      fraction = true;
      exponent = true;
      at += IsDigit(unit(at + 1)) ? 1 : 2;
      while (IsDigit(unit(at))) ++at;
    }
    position_ = at;
    double value;
    if (!exponent && digits <= 15 && scale <= 22) {
      value = static_cast<double>(mantissa);
      if (scale > 0) value /= kPowersOfTen[scale];
      if (sign == kTokenSignMinus) value = -value;
    } else {
      value = DecimalValue(start, position_);
    }
    if (value >= StyleTokenizer::kNumberLimit) {
      value = StyleTokenizer::kNumberLimit;
    } else if (!(value >= -StyleTokenizer::kNumberLimit)) {
      value = -StyleTokenizer::kNumberLimit;
    }
    StyleToken token;
    token.header = kNumberToken | (fraction ? 0x100u : 0u) | (sign << 9) | (1u << 11);
    token.payload.number = value;
    return token;
  }

  // The general decimal conversion of the number's text; 0 when it fails.
  double DecimalValue(uint64_t begin, uint64_t end) const {
    // The text is plain ASCII: copy it for the conversion.
    InlineVector<char, 64> digits;
    for (uint64_t i = begin; i < end; ++i) digits.Append(static_cast<char>(text_[i]));
    digits.Append('\0');
    double value = 0;
    if (digits.size() > 1) {
      const char* stop = nullptr;
      value = base::StringToDouble(digits.data(), &stop);
      if (stop == digits.data() || isnan(value)) value = 0;
    }
    return value;
  }

  StyleToken UnicodeRange() {
    uint32_t start = 0;
    int digits = 0;
    while (digits < 6 && IsHexDigit(Peek()) && !AtEnd()) {
      start = start * 16 + HexValue(Consume());
      ++digits;
    }
    uint32_t end = start;
    if (digits < 6 && Peek() == '?') {
      while (digits < 6 && Peek() == '?') {
        ++position_;
        start <<= 4;
        end = end * 16 + 15;
        ++digits;
      }
    } else if (Peek() == '-' && IsHexDigit(Peek(1))) {
      ++position_;
      end = 0;
      int end_digits = 0;
      while (end_digits < 6 && IsHexDigit(Peek()) && !AtEnd()) {
        end = end * 16 + HexValue(Consume());
        ++end_digits;
      }
    }
    StyleToken token = Simple(kUnicodeRangeToken);
    token.payload.range.start = start;
    token.payload.range.end = end;
    return token;
  }

  StyleTokenizer* owner_;
  const Char* text_;
  uint64_t length_;
  uint64_t position_ = 0;
  bool slow_paths_;
};

StyleTokenizer::StyleTokenizer(const RefString& text) : input_(text) { Tokenize(nullptr, false); }

StyleTokenizer::StyleTokenizer(const RefString& text, StyleTokenOffsets* offsets) : input_(text) {
  Tokenize(offsets, false);
}

StyleTokenizer::StyleTokenizer(const RefString& text, SlowPathsForTesting) : input_(text) {
  Tokenize(nullptr, true);
}

void* StyleTokenizer::ReserveKeptText8(uint32_t length) {
  ReserveKeptText(length, true);
  return kept_tail8_.next;
}

void StyleTokenizer::CommitKeptText8(uint32_t length) {
  kept_tail8_.next = static_cast<uint8_t*>(kept_tail8_.next) + length;
  kept_tail8_.left -= length;
}

const void* StyleTokenizer::KeepText(const void* units, uint32_t length, bool narrow) {
  static const uint8_t kNoText[1] = {0};
  if (length == 0) return kNoText;
  KeptStringTail& tail = ReserveKeptText(length, narrow);
  void* text = tail.next;
  if (narrow) {
    memcpy(text, units, length);
    tail.next = static_cast<uint8_t*>(text) + length;
  } else {
    memcpy(text, units, length * sizeof(char16_t));
    tail.next = static_cast<char16_t*>(text) + length;
  }
  tail.left -= length;
  return text;
}

StyleTokenizer::KeptStringTail& StyleTokenizer::ReserveKeptText(uint32_t length, bool narrow) {
  KeptStringTail& tail = narrow ? kept_tail8_ : kept_tail16_;
  if (tail.left < length) {
    // A new kept string, twice the size of the one before (from 256 code units up to 64 Ki),
    // or the text's own length when that is more; the rest of the old one stays unused.
    uint32_t size = std::max(length, kept_chunk_units_);
    kept_chunk_units_ = std::min(kept_chunk_units_ * 2, uint32_t{1} << 16);
    RefString chunk;
    if (narrow) {
      uint8_t* characters = nullptr;
      chunk = RefString::Adopt(runtime_base::MakeUninitializedStringRecord8(size, &characters));
      tail.next = characters;
    } else {
      char16_t* characters = nullptr;
      chunk = RefString::Adopt(runtime_base::MakeUninitializedStringRecord16(size, &characters));
      tail.next = characters;
    }
    tail.left = size;
    kept_strings_.Append(std::move(chunk));
  }
  return tail;
}

StyleTokenizer::~StyleTokenizer() {
  if (tokens_.IsOnInlineStorage()) return;
  InlineVector<StyleToken, 32>& spare = SpareTokenBuffer();
  if (tokens_.capacity() <= spare.capacity() ||
      uint64_t{tokens_.capacity()} * sizeof(StyleToken) > kMaxSpareTokenBytes) {
    return;
  }
  tokens_.Clear();
  spare = std::move(tokens_);
}

void StyleTokenizer::Tokenize(StyleTokenOffsets* offsets, bool slow_paths) {
  if (input_.IsEmpty()) return;
  uint32_t length = input_.Length();
  if (offsets == nullptr && length / 3 > 32) {
    InlineVector<StyleToken, 32>& spare = SpareTokenBuffer();
    if (spare.capacity() >= length / 3) tokens_ = std::move(spare);
    tokens_.ReserveCapacity(length / 3);
  }
  if (input_.Is8Bit()) {
    StyleTokenizerCursor<uint8_t> cursor(this, input_.record()->Characters8(), length, slow_paths);
    cursor.Run(offsets);
  } else {
    StyleTokenizerCursor<char16_t> cursor(this, input_.record()->Characters16(), length,
                                          slow_paths);
    cursor.Run(offsets);
  }
}

}  // namespace engine
