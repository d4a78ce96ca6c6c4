// MarkupInputString: the text the markup tokenizer reads, one character at a time: a run of
// segments (each a counted RefStringRecord, 8-bit or 16-bit) read front to back, with the input
// stream preprocessing of the HTML Standard (a CR LF pair and a lone CR both read as one LF) and
// the line and column of the current character.
//
//   runtime_base::MarkupInputString input;
//   input.Init(record);                      // adds a reference to the record
//   while (!input.IsEmpty()) { char16_t c = input.CurrentChar(); input.Advance(); }
//   input.Append(more);                      // more text at the end
//   input.Close();                           // nothing more will come: the end of the input
//
// Text written at the insertion point goes in front of what remains (Prepend). A CR that ends
// the available text reads as LF at once; an LF that then begins the next segment is skipped.
// Lines and columns count from 0 and are not counted inside segments marked with
// SetExcludeLineNumbers. A reader and its segments belong to one thread.

#ifndef RUNTIME_BASE_MARKUP_MARKUP_INPUT_STRING_H_
#define RUNTIME_BASE_MARKUP_MARKUP_INPUT_STRING_H_

#include <stdint.h>

#include <deque>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "runtime_base/strings/ref_string_record.h"

namespace runtime_base {

// The kinds of the advance routine in use.
inline constexpr int32_t kAdvance16Bit = 0;
inline constexpr int32_t kAdvanceEmpty = 1;
inline constexpr int32_t kAdvance8Bit = 2;
inline constexpr int32_t kAdvance8BitWithLines = 3;

class MarkupInputString {
 public:
  MarkupInputString();
  ~MarkupInputString();
  MarkupInputString(const MarkupInputString& other);
  MarkupInputString& operator=(const MarkupInputString& other);

  // The reader over `text` alone (null: empty), replacing what it held; line tracking on.
  void Init(RefStringRecord* text);
  // Chooses the advance routine for what is current now.
  void SelectAdvance();

  // `other`'s remaining text after this one's.
  void Append(const MarkupInputString& other);
  // `other`'s remaining text in front of this one's remaining text.
  void Prepend(const MarkupInputString& other);
  void Close() { closed_ = true; }
  bool IsClosed() const { return closed_; }
  // Lines in this reader's segments are not counted.
  void SetExcludeLineNumbers();

  // No character is available now (more may come unless closed).
  bool IsEmpty() const { return length_ == 0; }
  // The end of the input: closed and nothing left.
  bool AtEnd() const { return closed_ && length_ == 0; }
  // The number of characters available.
  uint64_t Length() const;
  // The current character (after preprocessing); requires !IsEmpty().
  char16_t CurrentChar() const { return current_; }
  void Advance() {
    // Optimization: inside a segment, away from its last characters and from the LF of a CR LF
    // pair, a step is done here; the selected routine takes the other cases.
    if (length_ > 2 && !skip_next_lf_) {
      CountCharacter();
      --length_;
      TakeCharacter(is_8bit_ ? *++chars8_ : *++chars16_);
      return;
    }
    (this->*advance_)();
  }
  // The raw character `offset` places after the current one (0: the current one, unprocessed),
  // or false when it has not arrived yet.
  bool PeekAt(uint32_t offset, char16_t* c) const;

  // Optimization: consumes at once the characters from the current one on that `stop` refuses,
  // within the current segment and short of its last character, and hands them to
  // `take(units, count)` (units are uint8_t or char16_t, as the segment stores them); returns
  // the count. The run also ends before a CR and never starts on a character that was
  // preprocessed (a CR read as LF), so the characters handed over need no preprocessing; lines
  // and columns advance past them as Advance would. Callers go on with CurrentChar and Advance
  // for whatever ended the run.
  template <typename Stop, typename Take>
  uint32_t ConsumeRun(Stop stop, Take take) {
    if (skip_next_lf_ || length_ < 2) return 0;
    return is_8bit_ ? ConsumeRunIn(chars8_, stop, take) : ConsumeRunIn(chars16_, stop, take);
  }
  // The same for a run that stops at any of the ASCII units `kStops`; 8-bit segments are
  // searched sixteen units at a time.
  template <char... kStops, typename Take>
  uint32_t ConsumeRunUntil(Take take) {
    if (skip_next_lf_ || length_ < 2) return 0;
    auto stop = [](char16_t d) { return ((d == static_cast<char16_t>(kStops)) || ...); };
    return is_8bit_ ? ConsumeRunIn<uint8_t, decltype(stop), Take, kStops...>(chars8_, stop, take)
                    : ConsumeRunIn(chars16_, stop, take);
  }

