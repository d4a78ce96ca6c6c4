// StyleTokenRange: a by-value view (current token, end) over a tokenizer's tokens, the cursor of
// every style parser. Reading at or past the end gives the shared end-of-file token; copying a
// range to try a parse and assigning it back undoes the attempt.
//
//   StyleTokenRange range = tokenizer.Range();
//   range.ConsumeWhitespace();
//   if (range.Peek().type() == kIdentToken) value = range.ConsumeIncludingWhitespace();
//   StyleTokenRange block = range.ConsumeBlock();   // after a token that opens a block
//
// A range owns nothing; it is valid while its tokenizer lives. One thread.

#ifndef ENGINE_CSS_PROPERTIES_STYLE_TOKEN_RANGE_H_
#define ENGINE_CSS_PROPERTIES_STYLE_TOKEN_RANGE_H_

#include <stdint.h>

#include "engine/css/properties/style_token.h"

namespace engine {

class StyleTokenRange {
 public:
  StyleTokenRange() = default;
  StyleTokenRange(const StyleToken* first, const StyleToken* end) : current_(first), end_(end) {}

  // The shared end-of-file token.
  static const StyleToken& EndOfFile();

  bool AtEnd() const { return current_ == end_; }
  const StyleToken* begin() const { return current_; }
  const StyleToken* end() const { return end_; }
  uint32_t size() const { return static_cast<uint32_t>(end_ - current_); }

  // The token `offset` tokens ahead, or the end-of-file token.
  const StyleToken& Peek(uint32_t offset = 0) const {
    if (offset >= static_cast<uint64_t>(end_ - current_)) return EndOfFile();
    return current_[offset];
  }
  // The current token (end-of-file at the end, without moving), then moves past it.
  const StyleToken& Consume() {
    if (current_ == end_) return EndOfFile();
    return *current_++;
  }
  // Consume, then skip the whitespace tokens after it.
  const StyleToken& ConsumeIncludingWhitespace() {
    const StyleToken& token = Consume();
    ConsumeWhitespace();
    return token;
  }
  void ConsumeWhitespace() {
    while (current_ != end_ && current_->type() == kWhitespaceToken) ++current_;
  }
  // The tokens inside the block that the current token opens (to the end when unclosed); the
  // range moves past the closing token. No whitespace is skipped.
  StyleTokenRange ConsumeBlock();
  // ConsumeBlock for a range whose tokens may lie in [first, last), the unchanged tokens of one
  // tokenizer: a "{" there goes straight to its closer by its block length (known when it was
  // tokenized) instead of walking the block. The result is ConsumeBlock's.
  StyleTokenRange ConsumeBlockInTokens(const StyleToken* first, const StyleToken* last);
  // The same, then whitespace is skipped after the block and at the start of the contents.
  StyleTokenRange ConsumeBlockContents();
  // One token, or a token that opens a block with everything up to its closer.
  void ConsumeComponentValue();
  // Whole component values up to (not including) a token of `stop_a` or `stop_b` at depth 0, or
  // to the end; returns the tokens consumed.
  // Optimization: one walk that counts the depth, in place of a call per component value; a
  // closing token with no opener is a component value of its own, as ConsumeComponentValue has it.
  StyleTokenRange ConsumeUpTo(StyleTokenType stop_a, StyleTokenType stop_b) {
    const StyleToken* start = current_;
    const StyleToken* at = current_;
    uint32_t nesting = 0;
    for (; at != end_; ++at) {
      uint32_t kind = at->block_kind();
      if (nesting == 0) {
        StyleTokenType type = at->type();
        if (type == stop_a || type == stop_b) break;
      }
      if (kind == kTokenBlockStart) {
        ++nesting;
      } else if (kind == kTokenBlockEnd && nesting > 0) {
        --nesting;
      }
    }
    current_ = at;
    return {start, at};
  }
  // The range from this range's current token up to (not including) `stop`.
  StyleTokenRange MakeSubRange(const StyleToken* stop) const { return {current_, stop}; }

 private:
  const StyleToken* current_ = nullptr;
  const StyleToken* end_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_STYLE_TOKEN_RANGE_H_
