// A menu-list select's list in a running page: a press on the select opens it under the select,
// over the page's contents; a release over an option chooses it, one over a disabled option or a
// group label does not; a press outside closes it without reaching the page; keys close it.

#include "engine/frame/page/select_list_popup.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/frame/page/engine_page.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/html/forms/select_element.h"
#include "gfx2d/bitmap.h"
#include "runtime_base/layout/text_style.h"
#include "runtime_base/ui/input_event_records.h"

namespace engine {
namespace {

constexpr uint32_t kHighlight = 0xFF0078D7;
constexpr uint32_t kListBackground = 0xFFFFFFFF;

// The select stands at (10, 10), 100 x 20, on a green page: the list's rows start at y 31.
constexpr char kPage[] =
    "<!doctype html><style>html, body { margin: 0; background: rgb(0, 128, 0) }"
    " select { position: absolute; left: 10px; top: 10px; width: 100px; height: 20px }</style>"
    "<select id=s><option>Apple<option disabled>Banana<optgroup label=G><option>Cherry"
    "</optgroup></select><script>var heard = [];"
    " for (const t of ['input', 'change']) s.addEventListener(t, () => heard.push(t + ' ' +"
    " s.value)); document.addEventListener('mousedown', (e) => heard.push('down ' + e.target.id));"
    "</script>";

class SelectListPopupTest : public EnginePageTest {
 protected:
  int32_t Mouse(int32_t kind, float x, float y) {
    const bool button = kind != runtime_base::kInputPointerMove;
    return view_->HandleMouseInput(runtime_base::MakeNativeMouseInput(
        kind, x, y, x, y, button ? runtime_base::kMouseButtonLeft : runtime_base::kMouseButtonNone,
        button ? 1 : 0, button ? runtime_base::kModifierLeftButton : 0, 1000.0));
  }
  void Click(float x, float y) {
    Mouse(runtime_base::kInputButtonDown, x, y);
    Mouse(runtime_base::kInputButtonUp, x, y);
  }
  std::string Run(const std::string& script) { return RunInFrame(MainInProcessFrame(), script); }
  EnginePageView* PageView() { return static_cast<EnginePageView*>(view_); }
  SelectElement* Select() {
    return ToSelectElement(MainInProcessFrame()->document()->GetElementById(InternedString("s")));
  }
  // The height of a row of the list: the select's font and two pixels above and below.
  float RowHeight() {
    std::shared_ptr<const runtime_base::Font> font =
        runtime_base::FontForStyle(*Select()->CurrentComputedStyle());
    return font != nullptr ? static_cast<float>(font->metrics().Height()) + 4 : 0;
  }
  // The middle of row `row` of the list.
  float RowY(int row) { return 31 + RowHeight() * static_cast<float>(row) + RowHeight() / 2; }
  uint32_t PixelAt(int32_t x, int32_t y) {
    gfx2d::Bitmap bitmap;
    if (!PaintIntoBitmap(&bitmap)) return 0;
    return bitmap.GetColor(x, y);
  }
};

TEST_F(SelectListPopupTest, AReleaseOverAnOptionChoosesItAndClosesTheList) {
  Commit(kPage);
  ASSERT_NE(Select(), nullptr);
  ASSERT_GT(RowHeight(), 4);
  // Before the list opens the page shows below the select.
  EXPECT_EQ(PixelAt(14, static_cast<int32_t>(RowY(0))), 0xFF008000u);
  // The press on the select opens its list; the press's release over the select keeps it.
  Click(50, 20);
  EXPECT_TRUE(Select()->popup_is_visible());
  EXPECT_NE(PageView()->overlay(), nullptr);
  // The chosen option's row is lit; the others show on the list's own background.
  EXPECT_EQ(PixelAt(14, static_cast<int32_t>(RowY(0))), kHighlight);
  EXPECT_EQ(PixelAt(104, static_cast<int32_t>(RowY(3))), kListBackground);
  // The row under the pointer is lit instead.
  Mouse(runtime_base::kInputPointerMove, 50, RowY(3));
  EXPECT_EQ(PixelAt(14, static_cast<int32_t>(RowY(3))), kHighlight);
  EXPECT_EQ(PixelAt(14, static_cast<int32_t>(RowY(0))), kListBackground);
  // Releases over the disabled option and over the group's label choose nothing.
  struct Case {
    int row;
    bool closes;
    const char* value;
  } cases[] = {{1, false, "Apple"}, {2, false, "Apple"}, {3, true, "Cherry"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Mouse(runtime_base::kInputButtonDown, 50, RowY(c.row));
    Mouse(runtime_base::kInputButtonUp, 50, RowY(c.row));
    EXPECT_EQ(Select()->popup_is_visible(), !c.closes);
    EXPECT_EQ(Run("s.value"), c.value);
  }
  EXPECT_EQ(PageView()->overlay(), nullptr);
  // The page heard the press that opened the list and the choice, nothing of the list's presses.
  EXPECT_EQ(Run("heard.join()"), "down s,input Cherry,change Cherry");
  EXPECT_EQ(PixelAt(14, static_cast<int32_t>(RowY(0))), 0xFF008000u);
}

TEST_F(SelectListPopupTest, APressOutsideOrAKeyClosesTheListAndChoosesNothing) {
  Commit(kPage);
  ASSERT_NE(Select(), nullptr);
  Click(50, 20);
  ASSERT_TRUE(Select()->popup_is_visible());
  Run("heard = [];");
  // Outside: the list closes and the page sees neither the press nor its release.
  EXPECT_EQ(Mouse(runtime_base::kInputButtonDown, 400, 400), 1);
  EXPECT_FALSE(Select()->popup_is_visible());
  EXPECT_EQ(Mouse(runtime_base::kInputButtonUp, 400, 400), 1);
  EXPECT_EQ(Run("heard.join()"), "");
  // Escape and Enter close an open list; the selection stays.
  for (const char* key : {"Escape", "Enter"}) {
    SCOPED_TRACE(key);
    Click(50, 20);
    ASSERT_TRUE(Select()->popup_is_visible());
    runtime_base::KeyEventRecord record = runtime_base::MakeKeyEventRecord();
    record.header.kind = runtime_base::kInputRawKeyDown;
    runtime_base::FillKeyFromName(key, &record);
    view_->HandleKeyInput(record);
    EXPECT_FALSE(Select()->popup_is_visible());
    EXPECT_EQ(PageView()->overlay(), nullptr);
    EXPECT_EQ(Run("s.value"), "Apple");
  }
  // A select that leaves the document takes its open list with it.
  Click(50, 20);
  ASSERT_TRUE(Select()->popup_is_visible());
  Run("s.remove();");
  EXPECT_EQ(PageView()->overlay(), nullptr);
}

// A page that closes with its list open leaves nothing of the list behind: a list that kept
// calling its view would touch one that is gone (the address checker's runs show it).
TEST_F(SelectListPopupTest, AViewClosingWithItsListOpenTakesTheListAlong) {
  Commit(kPage);
  ASSERT_NE(Select(), nullptr);
  Click(50, 20);
  ASSERT_TRUE(Select()->popup_is_visible());
  ASSERT_NE(PageView()->overlay(), nullptr);
  // The fixture closes the view now, with the list open.
}

}  // namespace
}  // namespace engine
