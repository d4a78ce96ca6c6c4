// Word and sentence break iterators and the small text helpers the editing code asks of the base
// layer: word and sentence movement, expansion of a selection to whole units, and the
// regional-indicator test of grapheme handling.
//
//   runtime_base::TextSegmentBreaker* words = runtime_base::AcquireWordBreaker(chars, length);
//   if (words != nullptr && words->IsBoundary(3)) ...
//   int32_t end = words->Following(0);   // TextSegmentBreaker::kDone past the last boundary
//
// A breaker keeps its own copy of the text. Each thread keeps one word breaker and one sentence
// breaker that every acquire of that kind sets to the new text, so a breaker stays valid until
// the next acquire of its kind on the same thread; callers never free it.

#ifndef RUNTIME_BASE_TEXT_TEXT_SEGMENT_BREAKERS_H_
#define RUNTIME_BASE_TEXT_TEXT_SEGMENT_BREAKERS_H_

#include <stdint.h>

#include <string>
#include <string_view>

struct UBreakIterator;

namespace runtime_base {

class TextSegmentBreaker {
 public:
  // What the moves answer when no boundary is left in their direction.
  static constexpr int32_t kDone = -1;

  enum Kind { kWords, kSentences };
  explicit TextSegmentBreaker(Kind kind) : kind_(kind) {}
  TextSegmentBreaker(const TextSegmentBreaker&) = delete;
  TextSegmentBreaker& operator=(const TextSegmentBreaker&) = delete;
  ~TextSegmentBreaker();

  // Takes a copy of `text` and moves to its start; false when the iterator cannot be opened.
  bool SetText(std::u16string_view text);

  // The Unicode text-segmentation answers (UAX #29) over the text, in code units: the first
  // boundary (0), the one after the current, the first after / last before `offset`, and whether
  // `offset` is one (which also moves there). Offsets outside the text are clamped to it.
  int32_t First();
  int32_t Next();
  int32_t Following(int32_t offset);
  int32_t Preceding(int32_t offset);
  bool IsBoundary(int32_t offset);
  // The status of the rule that made the boundary last moved to (see IsWordBreakStatus).
  int32_t RuleStatus();
  int32_t length() const { return static_cast<int32_t>(text_.size()); }

 private:
  int32_t Clamp(int32_t offset) const;

  Kind kind_;
  UBreakIterator* iterator_ = nullptr;
  std::u16string text_;
};

// The thread's word breaker set to `length` characters at `characters` (none when `length` is
// negative or `characters` is null with a length); null when it cannot be opened.
TextSegmentBreaker* AcquireWordBreaker(const char16_t* characters, int32_t length);
// The thread's word breaker over `length` code units of `text` from `start`, the slice clamped to
// the text.
TextSegmentBreaker* AcquireWordBreakerForText(std::u16string_view text, int32_t start,
                                              int32_t length);
// The thread's sentence breaker set to `length` characters at `characters`.
TextSegmentBreaker* AcquireSentenceBreaker(const char16_t* characters, int32_t length);

// The word operations of the editing code's word units, on UTF-16 text. A "segment" is a word or
// a run between words (spaces, punctuation) as the word breaker cuts the text.
struct WordSpan {
  int32_t start = 0;
  int32_t end = 0;
};
// The segment that contains `index` (clamped to the text); (length, length) past the end.
WordSpan WordSpanAround(const char16_t* characters, int32_t length, int32_t index);
// The end of the segment that contains `offset` or starts at it; `length` when the text ends
// first.
int32_t WordEndAfter(const char16_t* characters, int32_t length, int32_t offset);
// Forward: the start of the first word after `offset`, `length` when there is none. Backward: the
// start of the last word that starts before `offset`, 0 when there is none.
int32_t AdjacentWordStart(const char16_t* characters, int32_t length, int32_t offset,
                          bool forward);

// Whether `c` has the line-break class Complex_Context (Thai, Lao, Khmer, Myanmar and other
// scripts written without spaces between words), whose word breaks need the neighbouring text.
bool IsWordContextCharacter(char32_t c);
// The number of leading code units of the text that are Complex_Context characters.
int32_t WordContextLeadLength(const char16_t* characters, int32_t length);
// The index where the trailing run of Complex_Context characters begins: `length` when the last
// character is of another class, 0 when all are.
int32_t WordContextTailStart(const char16_t* characters, int32_t length);

// Whether a word breaker's rule status says the boundary ended a word (letters, numbers, kana,
// ideographs), as against spaces and punctuation (statuses below 100).
inline bool IsWordBreakStatus(int32_t status) { return status >= 100; }

// A regional indicator symbol (U+1F1E6 to U+1F1FF), two of which make a flag.
inline bool IsRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// `length` code units of `text` from `start`, both clamped to the text (a negative length or a
// start past the end gives the empty text).
std::u16string TextSubstring(std::u16string_view text, int32_t start, int32_t length);

}  // namespace runtime_base

#endif  // RUNTIME_BASE_TEXT_TEXT_SEGMENT_BREAKERS_H_
