// The frame's selection over laid-out pages: the owner made with the frame, its cache computing
// the shown selection once per change, the ends following script edits of the text, and the
// page's selectionchange listener running once per change.

#include <gtest/gtest.h>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/html/window_object.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

// Records what the owner tells its frame's editor.
struct RecordingEditor final : SelectionChangeListener {
  void OnSelectionChanged(const Position&, uint32_t) override {}
  void EndTypingRun() override { ++typing_runs_ended; }
  void ClearTypingStyle() override { ++typing_styles_cleared; }
  int32_t typing_runs_ended = 0;
  int32_t typing_styles_cleared = 0;
};

class SelectionOwnerTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  SelectionOwner& Owner() {
    SelectionOwner* owner = SelectionOwner::Of(*frame_);
    EXPECT_NE(owner, nullptr);
    return *owner;
  }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void Select(Node* base, int32_t base_offset, Node* extent, int32_t extent_offset) {
    SelectionEndpoints endpoints;
    endpoints.base = Position::Make(base, base_offset);
    endpoints.extent = Position::Make(extent, extent_offset);
    Owner().SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  static std::string At(const Position& p) {
    if (p.IsNull()) return "null";
    return NodeName(p.AnchorNode()) + "@" + std::to_string(p.StoredOffset()) + "/" +
           std::to_string(static_cast<int>(p.Kind()));
  }
  std::string Ends() {
    const SelectionEndpoints& e = Owner().endpoints();
    return At(e.base) + " " + At(e.extent);
  }
};

TEST_F(SelectionOwnerTest, ReadsComputeOnceUntilTheSelectionOrTheDocumentChanges) {
  ShowTextPage("<p id=p>abcdef</p>");
  Select(TextOf("p"), 1, TextOf("p"), 4);
  SelectionCache& cache = Owner().cache();
  const DisplaySelection& shown = Owner().DisplaySelectionAfterUpdate();
  EXPECT_EQ(shown.kind(), kRangeSelection);
  EXPECT_TRUE(shown.base_is_first());
  int64_t computed = cache.computations();
  Owner().DisplaySelectionAfterUpdate();
  Owner().DisplaySelectionWithoutUpdate();
  EXPECT_EQ(cache.computations(), computed);
  // A style change schedules a frame update: the next read computes again.
  Run("document.getElementById('p').style.color = 'red'");
  EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kRangeSelection);
  EXPECT_EQ(cache.computations(), computed + 1);
  // Base after extent: start and end come out in document order.
  Select(TextOf("p"), 5, TextOf("p"), 2);
  const DisplaySelection& backward = Owner().DisplaySelectionAfterUpdate();
  EXPECT_FALSE(backward.base_is_first());
  EXPECT_EQ(At(backward.start()), At(Position::Make(TextOf("p"), 2)));
  EXPECT_EQ(At(backward.end()), At(Position::Make(TextOf("p"), 5)));
  // The flat-tree form of the same selection, computed once until the next change.
  const FlatDisplaySelection& flat = cache.RefreshFlatTree();
  EXPECT_EQ(flat.kind(), kRangeSelection);
  EXPECT_FALSE(flat.base_is_first());
  EXPECT_EQ(flat.start().AnchorNode(), TextOf("p"));
  EXPECT_EQ(flat.start().StoredOffset(), 2);
  int64_t flat_computed = cache.flat_tree_computations();
  cache.RefreshFlatTree();
  EXPECT_EQ(cache.flat_tree_computations(), flat_computed);
}

