// Range markup for copying over laid-out pages: what the entry chooses to write around a range
// (a list around whole items, a link around the range, a styled division for the whole body),
// the interchange newlines at paragraph ends, and the fragments clipboard markup and plain text
// become again.

#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/nodes/tree_traversal.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/edits/markup_fragment.h"
#include "engine/editing/edits/prepared_fragment.h"
#include "engine/editing/positions/flat_position.h"
#include "engine/editing/positions/position_range.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/serialization/range_markup.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string.h"
#include "engine/heap/ref_string_utf8.h"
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

class RangeMarkupTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  Document* document() { return frame_->document(); }
  Text* TextOf(const char* id) { return static_cast<Text*>(ById(id)->firstChild()); }
  std::string Markup(const Position& start, const Position& end, int32_t annotate) {
    return Utf8(CreateMarkupForRange(start, end, annotate));
  }
};

bool Contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

constexpr char kInterchangeNewline[] = "<br class=\"kiln-interchange-newline\">";

// A range that selects nothing, or whose ends do not compare, gives the empty text.
TEST_F(RangeMarkupTest, RangesSelectingNothingGiveTheEmptyText) {
  ShowTextPage("<p id=a>one</p><p id=b>two</p>");
  GcRootHandle<Document> other(HtmlDocument::Create(DocumentInit::Create("", nullptr)));
  Text* stray = other->CreateTextNode(Str("stray"));
  const struct {
    const char* name;
    Position start;
    Position end;
  } cases[] = {
      {"collapsed", Position::Make(TextOf("a"), 1), Position::Make(TextOf("a"), 1)},
      {"reversed", Position::Make(TextOf("b"), 1), Position::Make(TextOf("a"), 1)},
      {"null start", Position(), Position::Make(TextOf("a"), 1)},
      {"other document", Position::Make(TextOf("a"), 1), Position::Make(stray, 2)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (int32_t annotate : {kDoNotAnnotate, kAnnotateForInterchange}) {
      EXPECT_EQ(Markup(c.start, c.end, annotate), "");
    }
  }
}

// The whole content of one list item takes its list along; part of it only the item.
TEST_F(RangeMarkupTest, WholeListItemSerialisesWithItsList) {
  ShowTextPage("<ul id=l><li id=a>one</li><li id=b>two</li></ul>");
  const std::string whole =
      Markup(Position::Make(TextOf("a"), 0), Position::Make(TextOf("a"), 3), 1);
  EXPECT_EQ(whole.rfind("<ul id=\"l\" style=\"", 0), 0u) << whole;
  EXPECT_TRUE(Contains(whole, "<li id=\"a\">one</li></ul>")) << whole;
  EXPECT_FALSE(Contains(whole, "two")) << whole;
  const std::string part =
      Markup(Position::Make(TextOf("a"), 0), Position::Make(TextOf("a"), 2), 1);
  EXPECT_FALSE(Contains(part, "<ul")) << part;
  EXPECT_TRUE(Contains(part, ">on</li>")) << part;
}

// A range inside a link keeps the link element, annotated or not; a range inside bold text keeps
// the bold element.
TEST_F(RangeMarkupTest, RangeInsideLinkOrBoldKeepsThatElement) {
  ShowTextPage("<p>x<a id=k href='/u'>link text</a>y <b id=w>bold words</b></p>");
  const struct {
    const char* name;
    const char* id;
    int32_t annotate;
    const char* kept;
  } cases[] = {
      {"link", "k", kDoNotAnnotate, "<a id=\"k\" href=\"/u\" style=\"font-size: 10px;\">ink</a>"},
      {"link annotated", "k", kAnnotateForInterchange, "<a id=\"k\" href=\"/u\">ink</a></p>"},
      {"bold", "w", kDoNotAnnotate, "<b id=\"w\" style=\"font-size: 10px;\">old</b>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string markup =
        Markup(Position::Make(TextOf(c.id), 1), Position::Make(TextOf(c.id), 4), c.annotate);
    EXPECT_TRUE(Contains(markup, c.kept)) << markup;
  }
}

// All of the body, written up to the document element, gives a division carrying the body's
// style (its background taken from the background attribute) in place of the body.
TEST_F(RangeMarkupTest, AllOfTheBodyGivesADivisionWithItsStyle) {
  ShowTextPage("<body style='color:blue' background='bg.png'><p id=a>one</p><p id=b>two</p>");
  RangeSerialisationOptions options;
  options.start = Position::Make(TextOf("a"), 0);
  options.end = Position::Make(TextOf("b"), 3);
  options.annotate = kAnnotateForInterchange;
  options.highest_node = options.working_highest_node = document()->documentElement();
  ASSERT_TRUE(NodeFullySelected(document()->Body(), options.start, options.end));
  const std::string markup = Utf8(SerializeRangeToMarkup(options));
  EXPECT_FALSE(Contains(markup, "<body")) << markup;
  EXPECT_EQ(markup.rfind("<html><div style=\"", 0), 0u) << markup;
  EXPECT_TRUE(Contains(markup, "background-image: url(&quot;bg.png&quot;)")) << markup;
  EXPECT_TRUE(Contains(markup, "color: blue;")) << markup;
  EXPECT_TRUE(Contains(markup, "two</p></div></html>")) << markup;
  // Part of the body keeps no division.
  options.start = Position::Make(TextOf("a"), 1);
  EXPECT_FALSE(NodeFullySelected(document()->Body(), options.start, options.end));
  EXPECT_TRUE(Contains(Utf8(SerializeRangeToMarkup(options)), "<body"));
}

// Paragraph breaks at the range's ends become interchange newlines that paste recognises.
TEST_F(RangeMarkupTest, ParagraphBreaksAtTheEndsBecomeInterchangeNewlines) {
  ShowTextPage("<p id=a>one</p><p id=b>two</p>");
  const std::string leading =
      Markup(Position::Make(TextOf("a"), 3), Position::Make(TextOf("b"), 3), 1);
  EXPECT_EQ(leading.rfind(kInterchangeNewline, 0), 0u) << leading;
  EXPECT_TRUE(Contains(leading, ">two</span>")) << leading;
  EXPECT_FALSE(Contains(leading, ">one<")) << leading;
  // Only the break selected: only the newline.
  EXPECT_EQ(Markup(Position::Make(TextOf("a"), 3), Position::Make(TextOf("b"), 0), 1),
            kInterchangeNewline);
  const std::string trailing =
      Markup(Position::Make(TextOf("a"), 0), Position::Make(TextOf("b"), 0), 1);
  EXPECT_EQ(trailing.substr(trailing.size() - strlen(kInterchangeNewline)), kInterchangeNewline);
  // Without annotation no newline is written.
  EXPECT_FALSE(Contains(Markup(Position::Make(TextOf("a"), 3), Position::Make(TextOf("b"), 3), 0),
                        "interchange"));
  // The newline reads back as one.
  DocumentFragment* fragment = CreateFragmentFromMarkup(document(), Str(kInterchangeNewline));
  ASSERT_NE(fragment->firstChild(), nullptr);
  EXPECT_TRUE(IsInterchangeNewline(fragment->firstChild()));
}

// Nodes without boxes are left out with their subtree; converting blocks forces inline display
// on block ancestors.
TEST_F(RangeMarkupTest, HiddenNodesGoAndConvertedBlocksAreInline) {
  ShowTextPage("<div id=d><p id=p>a<span style='display:none'>hidden</span>b</p></div>");
  Node* p = ById("p");
  const std::string markup =
      Markup(Position::Make(p->firstChild(), 0), Position::Make(p->lastChild(), 1), 1);
  EXPECT_FALSE(Contains(markup, "hidden")) << markup;
  EXPECT_TRUE(Contains(markup, "ab</p>")) << markup;
  const std::string converted = Utf8(
      CreateMarkupForRange(Position::Make(p->firstChild(), 0), Position::Make(p->lastChild(), 1),
                           kAnnotateForInterchange, kConvertBlocksToInlines));
  EXPECT_TRUE(Contains(converted, "display: inline !important")) << converted;
}

// The flat-tree form follows slotted content: the host's light child shows inside its shadow
// content.
TEST_F(RangeMarkupTest, FlatTreeRangeFollowsSlottedContent) {
  ShowTextPage("<p id=host><span id=s>light</span></p>");
  BindingErrorState errors;
  ShadowRoot* root = ById("host")->AttachShadow(Str("open"), false, false, &errors);
  ASSERT_NE(root, nullptr);
  root->SetInnerHtml(Str("<i id=t>shadow <slot></slot></i>"), &errors);
  Relayout();
  Text* light = TextOf("s");
  Text* shadow = static_cast<Text*>(root->firstChild()->firstChild());
  const std::string markup = Utf8(
      CreateMarkupForFlatTreeRange(FlatPosition::Make(shadow, 0), FlatPosition::Make(light, 5)));
  EXPECT_EQ(markup.rfind("<i id=\"t\"", 0), 0u) << markup;
  EXPECT_TRUE(Contains(markup, ">shadow&nbsp;<span id=\"s\">light</span></i>")) << markup;
}

// The markup of one node, with or without the node itself.
TEST_F(RangeMarkupTest, SerializeNodeToMarkupWritesTheNode) {
  ShowTextPage("<p id=a>one<br>two</p>");
  EXPECT_EQ(Utf8(SerializeNodeToMarkup(ById("a"), false, 0)), "<p id=\"a\">one<br>two</p>");
  EXPECT_EQ(Utf8(SerializeNodeToMarkup(ById("a"), true, 0)), "one<br>two");
  EXPECT_EQ(Utf8(SerializeNodeToMarkup(nullptr, true, 0)), "");
}

// With the editing layer installed, the selection's clipboard markup is the styled markup of the
// selected range, and reads back into a fragment that keeps the bold word bold.
class SelectedMarkupTest : public LaidOutPageTest {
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
};

TEST_F(SelectedMarkupTest, ClipboardMarkupIsStyledAndPastesBack) {
  ShowTextPage(
      "<div id=e contenteditable><p id=p style='color:green'>one <b id=w>two</b> three</p>");
  SelectionOwner& owner = *SelectionOwner::Of(*frame_);
  SelectionEndpoints ends;
  ends.base = Position::Make(ById("p")->firstChild(), 2);
  ends.extent = Position::Make(ById("w")->firstChild(), 3);
  owner.SetSelection(ends, SelectionOptions::Programmatic, 0, 0);
  const RefString markup = owner.SelectedMarkupForClipboard();
  const std::string text = Utf8(markup);
  EXPECT_TRUE(Contains(text, "color: green")) << text;
  EXPECT_TRUE(Contains(text, "e&nbsp;<b id=\"w\"")) << text;
  DocumentFragment* pasted =
      CreateFragmentFromMarkupWithContext(frame_->document(), markup, 0, markup.Length(), Str(""));
  ASSERT_NE(pasted, nullptr);
  Node* bold = nullptr;
  for (Node* node = pasted->firstChild(); node != nullptr && bold == nullptr;
       node = TreeTraversal::NextWithin(node, pasted)) {
    if (node->IsElementNode() && node->nodeName() == Str("B")) bold = node;
  }
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(Utf8(bold->TextContent()), "two");
}

class MarkupFragmentTest : public RangeMarkupTest {
 protected:
  std::string ChildrenMarkup(Node* node) {
    return node == nullptr ? "null" : Utf8(SerializeNodeToMarkup(node, true, 0));
  }
  std::string FromClipboard(const char* markup, uint32_t start, uint32_t end,
                            const char* base = "") {
    return ChildrenMarkup(
        CreateFragmentFromMarkupWithContext(document(), Str(markup), start, end, Str(base)));
  }
};

// Clipboard markup is cut to the copied part, keeping the structure around it; offsets that
// leave no place for both markers give null.
TEST_F(MarkupFragmentTest, ClipboardMarkupIsCutToTheCopiedPart) {
  ShowTextPage("<p>x</p>");
  const char kList[] = "<ul><li>one</li><li>two</li></ul><p>three</p>";
  const char kTable[] = "<table><tr><td>cell</td></tr></table>";
  const char kTitle[] = "<b title=\"abcdef\">z</b>";
  const struct {
    const char* name;
    const char* markup;
    uint32_t start;
    uint32_t end;
    const char* expected;
  } cases[] = {
      {"in a list item", kList, 8, 11, "<li>one</li>"},
      {"in a paragraph", kList, 36, 41, "<p>three</p>"},
      {"in a cell", kTable, 15, 19, "<table><tbody><tr><td>cell</td></tr></tbody></table>"},
      {"all", kList, 0, 45, "<ul><li>one</li><li>two</li></ul><p>three</p>"},
      {"start after end", kList, 11, 8, "null"},
      {"end past the markup", kList, 8, 46, "null"},
      {"inside an attribute", kTitle, 10, 13, "null"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FromClipboard(c.markup, c.start, c.end), c.expected);
  }
}

// Comments in the clipboard markup that look like the markers never move the cut: each call
// brackets the copied part with markers of its own.
TEST_F(MarkupFragmentTest, MarkerLookalikesInClipboardMarkupDoNotMoveTheCut) {
  ShowTextPage("<p>x</p>");
  const char kMarkup[] =
      "<!--kiln-copied-part-->A<!--kiln-copied-part--><!--kiln-copied-part-0000000000000000000000"
      "0000000000-->B<!--kiln-copied-part-00000000000000000000000000000000-->C";
  const std::string markup = kMarkup;
  const uint32_t b = static_cast<uint32_t>(markup.find('B'));
  EXPECT_EQ(FromClipboard(kMarkup, b, b + 1), "B");
}

// Relative URLs are completed against the markup's source unless it is the document's own (or
// none, or the blank page).
TEST_F(MarkupFragmentTest, RelativeUrlsFollowTheSource) {
  ShowTextPage("<p>x</p>");
  const std::string own = document()->url();
  const struct {
    const char* name;
    std::string base;
    const char* expected;
  } cases[] = {
      {"other source", "https://b.example/dir/page", "<img src=\"https://b.example/dir/x.png\">"},
      {"own page", own, "<img src=\"x.png\">"},
      {"none", "", "<img src=\"x.png\">"},
      {"blank page", "about:blank", "<img src=\"x.png\">"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RefString base;
    MakeRefString(&base, c.base.c_str());
    EXPECT_EQ(ChildrenMarkup(CreateFragmentFromMarkup(document(), Str("<img src=x.png>"), base)),
              c.expected);
  }
}

// Plain text in rich content becomes paragraphs (a trailing line feed an interchange newline),
// tabs become tab spans; in plain-text content it stays one text node.
TEST_F(MarkupFragmentTest, PlainTextBecomesParagraphsInRichContent) {
  ShowTextPage("<div id=e contenteditable><p id=c>x</p></div><p id=n>plain</p>");
  const PositionRange rich = PositionRange::Collapsed(Position::Make(TextOf("c"), 1));
  const PositionRange plain = PositionRange::Collapsed(Position::Make(TextOf("n"), 1));
  const struct {
    const char* name;
    PositionRange context;
    const char* text;
    const char* expected;
  } cases[] = {
      {"three lines", rich, "l1\nl2\nl3", "<p id=\"c\">l1</p><p id=\"c\">l2</p><p id=\"c\">l3</p>"},
      {"trailing newline", rich, "l1\r\nl2\n",
       "<p id=\"c\">l1</p><p id=\"c\">l2</p><br class=\"kiln-interchange-newline\">"},
      {"empty middle line", rich, "a\n\nb",
       "<p id=\"c\">a</p><p id=\"c\"><br></p><p id=\"c\">b</p>"},
      {"tab between words", rich, "a\tb", "a<span style=\"white-space:pre\">\t</span>b"},
      {"leading tabs", rich, "\t\tb", "<span style=\"white-space:pre\">\t\t</span>b"},
      {"plain context", plain, "l1\nl2\n", "l1\nl2\n<br class=\"kiln-interchange-newline\">"},
      {"empty text", rich, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ChildrenMarkup(CreateFragmentFromText(c.context, Str(c.text))), c.expected);
  }
}

// The rewrite list grows by a quarter and stops cleanly at its limit, never wrapping.
TEST_F(MarkupFragmentTest, UrlFixupListGrowsAndStopsAtItsLimit) {
  const uint32_t kMax = UrlAttributeFixupList::kMaxCount;
  const struct {
    uint32_t capacity;
    uint32_t wanted;
    uint32_t grown;
  } cases[] = {
      {0, 1, 4},
      {4, 5, 6},
      {100, 101, 126},
      {kMax - 1, kMax, kMax},
      {0xFFFFFFF0u, 0xFFFFFFF1u, kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.capacity);
    EXPECT_EQ(UrlAttributeFixupList::GrownCapacity(c.capacity, c.wanted), c.grown);
  }
  ShowTextPage("<a id=a href=x>x</a>");
  UrlAttributeFixupList list(3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(list.Append(ById("a"), QualifiedNameRef(), Str("u")));
  EXPECT_FALSE(list.Append(ById("a"), QualifiedNameRef(), Str("u")));
  EXPECT_EQ(list.size(), 3u);
  EXPECT_EQ(list.capacity(), 3u);
}

// The type decides how markup becomes a fragment; XML types parse as XML (names keep their case,
// no namespace without a declaration), and markup that is not well-formed gives none.
TEST_F(MarkupFragmentTest, MimeTypeAndSetterFragments) {
  ShowTextPage("<template id=t></template>");
  EXPECT_EQ(
      ChildrenMarkup(CreateFragmentForMimeType(Str("<b>x</b>"), Str("text/html"), document())),
      "<b>x</b>");
  EXPECT_EQ(
      ChildrenMarkup(CreateFragmentForMimeType(Str("<b>x</b>"), Str("text/plain"), document())),
      "&lt;b&gt;x&lt;/b&gt;");
  DocumentFragment* xml =
      CreateFragmentForMimeType(Str("<B>x</B><c/>"), Str("image/svg+xml"), document());
  ASSERT_NE(xml, nullptr);
  ASSERT_TRUE(xml->firstChild()->IsElementNode());
  EXPECT_EQ(RefStringToUtf8(static_cast<Element*>(xml->firstChild())->localName().string()), "B");
  EXPECT_TRUE(static_cast<Element*>(xml->firstChild())->namespaceURI().IsNull());
  EXPECT_EQ(CreateFragmentForMimeType(Str("<b>x</c>"), Str("image/svg+xml"), document()), nullptr);
  EXPECT_EQ(ChildrenMarkup(CreateFragmentForMimeType(Str(""), Str("text/xml"), document())), "");
  BindingErrorState errors;
  DocumentFragment* contents =
      CreateFragmentForMarkupSetter(Str("<i>y</i>"), ById("t"), 0, &errors);
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(contents->document(), document()->EnsureTemplateDocument());
  EXPECT_EQ(ChildrenMarkup(contents), "<i>y</i>");
}

// The content replacements of the markup setters.
TEST_F(MarkupFragmentTest, ContentReplacements) {
  ShowTextPage(
      "<div id=d>a<span id=s>b<i>c</i></span>d</div><p id=one>x</p><p id=many>x<b>y</b></p>");
  ReplaceElementWithChildren(static_cast<ParentNode*>(ById("d")), ById("s"));
  EXPECT_EQ(ChildrenMarkup(ById("d")), "ab<i>c</i>d");
  BindingErrorState errors;
  MergeWithNextTextNode(static_cast<Text*>(ById("d")->firstChild()), &errors);
  EXPECT_EQ(Utf8(ById("d")->firstChild()->TextContent()), "ab");
  EXPECT_EQ(ById("d")->firstChild()->nextSibling()->nodeName(), Str("I"));
  for (const char* id : {"one", "many"}) {
    SCOPED_TRACE(id);
    ReplaceChildrenWithFragment(static_cast<ParentNode*>(ById(id)),
                                CreateFragmentFromMarkup(document(), Str("<u>n</u>m")), &errors);
    EXPECT_EQ(ChildrenMarkup(ById(id)), "<u>n</u>m");
  }
  ReplaceChildrenWithFragment(static_cast<ParentNode*>(ById("one")),
                              document()->CreateDocumentFragment(), &errors);
  EXPECT_EQ(ChildrenMarkup(ById("one")), "");
  EXPECT_FALSE(errors.HadError());
}

}  // namespace
}  // namespace engine
