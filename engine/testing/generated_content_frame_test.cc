// Generated content of shown pages: ::before and ::after boxes made from the content property,
// read from the layout tree they leave (the fixed test font makes every glyph a square of the
// font size).

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_tree_dump.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// Builds small pages and checks the generated boxes and text that a full lifecycle run leaves in
// the layout tree. A test calls Show with its rules and markup, then reads the result through
// Dump, Width or the element's pseudo-element pointers. Tests that change the page by script must
// call Update before reading again, since that is what runs the lifecycle over the change.
// Expected dumps give positions and sizes in 64ths of a pixel, so a 10px glyph is 640 units and
// the 800px page width is 51200.
class GeneratedContentFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& style, const std::string& body) {
    // The caller's rules come after the shared ones, so at equal specificity they win. The 10px
    // font makes every text width a multiple of ten pixels, which the expected numbers rely on.
    ShowPage("<!doctype html><style>body{margin:0;font-size:10px} p{display:block;margin:0}" +
             style + "</style>" + body);
    Update();
  }
  void Update() {
    // The state is set before the run, so that the run starts from a document marked as waiting
    // for an update.
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  Element* ById(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void. A
    // missing id is therefore recorded as a failure but null is still returned, and callers have
    // to check for it.
    EXPECT_NE(element, nullptr) << id;
    return element;
  }
  // The layout dump below the element's box.
  std::string Dump(const char* id) {
    Element* element = ById(id);
    LayoutNode* box = element != nullptr ? element->GetLayoutNode() : nullptr;
    // An element without a layout node, such as one with display: contents, gives this text
    // instead of a dump, so a mismatch prints readably and nothing null is dereferenced.
    return box != nullptr ? DumpLayoutTree(*box) : "(no box)";
  }
  float Width(const char* id) {
    Element* element = ById(id);
    auto* box = element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
    // The width is in CSS pixels here, not in the 64ths the dump shows. -1 stands for no box and
    // can't be mistaken for a real width.
    return box != nullptr ? box->FrameRect().width().ToFloat() : -1;
  }
};

TEST_F(GeneratedContentFrameTest, BeforeAndAfterTextLaysOutAroundTheChildren) {
  Show("p::before{content:'> '} p::after{content:'!'}",
       "<p id=p>hi</p><div><p id=q style='display:inline-block'>hi</p></div>");
  // Five glyphs share the line: "> " takes 2 x 640 = 1280, "hi" starts there and ends at 2560, and
  // "!" ends at 3200. The dump lists the line boxes first, then the layout nodes in tree order,
  // with each generated text inside its pseudo-element's inline box.
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 3200x640 baseline=512\n"
            "    TextBox \"> \" rect=0,0 1280x640\n"
            "    TextBox \"hi\" rect=1280,0 1280x640\n"
            "    TextBox \"!\" rect=2560,0 640x640\n"
            "  InlineLayoutBox <pseudo:before>\n"
            "    TextLayoutNode \"> \"\n"
            "  TextLayoutNode \"hi\"\n"
            "  InlineLayoutBox <pseudo:after>\n"
            "    TextLayoutNode \"!\"\n");
  Element* p = ById("p");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->GetPseudoElement(kPseudoBefore), nullptr);
  ASSERT_NE(p->GetPseudoElement(kPseudoAfter), nullptr);
  // No rule names ::first-letter, so none is made even though the paragraph has text.
  EXPECT_EQ(p->GetPseudoElement(kPseudoFirstLetter), nullptr);
  // The shrink-wrapped block measures its generated text too: "> hi!" is five squares.
  EXPECT_FLOAT_EQ(Width("q"), 50);
}