TEST_F(SelectionOwnerTest, EndsFollowScriptEditsOfTheText) {
  ShowTextPage("<p id=p>abcdef</p><p id=q>xy</p>");
  Node* text = TextOf("p");
  // Replacing 2 characters at 2 by 5: 5 -> 8, 3 -> 2, 2 stays.
  struct Case {
    int32_t base, extent;
    const char* after;
  } replace_cases[] = {{5, 3, "8 2"}, {2, 2, "2 2"}};
  for (const Case& c : replace_cases) {
    Run("document.getElementById('p').firstChild.data = 'abcdef'");
    Select(text, c.base, text, c.extent);
    Run("document.getElementById('p').firstChild.replaceData(2, 2, '12345')");
    const SelectionEndpoints& e = Owner().endpoints();
    EXPECT_EQ(std::to_string(e.base.StoredOffset()) + " " + std::to_string(e.extent.StoredOffset()),
              c.after);
  }
  // A split of six characters at 3 moves 5 to 2 in the new node; 3 stays.
  Run("document.getElementById('p').firstChild.data = 'abcdef'");
  Select(text, 5, text, 3);
  Run("window.tail = document.getElementById('p').firstChild.splitText(3)");
  Node* tail = text->nextSibling();
  ASSERT_NE(tail, nullptr);
  EXPECT_EQ(Owner().endpoints().base.AnchorNode(), tail);
  EXPECT_EQ(Owner().endpoints().base.StoredOffset(), 2);
  EXPECT_EQ(Owner().endpoints().extent.AnchorNode(), text);
  EXPECT_EQ(Owner().endpoints().extent.StoredOffset(), 3);
  // Merging back (normalize): 2 in the merged node becomes 5 in the receiving one, and a place
  // before the merged node becomes the receiving node's old length, not its new one.
  SelectionEndpoints before_tail;
  before_tail.base = Position::Make(tail, 2);
  before_tail.extent = Position(tail, AnchorKind::Before);
  Owner().SetSelection(before_tail, SelectionOptions::Programmatic, 0, 0);
  Run("document.getElementById('p').normalize()");
  EXPECT_EQ(Ends(), "\"abcdef\" in p@5/0 \"abcdef\" in p@3/0");
  // A place in the parent at the merged node's index goes to the join in the receiving node.
  Run("document.getElementById('p').firstChild.splitText(3)");
  Select(ById("p"), 1, ById("p"), 1);
  Run("document.getElementById('p').normalize()");
  EXPECT_EQ(Ends(), "\"abcdef\" in p@3/0 \"abcdef\" in p@3/0");
  // A caret after the text node stays after it when the text is replaced.
  SelectionEndpoints after;
  after.base = after.extent = Position(text, AnchorKind::After);
  Owner().SetSelection(after, SelectionOptions::Programmatic, 0, 0);
  Run("document.getElementById('p').firstChild.replaceData(0, 6, 'zz')");
  EXPECT_EQ(Owner().endpoints().base.Kind(), AnchorKind::After);
  EXPECT_EQ(Owner().endpoints().base.AnchorNode(), text);
  // Removing all children of the element holding both ends collapses them to its start and
  // clears granularity and flags.
  SelectionEndpoints in_q;
  in_q.base = Position::Make(TextOf("q"), 1);
  in_q.extent = Position::Make(TextOf("q"), 2);
  in_q.granularity = kWordGranularity;
  in_q.directional = 1;
  Owner().SetSelection(in_q, SelectionOptions::Programmatic, 0, kWordGranularity);
  Run("document.getElementById('q').textContent = ''");
  EXPECT_EQ(Ends(), "q@0/3 q@0/3");
  EXPECT_EQ(Owner().endpoints().granularity, 0);
  EXPECT_EQ(Owner().endpoints().directional, 0);
}

TEST_F(SelectionOwnerTest, SelectionChangeIsQueuedAndRunsOncePerChange) {
  ShowTextPage("<p id=p>abcdef</p>");
  Run("window.changes = 0; document.addEventListener('selectionchange', () => ++changes)");
  Select(TextOf("p"), 1, TextOf("p"), 1);
  // Queued, not dispatched at once.
  EXPECT_EQ(Run("changes"), "0");
  EXPECT_EQ(frame_->window()->queued_event_count(), 1u);
  // The same endpoints again are no change.
  Select(TextOf("p"), 1, TextOf("p"), 1);
  EXPECT_EQ(Owner().queued_selectionchange_count(), 1);
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("changes"), "1");
  Select(TextOf("p"), 1, TextOf("p"), 3);
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("changes"), "2");
  EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kRangeSelection);
  Owner().Clear();
  EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kNoSelection);
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("changes"), "3");
  // A new document starts without the old one's selection.
  Select(TextOf("p"), 1, TextOf("p"), 2);
  ShowTextPage("<p id=p>new</p>");
  EXPECT_TRUE(Owner().endpoints().IsNone());
  EXPECT_EQ(Owner().document(), frame_->document());
  EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().kind(), kNoSelection);
}

