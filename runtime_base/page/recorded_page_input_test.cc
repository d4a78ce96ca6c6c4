/*
 * Checks that the input log and the command log keep entries in the order they came and drop the
 * oldest once full.
 */
#include "runtime_base/page/recorded_page_input.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime_base/page/recorded_page_commands.h"

namespace runtime_base {
namespace {

TEST(RecordedPageInputTest, KeepsTheRoutesInOrderAndOnlyTheLatestRecords) {
  RecordedPageInput input;
  KeyEventRecord key = MakeKeyEventRecord();
  WheelEventRecord wheel = MakeWheelEventRecord();
  input.RouteKeyboardEvent(key);
  input.RouteWheelEvent(wheel, InputLatencyRecord());
  ASSERT_EQ(input.events().size(), 2u);
  EXPECT_EQ(input.events()[0].route, RecordedPageInput::kKey);
  EXPECT_EQ(input.events()[1].route, RecordedPageInput::kWheel);

  // A long run keeps only the most recent records, oldest first.
  for (size_t i = 0; i < RecordedPageInput::kMaxKeptEvents; ++i) {
    MouseEventRecord mouse = MakeMouseEventRecord();
    // The click count serves as a serial number that shows which records survived.
    mouse.click_count = static_cast<int32_t>(i);
    input.RouteMouseEvent(mouse, InputLatencyRecord());
  }
  ASSERT_EQ(input.events().size(), RecordedPageInput::kMaxKeptEvents);
  // The 1024 mouse records have pushed out the key and wheel records from above, leaving click
  // counts 0 to 1023.
  EXPECT_EQ(input.events().front().mouse.click_count, 0);
  EXPECT_EQ(input.events().back().mouse.click_count,
            static_cast<int32_t>(RecordedPageInput::kMaxKeptEvents - 1));
}

TEST(RecordedPageCommandsLogTest, KeepsOnlyTheLatestLines) {
  RecordedPageCommands commands;
  for (size_t i = 0; i < RecordedPageCommands::kMaxKeptLines + 3; ++i) {
    commands.FrameCommand(static_cast<uint32_t>(i), 0);
  }
  ASSERT_EQ(commands.log().size(), RecordedPageCommands::kMaxKeptLines);
  EXPECT_EQ(commands.log().front(), "frameCommand 3 0");
}

}  // namespace
}  // namespace runtime_base
