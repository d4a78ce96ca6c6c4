// Sheet source candidates in a running page: the owner kind of each node, the alternate test's
// substring rule, and which style sheets take part in styling under a preferred sheet-set name.

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/heap/ref_string.h"
#include "engine/html/elements/sheet_source_candidate.h"
#include "engine/testing/laid_out_page_fixture.h"

namespace engine {
namespace {

class SheetSourceCandidateTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  static RefString Str(const char* text) {
    RefString out;
    MakeRefString(&out, text);
    return out;
  }
};

TEST_F(SheetSourceCandidateTest, KindsAndAlternates) {
  ShowTextPage(
      "<link id=l rel='stylesheet alternate'><style id=s rel=notalternates></style>"
      "<svg id=g><style></style></svg><div id=d rel=alternate></div><link id=n rel=icon>");
  Run("document.body.append(document.createProcessingInstruction('x', 'y'))");
  struct Case {
    const char* name;
    Node* node;
    int32_t kind;
    bool alternate;
  } cases[] = {
      {"link", ById("l"), SheetSourceCandidate::kLink, true},
      {"style, keyword inside a longer word", ById("s"), SheetSourceCandidate::kHtmlStyle, true},
      {"second-kind style", ById("g")->firstChild(), SheetSourceCandidate::kSecondKindStyle, false},
      {"other element", ById("d"), SheetSourceCandidate::kOther, true},
      {"link without the keyword", ById("n"), SheetSourceCandidate::kLink, false},
      {"instruction", ById("n")->parentNode()->lastChild(),
       SheetSourceCandidate::kProcessingInstruction, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetSourceCandidate candidate(c.node);
    EXPECT_EQ(candidate.kind(), c.kind);
    EXPECT_EQ(candidate.IsAlternateSheet(), c.alternate);
    EXPECT_FALSE(candidate.IsImportCandidate());
    EXPECT_FALSE(candidate.IsEnabledButLoading());
  }
}

// A titled sheet applies only under its own set name; an untitled alternate never; a disabled
// sheet never; in a shadow tree the title does not matter.
TEST_F(SheetSourceCandidateTest, WhichSheetsApplyUnderAPreferredSet) {
  ShowTextPage(
      "<style id=plain></style><style id=titled title=A></style>"
      "<style id=alt rel=alternate></style><style id=off></style><div id=h></div>");
  Run("document.getElementById('off').sheet.disabled = true;"
      "document.getElementById('h').attachShadow({mode: 'open'}).innerHTML ="
      "  '<style title=B></style>'");
  Node* shadow_style = ById("h")->OpenOrClosedShadowRoot()->firstChild();
  struct Case {
    const char* name;
    Node* node;
    bool under_a;
    bool under_b;
  } cases[] = {
      {"untitled", ById("plain"), true, true},           {"titled A", ById("titled"), true, false},
      {"untitled alternate", ById("alt"), false, false}, {"disabled", ById("off"), false, false},
      {"in a shadow tree", shadow_style, true, true},    {"no sheet", ById("h"), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SheetSourceCandidate candidate(c.node);
    EXPECT_EQ(candidate.MayActivate(Str("A")), c.under_a);
    EXPECT_EQ(candidate.MayActivate(Str("B")), c.under_b);
  }
}

}  // namespace
}  // namespace engine
