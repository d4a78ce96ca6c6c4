/*
 * The tests drive style elements through tree edits, script edits and direct notifications, then
 * check the events, the document's load-event delays and its pending sheets. Two things advance by
 * hand: posted tasks run in RunUntilIdle, and import downloads arrive in FinishPending, so a check
 * placed before either call sees only what happened synchronously. The plain fixture supplies the
 * element factory, the task runner and a shared event log; the import fixture adds the style
 * engine's hooks, a new document and a directory of sheets. The last tests go below the element,
 * to the client lists of shared rules and to the delay counter itself.
 */
#include "engine/html/elements/html_style_element.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/tasks/task_runner_handle.h"
#include "base/tasks/test/manual_clock_task_runner.h"
#include "engine/bindings/callbacks/event_listener.h"
#include "engine/css/cssom/style_sheet.h"
#include "engine/css/parser/style_parser_context.h"
#include "engine/css/rules/parsed_style_sheet.h"
#include "engine/css/style_dom_hooks.h"
#include "engine/css/style_engine_state.h"
#include "engine/css/test/file_style_sheet_fetcher.h"
#include "engine/dom/events/event.h"
#include "engine/dom/hooks/dom_services.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/document_fragment.h"
#include "engine/dom/nodes/test/dom_test_support.h"
#include "engine/dom/shadow/element_shadow.h"
#include "engine/heap/gc_allocation.h"
#include "engine/html/elements/html_element_classes.h"
#include "engine/html/html_names.h"
#include "engine/html/load_event_delay_token.h"

namespace engine {
namespace {

// Records event types in arrival order. One listener serves both `load` and `error` of an element
// and every element writes to the same log, so the log shows how many events fired and in what
// order, but not which element fired them.
class TypeLog final : public EventListener {
 public:
  explicit TypeLog(std::vector<std::string>* log) : EventListener(kNativeListener), log_(log) {}
  void HandleEvent(ExecutionContext*, Event* event) override {
    std::string type;
    const RefString& text = event->type();
    // Narrowing each character to char loses nothing for the two types listened for, which are
    // ASCII.
    for (uint32_t i = 0; i < text.Length(); ++i) type.push_back(static_cast<char>(text[i]));
    log_->push_back(type);
  }

