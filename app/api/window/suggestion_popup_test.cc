// The suggestion popup: its rows, its placement on the displays, the list's keys and pointer, the
// choice reaching the page's frame, its picture, and its mirror over an off-screen page.

#include "app/api/window/suggestion_popup.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "app/api/offscreen/test/offscreen_view_fixture.h"
#include "app/api/window/suggestion_popup_view.h"
#include "app/messages/host_message_kinds.h"
#include "base/text/text_direction.h"
#include "runtime_base/page/hosted_page.h"
#include "runtime_base/ui/views/test/widget_test_support.h"
#include "win/desktop/input.h"
#include "win/desktop/monitors.h"
#include "win/desktop/png_file.h"
#include "win/desktop/window_surface.h"

namespace app {
namespace {

using runtime_base::UiRect;

// A frame of a page process with the given ids that keeps what is sent to it (a page process
// would read it).
class RecordingFrame final : public runtime_base::HostedFrame, runtime_base::PageProcessHost {
 public:
  RecordingFrame(int32_t process_id, int32_t routing_id)
      : process_id_(process_id), routing_id_(routing_id) {}
  runtime_base::PageProcessHost* GetProcessHost() override { return this; }
  runtime_base::HostedPage* GetPage() override { return nullptr; }
  int32_t GetRoutingId() override { return routing_id_; }
  int32_t GetId() const override { return process_id_; }
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    sent.push_back(std::move(message));
    return true;
  }
  // The texts of the accepted suggestions sent so far.
  std::vector<std::u16string> Accepted() const {
    std::vector<std::u16string> texts;
    for (const auto& message : sent) {
      AcceptSuggestionMessage::Params params;
      EXPECT_EQ(message->routing_id(), routing_id_);
      if (AcceptSuggestionMessage::Read(*message, &params)) texts.push_back(std::get<0>(params));
    }
    return texts;
  }
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent;

 private:
  int32_t process_id_;
  int32_t routing_id_;
};

int64_t now_us = 0;
int64_t TestClock() { return now_us; }

class WindowSuggestionPopupTest : public runtime_base::test::WidgetTestBase {
 protected:
  void SetUp() override {
    WidgetTestBase::SetUp();
    now_us = 1000000;
    SuggestionPopupView::SetClockForTesting(&TestClock);
  }
  void TearDown() override {
    popup_.reset();
    SuggestionPopupView::SetClockForTesting(nullptr);
    WidgetTestBase::TearDown();
  }
  void UseMonitor(int width, int height) {
    ASSERT_TRUE(win::SetDesktopMonitors(runtime_base::test::OneMonitor(1.0, width, height)));
    runtime_base::DisplayProvider::Get()->Refresh();
  }
  // Shows rows for a field at (x, y, width, 24) in screen coordinates.
  SuggestionPopup* Open(int x, int y, int width, std::vector<std::u16string> values,
                        std::vector<std::u16string> labels = {}) {
    popup_ = std::make_unique<SuggestionPopup>(nullptr);
    popup_->ShowForField(&frame_, false, nullptr, static_cast<float>(x), static_cast<float>(y),
                         static_cast<float>(width), 24.5f);
    popup_->SetRows(values, labels);
    popup_->PlacePopup(0);
    return popup_.get();
  }
  SuggestionPopupView* View() { return popup_->view(); }

