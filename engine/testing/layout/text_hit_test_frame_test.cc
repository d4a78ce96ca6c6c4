// What a point over text hits in a laid-out page, and what the page's readers make of it: the
// hit test names the text node; mouse events go to the element the text sits in, which is also
// the element at the point for scripts and the start of the hover and active chains; the caret
// range under the point lies in the text. Text is 10px squares on 10px lines.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/collections/range.h"
#include "engine/dom/hooks/dom_frame_hooks.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/input/frame_event_handler.h"
#include "engine/frame/input/frame_hit_testing.h"
#include "engine/layout/hit_test_result.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

using runtime_base::SubpixelLength;

// On the line from 0 to 10: "ab " (0 to 30), the span's "word" (30 to 70), " cd" (70 to 100),
// then the generated "xy" of an empty span (100 to 120). The second paragraph's text (from 10
// to 20) sits in a shadow tree's slot; the third line (20 to 30) holds an inline block's text,
// the fourth (30 to 40) a shadow root's own text.
constexpr char kPage[] =
    "<style>span:hover { color: rgb(0, 128, 0) } span:active { color: rgb(255, 0, 0) }"
    " #gen::before { content: 'xy' }</style>"
    "<p id=para style='margin:0'>ab <span id=word>word</span> cd<span id=gen></span></p>"
    "<p id=host style='margin:0'>slotted</p>"
    "<p style='margin:0'><span id=ib style='display:inline-block'>ib</span></p>"
    "<p id=bare style='margin:0'></p>"
    "<script>var log = [];"
    "function note(e) { log.push(e.type + ' ' + e.target.id) }"
    "for (const type of ['mousedown', 'mouseup', 'click'])"
    " document.addEventListener(type, note);"
    "host.attachShadow({mode: 'open'}).innerHTML = '<b id=inner><slot></slot></b>';"
    "bare.attachShadow({mode: 'open'}).textContent = 'shadow';</script>";

class TextHitTestFrameTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    ShowTextPage(kPage);
  }
  InputEventResult Mouse(int32_t kind, float x, float y) {
    return frame_->event_handler().HandleMouseInput(runtime_base::MakeNativeMouseInput(
        kind, x, y, x, y, runtime_base::kMouseButtonLeft, /*click_count=*/1,
        runtime_base::kModifierLeftButton, 1000.0));
  }
};

