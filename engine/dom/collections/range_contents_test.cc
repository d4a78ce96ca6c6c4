#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

// A boundary: the path of child indexes from the body to the container, and the offset.
struct Point {
  std::vector<int> path;
  int32_t offset;
};

class RangeContentsTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    html_ = NewElement("html");
    document()->AppendChild(html_, &errors_);
    body_ = NewElement("body");
    html_->AppendChild(body_, &errors_);
  }

  static std::string Markup(const Node* node) {
    return RefStringToUtf8(static_cast<const Element*>(node)->InnerHtml());
  }
  std::string BodyMarkup() const { return Markup(body_); }
  std::string FragmentMarkup(DocumentFragment* fragment) {
    if (fragment == nullptr) return "(null)";
    Element* holder = NewElement("div");
    holder->AppendChild(fragment, &errors_);
    return Markup(holder);
  }

  Node* At(const std::vector<int>& path) const {
    Node* node = body_;
    for (int index : path) node = node->ChildAt(static_cast<uint32_t>(index));
    return node;
  }
  // The path from the body to `node` (empty for the body; {-1} for a node outside it).
  std::vector<int> PathOf(Node* node) const {
    std::vector<int> path;
    for (; node != nullptr && node != body_; node = node->parentNode()) {
      path.insert(path.begin(), static_cast<int>(node->NodeIndex()));
    }
    if (node == nullptr) return {-1};
    return path;
  }

  Range* RangeOver(const std::string& markup, const Point& start, const Point& end) {
    body_->SetInnerHtml(Str(markup.c_str()), &errors_);
    Range* range = Range::Create(document());
    range->SetStart(At(start.path), start.offset);
    range->SetEnd(At(end.path), end.offset);
    return range;
  }

  void ExpectBoundary(BoundaryPointRecord& point, const Point& expected, const char* which) {
    EXPECT_EQ(PathOf(point.container()), expected.path) << which;
    EXPECT_EQ(point.Offset(), expected.offset) << which;
  }

  Element* html_ = nullptr;
  Element* body_ = nullptr;
};

