// Generated content of shown pages: ::before and ::after boxes made from the content property,
// read from the layout tree they leave (the fixed test font makes every glyph a square of the
// font size).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/css/computed/style_flags.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_lifecycle.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/pseudo_element.h"
#include "engine/layout/box_layout_node.h"
#include "engine/layout/layout_tree_dump.h"
#include "engine/layout/layout_view.h"
#include "engine/layout/text_layout_node.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class GeneratedContentFrameTest : public RenderedFrameTest {
 protected:
  void Show(const std::string& style, const std::string& body) {
    ShowPage("<!doctype html><style>body{margin:0;font-size:10px} p{display:block;margin:0}" +
             style + "</style>" + body);
    Update();
  }
  void Update() {
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
  Element* ById(const char* id) {
    Element* element = frame_->document()->GetElementById(InternedString(id));
    EXPECT_NE(element, nullptr) << id;
    return element;
  }
  // The layout dump below the element's box.
  std::string Dump(const char* id) {
    Element* element = ById(id);
    LayoutNode* box = element != nullptr ? element->GetLayoutNode() : nullptr;
    return box != nullptr ? DumpLayoutTree(*box) : "(no box)";
  }
  float Width(const char* id) {
    Element* element = ById(id);
    auto* box = element != nullptr ? static_cast<BoxLayoutNode*>(element->GetLayoutBox()) : nullptr;
    return box != nullptr ? box->FrameRect().width().ToFloat() : -1;
  }
};

TEST_F(GeneratedContentFrameTest, BeforeAndAfterTextLaysOutAroundTheChildren) {
  Show("p::before{content:'> '} p::after{content:'!'}",
       "<p id=p>hi</p><div><p id=q style='display:inline-block'>hi</p></div>");
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 3200x640 baseline=512\n"
            "    TextBox \"> \" rect=0,0 1280x640\n"
            "    TextBox \"hi\" rect=1280,0 1280x640\n"
            "    TextBox \"!\" rect=2560,0 640x640\n"
            "    InlineBoxFragment <pseudo:before> rect=0,0 1280x640 edges=start,end\n"
            "    InlineBoxFragment <pseudo:after> rect=2560,0 640x640 edges=start,end\n"
            "  InlineLayoutBox <pseudo:before>\n"
            "    TextLayoutNode \"> \"\n"
            "  TextLayoutNode \"hi\"\n"
            "  InlineLayoutBox <pseudo:after>\n"
            "    TextLayoutNode \"!\"\n");
  Element* p = ById("p");
  ASSERT_NE(p, nullptr);
  ASSERT_NE(p->GetPseudoElement(kPseudoKindBefore), nullptr);
  ASSERT_NE(p->GetPseudoElement(kPseudoKindAfter), nullptr);
  EXPECT_EQ(p->GetPseudoElement(kPseudoKindFirstLetter), nullptr);
  // The shrink-wrapped block measures its generated text too: "> hi!" is five squares.
  EXPECT_FLOAT_EQ(Width("q"), 50);
}

TEST_F(GeneratedContentFrameTest, AGradientInTheContentIsABoxOfTheDefaultObjectSize) {
  struct Case {
    const char* style;
    const char* size;  // the floated paragraph's offsetWidth and offsetHeight
  } cases[] = {
      {"p::before{content:linear-gradient(red,blue)}", "300,150"},
      {"p::before{content:radial-gradient(red,blue) repeating-linear-gradient(red,blue 4px)}",
       "600,150"},
      {"p::before{content:conic-gradient(red,blue)}", "300,150"},
      // The pseudo-element's padding lies around the image's box; its width does not size it.
      {"p::before{content:linear-gradient(red,blue);padding:0 5px;width:10px}", "310,150"},
      // Text around the image takes its own room beside it.
      {"p::before{content:'ab' linear-gradient(red,blue)} p{font-size:10px;line-height:0}",
       "320,150"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Show(std::string("p{float:left;font-size:0;line-height:0}") + c.style, "<p id=p></p>");
    EXPECT_EQ(Run("[p.offsetWidth, p.offsetHeight].join()"), c.size);
  }
  // Zoomed, the box lays out at the zoomed size (scripts read it unzoomed).
  Show(
      "p{float:left;font-size:0;line-height:0;zoom:0.5} p::before{content:linear-gradient(red,"
      "blue)}",
      "<p id=p></p>");
  EXPECT_EQ(Width("p"), 150);
  EXPECT_EQ(Run("[p.offsetWidth, p.offsetHeight].join()"), "300,150");
  // A gradient as an element's own content replaces its children; a given width leaves the
  // height at the default, as the gradient has no ratio.
  Show("#e{content:linear-gradient(red,blue);font-size:10px} #e.w{width:50px}",
       "<span id=e><b id=child>x</b></span>");
  EXPECT_EQ(Run("[e.offsetWidth, e.offsetHeight, child.offsetWidth].join()"), "300,150,0");
  Run("e.className = 'w'");
  Update();
  EXPECT_EQ(Run("[e.offsetWidth, e.offsetHeight].join()"), "50,150");
  // The computed content names the gradient; content without it drops the box.
  Show(
      "p{float:left;font-size:0;line-height:0} p::before{content:linear-gradient(red,blue)}"
      " p.none::before{content:''}",
      "<p id=p></p>");
  EXPECT_EQ(Run("getComputedStyle(p, '::before').content"), "linear-gradient(red, blue)");
  Run("p.className = 'none'");
  Update();
  EXPECT_EQ(Run("p.offsetWidth"), "0");
  Run("p.className = ''");
  Update();
  EXPECT_EQ(Run("p.offsetWidth"), "300");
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
    body += std::string("<div><p id=") + test.id + ">a</p></div>";
  }
  Show(rules, body);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.rule);
    Element* element = ById(test.id);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetPseudoElement(kPseudoKindBefore) != nullptr, test.made);
  }
}

