// The spell-check request queue, the idle scheduler and its two kinds of idle work in laid-out
// pages, with a checker that keeps every request until the test answers it: how requests are
// numbered, replaced and dropped (and their live ranges with them), how long roots are split,
// when the scheduler registers idle callbacks and timers, and what the document scan and the
// recent-edit scan send.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "base/time/time_values.h"
#include "engine/dom/collections/range.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/dom/nodes/node.h"
#include "engine/dom/scheduling/idle_callback_controller.h"
#include "engine/editing/editing_layer.h"
#include "engine/editing/editor/frame_editor.h"
#include "engine/editing/edits/applied_edit_editor.h"
#include "engine/editing/edits/typing_edit.h"
#include "engine/editing/markers/document_markers.h"
#include "engine/editing/selection/selection_owner.h"
#include "engine/editing/spellcheck/idle_document_spell_scan.h"
#include "engine/editing/spellcheck/idle_spell_check_scheduler.h"
#include "engine/editing/spellcheck/spell_check_request_queue.h"
#include "engine/editing/spellcheck/spell_checker.h"
#include "engine/editing/spellcheck/spelling_clients.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"
#include "engine/html/html_frame_hooks.h"
#include "engine/html/window_object.h"
#include "engine/testing/laid_out_page_fixture.h"
#include "runtime_base/threads/idle_tasks.h"

namespace engine {
namespace {

// The page's spelling service: on.
class OnClient final : public SpellCheckClient {
 public:
  bool IsEnabled() override { return enabled; }
  void ToggleEnabled() override { enabled = !enabled; }
  void UpdateSpellingPanel(const RefString&) override {}
  void ShowSpellingPanel(bool) override {}
  bool SpellingPanelIsShowing() override { return false; }
  bool enabled = true;
};

// Keeps every paragraph it is asked to check, with its completion, until the test answers.
class HoldingChecker final : public TextChecker {
 public:
  struct Asked {
    std::string text;
    std::unique_ptr<TextCheckingCompletion> completion;
  };
  void CheckSpelling(const RefString&, int32_t*, int32_t* length) override { *length = 0; }
  void RequestCheckingOfString(const RefString& text,
                               std::unique_ptr<TextCheckingCompletion> completion) override {
    asked.push_back({RefStringToUtf8(text), std::move(completion)});
  }
  std::vector<Asked> asked;
};

class SpellCheckSchedulingTest : public LaidOutPageTest {
 public:
  void SetUp() override {
    InstallEditingLayer();
    LaidOutPageTest::SetUp();
    frame_ = NewFrame("https", "a.example");
  }
  void TearDown() override {
    IdleTimeSpellCheckingFlag::SetEnabled(false);
    InstallTextChecker(frame_, nullptr);
    if (frame_->page() != nullptr) InstallSpellCheckClient(frame_->page(), nullptr);
    LaidOutPageTest::TearDown();
    UninstallEditingLayer();
  }
  // Shows `markup` with the client and checker installed.
  void Show(const std::string& markup) {
    // A request still out for a page shown before is let go.
    if (Checker() != nullptr && Queue() != nullptr) Queue()->CancelInFlight();
    checker_.asked.clear();
    ShowTextPage(markup);
    InstallSpellCheckClient(frame_->page(), &client_);
    InstallTextChecker(frame_, &checker_);
  }
  Document* Doc() { return frame_->document(); }
  SpellChecker* Checker() { return SpellChecker::Of(*frame_); }
  SpellCheckRequestQueue* Queue() {
    return static_cast<SpellCheckRequestQueue*>(Checker()->request_target());
  }
  IdleSpellCheckScheduler* Scheduler() { return Checker()->idle_scheduler(); }
  IdleCallbackController& IdleCallbacks() { return WindowOfDocument(*Doc())->idle_callbacks(); }
  PositionRange Contents(const char* id) { return PositionRange::OfNodeContents(ById(id)); }
  Node* TextOf(const char* id) { return ById(id)->firstChild(); }
  void CaretAt(Node* node, int32_t offset) {
    SelectionEndpoints endpoints;
    endpoints.base = endpoints.extent = Position::Make(node, offset);
    SelectionOwner::Of(*frame_)->SetSelection(endpoints, SelectionOptions::Programmatic, 0, 0);
  }
  bool IsLive(Range* range) { return Doc()->live_ranges().Contains(range); }
  // Deadlines far ahead and long past.
  static IdleDeadline* Plenty() {
    return MakeGarbageCollected<IdleDeadline>(runtime_base::IdleClockNowSeconds() + 1000, 0);
  }
  static IdleDeadline* None() { return MakeGarbageCollected<IdleDeadline>(0, 0); }
  std::vector<std::string> AskedTexts() {
    std::vector<std::string> texts;
    for (auto& asked : checker_.asked) texts.push_back(asked.text);
    return texts;
  }
  DocumentMarkers& Markers() { return *DocumentMarkers::Of(*Doc()); }
  size_t SpellingMarkerCount(Node* node) {
    return Markers().MarkersFor(node, MarkerTypes::kSpelling).size();
  }

