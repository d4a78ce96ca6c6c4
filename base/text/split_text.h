// Splitting text into pieces at separator units or at a delimiter text, and parsing key-value
// lists.
//
//   SplitAtSeparators("a, b,,c", ",", PieceTrimming::kTrimWhitespace,
//                     EmptyPieces::kDrop);                      // {"a", "b", "c"}
//   KeyValueList pairs;
//   ParseKeyValueList("x=1,y=2", '=', ',', &pairs);            // {("x","1"), ("y","2")}
//
// The string forms copy each piece; the forms ending in AsSpans give views into the input, valid
// while the input lives. n separators give n + 1 pieces before empty ones are dropped; an empty
// input gives no pieces (except SplitAtDelimiterText, which gives one empty piece when empty
// pieces are kept). Trimming uses the whitespace sets of whitespace_trim.h. Pure functions: any
// thread may call.

#ifndef BASE_TEXT_SPLIT_TEXT_H_
#define BASE_TEXT_SPLIT_TEXT_H_

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

#include "base/text/string_span.h"

namespace base {

enum class PieceTrimming : int32_t {
  kKeepWhitespace = 0,
  kTrimWhitespace = 1,  // whitespace is trimmed at both ends of each piece
};

enum class EmptyPieces : int32_t {
  kKeep = 0,
  kDrop = 1,  // tested after trimming
};

using KeyValueList = std::vector<std::pair<std::string, std::string>>;

// Splits at any unit of the separator set (one unit: SplitStringByChar; more: SplitAtAnyOfUnits).
std::vector<std::string> SplitAtSeparators(StringSpan input, StringSpan separators,
                                           PieceTrimming trimming, EmptyPieces empty);
std::vector<std::u16string> SplitAtSeparators(WideStringSpan input, WideStringSpan separators,
                                              PieceTrimming trimming, EmptyPieces empty);
std::vector<StringSpan> SplitAtSeparatorsAsSpans(StringSpan input, StringSpan separators,
                                                 PieceTrimming trimming, EmptyPieces empty);
std::vector<WideStringSpan> SplitAtSeparatorsAsSpans(WideStringSpan input,
                                                     WideStringSpan separators,
                                                     PieceTrimming trimming, EmptyPieces empty);

std::vector<std::string> SplitStringByChar(StringSpan input, char separator, PieceTrimming trimming,
                                           EmptyPieces empty);
std::vector<std::u16string> SplitStringByChar(WideStringSpan input, char16_t separator,
                                              PieceTrimming trimming, EmptyPieces empty);
std::vector<StringSpan> SplitStringByCharAsSpans(StringSpan input, char separator,
                                                 PieceTrimming trimming, EmptyPieces empty);
std::vector<WideStringSpan> SplitStringByCharAsSpans(WideStringSpan input, char16_t separator,
                                                     PieceTrimming trimming, EmptyPieces empty);

// An empty set never matches: the whole input is one piece.
std::vector<std::string> SplitAtAnyOfUnits(StringSpan input, StringSpan separators,
                                           PieceTrimming trimming, EmptyPieces empty);
std::vector<std::u16string> SplitAtAnyOfUnits(WideStringSpan input, WideStringSpan separators,
                                              PieceTrimming trimming, EmptyPieces empty);
std::vector<StringSpan> SplitAtAnyOfUnitsAsSpans(StringSpan input, StringSpan separators,
                                                 PieceTrimming trimming, EmptyPieces empty);
std::vector<WideStringSpan> SplitAtAnyOfUnitsAsSpans(WideStringSpan input,
                                                     WideStringSpan separators,
                                                     PieceTrimming trimming, EmptyPieces empty);

// Splits at every occurrence of the delimiter text. An empty delimiter never matches.
std::vector<std::u16string> SplitAtDelimiterText(WideStringSpan input, WideStringSpan delimiter,
                                                 PieceTrimming trimming, EmptyPieces empty);
std::vector<StringSpan> SplitAtDelimiterText(StringSpan input, StringSpan delimiter,
                                             PieceTrimming trimming, EmptyPieces empty);

// Clears pairs, then appends one pair per non-empty trimmed piece between pair delimiters. True
// when every piece held a key delimiter followed by a value; every piece is processed anyway.
bool ParseKeyValueList(StringSpan input, char key_value_delimiter, char pair_delimiter,
                       KeyValueList* pairs);
// Appends a pair (empty at first) and fills it from the piece: the key is the text before the
// first delimiter, the value what follows the run of delimiters. True when both were there.
bool AppendKeyValueFromPiece(StringSpan piece, char key_value_delimiter, KeyValueList* pairs);

}  // namespace base

#endif  // BASE_TEXT_SPLIT_TEXT_H_
