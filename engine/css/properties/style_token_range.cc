#include "engine/css/properties/style_token_range.h"

namespace engine {

const StyleToken& StyleTokenRange::EndOfFile() {
  static const StyleToken kEndOfFile;
  return kEndOfFile;
}

StyleTokenRange StyleTokenRange::ConsumeBlock() {
  if (AtEnd()) return {end_, end_};
  if (current_->block_kind() != kTokenBlockStart) {
    ++current_;
    return {current_, current_};
  }
  const StyleToken* start = current_ + 1;
  uint32_t nesting = 1;
  // Note: counted iteratively, so any depth of nesting costs no stack. Optimization: a plain
  // walk over the tokens' block kinds; a sheet's blocks are walked once here before their
  // contents are parsed.
  for (const StyleToken* token = start; token != end_; ++token) {
    uint32_t kind = token->block_kind();
    if (kind == kTokenBlockStart) {
      ++nesting;
    } else if (kind == kTokenBlockEnd && --nesting == 0) {
      current_ = token + 1;
      return {start, token};
    }
  }
  current_ = end_;
  return {start, end_};
}

StyleTokenRange StyleTokenRange::ConsumeBlockInTokens(const StyleToken* first,
                                                      const StyleToken* last) {
  // Optimization: the tokenizer marks a block's end only on the closer that matches the opener on
  // top of its stack, so the kinds nest properly and the walk's closer is the one it recorded.
  // A closer at or past the end of this range is left to the walk, which stops at the end.
  if (current_ >= first && current_ < last && current_ != end_ &&
      current_->type() == kLeftBraceToken && current_->block_kind() == kTokenBlockStart) {
    uint32_t length = current_->BraceBlockLength();
    if (length != 0 && length < static_cast<uint64_t>(end_ - current_)) {
      const StyleToken* start = current_ + 1;
      const StyleToken* closer = current_ + length;
      current_ = closer + 1;
      return {start, closer};
    }
  }
  return ConsumeBlock();
}

StyleTokenRange StyleTokenRange::ConsumeBlockContents() {
  StyleTokenRange contents = ConsumeBlock();
  ConsumeWhitespace();
  contents.ConsumeWhitespace();
  return contents;
}

void StyleTokenRange::ConsumeComponentValue() {
  uint32_t nesting = 0;
  do {
    const StyleToken& token = Consume();
    if (token.block_kind() == kTokenBlockStart) {
      ++nesting;
    } else if (token.block_kind() == kTokenBlockEnd && nesting > 0) {
      --nesting;
    }
  } while (nesting != 0 && !AtEnd());
}

}  // namespace engine