TEST_F(SelectionOwnerTest, SecondSetStillAppliesItsSideEffects) {
  ShowTextPage("<p id=p>abcdef</p>");
  SelectionEndpoints caret;
  caret.base = caret.extent = Position::Make(TextOf("p"), 0);
  EXPECT_TRUE(Owner().SetSelectionIfChanged(caret, SelectionOptions::Programmatic, 0));
  RecordingEditor editor;
  Owner().editor().listener = &editor;
  EXPECT_FALSE(Owner().SetSelectionIfChanged(caret, SelectionOptions::ClearTypingStyle, 3));
  EXPECT_EQ(editor.typing_styles_cleared, 1);
  EXPECT_EQ(Owner().granularity(), 3);
  // A caret before the text node differs from one at offset 0 in it.
  SelectionEndpoints before = caret;
  before.base = before.extent = Position(TextOf("p"), AnchorKind::Before);
  EXPECT_TRUE(Owner().SetSelectionIfChanged(before, SelectionOptions::Programmatic, 0));
  EXPECT_EQ(Owner().editor().selection_changes, 2);
  // A selection made over the flat tree arrives with node-tree ends.
  FlatSelectionEndpoints flat;
  flat.base = FlatPosition::Make(TextOf("p"), 1);
  flat.extent = FlatPosition::Make(TextOf("p"), 3);
  Owner().SetSelectionFromFlatTree(flat, 0);
  EXPECT_EQ(Ends(), "\"abcdef\" in p@1/0 \"abcdef\" in p@3/0");
  EXPECT_EQ(Owner().editor().selection_changes, 3);

  // A removal from the document ends an open typing run.
  const int32_t ended = editor.typing_runs_ended;
  Run("document.getElementById('p').remove()");
  EXPECT_EQ(editor.typing_runs_ended, ended + 1);
  Owner().editor().listener = nullptr;
}