TEST_F(GeneratedContentFrameTest, AnElementKeptWithoutABoxStillGetsBeforeAndAfter) {
  Show(
      "#c{display:contents} #c::before{content:'<'} #c::after{content:'>'}"
      " #c::first-letter{color:red}",
      "<p id=p><span id=c>mid</span></p>");
  Element* c = ById("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetLayoutNode(), nullptr);
  EXPECT_NE(c->GetPseudoElement(kPseudoKindBefore), nullptr);
  EXPECT_NE(c->GetPseudoElement(kPseudoKindAfter), nullptr);
  EXPECT_EQ(c->GetPseudoElement(kPseudoKindFirstLetter), nullptr);
  // Their boxes sit under the layout parent, around the element's children.
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 3200x640 baseline=512\n"
            "    TextBox \"<\" rect=0,0 640x640\n"
            "    TextBox \"mid\" rect=640,0 1920x640\n"
            "    TextBox \">\" rect=2560,0 640x640\n"
            "    InlineBoxFragment <pseudo:before> rect=0,0 640x640 edges=start,end\n"
            "    InlineBoxFragment <pseudo:after> rect=2560,0 640x640 edges=start,end\n"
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
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 3840x640 baseline=512\n"
            "    TextBox \"\\\"H\" rect=0,0 1280x640\n"
            "    TextBox \"ello\" rect=1280,0 2560x640\n"
            "    InlineBoxFragment <pseudo:first-letter> rect=0,0 1280x640 edges=start,end\n"
            "  InlineLayoutBox <pseudo:first-letter>\n"
            "    TextLayoutNode \"\\\"H\"\n"
            "  TextLayoutNode \"ello\"\n");
  EXPECT_EQ(Run("getComputedStyle(p, '::first-letter').color"), "rgb(200, 0, 0)");
  // The nested block has first-letter rules of its own: it takes the letter, its parent none.
  Element* d = ById("d");
  Element* inner = ById("inner");
  ASSERT_NE(d, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(d->GetPseudoElement(kPseudoKindFirstLetter), nullptr);
  EXPECT_NE(inner->GetPseudoElement(kPseudoKindFirstLetter), nullptr);
  // No letter in white space.
  Element* e = ById("e");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->GetPseudoElement(kPseudoKindFirstLetter), nullptr);

  // A change of the text cuts it again.
  Run("document.getElementById('p').firstChild.data = 'World'");
  Update();
  EXPECT_NE(Dump("p").find("  InlineLayoutBox <pseudo:first-letter>\n"
                           "    TextLayoutNode \"W\"\n"
                           "  TextLayoutNode \"orld\"\n"),
            std::string::npos)
      << Dump("p");
  // Without the rule the text is whole again.
  Run("document.getElementById('p').className = ''");
  Update();
  EXPECT_EQ(ById("p")->GetPseudoElement(kPseudoKindFirstLetter), nullptr);
  EXPECT_NE(Dump("p").find("  TextLayoutNode \"World\"\n"), std::string::npos) << Dump("p");
}

TEST_F(GeneratedContentFrameTest, CountersNumberTheirElementsInTreeOrder) {
  Show(
      "ol{counter-reset:item; display:block} li{display:block}"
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
      {"a", "1"},
      {"b", "2"},
      {"c", "2.1"},
      {"d", "2.2"},
      // An increment of 0 leaves the value; the nested list's counter ended with it.
      {"e", "2"},
      // A reset on the element itself comes before its pseudo-element's increment; the new
      // counter nests inside the list's and reaches the following siblings.
      {"f", "2.11"},
      {"g", "2.12"},
      // A second reset among siblings replaces the first one's counter instead of nesting.
      {"h", "2.5"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.id);
    Element* element = ById(test.id);
    ASSERT_NE(element, nullptr);
    PseudoElement* before = element->GetPseudoElement(kPseudoKindBefore);
    ASSERT_NE(before, nullptr);
    ASSERT_NE(before->GetLayoutNode(), nullptr);
    EXPECT_EQ(DumpLayoutTree(*before->GetLayoutNode()),
              std::string("InlineLayoutBox <pseudo:before>\n  TextLayoutNode \"") + test.text +
                  "\"\n  TextLayoutNode \" \"\n");
  }
  // A counter out of scope reads 0; the list style none writes nothing.
  EXPECT_NE(Dump("none").find("TextLayoutNode \"0\"\n    TextLayoutNode \"\"\n"), std::string::npos)
      << Dump("none");
}

