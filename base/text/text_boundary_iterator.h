// TextBoundaryIterator: walks a UTF-16 text from boundary to boundary (words, line-break
// opportunities, hard line breaks, characters, or caller-given rules) over ICU's break iterators.
//
//   base::TextBoundaryIterator words(text.data(), text.size(), base::kTextBoundaryWords);
//   if (!words.Initialize()) return;
//   while (words.Advance()) {
//     if (words.IsWord()) CheckSpelling(words.CurrentText());
//   }
//
// The text is not copied: it must outlive the iterator (or the next SetText). Before the first
// Advance, and once Advance has answered false, CurrentText is empty. An iterator belongs to one
// thread.

#ifndef BASE_TEXT_TEXT_BOUNDARY_ITERATOR_H_
#define BASE_TEXT_TEXT_BOUNDARY_ITERATOR_H_

#include <stddef.h>
#include <stdint.h>

#include <string>

struct UBreakIterator;

namespace base {

enum TextBoundaryMode : int32_t {
  kTextBoundaryWords = 0,
  kTextBoundaryLineBreaks = 1,  // every line-break opportunity
  kTextBoundaryHardLineBreaks = 2,
  kTextBoundaryCharacters = 3,
  kTextBoundaryRules = 4,  // the rules text given at construction
};

class TextBoundaryIterator {
 public:
  // `rules` is used in kTextBoundaryRules mode only.
  TextBoundaryIterator(const char16_t* text, size_t length, int32_t mode,
                       std::u16string rules = std::u16string());
  TextBoundaryIterator(const TextBoundaryIterator&) = delete;
  TextBoundaryIterator& operator=(const TextBoundaryIterator&) = delete;
  ~TextBoundaryIterator();

  // Opens the ICU iterator (ICU's default locale) at its first boundary. False for a mode
  // outside 0..4 (nothing is opened) or when ICU refuses (bad rules, for one).
  bool Initialize();

  // Moves to the next boundary; false at the end of the text. In hard-line-break mode the soft
  // opportunities are passed over, and a text that ends after soft breaks only gives one last
  // step to its end.
  bool Advance();

  // Starts over on a new text (which must outlive the iterator): the next Advance gives its
  // first piece. False when ICU refuses the text.
  bool SetText(const char16_t* text, size_t length);

  // Word and rules modes: the boundary just reached ends a word (ICU's rule status is not 0).
  // Always false in the other modes.
  bool IsWord() const;
  // Word and rules modes: `position` is a boundary that ends (or starts) a word. These move the
  // ICU iterator to `position` (and one boundary beyond, for the start).
  bool IsEndOfWord(size_t position) const;
  bool IsStartOfWord(size_t position) const;
  // Characters mode: `position` is a boundary between characters.
  bool IsCharacterBoundary(size_t position) const;

  // The text between the previous and the current boundary; empty before the first Advance and
  // after the end.
  std::u16string CurrentText() const;

  int64_t previous() const { return previous_; }
  int64_t current() const { return current_; }

 private:
  UBreakIterator* iterator_ = nullptr;
  const char16_t* text_;
  size_t length_;
  std::u16string rules_;
  int32_t mode_;
  int64_t previous_ = -1;
  int64_t current_ = 0;
};

}  // namespace base

#endif  // BASE_TEXT_TEXT_BOUNDARY_ITERATOR_H_
