// The page process's end of a page's mouse and key input: a record sent to the main frame reaches
// the page's view whole, the view's answer to a mouse record goes back to the main side, and a
// record that does not read reaches no view.

#include "runtime_base/page/page_input_router.h"

#include <gtest/gtest.h>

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

  std::vector<MouseEventRecord> received;
  std::vector<runtime_base::KeyEventRecord> keys;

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

}  // namespace
}  // namespace app
