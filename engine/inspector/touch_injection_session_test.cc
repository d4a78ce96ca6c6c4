// Touches injected through a running page's inspection session go the page's own input way: its
// listeners see them at the place, with the contact, modifiers and ids the tool gave, on the
// screen where the page's window puts them; a refused command touches nothing; points past the
// record's capacity are left out with a warning on the page's console.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/frame/in_process_frame.h"
#include "engine/frame/page/test/engine_page_test_fixture.h"
#include "engine/inspector/page_inspection_session.h"

namespace engine {
namespace {

class TouchInjectionSessionTest : public EnginePageTest {
 protected:
  void SetUp() override {
    EnginePageTest::SetUp();
    Commit(
        "<style>body { margin: 0 } div { height: 50px }</style><div id=a></div><div id=b></div>"
        "<script>var heard = [];"
        "for (const type of ['touchstart', 'touchend'])"
        "  document.addEventListener(type, (e) => {"
        "    const keys = ['alt', 'ctrl', 'meta', 'shift'].filter((k) => e[k + 'Key']);"
        "    const touches = Array.from(e.changedTouches, (t) => 'id' + t.identifier + ' s' +"
        "        t.screenX + ',' + t.screenY + ' c' + t.clientX + ',' + t.clientY + ' r' +"
        "        t.radiusX + 'x' + t.radiusY + ' a' + t.rotationAngle + ' f' + t.force);"
        "    heard.push(e.type + '@' + e.target.id + ' ' + e.touches.length + ' [' + keys + '] ' +"
        "        touches.join(' | '));"
        "  });</script>");
    ASSERT_NE(view_->PaintContents(nullptr), nullptr);
    session_ = PageInspectionSession::Open(MainInProcessFrame(),
                                           [this](std::string text) { sent_.push_back(text); });
  }
  void TearDown() override {
    session_.reset();
    EnginePageTest::TearDown();
  }
  std::string Inject(const std::string& params) {
    sent_.clear();
    session_->DispatchMessage(R"({"id":1,"method":"InputInjection.injectTouchEvent","params":)" +
                              params + "}");
    return sent_.empty() ? std::string() : sent_.back();
  }
  std::string Heard() {
    return RunInFrame(MainInProcessFrame(), "var h = heard.join('\\n'); heard = []; h");
  }

  std::vector<std::string> sent_;
  std::unique_ptr<PageInspectionSession> session_;
};

TEST_F(TouchInjectionSessionTest, TheToolsTouchRunsThePagesListeners) {
  EXPECT_EQ(Inject(R"({"type":"start","modifiers":9,"points":[{"state":"pressed","x":10,"y":70,)"
                   R"("extentX":3,"extentY":4,"angle":30,"pressure":0.5}]})"),
            R"({"id":1,"result":{}})");
  // The page's window sits at (10, 20) on the screen; the tool's alt and shift bits.
  EXPECT_EQ(Heard(), "touchstart@b 1 [alt,shift] id0 s20,90 c10,70 r3x4 a30 f0.5");
  EXPECT_EQ(Inject(R"({"type":"end","points":[{"state":"released","x":10,"y":10,"id":0}]})"),
            R"({"id":1,"result":{}})");
  // The finger stays with the node it went down on.
  EXPECT_EQ(Heard(), "touchend@b 0 [] id0 s20,30 c10,10 r1x1 a0 f1");
}

TEST_F(TouchInjectionSessionTest, RefusedTouchesReachNoListener) {
  const struct {
    const char* params;
    const char* reply;
  } kCases[] = {
      {R"({"type":"start","points":[{"state":"pressed","x":1,"y":1},)"
       R"({"state":"pressed","x":2,"y":2,"id":5}]})",
       R"({"error":{"code":-32000,"message":"either every touch point has an id or none has"},)"
       R"("id":1})"},
      {R"({"type":"start","points":[{"state":"pressed","x":1,"y":1,"id":-1}]})",
       R"({"error":{"code":-32000,"message":"a touch point id must not be negative"},"id":1})"},
      {R"({"type":"press","points":[]})",
       R"({"error":{"code":-32000,"message":"unknown touch event type: press"},"id":1})"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.params);
    EXPECT_EQ(Inject(c.params), c.reply);
    EXPECT_EQ(Heard(), "");
  }
  // A point without its position is the dispatcher's to refuse.
  EXPECT_NE(
      Inject(R"({"type":"start","points":[{"state":"pressed","x":1}]})").find(R"("code":-32602)"),
      std::string::npos);
  EXPECT_EQ(Heard(), "");
}

TEST_F(TouchInjectionSessionTest, TwentyPointsSendSixteenAndWarnOfTheRest) {
  std::string points;
  for (int i = 0; i < 20; ++i) {
    points += std::string(i == 0 ? "" : ",") + R"({"state":"pressed","x":)" +
              std::to_string(i + 1) + R"(,"y":10})";
  }
  EXPECT_EQ(Inject(R"({"type":"start","points":[)" + points + "]}"), R"({"id":1,"result":{}})");
  const std::string heard = Heard();
  EXPECT_EQ(heard.substr(0, heard.find(" id")), "touchstart@a 16 []");
  EXPECT_NE(heard.find("| id15 "), std::string::npos);
  EXPECT_EQ(heard.find("id16"), std::string::npos);
  const auto warned = std::find_if(log_.begin(), log_.end(), [](const std::string& line) {
    return line.find("An injected touch event holds at most 16 points: 4 of 20 were left out") !=
           std::string::npos;
  });
  EXPECT_NE(warned, log_.end());
}

}  // namespace
}  // namespace engine
