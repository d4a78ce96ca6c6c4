/*
 * Plays trace sessions against OsEventTracer by enabling and disabling its provider in the win
 * layer, then reads back what was written through TakeRecords. The provider state is shared by the
 * whole process, so the fixture disables the provider and drops leftover events both before and
 * after a test. A session selects categories by keyword bits, and the choice takes effect when the
 * tracer refreshes its mask; some tests ask for that by hand and the last one leaves it to the
 * tracer's own thread.
 */
#include "base/trace/os_event_tracer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/threads/os_thread.h"
#include "base/trace/test/trace_test_support.h"
#include "base/trace/trace_category.h"
#include "base/trace/trace_scope.h"
#include "win/event_tracing.h"
#include "win/desktop/modules.h"

namespace base {
namespace {

// The 1 is 64 bits wide because the keyword bits used here go up to 62, where shifting an int
// would be undefined.
constexpr uint64_t Bit(int bit) { return uint64_t{1} << bit; }

// The written events as their texts (each field without its NUL).
std::vector<std::vector<std::string>> TakeRecords() {
  std::vector<std::vector<std::string>> records;
  for (const win::WrittenTraceEvent& event : win::TakeWrittenTraceEvents()) {
    // Events of other providers are passed over, so the exact comparisons below see the tracer's
    // records alone.
    if (!win::IsEqualGUID(event.provider, kKilnTraceProvider)) continue;
    std::vector<std::string> texts;
    for (const std::vector<uint8_t>& field : event.fields) {
      EXPECT_FALSE(field.empty());
      EXPECT_EQ(field.back(), 0);  // each text with its NUL
      // An empty text is a single NUL byte and becomes an empty string, so unused fields still
      // count towards the eight.
      texts.emplace_back(field.begin(), field.end() - 1);
    }
    records.push_back(texts);
  }
  return records;
}

class OsEventTracerTest : public TraceRecorderTest {
 protected:
  void SetUp() override {
    TraceRecorderTest::SetUp();
    // The provider is disabled before the events are dropped, so that no session is left to let a
    // new one in after the drop.
    win::DisableTraceProvider(kKilnTraceProvider);
    win::TakeWrittenTraceEvents();
  }
  void TearDown() override {
    win::DisableTraceProvider(kKilnTraceProvider);
    win::TakeWrittenTraceEvents();
    TraceRecorderTest::TearDown();
  }
};

TEST_F(OsEventTracerTest, WithoutTheSystemLibraryNothingIsWritten) {
  win::SetModuleMissingForTesting(u"advapi32.dll", true);
  // The library is hidden during the constructor only, so the checks below show that neither Start
  // nor a refresh makes up for a registration that failed.
  OsEventTracer tracer;
  win::SetModuleMissingForTesting(u"advapi32.dll", false);
  EXPECT_FALSE(tracer.registered());
  tracer.Start();
  win::EnableTraceProvider(kKilnTraceProvider, 0, ~uint64_t{0}, 0);
  EXPECT_FALSE(tracer.RefreshWantedCategories());  // the session cannot reach it
  EXPECT_FALSE(tracer.WantsCategoryList("kiln.startup"));
  const char* texts[8] = {"a", "b", "c", "d", "e", "f", "g", "h"};
  EXPECT_EQ(tracer.WriteEvent(texts), 0u);
  tracer.ExportEnd("x");
  EXPECT_TRUE(TakeRecords().empty());
}

TEST_F(OsEventTracerTest, KeywordBitsSelectCategories) {
  OsEventTracer tracer;
  ASSERT_TRUE(tracer.registered());
  EXPECT_FALSE(tracer.WantsCategoryList("kiln.tasks"));  // not started
  tracer.Start();
  win::EnableTraceProvider(kKilnTraceProvider, 5, Bit(2) | Bit(kOtherEventsKeywordBit), 0);
  ASSERT_TRUE(tracer.RefreshWantedCategories());
  EXPECT_FALSE(tracer.RefreshWantedCategories());  // the mask did not change
  struct Case {
    const char* group;
    bool wanted;
  } cases[] = {
      {"kiln.tasks", true},
      {"kiln.dom", false},                  // a named category without its bit
      {"some.other", true},                 // bit 61: every category not in the table
      {"kiln-off-by-default-heap", false},  // disabled by default: bit 62
      {"kiln.dom,kiln.tasks", true},
  };
  // The last case shows that one wanted member is enough for a list: kiln.dom alone is refused,
  // but kiln.dom,kiln.tasks is accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    EXPECT_EQ(tracer.WantsCategoryList(c.group), c.wanted);
  }
  // Enabling again replaces the mask and does not add to it: kiln.tasks and some.other were wanted
  // a moment ago and are refused once only this bit is set.
  win::EnableTraceProvider(kKilnTraceProvider, 5, Bit(kDisabledOtherEventsKeywordBit), 0);
  ASSERT_TRUE(tracer.RefreshWantedCategories());
  EXPECT_TRUE(tracer.WantsCategoryList("kiln-off-by-default-heap"));
  EXPECT_FALSE(tracer.WantsCategoryList("some.other"));
  EXPECT_FALSE(tracer.WantsCategoryList("kiln.tasks"));
  // The end of the session counts as a change too, so the refresh returns true and the category
  // wanted last is refused.
  win::DisableTraceProvider(kKilnTraceProvider);
  ASSERT_TRUE(tracer.RefreshWantedCategories());
  EXPECT_FALSE(tracer.WantsCategoryList("kiln-off-by-default-heap"));
}

TEST_F(OsEventTracerTest, EventsAreRecordsOfEightTexts) {
  OsEventTracer tracer;
  tracer.Start();
  const char* names[] = {"a", "b", "c"};
  const uint8_t types[] = {kTraceArgInt, kTraceArgObject, kTraceArgString};
  const TraceArgumentValue values[] = {TraceArgumentValue::FromInt(-5), TraceArgumentValue(),
                                       TraceArgumentValue::FromString("text")};
  tracer.ExportEvent('X', "work", 3, names, types, values);  // no session yet: nothing
  win::EnableTraceProvider(kKilnTraceProvider, 1, 0, 0);     // a level below the event's
  tracer.ExportEvent('X', "work", 3, names, types, values);
  EXPECT_TRUE(TakeRecords().empty());

  // Level 0 lets the event through where level 1 held it back. The keyword mask is 0 as well,
  // which does not matter here: ExportEvent is given no category to choose by.
  win::EnableTraceProvider(kKilnTraceProvider, 0, 0, 0);
  ASSERT_TRUE(tracer.EventEnabled());
  tracer.ExportEvent('X', "work", 3, names, types, values);
  tracer.ExportEvent('Q', nullptr, 1, names, types, values);  // unknown phase, null name
  tracer.ExportEnd("work");
  // A record is the name, the phase and three pairs of argument name and value. The object
  // argument keeps its name with an empty value, and the string value is written in quotes. The
  // second event passes a count of 1, so only the pair a and -5 is filled although the arrays hold
  // three.
  EXPECT_EQ(TakeRecords(), (std::vector<std::vector<std::string>>{
                               {"work", "Complete", "a", "-5", "b", "", "c", "\"text\""},
                               {"NULL", "Q", "a", "-5", "", "", "", ""},
                               {"work", "End", "", "", "", "", "", ""}}));
}

TEST_F(OsEventTracerTest, ExportedCategoriesReachTheSessionThroughTheRecorder) {
  OsEventTracer* tracer = GetOsEventTracer();
  ASSERT_NE(tracer, nullptr);
  EXPECT_EQ(FindOsEventTracer(), tracer);
  tracer->Start();
  win::EnableTraceProvider(kKilnTraceProvider, 0, Bit(1), 0);  // kiln.startup
  tracer->RefreshWantedCategories();
  // The pointer is kept to the end of the test: a refresh changes the flags of this same category
  // object, so no new lookup is needed to see the export flag go away.
  const TraceCategory* category = GetCategoryEnabled("kiln.startup");
  EXPECT_EQ(category->flags() & kCategoryOsExport, kCategoryOsExport);
  EXPECT_EQ(GetCategoryEnabled("kiln.dom")->flags() & kCategoryOsExport, 0);
  { KILN_TRACE_SCOPE("kiln.startup", "boot"); }
  { KILN_TRACE_SCOPE("kiln.dom", "ignored"); }
  // Each scope closes at its brace, before the records are taken. The exported one gives two
  // records, one on entry and one on exit; the one in kiln.dom gives none.
  EXPECT_EQ(TakeRecords(),
            (std::vector<std::vector<std::string>>{{"boot", "Complete", "", "", "", "", "", ""},
                                                   {"boot", "End", "", "", "", "", "", ""}}));
  win::DisableTraceProvider(kKilnTraceProvider);
  tracer->RefreshWantedCategories();
  EXPECT_EQ(category->flags() & kCategoryOsExport, 0);
}

TEST_F(OsEventTracerTest, TheRefreshThreadFollowsTheSession) {
  auto tracer = std::make_unique<OsEventTracer>();
  tracer->Start();
  win::EnableTraceProvider(kKilnTraceProvider, 0, Bit(3), 0);
  // The refresh thread picks the new mask up within an interval.
  const MonotonicTime deadline = MonotonicTime::Now() + Duration::FromSeconds(30);
  // Nothing here calls RefreshWantedCategories, so only the tracer's thread can make the category
  // wanted. The deadline turns a thread that never does so into a failed check below instead of a
  // hang.
  while (!tracer->WantsCategoryList("kiln.ipc") && MonotonicTime::Now() < deadline) {
    OsThread::Sleep(Duration::FromMilliseconds(20));
  }
  EXPECT_TRUE(tracer->WantsCategoryList("kiln.ipc"));
  tracer.reset();  // stops and joins the refresh thread at once
}

}  // namespace
}  // namespace base
