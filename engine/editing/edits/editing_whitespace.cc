#include "engine/editing/edits/editing_whitespace.h"

#include <unicode/uchar.h>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/boundaries/paragraph_boundaries.h"
#include "engine/editing/boundaries/text_boundary_search.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/editable_region_clamps.h"
#include "engine/editing/iterators/previous_character_position.h"
#include "engine/editing/iterators/text_walker_node_rules.h"
#include "engine/editing/positions/editing_roots.h"
#include "engine/editing/positions/element_kinds.h"
#include "engine/editing/positions/enclosing_structure.h"
#include "engine/heap/string_accumulator.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/layout/collapsed_text.h"

namespace engine {
namespace {

constexpr char16_t kNoBreakSpace = 0x00A0;

// Tab, line feed, space and no-break space: what rebalancing turns into alternating spaces.
bool IsEditingWhitespace(char16_t c) {
  return c == u'\t' || c == u'\n' || c == u' ' || c == kNoBreakSpace;
}

// Whether `c` is white space as the option asks: any space-or-newline and U+00A0, or only the
// collapsible space and line feed. A code point past the 16-bit range is never white space.
bool IsWhitespaceForOption(char32_t c, int32_t option) {
  if (c > 0xFFFF) return false;
  const auto unit = static_cast<char16_t>(c);
  if (option == kAnyWhitespace) return IsSpaceOrNewline(unit) || unit == kNoBreakSpace;
  return unit == u' ' || unit == u'\n';
}

bool StyleKeepsSpaces(const Node* node) {
  const LayoutNode* layout_node = node->GetLayoutNode();
  if (layout_node == nullptr) return false;
  const runtime_base::WhiteSpace white_space = WhiteSpaceOfText(layout_node);
  return white_space == runtime_base::WhiteSpace::kPre ||
         white_space == runtime_base::WhiteSpace::kPreWrap;
}

}  // namespace

bool IsSpaceOrNewline(char16_t c) {
  if (c <= 0x7F) return c == u' ' || (c >= u'\t' && c <= u'\r');
  return u_charDirection(c) == U_WHITE_SPACE_NEUTRAL;
}

RefString RebalanceWhitespace(const RefString& text, bool starts_paragraph, bool ends_paragraph) {
  const uint32_t length = text.IsNull() ? 0 : text.Length();
  StringAccumulator result;
  // Stays 8-bit until a character above U+00FF arrives.
  result.EnsureBuffer8(length);
  bool after_plain_space = false;
  for (uint32_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    if (!IsEditingWhitespace(c)) {
      result.AppendUnit16(c);
      after_plain_space = false;
      continue;
    }
    // A space after a plain space, and one at a paragraph's edge, would collapse or vanish: it
    // becomes a no-break space, and the next one may be plain again.
    const bool at_paragraph_edge =
        (i == 0 && starts_paragraph) || (i + 1 == length && ends_paragraph);
    if (after_plain_space || at_paragraph_edge) {
      result.AppendUnit16(kNoBreakSpace);
      after_plain_space = false;
    } else {
      result.AppendUnit16(u' ');
      after_plain_space = true;
    }
  }
  RefString rebalanced;
  result.ToString(&rebalanced);
  return rebalanced;
}

Position FirstCollapsibleSpacePosition(const Position& position, Affinity affinity,
                                       int32_t whitespace_option) {
  if (position.IsNull()) return Position();
  // Right after a line break element the space before it belongs to the previous line.
  if (IsLineBreakTagElement(
          BackwardEquivalentPosition(position, BoundaryCrossing::Never).AnchorNode())) {
    return Position();
  }
  const Position before = PreviousCharacterPosition(position, affinity);
  Node* anchor = before.AnchorNode();
  if (before == position || anchor == nullptr || !anchor->IsTextNode()) return Position();
  if (NearestBlockFlowElement(anchor) != NearestBlockFlowElement(position.AnchorNode())) {
    return Position();
  }
  if (whitespace_option != kAnyWhitespace && StyleKeepsSpaces(anchor)) return Position();
  const RefString& data = static_cast<CharacterData*>(anchor)->data();
  const int32_t offset = before.OffsetInContainer();
  const char16_t c =
      offset >= 0 && static_cast<uint32_t>(offset) < data.Length() ? data[offset] : 0;
  if (!IsWhitespaceForOption(c, whitespace_option) || !IsEditablePosition(before)) {
    return Position();
  }
  return before;
}

Position LastCollapsibleSpacePosition(const Position& position, int32_t whitespace_option) {
  if (position.IsNull()) return Position();
  const DisplayPosition caret = MakeDisplayPosition({position, Affinity::kDownstream});
  // The whole code point after the caret place: a supplementary character is no white space.
  if (!IsWhitespaceForOption(CodePointAfter(caret.position()), whitespace_option)) {
    return Position();
  }
  if (caret.IsNull() || IsParagraphEnd(caret, BoundaryCrossing::Never)) return Position();
  const DisplayPosition next = ClampToEditableRegionAfter(
      MakeDisplayPosition({NextDistinctCaretCandidate(caret.position()), Affinity::kDownstream}),
      caret.position());
  return next.IsNull() ? Position() : position;
}

const RefString& PlaceholderSpaceString() {
  static const RefString* const placeholder = [] {
    auto* made = new RefString();
    const char16_t space = kNoBreakSpace;
    StringAccumulator text;
    text.AppendUnit16(space);
    text.ToString(made);
    return made;
  }();
  return *placeholder;
}

}  // namespace engine
