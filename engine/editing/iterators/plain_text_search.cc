/*
 * Searches the text of a range with ICU's collation search, through a buffer of limited size that
 * slides over the runs a walker delivers. Pattern and text are folded alike, and candidates then
 * pass a kana check and a word start check where these apply. Text is appended until the buffer is
 * full or the walker reports a break, and only then searched; a match too near the end waits for
 * more text. The ICU searcher is shared, so a TextSearchBuffer sets it up in Construct and resets
 * it in Destroy. FindTextInRange walks twice: once to learn the match's offset and length, and
 * again to turn them into positions.
 */
#include "engine/editing/iterators/plain_text_search.h"

#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/unorm2.h>
#include <unicode/uscript.h>
#include <unicode/usearch.h>

#include <algorithm>
#include <cstring>

#include "engine/dom/names/shared_text_searcher.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/backward_text_walker.h"
#include "engine/editing/iterators/character_walker.h"
#include "engine/editing/iterators/range_text_walker.h"

namespace engine {
namespace {

// What the shared searcher holds between searches (it refuses empty texts).
constexpr char16_t kPlaceholder[] = {u'\u0001'};

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Folds the characters a search treats as one: curly quotes as straight ones, a no-break space
// as a space.
char16_t FoldCharacter(char16_t unit) {
  // Each case replaces one unit with one unit, so offsets and lengths found in folded text also
  // hold for the walker's text.
  switch (unit) {
    case 0x00A0:
      return u' ';
    case 0x2018:
    case 0x2019:
    case 0x201B:
    case 0x2032:
      return u'\'';
    case 0x201C:
    case 0x201D:
    case 0x201F:
    case 0x2033:
      return u'"';
    default:
      return unit;
  }
}

void FoldInPlace(char16_t* units, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) units[i] = FoldCharacter(units[i]);
}

// Kana and their voicing marks: the collator counts small and large kana and voiced and
// unvoiced ones as equal at every strength, so matches of such patterns are checked again.
bool IsKanaOrVoicingMark(char32_t c) {
  return (c >= 0x3041 && c <= 0x30FF) || (c >= 0xFF66 && c <= 0xFF9F) || c == 0x3099 || c == 0x309A;
}

bool NeedsRecheck(const std::vector<char16_t>& pattern) {
  return std::any_of(pattern.begin(), pattern.end(),
                     [](char16_t unit) { return IsKanaOrVoicingMark(unit); });
}

// The decomposed form of `units`, keeping only kana and voicing marks (what the re-check
// compares).
std::vector<char16_t> NormalizedKana(const char16_t* units, uint32_t count) {
  std::vector<char16_t> out;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* nfd = unorm2_getNFDInstance(&status);
  if (U_FAILURE(status) || count == 0) return out;
  std::vector<char16_t> decomposed(static_cast<size_t>(count) * 3 + 4);
  int32_t length = unorm2_normalize(nfd, units, static_cast<int32_t>(count), decomposed.data(),
                                    static_cast<int32_t>(decomposed.size()), &status);
  // ICU reports the needed length on overflow, so the second call has exactly enough room. The
  // status must be cleared first, since ICU functions do nothing when handed a failure.
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    status = U_ZERO_ERROR;
    decomposed.resize(static_cast<size_t>(length));
    length = unorm2_normalize(nfd, units, static_cast<int32_t>(count), decomposed.data(), length,
                              &status);
  }
  if (U_FAILURE(status)) return out;
  for (int32_t i = 0; i < length; ++i) {
    // U+304C decomposes to U+304B U+3099 while U+304B stays alone, so voiced and unvoiced forms
    // now differ. Everything else is dropped, leaving case and accents to the collator.
    if (IsKanaOrVoicingMark(decomposed[i])) out.push_back(decomposed[i]);
  }
  return out;
}

// Separators end words: anything that is not a letter, digit or mark.
bool IsSeparator(char32_t c) {
  // Zero stands for "no character" in StartsAtWord, and must not count as the end of a word.
  if (c == 0) return false;
  return !u_isalnum(static_cast<UChar32>(c)) && (U_GET_GC_MASK(c) & U_GC_M_MASK) == 0;
}