TEST_F(GeneratedContentFrameTest, QuotesFollowTheirDepthInTreeOrder) {
  Show(
      "q{display:inline} q::before{content:open-quote} q::after{content:close-quote}"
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
    return dump.substr(dump.find('\n') + 1);
  };
  struct Case {
    const char* id;
    int32_t kind;
    const char* dump;
  } cases[] = {
      {"a", kPseudoKindBefore, "  TextLayoutNode \"\u201C\"\n"},
      {"b", kPseudoKindBefore, "  TextLayoutNode \"\u2018\"\n"},
      // Deeper than the marks reach: the last pair repeats.
      {"c", kPseudoKindBefore, "  TextLayoutNode \"\u2018\"\n"},
      {"c", kPseudoKindAfter, "  TextLayoutNode \"\u2019\"\n"},
      {"a", kPseudoKindAfter, "  TextLayoutNode \"\u201D\"\n"},
      // The element's own marks.
      {"d", kPseudoKindBefore, "  TextLayoutNode \"<\"\n"},
      {"e", kPseudoKindBefore, "  TextLayoutNode \"[\"\n"},
      {"d", kPseudoKindAfter, "  TextLayoutNode \">\"\n"},
      // quotes: none writes nothing; a close quote at depth 0 neither.
      {"g", kPseudoKindBefore, "  TextLayoutNode \"\"\n"},
      {"extra", kPseudoKindBefore, "  TextLayoutNode \"\"\n  TextLayoutNode \"x\"\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.id) + (test.kind == kPseudoKindBefore ? "::before" : "::after"));
    EXPECT_EQ(text_of(test.id, test.kind), test.dump);
  }
}

TEST_F(GeneratedContentFrameTest, AttrAndStringsJoinIntoOneTextBox) {
  Show("p::after{content:' [' attr(title) attr(missing) ']'}", "<p id=p title=note>a</p>");
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 5120x640 baseline=512\n"
            "    TextBox \"a\" rect=0,0 640x640\n"
            "    TextBox \" [note]\" rect=640,0 4480x640\n"
            "    InlineBoxFragment <pseudo:after> rect=640,0 4480x640 edges=start,end\n"
            "  TextLayoutNode \"a\"\n"
            "  InlineLayoutBox <pseudo:after>\n"
            "    TextLayoutNode \" [note]\"\n");
}

// attr() makes a style depend on its element's attributes: in a pseudo-element's content it
// marks the element's own style unique (so that no other element shares it), not the
// pseudo-element's; plain strings mark nothing.
TEST_F(GeneratedContentFrameTest, AttrInPseudoElementContentMarksTheElementsStyle) {
  Show("p.a::after{content:attr(title)} p.s::after{content:'x'}",
       "<p id=a class=a title=t>a</p><p id=s class=s>b</p>");
  const struct {
    const char* id;
    bool element_unique;
  } cases[] = {{"a", true}, {"s", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    Element* p = ById(c.id);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->CurrentComputedStyle(), nullptr);
    EXPECT_EQ(HasStyleFlag(*p->CurrentComputedStyle(), kUniqueStyleFlag), c.element_unique);
    PseudoElement* after = p->GetPseudoElement(kPseudoKindAfter);
    ASSERT_NE(after, nullptr);
    ASSERT_NE(after->CurrentComputedStyle(), nullptr);
    EXPECT_FALSE(HasStyleFlag(*after->CurrentComputedStyle(), kUniqueStyleFlag));
  }
}

TEST_F(GeneratedContentFrameTest, AStyleChangeAddsAndRemovesThePseudoElement) {
  Show("p.on::before{content:'> '}", "<p id=p>a</p>");
  Element* p = ById("p");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetPseudoElement(kPseudoKindBefore), nullptr);
  Run("document.getElementById('p').className = 'on'");
  Update();
  EXPECT_NE(p->GetPseudoElement(kPseudoKindBefore), nullptr);
  EXPECT_FLOAT_EQ(Width("p"), 800);
  Run("document.getElementById('p').className = ''");
  Update();
  EXPECT_EQ(p->GetPseudoElement(kPseudoKindBefore), nullptr);
}

