/*
 * Steps through a queue of reference-counted text segments, keeping the front one unpacked into a
 * cursor and a count of characters left. Whoever uses up or replaces that segment goes through
 * LoadFront, which takes over the next segment's reference, and then SelectAdvance, since the
 * chosen routine depends on width and remaining length. A CR sets a flag that outlives its
 * segment, so an LF arriving later is still recognised as half of the pair.
 */
#include "runtime_base/markup/markup_input_string.h"

#include "base/check/check.h"
#include "runtime_base/strings/string_storage.h"

namespace runtime_base {

MarkupInputString::MarkupInputString() = default;

MarkupInputString::~MarkupInputString() { ReleaseAll(); }

MarkupInputString::MarkupInputString(const MarkupInputString& other) { *this = other; }

MarkupInputString& MarkupInputString::operator=(const MarkupInputString& other) {
  if (this == &other) return *this;
  ReleaseAll();
  record_ = other.record_;
  // The cursors copied below point into the same record, so both readers need a reference of their
  // own.
  if (record_ != nullptr) Retain(record_);
  chars8_ = other.chars8_;
  chars16_ = other.chars16_;
  length_ = other.length_;
  is_8bit_ = other.is_8bit_;
  exclude_lines_ = other.exclude_lines_;
  current_ = other.current_;
  skip_next_lf_ = other.skip_next_lf_;
  closed_ = other.closed_;
  line_tracking_ = other.line_tracking_;
  line_ = other.line_;
  column_ = other.column_;
  pending_ = other.pending_;
  // Copying the deque copied bare pointers; each segment needs its own count, as ReleaseAll will
  // drop one for each.
  for (const Segment& segment : pending_) Retain(segment.record);
  SelectAdvance();
  return *this;
}

void MarkupInputString::Release(RefStringRecord* record) {
  // The test sees the count before the decrement, so 1 means this was the last reference.
  if (record->count-- == 1) FreeStringRecord(record);
}

void MarkupInputString::ReleaseAll() {
  if (record_ != nullptr) Release(record_);
  record_ = nullptr;
  for (const Segment& segment : pending_) Release(segment.record);
  pending_.clear();
  length_ = 0;
}

void MarkupInputString::Init(RefStringRecord* text) {
  ReleaseAll();
  line_tracking_ = true;
  closed_ = false;
  skip_next_lf_ = false;
  line_ = column_ = 0;
  current_ = 0;
  exclude_lines_ = false;
  if (text != nullptr && text->length != 0) {
    Retain(text);
    pending_.push_back(Segment{text, 0, false});
    LoadFront();
  }
  SelectAdvance();
}

void MarkupInputString::SelectAdvance() {
  if (length_ < 2) {
    // At a segment's end every step takes the slow road; an empty reader does nothing.
    advance_ = length_ == 0 ? &MarkupInputString::AdvanceEmpty : &MarkupInputString::Advance16;
    fast_path_kind_ = length_ == 0 ? kAdvanceEmpty : (is_8bit_ ? kAdvance8BitWithLines : 0);
    if (length_ == 1 && is_8bit_) advance_ = &MarkupInputString::Advance8;
    if (length_ == 1 && !line_tracking_ && is_8bit_) fast_path_kind_ = kAdvance8Bit;
    return;
  }
  if (is_8bit_) {
    advance_ = &MarkupInputString::Advance8;
    fast_path_kind_ = line_tracking_ ? kAdvance8BitWithLines : kAdvance8Bit;
  } else {
    advance_ = &MarkupInputString::Advance16;
    fast_path_kind_ = kAdvance16Bit;
  }
}

void MarkupInputString::SetExcludeLineNumbers() {
  // Segments appended later keep their own flag, so line counting resumes when one of them becomes
  // current.
  exclude_lines_ = true;
  for (Segment& segment : pending_) segment.exclude_lines = true;
}

// Counts raw characters, the current one included: both halves of an unread CR LF pair count.
uint64_t MarkupInputString::Length() const {
  uint64_t total = length_;
  for (const Segment& segment : pending_) total += segment.record->length - segment.offset;
  return total;
}

void MarkupInputString::Append(const MarkupInputString& other) {
  if (other.length_ != 0) {
    // Only the unread part is taken: with 4 of 10 characters left the offset is 6, the current
    // character's own index.
    Retain(other.record_);
    pending_.push_back(
        Segment{other.record_, other.record_->length - other.length_, other.exclude_lines_});
  }
  for (const Segment& segment : other.pending_) {
    Retain(segment.record);
    pending_.push_back(segment);
  }
  // A reader that had run dry picks up the new text at once. The CR flag is left as it was, so
  // "a\r" followed by "\nb" gives one line break.
  if (length_ == 0 && !pending_.empty()) {
    LoadFront();
    SelectAdvance();
  }
}

void MarkupInputString::Prepend(const MarkupInputString& other) {
  if (other.Length() == 0) return;
  // What remains of the current segment goes back to the list, behind the new text.
  if (length_ != 0) {
    // The reference moves into the list with the segment; clearing record_ keeps LoadFront from
    // releasing it. The current character has not been counted yet, as counting happens on leaving
    // it.
    pending_.push_front(Segment{record_, record_->length - length_, exclude_lines_});
    record_ = nullptr;
    length_ = 0;
  }
  // Walked backwards because each push_front lands before the last, which restores the original
  // order.
  for (auto it = other.pending_.rbegin(); it != other.pending_.rend(); ++it) {
    Retain(it->record);
    pending_.push_front(*it);
  }
  if (other.length_ != 0) {
    Retain(other.record_);
    pending_.push_front(
        Segment{other.record_, other.record_->length - other.length_, other.exclude_lines_});
  }
  // A current CR that was put back sets the flag again when reread; left set, it would swallow an
  // LF that begins the new text.
  skip_next_lf_ = false;
  LoadFront();
  SelectAdvance();
}

bool MarkupInputString::PeekAt(uint32_t offset, char16_t* c) const {
  if (offset < length_) {
    *c = is_8bit_ ? chars8_[offset] : chars16_[offset];
    return true;
  }
  // With 3 characters left, offset 4 gives skip 1: the second character of the next segment.
  uint64_t skip = offset - length_;
  for (const Segment& segment : pending_) {
    uint32_t available = segment.record->length - segment.offset;
    if (skip < available) {
      uint32_t index = segment.offset + static_cast<uint32_t>(skip);
      *c = segment.record->Is8Bit() ? segment.record->Characters8()[index]
                                    : segment.record->Characters16()[index];
      return true;
    }
    skip -= available;
  }
  return false;
}

// Callers must run SelectAdvance afterwards, since width and length may both have changed.
void MarkupInputString::LoadFront() {
  // Drops the current segment (if any) and makes the next non-empty one current.
  if (record_ != nullptr) Release(record_);
  record_ = nullptr;
  length_ = 0;
  while (!pending_.empty()) {
    Segment segment = pending_.front();
    pending_.pop_front();
    if (segment.offset >= segment.record->length) {
      Release(segment.record);
      continue;
    }
    record_ = segment.record;
    length_ = record_->length - segment.offset;
    is_8bit_ = record_->Is8Bit();
    exclude_lines_ = segment.exclude_lines;
    chars8_ = is_8bit_ ? record_->Characters8() + segment.offset : nullptr;
    chars16_ = is_8bit_ ? nullptr : record_->Characters16() + segment.offset;
    break;
  }
  // The CR and LF rules for the first character (an LF after a CR is skipped).
  while (length_ != 0) {
    char16_t raw = is_8bit_ ? *chars8_ : *chars16_;
    if (raw == '\n' && skip_next_lf_) {
      skip_next_lf_ = false;
      // The skipped LF adds no line, as its CR was already counted as one. If it was the whole
      // segment, loading starts over with the flag cleared.
      if (--length_ == 0) {
        LoadFront();
        return;
      }
      if (is_8bit_) {
        ++chars8_;
      } else {
        ++chars16_;
      }
      continue;
    }
    TakeCharacter(raw);
    break;
  }
}

void MarkupInputString::AdvanceToNextSegment() {
  LoadFront();
  SelectAdvance();
}

template <typename Unit>
void MarkupInputString::AdvanceWithin(const Unit*& cursor) {
  KILN_DCHECK(length_ != 0, "advance past the available input");
  // Must come before the cursor moves, because it reads current_, the character being left.
  CountCharacter();
  if (length_ > 1) {
    --length_;
    char16_t raw = *++cursor;
    if (raw == '\n' && skip_next_lf_) {
      // Skipping the LF of a CR LF pair may end the segment.
      skip_next_lf_ = false;
      // In a segment ending "\r\n", length_ is 2 at the CR and 1 at the LF, so nothing follows the
      // LF here.
      if (length_ == 1) {
        AdvanceToNextSegment();
        return;
      }
      --length_;
      raw = *++cursor;
    }
    TakeCharacter(raw);
    if (length_ < 2) SelectAdvance();
    return;
  }
  AdvanceToNextSegment();
}

void MarkupInputString::Advance8() { AdvanceWithin(chars8_); }

void MarkupInputString::Advance16() {
  if (is_8bit_) {
    AdvanceWithin(chars8_);
  } else {
    AdvanceWithin(chars16_);
  }
}

}  // namespace runtime_base
