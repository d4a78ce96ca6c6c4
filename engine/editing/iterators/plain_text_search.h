// FindTextInRange: finds a pattern in the text a user reads in a range. A character walker turns
// the range into runs of text, which go into a TextSearchBuffer of fixed capacity; the buffer
// keeps an overlap when it is refilled (so that a match across two runs or two fills is found
// once), gathers the text before the range as prefix context when matches must start at word
// starts, and hands its contents to the process's shared collation-aware searcher. Candidates
// are re-checked against the word-start rules and, for patterns where the collator is too
// lenient, against their normalised forms.
//
//   engine::PositionRange match = engine::FindTextInRange(range, pattern, kFindBackwards);
//   if (!match.IsCollapsed()) ...                     // found
//
// Options (kFind* below): 0x1 ignore case (primary strength), 0x2 matches start at word starts,
// 0x4 with 0x2 a capital inside a word starts a word too, 0x8 backwards (the last match),
// 0x40 with 0x2 matches end at a word end too, 0x80 the walk counts the shadow-root feature.
// Patterns longer than kMaximumSearchPatternLength code units find nothing. Style and layout up
// to date; main thread (the shared searcher is used by one search at a time).

#ifndef ENGINE_EDITING_ITERATORS_PLAIN_TEXT_SEARCH_H_
#define ENGINE_EDITING_ITERATORS_PLAIN_TEXT_SEARCH_H_

#include <stdint.h>

#include <vector>

#include "engine/editing/positions/position_range.h"
#include "engine/heap/ref_string.h"

struct UBreakIterator;
struct UStringSearch;

namespace engine {

class CharacterWalker;

// Find options (a bit set passed on unchanged by the find operations).
inline constexpr uint32_t kFindIgnoreCase = 0x01;
inline constexpr uint32_t kFindAtWordStarts = 0x02;
inline constexpr uint32_t kFindMedialCapitalsStartWords = 0x04;
inline constexpr uint32_t kFindBackwards = 0x08;
inline constexpr uint32_t kFindWrapAround = 0x10;
inline constexpr uint32_t kFindStartInSelection = 0x20;
inline constexpr uint32_t kFindWholeWord = 0x40;
inline constexpr uint32_t kFindForScript = 0x80;

// The longest pattern searched for (code units); a longer one finds nothing, so that the buffer,
// eight pattern lengths, stays bounded whatever a script asks.
inline constexpr uint32_t kMaximumSearchPatternLength = 1u << 16;
// The smallest buffer capacity (code units).
inline constexpr uint32_t kMinimumSearchBufferCapacity = 2048;

// The range of the first match of `pattern` in `range` (the last with kFindBackwards); without a
// match the range collapsed at `range`'s end (at its start when backwards); the empty range when
// `range`'s start is missing or not connected.
PositionRange FindTextInRange(const PositionRange& range, const RefString& pattern,
                              uint32_t options);
// The flat-tree instance.
FlatPositionRange FindTextInRange(const FlatPositionRange& range, const RefString& pattern,
                                  uint32_t options);

// Searches the rest of `walker`'s range: the match's length (0 for none) and, in `match_start`,
// its first character counted from the start of the walker's range.
int32_t FindPatternInWalker(CharacterWalker& walker, const RefString& pattern, uint32_t options,
                            int32_t* match_start);

// Whether `text` is well-formed UTF-16 (8-bit text always is; otherwise every surrogate is the
// high half of a pair whose low half follows).
bool IsWellFormedUtf16(const RefString& text);
// The code point at `index` of `units` (`count` long): a surrogate pair read from either half
// gives the combined code point, any other unit itself.
char32_t CodePointAtIndex(const char16_t* units, uint32_t index, uint32_t count);

class TextSearchBuffer {
 public:
  TextSearchBuffer() = default;
  TextSearchBuffer(const TextSearchBuffer&) = delete;
  TextSearchBuffer& operator=(const TextSearchBuffer&) = delete;
  ~TextSearchBuffer() { Destroy(); }

  // Takes the pattern (folded) and options, sizes the buffer and takes over the shared searcher.
  // False, with nothing taken, for a pattern longer than kMaximumSearchPatternLength or when the
  // searcher could not be opened.
  [[nodiscard]] bool Construct(const RefString& pattern, uint32_t options);
  // Takes as many of `units` as fit (folded); the count taken.
  uint32_t Append(const char16_t* units, uint32_t count);
  // Puts the end of `units` (text before the range) in front of the buffer as context.
  void AddPrefixContext(const char16_t* units, uint32_t count);
  // The length of the next acceptable match (0 for none); `offset` gets how far its start lies
  // before the end of the text appended so far.
  uint32_t Search(uint32_t* offset);
  // Whether the match of `length` units at `start` of the buffer starts (and, with kFindWholeWord,
  // ends) at a word boundary.
  bool StartsAtWord(uint32_t start, uint32_t length);
  // Gives the shared searcher back with its placeholder pattern and text.
  void Destroy();

  bool needs_more_context() const { return needs_more_context_; }
  bool at_break() const { return at_break_; }
  void set_at_break() { at_break_ = true; }
  uint32_t options() const { return options_; }
  uint32_t capacity() const { return capacity_; }
  uint32_t size() const { return size_; }
  uint32_t prefix_length() const { return prefix_length_; }
  uint32_t last_appended() const { return last_appended_; }

 private:
  uint32_t PreviousWordBoundary(uint32_t index);
  uint32_t NextWordBoundary(uint32_t index);
  // Keeps the last `keep` units at the front.
  void KeepTail(uint32_t keep);

  std::vector<char16_t> pattern_;
  uint32_t options_ = 0;
  std::vector<char16_t> buffer_;
  uint32_t capacity_ = 0;
  uint32_t size_ = 0;
  uint32_t overlap_ = 0;
  uint32_t prefix_length_ = 0;
  uint32_t last_appended_ = 0;
  bool at_break_ = true;
  bool needs_more_context_ = false;
  bool needs_recheck_ = false;
  std::vector<char16_t> normalized_pattern_;
  std::vector<char16_t> normalized_match_;
  UStringSearch* searcher_ = nullptr;
  uint32_t searcher_text_length_ = 0;
  UBreakIterator* words_ = nullptr;
};

}  // namespace engine

#endif  // ENGINE_EDITING_ITERATORS_PLAIN_TEXT_SEARCH_H_