TEST_F(GeneratedContentFrameTest, ChangedContentReplacesTheGeneratedText) {
  Show("p::before{content:'one'} p.two::before{content:'two' attr(title)}",
       "<p id=p title=!>a</p>");
  Run("document.getElementById('p').className = 'two'");
  Update();
  EXPECT_EQ(Dump("p"),
            "BlockFlowBox <p> rect=0,0 51200x640\n"
            "  RootLineBox rect=0,0 3200x640 baseline=512\n"
            "    TextBox \"two!\" rect=0,0 2560x640\n"
            "    TextBox \"a\" rect=2560,0 640x640\n"
            "    InlineBoxFragment <pseudo:before> rect=0,0 2560x640 edges=start,end\n"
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

// The generated text boxes below a pseudo-element's box, one line each.
std::string PseudoTexts(Element* element, int32_t kind) {
  PseudoElement* pseudo = element != nullptr ? element->GetPseudoElement(kind) : nullptr;
  if (pseudo == nullptr || pseudo->GetLayoutNode() == nullptr) return "(none)";
  std::string dump = DumpLayoutTree(*pseudo->GetLayoutNode());
  return dump.substr(dump.find('\n') + 1);
}

TEST_F(GeneratedContentFrameTest, CountersWriteTheirListStyles) {
  Show(
      "ol{display:block; counter-reset:item} li{display:block}"
      " li::before{counter-increment:item; content:counter(item, upper-roman) '. '}"
      " ol ol li::before{content:counters(item, '-', lower-alpha) ' '}"
      " #big{counter-reset:item 3997}"
      " #lz::after{content:counter(item, decimal-leading-zero) counter(item, lower-greek)}",
      "<ol><li id=a>a</li><li id=b>b<ol><li id=c>c</li><li id=d>d</li></ol></li>"
      "<li id=e>e</li></ol>"
      "<ol id=big><li id=f>f</li><li id=g>g</li><li id=h>h</li></ol>"
      "<ol><li id=lz>x</li></ol>");
  struct Case {
    const char* id;
    const char* texts;
  } cases[] = {
      {"a", "  TextLayoutNode \"I\"\n  TextLayoutNode \". \"\n"},
      {"b", "  TextLayoutNode \"II\"\n  TextLayoutNode \". \"\n"},
      // Nested counters joined by the separator, each in the list style.
      {"c", "  TextLayoutNode \"b-a\"\n  TextLayoutNode \" \"\n"},
      {"d", "  TextLayoutNode \"b-b\"\n  TextLayoutNode \" \"\n"},
      {"e", "  TextLayoutNode \"III\"\n  TextLayoutNode \". \"\n"},
      // Roman ends at 3999; past it the value is written in decimal.
      {"f", "  TextLayoutNode \"MMMCMXCVIII\"\n  TextLayoutNode \". \"\n"},
      {"g", "  TextLayoutNode \"MMMCMXCIX\"\n  TextLayoutNode \". \"\n"},
      {"h", "  TextLayoutNode \"4000\"\n  TextLayoutNode \". \"\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.id);
    EXPECT_EQ(PseudoTexts(ById(test.id), kPseudoKindBefore), test.texts);
  }
  EXPECT_EQ(PseudoTexts(ById("lz"), kPseudoKindAfter),
            "  TextLayoutNode \"01\"\n  TextLayoutNode \"\u03B1\"\n");
  // The page lays the numbers out: "III. e" is six squares of 10px.
  EXPECT_NE(Dump("e").find("TextBox \"III\" rect=0,0 1920x640"), std::string::npos) << Dump("e");
}

TEST_F(GeneratedContentFrameTest, NumbersFollowInsertedAndRemovedItems) {
  Show(
      "ol{display:block; counter-reset:item} li{display:block}"
      " li::before{counter-increment:item; content:counter(item, lower-roman)}",
      "<ol id=list><li id=a>a</li><li id=b>b</li><li id=c>c</li></ol>");
  EXPECT_EQ(PseudoTexts(ById("c"), kPseudoKindBefore), "  TextLayoutNode \"iii\"\n");
  // An item put first moves every later number.
  Run("var list = document.getElementById('list');"
      "var li = document.createElement('li'); li.id = 'n';"
      "list.insertBefore(li, list.firstChild)");
  Update();
  EXPECT_EQ(PseudoTexts(ById("n"), kPseudoKindBefore), "  TextLayoutNode \"i\"\n");
  EXPECT_EQ(PseudoTexts(ById("c"), kPseudoKindBefore), "  TextLayoutNode \"iv\"\n");
  // Removed, and hidden items count no more.
  Run("document.getElementById('list').removeChild(document.getElementById('n'));"
      "document.getElementById('a').style.display = 'none'");
  Update();
  EXPECT_EQ(PseudoTexts(ById("b"), kPseudoKindBefore), "  TextLayoutNode \"i\"\n");
  EXPECT_EQ(PseudoTexts(ById("c"), kPseudoKindBefore), "  TextLayoutNode \"ii\"\n");
  // A changed list style rewrites the text of the same boxes.
  Run("document.styleSheets[0].insertRule("
      "'li::before{content:counter(item, upper-alpha)}',"
      "document.styleSheets[0].cssRules.length)");
  Update();
  EXPECT_EQ(PseudoTexts(ById("c"), kPseudoKindBefore), "  TextLayoutNode \"B\"\n");
}

TEST_F(GeneratedContentFrameTest, ALongNumberedListIsCountedInOneWalk) {
  constexpr int kItems = 10000;
  std::string items;
  for (int i = 0; i < kItems; ++i) items += "<li>x</li>";
  Show(
      "ol{display:block; counter-reset:item} li{display:block}"
      " li::before{counter-increment:item; content:counter(item) ' '}",
      "<ol id=list>" + items + "</ol>");
  auto* view = static_cast<LayoutView*>(frame_->document()->layout_view());
  ASSERT_NE(view, nullptr);
  Element* list = ById("list");
  ASSERT_NE(list, nullptr);
  Element* last = static_cast<Element*>(list->lastChild());
  EXPECT_EQ(PseudoTexts(last, kPseudoKindBefore),
            "  TextLayoutNode \"10000\"\n  TextLayoutNode \" \"\n");
  // One more item renumbers the list in a single walk: each element and pseudo-element once,
  // not a walk up to every counter (which would visit about 10,000 x 10,000 / 2 nodes).
  const uint64_t before = view->generated_content_visits();
  Run("var list = document.getElementById('list');"
      "list.insertBefore(document.createElement('li'), list.firstChild)");
  Update();
  const uint64_t walked = view->generated_content_visits() - before;
  EXPECT_GE(walked, 2u * (kItems + 1));
  EXPECT_LT(walked, 2u * (kItems + 1) + 50);
  EXPECT_EQ(PseudoTexts(last, kPseudoKindBefore),
            "  TextLayoutNode \"10001\"\n  TextLayoutNode \" \"\n");
  // A page without counters or quotes never walks.
  const uint64_t settled = view->generated_content_visits();
  Run("var list = document.getElementById('list'); list.parentNode.removeChild(list)");
  Update();
  Run("document.body.appendChild(document.createElement('p'))");
  Update();
  Run("document.body.appendChild(document.createElement('p'))");
  Update();
  EXPECT_FALSE(view->has_generated_counters());
  EXPECT_LT(view->generated_content_visits() - settled, 50u);
}

// Each of 200 nested elements starts a counter inside its parent's, so the innermost counters()
// would write 200 numbers with a 30-character separator between each two: the text stops after
// the last whole number within 1024 UTF-16 units (34 numbers), from the outermost in, at every
// depth past that.
TEST_F(GeneratedContentFrameTest, CountersTextOfDeeplyNestedCountersIsBounded) {
  constexpr int kDepth = 200;
  const std::string separator(30, '-');
  std::string body;
  for (int i = 1; i <= kDepth; ++i) body += "<div id=d" + std::to_string(i) + ">";
  for (int i = 0; i < kDepth; ++i) body += "</div>";
  Show(
      "div{display:block; counter-reset:c 7} div::before{content:counters(c, '" + separator + "')}",
      body);
  auto numbers = [&](int count) {
    std::string text = "7";
    for (int i = 1; i < count; ++i) text += separator + "7";
    return "  TextLayoutNode \"" + text + "\"\n";
  };
  struct Case {
    int depth;
    int numbers;
  } cases[] = {{1, 1}, {20, 20}, {34, 34}, {35, 34}, {kDepth, 34}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.depth);
    Element* element = ById(("d" + std::to_string(test.depth)).c_str());
    EXPECT_EQ(PseudoTexts(element, kPseudoKindBefore), numbers(test.numbers));
  }
}

TEST_F(GeneratedContentFrameTest, NoQuoteKindsMoveTheDepthWithoutText) {
  Show(
      "q{display:inline} q::before{content:open-quote} q::after{content:close-quote}"
      " .skip::before{content:no-open-quote 'a'} .skip::after{content:no-close-quote}",
      "<p><q class=skip id=a>a<q id=b>b</q></q><q id=c>c</q></p>");
  struct Case {
    const char* id;
    int32_t kind;
    const char* texts;
  } cases[] = {
      {"a", kPseudoKindBefore, "  TextLayoutNode \"\"\n  TextLayoutNode \"a\"\n"},
      // One level in already: the inner marks.
      {"b", kPseudoKindBefore, "  TextLayoutNode \"\u2018\"\n"},
      {"b", kPseudoKindAfter, "  TextLayoutNode \"\u2019\"\n"},
      {"a", kPseudoKindAfter, "  TextLayoutNode \"\"\n"},
      // Back at the outside.
      {"c", kPseudoKindBefore, "  TextLayoutNode \"\u201C\"\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.id) + (test.kind == kPseudoKindBefore ? "::before" : "::after"));
    EXPECT_EQ(PseudoTexts(ById(test.id), test.kind), test.texts);
  }
}

TEST_F(GeneratedContentFrameTest, ContentCountersAndQuotesReadBackAsComputedValues) {
  Show(
      "ol{display:block; counter-reset:item 2 other} li{display:block; counter-increment:item -1}"
      " li::before{content:counter(item, upper-roman) '. ' counters(item, '.') open-quote"
      " no-open-quote close-quote no-close-quote}"
      " li::after{content:counters(item, '/', lower-greek)}"
      " #q{quotes:'<' '>' '[' ']'} #q::before{content:counters(item, '')}"
      " #n{quotes:none; content:none}",
      "<ol id=o><li id=l>a</li></ol><p id=q>q</p><p id=n>n</p>");
  struct Case {
    const char* script;
    const char* text;
  } cases[] = {
      {"getComputedStyle(document.getElementById('l'), '::before').content",
       "counter(item, upper-roman) \". \" counters(item, \".\") open-quote no-open-quote "
       "close-quote "
       "no-close-quote"},
      {"getComputedStyle(document.getElementById('l'), '::after').content",
       "counters(item, \"/\", lower-greek)"},
      {"getComputedStyle(document.getElementById('q'), '::before').content",
       "counters(item, \"\")"},
      {"getComputedStyle(document.getElementById('l')).content", "normal"},
      {"getComputedStyle(document.getElementById('n')).content", "none"},
      {"getComputedStyle(document.getElementById('o')).counterReset", "item 2 other 0"},
      {"getComputedStyle(document.getElementById('o')).counterIncrement", "none"},
      {"getComputedStyle(document.getElementById('l')).counterIncrement", "item -1"},
      {"getComputedStyle(document.getElementById('q')).quotes", "\"<\" \">\" \"[\" \"]\""},
      {"getComputedStyle(document.getElementById('n')).quotes", "none"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    EXPECT_EQ(Run(test.script), test.text);
  }
}

TEST_F(GeneratedContentFrameTest, AFirstLetterIsCutFromTheCounterText) {
  Show(
      "ol{display:block; counter-reset:item 11} li{display:block}"
      " li::before{counter-increment:item; content:counter(item, upper-roman) '. '}"
      " li::first-letter{color:red}",
      "<ol><li id=a>a</li></ol>");
  EXPECT_NE(Dump("a").find("  InlineLayoutBox <pseudo:before>\n"
                           "    InlineLayoutBox <pseudo:first-letter>\n"
                           "      TextLayoutNode \"X\"\n"
                           "    TextLayoutNode \"II\"\n"),
            std::string::npos)
      << Dump("a");
}

// A backdrop is made only for an element of the top layer, and goes when the element leaves it.
TEST_F(GeneratedContentFrameTest, OnlyATopLayerElementHasABackdrop) {
  Show("div::backdrop{display:block}", "<div id=a></div><div id=b></div>");
  Element* a = ById("a");
  Element* b = ById("b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetPseudoElement(kPseudoKindBackdrop), nullptr);
  EXPECT_EQ(b->GetPseudoElement(kPseudoKindBackdrop), nullptr);
  frame_->document()->AddToTopLayer(b);
  Update();
  EXPECT_EQ(a->GetPseudoElement(kPseudoKindBackdrop), nullptr);
  EXPECT_NE(b->GetPseudoElement(kPseudoKindBackdrop), nullptr);
  frame_->document()->RemoveFromTopLayer(b);
  Update();
  EXPECT_EQ(b->GetPseudoElement(kPseudoKindBackdrop), nullptr);
}

// A box that takes no generated boxes (a canvas) makes no pseudo-element node either, while its
// neighbours in the same page do.
TEST_F(GeneratedContentFrameTest, OnlyBoxesThatTakeGeneratedContentMakePseudoElements) {
  Show("#d::before, #c::before, canvas::before{content:'x'} #c{display:contents}",
       "<div id=d></div><div id=c></div><canvas id=v width=4 height=4></canvas>");
  struct Case {
    const char* id;
    bool made;
  };
  for (const Case& c : {Case{"d", true}, Case{"c", true}, Case{"v", false}}) {
    Element* element = ById(c.id);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetPseudoElement(kPseudoKindBefore) != nullptr, c.made) << c.id << Dump(c.id);
  }
}

// A first letter that goes gives its letter back to the text it was cut from, except while the
// document is torn down: the text's box is about to go too.
TEST_F(GeneratedContentFrameTest, ALetterGoesBackToItsTextExceptInTeardown) {
  Show("p::first-letter{color:rgb(200,0,0)}", "<p id=live>Hello</p><p id=torn>World</p>");
  struct Case {
    const char* id;
    bool teardown;
    const char* text;
  } cases[] = {{"live", false, "Hello"}, {"torn", true, "orld"}};
  Document* document = frame_->document();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.id);
    Element* p = ById(test.id);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(p->GetPseudoElement(kPseudoKindFirstLetter), nullptr);
    Node* text = p->lastChild();
    ASSERT_TRUE(text != nullptr && text->IsTextNode());
    auto* box = static_cast<TextLayoutNode*>(text->GetLayoutNode());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().size(), 4u);
    const int32_t state = document->lifecycle_state();
    if (test.teardown) document->SetLifecycleState(kLifecycleTeardownRunning);
    p->SetPseudoElement(kPseudoKindFirstLetter, nullptr);
    document->SetLifecycleState(state);
    EXPECT_EQ(box->text(), std::u16string(test.text, test.text + std::strlen(test.text)));
  }
}

// The first line's style comes from its ::first-line rules, and the first letter, standing on
// that line, inherits from it.
TEST_F(GeneratedContentFrameTest, TheFirstLetterInheritsFromTheFirstLine) {
  Show(
      "p::first-line{color:rgb(0,120,0);font-size:20px} p::first-letter{font-weight:700}"
      " #plain::first-letter{font-weight:700}",
      "<p id=lined>Hello</p><div id=plain>Hello</div>");
  struct Case {
    const char* element;
    const char* pseudo;
    const char* property;
    const char* value;
  } cases[] = {
      {"lined", "::first-line", "color", "rgb(0, 120, 0)"},
      {"lined", "::first-line", "fontSize", "20px"},
      {"lined", "::first-letter", "color", "rgb(0, 120, 0)"},
      {"lined", "::first-letter", "fontSize", "20px"},
      {"lined", "::first-letter", "fontWeight", "bold"},
      // Without first-line rules the letter inherits from its element.
      {"plain", "::first-letter", "color", "rgb(0, 0, 0)"},
      {"plain", "::first-letter", "fontSize", "10px"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.element) + test.pseudo + " " + test.property);
    EXPECT_EQ(Run(std::string("getComputedStyle(") + test.element + ", '" + test.pseudo + "')." +
                  test.property),
              test.value);
  }
}