bool IsIdeograph(char32_t c) {
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(static_cast<UChar32>(c), &status);
  // Kana count too, beside Han. StartsAtWord lets a match begin at such a character without asking
  // the word breaker.
  return U_SUCCESS(status) &&
         (script == USCRIPT_HAN || script == USCRIPT_HIRAGANA || script == USCRIPT_KATAKANA);
}

bool IsAsciiUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }

// The start of the code point that ends at or covers `index`.
uint32_t CodePointStart(const char16_t* units, uint32_t index) {
  // Reads units[index], so `index` must lie inside the text. An unpaired low surrogate is its own
  // start.
  if (index > 0 && IsLowSurrogate(units[index]) && IsHighSurrogate(units[index - 1])) {
    return index - 1;
  }
  return index;
}

// Where the word-boundary context before `index` starts: the start of the word characters that
// run up to it (word boundaries cannot be decided from within a word).
uint32_t StartOfWordBoundaryContext(const char16_t* units, uint32_t index) {
  while (index > 0) {
    const uint32_t previous = CodePointStart(units, index - 1);
    // In "ab cd", index 5 goes back to 3 and stops at the space. A result of 0 means no separator
    // was met, so the word may begin in still earlier text.
    if (IsSeparator(CodePointAtIndex(units, previous, index))) break;
    index = previous;
  }
  return index;
}

RangeTextWalkerFlags SearchWalkFlags(uint32_t options) {
  uint16_t bits = RangeTextWalkerFlags::kEmitSpaceOnlyAfterSpace | RangeTextWalkerFlags::kCarried |
                  RangeTextWalkerFlags::kEnterOpenShadowRoots |
                  RangeTextWalkerFlags::kEnterTextControls;
  if ((options & kFindForScript) != 0) bits |= 0x1000;
  return RangeTextWalkerFlags(bits);
}

template <typename Backward, typename PositionType>
int32_t FindPatternFrom(CharacterWalker& walker, const PositionType& walk_start,
                        const RefString& pattern, uint32_t options, int32_t* match_start) {
  *match_start = 0;
  // A pattern with an unpaired surrogate matches nothing, and the walker is left where it was.
  if (!IsWellFormedUtf16(pattern)) return 0;
  TextSearchBuffer buffer;
  if (!buffer.Construct(pattern, options)) return 0;
  // Whether a match at the very start of the range starts a word depends on the text before the
  // range. Runs are read backwards from there until the buffer has seen enough or the document
  // begins.
  if (buffer.needs_more_context()) {
    Node* node = walk_start.AnchorNode();
    Document* document = node != nullptr ? node->document() : nullptr;
    if (document != nullptr) {
      const PositionType document_start = PositionType::FirstInNode(document);
      for (Backward back = Backward::Construct(document_start, walk_start, 0);
           !back.AtEnd() && buffer.needs_more_context(); back.Advance()) {
        const std::u16string text = back.RunText();
        buffer.AddPrefixContext(text.data(), static_cast<uint32_t>(text.size()));
      }
    }
  }
  int32_t result = 0;
  std::vector<char16_t> chunk;
  while (!walker.AtEnd()) {
    RangeTextWalker& run = walker.text_walker();
    chunk.clear();
    run.CopyRunTo(&chunk, walker.run_offset(), run.length() - walker.run_offset());
    const uint32_t taken = buffer.Append(chunk.data(), static_cast<uint32_t>(chunk.size()));
    // Only what the buffer took is passed, so the rest of a long run is offered again next time.
    // It also has to come before the search: total() must count every unit in the buffer for the
    // start computed below.
    walker.Advance(static_cast<int32_t>(taken));
    for (;;) {
      uint32_t offset = 0;
      const uint32_t length = buffer.Search(&offset);
      // `offset` is the distance from the match to the buffer's end. With 100 units walked and an
      // offset of 10, the match starts at 90.
      if (length != 0) {
        *match_start = walker.total() - static_cast<int32_t>(offset);
        result = static_cast<int32_t>(length);
        // Backwards, a later match replaces it.
        if ((options & kFindBackwards) == 0) return result;
        continue;
      }
      // Text after a break does not join the text before it, so what the buffer holds is searched
      // now, full or not. Testing the buffer's own flag keeps this to one extra round for a break.
      if (walker.at_break() && !buffer.at_break()) {
        buffer.set_at_break();
        continue;
      }
      break;
    }
    // A run the buffer took nothing of would never end.
    if (taken == 0 && chunk.empty()) walker.Advance(1);
  }
  return result;
}

}  // namespace

