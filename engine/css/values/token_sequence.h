// TokenSequenceData: the counted record of a token sequence kept beyond its tokenizer (the value
// of a custom property, a value with var() references): a copy of the tokens whose texts point
// into one backing string the record owns.
//
//   TokenSequenceData* data = TokenSequenceData::Create(range);   // count 1
//   data->AddReference();  ...  data->Release();                  // freed at 0
//
// Plain counts, one thread.

#ifndef ENGINE_CSS_VALUES_TOKEN_SEQUENCE_H_
#define ENGINE_CSS_VALUES_TOKEN_SEQUENCE_H_

#include <stdint.h>

#include "engine/css/parser/style_token_range.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

class PropertySyntax;
class StyleValue;

class TokenSequenceData {
 public:
  // A new record (count 1) holding a copy of the range's tokens and their texts, and the
  // flag its maker gave, which later syntax parses of the record pass on.
  static TokenSequenceData* Create(StyleTokenRange range, uint8_t syntax_flag = 0);
  void AddReference() { ++count_; }
  void Release();
  int32_t count() const { return count_; }

  StyleTokenRange Range() const {
    return StyleTokenRange(tokens_.data(), tokens_.data() + tokens_.size());
  }
  // The tokens written back as text.
  RefString Serialize() const;
  uint8_t syntax_flag() const { return syntax_flag_; }
  // The tokens parsed against a registered property's syntax in the default parser context,
  // with the record's flag; null when they do not match.
  const StyleValue* ParseForSyntax(const PropertySyntax& syntax) const;

 private:
  TokenSequenceData() = default;
  ~TokenSequenceData() = default;

  int32_t count_ = 1;
  RefString backing_;
  BufferVector<StyleToken> tokens_;
  uint8_t syntax_flag_ = 0;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_TOKEN_SEQUENCE_H_
