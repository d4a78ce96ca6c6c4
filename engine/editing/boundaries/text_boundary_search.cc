/*
 * Finds text boundaries around a position and reads the code points next to it, with one set of
 * templates serving both the node tree and the flat tree through the DomTree and FlatTree
 * policies. A search first gathers word context from the far side of the position, then feeds
 * walker runs into a buffer and asks the rule after each slice until it answers with a boundary or
 * the walk ends. The buffer index it gets back is turned into a position either directly as a text
 * offset or by counting characters with a second walker. Buffer units must therefore correspond
 * one to one with walked characters.
 */
#include "engine/editing/boundaries/text_boundary_search.h"

#include <unicode/utf16.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/css/properties/keyword_fields.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/node_scope.h"
#include "engine/dom/rendering/editing_node_predicates.h"
#include "engine/dom/shadow/flat_tree.h"
#include "engine/editing/boundaries/caret_places.h"
#include "engine/editing/boundaries/editing_region_adjustments.h"
#include "engine/editing/iterators/backward_character_walker.h"
#include "engine/editing/iterators/backward_text_walker.h"
#include "engine/editing/iterators/caret_candidate_searches.h"
#include "engine/editing/iterators/caret_candidates.h"
#include "engine/editing/iterators/character_walker.h"
#include "engine/editing/iterators/display_position.h"
#include "engine/editing/iterators/range_text_walker.h"
#include "engine/editing/iterators/text_buffers.h"
#include "engine/layout/layout_node.h"
#include "runtime_base/style/computed_style.h"
#include "runtime_base/text/text_segment_breakers.h"

