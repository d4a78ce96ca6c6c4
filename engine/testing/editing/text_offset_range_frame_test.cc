// Plain-text offsets and positions converted both ways over laid-out pages (text is 10px squares
// on 10px lines): one text, several blocks of a contenteditable, line breaks, images, a text
// control's inner editor, offsets past the text and ranges outside the scope.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/iterators/text_offset_range.h"
#include "engine/editing/positions/position_range.h"
#include "engine/html/forms/text_control_element.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class TextOffsetRangeTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static std::string At(const Position& p) {
    if (p.IsNull()) return "null";
    std::string text = NodeName(p.AnchorNode()) + "@" + std::to_string(p.StoredOffset());
    if (p.Kind() != AnchorKind::Offset) text += "/" + std::to_string(static_cast<int>(p.Kind()));
    return text;
  }
  static std::string Span(const PositionRange& r) { return At(r.start) + " " + At(r.end); }
  static std::string Offsets(const TextOffsetRange& r) {
    if (r.IsNotFound()) return "not found";
    return std::to_string(r.start) + "," + std::to_string(r.end);
  }
};

// Offsets to positions in one text, in several blocks, across a line break and an image, with
// the end clamped to the text and a start past it refused; and back to the same offsets.
TEST_F(TextOffsetRangeTest, OffsetsToPositionsAndBack) {
  ShowTextPage(
      "<div id=t contenteditable>abc</div>"
      "<div id=b contenteditable><div id=p1>ab</div><div id=p2>cd</div></div>"
      "<div id=r contenteditable>ab<br>cd</div>"
      "<div id=i contenteditable>a<img id=m style='width:10px;height:10px'>b</div>");
  struct Case {
    const char* scope;
    int32_t start;
    int32_t end;
    const char* positions;
    const char* back;  // the offsets the positions give back
  } cases[] = {
      {"t", 1, 2, "\"abc\" in t@1 \"abc\" in t@2", "1,2"},
      {"t", 0, 3, "\"abc\" in t@0 \"abc\" in t@3", "0,3"},
      {"t", 1, 99, "\"abc\" in t@1 \"abc\" in t@3", "1,3"},
      {"t", 4, 5, "null null", "not found"},
      // "ab\ncd": the offset after the paragraph break is the start of the second paragraph.
      {"b", 1, 4, "\"ab\" in p1@1 \"cd\" in p2@1", "1,4"},
      {"b", 3, 3, "\"cd\" in p2@0 \"cd\" in p2@0", "3,3"},
      // An end right after a line break lies at the start of the next line, not inside the br.
      {"r", 1, 3, "\"ab\" in r@1 \"cd\" in r@0", "1,3"},
      // An image reads as one character: the places are before and after it, never inside.
      {"i", 1, 2, "i@1 \"b\" in i@0", "1,2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scope) + " " + std::to_string(c.start) + "," +
                 std::to_string(c.end));
    Element* scope = ById(c.scope);
    PositionRange range =
        TextOffsetRange::CreateRange(TextOffsetRange::Make(c.start, c.end), scope);
    EXPECT_EQ(Span(range), c.positions);
    EXPECT_EQ(Offsets(TextOffsetRange::Create(scope, range)), c.back);
  }
}

// The empty offsets in an empty editable element name offset 0 of the walk's end container.
TEST_F(TextOffsetRangeTest, EmptyOffsetsInAnEmptyElement) {
  ShowTextPage("<div id=e contenteditable style='height:10px'></div>");
  PositionRange range = TextOffsetRange::CreateRange(TextOffsetRange::Make(0, 0), ById("e"));
  EXPECT_EQ(Span(range), "e@0 e@0");
  EXPECT_EQ(Span(TextOffsetRange::CreateRange(TextOffsetRange::Make(1, 1), ById("e"))),
            "null null");
}

// Ends outside the scope give not found; an end after the scope's last child is inside it, one
// after the scope itself is not. A live range reads its boundary points.
TEST_F(TextOffsetRangeTest, RangesOutsideTheScope) {
  ShowTextPage("<div id=o>xy</div><div id=s contenteditable>ab<b>cd</b></div>");
  Element* scope = ById("s");
  Node* outside = ById("o")->firstChild();
  Node* ab = scope->firstChild();
  Node* body = scope->parentNode();
  EXPECT_EQ(
      Offsets(TextOffsetRange::Create(scope, {Position::Make(outside, 1), Position::Make(ab, 1)})),
      "not found");
  EXPECT_EQ(
      Offsets(TextOffsetRange::Create(scope, {Position::Make(ab, 1), Position::Make(scope, 2)})),
      "1,4");
  EXPECT_EQ(Offsets(TextOffsetRange::Create(
                scope, {Position::Make(ab, 1), Position::Make(body, IndexOfNode(scope) + 1)})),
            "not found");
  EXPECT_EQ(Offsets(TextOffsetRange::Create(scope, PositionRange())), "not found");
  Range* live = Range::Create(scope->document());
  live->SetStart(ab, 2);
  live->SetEnd(scope->lastChild()->firstChild(), 1);
  EXPECT_EQ(Offsets(TextOffsetRange::CreateFromRange(scope, live)), "2,3");
  EXPECT_EQ(Offsets(TextOffsetRange::CreateFromRange(scope, nullptr)), "not found");
}

// A text control's inner editor is a scope like any other: offsets of the value map into its
// text node and back, past the value they are clamped or refused.
TEST_F(TextOffsetRangeTest, TextControlInnerEditor) {
  ShowTextPage("<input id=f value='hello'>");
  Element* editor = static_cast<TextControlElement*>(ById("f"))->InnerEditorElement();
  ASSERT_NE(editor, nullptr);
  Node* text = editor->firstChild();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(Span(TextOffsetRange::CreateRange(TextOffsetRange::Make(1, 4), editor)),
            "\"hello\" in inner-editor@1 \"hello\" in inner-editor@4");
  EXPECT_EQ(Span(TextOffsetRange::CreateRange(TextOffsetRange::Make(0, 99), editor)),
            "\"hello\" in inner-editor@0 \"hello\" in inner-editor@5");
  EXPECT_EQ(Span(TextOffsetRange::CreateRange(TextOffsetRange::Make(6, 7), editor)), "null null");
  EXPECT_EQ(
      Offsets(TextOffsetRange::Create(editor, {Position::Make(text, 1), Position::Make(text, 4)})),
      "1,4");
  EXPECT_EQ(Offsets(TextOffsetRange::Create(editor, {Position::Make(text, 5), Position::Make(text, 5)})),
            "5,5");
}

}  // namespace
}  // namespace engine
