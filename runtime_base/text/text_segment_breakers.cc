/*
 * Cuts UTF-16 text into word and sentence segments with ICU and answers the editing code's
 * questions from those cuts. The acquire functions turn their arguments into a view, and SetText
 * copies it into a per-thread breaker whose ICU iterator reads that copy. The word operations
 * acquire the word breaker themselves, so calling one resets a word breaker the caller still holds
 * on that thread. Next and RuleStatus depend on the last move, so the order of calls matters. The
 * Complex_Context helpers use no breaker and read character properties directly.
 */
#include "runtime_base/text/text_segment_breakers.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/utf16.h>
#include <unicode/utypes.h>

#include <algorithm>

namespace runtime_base {

namespace {

const UChar* AsUChars(const char16_t* text) { return reinterpret_cast<const UChar*>(text); }

int32_t Answer(int32_t value) { return value == UBRK_DONE ? TextSegmentBreaker::kDone : value; }

std::u16string_view Slice(std::u16string_view text, int32_t start, int32_t length) {
  if (start < 0) {
    // A negative start uses up part of the length: start -2 with length 3 leaves one unit from 0.
    // A length of zero or less is not added to, which also rules out overflow.
    length = length > 0 ? std::max<int32_t>(0, length + start) : length;
    start = 0;
  }
  // Must come before substr, which throws for a start past the end.
  if (length <= 0 || static_cast<size_t>(start) >= text.size()) return {};
  return text.substr(static_cast<size_t>(start),
                     std::min(text.size() - start, static_cast<size_t>(length)));
}

TextSegmentBreaker* Acquire(TextSegmentBreaker::Kind kind, std::u16string_view text) {
  // Both objects are built on the thread's first acquire, but an ICU iterator opens only in
  // SetText, so a kind never asked for costs no iterator.
  thread_local TextSegmentBreaker words(TextSegmentBreaker::kWords);
  thread_local TextSegmentBreaker sentences(TextSegmentBreaker::kSentences);
  TextSegmentBreaker* breaker = kind == TextSegmentBreaker::kWords ? &words : &sentences;
  return breaker->SetText(text) ? breaker : nullptr;
}

std::u16string_view FromCharacters(const char16_t* characters, int32_t length) {
  // A negative length would turn into a huge size_t. Such input gives an empty text, not a null
  // breaker.
  if (length <= 0 || characters == nullptr) return {};
  return std::u16string_view(characters, static_cast<size_t>(length));
}

}  // namespace

TextSegmentBreaker::~TextSegmentBreaker() {
  if (iterator_ != nullptr) ubrk_close(iterator_);
}

bool TextSegmentBreaker::SetText(std::u16string_view text) {
  // The iterator reads text_ in place, so the copy comes first and text_ must stay unchanged until
  // the next SetText.
  text_.assign(text);
  UErrorCode status = U_ZERO_ERROR;
  // ICU refuses a null text pointer even for an empty text.
  const UChar* chars = AsUChars(text_.c_str());
  if (iterator_ == nullptr) {
    iterator_ = ubrk_open(kind_ == kWords ? UBRK_WORD : UBRK_SENTENCE, nullptr, chars,
                          length(), &status);
    // U_FAILURE ignores ICU's warnings, such as the one for falling back to default locale data.
    if (U_FAILURE(status)) {
      if (iterator_ != nullptr) ubrk_close(iterator_);
      // Null again, so that the next SetText tries to open afresh.
      iterator_ = nullptr;
      return false;
    }
    return true;
  }
  ubrk_setText(iterator_, chars, length(), &status);
  return U_SUCCESS(status);
}

int32_t TextSegmentBreaker::Clamp(int32_t offset) const {
  // length() itself is allowed, because the end of the text is a boundary too.
  return std::clamp(offset, 0, length());
}

int32_t TextSegmentBreaker::First() { return Answer(ubrk_first(iterator_)); }
int32_t TextSegmentBreaker::Next() { return Answer(ubrk_next(iterator_)); }
int32_t TextSegmentBreaker::Following(int32_t offset) {
  return Answer(ubrk_following(iterator_, Clamp(offset)));
}
int32_t TextSegmentBreaker::Preceding(int32_t offset) {
  return Answer(ubrk_preceding(iterator_, Clamp(offset)));
}
bool TextSegmentBreaker::IsBoundary(int32_t offset) {
  return ubrk_isBoundary(iterator_, Clamp(offset)) != 0;
}

int32_t TextSegmentBreaker::RuleStatus() { return ubrk_getRuleStatus(iterator_); }

TextSegmentBreaker* AcquireWordBreaker(const char16_t* characters, int32_t length) {
  return Acquire(TextSegmentBreaker::kWords, FromCharacters(characters, length));
}

// The breaker sees only the slice, so callers must add the slice's start to its answers to get
// offsets in `text`.
TextSegmentBreaker* AcquireWordBreakerForText(std::u16string_view text, int32_t start,
                                              int32_t length) {
  return Acquire(TextSegmentBreaker::kWords, Slice(text, start, length));
}

TextSegmentBreaker* AcquireSentenceBreaker(const char16_t* characters, int32_t length) {
  return Acquire(TextSegmentBreaker::kSentences, FromCharacters(characters, length));
}

// In "one, two  three" the boundaries are 0, 3, 4, 5, 8, 10 and 15. Index 9 is no boundary, so the
// span runs from the one before it, 8, to the one after it, 10.
WordSpan WordSpanAround(const char16_t* characters, int32_t length, int32_t index) {
  TextSegmentBreaker* words = AcquireWordBreaker(characters, length);
  int32_t size = words == nullptr ? 0 : words->length();
  if (words == nullptr || index >= size) return {size, size};
  index = std::max(index, 0);
  int32_t end = words->Following(index);
  if (end == TextSegmentBreaker::kDone) end = size;
  // Not Preceding(index + 1): inside a surrogate pair the breaker first moves back to the pair's
  // start and would skip the boundary there.
  int32_t start = words->IsBoundary(index) ? index : words->Preceding(index);
  if (start == TextSegmentBreaker::kDone) start = 0;
  return {start, end};
}

int32_t WordEndAfter(const char16_t* characters, int32_t length, int32_t offset) {
  TextSegmentBreaker* words = AcquireWordBreaker(characters, length);
  if (words == nullptr) return std::max(length, 0);
  int32_t end = words->Following(offset);
  return end == TextSegmentBreaker::kDone ? words->length() : end;
}

// Word starts in "one, two  three" are 0, 5 and 10. Forward from 5 gives 10, since the start must
// lie strictly after the offset; backward from 7 remembers 0, then 5, and stops at 10.
int32_t AdjacentWordStart(const char16_t* characters, int32_t length, int32_t offset,
                          bool forward) {
  TextSegmentBreaker* words = AcquireWordBreaker(characters, length);
  if (words == nullptr) return forward ? std::max(length, 0) : 0;
  int32_t size = words->length();
  // Walk the segments in order: a segment [start, end) is a word when the breaker's status at its
  // end says so.
  int32_t found = forward ? size : 0;
  int32_t start = words->First();
  for (int32_t end = words->Next(); end != TextSegmentBreaker::kDone; end = words->Next()) {
    // The status belongs to the boundary last moved to, here `end`, so it is read before the loop
    // calls Next again.
    if (IsWordBreakStatus(words->RuleStatus())) {
      if (forward && start > offset) return start;
      if (!forward && start < offset) found = start;
      // Starts only grow, so no later word can begin before the offset.
      if (!forward && start >= offset) break;
    }
    start = end;
  }
  return found;
}

bool IsWordContextCharacter(char32_t c) {
  return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK) ==
         U_LB_COMPLEX_CONTEXT;
}

// `i` advances only after a whole character has passed the test, so the count never ends inside a
// surrogate pair. An unpaired surrogate has another line-break class and ends the run.
int32_t WordContextLeadLength(const char16_t* characters, int32_t length) {
  if (characters == nullptr || length <= 0) return 0;
  int32_t i = 0;
  while (i < length) {
    int32_t next = i;
    UChar32 c;
    U16_NEXT(characters, next, length, c);
    if (!IsWordContextCharacter(static_cast<char32_t>(c))) break;
    i = next;
  }
  return i;
}

int32_t WordContextTailStart(const char16_t* characters, int32_t length) {
  if (characters == nullptr || length <= 0) return 0;
  int32_t i = length;
  while (i > 0) {
    int32_t previous = i;
    UChar32 c;
    // Steps back over one character, both halves of a pair at once, and the 0 keeps it from
    // reading before the text.
    U16_PREV(characters, 0, previous, c);
    if (!IsWordContextCharacter(static_cast<char32_t>(c))) break;
    i = previous;
  }
  return i;
}

std::u16string TextSubstring(std::u16string_view text, int32_t start, int32_t length) {
  return std::u16string(Slice(text, start, length));
}

}  // namespace runtime_base
