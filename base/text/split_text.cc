#include "base/text/split_text.h"

#include "base/text/whitespace_trim.h"

namespace base {

namespace {

StringSpan TrimPiece(StringSpan piece) { return TrimAsciiWhitespace(piece, kTrimBoth); }
WideStringSpan TrimPiece(WideStringSpan piece) { return TrimWideWhitespace(piece, kTrimBoth); }

// Trims and appends one piece as the modes ask.
template <typename Out, typename Unit>
void AddPiece(BasicStringSpan<Unit> piece, PieceTrimming trimming, EmptyPieces empty,
              std::vector<Out>* result) {
  if (trimming == PieceTrimming::kTrimWhitespace) piece = TrimPiece(piece);
  if (empty == EmptyPieces::kKeep || !piece.empty()) result->push_back(Out(piece));
}

// The splitting loop over a separator finder: find(start) gives the next separator at or after
// start, or kNone.
template <typename Out, typename Unit, typename Find>
std::vector<Out> SplitWith(BasicStringSpan<Unit> input, PieceTrimming trimming, EmptyPieces empty,
                           Find find) {
  using Span = BasicStringSpan<Unit>;
  std::vector<Out> result;
  if (input.empty()) return result;
  uint64_t start = 0;
  for (;;) {
    const uint64_t separator = find(start);
    const uint64_t end = separator == Span::kNone ? input.size() : separator;
    AddPiece(input.Substring(start, end - start), trimming, empty, &result);
    if (separator == Span::kNone) break;
    start = separator + 1;
  }
  return result;
}

template <typename Out, typename Unit>
std::vector<Out> SplitByUnit(BasicStringSpan<Unit> input, Unit separator, PieceTrimming trimming,
                             EmptyPieces empty) {
  return SplitWith<Out>(input, trimming, empty,
                        [&](uint64_t start) { return input.Find(separator, start); });
}

template <typename Out, typename Unit>
std::vector<Out> SplitBySet(BasicStringSpan<Unit> input, BasicStringSpan<Unit> set,
                            PieceTrimming trimming, EmptyPieces empty) {
  return SplitWith<Out>(input, trimming, empty,
                        [&](uint64_t start) { return input.FindFirstOf(set, start); });
}

template <typename Out, typename Unit>
std::vector<Out> SplitBySeparators(BasicStringSpan<Unit> input, BasicStringSpan<Unit> separators,
                                   PieceTrimming trimming, EmptyPieces empty) {
  if (separators.size() == 1) return SplitByUnit<Out>(input, separators[0], trimming, empty);
  return SplitBySet<Out>(input, separators, trimming, empty);
}

template <typename Out, typename Unit>
std::vector<Out> SplitByText(BasicStringSpan<Unit> input, BasicStringSpan<Unit> delimiter,
                             PieceTrimming trimming, EmptyPieces empty) {
  using Span = BasicStringSpan<Unit>;
  std::vector<Out> result;
  uint64_t begin = 0;
  for (;;) {
    // An empty delimiter would be found at every position without advancing.
    const uint64_t found = delimiter.empty() ? Span::kNone : input.Find(delimiter, begin);
    const uint64_t end = found == Span::kNone ? input.size() : found;
    AddPiece(input.Substring(begin, end - begin), trimming, empty, &result);
    if (found == Span::kNone) break;
    begin = found + delimiter.size();
  }
  return result;
}

}  // namespace

std::vector<std::string> SplitAtSeparators(StringSpan input, StringSpan separators,
                                           PieceTrimming trimming, EmptyPieces empty) {
  return SplitBySeparators<std::string>(input, separators, trimming, empty);
}
std::vector<std::u16string> SplitAtSeparators(WideStringSpan input, WideStringSpan separators,
                                              PieceTrimming trimming, EmptyPieces empty) {
  return SplitBySeparators<std::u16string>(input, separators, trimming, empty);
}
std::vector<StringSpan> SplitAtSeparatorsAsSpans(StringSpan input, StringSpan separators,
                                                 PieceTrimming trimming, EmptyPieces empty) {
  return SplitBySeparators<StringSpan>(input, separators, trimming, empty);
}
std::vector<WideStringSpan> SplitAtSeparatorsAsSpans(WideStringSpan input,
                                                     WideStringSpan separators,
                                                     PieceTrimming trimming, EmptyPieces empty) {
  return SplitBySeparators<WideStringSpan>(input, separators, trimming, empty);
}

std::vector<std::string> SplitStringByChar(StringSpan input, char separator, PieceTrimming trimming,
                                           EmptyPieces empty) {
  return SplitByUnit<std::string>(input, separator, trimming, empty);
}
std::vector<std::u16string> SplitStringByChar(WideStringSpan input, char16_t separator,
                                              PieceTrimming trimming, EmptyPieces empty) {
  return SplitByUnit<std::u16string>(input, separator, trimming, empty);
}
std::vector<StringSpan> SplitStringByCharAsSpans(StringSpan input, char separator,
                                                 PieceTrimming trimming, EmptyPieces empty) {
  return SplitByUnit<StringSpan>(input, separator, trimming, empty);
}
std::vector<WideStringSpan> SplitStringByCharAsSpans(WideStringSpan input, char16_t separator,
                                                     PieceTrimming trimming, EmptyPieces empty) {
  return SplitByUnit<WideStringSpan>(input, separator, trimming, empty);
}

std::vector<std::string> SplitAtAnyOfUnits(StringSpan input, StringSpan separators,
                                           PieceTrimming trimming, EmptyPieces empty) {
  return SplitBySet<std::string>(input, separators, trimming, empty);
}
std::vector<std::u16string> SplitAtAnyOfUnits(WideStringSpan input, WideStringSpan separators,
                                              PieceTrimming trimming, EmptyPieces empty) {
  return SplitBySet<std::u16string>(input, separators, trimming, empty);
}
std::vector<StringSpan> SplitAtAnyOfUnitsAsSpans(StringSpan input, StringSpan separators,
                                                 PieceTrimming trimming, EmptyPieces empty) {
  return SplitBySet<StringSpan>(input, separators, trimming, empty);
}
std::vector<WideStringSpan> SplitAtAnyOfUnitsAsSpans(WideStringSpan input,
                                                     WideStringSpan separators,
                                                     PieceTrimming trimming, EmptyPieces empty) {
  return SplitBySet<WideStringSpan>(input, separators, trimming, empty);
}

std::vector<std::u16string> SplitAtDelimiterText(WideStringSpan input, WideStringSpan delimiter,
                                                 PieceTrimming trimming, EmptyPieces empty) {
  return SplitByText<std::u16string>(input, delimiter, trimming, empty);
}
std::vector<StringSpan> SplitAtDelimiterText(StringSpan input, StringSpan delimiter,
                                             PieceTrimming trimming, EmptyPieces empty) {
  return SplitByText<StringSpan>(input, delimiter, trimming, empty);
}

bool ParseKeyValueList(StringSpan input, char key_value_delimiter, char pair_delimiter,
                       KeyValueList* pairs) {
  pairs->clear();
  const std::vector<StringSpan> pieces = SplitStringByCharAsSpans(
      input, pair_delimiter, PieceTrimming::kTrimWhitespace, EmptyPieces::kDrop);
  pairs->reserve(pieces.size());
  bool all_good = true;
  for (StringSpan piece : pieces) {
    if (!AppendKeyValueFromPiece(piece, key_value_delimiter, pairs)) all_good = false;
  }
  return all_good;
}

bool AppendKeyValueFromPiece(StringSpan piece, char key_value_delimiter, KeyValueList* pairs) {
  pairs->emplace_back();
  std::pair<std::string, std::string>& pair = pairs->back();
  const uint64_t delimiter = piece.Find(key_value_delimiter);
  if (delimiter == StringSpan::kNone) return false;
  pair.first = piece.Substring(0, delimiter).ToString();
  const uint64_t value = piece.FindFirstNotOf(key_value_delimiter, delimiter);
  if (value == StringSpan::kNone) return false;
  pair.second = piece.Substring(value).ToString();
  return true;
}

}  // namespace base
