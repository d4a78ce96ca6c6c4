// The default origin of a page whose view shows printed output: the style resolution follows the
// view's media type and takes the default sheet's rules as evaluated for print.

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "engine/css/resolver/style_resolution_engine.h"
#include "engine/css/rules/default_style_sheets.h"
#include "engine/css/rules/rule_index.h"
#include "engine/css/style_engine_state.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_view.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/resources/resource_store.h"

namespace engine {
namespace {

// Copies the text out of the resource store, so that the result does not depend on the store's
// view. Yields an empty string when there is no store or it lacks the resource.
std::string DefaultSheetText() {
  std::string_view text;
  runtime_base::ResourceStore* store = runtime_base::GetSharedResourceStore();
  if (store == nullptr || !store->GetResource(kHtmlDefaultStyleResourceId, &text)) return "";
  return std::string(text);
}

// Replaces the shared default sheets with a copy that has one extra print rule for paragraphs, and
// puts the original text back after each test.
class PrintedOutputDefaultRulesTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    // Saved before Load replaces the sheets, because TearDown needs the unmodified text.
    original_ = DefaultSheetText();
    DefaultStyleSheets::Get().Load(original_ + "@media print { p { color: rgb(7, 7, 7) } }");
    ShowPage("<!doctype html><p id=p>x</p>");
  }
  void TearDown() override {
    DefaultStyleSheets::Get().Load(original_);
    RenderedFrameTest::TearDown();
  }
  void SetMediaType(const char* type) {
    RefString text;
    MakeRefString(&text, type);
    view_->SetMediaType(text);
    // The paragraph is restyled whatever the view's change restyles.
    Run(std::string("p.style.width = '") + std::to_string(++restyles_) + "px'");
    // Applies the pending restyle, so that the next computed style is resolved under the new media
    // type. The counter makes each width differ from the last (1px, then 2px), so the inline style
    // really changes on every call.
    view_->RunFullLifecycle();
  }
  // Refreshes the engine's flag before reading it, so the answer does not rest on what an earlier
  // resolution left there.
  bool PrintMedia() {
    StyleEngineState* state = frame_->document()->style_engine();
    StyleResolutionEngine* engine = state->EnsureStyleResolutionEngine();
    engine->UpdatePrintMediaFlag();
    return engine->print_media();
  }

  std::string original_;
  int restyles_ = 0;
};

TEST_F(PrintedOutputDefaultRulesTest, ThePrintMediaTypeTakesThePrintedOutputRules) {
  EXPECT_FALSE(PrintMedia());
  // The print rules are available even while the view is not printing; only the media type decides
  // whether they apply, so the paragraph stays black here.
  ASSERT_NE(DefaultStyleSheets::Get().PrintRules(), nullptr);
  EXPECT_NE(DefaultStyleSheets::Get().PrintRules()->TagRules(InternedString("p")), nullptr);
  EXPECT_EQ(Run("getComputedStyle(p).color"), "rgb(0, 0, 0)");
  SetMediaType("print");
  EXPECT_TRUE(PrintMedia());
  EXPECT_EQ(Run("getComputedStyle(p).color"), "rgb(7, 7, 7)");
  // Going back checks that the print colour does not stick: the flag clears and the paragraph
  // returns to black, while the print rules remain loaded.
  SetMediaType("screen");
  EXPECT_FALSE(PrintMedia());
  ASSERT_NE(DefaultStyleSheets::Get().PrintRules(), nullptr);
  EXPECT_NE(DefaultStyleSheets::Get().PrintRules()->TagRules(InternedString("p")), nullptr);
  EXPECT_EQ(Run("getComputedStyle(p).color"), "rgb(0, 0, 0)");
}

}  // namespace
}  // namespace engine