  OnClient client_;
  HoldingChecker checker_;
};

// --- The request queue ---

TEST_F(SpellCheckSchedulingTest, IdsWrapThroughTheNegativeValuesAndSkipMinusOne) {
  struct Case {
    int32_t last;
    int32_t next;
  } cases[] = {
      {0, 1},
      {41, 42},
      {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()},
      {-3, -2},
      {-2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.last);
    EXPECT_EQ(NextCheckingRequestId(c.last), c.next);
  }
  // The queue numbers its requests the same way.
  Show("<div id=e contenteditable>alpha</div>");
  Queue()->set_last_assigned_id_for_testing(std::numeric_limits<int32_t>::max());
  Queue()->RequestChecking(Contents("e"), 0);
  ASSERT_NE(Queue()->in_flight(), nullptr);
  EXPECT_EQ(Queue()->in_flight()->request_id(), std::numeric_limits<int32_t>::min());
}

TEST_F(SpellCheckSchedulingTest, RangesWithoutEditableTextMakeNoRequestAndUseNoId) {
  Show("<div id=e contenteditable></div><div id=p>plain</div>");
  Queue()->RequestChecking(Contents("e"), 0);
  Queue()->RequestChecking(Contents("p"), 0);
  EXPECT_EQ(Queue()->last_assigned_id(), 0);
  EXPECT_EQ(Queue()->in_flight(), nullptr);
  EXPECT_TRUE(checker_.asked.empty());
}

// While one request is out, a second request of the same root replaces the first waiting one,
// and the replaced request's range stops being kept live.
TEST_F(SpellCheckSchedulingTest, ANewerRequestOfARootReplacesTheWaitingOne) {
  Show("<div id=a contenteditable>one</div><div id=b contenteditable>two</div>");
  Queue()->RequestChecking(Contents("a"), 0);  // in flight
  Queue()->RequestChecking(Contents("b"), 0);
  Queue()->RequestChecking(Contents("a"), 0);
  ASSERT_EQ(Queue()->pending_count(), 2u);
  GcRootHandle<CheckingRequest> replaced(Queue()->pending_at(1));
  Range* replaced_range = replaced.Get()->checking_range();
  EXPECT_TRUE(IsLive(replaced_range));
  Queue()->RequestChecking(Contents("a"), 0);
  ASSERT_EQ(Queue()->pending_count(), 2u);
  EXPECT_EQ(Queue()->pending_at(0)->root(), ById("b"));
  EXPECT_EQ(Queue()->pending_at(1)->root(), ById("a"));
  EXPECT_EQ(Queue()->pending_at(1)->request_id(), 4);
  EXPECT_EQ(replaced.Get()->requester(), nullptr);
  EXPECT_FALSE(IsLive(replaced_range)) << "a replaced request keeps no live range";
}

TEST_F(SpellCheckSchedulingTest, ConsecutiveChunksOfARootStayInOrder) {
  Show("<div id=a contenteditable>one two three</div>");
  Queue()->RequestChecking(Contents("a"), 0);  // in flight
  for (int32_t sequence = 0; sequence < 3; ++sequence) {
    Queue()->RequestChecking(Contents("a"), sequence);
  }
  ASSERT_EQ(Queue()->pending_count(), 3u);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(Queue()->pending_at(i)->sequence(), int32_t(i));
}

// An answer for another id than the one in flight drops every waiting request and their live
// ranges; the one in flight stays.
TEST_F(SpellCheckSchedulingTest, AStaleAnswerDropsThePendingRequests) {
  Show("<div id=a contenteditable>one</div><div id=b contenteditable>two</div>");
  Queue()->RequestChecking(Contents("a"), 0);
  Queue()->RequestChecking(Contents("b"), 0);
  GcRootHandle<CheckingRequest> waiting(Queue()->pending_at(0));
  Range* waiting_range = waiting.Get()->checking_range();
  Queue()->DidCheck(Queue()->in_flight()->request_id() + 7, {});
  EXPECT_EQ(Queue()->pending_count(), 0u);
  ASSERT_NE(Queue()->in_flight(), nullptr);
  EXPECT_EQ(Queue()->in_flight()->root(), ById("a"));
  EXPECT_FALSE(IsLive(waiting_range)) << "a dropped request keeps no live range";
  EXPECT_EQ(waiting.Get()->requester(), nullptr);
}

// The answer clears the range's old findings, marks the new ones, and the next request goes out
// from a posted task, not inside the answer.
TEST_F(SpellCheckSchedulingTest, AnAnswerMarksFindingsAndHandsOutTheNextLater) {
  Show("<div id=a contenteditable>helo wrld</div><div id=b contenteditable>two</div>");
  Node* text = TextOf("a");
  Markers().AddMarkerWithDescription(Position::Make(text, 0), Position::Make(text, 4),
                                     MarkerType::Spelling, RefString());
  Queue()->RequestChecking(Contents("a"), 0);
  Queue()->RequestChecking(Contents("b"), 0);
  ASSERT_EQ(checker_.asked.size(), 1u);
  EXPECT_EQ(checker_.asked[0].text, "helo wrld");
  CheckingFinding finding;
  finding.location = 5;
  finding.length = 4;
  Range* checked = Queue()->in_flight()->checking_range();
  checker_.asked[0].completion->DidSucceed({finding});
  std::vector<TextMarker*> markers = Markers().MarkersFor(text, MarkerTypes::kSpelling);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0]->start(), 5u);
  EXPECT_EQ(markers[0]->end(), 9u);
  EXPECT_FALSE(IsLive(checked));
  EXPECT_EQ(Queue()->in_flight(), nullptr);
  EXPECT_EQ(checker_.asked.size(), 1u) << "not handed out inside the answer";
  EXPECT_TRUE(Queue()->hand_out_scheduled());
  runner_->RunUntilIdle();
  ASSERT_EQ(checker_.asked.size(), 2u);
  EXPECT_EQ(checker_.asked[1].text, "two");
  // A second answer to a request that already reported changes nothing.
  checker_.asked[0].completion->DidCancel();
  EXPECT_NE(Queue()->in_flight(), nullptr);
}