bool IsWellFormedUtf16(const RefString& text) {
  if (text.Is8Bit()) return true;
  const uint32_t length = text.Length();
  for (uint32_t i = 0; i < length; ++i) {
    const char16_t unit = text[i];
    if (IsLowSurrogate(unit)) return false;
    if (IsHighSurrogate(unit)) {
      if (i + 1 >= length || !IsLowSurrogate(text[i + 1])) return false;
      // Steps over the low half, which the next round would otherwise reject as unpaired.
      ++i;
    }
  }
  return true;
}

char32_t CodePointAtIndex(const char16_t* units, uint32_t index, uint32_t count) {
  const char16_t unit = units[index];
  if (IsHighSurrogate(unit) && index + 1 < count && IsLowSurrogate(units[index + 1])) {
    // The constant is 0xD800 * 1024 + 0xDC00 - 0x10000, taking off both surrogate bases and adding
    // the supplementary offset in one step. D83D DE00 gives 56685568 + 56832 - 56613888 = 128512,
    // which is U+1F600.
    return static_cast<char32_t>(unit) * 1024 + units[index + 1] - 56613888;
  }
  // An index on the low half gives the whole code point as well; an unpaired half is returned as
  // it is.
  if (IsLowSurrogate(unit) && index > 0 && IsHighSurrogate(units[index - 1])) {
    return static_cast<char32_t>(units[index - 1]) * 1024 + unit - 56613888;
  }
  return unit;
}

// --- TextSearchBuffer

bool TextSearchBuffer::Construct(const RefString& pattern, uint32_t options) {
  // Lets one buffer be constructed again: the earlier word breaker is closed and the searcher is
  // given up before new state is set.
  Destroy();
  const uint32_t length = pattern.Length();
  // Mend: eight pattern lengths in 32 bits wrap for a huge pattern into a small buffer; the
  // capacity is computed in 64 bits from a capped pattern.
  if (length > kMaximumSearchPatternLength) return false;
  UStringSearch* searcher = *SharedTextSearcher::Instance();
  if (searcher == nullptr) return false;
  pattern_.resize(length);
  for (uint32_t i = 0; i < length; ++i) pattern_[i] = pattern[i];
  // Folded before anything is derived from it, as Append folds the text; otherwise a curly quote
  // in the pattern would be compared with a straight one.
  FoldInPlace(pattern_.data(), length);
  needs_recheck_ = NeedsRecheck(pattern_);
  options_ = options;
  const uint64_t wanted =
      std::max<uint64_t>(static_cast<uint64_t>(length) * 8, kMinimumSearchBufferCapacity);
  capacity_ = static_cast<uint32_t>(wanted);
  buffer_.assign(capacity_, 0);
  size_ = 0;
  // A quarter of the buffer is carried over between fillings. When eight pattern lengths exceed
  // the minimum capacity, that is two pattern lengths.
  overlap_ = capacity_ / 4;
  prefix_length_ = 0;
  last_appended_ = 0;
  at_break_ = true;
  needs_more_context_ = (options_ & kFindAtWordStarts) != 0;
  // A pattern that itself begins with a separator, such as " foo", cannot start at a word, so the
  // test is dropped and no earlier text is needed.
  if ((options_ & kFindAtWordStarts) != 0 && length != 0 &&
      IsSeparator(CodePointAtIndex(pattern_.data(), 0, length))) {
    options_ &= ~kFindAtWordStarts;
    needs_more_context_ = false;
  }
  searcher_ = searcher;
  UErrorCode status = U_ZERO_ERROR;
  UCollator* collator = const_cast<UCollator*>(usearch_getCollator(searcher_));
  const UCollationStrength strength =
      (options_ & kFindIgnoreCase) != 0 ? UCOL_PRIMARY : UCOL_TERTIARY;
  // The strength stays on the shared collator from one search to the next, so it is compared each
  // time. Primary strength ignores case and accents, tertiary tells them apart. ICU needs the
  // reset to take up a changed collator.
  if (collator != nullptr && ucol_getStrength(collator) != strength) {
    ucol_setStrength(collator, strength);
    usearch_reset(searcher_);
  }
  // ICU refuses an empty pattern, so it is not handed over; Search answers 0 for it.
  if (length != 0)
    usearch_setPattern(searcher_, pattern_.data(), static_cast<int32_t>(length), &status);
  if (needs_recheck_) normalized_pattern_ = NormalizedKana(pattern_.data(), length);
  return true;
}