// Deleting, extracting and cloning the same ranges: what the fragment holds, what the tree keeps
// and where the range ends up.
TEST_F(RangeContentsTest, DeleteExtractAndCloneShareOneWalk) {
  struct Case {
    const char* name;
    const char* markup;
    Point start, end;
    const char* fragment;  // extracted and cloned
    const char* remains;   // after delete and extract
    Point collapsed_at;    // after delete and extract
  };
  // clang-format off
  const Case cases[] = {
      {"inside one text node", "<p>abcdef</p>", {{0, 0}, 1}, {{0, 0}, 4}, "bcd", "<p>aef</p>",
       {{0, 0}, 1}},
      {"collapsed", "<p>abc</p>", {{0, 0}, 2}, {{0, 0}, 2}, "", "<p>abc</p>", {{0, 0}, 2}},
      {"children of one element", "<div><i>1</i><i>2</i><i>3</i></div>", {{0}, 1}, {{0}, 2},
       "<i>2</i>", "<div><i>1</i><i>3</i></div>", {{0}, 1}},
      {"partial text nodes at both ends", "<p>ab<b>cd</b></p><p>ef<i>gh</i></p>",
       {{0, 1, 0}, 1}, {{1, 1, 0}, 1}, "<p><b>d</b></p><p>ef<i>g</i></p>",
       "<p>ab<b>c</b></p><p><i>h</i></p>", {{}, 1}},
      {"from the common ancestor into a text node", "<div>x<b>yz</b>w</div>", {{0}, 0},
       {{0, 1, 0}, 1}, "x<b>y</b>", "<div><b>z</b>w</div>", {{0}, 0}},
      {"from a text node to the common ancestor's end", "<div>x<b>yz</b>w</div>",
       {{0, 1, 0}, 1}, {{0}, 3}, "<b>z</b>w", "<div>x<b>y</b></div>", {{0}, 2}},
      {"covered siblings between partial ends", "<p>a<b>1</b><b>2</b>c</p>", {{0, 0}, 0},
       {{0, 3}, 1}, "a<b>1</b><b>2</b>c", "<p></p>", {{0}, 1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Range* range = RangeOver(c.markup, c.start, c.end);
    EXPECT_EQ(FragmentMarkup(range->CloneContents(&errors_)), c.fragment);
    EXPECT_EQ(BodyMarkup(), c.markup);
    ExpectBoundary(range->start(), c.start, "clone start");
    ExpectBoundary(range->end(), c.end, "clone end");

    range = RangeOver(c.markup, c.start, c.end);
    EXPECT_EQ(FragmentMarkup(range->ExtractContents(&errors_)), c.fragment);
    EXPECT_EQ(BodyMarkup(), c.remains);
    ExpectBoundary(range->start(), c.collapsed_at, "extract start");
    ExpectBoundary(range->end(), c.collapsed_at, "extract end");

    range = RangeOver(c.markup, c.start, c.end);
    range->DeleteContents(&errors_);
    EXPECT_EQ(BodyMarkup(), c.remains);
    ExpectBoundary(range->start(), c.collapsed_at, "delete start");
    ExpectBoundary(range->end(), c.collapsed_at, "delete end");
    EXPECT_FALSE(errors_.HadError());
  }
}

TEST_F(RangeContentsTest, ADocumentTypeInTheRangeRefusesExtractAndClone) {
  body_->SetInnerHtml(Str("<p>text</p>"), &errors_);
  document()->InsertBefore(document()->CreateDocumentType(Str("html"), RefString(), RefString()),
                           html_, &errors_);
  Range* range = Range::Create(document());
  range->SetStart(document(), 0);
  range->SetEnd(body_->firstChild()->firstChild(), 2);

  EXPECT_EQ(range->ExtractContents(&errors_), nullptr);
  EXPECT_EQ(errors_.code(), kHierarchyRequestErrorCode);
  EXPECT_EQ(document()->CountChildren(), 2u);
  EXPECT_EQ(BodyMarkup(), "<p>text</p>");
  EXPECT_EQ(range->start().container(), document());
  EXPECT_EQ(range->end().Offset(), 2);

  // Cloning meets it when the copy goes into the fragment.
  errors_.Clear();
  range->CloneContents(&errors_);
  EXPECT_EQ(errors_.code(), kHierarchyRequestErrorCode);
  EXPECT_EQ(BodyMarkup(), "<p>text</p>");

  // Without the document type in it, the same kind of range extracts.
  errors_.Clear();
  range->SetStart(document(), 1);
  DocumentFragment* fragment = range->ExtractContents(&errors_);
  EXPECT_FALSE(errors_.HadError());
  ASSERT_NE(fragment, nullptr);
  EXPECT_EQ(fragment->firstChild()->nodeName(), html_->nodeName());
}

TEST_F(RangeContentsTest, InsertNodeSplitsTextAndPlacesTheEnd) {
  // A collapsed range inside a text node: the text splits around the node, the start stays at
  // the end of the first half and the end goes right after the node.
  Range* range = RangeOver("<p>abcd</p>", {{0, 0}, 2}, {{0, 0}, 2});
  range->InsertNode(NewElement("b"), &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(BodyMarkup(), "<p>ab<b></b>cd</p>");
  ExpectBoundary(range->start(), {{0, 0}, 2}, "start");
  ExpectBoundary(range->end(), {{0}, 2}, "end");

  // A range that is not collapsed keeps its end in the second half.
  range = RangeOver("<p>abcd</p>", {{0, 0}, 1}, {{0, 0}, 3});
  range->InsertNode(NewElement("b"), &errors_);
  EXPECT_EQ(BodyMarkup(), "<p>a<b></b>bcd</p>");
  ExpectBoundary(range->end(), {{0, 2}, 2}, "uncollapsed end");

  // A fragment's children go in order; the end follows the last of them.
  range = RangeOver("<p>x<i></i></p>", {{0}, 1}, {{0}, 1});
  DocumentFragment* fragment = document()->CreateDocumentFragment();
  fragment->AppendChild(NewText("t"), &errors_);
  fragment->AppendChild(NewElement("u"), &errors_);
  range->InsertNode(fragment, &errors_);
  EXPECT_EQ(BodyMarkup(), "<p>xt<u></u><i></i></p>");
  ExpectBoundary(range->start(), {{0}, 1}, "fragment start");
  ExpectBoundary(range->end(), {{0}, 3}, "fragment end");

  // A node moved from earlier in the same parent: the end follows the node where it now stands,
  // not the start offset it had before the move plus one.
  range = RangeOver("<p><b></b>x<i></i></p>", {{0}, 2}, {{0}, 2});
  range->InsertNode(At({0, 0}), &errors_);
  EXPECT_EQ(BodyMarkup(), "<p>x<b></b><i></i></p>");
  ExpectBoundary(range->start(), {{0}, 1}, "moved start");
  ExpectBoundary(range->end(), {{0}, 2}, "moved end");

  // The node that already stands just before the start: the start moves in front of it and
  // nothing moves in the tree.
  range = RangeOver("<p><b></b><i></i></p>", {{0}, 1}, {{0}, 1});
  range->InsertNode(At({0, 0}), &errors_);
  EXPECT_EQ(BodyMarkup(), "<p><b></b><i></i></p>");
  ExpectBoundary(range->start(), {{0}, 0}, "standing start");
  ExpectBoundary(range->end(), {{0}, 1}, "standing end");
  EXPECT_FALSE(errors_.HadError());
}

TEST_F(RangeContentsTest, InsertNodeRefusals) {
  struct Case {
    const char* name;
    int32_t code;
  } cases[] = {
      {"null node", kTypeErrorCode},
      {"start in a comment", kHierarchyRequestErrorCode},
      {"start in a parentless text node", kHierarchyRequestErrorCode},
      {"node holding the start", kHierarchyRequestErrorCode},
      {"document type into an element", kHierarchyRequestErrorCode},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    errors_.Clear();
    Range* range = RangeOver("<p>ab<!--c--></p>", {{0, 0}, 1}, {{0, 0}, 1});
    std::string name = c.name;
    Node* node = NewElement("b");
    if (name == "null node") node = nullptr;
    if (name == "start in a comment") range->SetStart(At({0, 1}), 1);
    if (name == "start in a parentless text node") range->SetStart(NewText("loose"), 1);
    if (name == "node holding the start") node = At({0});
    if (name == "document type into an element") {
      node = document()->CreateDocumentType(Str("html"), RefString(), RefString());
    }
    range->InsertNode(node, &errors_);
    EXPECT_EQ(errors_.code(), c.code);
    EXPECT_EQ(BodyMarkup(), "<p>ab<!--c--></p>");
  }
  errors_.Clear();
}

TEST_F(RangeContentsTest, SurroundContentsWrapsAndSelectsTheNewParent) {
  // Within one text node: the covered characters go into the new parent, which the range then
  // selects; the new parent's old children go first.
  Range* range = RangeOver("<p>abcd</p>", {{0, 0}, 1}, {{0, 0}, 3});
  Element* span = NewElement("span");
  span->AppendChild(NewText("old"), &errors_);
  range->SurroundContents(span, &errors_);
  EXPECT_FALSE(errors_.HadError());
  EXPECT_EQ(BodyMarkup(), "<p>a<span>bc</span>d</p>");
  ExpectBoundary(range->start(), {{0}, 1}, "start");
  ExpectBoundary(range->end(), {{0}, 2}, "end");

  // Whole elements below one parent.
  range = RangeOver("<p><b>x</b><i>y</i></p>", {{0}, 0}, {{0}, 2});
  range->SurroundContents(NewElement("div"), &errors_);
  EXPECT_EQ(BodyMarkup(), "<p><div><b>x</b><i>y</i></div></p>");
}

TEST_F(RangeContentsTest, SurroundContentsRefusals) {
  // Containers in two different elements: the range partially covers a node that is not text.
  Range* range = RangeOver("<p><b>x</b><i>y</i></p>", {{0, 0, 0}, 0}, {{0, 1, 0}, 1});
  Element* wrapper = NewElement("span");
  range->SurroundContents(wrapper, &errors_);
  EXPECT_EQ(errors_.code(), kInvalidStateErrorCode);
  range->SetStart(At({0, 0}), 0);
  range->SetEnd(At({0, 1}), 1);
  errors_.Clear();
  range->SurroundContents(wrapper, &errors_);
  EXPECT_EQ(errors_.code(), kInvalidStateErrorCode);
  EXPECT_EQ(BodyMarkup(), "<p><b>x</b><i>y</i></p>");

  // A fragment cannot be a parent in the tree.
  errors_.Clear();
  range = RangeOver("<p>abc</p>", {{0, 0}, 0}, {{0, 0}, 1});
  range->SurroundContents(document()->CreateDocumentFragment(), &errors_);
  EXPECT_EQ(errors_.code(), 21);
  EXPECT_EQ(BodyMarkup(), "<p>abc</p>");
  errors_.Clear();
  range->SurroundContents(nullptr, &errors_);
  EXPECT_EQ(errors_.code(), kTypeErrorCode);
  errors_.Clear();
}

// The operations change the tree through its ordinary calls: other live ranges follow, and the
// events those calls raise arrive once the whole operation is done.
TEST_F(RangeContentsTest, LiveRangesAndDeferredEventsFollowTheChanges) {
  Range* range = RangeOver("<p>ab<b>cd</b></p><p>ef<i>gh</i></p>", {{0, 1, 0}, 1}, {{1, 1, 0}, 1});
  Range* inside = Range::Create(document());
  inside->SetStart(At({1, 0}), 1);
  inside->SetEnd(At({1, 1, 0}), 0);
  DomLog log;
  std::vector<std::string> seen;
  RecordingEventListener* listener = RecordEvents(document(), &log, {"DOMCharacterDataModified"});
  listener->on_event = [&](Node*, Event*) { seen.push_back(BodyMarkup()); };
  range->ExtractContents(&errors_);
  const std::string after = "<p>ab<b>c</b></p><p><i>h</i></p>";
  EXPECT_EQ(BodyMarkup(), after);
  EXPECT_EQ(seen, std::vector<std::string>({after, after}));
  // The inner range's start was in the text that moved out: it stays where that text was.
  ExpectBoundary(inside->start(), {{1}, 0}, "inner start");
  ExpectBoundary(inside->end(), {{1, 0, 0}, 0}, "inner end");
}

// A contextual fragment is parsed as the children of the start's element would be; the document
// and the root element fall back to the body, a new one when the document has none.
TEST_F(RangeContentsTest, TheStartChoosesTheContextOfAContextualFragment) {
  body_->SetInnerHtml(Str("<table><tbody><tr><td>cell</td></tr></tbody></table><p>text</p>"),
                      &errors_);
  auto fragment_at = [this](Node* container, int32_t offset, const char* markup) {
    Range* range = Range::Create(document());
    range->SetStart(container, offset);
    range->SetEnd(container, offset);
    return FragmentMarkup(range->CreateContextualFragment(Str(markup), &errors_));
  };
  Node* table = At({0});
  const char* row_markup = "<tr><td>x</td></tr>";
  EXPECT_EQ(fragment_at(document(), 0, row_markup), "x");
  EXPECT_EQ(fragment_at(html_, 0, row_markup), "x");
  EXPECT_EQ(fragment_at(table, 0, row_markup), "<tbody><tr><td>x</td></tr></tbody>");
  EXPECT_EQ(fragment_at(At({0, 0, 0}), 0, "<td>y</td>"), "<td>y</td>");
  // A text start gives its parent element: a paragraph's children.
  EXPECT_EQ(fragment_at(At({1, 0}), 2, "<td>z</td><b>w</b>"), "z<b>w</b>");

  html_->RemoveChild(body_, &errors_);
  EXPECT_EQ(fragment_at(document(), 0, "<td>x</td><i>y</i>"), "x<i>y</i>");
  EXPECT_EQ(html_->firstChild(), nullptr);
  EXPECT_FALSE(errors_.HadError());
}

}  // namespace
}  // namespace engine
