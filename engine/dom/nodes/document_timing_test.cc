/*
 * Checks that a document's timing marks and its parser's timing record accept a value only in the
 * right state: a mark while it is unset, blocked time between the parser's start and stop, and
 * nothing once the parser is detached. The documents here have no frame, so the values are read
 * back from the objects and no loader client is told.
 */
#include "engine/dom/nodes/document_timing_marks.h"

#include <gtest/gtest.h>

#include "engine/dom/names/parser_timing_record.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"

namespace engine {
namespace {

using DocumentTimingTest = DomTest;

TEST_F(DocumentTimingTest, EachMarkIsSetOnce) {
  DocumentTimingMarks& marks = document()->timing_marks();
  using Setter = void (DocumentTimingMarks::*)();
  struct Case {
    DocumentTimingMarks::Mark mark;
    Setter set;
  } cases[] = {
      {DocumentTimingMarks::kDomLoading, &DocumentTimingMarks::MarkDomLoading},
      {DocumentTimingMarks::kDomInteractive, &DocumentTimingMarks::MarkDomInteractive},
      {DocumentTimingMarks::kContentLoadedStart, &DocumentTimingMarks::MarkContentLoadedStart},
      {DocumentTimingMarks::kContentLoadedEnd, &DocumentTimingMarks::MarkContentLoadedEnd},
      {DocumentTimingMarks::kDomComplete, &DocumentTimingMarks::MarkDomComplete},
      {DocumentTimingMarks::kFirstLayout, &DocumentTimingMarks::MarkFirstLayout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mark);
    // Still 0 although the earlier cases have set their marks, so a setter that wrote a later
    // case's mark would fail here.
    EXPECT_EQ(marks.Get(c.mark), 0);
    (marks.*c.set)();
    const double first = marks.Get(c.mark);
    EXPECT_GT(first, 0);
    (marks.*c.set)();
    // Compared exactly: the second call must leave the first reading, not store a later one.
    EXPECT_EQ(marks.Get(c.mark), first);
  }
  // A document no frame shows reports nothing.
  EXPECT_EQ(marks.Frame(), nullptr);
  EXPECT_FALSE(DocumentTimingIsReported(*document()));
}

// The ready-state steps set their marks, each before listeners hear of the state.
TEST_F(DocumentTimingTest, TheReadyStatesSetTheirMarks) {
  const DocumentTimingMarks& marks = document()->timing_marks();
  document()->SetReadyState(kReadyStateInteractive);
  EXPECT_GT(marks.dom_interactive(), 0);
  // Becoming interactive must not set the later mark as well.
  EXPECT_EQ(marks.dom_complete(), 0);
  document()->SetReadyState(kReadyStateComplete);
  // Equal times are allowed, because the clock counts whole microseconds and both steps may fall
  // in the same one.
  EXPECT_GE(marks.dom_complete(), marks.dom_interactive());
}

// The steps run in order on one record, and each row holds the running totals after its step: 2
// unflagged seconds, then 0.5 flagged, give 2.5 in total and 0.5 flagged.
TEST_F(DocumentTimingTest, BlockedTimeCountsOnlyWhileTheParseRuns) {
  ParserTimingRecord& timing = ParserTimingRecord::ForDocument(*document());
  struct Step {
    const char* what;
    void (*act)(ParserTimingRecord&);
    double total;
    double flagged;
  } steps[] = {
      {"before the start", [](ParserTimingRecord& t) { t.AddBlockedTime(1, true); }, 0, 0},
      {"the start", [](ParserTimingRecord& t) { t.MarkParserStart(10); }, 0, 0},
      {"while parsing", [](ParserTimingRecord& t) { t.AddBlockedTime(2, false); }, 2, 0},
      {"flagged", [](ParserTimingRecord& t) { t.AddBlockedTime(0.5, true); }, 2.5, 0.5},
      {"a negative duration", [](ParserTimingRecord& t) { t.AddBlockedTime(-1, true); }, 2.5, 0.5},
      {"a second start", [](ParserTimingRecord& t) { t.MarkParserStart(20); }, 2.5, 0.5},
      {"the stop", [](ParserTimingRecord& t) { t.MarkParserStop(30); }, 2.5, 0.5},
      {"after the stop", [](ParserTimingRecord& t) { t.AddBlockedTime(4, true); }, 2.5, 0.5},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(timing);
    EXPECT_EQ(timing.blocked_time(), step.total);
    EXPECT_EQ(timing.flagged_blocked_time(), step.flagged);
  }
  // The second start, at 20, did not replace the first.
  EXPECT_EQ(timing.parser_start(), 10);
  EXPECT_EQ(timing.parser_stop(), 30);
}

TEST_F(DocumentTimingTest, ADetachedParserChangesNothing) {
  ParserTimingRecord& timing = ParserTimingRecord::ForDocument(*document());
  timing.MarkParserStart(1);
  // Taken after the start, which counts as a change itself, so the last check sees only what the
  // detached calls add.
  const uint32_t changes = timing.change_count();
  timing.MarkParserDetached();
  timing.AddBlockedTime(1, false);
  timing.MarkParserStop(2);
  EXPECT_EQ(timing.blocked_time(), 0);
  EXPECT_EQ(timing.parser_stop(), 0);
  EXPECT_EQ(timing.change_count(), changes);
}

}  // namespace
}  // namespace engine
