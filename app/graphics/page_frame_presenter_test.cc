// The page frame presenter's messages to the main side: the page's pointer indicator.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/graphics/page_frame_producer.h"
#include "app/host/test/page_side_fixture.h"
#include "app/messages/host_message_kinds.h"
#include "app/messages/page_indicator_record.h"
#include "runtime_base/page/page_frame.h"
#include "runtime_base/page/text_page.h"

namespace app {
namespace {

class PageFramePresenterTest : public PageSideTest {
 protected:
  void SetUp() override {
    PageSideTest::SetUp();
    view_ = runtime_base::TextView::CreateText(nullptr);
    main_ = view_->CreateTextMainFrame(nullptr);
    page_frame_ = std::make_unique<runtime_base::PageFrame>(1, main_);
  }
  void TearDown() override {
    RunUntilIdle();
    page_frame_.reset();
    view_->Close();
    PageSideTest::TearDown();
  }

  runtime_base::TextView* view_ = nullptr;
  runtime_base::TextFrame* main_ = nullptr;
  std::unique_ptr<runtime_base::PageFrame> page_frame_;
};

// The indicator goes to the main side by its kind; a name the main side does not know is the
// default indicator.
TEST_F(PageFramePresenterTest, SendsThePagesIndicator) {
  PageFramePresenter presenter(page_frame_.get(), nullptr, "");
  presenter.OnIndicatorChanged("pointer");
  presenter.OnIndicatorChanged("text");
  presenter.OnIndicatorChanged("no such indicator");
  std::vector<int32_t> kinds;
  for (const auto& message : TakeSent()) {
    if (message->type() != PageIndicatorMessage::kType) continue;
    EXPECT_EQ(message->routing_id(), 1);
    PageIndicatorMessage::Params fields;
    ASSERT_TRUE(PageIndicatorMessage::Read(*message, &fields));
    kinds.push_back(std::get<0>(fields).kind);
  }
  EXPECT_EQ(kinds, (std::vector<int32_t>{kIndicatorPointer, kIndicatorText, kIndicatorDefault}));
}

}  // namespace
}  // namespace app