 private:
  // Not owned: it points at the fixture's vector, which has to outlive the last event this
  // listener handles.
  std::vector<std::string>* log_;
};

class StyleElementTest : public DomTest {
 protected:
  void SetUp() override {
    DomTest::SetUp();
    // The factory hooks go in before the first NewElement, since NewStyle depends on the class
    // they produce.
    scope_ = std::make_unique<ScopedDomServices>(DomServices{.html = GetHtmlElementFactoryHooks()});
    // From here on posted tasks queue on runner_ and wait for the test to run them.
    handle_.Install(runner_);
    root_ = NewElement("html");
    document()->AppendChild(root_, &errors_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse, so the base fixture is torn down with neither the runner nor the
    // services still installed.
    handle_.Remove();
    scope_.reset();
    DomTest::TearDown();
  }

  StyleElement* NewStyle() {
    // The cast is unchecked; it holds because the installed HTML factory makes a StyleElement for
    // this tag name.
    auto* style = static_cast<StyleElement*>(NewElement("style"));
    auto* listener = MakeGarbageCollected<TypeLog>(&log_);
    (void)style->AddListenerWithOptions(InternedString("load"), listener, false);
    (void)style->AddListenerWithOptions(InternedString("error"), listener, false);
    return style;
  }

  std::unique_ptr<ScopedDomServices> scope_;
  base::RefPtr<base::ManualClockTaskRunner> runner_ =
      base::MakeRefCounted<base::ManualClockTaskRunner>();
  base::TaskRunnerHandle handle_;
  Element* root_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(StyleElementTest, NotificationsChooseTheEventsTheirTasksFire) {
  // Statuses are reported in order before any task runs. For {0, 1} the success posts a task and
  // the failure a second one; both run after the failure, so both fire `error`. For {1, 0} the
  // success arrives while a task is scheduled and is ignored completely: it neither posts a task
  // nor turns the outcome back to `load`.
  struct Case {
    std::vector<int32_t> statuses;
    std::vector<std::string> events;
  } cases[] = {
      {{0, 0}, {"load"}},
      {{0, 1}, {"error", "error"}},
      {{1, 0}, {"error"}},
      {{1, 1}, {"error", "error"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.statuses));
    log_.clear();
    // A new element for each case, because an element remembers that it has posted a load and its
    // last outcome, which would leak into the next case.
    StyleElement* style = NewStyle();
    int32_t before = document()->load_event_delay_count();
    for (int32_t status : c.statuses) style->NotifySheetLoaded(status);
    // Every posted task holds the load back until it ran.
    EXPECT_EQ(document()->load_event_delay_count(), before + static_cast<int32_t>(c.events.size()));
    EXPECT_TRUE(log_.empty());
    runner_->RunUntilIdle();
    EXPECT_EQ(log_, c.events);
    EXPECT_EQ(document()->load_event_delay_count(), before);
  }
}

TEST_F(StyleElementTest, TheSheetFollowsTheElementsTextAndConnection) {
  StyleElement* style = NewStyle();
  style->AppendChild(NewText("p { color: red } div { color: blue }"), &errors_);
  // Text alone makes no sheet; the element has to be connected as well.
  EXPECT_EQ(style->sheet(), nullptr);
  root_->AppendChild(style, &errors_);
  ASSERT_NE(style->sheet(), nullptr);
  EXPECT_EQ(style->sheet()->RuleCount(), 2u);
  // The sheet is rebuilt from the text of both child nodes: two rules from the first and one from
  // the second make three.
  style->AppendChild(NewText(" span { color: green }"), &errors_);
  EXPECT_EQ(style->sheet()->RuleCount(), 3u);
  runner_->RunUntilIdle();
  // Three processings, one load: later successes are ignored once the first task was posted.
  EXPECT_EQ(log_, std::vector<std::string>{"load"});
  root_->RemoveChild(style, &errors_);
  EXPECT_EQ(style->sheet(), nullptr);
}

TEST_F(StyleElementTest, ElementsOfOneTextShareTheirRulesUntilOneIsEdited) {
  auto add_style = [&](const char* text) {
    StyleElement* style = NewStyle();
    style->AppendChild(NewText(text), &errors_);
    root_->AppendChild(style, &errors_);
    return style;
  };
  StyleElement* first = add_style("p { color: red } div { color: blue }");
  StyleElement* second = add_style("p { color: red } div { color: blue }");
  StyleElement* other = add_style("p { color: green }");
  ASSERT_NE(first->sheet_object(), nullptr);
  ASSERT_NE(second->sheet_object(), nullptr);
  EXPECT_NE(first->sheet_object(), second->sheet_object());
  // The sheet objects differ but the parsed rules behind them are one object, so this compares
  // pointers rather than contents.
  EXPECT_EQ(first->sheet(), second->sheet());
  EXPECT_NE(other->sheet(), first->sheet());
  EXPECT_EQ(other->sheet()->RuleCount(), 1u);
  // An edit through one sheet object changes its own copy of the rules only.
  BindingErrorState errors;
  // The rules have two users here, so the edit copies them first: the copy grows from 2 to 3 rules
  // while the first element keeps its 2.
  second->sheet_object()->InsertRule(Str("span { color: green }"), 0, &errors);
  EXPECT_FALSE(errors.HadError());
  EXPECT_EQ(second->sheet()->RuleCount(), 3u);
  EXPECT_EQ(first->sheet()->RuleCount(), 2u);
  // Rules edited in place are shared no further: the next element of their text parses its own.
  other->sheet_object()->InsertRule(Str("span { color: green }"), 0, &errors);
  EXPECT_EQ(other->sheet()->RuleCount(), 2u);
  StyleElement* again = add_style("p { color: green }");
  EXPECT_NE(again->sheet(), other->sheet());
  EXPECT_EQ(again->sheet()->RuleCount(), 1u);
  runner_->RunUntilIdle();
  // One load for each of the four elements; the edits through sheet objects added none.
  EXPECT_EQ(log_, (std::vector<std::string>{"load", "load", "load", "load"}));
}

TEST_F(StyleElementTest, ATaskDroppedUnrunGivesItsLoadEventDelayBack) {
  const int32_t before = document()->load_event_delay_count();
  {
    // The token raises the count when constructed. Moving it into the task leaves the count alone,
    // and the end of this block destroys the task and the token with it.
    auto token = std::make_unique<LoadEventDelayToken>(*document());
    EXPECT_EQ(document()->load_event_delay_count(), before + 1);
    base::BoundCallback task =
        StyleElement::BindLoadEventTask(GcRootHandle<StyleElement>(NewStyle()), std::move(token));
    EXPECT_EQ(document()->load_event_delay_count(), before + 1);
  }
  // The task went without running: no event, and the load no longer waits for it.
  EXPECT_EQ(document()->load_event_delay_count(), before);
  EXPECT_TRUE(log_.empty());
}

TEST_F(StyleElementTest, MediaAndTitleChangesOfADocumentWithoutAFrameWaitForTheNextText) {
  StyleElement* style = NewStyle();
  style->SetAttribute(AttributeName("media"), Str("print"));
  style->SetAttribute(AttributeName("title"), Str("one"));
  style->AppendChild(NewText("p { color: red }"), &errors_);
  root_->AppendChild(style, &errors_);
  ASSERT_NE(style->sheet_object(), nullptr);
  EXPECT_EQ(Utf8Text(style->sheet_object()->media_queries()->ToText()), "print");
  // The title follows at once; the media of a document that shows nothing wait.
  style->SetAttribute(AttributeName("media"), Str("screen"));
  style->SetAttribute(AttributeName("title"), Str("two"));
  EXPECT_EQ(Utf8Text(style->sheet_object()->media_queries()->ToText()), "print");
  EXPECT_EQ(Utf8Text(style->sheet_object()->title()), "two");
  // Even a blank text node is a change of children, so a new sheet object is made and reads the
  // media attribute as it is now.
  style->AppendChild(NewText(" "), &errors_);
  EXPECT_EQ(Utf8Text(style->sheet_object()->media_queries()->ToText()), "screen");
}

TEST_F(StyleElementTest, AStyleInAShadowTreeKeepsItsSheetUntitled) {
  Element* host = NewElement("div");
  root_->AppendChild(host, &errors_);
  ShadowRoot* shadow = host->AttachShadow(Str("open"), false, false, &errors_);
  ASSERT_NE(shadow, nullptr);
  StyleElement* style = NewStyle();
  style->SetAttribute(AttributeName("title"), Str("one"));
  style->AppendChild(NewText("p { color: red }"), &errors_);
  shadow->AppendChild(style, &errors_);
  ASSERT_NE(style->sheet_object(), nullptr);
  // The title is withheld when the sheet is made, and the attribute change below must not bring it
  // in afterwards.
  EXPECT_TRUE(style->sheet_object()->title().IsNull());
  style->SetAttribute(AttributeName("title"), Str("two"));
  EXPECT_TRUE(style->sheet_object()->title().IsNull());
}

// Style elements whose sheets import others, downloaded from files on disk.
class StyleElementImportTest : public StyleElementTest {
 protected:
  void SetUp() override {
    StyleElementTest::SetUp();
    // A document made with the style engine, so its pending sheets are counted.
    style_scope_ = std::make_unique<ScopedDomServices>(
        DomServices{.style = GetStyleDomHooks(), .html = GetHtmlElementFactoryHooks()});
    document_ = GcRootHandle<Document>(
        HtmlDocument::Create(DocumentInit::Create("https://a.test/", nullptr)));
    // The root made by the base fixture belongs to the document just replaced, so the new one
    // needs its own.
    root_ = NewElement("html");
    document()->AppendChild(root_, &errors_);
    std::string pattern = (std::filesystem::temp_directory_path() / "style-XXXXXX").string();
    // mkdtemp overwrites the X characters in place, so pattern holds the real directory name only
    // after this call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fetcher_.set_root(dir_);
  }
  void TearDown() override {
    // The inner scope first: it restores the services the outer one installed, which the outer
    // one then restores in turn.
    style_scope_.reset();
    StyleElementTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  void Write(const std::string& name, const std::string& text) const {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a fetch can read it.
    std::ofstream(dir_ + "/" + name) << text;
  }
  StyleElement* Connect(const char* text) {
    StyleElement* style = NewStyle();
    // The text goes in before the element is connected, so connecting processes it once with its
    // full text.
    style->AppendChild(NewText(text), &errors_);
    root_->AppendChild(style, &errors_);
    return style;
  }
  // Only meaningful in this fixture, whose document was made with the style engine's hooks
  // installed.
  int32_t Pending() const { return document()->style_engine()->pending_sheets(); }

  std::unique_ptr<ScopedDomServices> style_scope_;
  std::string dir_;
  FileStyleSheetFetcher fetcher_;
};

TEST_F(StyleElementImportTest, TheLoadEventWaitsForEveryImportDownTheChain) {
  Write("a.css", "@import 'b.css'; a { color: red }");
  Write("b.css", "b { color: blue }");
  Write("c.css", "c { color: green }");
  const int32_t delays = document()->load_event_delay_count();
  // Two direct imports and a nested one still cost a single delay and a single pending sheet: both
  // are counted per element sheet, not per download.
  StyleElement* style = Connect("@import 'a.css'; @import 'c.css'; p { color: red }");
  // The document's load event waits while the imports download.
  EXPECT_EQ(document()->load_event_delay_count(), delays + 1);
  runner_->RunUntilIdle();
  EXPECT_EQ(document()->load_event_delay_count(), delays + 1);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(style->load_event_scheduled());
  EXPECT_EQ(Pending(), 1);
  EXPECT_FALSE(style->sheet_object()->load_completed());

  // a and c arrive, then the b that a imports.
  EXPECT_EQ(fetcher_.FinishPending(), 3);
  runner_->RunUntilIdle();
  EXPECT_EQ(log_, std::vector<std::string>{"load"});
  EXPECT_EQ(Pending(), 0);
  EXPECT_TRUE(style->sheet_object()->load_completed());
  // The sheet object is a client of its rules and moves from the loading list to the completed one
  // when the load ends.
  EXPECT_EQ(style->sheet()->loading_clients().size(), 0u);
  EXPECT_EQ(style->sheet()->completed_clients().size(), 1u);
  EXPECT_EQ(document()->load_event_delay_count(), delays);
}

TEST_F(StyleElementImportTest, AFailedImportFiresError) {
  // The failure lies one level down: a.css itself arrives, and its own missing import has to reach
  // the element as an error.
  Write("a.css", "@import 'missing.css';");
  Connect("@import 'a.css';");
  fetcher_.FinishPending();
  runner_->RunUntilIdle();
  EXPECT_EQ(log_, std::vector<std::string>{"error"});
  EXPECT_EQ(Pending(), 0);
}

TEST_F(StyleElementImportTest, ASheetThatGoesBeforeItsImportsArriveFiresNothing) {
  Write("a.css", "a { color: red }");
  // Removed from the tree, and replaced by a new text: neither old sheet reports, and neither
  // holds the document's load event any longer.
  const int32_t delays = document()->load_event_delay_count();
  StyleElement* removed = Connect("@import 'a.css';");
  StyleElement* replaced = Connect("@import 'a.css';");
  EXPECT_EQ(Pending(), 2);
  EXPECT_EQ(document()->load_event_delay_count(), delays + 2);
  root_->RemoveChild(removed, &errors_);
  ParsedStyleSheet* old_sheet = replaced->sheet();
  // These two child changes may both be processed before the runner runs. A success while a task
  // is scheduled posts no other, hence the single delay expected below.
  replaced->RemoveChild(replaced->firstChild(), &errors_);
  replaced->AppendChild(NewText("p { color: red }"), &errors_);
  EXPECT_NE(replaced->sheet(), old_sheet);
  // With no loading client left, the old sheet has nobody to tell when its import arrives later.
  EXPECT_EQ(old_sheet->loading_clients().size(), 0u);
  EXPECT_EQ(Pending(), 0);
  // The new text's load task holds the load event now, until it ran.
  EXPECT_EQ(document()->load_event_delay_count(), delays + 1);
  fetcher_.FinishPending();
  runner_->RunUntilIdle();
  // Only the new text's sheet, which imports nothing, fired.
  EXPECT_EQ(log_, std::vector<std::string>{"load"});
  EXPECT_FALSE(removed->load_event_scheduled());
  EXPECT_EQ(Pending(), 0);
}

// The import is inserted at index 0 because imports have to precede a sheet's style rules. The
// fetch, the cleared completion flag and the new pending sheet are all checked before any task
// runs, so the insertion itself must cause them.
TEST_F(StyleElementImportTest, AnImportAddedAfterTheLoadMakesTheSheetPendingAgain) {
  Write("a.css", "a { color: red }");
  StyleElement* style = Connect("p { color: red }");
  runner_->RunUntilIdle();
  ASSERT_EQ(log_, std::vector<std::string>{"load"});
  ASSERT_TRUE(style->sheet_object()->load_completed());

  (void)style->sheet_object()->InsertRule(DomTest::Str("@import 'a.css';"), 0, &errors_);
  EXPECT_EQ(fetcher_.FetchCount("https://a.test/a.css"), 1);
  EXPECT_FALSE(style->sheet_object()->load_completed());
  EXPECT_EQ(Pending(), 1);
  fetcher_.FinishPending();
  runner_->RunUntilIdle();
  EXPECT_TRUE(style->sheet_object()->load_completed());
  EXPECT_EQ(Pending(), 0);
  // The element fires once: a later success is not a new load.
  EXPECT_EQ(log_, std::vector<std::string>{"load"});
}

TEST_F(StyleElementImportTest, SheetObjectsOfTwoDocumentsLeaveTheRulesWithoutASingleOwner) {
  GcRootHandle<Document> other(
      HtmlDocument::Create(DocumentInit::Create("https://b.test/", nullptr)));
  // Created by the other document, so that the sheet object it owns counts as a client from there.
  Element* other_owner =
      other.Get()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName("style")).get());
  GcRootHandle<ParsedStyleSheet> shared(
      ParsedStyleSheet::Create(nullptr, RefString(), StyleParserContext::Default()));
  auto single = [&] {
    return (shared.Get()->flags() & ParsedStyleSheet::kSingleOwnerDocument) != 0;
  };
  GcRootHandle<StyleSheet> here(StyleSheet::CreateWithOwnerNode(shared.Get(), root_));
  GcRootHandle<StyleSheet> there(StyleSheet::CreateWithOwnerNode(shared.Get(), other_owner));
  // Without a document a sheet object is no client.
  GcRootHandle<StyleSheet> detached(StyleSheet::CreateWithOwnerNode(shared.Get(), nullptr));
  EXPECT_FALSE(single());
  EXPECT_EQ(shared.Get()->loading_clients().size(), 2u);
  EXPECT_EQ(shared.Get()->ClientDocument(), document());
  here.Get()->SetLoadCompleted(true);
  // Loading clients are asked before completed ones: once `here` has completed, the answer comes
  // from `there`, which is still loading.
  EXPECT_EQ(shared.Get()->ClientDocument(), other.Get());
  EXPECT_EQ(shared.Get()->completed_clients().size(), 1u);
  here.Get()->ClearOwnerNode();
  // One client remains, yet the flag stays cleared; it is set again only when the last client has
  // gone.
  EXPECT_FALSE(single());
  there.Get()->ClearOwnerNode();
  EXPECT_TRUE(single());
  EXPECT_EQ(shared.Get()->ClientDocument(), nullptr);
}

using LoadEventDelayDeathTest = DomTest;

// The balanced pair first shows that returning to zero is allowed. The fatal call runs in a child
// process, so this process's count stays at zero.
TEST_F(LoadEventDelayDeathTest, LoweringTheDelayCountBelowZeroTraps) {
  document()->IncrementLoadEventDelayCount();
  document()->DecrementLoadEventDelayCount();
  EXPECT_DEATH(document()->DecrementLoadEventDelayCount(), "load-event delay count");
}

}  // namespace
}  // namespace engine