// --- The document scan ---

// A root of exactly 16,384 characters goes in one request; one more character makes two chunks
// numbered 0 and 1.
TEST_F(SpellCheckSchedulingTest, TheDocumentScanSplitsRootsLongerThanOneChunk) {
  struct Case {
    int32_t length;
    std::vector<int32_t> sequences;
  } cases[] = {
      {16384, {0}},
      {16385, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    checker_.asked.clear();
    Show("<div id=e contenteditable>" + std::string(size_t(c.length), 'a') + "</div>");
    GcRootHandle<IdleDocumentSpellScan> scan(IdleDocumentSpellScan::Allocate(frame_));
    scan.Get()->Invoke(Queue(), Plenty());
    EXPECT_TRUE(scan.Get()->IsComplete());
    std::vector<int32_t> sequences;
    size_t characters = 0;
    if (CheckingRequest* out = Queue()->in_flight()) {
      sequences.push_back(out->sequence());
      characters += out->text().Length();
    }
    for (uint32_t i = 0; i < Queue()->pending_count(); ++i) {
      sequences.push_back(Queue()->pending_at(i)->sequence());
      characters += Queue()->pending_at(i)->text().Length();
    }
    EXPECT_EQ(sequences, c.sequences);
    EXPECT_EQ(characters, size_t(c.length)) << "the chunks cover the root once";
  }
}

TEST_F(SpellCheckSchedulingTest, TheDocumentScanSkipsWhatIsNotEditableOrNotChecked) {
  Show(
      "<div>plain</div><div id=a contenteditable>one</div>"
      "<div contenteditable spellcheck=false>off</div>"
      "<div id=b contenteditable>two<b>bold</b></div>");
  GcRootHandle<IdleDocumentSpellScan> scan(IdleDocumentSpellScan::Allocate(frame_));
  scan.Get()->Invoke(Queue(), Plenty());
  runner_->RunUntilIdle();
  ASSERT_NE(Queue()->in_flight(), nullptr);
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{"one"});
  ASSERT_EQ(Queue()->pending_count(), 1u);
  EXPECT_EQ(Queue()->pending_at(0)->root(), ById("b"));
  EXPECT_EQ(RefStringToUtf8(Queue()->pending_at(0)->text()), "twobold");
}