  int32_t fast_path_kind() const { return fast_path_kind_; }
  uint32_t CurrentLine() const { return line_; }
  uint32_t CurrentColumn() const { return column_; }

 private:
  struct Segment {
    RefStringRecord* record;
    uint32_t offset;
    bool exclude_lines;
  };

  template <typename Unit, typename Stop, typename Take, char... kStops>
  uint32_t ConsumeRunIn(const Unit*& cursor, Stop stop, Take take) {
    const Unit* start = cursor;
    const Unit* limit = cursor + (length_ - 1);
    const Unit* last_newline = nullptr;
    uint32_t newlines = 0;
    const Unit* at = start;
    bool ended = false;
#if defined(__SSE2__)
    if constexpr (sizeof(Unit) == 1 && sizeof...(kStops) != 0) {
      // Optimization: sixteen units compared at once with CR and every stop; the LFs before
      // the first of them are counted from their bit mask.
      const __m128i cr = _mm_set1_epi8('\r');
      const __m128i lf = _mm_set1_epi8('\n');
      while (limit - at >= 16) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hits = _mm_cmpeq_epi8(units, cr);
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(units, _mm_set1_epi8(kStops)))), ...);
        uint32_t ends = static_cast<uint32_t>(_mm_movemask_epi8(hits));
        uint32_t lines = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(units, lf)));
        uint32_t step = 16;
        if (ends != 0) {
          step = static_cast<uint32_t>(__builtin_ctz(ends));
          lines &= (1u << step) - 1;
          ended = true;
        }
        if (lines != 0) {
          newlines += static_cast<uint32_t>(__builtin_popcount(lines));
          last_newline = at + (31 - __builtin_clz(lines));
        }
        at += step;
        if (ended) break;
      }
    }
#endif
    for (; !ended && at != limit; ++at) {
      Unit unit = *at;
      if (unit == '\r' || stop(static_cast<char16_t>(unit))) break;
      if (unit == '\n') {
        ++newlines;
        last_newline = at;
      }
    }
    uint32_t count = static_cast<uint32_t>(at - start);
    if (count == 0) return 0;
    take(start, count);
    if (line_tracking_ && !exclude_lines_) {
      if (newlines != 0) {
        line_ += newlines;
        column_ = static_cast<uint32_t>(at - last_newline - 1);
      } else {
        column_ += count;
      }
    }
    cursor = at;
    length_ -= count;
    TakeCharacter(*at);
    if (length_ < 2) SelectAdvance();
    return count;
  }

  void AdvanceEmpty() {}
  void Advance8();
  void Advance16();
  // One step within the current segment, whose cursor is `cursor`.
  template <typename Unit>
  void AdvanceWithin(const Unit*& cursor);
  // Moves past the last character of the current segment to the next one.
  void AdvanceToNextSegment();
  // Makes the front of the segment list current.
  void LoadFront();
  // Sets current_ from the raw character at the cursor, with the CR and LF rules.
  void TakeCharacter(char16_t raw) {
    skip_next_lf_ = raw == '\r';
    current_ = skip_next_lf_ ? char16_t{'\n'} : raw;
  }
  // Moves the line and column past the current character.
  void CountCharacter() {
    if (!line_tracking_ || exclude_lines_) return;
    if (current_ == '\n') {
      ++line_;
      column_ = 0;
    } else {
      ++column_;
    }
  }
  void ReleaseAll();
  static void Retain(RefStringRecord* record) { ++record->count; }
  static void Release(RefStringRecord* record);

  // The current segment: its record, the cursor and the number of characters left (the current
  // one included).
  RefStringRecord* record_ = nullptr;
  const uint8_t* chars8_ = nullptr;
  const char16_t* chars16_ = nullptr;
  uint32_t length_ = 0;
  bool is_8bit_ = true;
  bool exclude_lines_ = false;
  char16_t current_ = 0;
  // The previous character was a CR, so an LF that follows is skipped.
  bool skip_next_lf_ = false;
  bool closed_ = false;
  bool line_tracking_ = true;
  int32_t fast_path_kind_ = kAdvanceEmpty;
  uint32_t line_ = 0;
  uint32_t column_ = 0;
  void (MarkupInputString::*advance_)() = &MarkupInputString::AdvanceEmpty;
  // The segments after the current one.
  std::deque<Segment> pending_;
};

}  // namespace runtime_base

#endif  // RUNTIME_BASE_MARKUP_MARKUP_INPUT_STRING_H_
