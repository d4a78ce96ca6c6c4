/*
 * Drives the process-wide recorder through its public calls and checks what can be observed from
 * outside: category flags, handles, stored events, observer counts and echoed log lines. A typical
 * test enables modes, fetches a category, records events through Record and collects them with
 * TakeEvents, which also ends recording. The recorder and the category table outlive a single
 * test, so tests use category names of their own and undo by hand the observers, filter modes,
 * filter factory, process id or log handler they set. Filter and log callbacks are reached through
 * plain functions and static data, because the recorder or the logger calls them without a pointer
 * back to the test.
 */
#include "base/trace/trace_recorder.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/process/logging.h"
#include "base/sync/held_lock.h"
#include "base/tasks/task_loop.h"
#include "base/threads/thread_name_registry.h"
#include "base/trace/event_filter.h"
#include "base/trace/test/trace_test_support.h"
#include "base/trace/thread_chunk_holder.h"
#include "base/trace/trace_scope.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "gtest/gtest.h"

namespace base {
namespace {

// Meant for AddModeObserver, whose observers are called directly on the switching thread, so the
// counts can be checked as soon as the enabling or disabling call returns.
class CountingModeObserver : public TraceModeObserver {
 public:
  void OnTraceEnabled() override { ++enabled; }
  void OnTraceDisabled() override { ++disabled; }
  int enabled = 0;
  int disabled = 0;
};

// Records an event without arguments on the calling thread. The default phase 'X' gives a handle
// that SetTraceEventDuration can complete later; a null result means that nothing was stored.
RecordedEventHandle Record(const TraceCategory* category, const char* name, char phase = 'X',
                           uint64_t id = 0, uint32_t flags = 0) {
  return GetTraceRecorder()->AddTraceEventNow(phase, category, name, nullptr, id, 0, nullptr,
                                              nullptr, nullptr, nullptr, flags);
}

using TraceCategoriesTest = TraceRecorderTest;

TEST_F(TraceCategoriesTest, SameNameSameEntryAndAddedNamesListed) {
  const TraceCategory* first = GetCategoryEnabled("kiln.categories_test");
  std::string copy = "kiln.categories_test";
  // The copy has a different address, so this passes only when entries are matched by their text
  // and not by pointer.
  EXPECT_EQ(GetCategoryEnabled(copy.c_str()), first);
  // A name ends at its first NUL, so the array names the same category despite the extra
  // characters behind it.
  const char with_nul[] = "kiln.categories_test\0tail";
  EXPECT_EQ(GetCategoryEnabled(with_nul), first);
  EXPECT_EQ(FindTraceCategory("kiln.categories_test"), first);
  // A plain find does not add the name it misses, unlike GetCategoryEnabled, so asking leaves the
  // table as it was.
  EXPECT_EQ(FindTraceCategory("kiln.never_asked_for"), nullptr);

  std::vector<std::string> names;
  recorder()->ListAddedCategoryNames(&names);
  EXPECT_NE(std::find(names.begin(), names.end(), "kiln.categories_test"), names.end());
  // The built-in entries sit in the same table but were not added at run time, so the listing has
  // to leave them out.
  for (const char* built_in : {kCategoryNameTableFull, kCategoryNameNoRecorder,
                               kCategoryNameMetadata, kCategoryNameBuiltInOther}) {
    EXPECT_EQ(std::find(names.begin(), names.end(), built_in), names.end()) << built_in;
  }
}

TEST_F(TraceCategoriesTest, FlagsFollowTheSettingsAndMetadataFollowsRecording) {
  // Both pointers are taken once, before recording starts. The flags change in place, so a caller
  // may keep the pointer while modes are switched on and off.
  const TraceCategory* category = GetCategoryEnabled("kiln.flags_test");
  const TraceCategory* metadata = TraceCategoryAt(kCategoryIndexMetadata);
  EXPECT_EQ(category->flags(), 0);
  EXPECT_EQ(metadata->flags(), 0);
  // The filter "-*" rejects the test category, yet the metadata entry is switched on: it follows
  // the recording mode and not the category filter.
  EnableRecording("-*");
  EXPECT_EQ(category->flags(), 0);
  EXPECT_EQ(metadata->flags(), kCategoryRecording);
  recorder()->DisableModes();
  EnableRecording("kiln.flags_test");
  EXPECT_EQ(category->flags(), kCategoryRecording);
  EXPECT_TRUE(category->IsEnabled());
  recorder()->DisableModes();
  EXPECT_EQ(category->flags(), 0);
  EXPECT_EQ(metadata->flags(), 0);
}

// Checks what happens once the category table has no room left. The exit codes 1 to 6 tell which
// check failed in the child, since expectations there would not reach the parent; 0 means that
// they passed.
TEST_F(TraceCategoriesTest, TableFullGivesTheOverflowEntry) {
  // The table is process-wide: fill it in a child process.
  EXPECT_EXIT(
      {
        const int32_t room = kTraceCategoryCapacity - TraceCategoryCount();
        const TraceCategory* last = nullptr;
        for (int32_t i = 0; i < room; ++i) {
          // The loop adds exactly as many new names as there are free entries. With room for 10
          // entries and 4 in use, it would add 6, and the last would get index 9, the value that
          // exit code 2 checks as capacity minus one.
          last = GetCategoryEnabled(("kiln.fill." + std::to_string(i)).c_str());
        }
        if (TraceCategoryCount() != kTraceCategoryCapacity) exit(1);
        if (TraceCategoryIndex(last) != kTraceCategoryCapacity - 1) exit(2);
        const TraceCategory* overflow = GetCategoryEnabled("kiln.one.too.many");
        if (overflow != TraceCategoryAt(kCategoryIndexTableFull)) exit(3);
        if (GetCategoryEnabled("kiln.another") != overflow) exit(4);
        // Its flags follow the settings' verdict on its own name, not on the new names.
        GetTraceRecorder()->EnableModes(TraceSettings("kiln.one.too.many", FillUntilFull),
                                        kRecordingMode);
        if (overflow->flags() != 0) exit(5);
        GetTraceRecorder()->DisableModes();
        GetTraceRecorder()->EnableModes(TraceSettings(kCategoryNameTableFull, FillUntilFull),
                                        kRecordingMode);
        if (overflow->flags() != kCategoryRecording) exit(6);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

using TraceEnablingTest = TraceRecorderTest;

TEST_F(TraceEnablingTest, SecondEnableMergesAndTellsObserversOnce) {
  CountingModeObserver observer;
  recorder()->AddModeObserver(&observer);
  EnableRecording("kiln.a");
  const RecordedEventHandle kept = Record(GetCategoryEnabled("kiln.a"), "kept");
  EXPECT_FALSE(kept.is_null());
  TraceSettings second("kiln.b", RingBuffer);
  // The configuration is merged in while only recording is requested, so it builds no filter: the
  // flags of "kiln.b" below hold the recording bit alone.
  second.filter_configurations().push_back(FilterConfiguration("x"));
  recorder()->EnableModes(second, kRecordingMode);
  EXPECT_EQ(observer.enabled, 1);
  // The recorder outlives the tests, so earlier ones may have raised this count already; only a
  // lower bound can be expected.
  EXPECT_EQ(recorder()->times_enabled() >= 1, true);
  EXPECT_EQ(recorder()->GetCurrentSettings().category_filter().included(),
            (TraceCategoryFilter::StringList{"kiln.a", "kiln.b"}));
  EXPECT_EQ(GetCategoryEnabled("kiln.b")->flags(), kCategoryRecording);
  // The buffer was kept: the first event is still there, and the options did not change.
  EXPECT_EQ(recorder()->options(), kOptionFillUntilFull);
  // Taking the events also stops recording, which is why the observer has counted one disabling
  // below without a DisableModes call here.
  std::vector<const TraceEvent*> events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_STREQ(events[0]->name(), "kept");
  EXPECT_EQ(observer.disabled, 1);
  // The recorder keeps a bare pointer to an observer it does not own, so the observer must be
  // removed before this stack object goes away.
  recorder()->RemoveModeObserver(&observer);
}

TEST_F(TraceEnablingTest, DisablingWhatIsOffTellsNobody) {
  CountingModeObserver observer;
  recorder()->AddModeObserver(&observer);
  recorder()->DisableModes();
  recorder()->DisableModes(kFilteringMode);
  EXPECT_EQ(observer.disabled, 0);
  recorder()->RemoveModeObserver(&observer);
  recorder()->RemoveModeObserver(&observer);  // absent: ignored
}

// Tries to switch recording off from inside the enabling notice and notes what the recorder
// reports right afterwards. The fields start as false and empty, so an observer that was not
// called would fail the test too.
class DisablingObserver : public TraceModeObserver {
 public:
  void OnTraceEnabled() override {
    GetTraceRecorder()->DisableModes();
    recording_after = GetTraceRecorder()->IsRecording();
    // Observers run without the main lock: the recorder answers queries.
    settings_text = GetTraceRecorder()->GetCurrentSettings().CategoryFilterText();
  }
  void OnTraceDisabled() override {}
  bool recording_after = false;
  std::string settings_text;
};

TEST_F(TraceEnablingTest, ObserverCannotDisableFromItsCall) {
  DisablingObserver observer;
  recorder()->AddModeObserver(&observer);
  EnableRecording("kiln.obs");
  EXPECT_TRUE(observer.recording_after);
  EXPECT_EQ(observer.settings_text, "kiln.obs");
  // Asked again after enabling has returned, so a disabling that was merely put off until the
  // observers were done would be noticed as well.
  EXPECT_TRUE(recorder()->IsRecording());
  recorder()->RemoveModeObserver(&observer);
}

TEST_F(TraceEnablingTest, ModeOutsideTheTableGivesNoOptions) {
  TraceSettings settings("kiln.c", "filter-event-arguments");
  // Sets a record mode that has no option bits of its own, after the text has already asked for
  // the argument filter.
  settings.set_record_mode(7);
  recorder()->EnableModes(settings, kRecordingMode);
  // An unknown mode clears the whole result: even the argument filter bit is missing, though the
  // settings requested it.
  EXPECT_EQ(recorder()->options(), 0u);
  recorder()->DisableModes();
  recorder()->EnableModes(TraceSettings("kiln.c", "keep-newest-in-ring,filter-event-arguments"),
                          kRecordingMode);
  EXPECT_EQ(recorder()->options(), kOptionRingBuffer | kOptionArgumentFilter);
  // Capacity is counted in events, at 64 to a chunk: 1000 ring chunks give 64000.
  EXPECT_EQ(recorder()->GetFillState().event_capacity, kRingBufferChunks * 64);
}

class PostedObserver : public TraceModeObserver {
 public:
  void OnTraceEnabled() override { ++enabled; }
  void OnTraceDisabled() override { ++disabled; }
  int enabled = 0;
  int disabled = 0;
  // The recorder holds a weak link and not the observer itself. As the last member this is
  // destroyed first, so links are cut before the counters go.
  WeakLinkIssuerFor<TraceModeObserver> weak_links{this};
};

// Runs what has been posted to the calling thread's loop and returns once the loop is idle. The
// thread must already have a TaskLoop.
void RunRecorderTasks() {
  LoopRun run;
  run.StopWhenIdle();
  run.Run();
}

TEST_F(TraceEnablingTest, PostedObserversRunOnTheirThreadAndNotWhenDestroyed) {
  // Gives this thread the task runner that posted observers need, so it has to exist before they
  // are registered.
  TaskLoop loop(TaskLoop::kTypeDefault);
  PostedObserver kept;
  auto gone = std::make_unique<PostedObserver>();
  recorder()->AddPostedModeObserver(kept.weak_links.GetWeakLink());
  recorder()->AddPostedModeObserver(gone->weak_links.GetWeakLink());
  EnableRecording("kiln.posted");
  EXPECT_EQ(kept.enabled, 0);  // not before its thread runs the task
  // Destroyed after its notice was posted but before the task runs, so the weak link has to be
  // checked at the time of the call, not at posting.
  gone.reset();
  RunRecorderTasks();
  EXPECT_EQ(kept.enabled, 1);
  recorder()->DisableModes();
  RunRecorderTasks();
  EXPECT_EQ(kept.disabled, 1);
  recorder()->RemovePostedModeObserver(&kept);
}

TEST_F(TraceEnablingTest, DefaultModeStopsAtItsChunkLimitAndTellsObserversOnce) {
  CountingModeObserver observer;
  recorder()->AddModeObserver(&observer);
  EnableRecording("kiln.fill");
  const TraceCategory* category = GetCategoryEnabled("kiln.fill");
  uint64_t recorded = 0;
  while (!Record(category, "e", 'I').is_null()) ++recorded;
  EXPECT_FALSE(recorder()->IsRecording());
  EXPECT_EQ(observer.disabled, 1);
  // The last chunk handed out still takes its events until recording stops with it.
  EXPECT_EQ(recorded, (kDefaultBufferChunks - 1) * 64 + 1);
  const int64_t limit_time = recorder()->buffer_limit_reached_time();
  EXPECT_NE(limit_time, 0);
  EXPECT_TRUE(Record(category, "after", 'I').is_null());
  // The time is that of the first stop; an event refused afterwards does not move it.
  EXPECT_EQ(recorder()->buffer_limit_reached_time(), limit_time);
  EXPECT_EQ(observer.disabled, 1);
  recorder()->RemoveModeObserver(&observer);
}

TEST_F(TraceEnablingTest, RingModeReusesTheOldestChunk) {
  EnableRecording("kiln.ring", RingBuffer);
  const TraceCategory* category = GetCategoryEnabled("kiln.ring");
  const RecordedEventHandle first = Record(category, "first");
  // Starts at 1 because "first" already took a slot. The 63999 events here fill the 1000 chunks
  // completely, so the next one must take over the oldest chunk.
  for (uint64_t i = 1; i < kRingBufferChunks * 64; ++i) Record(category, "e", 'I');
  const RecordedEventHandle reused = Record(category, "next");
  EXPECT_EQ(reused.chunk_index(), first.chunk_index());
  // The index alone would confuse the two users of the chunk. The sequence tells them apart, so a
  // stale handle finds nothing instead of somebody else's event.
  EXPECT_NE(reused.sequence(), first.sequence());
  // One holder serves both lookups: it takes the lock once and keeps it to the end of the scope,
  // so the found event cannot be reused while its name is read.
  TraceRecorder::MainLockHolder lock(recorder());
  EXPECT_EQ(recorder()->FindEventByHandle(first, &lock), nullptr);
  TraceEvent* found = recorder()->FindEventByHandle(reused, &lock);
  ASSERT_NE(found, nullptr);
  EXPECT_STREQ(found->name(), "next");
}

TEST_F(TraceEnablingTest, SharedChunkHandlesCompleteEvents) {
  EnableRecording("kiln.shared");
  const TraceCategory* category = GetCategoryEnabled("kiln.shared");
  const RecordedEventHandle handle = Record(category, "work");
  ASSERT_FALSE(handle.is_null());
  {
    // Confirms that this thread has no chunk of its own, so the handle leads into the shared
    // chunk. The block ends before SetTraceEventDuration, which needs the main lock for that
    // lookup.
    HeldLock held(recorder()->main_lock());
    EXPECT_EQ(recorder()->CurrentThreadChunkHolder(), nullptr);
  }
  recorder()->SetTraceEventDuration(category, "work", handle);
  recorder()->SetTraceEventDuration(category, "work", RecordedEventHandle());  // null: nothing
  std::vector<const TraceEvent*> events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  // Zero is accepted, because the clock may not advance between recording and completing the
  // event.
  EXPECT_GE(events[0]->duration(), 0);
  EXPECT_EQ(events[0]->thread_id(), CurrentTraceThreadId());
}

TEST_F(TraceEnablingTest, ProcessScopedIds) {
  EnableRecording("kiln.ids");
  const TraceCategory* category = GetCategoryEnabled("kiln.ids");
  const int32_t own = recorder()->process_id();
  // The process id is mixed into a process-scoped id when the event is recorded. Changing it
  // between events therefore imitates two processes within one buffer.
  recorder()->SetProcessIdForTesting(100);
  Record(category, "a", 'n', 5, kTraceFlagProcessScopedId | kTraceFlagHasId);
  Record(category, "b", 'n', 5, kTraceFlagProcessScopedId | kTraceFlagHasId);
  recorder()->SetProcessIdForTesting(200);
  Record(category, "c", 'n', 5, kTraceFlagProcessScopedId | kTraceFlagHasId);
  // Without the process-scoped flag the id is stored as given, so it stays 5 whatever the process
  // id.
  Record(category, "d", 'n', 5, kTraceFlagHasId);
  recorder()->SetProcessIdForTesting(own);
  std::vector<const TraceEvent*> events = TakeEvents();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]->id(), events[1]->id());
  EXPECT_NE(events[0]->id(), events[2]->id());
  EXPECT_NE(events[0]->id(), 5u);
  EXPECT_EQ(events[3]->id(), 5u);
}

TEST_F(TraceEnablingTest, ThreadNamesJoinEachNameOnce) {
  EnableRecording("kiln.names");
  const TraceCategory* category = GetCategoryEnabled("kiln.names");
  const uint32_t tid = static_cast<uint32_t>(CurrentTraceThreadId());
  // The name is picked up when an event is recorded, hence one event after each renaming. The
  // joined text goes from "first" to "first,second" and then stays, since both names are already
  // in it.
  for (const char* name : {"first", "second", "first", "second"}) {
    GetThreadNameRegistry()->SetName(tid, name);
    Record(category, "e", 'I');
  }
  EXPECT_EQ(recorder()->ThreadNameForTesting(CurrentTraceThreadId()), "first,second");
}

// Filters. ---------------------------------------------------------------------------------------

class RecordingFilter : public EventFilter {
 public:
  // Records into the very category being filtered, from within the filter. The recorder must
  // refuse this nested event, or it would call the filter again without end.
  bool Accept(const TraceEvent& event) override {
    nested_handle = Record(GetCategoryEnabled("kiln.filtered"), "inside");
    ++accepted;
    return std::string(event.name()) != "drop";
  }
  void EventEnded(const char*, const char*) override { ++ended; }
  // Static because the recorder owns the filter it gets from the factory, and the test has no
  // pointer to that object.
  static inline RecordedEventHandle nested_handle;
  static inline int accepted = 0;
  static inline int ended = 0;
};

// Gives null for a name it does not know, which the recorder has to accept as a configuration
// without a filter.
std::unique_ptr<EventFilter> MakeRecordingFilter(const FilterConfiguration& configuration) {
  if (configuration.name != "recording") return nullptr;
  return std::make_unique<RecordingFilter>();
}

FilterConfiguration Configuration(const char* name, const char* categories) {
  FilterConfiguration configuration(name);
  configuration.category_filter.InitializeFromText(categories);
  return configuration;
}

using TraceFilterTest = TraceRecorderTest;

// The first configuration has an unknown name and the second lacks its arguments, so neither makes
// a filter. Both still keep their places in the list.
TEST_F(TraceFilterTest, UnbuildableConfigurationsDoNotShiftLaterMaskBits) {
  TraceSettings settings("kiln.f1,kiln.f2,kiln.f3", FillUntilFull);
  settings.filter_configurations().push_back(Configuration("mystery", "kiln.f1"));
  settings.filter_configurations().push_back(Configuration(kNameListFilterName, "kiln.f2"));
  FilterConfiguration names = Configuration(kNameListFilterName, "kiln.f3");
  names.arguments = std::make_unique<ValueDictionary>();
  auto list = std::make_unique<ValueList>();
  list->AddString("keep");
  names.arguments->StoreForKey(kNameListArgumentKey, std::move(list));
  settings.filter_configurations().push_back(std::move(names));
  recorder()->EnableModes(settings, kRecordingMode | kFilteringMode);

  const TraceCategory* f1 = GetCategoryEnabled("kiln.f1");
  const TraceCategory* f2 = GetCategoryEnabled("kiln.f2");
  // The categories are asked for after enabling, so a new entry must get its flags and mask when
  // it is added.
  const TraceCategory* f3 = GetCategoryEnabled("kiln.f3");
  EXPECT_EQ(GetEventFilterList()->size(), 3u);
  EXPECT_EQ(f1->flags(), kCategoryRecording);
  EXPECT_EQ(f2->flags(), kCategoryRecording);
  EXPECT_EQ(f3->flags(), kCategoryRecording | kCategoryFiltering);
  // Mask bits are list positions: the third configuration has position 2, so the mask is 4. Had
  // the empty places been dropped, the bit would point at the wrong filter.
  EXPECT_EQ(f3->filter_mask(), 1u << 2);

  Record(f1, "plain");
  Record(f3, "keep");
  Record(f3, "lose");
  std::vector<const TraceEvent*> events = TakeEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_STREQ(events[0]->name(), "plain");
  EXPECT_STREQ(events[1]->name(), "keep");
  // DisableModes without an argument covers recording alone, so filtering has to be named to be
  // switched off.
  recorder()->DisableModes(kFilteringMode);
}

// A category's mask has 32 bits, one for each filter position. Of the 40 configurations, positions
// 0 to 31 get filters and the rest are left without.
TEST_F(TraceFilterTest, OnlyTheFirst32ConfigurationsMakeFilters) {
  TraceSettings settings;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "kiln.many." + std::to_string(i);
    settings.filter_configurations().push_back(Configuration(kPseudoStackFilterName, name.c_str()));
  }
  recorder()->EnableModes(settings, kFilteringMode);
  EXPECT_EQ(GetEventFilterList()->size(), 32u);
  // Position 31 uses the top bit, so the constant must be unsigned for the shift.
  EXPECT_EQ(GetCategoryEnabled("kiln.many.31")->filter_mask(), 1u << 31);
  EXPECT_EQ(GetCategoryEnabled("kiln.many.31")->flags(), kCategoryFiltering);
  EXPECT_EQ(GetCategoryEnabled("kiln.many.35")->flags(), 0);
  recorder()->DisableModes(kFilteringMode);
  EXPECT_EQ(GetCategoryEnabled("kiln.many.31")->flags(), 0);
}

TEST_F(TraceFilterTest, EventsRaisedInsideAFilterRecordNothing) {
  // Set before the modes are enabled, because filters are built at that point and "recording" is a
  // name that only this factory knows.
  recorder()->set_filter_factory(&MakeRecordingFilter);
  TraceSettings settings("kiln.filtered", FillUntilFull);
  settings.filter_configurations().push_back(Configuration("recording", "kiln.filtered"));
  recorder()->EnableModes(settings, kRecordingMode | kFilteringMode);
  // Starts as a non-null handle, so finding it null later proves that the filter ran and that its
  // nested event was refused.
  RecordingFilter::nested_handle = RecordedEventHandle::Make(1, 1, 1);
  const TraceCategory* category = GetCategoryEnabled("kiln.filtered");
  const RecordedEventHandle handle = Record(category, "kept");
  EXPECT_TRUE(RecordingFilter::nested_handle.is_null());
  recorder()->SetTraceEventDuration(category, "kept", handle);
  // Completing a stored event by its handle also reaches the filters of its category, here once.
  EXPECT_EQ(RecordingFilter::ended, 1);
  Record(category, "drop");
  std::vector<const TraceEvent*> events = TakeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_STREQ(events[0]->name(), "kept");
  EXPECT_GE(events[0]->duration(), 0);
  recorder()->DisableModes(kFilteringMode);
  recorder()->set_filter_factory(nullptr);
}

// Echo. ------------------------------------------------------------------------------------------

std::vector<std::string>* g_log_lines = nullptr;
RecordedEventHandle g_handle_in_log;

// Keeps the message without its log prefix, then tries to record an event. The call comes while
// the recorder is echoing an event, so the attempt must give null; otherwise each line would
// produce another.
bool CaptureLog(int32_t, const char*, int32_t, size_t message_start, const std::string& text) {
  g_log_lines->push_back(text.substr(message_start));
  g_handle_in_log = Record(GetCategoryEnabled("kiln.echo"), "from the log");
  return true;
}

TEST_F(TraceEnablingTest, EchoLinesNestAndAnEndWithoutBeginIsHarmless) {
  std::vector<std::string> lines;
  // Set before the handler is installed and cleared after it is removed, because CaptureLog uses
  // the pointer without checking it.
  g_log_lines = &lines;
  InstallLogHandler(&CaptureLog);
  EnableRecording("kiln.echo", EchoToLog);
  EXPECT_EQ(recorder()->options(), kOptionEchoToLog);
  g_handle_in_log = RecordedEventHandle::Make(1, 1, 1);
  {
    KILN_TRACE_SCOPE("kiln.echo", "outer");
    // Scopes end in reverse order, so the inner end line comes before the outer one.
    KILN_TRACE_SCOPE("kiln.echo", "inner");
  }
  EXPECT_TRUE(g_handle_in_log.is_null());
  Record(GetCategoryEnabled("kiln.echo"), "lonely", 'E');
  { KILN_TRACE_SCOPE("kiln.echo", "after"); }
  InstallLogHandler(nullptr);
  g_log_lines = nullptr;

  // Two begins and two ends from the nested scopes, one line for the lonely end, then a begin and
  // an end for "after".
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_NE(lines[0].find("] outer[kiln.echo]"), std::string::npos) << lines[0];
  // Nesting shows as a "| " mark before the name: the inner scope has one because the outer is
  // still open.
  EXPECT_NE(lines[1].find("] | inner[kiln.echo]"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find("] | inner[kiln.echo] ("), std::string::npos) << lines[2];
  EXPECT_NE(lines[2].find(" ms)"), std::string::npos) << lines[2];
  EXPECT_NE(lines[3].find("] outer[kiln.echo] ("), std::string::npos) << lines[3];
  EXPECT_NE(lines[4].find("lonely[kiln.echo] (no matching begin)"), std::string::npos) << lines[4];
  // No mark stands before the name, so the unmatched end did not upset the nesting depth.
  EXPECT_NE(lines[6].find("] after[kiln.echo] ("), std::string::npos) << lines[6];
}

}  // namespace
}  // namespace base
