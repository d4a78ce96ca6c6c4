// The timing marks of a page that a frame loads and lays out, and which of their changes reach
// the frame's loader client.

#include <gtest/gtest.h>

#include "engine/dom/names/parser_timing_record.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/document_timing_marks.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

class DocumentTimingFrameTest : public RenderedFrameTest {
 protected:
  void Load() {
    ShowPage("<!doctype html><p>text</p>");
    frame_->document()->SetLifecycleState(kLifecycleUpdatePending);
    view_->RunFullLifecycle();
  }
};

TEST_F(DocumentTimingFrameTest, ALoadedPageHasEveryMarkInOrder) {
  Load();
  const DocumentTimingMarks& marks = frame_->document()->timing_marks();
  EXPECT_GT(marks.dom_loading(), 0);
  EXPECT_LE(marks.dom_loading(), marks.dom_interactive());
  EXPECT_LE(marks.dom_interactive(), marks.content_loaded_start());
  EXPECT_LE(marks.content_loaded_start(), marks.content_loaded_end());
  EXPECT_LE(marks.content_loaded_end(), marks.dom_complete());
  EXPECT_GT(marks.first_layout(), 0);
  const ParserTimingRecord& parser = ParserTimingRecord::ForDocument(*frame_->document());
  EXPECT_GT(parser.parser_start(), 0);
  EXPECT_GE(parser.parser_stop(), parser.parser_start());
  EXPECT_EQ(marks.Frame(), frame_);
  // The marks and the parser's times were told to the loader client.
  EXPECT_TRUE(DocumentTimingIsReported(*frame_->document()));
  EXPECT_GE(frame_->client().timing_change_notices, 6);
}

TEST_F(DocumentTimingFrameTest, ADocumentTheFrameNoLongerShowsIsNotReported) {
  Load();
  GcRootHandle<Document> old(frame_->document());
  Load();
  ASSERT_NE(frame_->document(), old.Get());
  EXPECT_FALSE(DocumentTimingIsReported(*old));
  const int32_t notices = frame_->client().timing_change_notices;
  ParserTimingRecord& timing = ParserTimingRecord::ForDocument(*old);
  const uint32_t changes = timing.change_count();
  timing.NotifyChanged();
  EXPECT_EQ(timing.change_count(), changes + 1);
  EXPECT_EQ(frame_->client().timing_change_notices, notices);
}

}  // namespace
}  // namespace engine