TEST_F(TextHitTestFrameTest, APointOverAWordHitsItsTextNode) {
  struct Case {
    int32_t x, y;
    const char* hit;
  } cases[] = {
      {42, 5, "\"word\" in word"},
      {5, 5, "\"ab \" in para"},
      {95, 5, "\" cd\" in para"},
      // Generated text has no node: the element it is generated for stands for it.
      {105, 5, "gen"},
      // Past the line's text, the paragraph itself.
      {300, 5, "para"},
      // Slotted text is still the light tree's text node.
      {15, 15, "\"slotted\" in host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(HitAt(c.x, c.y), c.hit);
  }
  // The local point is in the block's space, as for the block's own hits.
  HitTestResult result = HitTestFrameAtContentPoint(
      *frame_, {SubpixelLength::FromInt(42), SubpixelLength::FromInt(5)}, kHitTestReadOnly);
  EXPECT_EQ(result.local_point().x().ToInt(), 42);
  EXPECT_EQ(result.local_point().y().ToInt(), 5);
}

// A styled first letter is still its text's: the letter's box stands for the text node it was
// taken from, and the element the text sits in gets the events.
TEST_F(TextHitTestFrameTest, AFirstLetterHitsTheTextItWasTakenFrom) {
  ShowTextPage(
      "<style>p::first-letter { color: rgb(0, 0, 255) }</style>"
      "<p id=lettered style='margin:0'>\"Hello <b id=bold>you</b></p>"
      "<p id=single style='margin:0'>A</p>");
  EXPECT_EQ(HitAt(5, 5), "\"\"Hello \" in lettered");   // the quotation mark
  EXPECT_EQ(HitAt(15, 5), "\"\"Hello \" in lettered");  // the H
  EXPECT_EQ(HitAt(35, 5), "\"\"Hello \" in lettered");  // the rest of the text
  EXPECT_EQ(HitAt(75, 5), "\"you\" in bold");
  // A text that is all letter.
  EXPECT_EQ(HitAt(5, 15), "\"A\" in single");
  EXPECT_EQ(Run("document.elementFromPoint(15, 5).id"), "lettered");
}

TEST_F(TextHitTestFrameTest, ScriptsFindTheElementTheTextSitsInAndTheCaretInTheText) {
  EXPECT_EQ(Run("document.elementFromPoint(42, 5).id"), "word");
  EXPECT_EQ(Run("document.elementsFromPoint(42, 5).map(e => e.id || e.localName).join()"),
            "word,para,body,html");
  EXPECT_EQ(Run("document.elementFromPoint(105, 5).id"), "gen");
  // The inline block is listed once, for its text and for its box.
  EXPECT_EQ(Run("document.elementsFromPoint(5, 25).map(e => e.id || e.localName).join()"),
            "ib,p,body,html");
  // The slotted text's flat-tree parent is inside the shadow tree; the document sees the host.
  EXPECT_EQ(Run("document.elementFromPoint(15, 15).id"), "host");
  Element* host = ById("host");
  ASSERT_NE(host->FirstShadowRoot(), nullptr);
  EXPECT_EQ(NodeName(host->FirstShadowRoot()->ElementFromPoint(15, 15)), "inner");
  struct Case {
    int x, y;
    const char* container;
    int32_t offset;
  } carets[] = {{42, 5, "\"word\" in word", 1}, {12, 5, "\"ab \" in para", 1}};
  for (const Case& c : carets) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    Range* range = frame_->document()->CaretRangeFromPoint(c.x, c.y);
    ASSERT_NE(range, nullptr);
    EXPECT_TRUE(range->IsCollapsed());
    EXPECT_EQ(NodeName(range->start().container()), c.container);
    EXPECT_EQ(range->start().Offset(), c.offset);
  }
  // Text right in a shadow root: its host's box places the point in the text.
  EXPECT_EQ(HitAt(12, 35), "\"shadow\" in node");
  Node* node = nullptr;
  int32_t offset = -1;
  ASSERT_TRUE(DomServices::Current().frame->CaretPositionAtDocumentPoint(
      *frame_->document(), 12, 35, kHitTestReadOnly | kHitTestActive, &node, &offset));
  EXPECT_EQ(NodeName(node), "\"shadow\" in node");
  EXPECT_EQ(offset, 1);
  EXPECT_EQ(Run("document.elementFromPoint(12, 35).id"), "bare");
  // Reading the point changes no hover.
  EXPECT_EQ(Run("document.querySelectorAll(':hover').length"), "0");
}

TEST_F(TextHitTestFrameTest, MouseEventsOverAWordGoToItsElementAndItsChainsStartThere) {
  EXPECT_EQ(Mouse(runtime_base::kInputButtonDown, 42, 5), kInputNotHandled);
  // The press hovers and activates the span and its ancestors.
  Relayout();
  EXPECT_EQ(Run("[word.matches(':hover'), word.matches(':active'), para.matches(':hover'),"
                " para.matches(':active'), getComputedStyle(word).color].join()"),
            "true,true,true,true,rgb(255, 0, 0)");
  EXPECT_EQ(Mouse(runtime_base::kInputButtonUp, 45, 5), kInputNotHandled);
  EXPECT_EQ(Run("log.join(' | ')"), "mousedown word | mouseup word | click word");
  Relayout();
  EXPECT_EQ(Run("[word.matches(':hover'), word.matches(':active'),"
                " getComputedStyle(word).color].join()"),
            "true,false,rgb(0, 128, 0)");
  // From the word onto the paragraph's own text: the click goes to the common parent.
  Run("log = []");
  Mouse(runtime_base::kInputButtonDown, 42, 5);
  Mouse(runtime_base::kInputButtonUp, 5, 5);
  EXPECT_EQ(Run("log.join(' | ')"), "mousedown word | mouseup para | click para");
}

}  // namespace
}  // namespace engine
