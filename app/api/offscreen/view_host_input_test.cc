#include <gtest/gtest.h>

#include <math.h>

#include <limits>
#include <memory>
#include <vector>

#include "app/api/offscreen/native_input_event.h"
#include "app/api/offscreen/test/offscreen_view_fixture.h"
#include "app/api/offscreen/view_host.h"

namespace app {
namespace {

constexpr int32_t kInvalid = std::numeric_limits<int32_t>::min();

class RecordingOverlay final : public OverlayInputObserver {
 public:
  void OnMouseEvent(const NativeMouseEvent& event) override { mice.push_back(event); }
  void OnWheelEvent(const NativeWheelEvent& event) override { wheels.push_back(event); }
  std::vector<NativeMouseEvent> mice;
  std::vector<NativeWheelEvent> wheels;
};

runtime_base::MouseEventRecord Mouse(float x, float y, int32_t kind = 0, int32_t button = 0) {
  runtime_base::MouseEventRecord record = runtime_base::MakeMouseEventRecord();
  record.header.kind = kind;
  record.button = button;
  record.x = x;
  record.y = y;
  record.click_count = 2;
  return record;
}

runtime_base::WheelEventRecord Wheel(float x, float y) {
  runtime_base::WheelEventRecord record = runtime_base::MakeWheelEventRecord();
  record.mouse = Mouse(x, y, runtime_base::kInputWheel, -1);
  record.delta_x = 3.5f;
  record.delta_y = -2.5f;
  return record;
}

TEST(OffscreenTruncationTest, OutOfRangeAndNanGiveTheSmallestInt32) {
  const struct {
    double value;
    int32_t expected;
  } kCases[] = {
      {0.0, 0},
      {-0.5, 0},
      {10.7, 10},
      {-10.7, -10},
      {2147483647.0, 2147483647},
      {-2147483648.0, kInvalid},
      {2147483648.0, kInvalid},
      {1e10, kInvalid},
      {-1e10, kInvalid},
      {NAN, kInvalid},
      {INFINITY, kInvalid},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(TruncateToInt32(c.value), c.expected);
  }
  runtime_base::WheelEventRecord wheel = Wheel(NAN, 1e10f);
  wheel.delta_x = NAN;
  wheel.delta_y = 1e10f;
  const NativeWheelEvent native = ConvertWheelRecordToNative(wheel);
  EXPECT_EQ(native.mouse.x, kInvalid);
  EXPECT_EQ(native.mouse.y, kInvalid);
  EXPECT_EQ(native.x_offset, kInvalid);
  EXPECT_EQ(native.y_offset, kInvalid);
}

TEST(OffscreenTruncationTest, KindsAndButtonsMapToTheNativeOnes) {
  const int32_t kKinds[][2] = {{0, 1}, {1, 3}, {2, 4}, {3, 5}, {4, 6}, {5, 0}, {6, 9}, {7, 0}};
  for (const auto& kind : kKinds) {
    SCOPED_TRACE(kind[0]);
    EXPECT_EQ(NativeKindFromRecordKind(kind[0]), kind[1]);
  }
  const int32_t kButtons[][2] = {{0, 0x400},  {1, 0x800}, {2, 0x1000}, {3, 0x2000},
                                 {4, 0x4000}, {-1, 0},    {7, 0}};
  for (const auto& button : kButtons) {
    SCOPED_TRACE(button[0]);
    EXPECT_EQ(NativeFlagFromRecordButton(button[0]), button[1]);
  }
}

using ViewHostInputTest = test::OffscreenViewTest;

TEST_F(ViewHostInputTest, TheLowerAddressedOverlayUnderThePointTakesTheEventInItsCoordinates) {
  ViewHost* view = MakeView();
  std::vector<std::unique_ptr<OverlayProxy>> proxies;
  proxies.push_back(std::make_unique<OverlayProxy>(gfx2d::IntRect{100, 50, 20, 20}));
  proxies.push_back(std::make_unique<OverlayProxy>(gfx2d::IntRect{90, 40, 40, 40}));
  RecordingOverlay observers[2];
  for (int i = 0; i < 2; ++i) {
    proxies[i]->set_input_observer(&observers[i]);
    view->AddOverlayProxy(proxies[i].get());
  }
  const int lower = proxies[0].get() < proxies[1].get() ? 0 : 1;
  view->RouteMouseEvent(Mouse(105.7f, 60.2f, runtime_base::kInputMenuRequest, 7),
                        runtime_base::InputLatencyRecord());
  ASSERT_EQ(observers[lower].mice.size(), 1u);
  EXPECT_TRUE(observers[1 - lower].mice.empty());
  EXPECT_TRUE(page().events().empty()) << "the page gets nothing";
  const NativeMouseEvent& event = observers[lower].mice[0];
  const gfx2d::IntRect& bounds = proxies[lower]->bounds();
  EXPECT_EQ(event.x, static_cast<int32_t>(floor(105.7f - bounds.x)));
  EXPECT_EQ(event.y, static_cast<int32_t>(floor(60.2f - bounds.y)));
  EXPECT_EQ(event.kind, kNativeNoKind) << "a context-menu request has no native kind";
  EXPECT_EQ(event.flags, 0) << "button 7";
  EXPECT_EQ(event.changed_button_flags, 0);
  EXPECT_EQ(event.click_count, 2);
  if (lower == 0) {
    EXPECT_EQ((gfx2d::IPoint{event.x, event.y}), (gfx2d::IPoint{5, 10}));
  }

  // The overlay alone at (100, 50, 20, 20): (105.7, 60.2) arrives as (5, 10).
  view->RemoveOverlayProxy(proxies[1].get());
  view->RouteMouseEvent(Mouse(105.7f, 60.2f), runtime_base::InputLatencyRecord());
  ASSERT_FALSE(observers[0].mice.empty());
  EXPECT_EQ(observers[0].mice.back().x, 5);
  EXPECT_EQ(observers[0].mice.back().y, 10);
  EXPECT_EQ(observers[0].mice.back().kind, kNativeMousePressed);
  EXPECT_EQ(observers[0].mice.back().flags, kNativeLeftButton);
  view->RemoveOverlayProxy(proxies[0].get());
}

TEST_F(ViewHostInputTest, HalfOpenHitsAndAnOverlayWithoutObserverSwallows) {
  ViewHost* view = MakeView();
  OverlayProxy overlay({0, 0, 10, 10});
  view->AddOverlayProxy(&overlay);
  const struct {
    float x, y;
    bool to_page;
  } kCases[] = {
      {9.9f, 9.9f, false},
      {-0.5f, 5.0f, false},
      {10.0f, 5.0f, true},
      {5.0f, 10.0f, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    const size_t before = page().events().size();
    view->RouteMouseEvent(Mouse(c.x, c.y), runtime_base::InputLatencyRecord());
    EXPECT_EQ(page().events().size(), before + (c.to_page ? 1 : 0));
  }
  view->RemoveOverlayProxy(&overlay);
}

TEST_F(ViewHostInputTest, APopupTakesWhatFallsInsideAndAWheelOutsideClosesItLater) {
  ViewHost* view = MakeView();
  ViewHost* popup = MakeView(view);
  popup->InitAsPopup(view, {20, 30, 50, 40});
  base::WeakLink<ViewHost> popup_alive = popup->GetWeakLink();

  view->RouteMouseEvent(Mouse(25.5f, 35.9f), runtime_base::InputLatencyRecord());
  ASSERT_EQ(page().events().size(), 1u);
  EXPECT_EQ(page().events()[0].mouse.x, 5.0f) << "in the popup's coordinates";
  EXPECT_EQ(page().events()[0].mouse.y, 5.0f);

  view->RouteWheelEvent(Wheel(30, 40), runtime_base::InputLatencyRecord());
  EXPECT_EQ(page().events().back().wheel.mouse.x, 10.0f) << "inside: the popup's";
  EXPECT_EQ(pending_count(), 0u);

  view->RouteWheelEvent(Wheel(5, 5), runtime_base::InputLatencyRecord());
  EXPECT_EQ(page().events().back().route, runtime_base::RecordedPageInput::kWheel);
  EXPECT_EQ(page().events().back().wheel.mouse.x, 5.0f) << "the page still scrolls";
  EXPECT_TRUE(popup_alive) << "closed later, not at once";
  RunPostedUpTo(base::Duration());
  EXPECT_FALSE(popup_alive);
  EXPECT_EQ(view->popup_view(), nullptr);

  runtime_base::KeyEventRecord key = runtime_base::MakeKeyEventRecord();
  view->RouteKeyboardEvent(key);
  EXPECT_EQ(page().events().back().route, runtime_base::RecordedPageInput::kKey);
}

}  // namespace
}  // namespace app
