// TokenSequenceData: the counted record of a token sequence kept beyond its tokenizer (the value
// of a custom property, a value with var() references): a copy of the tokens whose texts point
// into one backing string the record owns. The tokens lie in the record's own allocation, just
// after it, so that a record costs two allocations, the record and its string. A value written as a
// braced block of declarations is parsed into a property set the first time it is asked for, and
// that set is kept (rooted) for the record's life.
//
//   TokenSequenceData* data = TokenSequenceData::Create(range);   // count 1
//   const ImmutablePropertySet* set = data->PropertySet();        // parsed once, or null
//   data->AddReference();  ...  data->Release();                  // freed at 0
//
// Plain counts, one thread.

#ifndef ENGINE_CSS_VALUES_TOKEN_SEQUENCE_H_
#define ENGINE_CSS_VALUES_TOKEN_SEQUENCE_H_

#include <stddef.h>
#include <stdint.h>

#include "engine/css/properties/style_token_range.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "runtime_base/heap/partitioned_allocator.h"

namespace engine {

class ImmutablePropertySet;
class PropertySyntax;
class StyleValue;

class TokenSequenceData {
 public:
  // A new record (count 1) holding a copy of the range's tokens and their texts, and the
  // flag its maker gave, which later syntax parses of the record pass on.
  static TokenSequenceData* Create(StyleTokenRange range, uint8_t syntax_flag = 0,
                                   uint8_t second_flag = 0);
  // The same, for tokens cut from `text` (their tokenizer's input): when every text lies in it,
  // the copies keep pointing there and the record holds `text` as its backing string, so no text
  // is copied; otherwise (texts the tokenizer built for escapes) as Create.
  static TokenSequenceData* CreateInText(StyleTokenRange range, const RefString& text,
                                         uint8_t syntax_flag = 0, uint8_t second_flag = 0);
  // The record of a resolved token sequence (count 1, not needing resolution again): the tokens
  // of a substitution keep pointing into `backing` when every text lies in it, and are copied
  // into a backing string of the record's own otherwise, since substituted tokens may point into
  // records that do not live as long as this one.
  static TokenSequenceData* CreateResolved(StyleTokenRange tokens, const RefString& backing,
                                           uint8_t syntax_flag);
  void AddReference() { ++count_; }
  void Release();
  int32_t count() const { return count_; }

  StyleTokenRange Range() const { return StyleTokenRange(Tokens(), Tokens() + token_count_); }
  // The tokens written back as text.
  RefString Serialize() const;
  uint8_t syntax_flag() const { return syntax_flag_; }
  uint8_t second_flag() const { return second_flag_; }
  // The backing string every text token points into: the texts of the tokens one after another,
  // 16-bit when any of them is, or the tokenizer's input for a record made in it; null when no
  // token has text.
  const RefString& backing() const { return backing_; }

  // The declarations the tokens write as one braced block, or null when they do not form one.
  // Parsed on the first call only; later calls answer the same set (or null) again. This and
  // ParseForSyntax are defined with the sheet parser (engine/css/rules/token_sequence_parsing.cc).
  const ImmutablePropertySet* PropertySet();
  bool parsed() const { return parsed_ != 0; }
  // Whether two token vectors hold equal tokens in the same order.
  static bool TokensEqual(StyleTokenRange a, StyleTokenRange b);
  StyleTokenRange tokens() const { return Range(); }
  // The tokens parsed against a registered property's syntax in the default parser context,
  // with the record's flag; null when they do not match.
  const StyleValue* ParseForSyntax(const PropertySyntax& syntax) const;

 private:
  explicit TokenSequenceData(uint32_t token_count);
  static TokenSequenceData* CreateWith(StyleTokenRange range, const RefString* text,
                                       uint8_t syntax_flag, uint8_t second_flag);
  ~TokenSequenceData() = default;

  // The tokens follow the record in its allocation.
  StyleToken* Tokens() { return reinterpret_cast<StyleToken*>(this + 1); }
  const StyleToken* Tokens() const { return reinterpret_cast<const StyleToken*>(this + 1); }
  // Copies the range's tokens into the record's place for them, their texts into a new backing
  // string.
  // With a non-null `text` that holds every text, the copies point where the tokens do.
  void CopyTokens(StyleTokenRange range, const RefString* text);

  int32_t count_ = 1;
  uint32_t token_count_;
  RefString backing_;
  uint8_t syntax_flag_ = 0;
  uint8_t second_flag_ = 0;
  uint8_t parsed_ = 0;
  // Keeps the parsed set alive for the collector while there is one.
  GcRootHandle<ImmutablePropertySet> property_set_;
};

}  // namespace engine

#endif  // ENGINE_CSS_VALUES_TOKEN_SEQUENCE_H_
