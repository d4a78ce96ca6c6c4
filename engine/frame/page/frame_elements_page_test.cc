// The iframe, frame and frameset elements of a running page: which URL an iframe loads from its
// src and srcdoc, script URLs into frames, the sandbox and allow lists, the frame border and the
// frameset's border settings and the grid it lays its frames out in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/frame_element_base.h"
#include "engine/frame/page/frame_set_box.h"
#include "engine/frame/page/frame_set_element.h"
#include "engine/frame/page/inline_frame_element.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"

namespace engine {
namespace {

class FrameElementsPageTest : public EnginePageTest {
 protected:
  std::string Run(const std::string& script) { return RunInFrame(MainInProcessFrame(), script); }
  Element* ById(const char* id) {
    return MainInProcessFrame()->document()->GetElementById(InternedString(id));
  }
  static RefString Text(const char* text) {
    RefString string;
    MakeRefString(&string, text);
    return string;
  }
};

TEST_F(FrameElementsPageTest, SrcdocWinsOverSrcAndItsRemovalLoadsSrcAgain) {
  resources_["https://a.example/s.html"] = "<p>from src";
  Commit("<iframe id=f src='https://a.example/s.html' srcdoc='<p>from srcdoc'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  EXPECT_EQ(Run("frames[0].document.body.textContent"), "from srcdoc");
  auto* iframe = static_cast<FrameElementBase*>(ById("f"));
  EXPECT_EQ(RefStringToUtf8(iframe->url_text()), kSrcdocUrl);
  // While srcdoc is there, a new src loads nothing.
  Run("document.getElementById('f').setAttribute('src', 'https://a.example/other.html')");
  EXPECT_EQ(RefStringToUtf8(iframe->url_text()), kSrcdocUrl);
  EXPECT_EQ(Run("frames[0].document.body.textContent"), "from srcdoc");
  // Its removal takes src again, stripped of markup white space.
  Run("document.getElementById('f').setAttribute('src', '  https://a.example/s.html\\n');"
      "document.getElementById('f').removeAttribute('srcdoc')");
  runner_->RunUntilIdle();
  EXPECT_EQ(RefStringToUtf8(iframe->url_text()), "https://a.example/s.html");
  // The frame there is navigated to src.
  EXPECT_NE(std::find(log_.begin(), log_.end(), "main.child: fetch https://a.example/s.html"),
            log_.end());
}

TEST_F(FrameElementsPageTest, AssigningSrcdocOrSrcLoadsTheFrameAgain) {
  resources_["https://a.example/s.html"] = "<p>from src";
  Commit("<iframe id=f srcdoc='<p>one'></iframe>");
  ASSERT_EQ(main_.children.size(), 1u);
  EXPECT_EQ(Run("frames[0].document.body.textContent"), "one");
  // The frame there shows the new srcdoc document: nothing is fetched for it.
  Run("document.getElementById('f').srcdoc = '<p>two'");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("frames[0].document.body.textContent"), "two");
  EXPECT_EQ(std::find(log_.begin(), log_.end(), "main.child: fetch about:srcdoc"), log_.end());
  EXPECT_EQ(Run("const f = document.getElementById('f');"
                "String(f.contentWindow === frames[0]) + ' ' +"
                "String(f.contentDocument === frames[0].document)"),
            "true true");
  // Without srcdoc, src decides: the assignment loads it (resolved against the document).
  Run("const g = document.getElementById('f'); g.removeAttribute('srcdoc'); g.src = 's.html'");
  runner_->RunUntilIdle();
  EXPECT_NE(std::find(log_.begin(), log_.end(), "main.child: fetch https://a.example/s.html"),
            log_.end());
  EXPECT_EQ(Run("frames[0].document.body.textContent"), "from src");
  EXPECT_EQ(Run("document.getElementById('f').src"), "https://a.example/s.html");
  // The blank page has nothing to fetch either.
  Run("document.getElementById('f').src = 'about:blank'");
  runner_->RunUntilIdle();
  EXPECT_EQ(std::find(log_.begin(), log_.end(), "main.child: fetch about:blank"), log_.end());
  EXPECT_EQ(Run("frames[0].document.URL"), "about:blank");
}

TEST_F(FrameElementsPageTest, TheFrameElementsReflectTheirAttributes) {
  // A frameset after the body's content is left out by the parser: script makes this one.
  Commit("<iframe id=i></iframe>");
  EXPECT_EQ(Run("const madeSet = document.createElement('frameset'); madeSet.id = 's';"
                "const madeFrame = document.createElement('frame'); madeFrame.id = 'f';"
                "madeSet.append(madeFrame); document.body.append(madeSet); 'made'"),
            "made");
  struct Case {
    const char* id;
    const char* property;
    const char* assigned;   // a script value
    const char* attribute;  // the attribute's text after the assignment (null: none)
    const char* read;       // the property read back, as a string
  } cases[] = {
      {"i", "name", "'x'", "x", "x"},
      {"i", "srcdoc", "'<b>'", "<b>", "<b>"},
      {"i", "allow", "'fullscreen; payment'", "fullscreen; payment", "fullscreen; payment"},
      {"i", "referrerPolicy", "'No-Referrer'", "No-Referrer", "no-referrer"},
      {"i", "referrerPolicy", "'nowhere'", "nowhere", ""},
      {"i", "allowFullscreen", "true", "", "true"},
      {"i", "allowFullscreen", "false", nullptr, "false"},
      {"i", "allowPaymentRequest", "1", "", "true"},
      {"i", "width", "300", "300", "300"},
      {"i", "height", "'50%'", "50%", "50%"},
      {"i", "align", "'left'", "left", "left"},
      {"i", "frameBorder", "0", "0", "0"},
      {"i", "scrolling", "'no'", "no", "no"},
      {"i", "marginWidth", "null", "", ""},
      {"i", "marginHeight", "7", "7", "7"},
      {"i", "longDesc", "'d.html'", "d.html", "https://a.example/d.html"},
      {"i", "longDesc", "'http://['", "http://[", "http://["},
      {"f", "name", "'top'", "top", "top"},
      {"f", "noResize", "true", "", "true"},
      {"f", "frameBorder", "'no'", "no", "no"},
      {"f", "marginWidth", "null", "", ""},
      {"f", "longDesc", "'/l'", "/l", "https://a.example/l"},
      {"s", "rows", "'10,*'", "10,*", "10,*"},
      {"s", "cols", "'*,*'", "*,*", "*,*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + "." + c.property + " = " + c.assigned);
    const std::string element = std::string("document.getElementById('") + c.id + "')";
    Run(element + "." + c.property + " = " + c.assigned);
    // The attribute the property names in markup is its lower-case name.
    std::string attribute = c.property;
    std::transform(attribute.begin(), attribute.end(), attribute.begin(),
                   [](char ch) { return static_cast<char>(std::tolower(ch)); });
    EXPECT_EQ(Run(element + ".getAttribute('" + attribute + "') === null ? '(none)' : " + element +
                  ".getAttribute('" + attribute + "')"),
              c.attribute != nullptr ? c.attribute : "(none)");
    EXPECT_EQ(Run("String(" + element + "." + c.property + ")"), c.read);
  }
  // Each element has its own interface: the iframe's members are not the frame's.
  EXPECT_EQ(Run("[document.getElementById('i'), document.getElementById('f'),"
                " document.getElementById('s')].map(String).join()"),
            "[object HTMLIFrameElement],[object HTMLFrameElement],[object HTMLFrameSetElement]");
  EXPECT_EQ(Run("String(['sandbox', 'srcdoc', 'allow'].some("
                "(name) => name in document.getElementById('f')))"),
            "false");
  // Read without the attributes, the properties are empty or false.
  Commit("<iframe id=i></iframe>");
  EXPECT_EQ(
      Run("const e = document.getElementById('i');"
          "[e.src, e.srcdoc, e.name, e.longDesc, e.referrerPolicy, e.allowFullscreen].join()"),
      ",,,,,false");
}

TEST_F(FrameElementsPageTest, AnIframeOfOnlySpacesShowsTheBlankPage) {
  Commit("<iframe id=f src='   '></iframe>");
  auto* iframe = static_cast<FrameElementBase*>(ById("f"));
  EXPECT_EQ(RefStringToUtf8(iframe->url_text()), "");
  // The page frame is asked for a blank frame: neither src nor srcdoc.
  EXPECT_NE(std::find(log_.begin(), log_.end(), "main: frame element "), log_.end());
}

TEST_F(FrameElementsPageTest, AScriptUrlRunsOnlyInAFrameTheCallerMayReach) {
  resources_["https://b.example/x.html"] = "<p>other origin";
  resources_["https://a.example/same.html"] = "<p>same origin";
  Commit(
      "<iframe id=same src='https://a.example/same.html'></iframe>"
      "<iframe id=other src='https://b.example/x.html'></iframe>");
  ASSERT_EQ(main_.children.size(), 2u);
  InProcessFrame* same = InProcessFrame::InProcessOrNull(
      static_cast<FrameOwnerElement*>(ById("same"))->ContentFrame());
  InProcessFrame* other = InProcessFrame::InProcessOrNull(
      static_cast<FrameOwnerElement*>(ById("other"))->ContentFrame());
  ASSERT_NE(same, nullptr);
  ASSERT_NE(other, nullptr);
  RunInFrame(same, "var ran = 'no'");
  RunInFrame(other, "var ran = 'no'");
  Run("document.getElementById('same').setAttribute('src', 'javascript:ran = \"yes\"; 1');"
      "document.getElementById('other').setAttribute('src', 'javascript:ran = \"yes\"; 1')");
  runner_->RunUntilIdle();
  EXPECT_EQ(RunInFrame(same, "ran"), "yes");
  EXPECT_EQ(RunInFrame(InProcessFrame::InProcessOrNull(
                           static_cast<FrameOwnerElement*>(ById("other"))->ContentFrame()),
                       "ran"),
            "no");
  // The refusal names the origins on the calling window's console.
  bool reported = false;
  for (const std::string& error : MainInProcessFrame()->window()->console_errors()) {
    reported |= error.find("https://b.example") != std::string::npos;
  }
  EXPECT_TRUE(reported);
}

TEST_F(FrameElementsPageTest, SandboxKeywordsAreExactAndTheListGivesTheFlags) {
  struct Case {
    const char* token;
    bool keyword;
  } cases[] = {
      {"allow-scripts", true},        {"allow-same-origin", true},
      {"allow-forms", true},          {"allow-popups", true},
      {"allow-modals", true},         {"allow-pointer-lock", true},
      {"allow-top-navigation", true}, {"allow-popups-to-escape-sandbox", true},
      {"Allow-Scripts", false},       {"allow-scripts ", false},
      {"allow-script", false},        {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    EXPECT_EQ(IsFrameSandboxKeyword(Text(c.token)), c.keyword);
  }
  Commit("<iframe id=f sandbox></iframe>");
  auto* iframe = static_cast<InlineFrameElement*>(ById("f"));
  EXPECT_EQ(iframe->SandboxFlags(), 0x7FFFu);
  EXPECT_EQ(Run("const f = document.getElementById('f');"
                "[f.sandbox.supports('allow-scripts'), f.sandbox.supports('ALLOW-SCRIPTS'),"
                " f.sandbox.length].join()"),
            "true,false,0");
  // The list writes the attribute, which recomputes the flags.
  Run("f.sandbox.add('allow-scripts')");
  EXPECT_EQ(Run("f.getAttribute('sandbox')"), "allow-scripts");
  EXPECT_EQ(iframe->SandboxFlags(), 0x7FFFu & ~(0x10u | 0x80u));
  Run("f.removeAttribute('sandbox')");
  EXPECT_EQ(iframe->SandboxFlags(), 0u);
  EXPECT_EQ(MainInProcessFrame()->document()->FeatureUseCount(kIframeSandboxFeature), 0);
}

TEST_F(FrameElementsPageTest, TheAllowListKeepsKnownFeaturesOnceInOrder) {
  Commit("<iframe id=f allow='payment bogus fullscreen payment other'></iframe>");
  auto* iframe = static_cast<InlineFrameElement*>(ById("f"));
  EXPECT_EQ(iframe->allowed_features(), (std::vector<int32_t>{1, 2}));
  std::string error;
  std::vector<int32_t> ids = ParseAllowedFeatureNames(*iframe->allow_list(), &error);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(error, "'bogus', 'other' are not feature names the allow attribute knows.");
  error.clear();
  Run("document.getElementById('f').setAttribute('allow', 'camera nope')");
  (void)ParseAllowedFeatureNames(*iframe->allow_list(), &error);
  EXPECT_EQ(error, "'nope' is not a feature name the allow attribute knows.");
  EXPECT_EQ(iframe->allowed_features(), (std::vector<int32_t>{4}));
}

TEST_F(FrameElementsPageTest, AFrameBorderOfZeroRemovesTheIframesBorder) {
  struct Case {
    const char* frameborder;  // null: no attribute
    const char* border_width;
  } cases[] = {
      // The page's own border style shows the medium width the hint takes away.
      {nullptr, "3px"}, {"1", "3px"}, {"0", "0px"}, {"", "0px"}, {"no", "0px"}, {"00", "0px"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameborder != nullptr ? c.frameborder : "(none)");
    std::string attribute =
        c.frameborder != nullptr ? std::string(" frameborder='") + c.frameborder + "'" : "";
    Commit("<iframe id=f style='border-style: solid' srcdoc=x" + attribute + "></iframe>");
    EXPECT_EQ(Run("getComputedStyle(document.getElementById('f')).borderTopWidth"), c.border_width);
  }
}

TEST_F(FrameElementsPageTest, TheFramesetsBorderSettings) {
  struct Case {
    const char* attributes;
    bool frame_border;
    bool frame_border_set;
    int32_t border;
  } cases[] = {
      {"", true, false, 6},
      {"frameborder=0", false, true, 6},
      {"frameborder=NO", false, true, 6},
      // Turning borders back on after "no" gives them back.
      {"frameborder=no frameborder=yes", false, true, 6},
      {"border=3", true, false, 3},
      // A negative border clamps at 0.
      {"border=-4", true, false, 0},
      {"border=junk", true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    Commit(std::string("<frameset id=s ") + c.attributes + "></frameset>");
    auto* frameset = dynamic_cast<FrameSetElement*>(ById("s"));
    ASSERT_NE(frameset, nullptr);
    EXPECT_EQ(frameset->frame_border(), c.frame_border);
    EXPECT_EQ(frameset->frame_border_set(), c.frame_border_set);
    EXPECT_EQ(frameset->border(), c.border);
  }
  // Attributes changed one after another: "yes" after "no" turns the borders on again, and the
  // removal clears both fields.
  Commit("<frameset id=s frameborder=no></frameset>");
  auto* frameset = static_cast<FrameSetElement*>(ById("s"));
  Run("document.getElementById('s').setAttribute('frameborder', 'yes')");
  EXPECT_TRUE(frameset->frame_border());
  Run("document.getElementById('s').setAttribute('frameborder', '0')");
  EXPECT_FALSE(frameset->frame_border());
  EXPECT_EQ(frameset->LaidOutBorder(), 0);
  Run("document.getElementById('s').setAttribute('frameborder', '1')");
  EXPECT_TRUE(frameset->frame_border());
  EXPECT_EQ(frameset->LaidOutBorder(), 6);
  Run("document.getElementById('s').removeAttribute('frameborder')");
  EXPECT_FALSE(frameset->frame_border());
  EXPECT_FALSE(frameset->frame_border_set());
  // noresize stays once given; removing rows keeps the old rows.
  Run("const s = document.getElementById('s'); s.setAttribute('noresize', '');"
      "s.removeAttribute('noresize'); s.setAttribute('rows', '10,*'); s.removeAttribute('rows')");
  EXPECT_TRUE(frameset->no_resize());
  EXPECT_EQ(frameset->row_lengths().size(), 2u);
}

TEST_F(FrameElementsPageTest, ANestedFramesetTakesItsParentsSettingsWhenAttached) {
  Commit(
      "<frameset id=outer border=3 frameborder=yes noresize bordercolor=red cols='*,*'>"
      "<frame><frameset id=inner></frameset></frameset>");
  view_->Resize(800, 600);
  Run("document.getElementById('inner').getBoundingClientRect().width");
  auto* inner = static_cast<FrameSetElement*>(ById("inner"));
  EXPECT_EQ(inner->border(), 3);
  EXPECT_TRUE(inner->frame_border());
  EXPECT_TRUE(inner->no_resize());
  EXPECT_TRUE(inner->border_color_set());
  EXPECT_EQ(FrameSetElement::FirstAncestorFrameSet(*inner), ById("outer"));
}

TEST_F(FrameElementsPageTest, FramesetLengthsShareTheRoom) {
  struct Case {
    const char* lengths;
    int32_t available;
    std::vector<int32_t> sizes;
  } cases[] = {
      {"", 100, {100}},
      {"*,*", 100, {50, 50}},
      {"30,*", 100, {30, 70}},
      {"30,2*,*", 100, {30, 46, 24}},
      {"50%,*", 200, {100, 100}},
      // Fixed sizes that do not fit shrink in proportion; nothing is left for the others.
      {"150,50,*", 100, {75, 25, 0}},
      // Without a relative cell the room left goes to the others in proportion.
      {"10,30", 80, {20, 60}},
      // Sizes past any screen (and digits past 32 bits, a relative 0) stay sound.
      {"4000000000,99999999999", 100, {100, 0}},
      {"4000000000,4000000000,4000000000", 90, {30, 30, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lengths);
    EXPECT_EQ(ShareFrameSetLengths(ParseDimensionList(Text(c.lengths)), c.available), c.sizes);
  }
}

TEST_F(FrameElementsPageTest, AFramesetLaysItsFramesOutWithItsBorderBetween) {
  Commit(
      "<frameset id=s cols='100,*' border=4>"
      "<frame id=a name=left srcdoc='<p>a'><frame id=b name=right srcdoc='<p>b'></frameset>");
  view_->Resize(800, 600);
  EXPECT_EQ(Run("const r = (id) => document.getElementById(id).getBoundingClientRect();"
                "[r('a').left, r('a').width, r('b').left, r('b').width, r('a').height].join()"),
            "0,100,104," + std::to_string(800 - 104) + ",600");
  auto* frameset = static_cast<FrameSetElement*>(ById("s"));
  ASSERT_EQ(main_.children.size(), 2u);
  EXPECT_NE(frameset->NamedWindow(Text("left")), nullptr);
  EXPECT_EQ(
      frameset->NamedWindow(Text("right")),
      InProcessFrame::InProcessOrNull(static_cast<FrameOwnerElement*>(ById("b"))->ContentFrame())
          ->window());
  EXPECT_EQ(frameset->NamedWindow(Text("none")), nullptr);
  // New columns lay the frames out again.
  EXPECT_EQ(Run("document.getElementById('s').setAttribute('cols', '*,300');"
                "[r('a').width, r('b').left, r('b').width].join()"),
            std::to_string(800 - 4 - 300) + "," + std::to_string(800 - 300) + ",300");
}

}  // namespace
}  // namespace engine