  RecordingFrame frame_{7, 31};
  std::unique_ptr<SuggestionPopup> popup_;
};

TEST_F(WindowSuggestionPopupTest, RowsPairValuesWithLabelsAndTheNewestPopupServesItsView) {
  SuggestionPopup* popup = Open(10, 40, 200, {u"one", u"two", u"three"}, {u"First"});
  EXPECT_TRUE(popup->visible());
  EXPECT_EQ(popup->labels(), (std::vector<std::u16string>{u"First", u"", u""}));
  EXPECT_EQ(popup->DesiredHeight(), 74) << "three rows";
  EXPECT_EQ(View()->children().size(), 3u);
  popup->SetRows({u"only"}, {u"One", u"Two"});
  EXPECT_EQ(popup->labels(), std::vector<std::u16string>{u"One"});
  EXPECT_EQ(View()->children().size(), 1u);
  EXPECT_EQ(popup->DesiredHeight(), 26);
  // No values: the popup closes.
  popup->SetRows({}, {});
  EXPECT_FALSE(popup->visible());

  const auto view = reinterpret_cast<win::HWND>(uintptr_t{0x80});
  EXPECT_EQ(SuggestionPopup::ForNativeView(view), nullptr);
  EXPECT_EQ(SuggestionPopup::ForNativeView(nullptr), nullptr);
  auto first = std::make_unique<SuggestionPopup>(view);
  auto second = std::make_unique<SuggestionPopup>(view);
  first.reset();
  EXPECT_EQ(SuggestionPopup::ForNativeView(view), second.get());
  second.reset();
  EXPECT_EQ(SuggestionPopup::ForNativeView(view), nullptr);
}

TEST_F(WindowSuggestionPopupTest, ARowsWidthIsItsTextsPlusTenOrWithALabelThirtyThree) {
  SuggestionPopup* popup = Open(10, 40, 0, {u"v", u"wide value"}, {u"", u"l"});
  const int32_t plain = SuggestionTextWidth(u"v", true) + 10;
  const int32_t labelled =
      SuggestionTextWidth(u"wide value", true) + SuggestionTextWidth(u"l", false) + 33;
  ASSERT_GT(labelled, plain);
  EXPECT_EQ(popup->DesiredWidth(), labelled);
  popup->SetRows({u"v"}, {u""});
  EXPECT_EQ(popup->DesiredWidth(), plain);
  // Never below the field's width.
  Open(10, 40, 500, {u"v"});
  EXPECT_EQ(popup_->DesiredWidth(), 500);
}

TEST_F(WindowSuggestionPopupTest, PlacementKeepsThePopupOnTheDisplay) {
  const std::u16string kLong = u"a suggestion long enough to be wider than the field";
  struct Case {
    const char* what;
    int monitor_width, monitor_height;
    // The field; the anchor is the field's size at its bottom edge, and the popup opens below
    // or above the anchor.
    int x, y, width;
    std::vector<std::u16string> values;
    // Expected bounds; a width of -1 stands for the desired width.
    UiRect bounds;
  };
  const Case kCases[] = {
      {"room everywhere: below, to the right",
       1920,
       1080,
       100,
       100,
       200,
       {u"a"},
       {100, 148, 200, 26}},
      {"near the bottom: above",
       1920,
       1080,
       100,
       1040,
       200,
       {u"a", u"b", u"c"},
       {100, 990, 200, 74}},
      {"ties open below", 400, 100, 10, 14, 100, {u"a", u"b", u"c"}, {10, 62, 100, 74}},
      {"near the right edge with more room left: ends at the field's right edge",
       400,
       300,
       330,
       10,
       60,
       {kLong},
       {390, 58, -1, 26}},
      {"no room on either side: the wider side's room",
       400,
       300,
       150,
       10,
       100,
       {kLong + kLong + kLong},
       {150, 58, 250, 26}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.what);
    UseMonitor(test.monitor_width, test.monitor_height);
    SuggestionPopup* popup = Open(test.x, test.y, test.width, test.values);
    UiRect expected = test.bounds;
    if (expected.width == -1) {
      expected.width = popup->DesiredWidth();
      expected.x -= expected.width;  // grows to the left from the field's right edge
    }
    EXPECT_EQ(popup->popup_bounds(), expected);
    EXPECT_EQ(popup->popup_bounds_in_view().width, expected.width);
    EXPECT_EQ(View()->popup_widget()->GetWindowBoundsInScreen(), expected);
  }
  // The compensation moves the field up before placing.
  UseMonitor(1920, 1080);
  Open(100, 100, 200, {u"a"});
  popup_->PlacePopup(20);
  EXPECT_EQ(popup_->popup_bounds(), (UiRect{100, 128, 200, 26}));
}

TEST_F(WindowSuggestionPopupTest, KeysMoveTheSelectionAndEnterOrTabChoose) {
  Open(10, 40, 200, {u"one", u"two", u"three"});
  struct Step {
    uint16_t key;
    bool consumed;
    std::optional<int32_t> selection;
  };
  const Step kSteps[] = {
      {13, false, std::nullopt},  // Enter with nothing selected chooses nothing
      {38, true, 2},              // Up with none: the last row
      {40, true, 0},              // Down after the last: the first
      {40, true, 1},
      {34, true, 2},   // Page Down
      {33, true, 0},   // Page Up
      {38, true, 2},   // Up from the first: the last
      {65, false, 2},  // other keys go on to the page
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.key);
    EXPECT_EQ(popup_->HandlePageKey(step.key), step.consumed);
    EXPECT_EQ(View()->selection(), step.selection);
  }
  // Tab chooses and still reaches the page.
  EXPECT_FALSE(popup_->HandlePageKey(9));
  EXPECT_FALSE(popup_->visible());
  EXPECT_EQ(frame_.Accepted(), std::vector<std::u16string>{u"three"});
  EXPECT_FALSE(popup_->HandlePageKey(40)) << "hidden: nothing is consumed";

