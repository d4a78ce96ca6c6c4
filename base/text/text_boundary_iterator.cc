/*
 * Walks a text with an ICU break iterator and keeps the last two boundaries, which delimit the
 * current piece. Initialize opens the iterator for the mode, Advance shifts the current boundary
 * to the previous one and asks ICU for the next, and CurrentText copies what lies between. The
 * word queries read the rule status ICU holds for the boundary it stands on, so they depend on the
 * last move of the ICU iterator.
 */
#include "base/text/text_boundary_iterator.h"

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <utility>

namespace base {

namespace {

const UChar* AsUChars(const char16_t* text) { return reinterpret_cast<const UChar*>(text); }

// ICU gives hard line breaks a rule status of 100 or more (and reserves negative ones).
bool IsHardLineBreakStatus(int32_t status) { return status < 0 || status >= 100; }

}  // namespace

TextBoundaryIterator::TextBoundaryIterator(const char16_t* text, size_t length, int32_t mode,
                                           std::u16string rules)
    : text_(text), length_(length), rules_(std::move(rules)), mode_(mode) {}

TextBoundaryIterator::~TextBoundaryIterator() {
  if (iterator_ != nullptr) ubrk_close(iterator_);
}

bool TextBoundaryIterator::Initialize() {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = static_cast<int32_t>(length_);
  switch (mode_) {
    case kTextBoundaryWords:
      iterator_ = ubrk_open(UBRK_WORD, nullptr, AsUChars(text_), length, &status);
      break;
    case kTextBoundaryLineBreaks:
    case kTextBoundaryHardLineBreaks:
      iterator_ = ubrk_open(UBRK_LINE, nullptr, AsUChars(text_), length, &status);
      break;
    case kTextBoundaryCharacters:
      iterator_ = ubrk_open(UBRK_CHARACTER, nullptr, AsUChars(text_), length, &status);
      break;
    case kTextBoundaryRules: {
      UParseError parse_error;
      iterator_ = ubrk_openRules(AsUChars(rules_.data()), static_cast<int32_t>(rules_.size()),
                                 AsUChars(text_), length, &parse_error, &status);
      break;
    }
    default:
      return false;
  }
  // Clearing the pointer keeps the other methods and the destructor from using a failed iterator;
  // they all test it for null.
  if (U_FAILURE(status) || iterator_ == nullptr) {
    if (iterator_ != nullptr) ubrk_close(iterator_);
    iterator_ = nullptr;
    return false;
  }
  // The first boundary is 0, where current_ starts, so the first Advance gives the piece that
  // begins at 0.
  ubrk_first(iterator_);
  return true;
}

bool TextBoundaryIterator::Advance() {
  // This happens before any early return. After the end, current_ is -1, and a further Advance
  // makes previous_ -1 too.
  previous_ = current_;
  if (iterator_ == nullptr) return false;
  switch (mode_) {
    case kTextBoundaryWords:
    case kTextBoundaryLineBreaks:
    case kTextBoundaryCharacters:
    case kTextBoundaryRules: {
      const int32_t next = ubrk_next(iterator_);
      if (next == UBRK_DONE) {
        current_ = -1;
        return false;
      }
      current_ = next;
      return true;
    }
    case kTextBoundaryHardLineBreaks:
      // In "one two\nthree four" the first call passes 4 and stops at 8, after the newline. The
      // second passes 14 and reaches 18, the end, which is no hard break, so the check after the
      // loop reports that step. The third finds nothing new and answers false.
      while (true) {
        const int32_t next = ubrk_next(iterator_);
        if (next == UBRK_DONE) break;
        current_ = next;
        if (IsHardLineBreakStatus(ubrk_getRuleStatus(iterator_))) return true;
      }
      // The end of the text: one last step over the soft breaks passed, if any.
      if (current_ != previous_) return true;
      current_ = -1;
      return false;
    default:
      return false;
  }
}

bool TextBoundaryIterator::SetText(const char16_t* text, size_t length) {
  // Before Initialize there is nothing to hand to ICU; the stored text is used when the iterator
  // is opened. When ICU refuses a text, the fields below keep their old values.
  if (iterator_ != nullptr) {
    UErrorCode status = U_ZERO_ERROR;
    ubrk_setText(iterator_, AsUChars(text), static_cast<int32_t>(length), &status);
    if (U_FAILURE(status)) return false;
  }
  text_ = text;
  length_ = length;
  current_ = 0;
  previous_ = -1;
  return true;
}

bool TextBoundaryIterator::IsWord() const {
  if (iterator_ == nullptr || (mode_ != kTextBoundaryWords && mode_ != kTextBoundaryRules)) {
    return false;
  }
  // In rules mode the status is the number in braces after the caller's rule, such as {200}; a
  // rule without one gives 0 and is no word.
  return ubrk_getRuleStatus(iterator_) != UBRK_WORD_NONE;
}

bool TextBoundaryIterator::IsEndOfWord(size_t position) const {
  if (iterator_ == nullptr || (mode_ != kTextBoundaryWords && mode_ != kTextBoundaryRules)) {
    return false;
  }
  // A successful check leaves ICU standing on `position`, so the status read next describes the
  // piece that ends there. In "Hello, world", 5 ends "Hello", while 6 ends the comma.
  if (!ubrk_isBoundary(iterator_, static_cast<int32_t>(position))) return false;
  return ubrk_getRuleStatus(iterator_) != UBRK_WORD_NONE;
}

bool TextBoundaryIterator::IsStartOfWord(size_t position) const {
  if (iterator_ == nullptr || (mode_ != kTextBoundaryWords && mode_ != kTextBoundaryRules)) {
    return false;
  }
  if (!ubrk_isBoundary(iterator_, static_cast<int32_t>(position))) return false;
  // A status describes the piece before a boundary, so the piece that starts at `position` is
  // judged from its far end: for 7 in "Hello, world" ICU steps to 12. previous_ and current_ do
  // not follow this move.
  ubrk_next(iterator_);
  return ubrk_getRuleStatus(iterator_) != UBRK_WORD_NONE;
}

bool TextBoundaryIterator::IsCharacterBoundary(size_t position) const {
  if (iterator_ == nullptr || mode_ != kTextBoundaryCharacters) return false;
  return ubrk_isBoundary(iterator_, static_cast<int32_t>(position));
}

std::u16string TextBoundaryIterator::CurrentText() const {
  // Note: before the first step the previous boundary is -1, and after the end the current one
  // is; neither names a piece of the text.
  if (previous_ < 0 || current_ < previous_) return std::u16string();
  const int64_t length = static_cast<int64_t>(length_);
  // Both ends are clamped to the text length, so the copy cannot run past the text.
  const int64_t start = std::min(length, previous_);
  const int64_t count = std::min(length - start, current_ - previous_);
  return std::u16string(text_ + start, static_cast<size_t>(count));
}

}  // namespace base
