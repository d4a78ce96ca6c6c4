#include "engine/editing/iterators/plain_text_search.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <vector>

#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/character_walker.h"
#include "engine/editing/iterators/range_text_walker.h"

namespace engine {
namespace {

// The walk a search reads: the text a user sees, shadow trees entered.
RangeTextWalkerFlags SearchFlags() {
  return RangeTextWalkerFlags(RangeTextWalkerFlags::kEmitSpaceOnlyAfterSpace |
                              RangeTextWalkerFlags::kEnterOpenShadowRoots);
}

char16_t Fold(char16_t unit, bool ignore_case) {
  if (!ignore_case || (unit >= 0xD800 && unit <= 0xDFFF)) return unit;
  UChar32 folded = u_foldCase(unit, U_FOLD_CASE_DEFAULT);
  return folded <= 0xFFFF ? static_cast<char16_t>(folded) : unit;
}

// The index of the first (last, backwards) occurrence of `target` in `text`, or -1.
int64_t FindIn(const std::vector<char16_t>& text, const std::vector<char16_t>& target,
               bool backwards) {
  if (target.empty() || target.size() > text.size()) return -1;
  if (!backwards) {
    auto found = std::search(text.begin(), text.end(), target.begin(), target.end());
    return found == text.end() ? -1 : found - text.begin();
  }
  auto found = std::find_end(text.begin(), text.end(), target.begin(), target.end());
  return found == text.end() ? -1 : found - text.begin();
}

// Gathers the text of the walk from `start` to `end`, folded; the match's character offset and
// length, or -1.
template <typename PositionType>
std::pair<int64_t, int64_t> FindMatch(const PositionType& start, const PositionType& end,
                                      const RefString& target, uint32_t options) {
  const bool ignore_case = (options & kFindIgnoreCase) != 0;
  std::vector<char16_t> pattern;
  pattern.reserve(target.Length());
  for (uint32_t i = 0; i < target.Length(); ++i) pattern.push_back(Fold(target[i], ignore_case));
  const bool backwards = (options & kFindBackwards) != 0;
  if (pattern.empty()) return {-1, 0};
  std::vector<char16_t> text;
  for (RangeTextWalker walker(start, end, SearchFlags()); !walker.AtEnd(); walker.Advance()) {
    size_t from = text.size();
    walker.CopyRunTo(&text, 0, walker.length());
    for (size_t i = from; i < text.size(); ++i) text[i] = Fold(text[i], ignore_case);
    if (backwards || text.size() < pattern.size()) continue;
    // Optimization: the first match forwards lies in the text read so far as soon as it lies
    // anywhere in it, so the walk stops there; only the new run, with the units before it that
    // a match ending in it may start in, is searched. A search that goes on after its last match
    // then reads as far as the next one, not to the range's end.
    const size_t overlap = pattern.size() - 1;
    const size_t search_from = from > overlap ? from - overlap : 0;
    auto found = std::search(text.begin() + static_cast<std::ptrdiff_t>(search_from), text.end(),
                             pattern.begin(), pattern.end());
    if (found != text.end()) {
      return {found - text.begin(), static_cast<int64_t>(pattern.size())};
    }
  }
  if (!backwards) return {-1, static_cast<int64_t>(pattern.size())};
  int64_t at = FindIn(text, pattern, backwards);
  return {at, static_cast<int64_t>(pattern.size())};
}

}  // namespace

PositionRange SearchPlainText(const PositionRange& range, const RefString& target,
                              uint32_t options) {
  if (range.start.IsNull() || !range.start.IsConnected()) return PositionRange();
  auto [at, length] = FindMatch(range.start, range.end, target, options);
  if (at < 0) {
    return PositionRange::Collapsed((options & kFindBackwards) != 0 ? range.start : range.end);
  }
  CharacterWalker walker(range.start, range.end, SearchFlags());
  return walker.Subrange(static_cast<int32_t>(at), static_cast<int32_t>(length));
}

FlatPositionRange SearchPlainTextInFlatTree(const FlatPositionRange& range, const RefString& target,
                                            uint32_t options) {
  if (range.start.IsNull()) return FlatPositionRange();
  Node* anchor = range.start.AnchorNode();
  if (anchor == nullptr || !anchor->IsConnected()) return FlatPositionRange();
  auto [at, length] = FindMatch(range.start, range.end, target, options);
  if (at < 0) {
    const FlatPosition& collapsed = (options & kFindBackwards) != 0 ? range.start : range.end;
    return FlatPositionRange{collapsed, collapsed};
  }
  CharacterWalker walker(range.start, range.end, SearchFlags());
  PositionRange match = walker.Subrange(static_cast<int32_t>(at), static_cast<int32_t>(length));
  return FlatPositionRange{ToFlatPosition(match.start), ToFlatPosition(match.end)};
}

}  // namespace engine
