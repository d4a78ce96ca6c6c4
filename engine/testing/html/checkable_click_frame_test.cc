// Clicks on check boxes and radio buttons in a laid-out page: the click sets the state before
// its listeners run, a canceled click puts it back, input and change events follow an uncanceled
// one, and the theme draws the box as it now is. Text is 10px squares on 10px lines (ascent 8).

#include <gtest/gtest.h>

#include <string>

#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/layout/native_theme.h"

namespace engine {
namespace {

class CheckableClickFrameTest : public LaidOutPageTest {
 protected:
  void SetUp() override {
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
};

TEST_F(CheckableClickFrameTest, AClickSetsTheStateAndACanceledOnePutsItBack) {
  // Each case clicks `target` from script; the page logs what the click's listener saw, the
  // events that followed, and the states after the click.
  struct Case {
    const char* name;
    const char* markup;
    const char* target;
    bool cancel;
    const char* expected;  // click:<checked in the listener> events... | a b c after
  } cases[] = {
      {"check box", "<input type=checkbox id=a>", "a", false, "click:true input change|true"},
      {"checked box", "<input type=checkbox id=a checked>", "a", false,
       "click:false input change|false"},
      {"canceled", "<input type=checkbox id=a>", "a", true, "click:true|false"},
      {"disabled", "<input type=checkbox id=a disabled>", "a", false, "|false"},
      {"radio", "<input type=radio name=r id=a checked><input type=radio name=r id=b>", "b", false,
       "click:true input change|false true"},
      {"checked radio", "<input type=radio name=r id=a checked>", "a", false, "click:true|true"},
      {"canceled radio", "<input type=radio name=r id=a checked><input type=radio name=r id=b>",
       "b", true, "click:true|true false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShowTextPage(c.markup);
    const std::string t = c.target;
    Run(std::string("var log = []; a.indeterminate = true;") + t +
        ".addEventListener('click', (e) => { log.push('click:' + " + t + ".checked); " +
        (c.cancel ? "e.preventDefault(); " : "") + "});" + t +
        ".addEventListener('input', () => log.push('input'));" + t +
        ".addEventListener('change', () => log.push('change'));" + t + ".click();");
    EXPECT_EQ(Run("log.join(' ') + '|' + [...document.querySelectorAll('input')].map((i) => "
                  "i.checked).join(' ')"),
              c.expected);
  }
  // The indeterminate state goes with a click that is not canceled, and stays with one that is.
  ShowTextPage("<input type=checkbox id=a>");
  EXPECT_EQ(Run("a.indeterminate = true; a.click(); a.indeterminate"), "false");
  EXPECT_EQ(Run("a.indeterminate = true; a.onclick = (e) => e.preventDefault(); a.click(); "
                "a.indeterminate"),
            "true");
}

TEST_F(CheckableClickFrameTest, TheThemeDrawsTheClickedBoxCheckedOnItsBaseline) {
  // A 13px box with its default margins (3px above and below) beside the text: its bottom
  // margin edge sits 2px under the text's baseline (8px below the line's top).
  ShowTextPage("<div>r<input type=checkbox id=a><span id=ref>r</span></div>");
  EXPECT_EQ(Run("const b = a.getBoundingClientRect(); [b.width, b.height].join()"), "13,13");
  EXPECT_EQ(Run("ref.getBoundingClientRect().top + 8 - (a.getBoundingClientRect().bottom - 2)"),
            "0");
  const uint32_t accent = runtime_base::NativeTheme::Get().AccentColor();
  const auto upper_middle = [&] {
    const int x = std::stoi(Run("Math.floor(a.getBoundingClientRect().left + 6)"));
    const int y = std::stoi(Run("Math.floor(a.getBoundingClientRect().top + 3)"));
    PaintView();
    return Pixel(x, y);
  };
  EXPECT_EQ(upper_middle(), 0xFFFFFFFFu);
  Run("a.click()");
  Relayout();
  EXPECT_EQ(upper_middle(), accent);
  // With no appearance the box is what CSS draws: here nothing but the page's green.
  Run("a.setAttribute('style', '-webkit-appearance: none')");
  Relayout();
  EXPECT_NE(upper_middle(), accent);
}

}  // namespace
}  // namespace engine