namespace engine {

namespace {

constexpr char16_t kMaskCharacter = u'x';
// Characters between all visible positions: what the forward search reads.
constexpr uint16_t kBetweenVisiblePositions = 0x0004;
// Start value for a forward search whose rule has not been asked yet. It differs from the text's
// size, so a walk with nothing to read is not mistaken for one that read text and found no
// boundary.
constexpr uint32_t kForwardNotFound = 0xFFFFFFFFu;


// The offset a walker is given for a position's anchor.
template <typename PositionType>
int32_t WalkOffset(const PositionType& position) {
  // These two kinds stand at the end of their anchor, so the node's largest editing offset is used
  // in place of the stored one.
  if (position.Kind() == AnchorKind::After || position.Kind() == AnchorKind::AfterChildren) {
    return position.AnchorNode()->MaxEditingOffset();
  }
  return position.StoredOffset();
}

// Zero is how the code point readers say "no character", so it is ruled out before the script
// test.
bool IsContextCharacter(char32_t c) { return c != 0 && runtime_base::IsWordContextCharacter(c); }

// Adds one mask unit for each unit of the run, so indices in the buffer still match what the
// walkers count. A masked "ab cd" is read as "xxxxx", and its space cannot produce a word break.
void AppendMask(TextBuffer* buffer, int32_t count) {
  // A negative count cast to size_t would ask for an enormous string.
  if (count <= 0) return;
  std::u16string mask(static_cast<size_t>(count), kMaskCharacter);
  buffer->AppendUnits(mask.data(), static_cast<uint32_t>(mask.size()));
}

// The node a forward walker's run belongs to: the run container when it holds text, else the
// container's child (in the walked tree) at the run's start.
template <typename Tree>
Node* CurrentNodeOf(RangeTextWalker* walker) {
  Node* container = walker->CurrentContainer();
  if (container == nullptr || container->IsCharacterDataNode()) return container;
  // A null child is acceptable here, since IsMaskedTextNode answers false for null.
  return Tree::ChildAt(container, walker->Offset());
}


// A removed subtree has no document element above it: nothing to search there.
Node* Connected(Node* root) { return root != nullptr && root->IsConnected() ? root : nullptr; }

// The tree a search runs over: the node tree, or the flat tree with shadow content in place. The
// range text walker and its character walker answer node-tree positions in both.
struct DomTree {
  using PositionType = Position;
  using BackwardWalker = BackwardTextWalker;
  using BackwardCharacters = BackwardCharacterWalker;
  static Node* Root(const Position& position) { return Connected(SameEditabilityRoot(position)); }
  static Position FromNodeAndOffset(Node* node, int32_t offset) {
    return Position::FromNodeAndOffset(node, offset);
  }
  static Position FromWalk(const Position& position) { return position; }
  static Node* ChildAt(const Node* node, int32_t index) {
    return index < 0 ? nullptr : node->ChildAt(static_cast<uint32_t>(index));
  }
  static Position ForwardEquivalent(const Position& position) {
    return ForwardEquivalentPosition(position, BoundaryCrossing::Never);
  }
  static Position PreviousCandidate(const Position& position) {
    return PreviousDistinctCaretCandidate(position);
  }
  static bool AtStartOfTree(const Position& position) { return IsAtStartOfTree(position); }
  static Position Canonical(const Position& position, Affinity affinity) {
    return MakeDisplayPosition(PositionWithAffinity{position, affinity}).position();
  }
};

struct FlatTree {
  using PositionType = FlatPosition;
  using BackwardWalker = FlatTreeBackwardTextWalker;
  using BackwardCharacters = FlatTreeBackwardCharacterWalker;
  static Node* Root(const FlatPosition& position) {
    return Connected(SameEditabilityRootInFlatTree(position));
  }
  // As the node-tree form: text keeps its offset, a node that is atomic for editing is anchored
  // before or after itself.
  static FlatPosition FromNodeAndOffset(Node* node, int32_t offset) {
    if (node != nullptr && !node->IsTextNode() && IsAtomicForEditing(node)) {
      // Offset 0 becomes the place before the node and every other offset the place after it; an
      // offset inside an atomic node is never kept.
      return FlatPosition(node, offset == 0 ? AnchorKind::Before : AnchorKind::After);
    }
    return FlatPosition::Make(node, offset);
  }
  // Needed only for forward results, where the shared walkers hand back a Position. The backward
  // flat-tree walkers already answer in flat-tree terms and are returned without this step.
  static FlatPosition FromWalk(const Position& position) { return ToFlatPosition(position); }
  static Node* ChildAt(const Node* node, int32_t index) {
    return index < 0 ? nullptr : FlatTreeChildAt(node, static_cast<uint32_t>(index));
  }
  static FlatPosition ForwardEquivalent(const FlatPosition& position) {
    return ForwardEquivalentPositionInFlatTree(position, BoundaryCrossing::Never);
  }
  static FlatPosition PreviousCandidate(const FlatPosition& position) {
    return PreviousDistinctCaretCandidate(position);
  }
  static bool AtStartOfTree(const FlatPosition& position) {
    return IsAtStartOfFlatTree(position);
  }
  static FlatPosition Canonical(const FlatPosition& position, Affinity affinity) {
    return MakeDisplayPositionInFlatTree(FlatPositionWithAffinity{position, affinity}).position();
  }
};

}  // namespace

uint32_t BackwardSliceLength(const char16_t* characters, uint32_t count, uint32_t wanted) {
  if (wanted >= count) return count;
  uint32_t cut = count - wanted;  // the slice is [cut, count)
  // With count 10 and wanted 4 the cut is at 6. If units 5 and 6 form a surrogate pair, the slice
  // starts at 5 and is 5 units long, so the rule never sees half a character at the front of its
  // text.
  if (cut > 0 && U16_IS_LEAD(characters[cut - 1]) && U16_IS_TRAIL(characters[cut])) {
    return wanted + 1;
  }
  return wanted;
}

uint32_t LastCodePointIndex(const char16_t* characters, uint32_t length) {
  if (length == 0) return 0;
  // For 5 units ending in a surrogate pair the answer is 3, otherwise 4.
  if (length >= 2 && U16_IS_LEAD(characters[length - 2]) &&
      U16_IS_TRAIL(characters[length - 1])) {
    return length - 2;
  }
  return length - 1;
}

bool IsAtStartOfFlatTree(const FlatPosition& position) {
  return position.AnchorNode() != nullptr && FlatTreeParent(position.AnchorNode()) == nullptr &&
         position.StoredOffset() == 0;
}

bool IsMaskedTextNode(const Node* node) {
  if (node == nullptr) return false;
  LayoutNode* layout = node->GetLayoutNode();
  if (layout == nullptr || layout->style() == nullptr) return false;
  // The field is looked up once, on the first call that gets this far, and that answer is kept for
  // all later calls, a null one included.
  static const KeywordField* field = KeywordFieldFor(kPropertyWebkitTextSecurity);
  return field != nullptr && ReadKeywordField(*field, *layout->style()) != 0;
}

namespace {

template <typename Tree>
char32_t CodePointAfterIn(const typename Tree::PositionType& position) {
  const auto place = Tree::ForwardEquivalent(position);
  // Only a place inside text has a character to read; a place anchored on an element, or before or
  // after a node, gives 0.
  if (place.Kind() != AnchorKind::Offset || place.AnchorNode() == nullptr ||
      !place.AnchorNode()->IsTextNode()) {
    return 0;
  }
  const RefString& data = static_cast<CharacterData*>(place.AnchorNode())->data();
  uint32_t offset = static_cast<uint32_t>(std::max<int32_t>(place.StoredOffset(), 0));
  if (data.IsNull() || offset >= data.Length()) return 0;
  char16_t lead = data[offset];
  // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lead with no trail after
  // it falls through and is returned as the single unit it is.
  if (U16_IS_LEAD(lead) && offset + 1 < data.Length() && U16_IS_TRAIL(data[offset + 1])) {
    return 0x10000 + ((static_cast<char32_t>(lead) - 0xD800) << 10) +
           (static_cast<char32_t>(data[offset + 1]) - 0xDC00);
  }
  return lead;
}

// Steps back one caret candidate and reads the character that follows it, so "before" is answered
// by the same reader as "after".
template <typename Tree>
char32_t CodePointBeforeIn(const typename Tree::PositionType& position) {
  const auto before = Tree::PreviousCandidate(position);
  if (before.IsNull() || Tree::AtStartOfTree(before)) return 0;
  const auto place = Tree::Canonical(before, Affinity::kDownstream);
  // If the canonical form of the earlier candidate is the position itself, the character after it
  // would be the one following the position, not the one preceding it, so there is no answer.
  if (place.IsNull() || Tree::PositionType::Equals(place, position)) return 0;
  return CodePointAfterIn<Tree>(place);
}

template <typename Tree>
typename Tree::PositionType FindBackward(const typename Tree::PositionType& position,
                                         TextBoundaryCallback rule) {
  using P = typename Tree::PositionType;
  Node* root = Tree::Root(position);
  if (root == nullptr) return P();
  const P start = Tree::FromNodeAndOffset(root, 0).ToParentAnchored();
  const P end = position.ToParentAnchored();

  // The context after the position: the Complex_Context run that the word rules need to see
  // both sides of.
  ForwardTextBuffer suffix;
  // The character before the position decides this, because that is where the backward text ends.
  // If it needs no context, what follows the position cannot change the breaks and the suffix
  // stays empty.
  if (IsContextCharacter(CodePointBeforeIn<Tree>(position))) {
    RangeTextWalker walker(end, P(root, AnchorKind::After), RangeTextWalkerFlags());
    std::vector<char16_t> run;
    for (; !walker.AtEnd(); walker.Advance()) {
      run.clear();
      walker.CopyRunTo(&run, 0, walker.length());
      int32_t n = static_cast<int32_t>(run.size());
      int32_t lead = runtime_base::WordContextLeadLength(run.data(), n);
      suffix.AppendUnits(run.data(), static_cast<uint32_t>(lead));
      // A run of 8 units whose first 5 are context adds those 5 and ends the gathering. A run that
      // is context throughout, or empty, lets it go on into the next run.
      if (lead < n) break;
    }
  }
  const uint32_t suffix_length = suffix.Size();

  BackwardTextBuffer text;
  // The suffix goes in first because this buffer grows at its front: runs read later land ahead of
  // it and the whole stays in reading order. The position then lies at text.Size() -
  // suffix_length.
  text.AppendUnits(suffix.Text().data(), suffix_length);

  typename Tree::BackwardWalker walker;
  if (start.AnchorNode() != nullptr) {
    walker = Tree::BackwardWalker::Construct(
        Tree::FromNodeAndOffset(start.AnchorNode(), WalkOffset(start)),
        Tree::FromNodeAndOffset(end.AnchorNode(), WalkOffset(end)), 0);
  }
  uint32_t next = 0;
  uint32_t remaining = 0;
  bool needs_more = false;
  for (; !walker.AtEnd(); walker.Advance()) {
    const uint32_t run_length = static_cast<uint32_t>(walker.run_length());
    if (IsMaskedTextNode(walker.current_node())) {
      AppendMask(&text, static_cast<int32_t>(run_length));
      // Clears the answer so that masked text counts as holding no boundary; the rule is not asked
      // until an unmasked run is reached.
      next = 0;
      continue;
    }
    const std::u16string run = walker.RunText();
    uint32_t taken = 0;
    bool found = false;
    // Takes the run from its end towards its start. A run of 10 units taken 4 at a time is read as
    // [6, 10), [2, 6) and [0, 2), with the rule asked after each piece.
    while (taken < run_length) {
      uint32_t available = run_length - taken;
      uint32_t slice = BackwardSliceLength(run.data(), available,
                                           std::min(available, text.Capacity()));
      text.AppendUnits(run.data() + (available - slice), slice);
      taken += slice;
      next = rule(text.Text().data(), text.Size(), text.Size() - suffix_length, true, &needs_more);
      if (next != 0) {
        // Units of this run that lie ahead of the text read so far, needed to turn the rule's
        // index into an offset in the run.
        remaining = run_length - taken;
        found = true;
        break;
      }
    }
    if (found) break;
  }
  // The walk ran out while the rule was still waiting for text, so it is asked once more and told
  // that nothing further will come.
  if (needs_more) {
    next = rule(text.Text().data(), text.Size(), text.Size() - suffix_length, false, &needs_more);
  }

  if (next == 0) return walker.AtEnd() ? walker.StartPosition() : position;

  // A walk that has run out may have no current run, in which case the node where the walk was to
  // end stands in for it.
  Node* container = walker.run_container() != nullptr ? walker.run_container()
                                                      : walker.start_node();
  // The rule's index counts from the front of the buffer, which is the slice read last. In a run
  // of 10 units with 4 taken, next = 2 and remaining = 6 give offset 8.
  uint32_t offset = next + remaining;
  if (container != nullptr && container->IsTextNode() &&
      offset <= static_cast<CharacterData*>(container)->data().Length()) {
    return P::Make(container, static_cast<int32_t>(offset));
  }
  // The boundary is not a usable offset in one text node, so it is reached by walking back from
  // the position again. With 20 units in the buffer, a suffix of 3 and next = 5, that is 12
  // characters.
  auto characters = Tree::BackwardCharacters::Construct(
      Tree::FromNodeAndOffset(start.AnchorNode(), WalkOffset(start)),
      Tree::FromNodeAndOffset(end.AnchorNode(), WalkOffset(end)), 0);
  characters.Advance(static_cast<int32_t>(text.Size() - suffix_length - next));
  return characters.EndPosition();
}

template <typename Tree>
typename Tree::PositionType FindForward(const typename Tree::PositionType& position,
                                        TextBoundaryCallback rule) {
  using P = typename Tree::PositionType;
  Node* root = Tree::Root(position);
  if (root == nullptr) return P();
  Document* document = root->scope()->document();
  const P from = position.ToParentAnchored();

  // The context before the position, for Complex_Context text.
  BackwardTextBuffer prefix;
  if (IsContextCharacter(CodePointAfterIn<Tree>(position))) {
    // The context walk may reach back to the start of the document, so unlike the searched text it
    // is not held to the root that shares the position's editability.
    const P first = P::FirstInNode(document);
    auto walker = Tree::BackwardWalker::Construct(
        Tree::FromNodeAndOffset(first.AnchorNode(), WalkOffset(first)),
        Tree::FromNodeAndOffset(from.AnchorNode(), WalkOffset(from)), 0);
    for (; !walker.AtEnd(); walker.Advance()) {
      const std::u16string run = walker.RunText();
      int32_t n = static_cast<int32_t>(run.size());
      int32_t tail = runtime_base::WordContextTailStart(run.data(), n);
      prefix.AppendUnits(run.data() + tail, static_cast<uint32_t>(n - tail));
      // A tail that starts past index 0 means the run holds something other than context, so the
      // context is complete.
      if (tail > 0) break;
    }
  }
  const uint32_t prefix_length = prefix.Size();

  ForwardTextBuffer text;
  text.AppendUnits(prefix.Text().data(), prefix_length);

  const P walk_start = Tree::FromNodeAndOffset(from.AnchorNode(), from.StoredOffset());
  const P end = P::LastInNode(root);
  RangeTextWalker walker(walk_start, end, RangeTextWalkerFlags(kBetweenVisiblePositions));
  uint32_t offset = prefix_length;
  uint32_t next = kForwardNotFound;
  bool needs_more = false;
  std::vector<char16_t> slice;
  for (; !walker.AtEnd(); walker.Advance()) {
    const int32_t run_length = walker.length();
    if (IsMaskedTextNode(CurrentNodeOf<Tree>(&walker))) {
      AppendMask(&text, run_length);
      // A forward answer equal to the text's size means "none yet", so the masked run is passed
      // over and the walk goes on.
      next = text.Size();
      continue;
    }
    int32_t taken = 0;
    do {
      slice.clear();
      taken += walker.CopyRunTo(&slice, taken, static_cast<int32_t>(text.Capacity()));
      text.AppendUnits(slice.data(), static_cast<uint32_t>(slice.size()));
      next = rule(text.Text().data(), text.Size(), offset, true, &needs_more);
      // Once the rule has decided, the next question can start at the last code point, which is
      // still open because the text after it may join it. While the rule wants more, the offset
      // stays put so that the undecided stretch is examined again from the same place.
      if (!needs_more) offset = LastCodePointIndex(text.Text().data(), text.Size());
    } while (next == text.Size() && taken < run_length);
    if (next != text.Size()) break;
  }
  if (needs_more) {
    // The last question starts again from the position itself, not from the moving offset, because
    // the rule has left something undecided.
    next = rule(text.Text().data(), text.Size(), prefix_length, false, &needs_more);
  }

  if (walker.AtEnd() && next == text.Size()) return Tree::FromWalk(walker.StartPosition());
  // A boundary inside the gathered prefix lies before the position: none forwards. (Counting
  // next - prefix_length - 1 characters would wrap.)
  if (next == kForwardNotFound || next <= prefix_length) return position;

  // Must use the same start, end and flags as the walk above: the count taken from that text is
  // spent on this one, and different text would put the boundary elsewhere.
  CharacterWalker characters(walk_start, end, RangeTextWalkerFlags(kBetweenVisiblePositions));
  // Stops on the last character before the boundary, whose end is the result. With a prefix of 2
  // and next = 7 the boundary follows the fifth character, so the walker advances by 4.
  characters.Advance(static_cast<int32_t>(next - prefix_length - 1));
  P result = Tree::FromWalk(characters.EndPosition());
  if (characters.CurrentCharacter() == u'\n') {
    const P at = Tree::Canonical(result, Affinity::kDownstream);
    const P before = Tree::Canonical(Tree::FromWalk(characters.StartPosition()),
                                     Affinity::kDownstream);
    // Canonical places are compared because the two ends of the newline can be different positions
    // that show the caret in the same spot.
    if (P::Equals(at, before)) {
      // A newline between blocks is a collapsed run: its end does not move the caret, so the
      // boundary is the place after it.
      characters.Advance(1);
      result = Tree::FromWalk(characters.StartPosition());
    }
  }
  return result;
}

}  // namespace

char32_t CodePointAfter(const Position& position) { return CodePointAfterIn<DomTree>(position); }
char32_t CodePointAfterInFlatTree(const FlatPosition& position) {
  return CodePointAfterIn<FlatTree>(position);
}
char32_t CodePointBefore(const Position& position) { return CodePointBeforeIn<DomTree>(position); }
char32_t CodePointBeforeInFlatTree(const FlatPosition& position) {
  return CodePointBeforeIn<FlatTree>(position);
}

// The exported functions only choose the tree, so a change to FindBackward or FindForward affects
// the node-tree and flat-tree searches alike.
Position FindTextBoundaryBackward(const Position& position, TextBoundaryCallback rule) {
  return FindBackward<DomTree>(position, rule);
}
FlatPosition FindTextBoundaryBackwardInFlatTree(const FlatPosition& position,
                                                TextBoundaryCallback rule) {
  return FindBackward<FlatTree>(position, rule);
}
Position FindTextBoundaryForward(const Position& position, TextBoundaryCallback rule) {
  return FindForward<DomTree>(position, rule);
}
FlatPosition FindTextBoundaryForwardInFlatTree(const FlatPosition& position,
                                               TextBoundaryCallback rule) {
  return FindForward<FlatTree>(position, rule);
}

}  // namespace engine
