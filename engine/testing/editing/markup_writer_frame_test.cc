// The markup writer's pieces over a laid-out page: text cut at the range's ends, how start tags
// close in HTML and XML syntax, the replacement style attribute, wrappers around what was written,
// the NUL-free result and the white-space runs of text whose spaces collapse.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/editing/serialization/markup_writer.h"
#include "engine/editing/style/edit_style.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/test/test_strings.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

std::string Utf8(const RefString& text) {
  std::string out;
  for (uint32_t i = 0; i < text.Length(); ++i) {
    const char16_t c = text[i];
    if (c == 0xA0) {
      out += "\xC2\xA0";
    } else {
      out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
  }
  return out;
}

class MarkupWriterTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Document* document() { return frame_->document(); }
  Text* TextOf(const char* id) { return static_cast<Text*>(ById(id)->firstChild()); }
  std::string StartTag(int32_t mode, Node* node) {
    MarkupWriter writer(document(), mode, Position(), Position());
    writer.AppendStartTag(writer.output(), *static_cast<Element*>(node));
    return Utf8(writer.TakeResult());
  }
};

// A text that is both ends of the range is cut at both offsets; a text only at one end is cut
// there; its characters are escaped as its place asks.
TEST_F(MarkupWriterTest, TextIsCutAtTheRangeEnds) {
  ShowTextPage("<p id=a>abcdef</p><p id=b>x&lt;y&amp;z</p><style id=s>a<b</style>");
  Text* a = TextOf("a");
  {
    MarkupWriter writer(document(), 0, Position::Make(a, 1), Position::Make(a, 4));
    writer.AppendTextOfNode(*a);
    EXPECT_EQ(Utf8(writer.TakeResult()), "bcd");
  }
  {
    MarkupWriter writer(document(), 0, Position::Make(a, 2), Position::Make(TextOf("b"), 1));
    writer.AppendTextOfNode(*a);
    writer.AppendTextOfNode(*TextOf("b"));
    writer.AppendTextOfNode(*TextOf("s"));
    EXPECT_EQ(Utf8(writer.TakeResult()), "cdefxa<b");
  }
  {
    MarkupWriter writer(document(), 0, Position(), Position());
    writer.AppendTextOfNode(*TextOf("b"));
    EXPECT_EQ(Utf8(writer.TakeResult()), "x&lt;y&amp;z");
  }
}

// HTML syntax closes every start tag with '>'; XML syntax closes a childless element that cannot
// have an end tag with " />", a childless element of another namespace with "/>", and anything
// with children, or an empty element that can have an end tag, with '>'.
TEST_F(MarkupWriterTest, StartTagsCloseAsTheSyntaxAsks) {
  ShowTextPage("<br id=r><p id=p title='a\"b'>x</p><p id=e></p><svg id=g><circle/></svg>");
  Node* circle = ById("g")->firstChild();
  struct Case {
    const char* name;
    int32_t mode;
    Node* node;
    const char* tag;
  } cases[] = {
      {"html, void", MarkupWriter::kFollowDocument, ById("r"), "<br id=\"r\">"},
      {"html, childless other namespace", MarkupWriter::kFollowDocument, circle, "<circle>"},
      {"xml, void", MarkupWriter::kXmlStartTags, ById("r"), "<br id=\"r\" />"},
      {"xml, childless other namespace", MarkupWriter::kXmlStartTags, circle, "<circle/>"},
      {"xml, children", MarkupWriter::kXmlStartTags, ById("p"), "<p id=\"p\" title=\"a&quot;b\">"},
      {"xml, empty with an end tag", MarkupWriter::kXmlStartTags, ById("e"), "<p id=\"e\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StartTag(c.mode, c.node), c.tag);
  }
}

// The element's own style attribute is never copied; a style record adds one only when it holds
// something, its declarations escaped as an attribute value.
TEST_F(MarkupWriterTest, AStyleRecordReplacesTheStyleAttribute) {
  ShowTextPage(
      "<span id=s style='color:red' title=t>x</span><i id=q style='font-family:\"a b\"'></i>");
  Element* span = ById("s");
  GcRootHandle<EditStyle> empty(EditStyle::Create());
  GcRootHandle<EditStyle> red(EditStyle::FromPropertySet(span->InlineStyle()));
  GcRootHandle<EditStyle> quoted(EditStyle::FromPropertySet(ById("q")->InlineStyle()));
  struct Case {
    const char* name;
    const EditStyle* style;
    const char* tag;
  } cases[] = {
      {"no record", nullptr, "<span id=\"s\" title=\"t\">"},
      {"an empty record", empty.Get(), "<span id=\"s\" title=\"t\">"},
      {"a record with a property", red.Get(), "<span id=\"s\" title=\"t\" style=\"color: red;\">"},
      {"quotes escaped", quoted.Get(),
       "<span id=\"s\" title=\"t\" style=\"font-family: &quot;a b&quot;;\">"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MarkupWriter writer(document(), 0, Position(), Position());
    writer.AppendStartTagWithStyle(writer.output(), *span, c.style);
    EXPECT_EQ(Utf8(writer.TakeResult()), c.tag);
  }
}

// Wrappers added A then B: B's start tag, A's, then the body with A's and B's end tags where they
// were written; the marker and the body lose every U+0000.
TEST_F(MarkupWriterTest, WrappersGoBeforeTheBodyLastFirst) {
  ShowTextPage("<p id=n>x</p><span id=a style='color:red'></span><b id=b style='margin:0'></b>");
  Run("document.getElementById('n').firstChild.data = 'x\\u0000y'");
  MarkupWriter writer(document(), 0, Position(), Position());
  writer.AppendTextOfNode(*TextOf("n"));
  writer.WrapWithStyleContainer(ById("a")->InlineStyle());
  writer.AppendFixedMarker();
  writer.WrapWithStyleContainer(ById("b")->InlineStyle());
  EXPECT_EQ(Utf8(writer.TakeResult()),
            "<div style=\"margin: 0px;\"><div style=\"color: red;\">xy</div>"
            "<br class=\"kiln-interchange-newline\"></div>");
  EXPECT_EQ(Utf8(writer.TakeResult()), "");
}

// Runs of spaces and line feeds in text whose spaces collapse are written so that each shows:
// single spaces between words stay, runs alternate no-break spaces and spaces, and the text's
// edges get no-break spaces. Text that keeps its white space is left alone.
TEST_F(MarkupWriterTest, CollapsibleWhitespaceRuns) {
  ShowTextPage("<p id=c>x</p><p id=k style='white-space:pre-wrap'>x</p>");
  struct Case {
    const char* text;
    const char* converted;
  } cases[] = {
      {"a b", "a b"},
      {" a", "&nbsp;a"},
      {"a ", "a&nbsp;"},
      {"a  ", "a&nbsp;&nbsp;"},
      {"a  b", "a&nbsp; b"},
      {"a   b", "a&nbsp; &nbsp;b"},
      {"a    b", "a &nbsp; &nbsp;b"},
      {"a\nb", "a b"},
      {"a \n b", "a&nbsp; &nbsp;b"},
      {" ", "&nbsp;"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Utf8(ConvertCollapsibleWhitespace(Str(c.text), *TextOf("c"))), c.converted);
    EXPECT_EQ(Utf8(ConvertCollapsibleWhitespace(Str(c.text), *TextOf("k"))), c.text);
  }
}

}  // namespace
}  // namespace engine