// Only block containers take a first letter: flexible and grid containers do not, even where
// they lay out as blocks, and neither do inline boxes.
TEST_F(GeneratedContentFrameTest, OnlyBlockContainersTakeAFirstLetter) {
  struct Case {
    const char* display;
    bool letter;
  } cases[] = {{"block", true}, {"inline-block", true}, {"flow-root", true},
               {"flex", false}, {"grid", false},        {"inline", false}};
  std::string body;
  for (const Case& test : cases) {
    body += std::string("<div><div class=f style='display:") + test.display + "' id='" +
            test.display + "'>Hello</div></div>";
  }
  Show(".f::first-letter{color:rgb(200,0,0)}", body);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.display);
    Element* element = ById(test.display);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetPseudoElement(kPseudoKindFirstLetter) != nullptr, test.letter);
  }
}

// The first line is fitted and measured with its ::first-line font: a span that starts on it
// is larger there, and the lines after it keep the paragraph's own size.
TEST_F(GeneratedContentFrameTest, TheFirstLineLaysOutWithItsOwnFont) {
  Show(
      "p{width:100px} #lined::first-line{font-size:20px;color:red}"
      " #outer::first-line{font-size:20px}",
      "<p id=lined>a <span id=s>bb cc dd ee</span></p><p id=plain>a <span id=t>bb cc dd "
      "ee</span></p><div id=outer><p id=nested>a <span id=u>bb cc dd ee</span></p></div>");
  const std::string rects =
      "Array.from(document.getElementById('%').getClientRects())"
      ".map(r => [r.x, r.y, r.width, r.height].join(',')).join(' ')";
  auto rects_of = [&](const char* id) {
    std::string script = rects;
    script.replace(script.find('%'), 1, id);
    return Run(script);
  };
  struct Case {
    const char* id;
    const char* rects;
  } cases[] = {
      // 20px squares on the first line: "a bb" fills it; the rest at 10px on the next.
      {"s", "40,0,40,20 0,20,80,10"},
      // Without first-line rules everything is 10px: "a bb cc dd" fits the first line.
      {"t", "20,30,80,10 0,40,20,10"},
      // A block that begins its parent's first line takes that line's style.
      {"u", "40,50,40,20 0,70,80,10"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.id);
    EXPECT_EQ(rects_of(test.id), test.rects);
  }
  // The paragraph grows by the taller first line; its shrink-to-fit measure counts it too.
  EXPECT_EQ(Run("document.getElementById('lined').getBoundingClientRect().height"), "30");
  Run("document.getElementById('lined').style.width = 'max-content'");
  Update();
  EXPECT_EQ(Run("document.getElementById('lined').getBoundingClientRect().width"), "260");
}