void TextSearchBuffer::Destroy() {
  if (words_ != nullptr) {
    ubrk_close(words_);
    words_ = nullptr;
  }
  if (searcher_ == nullptr) return;
  UErrorCode status = U_ZERO_ERROR;
  // The searcher refers to the pattern and text it was given without copying them, so it is
  // pointed at static text before this buffer's vectors change or go away.
  usearch_setPattern(searcher_, kPlaceholder, 1, &status);
  status = U_ZERO_ERROR;
  usearch_setText(searcher_, kPlaceholder, 1, &status);
  searcher_text_length_ = 1;
  searcher_ = nullptr;
}

void TextSearchBuffer::KeepTail(uint32_t keep) {
  if (keep >= size_) return;
  const uint32_t dropped = size_ - keep;
  std::memmove(buffer_.data(), buffer_.data() + dropped, keep * sizeof(char16_t));
  // Units leave from the front, where the context is. Keeping 25 of 100 units drops 75: a prefix
  // of 80 shrinks to 5, and one of 10 to 0.
  prefix_length_ = prefix_length_ > dropped ? prefix_length_ - dropped : 0;
  size_ = keep;
}

uint32_t TextSearchBuffer::Append(const char16_t* units, uint32_t count) {
  // The first text after a break replaces the old content, while a full buffer keeps its last
  // quarter so that a match crossing the edge is still found.
  if (at_break_) {
    size_ = 0;
    prefix_length_ = 0;
    at_break_ = false;
  } else if (size_ == capacity_) {
    KeepTail(overlap_);
  }
  // May be fewer than offered: with 30 units free and a run of 50, 30 are taken, and the return
  // value tells the caller to bring the other 20 again.
  const uint32_t n = std::min(capacity_ - size_, count);
  if (n != 0) std::memcpy(buffer_.data() + size_, units, n * sizeof(char16_t));
  FoldInPlace(buffer_.data() + size_, n);
  size_ += n;
  last_appended_ = n;
  return n;
}

void TextSearchBuffer::AddPrefixContext(const char16_t* units, uint32_t count) {
  if (count == 0) return;
  // Construct leaves the break flag set, and the first Append would then throw this context away.
  at_break_ = false;
  const uint32_t last = CodePointStart(units, count - 1);
  const uint32_t s = StartOfWordBoundaryContext(units, last);
  const uint32_t room = capacity_ - size_;
  // Runs arrive nearest first, so each goes in front of what is already there. If room is short,
  // the units closest to the range are the ones kept.
  const uint32_t take = std::min(std::min(capacity_ - prefix_length_, count - s), room);
  if (take != 0) {
    std::memmove(buffer_.data() + take, buffer_.data(), size_ * sizeof(char16_t));
    std::memcpy(buffer_.data(), units + (count - take), take * sizeof(char16_t));
    FoldInPlace(buffer_.data(), take);
    size_ += take;
    prefix_length_ += take;
  }
  // A start other than 0 means a separator was met inside this run and the context is complete.
  // For "say hel" it is 4, and "hel" is kept. At 0 the word may go on into the run before.
  if (s != 0 || prefix_length_ >= capacity_) needs_more_context_ = false;
}

