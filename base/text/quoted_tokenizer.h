// A forward tokenizer over a range of characters, with optional quoting and optional delimiter
// tokens.
//
//   const std::string text = "a,\"b,c\",d";
//   QuotedTokenizer<char> tokens(text.data(), text.data() + text.size(), ",");
//   tokens.SetQuoteChars("\"");
//   while (tokens.NextToken()) Use(tokens.token());   // a, "b,c", d
//
// Delimiters are a set of characters; runs of them separate tokens and are skipped. Quote
// characters protect delimiters inside quoted runs, with '\' escaping the next character inside a
// quote; the quote characters stay in the token. With kReturnDelimiters each delimiter comes back
// as a one-character token. The same behaviour for char, unsigned char and char16_t text. A stack
// object over text that must outlive it.

#ifndef BASE_TEXT_QUOTED_TOKENIZER_H_
#define BASE_TEXT_QUOTED_TOKENIZER_H_

#include <stdint.h>

#include <algorithm>
#include <vector>

namespace base {

template <typename Char>
class QuotedTokenizer {
 public:
  // Option bit 0: give every delimiter back as a token of its own.
  static constexpr uint8_t kReturnDelimiters = 1;

  template <typename Set>
  QuotedTokenizer(const Char* begin, const Char* end, const Set& delimiters)
      : token_begin_(begin), current_(begin), end_(end) {
    for (const auto* at = &delimiters[0]; *at != 0; ++at) delimiters_.push_back(*at);
  }

  // A zero-terminated set of quote characters.
  template <typename Set>
  void SetQuoteChars(const Set& quotes) {
    quotes_.clear();
    for (const auto* at = &quotes[0]; *at != 0; ++at) quotes_.push_back(*at);
  }
  void SetOptions(uint8_t options) { options_ = options; }

  // True when a token was found; it is [token_begin(), token_end()).
  bool NextToken() { return quotes_.empty() && options_ == 0 ? QuickNextToken() : FullNextToken(); }

  const Char* token_begin() const { return token_begin_; }
  const Char* token_end() const { return current_; }
  // The token as a container of its characters (for example a string or a span type).
  template <typename Result>
  Result TokenAs() const {
    return Result(token_begin_, current_);
  }
  bool token_is_delimiter() const { return token_is_delimiter_; }

 private:
  struct QuoteState {
    bool in_quote = false;
    bool escaped = false;
    Char quote = 0;
  };

  bool IsDelimiter(Char c) const {
    return std::find(delimiters_.begin(), delimiters_.end(), c) != delimiters_.end();
  }
  bool IsQuote(Char c) const {
    return std::find(quotes_.begin(), quotes_.end(), c) != quotes_.end();
  }

  bool QuickNextToken() {
    token_is_delimiter_ = false;
    token_begin_ = current_;
    if (current_ == end_) return false;
    for (;;) {
      ++current_;
      if (!IsDelimiter(*token_begin_)) break;
      token_begin_ = current_;
      if (current_ == end_) return false;
    }
    while (current_ != end_ && !IsDelimiter(*current_)) ++current_;
    return true;
  }

  bool FullNextToken() {
    token_is_delimiter_ = false;
    QuoteState state;
    token_begin_ = current_;
    if (current_ == end_) return false;
    for (;;) {
      ++current_;
      if (BelongsToToken(*token_begin_, &state)) break;
      if (options_ & kReturnDelimiters) {
        token_is_delimiter_ = true;
        return true;
      }
      token_begin_ = current_;
      if (current_ == end_) return false;
    }
    while (current_ != end_ && BelongsToToken(*current_, &state)) ++current_;
    return true;
  }

  // The quote state machine: whether c belongs to a token.
  bool BelongsToToken(Char c, QuoteState* state) const {
    if (!state->in_quote) {
      if (IsDelimiter(c)) return false;
      state->quote = c;
      state->in_quote = IsQuote(c);
      return true;
    }
    if (state->escaped) {
      state->escaped = false;
    } else if (c == '\\') {
      state->escaped = true;
    } else if (c == state->quote) {
      state->in_quote = false;
    }
    return true;
  }

  const Char* token_begin_;
  const Char* current_;
  const Char* end_;
  std::vector<Char> delimiters_;
  std::vector<Char> quotes_;
  uint8_t options_ = 0;
  bool token_is_delimiter_ = false;
};

}  // namespace base

#endif  // BASE_TEXT_QUOTED_TOKENIZER_H_