TEST_F(GeneratedContentFrameTest, ContentDecidesWhetherAPseudoElementIsMade) {
  struct Case {
    const char* id;
    const char* rule;
    bool made;
  } cases[] = {
      {"a", "#a::before{content:'x'}", true},
      {"b", "#b::before{content:''}", true},  // an empty string still makes a box
      {"c", "#c::before{content:none}", false},
      {"d", "#d::before{content:normal}", false},
      {"e", "#e::before{color:red}", false},  // no content at all
      {"f", "#f::before{content:'x';display:none}", false},
      {"g", "#zz::before{content:'x'}", false},  // a rule for another element
      {"h", "#h::after{content:'x'}", false},    // a rule for the other kind
      {"i", "#i:first-child::before{content:'x'}", true},
      {"j", "div > #j::before{content:'x'}", true},
      {"k", "section #k::before{content:'x'}", false},
      {"l", "#l::before{content:'x' 'y'} #l::before{content:none}", false},  // the later wins
  };
  std::string rules;
  std::string body;
  for (const Case& test : cases) {
    rules += test.rule;
    // Each paragraph gets a div of its own. That makes every one a first child and the child of a
    // div, which cases i and j need; as plain siblings only the first paragraph would match
    // :first-child.
    body += std::string("<div><p id=") + test.id + ">a</p></div>";
  }
  // All the rules share one style sheet, so each case also shows that the other cases' rules leave
  // its element alone.
  Show(rules, body);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.rule);
    Element* element = ById(test.id);
    ASSERT_NE(element, nullptr);
    // Only ::before is looked up, which is why case h, whose rule makes an ::after, counts as not
    // made.
    EXPECT_EQ(element->GetPseudoElement(kPseudoBefore) != nullptr, test.made);
  }
}

TEST_F(GeneratedContentFrameTest, AnElementKeptWithoutABoxStillGetsBeforeAndAfter) {
  Show("#c{display:contents} #c::before{content:'<'} #c::after{content:'>'}"
       " #c::first-letter{color:red}",
       "<p id=p><span id=c>mid</span></p>");
  Element* c = ById("c");
  ASSERT_NE(c, nullptr);
  // Confirms the premise: the span really has no layout node, so its pseudo-elements can't be
  // hanging their boxes under it.
  EXPECT_EQ(c->GetLayoutNode(), nullptr);
  EXPECT_NE(c->GetPseudoElement(kPseudoBefore), nullptr);
  EXPECT_NE(c->GetPseudoElement(kPseudoAfter), nullptr);
  // The sheet does have a #c::first-letter rule, but an element without a box of its own gets no
  // first letter from it.
  EXPECT_EQ(c->GetPseudoElement(kPseudoFirstLetter), nullptr);
  // Their boxes sit under the layout parent, around the element's children.
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 3200x640 baseline=512\n"
            "    TextBox \"<\" rect=0,0 640x640\n"
            "    TextBox \"mid\" rect=640,0 1920x640\n"
            "    TextBox \">\" rect=2560,0 640x640\n"
            "  InlineLayoutBox <pseudo:before>\n"
            "    TextLayoutNode \"<\"\n"
            "  TextLayoutNode \"mid\"\n"
            "  InlineLayoutBox <pseudo:after>\n"
            "    TextLayoutNode \">\"\n");
}

TEST_F(GeneratedContentFrameTest, TheFirstLetterTakesItsLetterFromTheFirstText) {
  Show("p.f::first-letter{color:rgb(200,0,0)} div::first-letter{color:red}",
       "<p id=p class=f>\"Hello</p><div id=d><p id=inner class=f>Hi</p></div>"
       "<p id=e class=f> </p>");
  // The opening quotation mark goes with the letter after it, so the first piece is two glyphs
  // (1280) and "ello" the other four (2560), 3840 in all. The text node is split in two, with the
  // first piece moved into the pseudo-element's box.
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 3840x640 baseline=512\n"
            "    TextBox \"\\\"H\" rect=0,0 1280x640\n"
            "    TextBox \"ello\" rect=1280,0 2560x640\n"
            "  InlineLayoutBox <pseudo:first-letter>\n"
            "    TextLayoutNode \"\\\"H\"\n"
            "  TextLayoutNode \"ello\"\n");
  EXPECT_EQ(Run("getComputedStyle(p, '::first-letter').color"), "rgb(200, 0, 0)");
  // The nested block has first-letter rules of its own: it takes the letter, its parent none.
  Element* d = ById("d");
  Element* inner = ById("inner");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(d->GetPseudoElement(kPseudoFirstLetter), nullptr);
  EXPECT_NE(inner->GetPseudoElement(kPseudoFirstLetter), nullptr);
  // No letter in white space.
  Element* e = ById("e");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetPseudoElement(kPseudoFirstLetter), nullptr);

  // A change of the text cuts it again.
  Run("document.getElementById('p').firstChild.data = 'World'");
  // The new text has no leading punctuation, so the cut must move from after two characters to
  // after one: "W" and "orld".
  Update();
  EXPECT_NE(Dump("p").find("  InlineLayoutBox <pseudo:first-letter>\n"
                           "    TextLayoutNode \"W\"\n"
                           "  TextLayoutNode \"orld\"\n"),
            std::string::npos)
      << Dump("p");
  // Without the rule the text is whole again.
  Run("document.getElementById('p').className = ''");
  Update();
  EXPECT_EQ(ById("p")->GetPseudoElement(kPseudoFirstLetter), nullptr);
  EXPECT_NE(Dump("p").find("  TextLayoutNode \"World\"\n"), std::string::npos) << Dump("p");
}