uint32_t TextSearchBuffer::Search(uint32_t* offset) {
  if (searcher_ == nullptr || pattern_.empty() || size_ == 0) return 0;
  // Short of a break, a partly filled buffer waits for more text; FindPatternFrom goes on
  // appending when it gets 0.
  if (!at_break_ && size_ < capacity_) return 0;
  UErrorCode status = U_ZERO_ERROR;
  usearch_setText(searcher_, buffer_.data(), static_cast<int32_t>(size_), &status);
  searcher_text_length_ = size_;
  // Matches may not begin in the context, which is there only for the word tests. Setting the text
  // rewinds the searcher, so the offset has to follow it.
  usearch_setOffset(searcher_, static_cast<int32_t>(prefix_length_), &status);
  if (U_FAILURE(status)) return 0;
  for (;;) {
    status = U_ZERO_ERROR;
    const int32_t found = usearch_next(searcher_, &status);
    if (U_FAILURE(status) || found == USEARCH_DONE || found < 0 ||
        static_cast<uint32_t>(found) >= size_) {
      return 0;
    }
    const uint32_t c = static_cast<uint32_t>(found);
    const uint32_t e = static_cast<uint32_t>(usearch_getMatchedLength(searcher_));
    // With a capacity of 400 the last 100 units are the overlap, so a match at 300 or later is put
    // off. It is found again once the tail has moved to the front and new text follows it.
    if (!at_break_ && c >= size_ - overlap_) {
      // The match may go on in text not read yet: keep the tail and wait for it.
      uint32_t keep = overlap_;
      if ((options_ & kFindAtWordStarts) != 0) {
        // The word running up to the match is kept as well, since StartsAtWord looks back at it.
        // The cap below leaves at least one unit free, without which Append could take nothing.
        keep = std::max(keep, size_ - StartOfWordBoundaryContext(buffer_.data(), c));
        keep = std::min(keep, size_ - 1);
      }
      KeepTail(keep);
      return 0;
    }
    if (needs_recheck_ &&
        NormalizedKana(buffer_.data() + c, std::min(e, size_ - c)) != normalized_pattern_) {
      continue;
    }
    if ((options_ & kFindAtWordStarts) != 0 && !StartsAtWord(c, e)) continue;
    *offset = size_ - c;
    // Drops everything up to and including the match's first unit, so the next search cannot
    // return the same match but can return one overlapping it: "aa" is found twice in "aaa".
    const uint32_t dropped = c + 1;
    std::memmove(buffer_.data(), buffer_.data() + dropped, (size_ - dropped) * sizeof(char16_t));
    size_ -= dropped;
    prefix_length_ = prefix_length_ > dropped ? prefix_length_ - dropped : 0;
    return e;
  }
}

uint32_t TextSearchBuffer::PreviousWordBoundary(uint32_t index) {
  UErrorCode status = U_ZERO_ERROR;
  // Opened on first use, since many searches never ask about words. The text is set anew on each
  // call because the buffer's content shifts between calls.
  if (words_ == nullptr) {
    words_ = ubrk_open(UBRK_WORD, nullptr, nullptr, 0, &status);
    if (U_FAILURE(status)) {
      words_ = nullptr;
      return 0;
    }
  }
  status = U_ZERO_ERROR;
  ubrk_setText(words_, buffer_.data(), static_cast<int32_t>(size_), &status);
  if (U_FAILURE(status)) return 0;
  const int32_t at = ubrk_preceding(words_, static_cast<int32_t>(index));
  return at == UBRK_DONE ? 0 : static_cast<uint32_t>(at);
}

uint32_t TextSearchBuffer::NextWordBoundary(uint32_t index) {
  // The breaker is opened by PreviousWordBoundary alone, which StartsAtWord calls first. Without
  // it, or without a later boundary, the end of the buffer is the answer.
  if (words_ == nullptr) return size_;
  UErrorCode status = U_ZERO_ERROR;
  ubrk_setText(words_, buffer_.data(), static_cast<int32_t>(size_), &status);
  if (U_FAILURE(status)) return size_;
  const int32_t at = ubrk_following(words_, static_cast<int32_t>(index));
  return at == UBRK_DONE ? size_ : static_cast<uint32_t>(at);
}