// A pass without time does nothing and asks to run again; a tree change between passes starts
// the walk again at the body.
TEST_F(SpellCheckSchedulingTest, ADomChangeRestartsTheScanAtTheBody) {
  Show("<div id=a contenteditable>one</div><div id=b contenteditable>two</div>");
  GcRootHandle<IdleDocumentSpellScan> scan(IdleDocumentSpellScan::Allocate(frame_));
  scan.Get()->Invoke(Queue(), None());
  EXPECT_TRUE(scan.Get()->run_again());
  EXPECT_EQ(scan.Get()->walk_node(), Doc()->Body());
  scan.Get()->Invoke(Queue(), Plenty());
  EXPECT_TRUE(scan.Get()->IsComplete());
  EXPECT_FALSE(scan.Get()->run_again());
  // A finished walk stays finished while the tree stays as it is.
  scan.Get()->Invoke(Queue(), None());
  EXPECT_TRUE(scan.Get()->IsComplete());
  Run("document.body.appendChild(document.createElement('p'))");
  scan.Get()->Invoke(Queue(), None());
  EXPECT_EQ(scan.Get()->walk_node(), Doc()->Body());
  EXPECT_EQ(scan.Get()->current_root(), nullptr);
}

// --- The recent-edit scan ---

// Up to 1,024 characters the whole root is checked; a longer root gives 512 characters either
// side of the position.
TEST_F(SpellCheckSchedulingTest, RecentEditsCheckTheRootWholeOrAWindowAroundThePosition) {
  struct Case {
    std::string text;
    int32_t offset;
    std::string expected;
  } cases[] = {
      {std::string(1024, 'a'), 10, std::string(1024, 'a')},
      {"b" + std::string(1024, 'a'), 513, std::string(1024, 'a')},
      {std::string(1024, 'a') + "b", 512, std::string(1024, 'a')},
      {std::string(600, 'a') + std::string(600, 'c'), 600,
       std::string(512, 'a') + std::string(512, 'c')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    checker_.asked.clear();
    Show("<div id=e contenteditable>" + c.text + "</div>");
    GcRootHandle<CheckedRootList> roots(CheckedRootList::Create(Queue()));
    RecentEditSpellScan(*roots.Get(), Position::Make(TextOf("e"), c.offset));
    ASSERT_EQ(checker_.asked.size(), 1u);
    EXPECT_EQ(checker_.asked[0].text, c.expected);
  }
}

TEST_F(SpellCheckSchedulingTest, RecentEditsHandleEachRootOncePerPass) {
  Show(
      "<div id=e contenteditable>one two</div><div id=h contenteditable "
      "style='width:0'>x</div>");
  GcRootHandle<CheckedRootList> roots(CheckedRootList::Create(Queue()));
  RecentEditSpellScan(*roots.Get(), Position::Make(TextOf("e"), 1));
  RecentEditSpellScan(*roots.Get(), Position::Make(TextOf("e"), 5));
  RecentEditSpellScan(*roots.Get(), Position::Make(TextOf("h"), 0));
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{"one two"});
  EXPECT_EQ(Queue()->pending_count(), 0u) << "a root without width is not checked";
}

// While the typing command that made the caret's word is still open, the word loses its markers
// and nothing is sent; once the typing stops the root is checked.
TEST_F(SpellCheckSchedulingTest, AnOpenTypingCommandRemovesMarkersAndRequestsNothing) {
  Show("<div id=e contenteditable>ok</div>");
  CaretAt(TextOf("e"), 2);
  TypingEdit::InsertText(Doc(), Str("helo"), 0, 0, false);
  Node* text = TextOf("e");
  ASSERT_EQ(RefStringToUtf8(text->TextContent()), "okhelo");
  Markers().AddMarkerWithDescription(Position::Make(text, 0), Position::Make(text, 6),
                                     MarkerType::Spelling, RefString());
  ASSERT_EQ(SpellingMarkerCount(text), 1u);
  PositionRange word = TypingWordRange(ById("e"));
  EXPECT_EQ(word.start.OffsetInContainer(), 0);
  EXPECT_EQ(word.end.OffsetInContainer(), 6);
  GcRootHandle<CheckedRootList> roots(CheckedRootList::Create(Queue()));
  RecentEditSpellScan(*roots.Get(), Position::Make(text, 6));
  EXPECT_EQ(SpellingMarkerCount(text), 0u);
  EXPECT_TRUE(checker_.asked.empty());

  TypingEdit::CloseOpenTyping(AppliedEditEditorOf(*frame_));
  EXPECT_TRUE(TypingWordRange(ById("e")).start.IsNull());
  GcRootHandle<CheckedRootList> next(CheckedRootList::Create(Queue()));
  RecentEditSpellScan(*next.Get(), Position::Make(text, 6));
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{"okhelo"});
}

