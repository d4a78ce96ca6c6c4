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
  void Advance() { (this->*advance_)(); }
  // The raw character `offset` places after the current one (0: the current one, unprocessed),
  // or false when it has not arrived yet.
  bool PeekAt(uint32_t offset, char16_t* c) const;

  int32_t fast_path_kind() const { return fast_path_kind_; }
  uint32_t CurrentLine() const { return line_; }
  uint32_t CurrentColumn() const { return column_; }

 private:
  struct Segment {
    RefStringRecord* record;
    uint32_t offset;
    bool exclude_lines;
  };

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
  void TakeCharacter(char16_t raw);
  void CountCharacter();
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
