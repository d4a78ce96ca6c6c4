// Viewport units in a page with a vertical scrollbar: they measure the view's whole layout size,
// the bar's width included (as innerWidth does), while the root's client width leaves the bar
// out; a page without the bar measures the same.

#include <gtest/gtest.h>

#include <string>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"

namespace engine {
namespace {

class ViewportUnitsScrollbarTest : public EnginePageTest {
 protected:
  std::string Measure(const char* body_height) {
    Commit(std::string("<!doctype html><style>body { margin: 0; height: ") + body_height +
           " } #w { width: 100vw; height: 50vh } #h { width: 10vmax; height: 10vmin }</style>"
           "<div id=w></div><div id=h></div>");
    return RunInFrame(MainInProcessFrame(),
                      "const w = document.getElementById('w'), h = document.getElementById('h');"
                      "[w.offsetWidth, innerWidth, w.offsetHeight * 2, innerHeight, h.offsetWidth,"
                      " h.offsetHeight, innerWidth - document.documentElement.clientWidth > 0]"
                      ".join()");
  }
};

TEST_F(ViewportUnitsScrollbarTest, ViewportUnitsCountTheScrollbar) {
  struct Case {
    const char* body_height;
    const char* measures;
  } cases[] = {
      // Without a bar: the root's client width is the view's.
      {"100px", "800,800,600,600,80,60,false"},
      // With a vertical bar: the units still measure the whole view.
      {"3000px", "800,800,600,600,80,60,true"},
  };
  for (const Case& c : cases) EXPECT_EQ(Measure(c.body_height), c.measures) << c.body_height;
}

}  // namespace
}  // namespace engine