// The record operations and the shown selection's small queries over real nodes.
TEST_F(SelectionOwnerTest, EndpointAndShownSelectionRules) {
  ShowTextPage("<p id=p>abcdef</p><div id=empty></div>");
  Node* text = TextOf("p");
  SelectionEndpoints backward;
  backward.base = Position::Make(text, 5);
  backward.extent = Position::Make(text, 2);
  EXPECT_TRUE(Position::Equals(backward.Start(), backward.extent));
  EXPECT_TRUE(Position::Equals(backward.End(), backward.base));
  SelectionEndpoints handle = backward;
  handle.handle_visible = 1;
  EXPECT_FALSE(SelectionEndpoints::Equals(backward, handle));
  SelectionEndpoints word;
  word.base = word.extent = Position::Make(text, 2);
  EXPECT_EQ(word.KindOf(), kCaretSelection);
  word.granularity = kWordGranularity;
  EXPECT_EQ(word.KindOf(), kRangeSelection);

  PositionRange empty = PositionRange::OfNodeContents(ById("empty"));
  EXPECT_EQ(empty.start.Kind(), AnchorKind::BeforeChildren);
  EXPECT_EQ(empty.end.Kind(), AnchorKind::AfterChildren);
  EXPECT_FALSE(empty.IsCollapsed());
  EXPECT_EQ(PositionRange::OfNodeContents(text).end.StoredOffset(), 6);
  EXPECT_TRUE(PositionRange::FromStartAndEnd(Position(), Position::Make(text, 1)).end.IsNull());

  Owner().DisplaySelectionAfterUpdate();
  // A null extent: a caret at the canonical base, base first.
  SelectionEndpoints no_extent;
  no_extent.base = Position::Make(text, 3);
  DisplaySelection caret = DisplaySelection::FromEndpoints(no_extent);
  EXPECT_EQ(caret.kind(), kCaretSelection);
  EXPECT_TRUE(caret.base_is_first());
  EXPECT_TRUE(Position::Equals(caret.extent(), caret.base()));
  // The trailing white-space bit lives only with word granularity.
  SelectionEndpoints range = backward;
  range.trailing_whitespace = 1;
  range.granularity = kWordGranularity;
  EXPECT_TRUE(DisplaySelection::FromEndpoints(range).trailing_whitespace());
  range.granularity = kSentenceGranularity;
  EXPECT_FALSE(DisplaySelection::FromEndpoints(range).trailing_whitespace());
  // A caret's style range is the collapsed place before it, parent-anchored.
  PositionRange style = SelectionToPositionRange(caret);
  EXPECT_TRUE(style.IsCollapsed());
  EXPECT_EQ(style.start.ContainerNode(), text);
  EXPECT_EQ(SelectionToPositionRange(DisplaySelection()).start.IsNull(), true);
  // A range over the same place is a caret; a range keeps affinity 1.
  DisplaySelection ordered;
  ordered.SetOrderedEnds(Position::Make(text, 4), Position::Make(text, 1));
  EXPECT_EQ(ordered.kind(), kRangeSelection);
  EXPECT_FALSE(ordered.base_is_first());
  EXPECT_EQ(ordered.start().StoredOffset(), 1);
  ordered.SetOrderedEnds(Position::Make(text, 2), Position::Make(text, 2));
  EXPECT_EQ(ordered.kind(), kCaretSelection);
}

// Stores that change nothing: a null base over a stored null base, and a replace in a text node
// that is not in the document.
TEST_F(SelectionOwnerTest, CacheIgnoresNonChanges) {
  ShowTextPage("<p id=p>abcdef</p>");
  SelectionCache& cache = Owner().cache();
  SelectionEndpoints none;
  none.affinity = 0;
  none.directional = 1;
  cache.SetSelection(none);
  EXPECT_EQ(cache.endpoints().affinity, 1);
  EXPECT_EQ(cache.endpoints().directional, 0);
  // The empty selection is computed as empty, and then reads as empty in the flat tree without
  // a flat-tree computation.
  EXPECT_EQ(cache.Refresh().kind(), kNoSelection);
  int64_t flat = cache.flat_tree_computations();
  EXPECT_EQ(cache.RefreshFlatTree().kind(), kNoSelection);
  EXPECT_EQ(cache.flat_tree_computations(), flat);

  Run("window.loose = document.createTextNode('abcdef')");
  Run("document.body.appendChild(loose)");
  Node* loose = ById("p")->parentNode()->lastChild();
  SelectionEndpoints in_loose;
  in_loose.base = in_loose.extent = Position::Make(loose, 5);
  cache.SetSelection(in_loose);
  Run("loose.remove(); loose.replaceData(0, 3, '')");
  // The removal moved the ends out of the node; the replace afterwards leaves them.
  Position after_removal = cache.endpoints().base;
  EXPECT_NE(after_removal.AnchorNode(), loose);
  cache.OnTextReplaced(loose, 0, 3, 0);
  EXPECT_TRUE(Position::Equals(cache.endpoints().base, after_removal));
  // A stored end inside a disconnected node stays put on a replace there.
  cache.SetSelection(in_loose);
  cache.OnTextReplaced(loose, 0, 3, 0);
  EXPECT_EQ(cache.endpoints().base.StoredOffset(), 5);
}

