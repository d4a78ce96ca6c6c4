#include "runtime_base/text/text_segment_breakers.h"

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include <algorithm>

namespace runtime_base {

namespace {

const UChar* AsUChars(const char16_t* text) { return reinterpret_cast<const UChar*>(text); }

int32_t Answer(int32_t value) { return value == UBRK_DONE ? TextSegmentBreaker::kDone : value; }

std::u16string_view Slice(std::u16string_view text, int32_t start, int32_t length) {
  if (start < 0) {
    length = length > 0 ? std::max<int32_t>(0, length + start) : length;
    start = 0;
  }
  if (length <= 0 || static_cast<size_t>(start) >= text.size()) return {};
  return text.substr(static_cast<size_t>(start),
                     std::min(text.size() - start, static_cast<size_t>(length)));
}

TextSegmentBreaker* Acquire(TextSegmentBreaker::Kind kind, std::u16string_view text) {
  thread_local TextSegmentBreaker words(TextSegmentBreaker::kWords);
  thread_local TextSegmentBreaker sentences(TextSegmentBreaker::kSentences);
  TextSegmentBreaker* breaker = kind == TextSegmentBreaker::kWords ? &words : &sentences;
  return breaker->SetText(text) ? breaker : nullptr;
}

std::u16string_view FromCharacters(const char16_t* characters, int32_t length) {
  if (length <= 0 || characters == nullptr) return {};
  return std::u16string_view(characters, static_cast<size_t>(length));
}

}  // namespace

TextSegmentBreaker::~TextSegmentBreaker() {
  if (iterator_ != nullptr) ubrk_close(iterator_);
}

bool TextSegmentBreaker::SetText(std::u16string_view text) {
  text_.assign(text);
  UErrorCode status = U_ZERO_ERROR;
  // ICU refuses a null text pointer even for an empty text.
  const UChar* chars = AsUChars(text_.c_str());
  if (iterator_ == nullptr) {
    iterator_ = ubrk_open(kind_ == kWords ? UBRK_WORD : UBRK_SENTENCE, nullptr, chars,
                          length(), &status);
    if (U_FAILURE(status)) {
      if (iterator_ != nullptr) ubrk_close(iterator_);
      iterator_ = nullptr;
      return false;
    }
    return true;
  }
  ubrk_setText(iterator_, chars, length(), &status);
  return U_SUCCESS(status);
}

int32_t TextSegmentBreaker::Clamp(int32_t offset) const {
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

TextSegmentBreaker* AcquireWordBreakerForText(std::u16string_view text, int32_t start,
                                              int32_t length) {
  return Acquire(TextSegmentBreaker::kWords, Slice(text, start, length));
}

TextSegmentBreaker* AcquireSentenceBreaker(const char16_t* characters, int32_t length) {
  return Acquire(TextSegmentBreaker::kSentences, FromCharacters(characters, length));
}

std::u16string TextSubstring(std::u16string_view text, int32_t start, int32_t length) {
  return std::u16string(Slice(text, start, length));
}

}  // namespace runtime_base
