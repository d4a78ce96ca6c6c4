/*
 * Checks the exact wording of out-of-range messages and, beside them, the bubbling, cancelable and
 * composed flags of events from two factories.
 */
#include "engine/html/range_error_message.h"

#include <gtest/gtest.h>

#include "engine/dom/events/event.h"
#include "engine/dom/events/track_event.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/html/html_names.h"

namespace engine {
namespace {

using RangeErrorMessageTest = DomTest;

TEST_F(RangeErrorMessageTest, BoundsShowWhetherTheyAreIncluded) {
  EXPECT_EQ(Utf8Text(BuildRangeErrorMessage("volume", 1.5, 0, kBoundIncluded, 1, kBoundIncluded)),
            "The volume 1.5 is out of bounds: it must be from 0 to 1.");
  // Excluded bounds change the wording from "from 0 to 1" to "more than 0 and less than 16"; the
  // negative fraction also checks how the number is written.
  EXPECT_EQ(Utf8Text(BuildRangeErrorMessage("rate", -0.25, 0, kBoundExcluded, 16, kBoundExcluded)),
            "The rate -0.25 is out of bounds: it must be more than 0 and less than 16.");
}

TEST_F(RangeErrorMessageTest, QueuedElementEventsAreCancelableAndDoNotBubble) {
  Event* event = Event::CreateCancelableNonBubbling(Str("abort"));
  EXPECT_TRUE(event->cancelable());
  EXPECT_FALSE(event->bubbles());
  // Composed is independent of bubbling: the event is expected to be composed although it does not
  // bubble.
  EXPECT_TRUE(event->composed());
}

TEST_F(RangeErrorMessageTest, TrackEventsCarryTheirTrackAndNeitherBubbleNorCancel) {
  // Any wrappable object stands for the track here.
  Event* track = Event::CreateCancelableNonBubbling(Str("track"));
  TrackEvent* event = TrackEvent::Create(Str("addtrack"), track);
  // Compares pointers, so the event must return the very object it was given.
  EXPECT_EQ(event->track(), track);
  EXPECT_FALSE(event->cancelable());
  EXPECT_FALSE(event->bubbles());
  EXPECT_TRUE(event->composed());
  EXPECT_STREQ(event->InterfaceName(), "TrackEvent");
}

}  // namespace
}  // namespace engine