  Open(10, 40, 200, {u"one", u"two"});
  EXPECT_TRUE(popup_->HandlePageKey(40));
  EXPECT_TRUE(popup_->HandlePageKey(13));
  EXPECT_EQ(frame_.Accepted(), (std::vector<std::u16string>{u"three", u"one"}));
  Open(10, 40, 200, {u"one", u"two"});
  EXPECT_TRUE(popup_->HandlePageKey(27)) << "Escape closes";
  EXPECT_FALSE(popup_->visible());
  EXPECT_EQ(frame_.sent.size(), 2u);
}

TEST_F(WindowSuggestionPopupTest,
       ThePointerSelectsAfterTheFirstFiftyMillisecondsAndTheLeftButtonChooses) {
  Open(10, 40, 200, {u"one", u"two", u"three"});
  SuggestionPopupView* view = View();
  EXPECT_EQ(view->RowAt(0), 0);
  EXPECT_EQ(view->RowAt(25), 0);
  EXPECT_EQ(view->RowAt(26), 1);
  EXPECT_EQ(view->RowAt(500), 2) << "below the rows: the last";
  // Within 50 ms of showing a move changes nothing, after it selects.
  now_us += 50000;
  view->OnMouseMoved({20, 30});
  EXPECT_EQ(view->selection(), std::nullopt);
  now_us += 1;
  view->OnMouseMoved({20, 30});
  EXPECT_EQ(view->selection(), 1);
  view->OnMouseMoved({20, -3});
  EXPECT_EQ(view->selection(), std::nullopt) << "outside: cleared";
  // A right release chooses nothing; the left one alone chooses the row under it.
  view->OnMouseReleased({20, 60}, 0x1000);
  view->OnMouseReleased({20, 60}, 0x400 | 0x1000);
  EXPECT_TRUE(frame_.sent.empty());
  EXPECT_TRUE(view->OnMousePressed({20, 5}));
  EXPECT_EQ(view->selection(), 0);
  view->OnMouseExited();
  EXPECT_EQ(view->selection(), std::nullopt);
  view->OnMouseReleased({20, 60}, 0x400);
  EXPECT_EQ(frame_.Accepted(), std::vector<std::u16string>{u"three"});
  EXPECT_FALSE(popup_->visible());
}

// The popup's window delivers the pointer: a move selects the row under it, leaving the window
// clears the selection, a right release chooses nothing and a left one chooses.
TEST_F(WindowSuggestionPopupTest, ThePopupsWindowDeliversMovesReleasesAndLeaving) {
  Open(10, 40, 200, {u"one", u"two", u"three"});
  const win::HWND native = View()->popup_widget()->GetNativeView();
  now_us += 50001;
  win::SendMessageW(native, win::kWmMouseMove, 0, win::MakeLparam(20, 30));
  EXPECT_EQ(View()->selection(), 1);
  win::SendMessageW(native, 0x02A3, 0, 0);  // WM_MOUSELEAVE
  EXPECT_EQ(View()->selection(), std::nullopt);
  win::SendMessageW(native, win::kWmRButtonUp, 0, win::MakeLparam(20, 60));
  EXPECT_TRUE(frame_.sent.empty());
  win::SendMessageW(native, win::kWmLButtonUp, 0, win::MakeLparam(20, 60));
  EXPECT_EQ(frame_.Accepted(), std::vector<std::u16string>{u"three"});
  EXPECT_FALSE(popup_->visible());
}

TEST_F(WindowSuggestionPopupTest, TheOpenPopupIsDrawnAsAListWithItsSelection) {
  Open(10, 40, 200, {u"one", u"two"}, {u"", u"Second"});
  popup_->HandlePageKey(40);
  View()->PaintNow();
  win::SurfaceImage image;
  ASSERT_TRUE(win::RenderWindowImage(View()->popup_widget()->GetNativeWindow(), &image));
  ASSERT_EQ(image.width, 200);
  ASSERT_EQ(image.height, 50);
  const auto at = [&](int x, int y) { return image.pixels[y * image.width + x]; };
  EXPECT_EQ(at(0, 0), SuggestionPopupView::kBorderColor);
  EXPECT_EQ(at(199, 49), SuggestionPopupView::kBorderColor);
  EXPECT_EQ(at(3, 3), SuggestionPopupView::kSelectedColor) << "the first row is selected";
  EXPECT_EQ(at(3, 28), SuggestionPopupView::kBackgroundColor);
  int ink = 0;  // the texts' pixels
  for (uint32_t pixel : image.pixels) {
    ink += pixel != SuggestionPopupView::kBorderColor &&
           pixel != SuggestionPopupView::kSelectedColor &&
           pixel != SuggestionPopupView::kBackgroundColor;
  }
  EXPECT_GT(ink, 50);
  const std::string path =
      testing::TempDir() + "suggestion-popup-" + std::to_string(getpid()) + ".png";
  std::string error;
  ASSERT_TRUE(win::WritePngFile(path, image, &error)) << error;
  win::SurfaceImage read;
  ASSERT_TRUE(win::ReadPngFile(path, &read, &error)) << error;
  EXPECT_EQ(read.pixels, image.pixels);
  unlink(path.c_str());
}