// Text deep inside nested inline boxes still takes the first line's style, without the depth
// costing more than its nesting.
TEST_F(GeneratedContentFrameTest, DeeplyNestedTextTakesTheFirstLineStyle) {
  constexpr int kDepth = 1000;
  std::string body = "<p id=p style='width:100px'>";
  for (int i = 0; i < kDepth; ++i) body += "<span>";
  body += "<b id=deep>aa</b> bb cc dd ee";
  Show("p::first-line{font-size:20px}", body);
  EXPECT_EQ(Run("document.getElementById('deep').getBoundingClientRect().height"), "20");
  EXPECT_EQ(Run("document.getElementById('p').getBoundingClientRect().height"), "30");
}

// The first line follows its rules as they change: a rule that starts to match, and a rule
// replaced by one with other declarations.
TEST_F(GeneratedContentFrameTest, TheFirstLineFollowsItsRulesAsTheyChange) {
  Show("p{width:100px} p.big::first-line{font-size:20px}",
       "<p id=p>a <span id=s>bb cc dd ee</span></p>");
  auto span_rects = [&] {
    return Run(
        "Array.from(document.getElementById('s').getClientRects())"
        ".map(r => [r.x, r.y, r.width, r.height].join(',')).join(' ')");
  };
  EXPECT_EQ(span_rects(), "20,0,80,10 0,10,20,10");
  Run("document.getElementById('p').className = 'big'");
  Update();
  EXPECT_EQ(span_rects(), "40,0,40,20 0,20,80,10");
  Run("const sheet = document.styleSheets[0]; sheet.deleteRule(3);"
      " sheet.insertRule('p.big::first-line{font-size:24px}', 3)");
  Update();
  EXPECT_EQ(Run("getComputedStyle(document.getElementById('p'), '::first-line').fontSize"), "24px");
  EXPECT_EQ(span_rects(), "48,0,48,24 0,24,80,10");
  Run("document.getElementById('p').className = ''");
  Update();
  EXPECT_EQ(span_rects(), "20,0,80,10 0,10,20,10");
}

