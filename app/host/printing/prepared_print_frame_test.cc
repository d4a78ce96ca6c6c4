#include "app/host/printing/prepared_print_frame.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/host/test/page_side_fixture.h"
#include "base/callback/bind.h"
#include "base/memory/ref_counted_object.h"
#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "runtime_base/page/text_page.h"

namespace app {
namespace {

PrintSettings Settings() { return ValidTestSettings(); }

class PreparedPrintFrameTest : public testing::Test {
 protected:
  PreparedPrintFrameTest() {
    handle_.Install(runner_);
    view_ = runtime_base::TextView::CreateText(nullptr);
    frame_ = view_->CreateTextMainFrame(nullptr);
    frame_->SetText("one\ntwo\nthree");
    view_->Resize(1000, 700);
    frame_->SetScrollOffset(3, 40);
  }
  ~PreparedPrintFrameTest() override {
    runner_->RunUntilIdle();
    view_->Close();
    handle_.Remove();
  }

  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  runtime_base::TextView* view_ = nullptr;
  runtime_base::TextFrame* frame_ = nullptr;
};

TEST_F(PreparedPrintFrameTest, PrintingResizesTheViewAndPutsItBack) {
  PreparedPrintFrame prepared(Settings(), frame_, nullptr, false);
  int ready = 0;
  prepared.CopySelectionIfNeeded({}, base::BindOnce([](int* n) { ++*n; }, &ready));
  EXPECT_EQ(ready, 1);  // nothing to copy: at once
  prepared.StartPrinting();
  EXPECT_EQ(prepared.expected_page_count(), 1);
  EXPECT_EQ(view_->width(), 540);
  EXPECT_EQ(view_->height(), static_cast<int32_t>(720 * kMinimumShrinkFactor));
  EXPECT_TRUE(frame_->printing());
  prepared.FinishPrinting();
  EXPECT_FALSE(frame_->printing());
  EXPECT_EQ(view_->width(), 1000);
  EXPECT_EQ(view_->height(), 700);
  EXPECT_EQ(frame_->scroll_y(), 40);
  EXPECT_EQ(prepared.frame(), nullptr);
}

TEST_F(PreparedPrintFrameTest, ASelectionIsCopiedIntoAViewOfItsOwn) {
  PrintSettings settings = Settings();
  settings.selection_only = true;
  frame_->SetSelection("two & <three>");
  PreparedPrintFrame prepared(settings, frame_, nullptr, false);
  int ready = 0;
  runtime_base::EnginePreferences preferences;
  prepared.CopySelectionIfNeeded(preferences, base::BindOnce([](int* n) { ++*n; }, &ready));
  auto* copy = static_cast<runtime_base::TextFrame*>(prepared.frame());
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, frame_);
  EXPECT_TRUE(prepared.IsLoadingSelection());
  EXPECT_FALSE(copy->view()->preferences().scripts_enabled);
  EXPECT_EQ(view_->width(), 1000);  // the source view got its size back
  EXPECT_EQ(ready, 0);

  runner_->RunUntilIdle();  // the load ends, then on-ready runs from its own task
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(copy->text(), "two & <three>");
  prepared.StartPrinting();
  EXPECT_EQ(prepared.expected_page_count(), 1);
  prepared.FinishPrinting();  // closes the copy's view
  EXPECT_EQ(prepared.frame(), nullptr);
}

TEST_F(PreparedPrintFrameTest, OnReadyIsDroppedWhenTheObjectIsGone) {
  PrintSettings settings = Settings();
  settings.selection_only = true;
  frame_->SetSelection("x");
  int ready = 0;
  auto prepared = std::make_unique<PreparedPrintFrame>(settings, frame_, nullptr, false);
  prepared->CopySelectionIfNeeded({}, base::BindOnce([](int* n) { ++*n; }, &ready));
  prepared->DidStopLoading();  // posts on-ready
  prepared.reset();
  runner_->RunUntilIdle();
  EXPECT_EQ(ready, 0);
}

TEST_F(PreparedPrintFrameTest, AFrameThatLeftItsTreeReadsAsNone) {
  runtime_base::TextFrame* child = frame_->AppendTextChild(nullptr);
  FrameReference reference(child);
  EXPECT_EQ(reference.GetFrame(), child);
  frame_->RemoveChild(child);
  EXPECT_EQ(reference.GetFrame(), nullptr);

  runtime_base::TextInputElement node;
  EXPECT_TRUE(IsPrintingNodeOrPlugin(frame_, &node));
  EXPECT_FALSE(IsPrintingNodeOrPlugin(frame_, nullptr));
  frame_->SetPluginDocument(/*paged=*/true, /*no_scaling=*/false);
  EXPECT_TRUE(IsPrintingNodeOrPlugin(frame_, nullptr));
  EXPECT_EQ(EscapeQueryValue("a b&<é"), "a%20b%26%3C%C3%A9");
}

}  // namespace
}  // namespace app
