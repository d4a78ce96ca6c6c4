#include "engine/html/history.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/dom/nodes/document.h"
#include "engine/frame/cross_origin_access.h"
#include "engine/frame/in_process_frame.h"
#include "engine/html/window_object.h"
#include "engine/testing/rendered_frame_fixture.h"
#include "runtime_base/url/parsed_url.h"
#include "runtime_base/url/security_origin.h"

namespace engine {
namespace {

class HistoryFrameTest : public RenderedFrameTest {
 protected:
  void SetUp() override {
    RenderedFrameTest::SetUp();
    // The location object asks the frames' access check.
    InstallCrossOriginAccessHooks(isolate());
    ShowPage("<!doctype html><body>");
  }
  void TearDown() override {
    // Undoes SetUp in reverse order, so isolate() is asked for before the base fixture is torn
    // down.
    UninstallCrossOriginAccessHooks(isolate());
    RenderedFrameTest::TearDown();
  }
  // Runs `script`, then the tasks it posted; the result of `then` afterwards.
  std::string RunThen(const std::string& script, const std::string& then) {
    (void)Run(script);
    // Without this drain, `then` would still see the entry that was current before a back() or
    // go() in `script`.
    runner_->RunUntilIdle();
    return Run(then);
  }
};

TEST_F(HistoryFrameTest, PushStateAddsAnEntryAndReplaceStateKeepsTheLength) {
  // The page shown by SetUp is itself an entry, so counting starts at 1 and the first push makes
  // 2.
  EXPECT_EQ(Run("history.length"), "1");
  EXPECT_EQ(Run("history.pushState({a: 1}, '', '#x');"
                "[history.length, history.state.a, location.hash, history.state === history.state]"
                ".join()"),
            "2,1,#x,true");
  // The current entry is overwritten in place: its state and URL change, while the length stays at
  // the 2 reached by the push.
  EXPECT_EQ(Run("history.replaceState({a: 2}, '', '#y');"
                "[history.length, history.state.a, location.href].join()"),
            "2,2,https://a.example/#y");
  // A missing URL keeps the document's.
  EXPECT_EQ(Run("history.pushState('s', 't'); [history.length, location.href].join()"),
            "3,https://a.example/#y");
  // A state that cannot be cloned adds nothing.
  EXPECT_EQ(Run("try { history.pushState(function() {}, ''); 'no' } catch (e) {"
                " e.name + ',' + history.length }"),
            "DataCloneError,3");
  // The second argument is required, so a call with the state alone throws before an entry is
  // made.
  EXPECT_EQ(Run("try { history.pushState({}); 'no' } catch (e) { e.name }"), "TypeError");
}

TEST_F(HistoryFrameTest, TraversalFiresPopStateWithTheEntrysStateThenHashChange) {
  (void)Run(
      "var events = [];"
      "addEventListener('popstate', e => events.push('pop:' + JSON.stringify(e.state) +"
      "    ':' + (e.state === history.state)));"
      "addEventListener('hashchange', () => events.push('hash:' + location.hash));"
      "history.pushState({a: 1}, '', '#x'); history.pushState({a: 2}, '', '#y');");
  // The traversal waits for its task.
  EXPECT_EQ(Run("history.back(); events.length + ',' + location.hash"), "0,#y");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("events.join(' ')"), "pop:{\"a\":1}:true hash:#x");
  // Going back moves the position and keeps the entries ahead: three remain, with #x, at index 1,
  // current.
  EXPECT_EQ(Run("[history.length, history.state.a, location.hash].join()"), "3,1,#x");
  // From index 1 to the first entry, which was never given a state, so popstate carries null. Its
  // URL has no fragment, which leaves "hash:" with nothing after it.
  EXPECT_EQ(RunThen("events = []; history.go(-1)", "events.join(' ') + ',' + location.href"),
            "pop:null:true hash:,https://a.example/");
  // At index 0 both -1 and 9 point outside the three entries. Such a step is ignored, not clamped
  // to the nearest end, so no event fires.
  EXPECT_EQ(RunThen("events = []; history.go(-1); history.go(9)", "events.length"), "0");
  // The ignored steps left the position at 0, so two forward is #y with state 2.
  EXPECT_EQ(RunThen("history.go(2)", "[history.state.a, location.hash].join()"), "2,#y");
  // An entry pushed after going back drops the ones after it.
  EXPECT_EQ(RunThen("history.back()", "history.pushState(null, '', '#z'); history.length"), "3");
  // The push replaced #y by #z, leaving the first page, #x and #z with the last one current, so
  // there is nothing to go forward to.
  EXPECT_EQ(RunThen("events = []; history.forward()", "events.length"), "0");
}

TEST_F(HistoryFrameTest, UrlsOfAnotherOriginAreRefusedWithASecurityError) {
  struct Case {
    const char* url;
    const char* result;
  } cases[] = {
      {"https://b.example/", "SecurityError"},
      {"http://a.example/", "SecurityError"},
      {"https://a.example:8443/", "SecurityError"},
      {"https://user@a.example/", "SecurityError"},
      {"//b.example/x", "SecurityError"},
      {"/other/path?q#f", "https://a.example/other/path?q#f"},
      {"https://a.example/p", "https://a.example/p"},
      {"http://[", "SecurityError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(Run(std::string("try { history.pushState(null, '', '") + c.url +
                  "'); location.href } catch (e) { e.name }"),
              c.result);
  }
  // One entry from SetUp and one for each of the two accepted URLs; a refused URL adds none.
  EXPECT_EQ(Run("history.length"), "3");
}

// An empty string is resolved like a relative URL and so gives the base URL, unlike a missing
// argument, which keeps the document's URL.
TEST_F(HistoryFrameTest, AnEmptyUrlIsTheBaseUrl) {
  ShowPage("<!doctype html><base href='https://a.example/dir/'><body>");
  EXPECT_EQ(Run("history.replaceState(null, '', ''); location.href"), "https://a.example/dir/");
  EXPECT_EQ(Run("history.replaceState(null, '', 'x?y'); location.href"),
            "https://a.example/dir/x?y");
}

TEST_F(HistoryFrameTest, ScrollRestorationIsManualOnlyForTheExactWord) {
  // Counted relative to this value, since showing the page may already have sent notices.
  const int32_t notices = frame_->client().history_entry_change_notices;
  EXPECT_EQ(Run("history.scrollRestoration"), "auto");
  EXPECT_EQ(Run("history.scrollRestoration = 'Manual'; history.scrollRestoration"), "auto");
  EXPECT_EQ(frame_->client().history_entry_change_notices, notices);
  EXPECT_EQ(Run("history.scrollRestoration = 'manual'; history.scrollRestoration"), "manual");
  EXPECT_EQ(frame_->client().history_entry_change_notices, notices + 1);
  // A pushed entry keeps the mode of the entry it was pushed from.
  EXPECT_EQ(Run("history.pushState(null, '', '#m'); history.scrollRestoration"), "manual");
  // The mode belongs to the entry: 'auto' is set on #m, and going back shows the first entry still
  // 'manual'.
  EXPECT_EQ(
      RunThen("history.scrollRestoration = 'auto'; history.back()", "history.scrollRestoration"),
      "manual");
}

TEST_F(HistoryFrameTest, GoZeroReloadsAndOtherDocumentsAreLoadedAgain) {
  (void)Run("history.pushState({n: 1}, '', '#one')");
  Document* before = frame_->document();
  runner_->RunUntilIdle();
  (void)Run("history.go(0)");
  // Even a reload waits for its task, so right after go(0) the same document is still shown.
  EXPECT_EQ(frame_->document(), before);
  runner_->RunUntilIdle();
  EXPECT_NE(frame_->document(), before);
  EXPECT_EQ(frame_->document()->url(), "https://a.example/#one");
  // The entry stays, with its state.
  EXPECT_EQ(Run("[history.length, history.state.n].join()"), "2,1");

  // A second document adds its own entry; going back loads the first one's URL again.
  frame_->LoadHtml("https://a.example/second",
                   runtime_base::SecurityOrigin::Create("https", "a.example", 0), "<p>2</p>");
  runner_->RunUntilIdle();
  EXPECT_EQ(Run("history.length"), "3");
  (void)Run("history.back()");
  runner_->RunUntilIdle();
  EXPECT_EQ(frame_->document()->url(), "https://a.example/#one");
  // The entries are the first page, #one and /second. Loading #one again for a traversal reuses
  // index 1 and adds no entry, hence the length of 3 below.
  EXPECT_EQ(frame_->session_history().current_index(), 1);
  EXPECT_EQ(Run("history.length"), "3");
}

// The form controls of a document the frame left come back with their values when a document is
// made again for its entry (going back to it, a reload), and not for a new load of the same URL.
TEST_F(HistoryFrameTest, ControlsComeBackWithTheirValuesToADocumentMadeAgainForItsEntry) {
  const std::string form_url = "https://a.example/form";
  const std::string form_page =
      "<!doctype html><form action=/go><input id=q name=q><textarea id=t name=t></textarea>"
      "<input id=c name=c type=checkbox><input id=p name=p type=password></form>"
      "<input id=free name=free>";
  // A password is never kept.
  const char* read = "[q.value, t.value, c.checked, free.value, p.value].join()";
  auto origin = [] { return runtime_base::SecurityOrigin::Create("https", "a.example", 0); };
  // The embedder loads the frame's navigations: the URL asked for is kept and loaded here.
  std::string asked;
  frame_->client().navigate = [&asked](const HyperlinkLoadRequest& request) {
    asked = request.request.url;
    return true;
  };
  auto load_asked = [&] {
    runner_->RunUntilIdle();
    // A failed ASSERT here returns from the lambda only; the case then goes on and fails at its
    // own checks.
    ASSERT_EQ(asked, form_url);
    asked.clear();
    frame_->LoadHtml(form_url, origin(), form_page);
  };
  struct Case {
    const char* name;
    // Leaves the filled document and shows the form's URL again.
    std::function<void()> show_again;
    const char* values;
  } cases[] = {
      {"back",
       [&] {
         frame_->LoadHtml("https://a.example/other", origin(), "<p>other");
         (void)Run("history.back()");
         load_asked();
       },
       "typed,lines,true,free,"},
      {"back over an entry of the same document",
       [&] {
         (void)Run("history.pushState(null, '', '#later')");
         // The frame leaves from the #later entry but returns two steps back to the form's entry.
         // The values must come back although a different entry of that document was current when
         // it was left.
         frame_->LoadHtml("https://a.example/other", origin(), "<p>other");
         (void)Run("history.go(-2)");
         load_asked();
       },
       "typed,lines,true,free,"},
      {"reload",
       [&] {
         (void)Run("history.go(0)");
         load_asked();
       },
       "typed,lines,true,free,"},
      {"new load", [&] { frame_->LoadHtml(form_url, origin(), form_page); }, ",,false,,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    frame_->LoadHtml(form_url, origin(), form_page);
    // A fresh load starts with blank controls even after an earlier case filled the same form, so
    // values seen later come from this round.
    EXPECT_EQ(Run(read), ",,false,,");
    (void)Run(
        "q.value = 'typed'; t.value = 'lines'; c.checked = true; free.value = 'free';"
        "p.value = 'secret';");
    c.show_again();
    EXPECT_EQ(frame_->document()->url(), form_url);
    EXPECT_EQ(Run(read), c.values);
    // The entry handed its states over: the document shown holds them now.
    ASSERT_NE(frame_->session_history().current(), nullptr);
    EXPECT_TRUE(frame_->session_history().current()->form_state.empty());
  }
  // Going back within the document leaves its controls as they are.
  (void)Run("q.value = 'now'; history.pushState(null, '', '#x')");
  // The traversal stays in one document, so the value typed after the push survives; "now" would
  // mean that a saved value had been put back. The first entry has no fragment, so nothing follows
  // "after".
  EXPECT_EQ(RunThen("q.value = 'after'; history.back()", "q.value + location.hash"), "after");
  // The hook holds a reference to the local `asked`, while the frame outlives this function until
  // TearDown.
  frame_->client().navigate = nullptr;
}

TEST_F(HistoryFrameTest, ADetachedWindowsHistoryIsEmpty) {
  (void)Run("var kept = history; history.pushState({a: 1}, '', '#x')");
  WindowObject* old_window = frame_->window();
  // Taken before ShowPage puts another document in the frame, so the checks below read the History
  // of a window that is no longer shown.
  History* history = old_window->GetHistory();
  ASSERT_NE(history->State(), nullptr);
  ShowPage("<!doctype html><p>new");
  EXPECT_EQ(history->Session(), nullptr);
  EXPECT_EQ(history->State(), nullptr);
  EXPECT_EQ(history->Length(), 0);
}

// How much of the URL must stay the same depends on the origin. With an https origin the path may
// change but scheme, host, port and user info may not. For a file URL or a unique origin the path
// must match too, leaving query and fragment free: /p to /p?x#y passes, /p to /q does not.
TEST(HistoryUrlChangeTest, CanChangeToUrlComparesTheRightPrefix) {
  using runtime_base::ParsedUrl;
  using runtime_base::SecurityOrigin;
  struct Case {
    const char* document;
    const char* url;
    bool unique;
    bool allowed;
  } cases[] = {
      {"https://a.example/p?q#f", "https://a.example/other", false, true},
      {"https://a.example/p", "https://b.example/p", false, false},
      {"https://a.example/p", "https://a.example:444/p", false, false},
      {"https://a.example/p", "https://u:pw@a.example/p", false, false},
      {"file:///dir/a.html", "file:///dir/a.html?x#y", false, true},
      {"file:///dir/a.html", "file:///dir/b.html", false, false},
      {"https://a.example/p", "https://a.example/p?x#y", true, true},
      {"https://a.example/p", "https://a.example/q", true, false},
      {"data:text/html,x", "data:text/html,y", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.document) + " -> " + c.url);
    const ParsedUrl document(c.document);
    base::RefPtr<SecurityOrigin> origin =
        c.unique ? SecurityOrigin::CreateUnique() : SecurityOrigin::ForUrl(document);
    ASSERT_NE(origin, nullptr);
    EXPECT_EQ(History::CanChangeToUrl(ParsedUrl(c.url), *origin, document), c.allowed);
  }
}

TEST(SessionHistoryTest, PushDropsForwardEntriesAndTheListStaysBounded) {
  SessionHistory session;
  session.CommitDocument("https://a.example/", false);
  session.Push({"https://a.example/#1", {}, 0, 0, {}});
  session.Push({"https://a.example/#2", {}, 0, 0, {}});
  ASSERT_TRUE(session.MoveTo(0));
  // Pushed from index 0, so #1 and #2 are dropped and #3 takes index 1.
  session.Push({"https://a.example/#3", {}, 0, 0, {}});
  EXPECT_EQ(session.length(), 2);
  EXPECT_EQ(session.current()->url, "https://a.example/#3");
  // Push stays within the document, so the new entry carries the same document value as the one it
  // came from; CommitDocument below gives a new one.
  EXPECT_EQ(session.current()->document, session.EntryAt(0)->document);
  // Only indexes 0 and 1 exist now, and MoveTo reports a target outside the list by returning
  // false.
  EXPECT_FALSE(session.MoveTo(2));
  // More pushes than the list can hold: the length stops at kMaxEntries and the newest entry is
  // still the current one.
  for (int i = 0; i < 100; ++i) session.Push({"https://a.example/#n", {}, 0, 0, {}});
  EXPECT_EQ(session.length(), static_cast<int32_t>(SessionHistory::kMaxEntries));
  EXPECT_EQ(session.current_index(), session.length() - 1);
  // A new document gets a document of its own; a pending traversal takes the entry it names.
  session.CommitDocument("https://a.example/next", false);
  EXPECT_NE(session.current()->document, session.EntryAt(0)->document);
  // With a traversal pending, the next commit lands on entry 0 and writes its URL there instead of
  // appending an entry.
  session.set_pending_traversal(0);
  session.CommitDocument("https://a.example/again", false);
  EXPECT_EQ(session.current_index(), 0);
  EXPECT_EQ(session.current()->url, "https://a.example/again");
}

}  // namespace
}  // namespace engine