// --- The scheduler ---

TEST_F(SpellCheckSchedulingTest, HotModeKeepsOneIdleRegistration) {
  Show("<div id=e contenteditable>one</div>");
  uint32_t before = IdleCallbacks().registered_count();
  for (int i = 0; i < 3; ++i) Scheduler()->SetNeedsInvocation();
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kHotModeRequested);
  EXPECT_EQ(IdleCallbacks().registered_count(), before + 1);
  EXPECT_TRUE(IdleCallbacks().IsRegistered(uint32_t(Scheduler()->idle_callback_id())));
  // Cold mode is not asked for while hot mode waits; hot mode replaces a cold request.
  Scheduler()->SetNeedsColdModeInvocation();
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kHotModeRequested);
  EXPECT_FALSE(Scheduler()->cold_mode_timer_active());
}

// Cold mode asked for while hot mode waits, the cold timer runs or a cold idle callback waits
// changes nothing: no second timer, no second registration.
TEST_F(SpellCheckSchedulingTest, AskingForColdModeWhileSomethingWaitsDoesNothing) {
  using S = IdleSpellCheckScheduler;
  struct Case {
    const char* name;
    void (*reach)(S*);
    S::State state;
  } cases[] = {
      {"hot requested", [](S* s) { s->SetNeedsInvocation(); }, S::kHotModeRequested},
      {"cold timer", [](S* s) { s->SetNeedsColdModeInvocation(); }, S::kColdModeTimerStarted},
      {"cold requested",
       [](S* s) {
         s->SetNeedsColdModeInvocation();
         s->ColdModeTimerFired();
       },
       S::kColdModeRequested},
  };
  Show("<div id=e contenteditable>one</div>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scheduler()->Deactivate();
    c.reach(Scheduler());
    ASSERT_EQ(Scheduler()->state(), c.state);
    int32_t id = Scheduler()->idle_callback_id();
    uint32_t registered = IdleCallbacks().registered_count();
    base::Duration next = runner_->NextDelay();
    Scheduler()->SetNeedsColdModeInvocation();
    EXPECT_EQ(Scheduler()->state(), c.state);
    EXPECT_EQ(Scheduler()->idle_callback_id(), id);
    EXPECT_EQ(IdleCallbacks().registered_count(), registered);
    EXPECT_EQ(runner_->NextDelay(), next);
  }
  Scheduler()->Deactivate();
}

TEST_F(SpellCheckSchedulingTest, AHotPassChecksTheSelectionsRootThenWaitsForColdMode) {
  Show("<div id=e contenteditable>one two</div>");
  CaretAt(TextOf("e"), 2);
  Scheduler()->SetNeedsInvocation();
  Scheduler()->Invoke(Plenty());
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{"one two"});
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kColdModeTimerStarted);
  EXPECT_EQ(Scheduler()->idle_callback_id(), IdleSpellCheckScheduler::kNoIdleCallback);
  runner_->AdvanceBy(base::Duration::FromMilliseconds(999));
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kColdModeTimerStarted);
  // The hot pass's cold wait is the long one.
  EXPECT_EQ(runner_->NextDelay(), base::Duration::FromMilliseconds(1));
}

