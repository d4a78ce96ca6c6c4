#include "engine/dom/rendering/selector_watch.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/callback/bind.h"
#include "base/callback/code_location.h"
#include "base/tasks/task_loop.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/heap/gc_collection.h"
#include "runtime_base/heap/gc_thread_data.h"

namespace engine {
namespace {

class SelectorWatchTest : public testing::Test {
 protected:
  SelectorWatchTest()
      : heap_((runtime_base::SetUpEngineHeap(), 0)),
        loop_(base::TaskLoop::kTypeDefault),
        frames_(&log_),
        style_(&log_),
        services_({.style = &style_, .frame = &frames_, .html = &html_}) {}

  void TearDown() override {
    frames_.Clear();
    CollectGarbageNow();
  }

  void RunUntilIdle() {
    base::LoopRun run;
    run.StopWhenIdle();
    run.Run();
  }

  static std::vector<RefString> Texts(std::initializer_list<const char*> texts) {
    std::vector<RefString> out;
    for (const char* text : texts) {
      RefString made;
      MakeRefString(&made, text);
      out.push_back(made);
    }
    return out;
  }
  static int32_t Count(SelectorWatch* watch, const char* text) {
    return watch->MatchCount(Texts({text})[0]);
  }

  int heap_;
  base::TaskLoop loop_;
  DomLog log_;
  TestFrameHooks frames_;
  FakeStyleEngine style_;
  RecordingHtmlHooks html_;
  ScopedDomServices services_;
};

TEST_F(SelectorWatchTest, OnlyTheFirstAndLastMatchOfASelectorAreReported) {
  Document* document = frames_.NewFrame("a")->document;
  SelectorWatch* watch = SelectorWatch::From(document);
  EXPECT_EQ(SelectorWatch::From(document), watch);

  // Two elements start matching .x: only the first counts as an addition.
  watch->UpdateSelectorMatches({}, Texts({".x"}));
  watch->UpdateSelectorMatches({}, Texts({".x"}));
  EXPECT_EQ(Count(watch, ".x"), 2);
  EXPECT_EQ(watch->added().size(), 1u);
  RunUntilIdle();
  EXPECT_EQ(log_, DomLog({"a: selectors +.x"}));
  EXPECT_EQ(watch->added().size(), 0u);

  // One of them stops matching: the selector still matches, nothing is reported.
  log_.clear();
  watch->UpdateSelectorMatches(Texts({".x"}), {});
  EXPECT_EQ(Count(watch, ".x"), 1);
  EXPECT_FALSE(watch->report_timer().IsActive());
  RunUntilIdle();
  EXPECT_TRUE(log_.empty());

  // The last match goes: the next report names it as removed.
  watch->UpdateSelectorMatches(Texts({".x"}), {});
  EXPECT_EQ(Count(watch, ".x"), 0);
  RunUntilIdle();
  EXPECT_EQ(log_, DomLog({"a: selectors -.x"}));
}

TEST_F(SelectorWatchTest, ASelectorAddedAndRemovedBeforeTheTimerIsNotReported) {
  Document* document = frames_.NewFrame("a")->document;
  SelectorWatch* watch = SelectorWatch::From(document);
  watch->UpdateSelectorMatches({}, Texts({"#gone"}));
  EXPECT_TRUE(watch->report_timer().IsActive());
  watch->UpdateSelectorMatches(Texts({"#gone"}), {});
  EXPECT_EQ(watch->added().size(), 0u);
  EXPECT_EQ(watch->removed().size(), 0u);
  EXPECT_FALSE(watch->report_timer().IsActive());
  RunUntilIdle();
  EXPECT_TRUE(log_.empty());

  // With another change pending, the cancelled selector still stays out of the report.
  watch->UpdateSelectorMatches({}, Texts({"#gone", "p"}));
  watch->UpdateSelectorMatches(Texts({"#gone"}), {});
  RunUntilIdle();
  EXPECT_EQ(log_, DomLog({"a: selectors +p"}));
}

// The report waits for one full timer turn without changes: a change while it waits restarts the
// wait, and the report then carries both changes.
TEST_F(SelectorWatchTest, AChangeDuringTheWaitDelaysTheReport) {
  Document* document = frames_.NewFrame("a")->document;
  SelectorWatch* watch = SelectorWatch::From(document);
  std::vector<std::string> seen_before_report;
  watch->UpdateSelectorMatches({}, Texts({"a"}));
  // Runs after the timer's first turn: changes again, then looks once the next turn has run.
  loop_.task_runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&] {
                                  watch->UpdateSelectorMatches({}, Texts({"b"}));
                                  loop_.task_runner()->PostTask(KILN_FROM_HERE, base::BindOnce([&] {
                                                                  seen_before_report = log_;
                                                                }));
                                }));
  RunUntilIdle();
  EXPECT_TRUE(seen_before_report.empty());
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_TRUE(log_[0] == "a: selectors +a +b" || log_[0] == "a: selectors +b +a") << log_[0];
}

TEST_F(SelectorWatchTest, UncountedRemovalsAndFramelessDocumentsReportNothing) {
  Document* document = frames_.NewFrame("a")->document;
  SelectorWatch* watch = SelectorWatch::From(document);
  watch->UpdateSelectorMatches(Texts({"never"}), {});
  EXPECT_FALSE(watch->report_timer().IsActive());
  EXPECT_EQ(watch->removed().size(), 0u);

  // A document without a frame forgets its changes at the timer without telling anyone.
  GcRootHandle<Document> frameless(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  SelectorWatch* lone = SelectorWatch::From(frameless.Get());
  lone->UpdateSelectorMatches({}, Texts({"div"}));
  RunUntilIdle();
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(lone->added().size(), 0u);
  EXPECT_EQ(Count(lone, "div"), 1);
}

// Elements tell the watch the difference between the lists of their old and new styles; equal
// or empty lists make no watch at all.
TEST_F(SelectorWatchTest, ElementsReportTheDifferenceOfTheirStylesLists) {
  Document* document = frames_.NewFrame("a")->document;
  BindingErrorState errors;
  GcRootHandle<Element> element(document->CreateElement(Texts({"div"})[0], &errors));
  int tokens[3];
  auto* plain = reinterpret_cast<ComputedStyle*>(&tokens[0]);
  auto* with_x = reinterpret_cast<ComputedStyle*>(&tokens[1]);
  auto* also_x = reinterpret_cast<ComputedStyle*>(&tokens[2]);
  style_.watched_selectors[with_x] = Texts({".x"});
  style_.watched_selectors[also_x] = Texts({".x"});

  element->ReconcileWatchedSelectors(nullptr, plain);
  element->ReconcileWatchedSelectors(with_x, also_x);
  EXPECT_EQ(SelectorWatch::FromIfExists(document), nullptr);

  element->ReconcileWatchedSelectors(plain, with_x);
  SelectorWatch* watch = SelectorWatch::FromIfExists(document);
  ASSERT_NE(watch, nullptr);
  EXPECT_EQ(Count(watch, ".x"), 1);
  element->ReconcileWatchedSelectors(with_x, nullptr);
  EXPECT_EQ(Count(watch, ".x"), 0);
  RunUntilIdle();
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace engine
