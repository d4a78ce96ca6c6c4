#include "engine/css/parser/style_token_range.h"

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
