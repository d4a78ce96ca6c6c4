// The colour dialog on its own thread and the page's colour chooser over it: answers from the
// headless desktop's dialog responder, one chooser at a time, nothing for a page that went away.

#include "app/api/page/page_color_chooser.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tasks/task_loop.h"
#include "win/dialogs/dialog_responder.h"

namespace app {
namespace {

// A page that records what its chooser tells it and ends the loop's run when the chooser ends.
class RecordingPage final : public PageColorChooserClient {
 public:
  void OnColorChosen(uint32_t argb) override { colors.push_back(argb); }
  void OnColorChooserEnded() override {
    ++ends;
    if (run != nullptr) run->Quit();
  }
  std::vector<uint32_t> colors;
  int ends = 0;
  base::LoopRun* run = nullptr;
};

void AnswerColor(std::optional<uint32_t> color_ref, bool cancel = false,
                 std::optional<std::vector<uint32_t>> custom = std::nullopt) {
  win::DialogAnswer answer;
  answer.kind = win::DialogKind::kColor;
  answer.cancelled = cancel;
  answer.color = color_ref;
  answer.custom_colors = std::move(custom);
  win::DialogResponder::Get().AddAnswer(answer);
}

class PageColorChooserTest : public testing::Test {
 protected:
  void SetUp() override {
    win::DialogResponder::Get().Reset();
    std::array<uint32_t, kCustomColorCount> white;
    white.fill(0x00FFFFFF);
    NativeColorDialog::SetCustomColors(white);
  }
  void TearDown() override { win::DialogResponder::Get().Reset(); }

  // Opens a chooser for `page` and runs the loop until it ends.
  void ChooseAndWait(RecordingPage* page, uint32_t initial_argb) {
    base::LoopRun run;
    page->run = &run;
    ASSERT_NE(
        PageColorChooser::OpenPageColorChooser(page->GetColorChooserLink(), initial_argb, nullptr),
        nullptr);
    run.Run();
    page->run = nullptr;
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeUi};
};

TEST(NativeColorDialogTest, ColoursConvertBetweenTheTwoByteOrders) {
  EXPECT_EQ(NativeColorDialog::ArgbToColorRef(0x80FF0000), 0x000000FFu) << "alpha dropped";
  EXPECT_EQ(NativeColorDialog::ArgbToColorRef(0xFF123456), 0x00563412u);
  EXPECT_EQ(NativeColorDialog::ColorRefToArgb(0x0000FF00), 0xFF00FF00u) << "opaque";
  EXPECT_EQ(NativeColorDialog::ColorRefToArgb(0x00563412), 0xFF123456u);
}

TEST_F(PageColorChooserTest, SemiTransparentRedOpensOnPureRedAndGreenComesBackOpaque) {
  AnswerColor(0x0000FF00);
  RecordingPage page;
  ChooseAndWait(&page, 0x80FF0000);
  EXPECT_EQ(page.colors, std::vector<uint32_t>{0xFF00FF00});
  EXPECT_EQ(page.ends, 1);
  const std::vector<win::DialogRecord> asked = win::DialogResponder::Get().Asked();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].question.color, 0x000000FFu);
  EXPECT_EQ(asked[0].question.flags, 259u);
  EXPECT_EQ(PageColorChooser::current(), nullptr);
}

TEST_F(PageColorChooserTest, ACancelGivesNoColourOneEndAndKeepsTheCustomColours) {
  AnswerColor(std::nullopt, /*cancel=*/true);
  RecordingPage page;
  ChooseAndWait(&page, 0xFF000000);
  EXPECT_TRUE(page.colors.empty());
  EXPECT_EQ(page.ends, 1);
  // Custom colours a user left in a dialog are offered by the next, also after a cancel there.
  AnswerColor(0x00000001, false, std::vector<uint32_t>{0x00ABCDEF});
  ChooseAndWait(&page, 0xFF000000);
  EXPECT_EQ(NativeColorDialog::GetCustomColors()[0], 0x00ABCDEFu);
  EXPECT_EQ(NativeColorDialog::GetCustomColors()[1], 0x00FFFFFFu);
  AnswerColor(std::nullopt, /*cancel=*/true);
  ChooseAndWait(&page, 0xFF000000);
  EXPECT_EQ(NativeColorDialog::GetCustomColors()[0], 0x00ABCDEFu);
  EXPECT_EQ(page.ends, 3);
}

TEST_F(PageColorChooserTest, OneChooserAtATime) {
  AnswerColor(0x000000FF);
  RecordingPage first;
  RecordingPage second;
  base::LoopRun run;
  first.run = &run;
  PageColorChooser* open =
      PageColorChooser::OpenPageColorChooser(first.GetColorChooserLink(), 0xFF000000, nullptr);
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(PageColorChooser::current(), open);
  EXPECT_EQ(
      PageColorChooser::OpenPageColorChooser(second.GetColorChooserLink(), 0xFF000000, nullptr),
      nullptr);
  run.Run();
  EXPECT_EQ(first.colors, std::vector<uint32_t>{0xFFFF0000});
  // After the first closed, a new one opens.
  AnswerColor(0x000000FF);
  ChooseAndWait(&second, 0xFF000000);
  EXPECT_EQ(second.colors, std::vector<uint32_t>{0xFFFF0000});
}

TEST_F(PageColorChooserTest, AColourAfterThePageWentAwayIsDropped) {
  AnswerColor(0x000000FF, false, std::vector<uint32_t>{0x00000042});
  auto page = std::make_unique<RecordingPage>();
  base::RefPtr<NativeColorDialog> dialog;
  {
    PageColorChooser* chooser =
        PageColorChooser::OpenPageColorChooser(page->GetColorChooserLink(), 0xFF000000, nullptr);
    ASSERT_NE(chooser, nullptr);
    dialog = chooser->dialog();
  }
  page.reset();
  // The dialog's answer still arrives; the chooser ends without a page to tell.
  while (PageColorChooser::current() != nullptr) {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  EXPECT_EQ(NativeColorDialog::GetCustomColors()[0], 0x00000042u) << "still written back";
}

TEST_F(PageColorChooserTest, ClosedFromThePageNothingMoreArrives) {
  AnswerColor(0x000000FF);
  RecordingPage page;
  PageColorChooser* chooser =
      PageColorChooser::OpenPageColorChooser(page.GetColorChooserLink(), 0xFF000000, nullptr);
  ASSERT_NE(chooser, nullptr);
  base::RefPtr<NativeColorDialog> dialog = chooser->dialog();
  chooser->CloseChooser();
  EXPECT_EQ(page.ends, 1);
  EXPECT_EQ(PageColorChooser::current(), nullptr);
  // The dialog thread's answer comes back to a dialog without a listener.
  while (!dialog->HasOneRef()) {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }
  EXPECT_TRUE(page.colors.empty());
  EXPECT_EQ(page.ends, 1);
}

}  // namespace
}  // namespace app