// A change into editable content focuses its editing host when the frame has the page's focus;
// with SelectionOptions::KeepFocus it does not.
TEST_F(SelectionOwnerTest, AChangeFocusesTheEditingHost) {
  ShowTextPage("<p id=p>abc</p><div id=edit contenteditable>xyz</div>");
  Owner().set_focused(true);
  SelectionEndpoints in_edit;
  in_edit.base = in_edit.extent = Position::Make(TextOf("edit"), 1);
  in_edit.affinity = 1;
  SelectionEndpoints kept = in_edit;
  kept.extent = Position::Make(TextOf("edit"), 2);
  Owner().SetSelection(kept, SelectionOptions::Programmatic | SelectionOptions::KeepFocus, 0, 0);
  EXPECT_EQ(Run("document.activeElement.id"), "");
  Owner().SetSelection(in_edit, SelectionOptions::Programmatic, 0, 0);
  EXPECT_EQ(Run("document.activeElement.id"), "edit");
}

// The frame layer reads the selection's kind and bounds from the owner: a range over "bcd" of a
// 10px text is 30 pixels wide; a caret is a thin rectangle at its place.
TEST_F(SelectionOwnerTest, TheFrameLayerReadsKindAndBounds) {
  ShowTextPage("<p id=p>abcdef</p>");
  Select(TextOf("p"), 1, TextOf("p"), 4);
  FrameSelectionState range = FrameSelectionSource::Current().SelectionOf(*frame_);
  EXPECT_EQ(range.kind, FrameSelectionKind::kRange);
  EXPECT_EQ(range.document, frame_->document());
  EXPECT_EQ(range.bounds.x, 10);
  EXPECT_EQ(range.bounds.width, 30);
  EXPECT_EQ(range.bounds.height, 10);
  Select(TextOf("p"), 2, TextOf("p"), 2);
  FrameSelectionState caret = FrameSelectionSource::Current().SelectionOf(*frame_);
  EXPECT_EQ(caret.kind, FrameSelectionKind::kCaret);
  EXPECT_EQ(caret.bounds.x, 20);
  EXPECT_GT(caret.bounds.height, 0);
  Owner().Clear();
  EXPECT_EQ(FrameSelectionSource::Current().SelectionOf(*frame_).kind, FrameSelectionKind::kNone);
}

// A left press over text places the caret there, as the user's change (options 7); only a press
// made from touch shows the handles. The page hears one selectionchange. A press the page
// cancels places nothing.
TEST_F(SelectionOwnerTest, APressPlacesTheCaretUnderThePointer) {
  ShowTextPage("<p id=p>abcdef</p><p id=q>ghij</p>");
  Run("window.changes = 0; document.addEventListener('selectionchange', () => ++changes);"
      "document.getElementById('q').addEventListener('mousedown', e => e.preventDefault())");
  auto press = [&](float x, float y) {
    frame_->event_handler().HandleMouseInput(runtime_base::MakeNativeMouseInput(
        runtime_base::kInputButtonDown, x, y, x, y, runtime_base::kMouseButtonLeft, 1,
        runtime_base::kModifierLeftButton, 1000.0));
    frame_->event_handler().HandleMouseInput(runtime_base::MakeNativeMouseInput(
        runtime_base::kInputButtonUp, x, y, x, y, runtime_base::kMouseButtonLeft, 1, 0, 1000.0));
  };
  // The paragraphs' default margins are 1em: "abcdef" lies at y 10 to 20, 10px a character.
  press(32, 15);
  const DisplaySelection& caret = Owner().DisplaySelectionAfterUpdate();
  EXPECT_EQ(caret.kind(), kCaretSelection);
  EXPECT_EQ(caret.start().AnchorNode(), TextOf("p"));
  EXPECT_EQ(caret.start().StoredOffset(), 3);
  EXPECT_FALSE(Owner().HandleVisible());
  EXPECT_EQ(Owner().editor().last_options, SelectionOptions::User);
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("changes"), "1");
  // The cancelled press over the second paragraph leaves the caret where it was.
  press(12, 35);
  EXPECT_EQ(Owner().DisplaySelectionAfterUpdate().start().AnchorNode(), TextOf("p"));
}

}  // namespace
}  // namespace engine