// The value sits at the interface's reading edge and the label at the other: left to right the
// value (black) is at the left and the label (grey) at the right, right to left the other way.
TEST_F(WindowSuggestionPopupTest, RightToLeftPutsTheValueAtTheRightAndTheLabelAtTheLeft) {
  const icu::Locale saved = icu::Locale::getDefault();
  // The mean column of the first row's value pixels (darker than any label pixel) and of its
  // label pixels (grey, lighter than the value's darkest).
  struct Sides {
    double value = -1;
    double label = -1;
  };
  auto sides = [&](const char* locale) {
    base::SetUiLocale(locale);
    Open(10, 40, 200, {u"one"}, {u"Label"});
    View()->PaintNow();
    win::SurfaceImage image;
    EXPECT_TRUE(win::RenderWindowImage(View()->popup_widget()->GetNativeWindow(), &image));
    double value_sum = 0, label_sum = 0;
    int values = 0, labels = 0;
    for (int y = 2; y < 24 && y < image.height; ++y) {
      for (int x = 2; x < image.width - 2; ++x) {
        const uint32_t green = (image.pixels[y * image.width + x] >> 8) & 0xFF;
        if (green < 0x30) {
          value_sum += x;
          ++values;
        } else if (green >= 0x60 && green <= 0x78) {
          label_sum += x;
          ++labels;
        }
      }
    }
    popup_.reset();
    Sides found;
    if (values > 0) found.value = value_sum / values;
    if (labels > 0) found.label = label_sum / labels;
    return found;
  };
  const Sides ltr = sides("en");
  const Sides rtl = sides("ar");
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(saved, status);
  base::SetUiLocale(saved.getName());
  EXPECT_GT(ltr.value, 0);
  EXPECT_LT(ltr.value, 100) << "left to right: the value at the left";
  EXPECT_GT(ltr.label, 100);
  EXPECT_GT(rtl.value, 100) << "right to left: the value at the right";
  EXPECT_GT(rtl.label, 0);
  EXPECT_LT(rtl.label, 100);
}

class OffscreenWindowSuggestionPopupTest : public testing::Test, public test::OffscreenViewHarness {
 protected:
  void TearDown() override {
    popup_.reset();
    DestroyViews();
  }
  std::unique_ptr<SuggestionPopup> popup_;
};

TEST_F(OffscreenWindowSuggestionPopupTest, TheNextFrameOfTheOffscreenPageCarriesThePopup) {
  ViewHost* view = MakeView();
  view->SetSize({400, 300});
  RecordingFrame frame(view->widget_host()->process_id(), view->widget_host()->routing_id());
  popup_ = std::make_unique<SuggestionPopup>(nullptr);
  popup_->ShowForField(&frame, /*offscreen=*/true, nullptr, 10, 20, 200, 24);
  popup_->SetRows({u"one", u"two"}, {});
  popup_->PlacePopup(0);
  ASSERT_NE(popup_->view()->mirror(), nullptr);
  EXPECT_EQ(popup_->view()->mirror()->view_host(), view);
  EXPECT_EQ(view->overlay_proxies().size(), 1u);
  const uint32_t kBlue = 0xFF0000FF;
  SubmitFrame(view, kBlue);
  ASSERT_FALSE(paints().empty());
  const gfx2d::Bitmap& frame_pixels = paints().back().copy;
  EXPECT_EQ(frame_pixels.GetColor(10, 44), SuggestionPopupView::kBorderColor);
  EXPECT_EQ(frame_pixels.GetColor(13, 47), SuggestionPopupView::kBackgroundColor);
  EXPECT_EQ(frame_pixels.GetColor(5, 5), kBlue) << "the page around it";
  EXPECT_EQ(frame_pixels.GetColor(13, 44 + 50), kBlue) << "below its two rows";
  // Closed: the overlay leaves the view and the next frame is the page's alone.
  popup_->ClosePopup();
  EXPECT_TRUE(view->overlay_proxies().empty());
  SubmitFrame(view, kBlue);
  EXPECT_EQ(paints().back().copy.GetColor(13, 47), kBlue);
}

}  // namespace
}  // namespace app