TEST_F(GeneratedContentFrameTest, CountersNumberTheirElementsInTreeOrder) {
  // The counter is raised in li::before, not on the li, so a reset on an li takes effect before
  // its own number is written. For f the list's counter stands at 2, the reset opens a nested one
  // at 10 and the increment makes it 11: "2.11". For h the reset to 4 and the increment give
  // "2.5".
  Show("ol{counter-reset:item; display:block} li{display:block}"
       " li::before{counter-increment:item; content:counters(item, '.') ' '}"
       " .skip::before{counter-increment:item 0} .reset{counter-reset:item 10}"
       " #none::after{content:counter(other) counter(item, none) '|'}",
       "<ol><li id=a>a</li><li id=b>b<ol><li id=c>c</li><li id=d>d</li></ol></li>"
       "<li id=e class=skip>e</li><li id=f class=reset>f</li><li id=g>g</li>"
       "<li id=h style='counter-reset:item 4'>h</li></ol>"
       "<p id=none>x</p>");
  struct Case {
    const char* id;
    const char* text;
  } cases[] = {
      {"a", "1"}, {"b", "2"}, {"c", "2.1"}, {"d", "2.2"},
      // An increment of 0 leaves the value; the nested list's counter ended with it.
      {"e", "2"},
      // A reset on the element itself comes before its pseudo-element's increment; the new
      // counter nests inside the list's and reaches the following siblings.
      {"f", "2.11"}, {"g", "2.12"},
      // A second reset among siblings replaces the first one's counter instead of nesting.
      {"h", "2.5"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.id);
    Element* element = ById(test.id);
    ASSERT_NE(element, nullptr);
    PseudoElement* before = element->GetPseudoElement(kPseudoBefore);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->GetLayoutNode(), nullptr);
    // The pseudo-element's own box is dumped, so its text is indented by two spaces and not four
    // as in a dump of the paragraph. The number and the space after it are separate text nodes: a
    // counter's text isn't joined with the string next to it.
    EXPECT_EQ(DumpLayoutTree(*before->GetLayoutNode()),
              std::string("InlineLayoutBox <pseudo:before>\n  TextLayoutNode \"") + test.text +
                  "\"\n  TextLayoutNode \" \"\n");
  }
  // A counter out of scope reads 0; the list style none writes nothing.
  EXPECT_NE(Dump("none").find("TextLayoutNode \"0\"\n    TextLayoutNode \"\"\n"),
            std::string::npos)
      << Dump("none");
}

