// The page process's end of a page's mouse, key, wheel and touch input: a record sent to the main
// frame reaches the page's view whole, the view's answer to a mouse record goes back to the main
// side, and a record that does not read reaches no view.

#include "runtime_base/page/page_input_router.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/host/test/page_side_fixture.h"
#include "runtime_base/page/page_frame.h"
#include "runtime_base/page/page_messages.h"
#include "runtime_base/page/text_page.h"

namespace app {
namespace {

using runtime_base::MouseEventRecord;

// A view that keeps the records it is handed and answers "handled by the engine".
class AnsweringView final : public runtime_base::EngineView {
 public:
  runtime_base::EngineFrame* MainFrame() override { return nullptr; }
  runtime_base::EngineFrame* CreateMainFrame(runtime_base::EngineFrameClient*) override {
    return nullptr;
  }
  int32_t width() const override { return 800; }
  int32_t height() const override { return 600; }
  void Resize(int32_t, int32_t) override {}
  void SetPrintingViewFlag(bool) override {}
  bool printing_view_flag() const override { return false; }
  void ApplyPreferences(const runtime_base::EnginePreferences&) override {}
  const runtime_base::EnginePreferences& preferences() const override { return preferences_; }
  void Close() override {}
  int32_t HandleMouseInput(const runtime_base::NativeMouseInput& input) override {
    received.push_back(input);
    return 3;
  }

  int32_t HandleKeyInput(const runtime_base::KeyEventRecord& input) override {
    keys.push_back(input);
    return 2;
  }

  int32_t HandleWheelInput(const runtime_base::WheelEventRecord& input) override {
    wheels.push_back(input);
    return 3;
  }
  int32_t HandleTouchInput(const runtime_base::TouchEventRecord& input) override {
    touches.push_back(input);
    return 2;
  }

  std::vector<MouseEventRecord> received;
  std::vector<runtime_base::KeyEventRecord> keys;
  std::vector<runtime_base::WheelEventRecord> wheels;
  std::vector<runtime_base::TouchEventRecord> touches;

 private:
  runtime_base::EnginePreferences preferences_;
};

class PageInputRouterTest : public PageSideTest {
 protected:
  void SetUp() override {
    PageSideTest::SetUp();
    text_view_ = runtime_base::TextView::CreateText(nullptr);
    frame_ = std::make_unique<runtime_base::PageFrame>(7, text_view_->CreateTextMainFrame(nullptr));
    router_ = std::make_unique<runtime_base::PageInputRouter>(frame_.get(), &view_);
  }
  void TearDown() override {
    RunUntilIdle();
    router_.reset();
    frame_.reset();
    text_view_->Close();
    PageSideTest::TearDown();
  }