bool TextSearchBuffer::StartsAtWord(uint32_t start, uint32_t length) {
  if (start == 0) return true;
  const char16_t* units = buffer_.data();
  const char32_t ch = CodePointAtIndex(units, start, size_);
  // Starts inside words are accepted here: the B of "fooBar", the 1 of "abc123", the H of
  // "XMLHttp". A character that fits none of these rules still goes through the general test
  // below.
  if ((options_ & kFindMedialCapitalsStartWords) != 0) {
    const char32_t prev = CodePointAtIndex(units, CodePointStart(units, start - 1), size_);
    if (IsSeparator(ch)) {
      if (!IsSeparator(prev)) return true;
    } else if (IsAsciiUpper(ch)) {
      if (!IsAsciiUpper(prev)) return true;
      // Two capitals then a lower-case letter: the second capital starts a word.
      const uint32_t after_index = start + (ch > 0xFFFF ? 2 : 1);
      const char32_t after = after_index < size_ ? CodePointAtIndex(units, after_index, size_) : 0;
      if (!IsAsciiUpper(after) && !IsAsciiDigit(after) && !IsSeparator(after)) return true;
    } else if (!IsAsciiDigit(ch)) {
      if (IsSeparator(prev) || IsAsciiDigit(prev)) return true;
    } else if (!IsAsciiDigit(prev)) {
      return true;
    }
  }
  if (IsIdeograph(ch)) return true;
  uint32_t boundary = start + length;
  // Steps back over word boundaries from the match's end and sees whether one falls exactly on its
  // start. In "foo bar", "bar" goes 7, 4 and fits; "ar" at 5 goes 7, 4 and overshoots.
  while (boundary > start) {
    const uint32_t previous = PreviousWordBoundary(boundary);
    if (previous >= boundary) break;
    boundary = previous;
  }
  if (length == 0) boundary = start;
  if (boundary != start) return false;
  // In "foo barn", "bar" starts a word at 4, but the next boundary is 8 and not 7, so it is no
  // whole word.
  if ((options_ & kFindWholeWord) != 0) return NextWordBoundary(boundary) == start + length;
  return true;
}

// --- The searches

int32_t FindPatternInWalker(CharacterWalker& walker, const RefString& pattern, uint32_t options,
                            int32_t* match_start) {
  // Taken before the walk moves on, because the earlier context is read backwards from this place.
  const Position start = walker.StartPosition();
  return FindPatternFrom<BackwardTextWalker>(walker, start, pattern, options, match_start);
}

PositionRange FindTextInRange(const PositionRange& range, const RefString& pattern,
                              uint32_t options) {
  if (range.start.IsNull() || !range.start.IsConnected()) return PositionRange();
  const RangeTextWalkerFlags flags = SearchWalkFlags(options);
  int32_t start = 0;
  int32_t length = 0;
  {
    CharacterWalker walker(range.start, range.end, flags);
    length = FindPatternInWalker(walker, pattern, options, &start);
  }
  if (length == 0) {
    // No match is reported as a collapsed range at the end the search was heading for: the range's
    // start backwards, its end forwards.
    return PositionRange::Collapsed((options & kFindBackwards) != 0 ? range.start : range.end);
  }
  // The first walker has been used up by the search. The second must have the same bounds and
  // flags, or the offset would count different text.
  CharacterWalker walker(range.start, range.end, flags);
  return walker.Subrange(start, length);
}

FlatPositionRange FindTextInRange(const FlatPositionRange& range, const RefString& pattern,
                                  uint32_t options) {
  Node* anchor = range.start.AnchorNode();
  if (anchor == nullptr || !anchor->IsConnected()) return FlatPositionRange();
  const RangeTextWalkerFlags flags = SearchWalkFlags(options);
  int32_t start = 0;
  int32_t length = 0;
  {
    CharacterWalker walker(range.start, range.end, flags);
    // Calls FindPatternFrom directly, because FindPatternInWalker would read the earlier context
    // in DOM order and not in flat tree order.
    length =
        FindPatternFrom<FlatTreeBackwardTextWalker>(walker, range.start, pattern, options, &start);
  }
  if (length == 0) {
    const FlatPosition& collapsed = (options & kFindBackwards) != 0 ? range.start : range.end;
    return FlatPositionRange{collapsed, collapsed};
  }
  CharacterWalker walker(range.start, range.end, flags);
  // Subrange answers in DOM positions even for a flat walk, so both ends are converted back.
  PositionRange match = walker.Subrange(start, length);
  return FlatPositionRange{ToFlatPosition(match.start), ToFlatPosition(match.end)};
}

}  // namespace engine