TEST_F(GeneratedContentFrameTest, QuotesFollowTheirDepthInTreeOrder) {
  // Depth carries on through the document, not per paragraph. Every q closes what it opens, so d
  // starts at depth 0 again and gets the first pair, and the close-quote of #extra finds nothing
  // open. The marks set on a paragraph's class reach its q elements by inheritance.
  Show("q{display:inline} q::before{content:open-quote} q::after{content:close-quote}"
       " .own{quotes:'<' '>' '[' ']'} .none{quotes:none}"
       " #extra::before{content:close-quote 'x'}",
       "<p id=p><q id=a>a<q id=b>b<q id=c>c</q></q></q></p>"
       "<p class=own><q id=d>d<q id=e>e<q id=f>f</q></q></q></p>"
       "<p class=none><q id=g>g</q></p><p id=extra>y</p>");
  auto text_of = [&](const char* id, int32_t kind) -> std::string {
    Element* element = ById(id);
    PseudoElement* pseudo = element != nullptr ? element->GetPseudoElement(kind) : nullptr;
    if (pseudo == nullptr || pseudo->GetLayoutNode() == nullptr) return "(none)";
    std::string dump = DumpLayoutTree(*pseudo->GetLayoutNode());
    // Drops the first line, which names the pseudo-element's box, and keeps the text nodes. Were
    // there no line break, npos + 1 would wrap to 0 and the whole dump would be returned.
    return dump.substr(dump.find('\n') + 1);
  };
  struct Case {
    const char* id;
    int32_t kind;
    const char* dump;
  } cases[] = {
      {"a", kPseudoBefore, "  TextLayoutNode \"\u201C\"\n"},
      {"b", kPseudoBefore, "  TextLayoutNode \"\u2018\"\n"},
      // Deeper than the marks reach: the last pair repeats.
      {"c", kPseudoBefore, "  TextLayoutNode \"\u2018\"\n"},
      {"c", kPseudoAfter, "  TextLayoutNode \"\u2019\"\n"},
      {"a", kPseudoAfter, "  TextLayoutNode \"\u201D\"\n"},
      // The element's own marks.
      {"d", kPseudoBefore, "  TextLayoutNode \"<\"\n"},
      {"e", kPseudoBefore, "  TextLayoutNode \"[\"\n"},
      {"d", kPseudoAfter, "  TextLayoutNode \">\"\n"},
      // quotes: none writes nothing; a close quote at depth 0 neither.
      {"g", kPseudoBefore, "  TextLayoutNode \"\"\n"},
      {"extra", kPseudoBefore, "  TextLayoutNode \"\"\n  TextLayoutNode \"x\"\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.id) + (test.kind == kPseudoBefore ? "::before" : "::after"));
    EXPECT_EQ(text_of(test.id, test.kind), test.dump);
  }
}

TEST_F(GeneratedContentFrameTest, AttrAndStringsJoinIntoOneTextBox) {
  Show("p::after{content:' [' attr(title) attr(missing) ']'}",
       "<p id=p title=note>a</p>");
  // Strings and attributes are joined before a text node is made, unlike counters and quotes. The
  // missing attribute adds nothing, so " [note]" is seven glyphs, 7 x 640 = 4480, and the line is
  // 5120 with the "a".
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 5120x640 baseline=512\n"
            "    TextBox \"a\" rect=0,0 640x640\n"
            "    TextBox \" [note]\" rect=640,0 4480x640\n"
            "  TextLayoutNode \"a\"\n"
            "  InlineLayoutBox <pseudo:after>\n"
            "    TextLayoutNode \" [note]\"\n");
}

TEST_F(GeneratedContentFrameTest, AStyleChangeAddsAndRemovesThePseudoElement) {
  Show("p.on::before{content:'> '}", "<p id=p>a</p>");
  // The pointer stays good through both updates: changing the class restyles this element and
  // doesn't replace it.
  Element* p = ById("p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetPseudoElement(kPseudoBefore), nullptr);
  Run("document.getElementById('p').className = 'on'");
  Update();
  EXPECT_NE(p->GetPseudoElement(kPseudoBefore), nullptr);
  // The generated text goes inside the paragraph, which as a block still fills the page's width.
  EXPECT_FLOAT_EQ(Width("p"), 800);
  Run("document.getElementById('p').className = ''");
  Update();
  EXPECT_EQ(p->GetPseudoElement(kPseudoBefore), nullptr);
}

TEST_F(GeneratedContentFrameTest, ChangedContentReplacesTheGeneratedText) {
  // Both rules match once the class is set, and p.two::before wins by its higher specificity. It
  // goes from one content item to two, so the update covers a change in the number of items as
  // well as in the text.
  Show("p::before{content:'one'} p.two::before{content:'two' attr(title)}",
       "<p id=p title=!>a</p>");
  Run("document.getElementById('p').className = 'two'");
  Update();
  // The two items form a single text of four glyphs, 2560 units, which pushes "a" along to 2560.
  // Nothing of "one" may remain in the tree.
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 3200x640 baseline=512\n"
            "    TextBox \"two!\" rect=0,0 2560x640\n"
            "    TextBox \"a\" rect=2560,0 640x640\n"
            "  InlineLayoutBox <pseudo:before>\n"
            "    TextLayoutNode \"two!\"\n"
            "  TextLayoutNode \"a\"\n");
  // Back to one item of other text, the boxes are made again.
  Run("document.getElementById('p').className = ''");
  Update();
  EXPECT_NE(Dump("p").find("  InlineLayoutBox <pseudo:before>\n    TextLayoutNode \"one\"\n"),
            std::string::npos)
      << Dump("p");
}

}  // namespace
}  // namespace engine