  AnsweringView view_;
  runtime_base::TextView* text_view_ = nullptr;
  std::unique_ptr<runtime_base::PageFrame> frame_;
  std::unique_ptr<runtime_base::PageInputRouter> router_;
};

TEST_F(PageInputRouterTest, ARecordReachesTheViewAndItsAnswerGoesBack) {
  MouseEventRecord press = runtime_base::MakeNativeMouseInput(
      runtime_base::kInputButtonDown, 70.75f, 45.25f, 170.f, 245.f, runtime_base::kMouseButtonLeft,
      2, runtime_base::kModifierLeftButton | 0x1, 12.5);
  press.movement_x = -3;
  EXPECT_TRUE(frame_->OnMessageReceived(runtime_base::MouseInputMessage(7, press)));

  ASSERT_EQ(view_.received.size(), 1u);
  const MouseEventRecord& got = view_.received[0];
  EXPECT_EQ(got.header.kind, runtime_base::kInputButtonDown);
  EXPECT_EQ(got.header.modifiers, runtime_base::kModifierLeftButton | 0x1);
  const double time_stamp = got.header.time_stamp;  // a packed field: read by value
  EXPECT_EQ(time_stamp, 12.5);
  EXPECT_EQ(got.header.size, sizeof(MouseEventRecord));
  EXPECT_EQ(got.button, runtime_base::kMouseButtonLeft);
  EXPECT_EQ(got.click_count, 2);
  EXPECT_EQ(got.movement_x, -3);
  EXPECT_EQ(got.x, 70.f);  // positions come floored to whole pixels
  EXPECT_EQ(got.y, 45.f);
  EXPECT_EQ(got.screen_x, 170.f);
  EXPECT_EQ(got.screen_y, 245.f);

  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->routing_id(), 7);
  runtime_base::MouseInputHandledMessage::Params fields;
  ASSERT_TRUE(runtime_base::MouseInputHandledMessage::Read(*sent[0], &fields));
  EXPECT_EQ(std::get<0>(fields), runtime_base::kInputButtonDown);
  EXPECT_EQ(std::get<1>(fields), 3);
}

TEST_F(PageInputRouterTest, ARecordThatDoesNotReadReachesNoView) {
  runtime_base::HostMessage truncated(7, runtime_base::MouseInputMessage::kType);
  truncated.WriteInt32(runtime_base::kInputButtonDown);  // the rest of the record is missing
  EXPECT_TRUE(frame_->OnMessageReceived(truncated));
  EXPECT_TRUE(truncated.dispatch_error());
  EXPECT_TRUE(view_.received.empty());
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(PageInputRouterTest, AKeyRecordReachesTheViewWholeAndIsNotAnswered) {
  runtime_base::KeyEventRecord key = runtime_base::MakeKeyEventRecord();
  key.header.kind = runtime_base::kInputKeyDownWithText;
  key.header.modifiers = runtime_base::kModifierShift;
  key.header.time_stamp = 7.25;
  key.key_code = 0x41;
  key.native_key_code = 0x1E;
  key.physical_key = 0x070004;
  key.key_value = 'A';
  key.shortcut = true;
  key.text[0] = u'A';
  key.text[1] = u'\xE9';
  key.unmodified_text[0] = u'a';
  key.native_event = &key;  // the host-side fields stay behind
  key.skip_in_window = true;
  EXPECT_TRUE(frame_->OnMessageReceived(runtime_base::KeyInputMessage(7, key)));

  ASSERT_EQ(view_.keys.size(), 1u);
  const runtime_base::KeyEventRecord& got = view_.keys[0];
  EXPECT_EQ(got.header.kind, runtime_base::kInputKeyDownWithText);
  EXPECT_EQ(got.header.modifiers, runtime_base::kModifierShift);
  const double time_stamp = got.header.time_stamp;
  EXPECT_EQ(time_stamp, 7.25);
  EXPECT_EQ(got.key_code, 0x41);
  EXPECT_EQ(got.native_key_code, 0x1E);
  EXPECT_EQ(got.physical_key, 0x070004u);
  EXPECT_EQ(got.key_value, 'A');
  EXPECT_FALSE(got.system_key);
  EXPECT_TRUE(got.shortcut);
  EXPECT_EQ(std::u16string(got.text), u"A\xE9");
  EXPECT_EQ(std::u16string(got.unmodified_text), u"a");
  const void* const native_event = got.native_event;  // a packed record's member: read by copy
  EXPECT_EQ(native_event, nullptr);
  EXPECT_FALSE(got.skip_in_window);
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(PageInputRouterTest, KeyPressesAndReleasesAreAnsweredWithTheViewsResult) {
  // Presses and releases are answered in order (the main process then leaves an unused one to the
  // window's accelerators); characters are not.
  const int32_t kinds[] = {runtime_base::kInputRawKeyDown, runtime_base::kInputCharacter,
                           runtime_base::kInputKeyRelease};
  for (int32_t kind : kinds) {
    runtime_base::KeyEventRecord key = runtime_base::MakeKeyEventRecord();
    key.header.kind = kind;
    key.key_code = 0x51;
    EXPECT_TRUE(frame_->OnMessageReceived(runtime_base::KeyInputMessage(7, key)));
  }
  EXPECT_EQ(view_.keys.size(), 3u);
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
  ASSERT_EQ(sent.size(), 2u);
  const int32_t answered[] = {runtime_base::kInputRawKeyDown, runtime_base::kInputKeyRelease};
  for (size_t i = 0; i < 2; ++i) {
    runtime_base::KeyInputHandledMessage::Params fields;
    ASSERT_TRUE(runtime_base::KeyInputHandledMessage::Read(*sent[i], &fields));
    EXPECT_EQ(sent[i]->routing_id(), 7);
    EXPECT_EQ(std::get<0>(fields), answered[i]);
    EXPECT_EQ(std::get<1>(fields), 0x51);
    EXPECT_EQ(std::get<2>(fields), 2);
  }
}

TEST_F(PageInputRouterTest, AKeyRecordWithATextUnitOutOfRangeReachesNoView) {
  // A key record's fields with the first text unit wider than sixteen bits.
  runtime_base::HostMessage wide(7, runtime_base::KeyInputMessage::kType);
  wide.WriteInt32(runtime_base::kInputKeyDownWithText);
  wide.WriteInt32(0);
  runtime_base::WriteDouble(&wide, 1.0);
  for (int i = 0; i < 4; ++i) wide.WriteInt32(0);
  wide.WriteInt32(0);
  wide.WriteInt32(0);
  wide.WriteInt32(0x10041);
  for (int i = 0; i < 7; ++i) wide.WriteInt32(0);
  EXPECT_TRUE(frame_->OnMessageReceived(wide));
  EXPECT_TRUE(wide.dispatch_error());
  EXPECT_TRUE(view_.keys.empty());
}

TEST_F(PageInputRouterTest, WheelAndTouchRecordsReachTheViewWholeAndAreNotAnswered) {
  runtime_base::WheelEventRecord wheel = runtime_base::MakeWheelEventRecord();
  wheel.mouse = runtime_base::MakeNativeMouseInput(runtime_base::kInputWheel, 52, 99, 700, 450,
                                                   runtime_base::kMouseButtonNone, 0,
                                                   runtime_base::kModifierControl, 3.5);
  wheel.delta_y = -100;
  wheel.ticks_y = -1;
  wheel.delta_x = 4.5f;
  wheel.acceleration_x = 2;
  wheel.scroll_phase = 1;
  wheel.precise_deltas = true;
  wheel.scroll_state[1] = 1;
  wheel.scroll_state[18] = 255;
  EXPECT_TRUE(frame_->OnMessageReceived(runtime_base::WheelInputMessage(7, wheel)));
  ASSERT_EQ(view_.wheels.size(), 1u);
  const runtime_base::WheelEventRecord& got_wheel = view_.wheels[0];
  EXPECT_EQ(got_wheel.mouse.header.kind, runtime_base::kInputWheel);
  EXPECT_EQ(got_wheel.mouse.header.modifiers, runtime_base::kModifierControl);
  EXPECT_EQ(got_wheel.mouse.header.size, sizeof(runtime_base::WheelEventRecord));
  EXPECT_EQ(got_wheel.mouse.x, 52.f);
  EXPECT_EQ(got_wheel.mouse.screen_y, 450.f);
  EXPECT_EQ(got_wheel.delta_y, -100.f);
  EXPECT_EQ(got_wheel.ticks_y, -1.f);
  EXPECT_EQ(got_wheel.delta_x, 4.5f);
  EXPECT_EQ(got_wheel.acceleration_x, 2.f);
  EXPECT_EQ(got_wheel.acceleration_y, 1.f);
  EXPECT_EQ(got_wheel.scroll_phase, 1);
  EXPECT_TRUE(got_wheel.precise_deltas);
  EXPECT_EQ(got_wheel.scroll_state[1], 1);
  EXPECT_EQ(got_wheel.scroll_state[18], 255);

  runtime_base::TouchEventRecord touch = runtime_base::MakeTouchEventRecord();
  touch.header.kind = runtime_base::kInputTouchMove;
  touch.header.time_stamp = 9.25;
  touch.unique_touch_event_id = 12;
  touch.dispatch_type = 1;
  touch.touch_point_count = 2;
  touch.touch_points[0] = {5, runtime_base::kTouchPointStationary, 10, 20, 110, 120, 1, 1, 0};
  touch.touch_points[1] = {9, runtime_base::kTouchPointMoved, 30.5f, 40, 130.5f, 140, 2, 3, 0.5f};
  EXPECT_TRUE(frame_->OnMessageReceived(runtime_base::TouchInputMessage(7, touch)));
  ASSERT_EQ(view_.touches.size(), 1u);
  const runtime_base::TouchEventRecord& got = view_.touches[0];
  EXPECT_EQ(got.header.kind, runtime_base::kInputTouchMove);
  const double time_stamp = got.header.time_stamp;  // a packed field: read by value
  EXPECT_EQ(time_stamp, 9.25);
  EXPECT_EQ(got.unique_touch_event_id, 12u);
  EXPECT_EQ(got.dispatch_type, 1);
  ASSERT_EQ(got.touch_point_count, 2u);
  EXPECT_EQ(got.touch_points[0].id, 5);
  EXPECT_EQ(got.touch_points[0].state, runtime_base::kTouchPointStationary);
  EXPECT_EQ(got.touch_points[1].id, 9);
  EXPECT_EQ(got.touch_points[1].state, runtime_base::kTouchPointMoved);
  EXPECT_EQ(got.touch_points[1].x, 30.5f);
  EXPECT_EQ(got.touch_points[1].screen_x, 130.5f);
  EXPECT_EQ(got.touch_points[1].radius_y, 3.f);
  EXPECT_EQ(got.touch_points[1].force, 0.5f);
  EXPECT_TRUE(TakeSent().empty());
}

TEST_F(PageInputRouterTest, WheelAndTouchRecordsThatDoNotReadReachNoView) {
  // A touch record with one field spoiled at a time.
  struct Case {
    const char* what;
    void (*spoil)(runtime_base::TouchEventRecord*);
  };
  const Case cases[] = {
      {"a mouse kind", [](runtime_base::TouchEventRecord* r) { r->header.kind = 2; }},
      {"a state out of range",
       [](runtime_base::TouchEventRecord* r) { r->touch_points[0].state = 6; }},
      {"a position that is not a number",
       [](runtime_base::TouchEventRecord* r) { r->touch_points[0].x = std::nanf(""); }},
      {"an infinite radius",
       [](runtime_base::TouchEventRecord* r) { r->touch_points[0].radius_x = INFINITY; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    runtime_base::TouchEventRecord touch = runtime_base::MakeTouchEventRecord();
    touch.header.kind = runtime_base::kInputTouchBegin;
    touch.touch_point_count = 1;
    touch.touch_points[0].state = runtime_base::kTouchPointPressed;
    c.spoil(&touch);
    runtime_base::TouchInputMessage message(7, touch);
    EXPECT_TRUE(frame_->OnMessageReceived(message));
    EXPECT_TRUE(message.dispatch_error());
  }
  // More touch points than a record holds: the count alone, written by hand.
  runtime_base::HostMessage crowded(7, runtime_base::TouchInputMessage::kType);
  crowded.WriteInt32(runtime_base::kInputTouchBegin);
  crowded.WriteInt32(0);
  runtime_base::WriteDouble(&crowded, 1.0);
  crowded.WriteInt32(0);
  crowded.WriteInt32(1);
  crowded.WriteInt32(static_cast<int32_t>(runtime_base::kMaxTouchPoints) + 1);
  EXPECT_TRUE(frame_->OnMessageReceived(crowded));
  EXPECT_TRUE(crowded.dispatch_error());
  EXPECT_TRUE(view_.touches.empty());

  runtime_base::WheelEventRecord wheel = runtime_base::MakeWheelEventRecord();
  wheel.mouse.header.kind = runtime_base::kInputWheel;
  wheel.delta_y = std::nanf("");
  runtime_base::WheelInputMessage bad_wheel(7, wheel);
  EXPECT_TRUE(frame_->OnMessageReceived(bad_wheel));
  EXPECT_TRUE(bad_wheel.dispatch_error());
  EXPECT_TRUE(view_.wheels.empty());
}

}  // namespace
}  // namespace app
