// StyleTokenizer: cuts style text into StyleTokens following the tokenization of CSS Syntax
// Level 3, all at once when it is constructed. Comments are dropped; every other token, the ones
// the standard's later stages remove included (whitespace, CDO, CDC), is kept.
//
//   StyleTokenizer tokenizer(text);
//   StyleTokenRange range = tokenizer.Range();
//   while (!range.AtEnd()) Handle(range.Consume());
//
// The tokens point into `text` or into strings the tokenizer keeps (names, strings and urls whose
// text differs from the input because of escapes or NUL), so every token and range taken from a
// tokenizer is valid while it lives. The recording form also gives the text offset of every token
// and comment (SourceRangeRecorder, for inspection). Tokenising never fails: malformed input shows
// in the tokens (bad strings and urls, delimiters, U+FFFD). One thread at a time.

#ifndef ENGINE_CSS_PROPERTIES_STYLE_TOKENIZER_H_
#define ENGINE_CSS_PROPERTIES_STYLE_TOKENIZER_H_

#include <stdint.h>

#include "engine/css/properties/style_token.h"
#include "engine/css/properties/style_token_range.h"
#include "engine/heap/buffer_vector.h"
#include "engine/heap/ref_string.h"

namespace engine {

// Where the tokens and comments of a text lie: one start offset per token, then the end of the
// text; and a (start, end, index of the following token) record per comment.
struct StyleCommentRecord {
  uint32_t start;
  uint32_t end;
  uint32_t next_token;
};

struct StyleTokenOffsets {
  BufferVector<uint32_t> token_starts;
  BufferVector<StyleCommentRecord> comments;
};

class StyleTokenizer {
 public:
  // Numbers are clamped to +-kNumberLimit.
  static constexpr double kNumberLimit = 3.4028234663852886e38;

  explicit StyleTokenizer(const RefString& text);
  // Also fills `offsets` (left untouched for a null or empty text).
  StyleTokenizer(const RefString& text, StyleTokenOffsets* offsets);
  // Offers the token buffer to the next tokenizer of this thread (see the .cc).
  ~StyleTokenizer();
  StyleTokenizer(const StyleTokenizer&) = delete;
  StyleTokenizer& operator=(const StyleTokenizer&) = delete;

  // Tests: tokenises without the name, string and url fast paths.
  struct SlowPathsForTesting {};
  StyleTokenizer(const RefString& text, SlowPathsForTesting);

  const StyleToken* tokens() const { return tokens_.data(); }
  uint32_t token_count() const { return tokens_.size(); }
  StyleTokenRange Range() const {
    return StyleTokenRange(tokens_.data(), tokens_.data() + tokens_.size());
  }
  const RefString& text() const { return input_; }
  // The strings the tokens of escaped text point into; moved out by callers that keep tokens
  // beyond the tokenizer (deferred declarations).
  BufferVector<RefString>& kept_strings() { return kept_strings_; }

 private:
  template <typename Char>
  friend class StyleTokenizerCursor;

  void Tokenize(StyleTokenOffsets* offsets, bool slow_paths);
  // Copies a built text (of 8-bit units when `narrow`, else of 16-bit units) into the kept
  // strings and answers where it now lies. Texts are packed one after another into a few larger
  // strings, one width each, so that a sheet full of escaped names makes no string per name.
  const void* KeepText(const void* units, uint32_t length, bool narrow);
  // Room for `length` 8-bit units at the end of the kept strings, for a text written in place;
  // CommitKeptText8 then keeps the units written there (at most `length`).
  void* ReserveKeptText8(uint32_t length);
  void CommitKeptText8(uint32_t length);

  // The unused end of the newest kept string of one width.
  struct KeptStringTail {
    void* next = nullptr;
    uint32_t left = 0;
  };
  // The tail of the width, with at least `length` units left (a new kept string when it had
  // fewer).
  KeptStringTail& ReserveKeptText(uint32_t length, bool narrow);

  RefString input_;
  InlineVector<uint32_t, 8> block_stack_;
  InlineVector<StyleToken, 32> tokens_;
  BufferVector<RefString> kept_strings_;
  KeptStringTail kept_tail8_;
  KeptStringTail kept_tail16_;
  uint32_t kept_chunk_units_ = 256;
};

}  // namespace engine

#endif  // ENGINE_CSS_PROPERTIES_STYLE_TOKENIZER_H_