// Which content the first line's style reaches: the text before a forced break and nothing after
// it, the first line of a block that begins its parent's first line, but not a float's, an
// inline block's or a later block's; the first line's spacing and line height shape only it.
TEST_F(GeneratedContentFrameTest, TheFirstLineStyleReachesOnlyWhatIsOnTheFirstLine) {
  Show(
      "body{width:100px} .big::first-line{font-size:20px}"
      " #spaced::first-line{letter-spacing:2px;word-spacing:5px}"
      " #tall::first-line{line-height:30px}",
      "<p class=big id=br><span id=a>aa</span><br><span id=b>bb</span></p>"
      "<div class=big id=outer><div id=inner><span id=c>cc</span></div>"
      "<div><span id=d>dd</span></div></div>"
      "<div class=big id=floated><div style='float:left'><span id=e>ee</span></div>"
      "<span id=f>ff</span></div>"
      "<div class=big id=inlined><div style='display:inline-block'><span id=g>gg</span></div>"
      " <span id=h>hh</span></div>"
      "<p id=spaced><span id=i>a b</span><br><span id=j>a b</span></p>"
      "<p id=tall><span id=k>kk</span><br><span id=l>ll</span></p>");
  auto rects_of = [&](const std::string& id) {
    return Run("Array.from(document.getElementById('" + id +
               "').getClientRects()).map(r => [r.x, r.y, r.width, r.height].join(',')).join(' ')");
  };
  struct Case {
    const char* id;
    const char* rects;
  } cases[] = {
      // A forced break ends the first line: what follows it keeps the paragraph's size.
      {"a", "0,0,40,20"},
      {"b", "0,20,20,10"},
      // The first child block's first line is the outer block's first line; the next block's
      // is not.
      {"c", "0,30,40,20"},
      {"d", "0,50,20,10"},
      // A float is not in the flow: its text keeps its own size, the line beside it takes the
      // first-line style.
      {"e", "0,60,20,10"},
      {"f", "20,60,40,20"},
      // An inline block's own lines are not the outer first line; the text beside it is (the
      // block sits on the larger line's baseline).
      {"g", "0,88,20,10"},
      {"h", "40,80,40,20"},
      // Letter and word spacing of the first line widen only it: "a b" is 3 squares, 3 letter
      // spacings and one word spacing.
      {"i", "0,100,41,10"},
      {"j", "0,110,30,10"},
      // The first line's line height sets its height alone.
      {"k", "0,130,20,10"},
      {"l", "0,150,20,10"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.id);
    EXPECT_EQ(rects_of(test.id), test.rects);
  }
}

