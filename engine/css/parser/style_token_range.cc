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
  uint32_t nesting = 0;
  // Note: counted iteratively, so any depth of nesting costs no stack.
  do {
    const StyleToken& token = Consume();
    if (token.block_kind() == kTokenBlockStart) {
      ++nesting;
    } else if (token.block_kind() == kTokenBlockEnd) {
      --nesting;
    }
  } while (nesting != 0 && !AtEnd());
  if (nesting == 0) return {start, current_ - 1};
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