// A cold pass the deadline cut short comes back after 200 ms, not 1000 ms.
TEST_F(SpellCheckSchedulingTest, AnInterruptedColdPassResumesAfter200Ms) {
  Show("<div id=e contenteditable>one</div>");
  Scheduler()->Deactivate();
  Scheduler()->SetNeedsColdModeInvocation();
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kColdModeTimerStarted);
  Scheduler()->ColdModeTimerFired();
  ASSERT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kColdModeRequested);
  EXPECT_NE(Scheduler()->idle_callback_id(), IdleSpellCheckScheduler::kNoIdleCallback);
  Scheduler()->Invoke(None());
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kColdModeTimerStarted);
  EXPECT_FALSE(Scheduler()->cold_mode_checker()->run_again()) << "the flag is cleared";
  runner_->AdvanceBy(base::Duration::FromMilliseconds(199));
  EXPECT_TRUE(Scheduler()->cold_mode_timer_active());
  runner_->AdvanceBy(base::Duration::FromMilliseconds(1));
  EXPECT_NE(Scheduler()->state(), IdleSpellCheckScheduler::kColdModeTimerStarted);
  checker_.asked.clear();
  Scheduler()->Deactivate();
  // A pass with time finishes the walk: the scheduler rests.
  Scheduler()->ColdModeTimerFired();
  Scheduler()->Invoke(Plenty());
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kInactive);
  EXPECT_EQ(AskedTexts(), std::vector<std::string>{"one"});
}

TEST_F(SpellCheckSchedulingTest, DisabledSpellCheckingDeactivatesAtTheNextEvent) {
  Show("<div id=e contenteditable>one</div>");
  Scheduler()->SetNeedsInvocation();
  uint32_t id = uint32_t(Scheduler()->idle_callback_id());
  client_.enabled = false;
  Scheduler()->SetNeedsColdModeInvocation();
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kInactive);
  EXPECT_FALSE(IdleCallbacks().IsRegistered(id));
  client_.enabled = true;
  Scheduler()->SetNeedsColdModeInvocation();
  ASSERT_TRUE(Scheduler()->cold_mode_timer_active());
  client_.enabled = false;
  runner_->AdvanceBy(base::Duration::FromMilliseconds(1000));
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kInactive);
  EXPECT_EQ(Scheduler()->idle_callback_id(), IdleSpellCheckScheduler::kNoIdleCallback);
}

// A registration made in the window of a page shown before is never cancelled in the window of
// the page shown now, where its id may name a script's callback.
TEST_F(SpellCheckSchedulingTest, AnOldPagesRegistrationIsNotCancelledInTheNewWindow) {
  Show("<div id=e contenteditable>one</div>");
  Scheduler()->SetNeedsInvocation();
  int32_t old_id = Scheduler()->idle_callback_id();
  Show("<div id=e contenteditable>two</div>");
  uint32_t script_id = uint32_t(std::stoul(Run("requestIdleCallback(() => {})")));
  ASSERT_EQ(script_id, uint32_t(old_id)) << "the two windows hand out the same first id";
  Scheduler()->Deactivate();
  EXPECT_TRUE(IdleCallbacks().IsRegistered(script_id));
}

// A hot pass looks at each undo entry once; a pass without time left stops the undo walk.
TEST_F(SpellCheckSchedulingTest, HotPassesLookAtEachUndoEntryOnce) {
  IdleTimeSpellCheckingFlag::SetEnabled(true);
  Show("<div id=a contenteditable>one</div><div id=b contenteditable>two</div>");
  CaretAt(TextOf("a"), 3);
  TypingEdit::InsertText(Doc(), Str("x"), 0, 0, false);
  TypingEdit::CloseOpenTyping(AppliedEditEditorOf(*frame_));
  CaretAt(TextOf("b"), 3);
  TypingEdit::InsertText(Doc(), Str("y"), 0, 0, false);
  TypingEdit::CloseOpenTyping(AppliedEditEditorOf(*frame_));
  CaretAt(TextOf("b"), 0);
  EXPECT_EQ(Scheduler()->state(), IdleSpellCheckScheduler::kHotModeRequested)
      << "an applied edit asks for hot mode";
  Scheduler()->Invoke(Plenty());
  std::vector<std::string> asked = AskedTexts();
  runner_->RunUntilIdle();
  // The selection's root (b) first, then the older edit's root (a); b is not sent twice.
  ASSERT_EQ(Queue()->pending_count() + checker_.asked.size(), 2u);
  uint64_t seen = Scheduler()->last_hot_mode_undo_sequence();
  EXPECT_GT(seen, 0u);
  checker_.asked.clear();
  CaretAt(TextOf("b"), 1);
  Scheduler()->SetNeedsInvocation();
  Scheduler()->Invoke(None());
  EXPECT_EQ(Scheduler()->last_hot_mode_undo_sequence(), seen) << "no new entries to look at";
}

}  // namespace
}  // namespace engine