// A script that edits a ::first-line rule's declarations restyles the line it styles.
TEST_F(GeneratedContentFrameTest, EditingAFirstLineRulesStyleRestylesTheLine) {
  Show("p{width:100px} p::first-line{font-size:20px;color:rgb(200,0,0)}",
       "<p id=p>a <span id=s>bb cc dd ee</span></p>");
  auto span_rects = [&] {
    return Run(
        "Array.from(document.getElementById('s').getClientRects())"
        ".map(r => [r.x, r.y, r.width, r.height].join(',')).join(' ')");
  };
  EXPECT_EQ(span_rects(), "40,0,40,20 0,20,80,10");
  Run("const rule = document.styleSheets[0].cssRules[3];"
      " rule.style.color = 'rgb(0, 0, 200)'; rule.style.fontSize = '24px'");
  EXPECT_EQ(Run("document.styleSheets[0].cssRules[3].cssText"),
            "p::first-line { font-size: 24px; color: rgb(0, 0, 200); }");
  Update();
  EXPECT_EQ(Run("getComputedStyle(document.getElementById('p'), '::first-line').color"),
            "rgb(0, 0, 200)");
  EXPECT_EQ(span_rects(), "48,0,48,24 0,24,80,10");
  // Named reads give the text; a value that does not parse changes nothing; null removes.
  EXPECT_EQ(Run("const r = document.styleSheets[0].cssRules[3]; r.style.fontSize = 'big!';"
                " [r.style.fontSize, r.style.marginTop, 'marginTop' in r.style].join('|')"),
            "24px||true");
  Run("document.styleSheets[0].cssRules[3].style.fontSize = null");
  EXPECT_EQ(Run("document.styleSheets[0].cssRules[3].cssText"),
            "p::first-line { color: rgb(0, 0, 200); }");
  Update();
  EXPECT_EQ(span_rects(), "20,0,80,10 0,10,20,10");
}

// The first line's text-transform shows its text transformed; the lines after it keep the
// paragraph's own case. Each text box's glyphs are compared with those of the same text written
// in the case it should show.
TEST_F(GeneratedContentFrameTest, TheFirstLineShowsItsTextTransform) {
  Show("p{font-family:'DejaVu Sans'} #t::first-line{text-transform:uppercase}",
       "<p id=t>ab<br>ab</p><p id=upper>AB<br>ab</p>");
  auto glyphs_of = [&](const char* id) {
    std::vector<std::vector<uint16_t>> lines;
    Element* element = ById(id);
    LayoutNode* box = element != nullptr ? element->GetLayoutNode() : nullptr;
    const runtime_base::LineBoxSequence* sequence = box != nullptr ? box->line_boxes() : nullptr;
    if (sequence == nullptr) return lines;
    for (const runtime_base::RootLineBox& line : sequence->lines()) {
      std::vector<uint16_t>& glyphs = lines.emplace_back();
      for (const runtime_base::TextBox& text : line.text_boxes) {
        for (const runtime_base::ShapedGlyph& glyph : text.glyphs) glyphs.push_back(glyph.glyph);
      }
    }
    return lines;
  };
  const auto transformed = glyphs_of("t");
  const auto expected = glyphs_of("upper");
  ASSERT_EQ(expected.size(), 2u);
  ASSERT_EQ(expected[0].size(), 2u);
  // The font gives upper and lower case letters glyphs of their own.
  ASSERT_NE(expected[0], expected[1]);
  EXPECT_EQ(transformed, expected);
}

// A query for a pseudo-element no rule styles reads the element's inherited values (its colour,
// its font size) and no content, and makes no box; a pseudo-element with rules still reads its
// own values.
TEST_F(GeneratedContentFrameTest, APseudoElementWithoutRulesReadsTheInheritedStyle) {
  Show("#p{color:rgb(1,2,3);font-size:20px;width:7px} #q::before{content:'x';color:red}",
       "<p id=p>hi</p><p id=q>hi</p>");
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"getComputedStyle(p, '::before').color", "rgb(1, 2, 3)"},
      {"getComputedStyle(p, '::after').fontSize", "20px"},
      {"getComputedStyle(p, '::before').content", "none"},
      {"getComputedStyle(p, '::first-letter').color", "rgb(1, 2, 3)"},
      {"getComputedStyle(q, '::before').color", "rgb(255, 0, 0)"},
      {"getComputedStyle(q, '::before').content", "\"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.expected);
  }
  // Asking made no pseudo-element for the layout tree.
  Update();
  EXPECT_EQ(ById("p")->GetPseudoElement(kPseudoKindBefore), nullptr);
  EXPECT_EQ(ById("p")->GetPseudoElement(kPseudoKindFirstLetter), nullptr);
}

}  // namespace
}  // namespace engine
