// The page view's answers to its page's requests and reports, over real pages in real page
// processes: called as the page's engine calls them, they raise the view's events with their
// payloads in order, answer with the handled flag or their fixed answer, and reach the hosting
// window, the page host's state, the page's permission record and its navigator.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/api/application/application_module.h"
#include "app/api/main_process_client.h"
#include "app/api/page/page_event_payloads.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/api/session/permission_manager.h"
#include "app/host/application_object.h"
#include "app/host/page_permissions.h"
#include "app/host/test/test_windows.h"
#include "app/messages/host_message_kinds.h"
#include "base/callback/bind.h"
#include "base/test/log_capture.h"
#include "base/text/utf_conversion.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/page/page_contents_requests.h"
#include "runtime_base/ui/key_codes.h"
#include "win/dialogs/dialog_responder.h"
#include "win/dialogs/task_dialog.h"

namespace app {
namespace {

using runtime_base::HostedPageContents;
using runtime_base::HostRect;
using runtime_base::KeyEventRecord;

// A window that logs what a page view hands it.
class LoggingWindow final : public test::RecordingWindow {
 public:
  explicit LoggingWindow(const ScriptDictionary& options) : RecordingWindow(nullptr, options) {}

  // Logs whether a contents pointer came at all, so a close request that lost its page would read
  // "close none". Nothing is closed here, which lets one window serve the whole table of cases.
  void ClosePageContents(runtime_base::PageContents* contents) override {
    log.push_back(contents != nullptr ? "close page" : "close none");
  }
  // The value goes into the line with its sign, so "A 5" and "B -6" show that a notice's number
  // arrives unchanged.
  void HandlePageNoticeA(int32_t value) override { log.push_back("A " + std::to_string(value)); }
  void HandlePageNoticeB(int32_t value) override { log.push_back("B " + std::to_string(value)); }
  // A value other than 0, because 0 is what a view answers when it has no window to ask or does
  // not ask it. An answer of 42 can therefore have come from this window alone.
  int32_t GetOffscreenInfo() const override { return 42; }
  // Writes the first and last members of the bounds and both lists into one line. Labels carry a
  // leading slash so that an empty one still shows: bounds 4,5,60,20 with values alpha, beta and
  // labels "", "Beta" give "texts frame 4,20 alpha beta / /Beta".
  void HandleFrameTextLists(runtime_base::HostedFrame* frame, runtime_base::PageContents* contents,
                            const WindowRect& bounds, const std::vector<std::u16string>& values,
                            const std::vector<std::u16string>& labels) override {
    std::string line = std::string("texts ") + (frame == expected_frame ? "frame" : "other") + " " +
                       std::to_string(bounds.x) + "," + std::to_string(bounds.height);
    for (const std::u16string& text : values) line += " " + base::ConvertWideToUtf8(text);
    for (const std::u16string& text : labels) line += " /" + base::ConvertWideToUtf8(text);
    log.push_back(line);
  }
  void HandleFrameSignal(runtime_base::HostedFrame* frame) override {
    log.push_back(std::string("signal ") + (frame == expected_frame ? "frame" : "other"));
  }

  // The frame the messages are expected from.
  runtime_base::HostedFrame* expected_frame = nullptr;
  // Answers true without looking at the key, so a true from the view's HandleKeyboardEvent means
  // that the record got as far as this window. The code is logged in decimal: 0x1B appears as "key
  // 27".
  bool HandleKeyboardEvent(runtime_base::PageContents*, const KeyEventRecord& record) override {
    log.push_back("key " + std::to_string(record.key_code));
    return true;
  }
  // Logs each call, even one that changes nothing. The cases that start in full screen rely on
  // this: a missing "full screen" line proves that the window was not told again.
  void SetFullScreen(bool on) override {
    log.push_back(on ? "full screen" : "windowed");
    full_screen = on;
  }
  bool IsFullScreen() const override { return full_screen; }

  // Shared with ContentFullScreenLog, which writes into the same vector. That puts the calls to
  // the window and the notices to its observers in one order that a test can compare.
  std::vector<std::string> log;
  // Tests may set this directly to start in full screen. Doing so leaves no line in the log,
  // unlike SetFullScreen.
  bool full_screen = false;
};

// Logs the window's notices of the page's full-screen mode.
class ContentFullScreenLog final : public WindowObserver {
 public:
  // Keeps a bare pointer to a log it does not own, so the window that owns the vector must live as
  // long as this observer is registered.
  explicit ContentFullScreenLog(std::vector<std::string>* log) : log_(log) {}
  void OnEnterContentFullScreen() override { log_->push_back("told on"); }
  void OnLeaveContentFullScreen() override { log_->push_back("told off"); }

 private:
  std::vector<std::string>* log_;
};

// Builds the record a page's engine would hand over. Kind 7 reaches scripts as keyPress and 9 as
// keyRelease, while 10 is a character and is not shown to them. The default code 65 becomes key
// "A" with code "KeyA". The physical key is looked up from the low 16 bits of the code, so larger
// codes would be cut.
KeyEventRecord KeyOfKind(int32_t kind, int32_t key_code = 65) {
  KeyEventRecord record;
  record.header.kind = kind;
  record.key_code = key_code;
  record.physical_key = runtime_base::PhysicalKeyFromKeyCode(static_cast<uint16_t>(key_code));
  record.key_value = key_code;
  return record;
}

// Replaces the script method through which page views emit, so tests see the events of all their
// views in one list without registering listeners. Calls go to the native view directly or through
// its host, and Heard() then gives the events as exact JSON, which also catches an event too many.
class PageViewDelegateCallsTest : public PageProcessScriptTest {
 protected:
  PageViewDelegateCallsTest() : PageProcessScriptTest("delegate-calls-test") {}

  void SetUp() override {
    PageProcessScriptTest::SetUp();
    // The class has to be a global before the script below runs, since that script patches its
    // prototype. Patching the prototype rather than one object covers the views that the tests
    // make later. A script that throws gives an empty result, which stops the set-up with its
    // message.
    SetGlobal("PageContent", PageViewObject::GetPageViewClassTemplate(isolate())
                                 ->GetFunction(context())
                                 .ToLocalChecked());
    // Every event is heard as [name, ...payload] (page views as "view <id>"); the events named
    // in `prevent` are marked handled.
    ASSERT_FALSE(Run(R"(
      var heard = [];
      var prevent = new Set();
      PageContent.prototype._emitNativeEvent = function(name, event, ...payload) {
        heard.push([name, ...payload.map(
            (value) => value instanceof PageContent ? 'view ' + value.id : value)]);
        if (prevent.has(name)) event.preventDefault();
      };
    )")
                     .IsEmpty())
        << LastErrorMessage();
  }
  // The views go first because their hosts refer to the windows in windows_, and the base class
  // comes last because destroying views may still need the script context it set up.
  void TearDown() override {
    DestroyViews();
    windows_.clear();
    PageProcessScriptTest::TearDown();
  }

  // A window that `view`'s host shows its page in.
  LoggingWindow* LinkWindow(PageViewObject* view) {
    // The vector holds pointers, so the returned window stays where it is when a later call makes
    // the vector grow. It lives until windows_ is cleared, at the latest in TearDown.
    windows_.push_back(std::make_unique<LoggingWindow>(ScriptDictionary()));
    view->host()->SetHostWindow(windows_.back().get());
    return windows_.back().get();
  }

  // What was heard since the last call, as JSON.
  std::string Heard() { return Text("JSON.stringify(heard.splice(0))"); }
  // `names` is pasted into the script as an array literal, such as "['hint']" or "[]". The set is
  // replaced and not added to, so names from an earlier case do not linger.
  void Prevent(const std::string& names) { Text("prevent = new Set(" + names + ")"); }

  std::vector<std::unique_ptr<LoggingWindow>> windows_;
};

// One operation called as the page's engine would, in a plain view (mode 0) and a window-hosted
// one (mode 1, with its window linked): the events heard, the answer and what the window got.
TEST_F(PageViewDelegateCallsTest, EachOperationRaisesItsEventAndAnswersInBothModes) {
  // What one call should leave behind. `heard` is compared as a whole with the JSON of the events,
  // and an empty `window` means that the window must have received nothing.
  struct Outcome {
    const char* heard;
    const char* answer;
    std::vector<std::string> window;
  };
  // `call` turns its answer into text so that operations returning a flag, a number, a pointer or
  // nothing fit one table. Those that return nothing give "-".
  struct Case {
    const char* name;
    const char* prevent;  // the events the listener marks handled, as a script array
    std::function<std::string(PageViewObject*, HostedPageContents*)> call;
    Outcome plain;
    Outcome hosted;
  };
  const auto boolean = [](bool value) { return std::string(value ? "true" : "false"); };
  // A list with one dictionary, which the window-hosted view's event shows as [{"kind":"bytes"}].
  // The plain view's event has no place for it.
  const auto entries = [] {
    auto list = std::make_unique<base::ValueList>();
    auto entry = std::make_unique<base::ValueDictionary>();
    entry->StoreStringForKey("kind", "bytes");
    list->AddLast(std::move(entry));
    return list;
  };
  const Case kCases[] = {
      {"a logged message",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // The accented letter checks the conversion from UTF-16 to script text. The null stack
         // must arrive as an explicit null, so that the payload keeps the same length with and
         // without a stack.
         return boolean(
             view->OnPageMessageReport(contents, 2, u"boom \u00e9", 7, u"app.js", nullptr));
       },
       {R"([["page-log-report",2,"boom é",7,"app.js",null]])", "true", {}},
       {R"([["page-log-report",2,"boom é",7,"app.js",null]])", "true", {}}},
      {"a logged message with its stack",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         const std::u16string stack = u"    at app.js:7:3";
         return boolean(view->OnPageMessageReport(contents, 3, u"bad", 7, u"app.js", &stack));
       },
       {R"([["page-log-report",3,"bad",7,"app.js","    at app.js:7:3"]])", "true", {}},
       {R"([["page-log-report",3,"bad",7,"app.js","    at app.js:7:3"]])", "true", {}}},
      {"a new window",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // The mode picks the event: a plain view raises open-asked without the entries, a
         // window-hosted one raises window-open with them at the end. The temporary list from
         // entries() lives until the end of this statement, so the pointer is good for the
         // duration of the call and no longer.
         view->OnNewWindowRequest(contents, runtime_base::ParsedUrl("https://a.test/n"), "pop", 3,
                                  {"width=5", "left"}, entries().get());
         return std::string("-");
       },
       {R"([["open-asked","https://a.test/n","pop","new-tab-active",["width=5","left"]]])",
        "-",
        {}},
       {R"([["window-open","https://a.test/n","pop","new-tab-active",["width=5","left"],)"
        R"([{"kind":"bytes"}]]])",
        "-",
        {}}},
      {"a new window without entries",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // With no entries the hosted event still has its last item, as null, while the plain
         // event is as long as before. Disposition 9 has no text of its own and reads "other".
         view->OnNewWindowRequest(contents, runtime_base::ParsedUrl("https://a.test/"), "", 9, {},
                                  nullptr);
         return std::string("-");
       },
       {R"([["open-asked","https://a.test/","","other",[]]])", "-", {}},
       {R"([["window-open","https://a.test/","","other",[],null]])", "-", {}}},
      {"a URL for another page",
       "['open-asked', 'window-open']",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // Disposition 4 asks for another page, so the view raises the same event as for a new
         // window, with an empty name and no feature list. The answer is null: no contents were
         // opened for the caller to use.
         runtime_base::OpenUrlRequest request{runtime_base::ParsedUrl("https://a.test/o"), 4, {}};
         return std::string(view->OnOpenUrlRequest(contents, request) == nullptr ? "none"
                                                                                 : "a page");
       },
       {R"([["open-asked","https://a.test/o","","new-tab-behind"]])", "none", {}},
       {R"([["window-open","https://a.test/o","","new-tab-behind"]])", "none", {}}},
      {"a URL for this page that a listener takes",
       "['link-followed']",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // Disposition 1 means this page, and the event is link-followed in both modes. The
         // listener marks it handled, so nothing loads and the answer is null. Left alone, the URL
         // loads in the view and the answer is the view's own contents, as a later test shows.
         runtime_base::OpenUrlRequest request{runtime_base::ParsedUrl("https://a.test/o"), 1, {}};
         return std::string(view->OnOpenUrlRequest(contents, request) == nullptr ? "none"
                                                                                 : "a page");
       },
       {R"([["link-followed","https://a.test/o"]])", "none", {}},
       {R"([["link-followed","https://a.test/o"]])", "none", {}}},
      {"pass-through asked false",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         bool out = !view->IsWindowHosted();
         const bool answer = view->ShouldPassThrough(contents, false, &out);
         return boolean(answer) + " " + boolean(out);
       },
       {"[]", "true true", {}},
       {"[]", "false false", {}}},
      {"pass-through asked true",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // The flag starts false and must end true, so the view has to write it. Read with the
         // case before, a window-hosted view gives back what it was asked, while a plain one says
         // true either way.
         bool out = false;
         const bool answer = view->ShouldPassThrough(contents, true, &out);
         return boolean(answer) + " " + boolean(out);
       },
       {"[]", "true true", {}},
       {"[]", "true true", {}}},
      {"a hint taken",
       "['hint']",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // The answer is the handled mark the listener left on the event, so the same call without
         // a prevented event gives false in the next case.
         return boolean(view->OnTextAndRect(contents, u"tip", HostRect{1, 2, 3, 4}));
       },
       {R"([["hint","tip",{"x":1,"y":2,"width":3,"height":4}]])", "true", {}},
       {R"([["hint","tip",{"x":1,"y":2,"width":3,"height":4}]])", "true", {}}},
      {"a hint left",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         return boolean(view->OnTextAndRect(contents, u"tip", HostRect{-1, 0, 0, 0}));
       },
       {R"([["hint","tip",{"x":-1,"y":0,"width":0,"height":0}]])", "false", {}},
       {R"([["hint","tip",{"x":-1,"y":0,"width":0,"height":0}]])", "false", {}}},
      {"a close request",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // Both modes raise the event, and the hosted view also passes its contents to the window.
         // The window here merely logs that, so the view is still usable for the cases that
         // follow.
         view->OnCloseRequest(contents);
         return std::string("-");
       },
       {R"([["exits"]])", "-", {}},
       {R"([["exits"]])", "-", {"close page"}}},
      {"signal E",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         view->OnPageSignalE(contents);
         return std::string("-");
       },
       {R"([["signal-e"]])", "-", {}},
       {R"([["signal-e"]])", "-", {}}},
      {"a text notice taken",
       "['page-text-noticed']",
       [&](PageViewObject* view, HostedPageContents* contents) {
         return boolean(view->OnTextNotice(contents, u"note"));
       },
       {R"([["page-text-noticed","note"]])", "true", {}},
       {R"([["page-text-noticed","note"]])", "true", {}}},
      {"the default mode",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // True for the window-hosted view alone: the plain view answers false here and the
         // off-screen one does so in its own test.
         return boolean(view->IsDefaultMode(contents));
       },
       {"[]", "false", {}},
       {"[]", "true", {}}},
      {"a key press before the page, taken",
       "['key-before-handled']",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // 0 is the answer for a key that a listener took and 2 for one that was left, so the
         // caller can tell whether the page should still get it.
         return std::to_string(view->PreHandleKeyboardEvent(contents, KeyOfKind(7)));
       },
       {R"([["key-before-handled",{"type":"keyPress","key":"A","code":"KeyA","isRepeat":false,)"
        R"("shift":false,"control":false,"alt":false,"meta":false}]])",
        "0",
        {}},
       {R"([["key-before-handled",{"type":"keyPress","key":"A","code":"KeyA","isRepeat":false,)"
        R"("shift":false,"control":false,"alt":false,"meta":false}]])",
        "0",
        {}}},
      {"a key release before the page, left",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         return std::to_string(view->PreHandleKeyboardEvent(contents, KeyOfKind(9)));
       },
       {R"([["key-before-handled",{"type":"keyRelease","key":"A","code":"KeyA","isRepeat":false,)"
        R"("shift":false,"control":false,"alt":false,"meta":false}]])",
        "2",
        {}},
       {R"([["key-before-handled",{"type":"keyRelease","key":"A","code":"KeyA","isRepeat":false,)"
        R"("shift":false,"control":false,"alt":false,"meta":false}]])",
        "2",
        {}}},
      // Other kinds never reach scripts and are never reported handled.
      {"a character before the page",
       "['key-before-handled']",
       [&](PageViewObject* view, HostedPageContents* contents) {
         return std::to_string(view->PreHandleKeyboardEvent(contents, KeyOfKind(10)));
       },
       {"[]", "2", {}},
       {"[]", "2", {}}},
      {"notice A",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // The number is for the window. Scripts hear the bare event name without it.
         view->OnWindowNoticeA(contents, 5);
         return std::string("-");
       },
       {R"([["win-notice-a"]])", "-", {}},
       {R"([["win-notice-a"]])", "-", {"A 5"}}},
      {"notice B",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         view->OnWindowNoticeB(contents, -6);
         return std::string("-");
       },
       {R"([["win-note-b"]])", "-", {}},
       {R"([["win-note-b"]])", "-", {"B -6"}}},
      {"a final text-query result",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // No search was made in this view, yet number 7 is reported: called directly, the view
         // does not check it. Numbers are checked on the way from the page's message, which the
         // last test of this file covers.
         view->OnTextQueryResult(contents, 7, 3, HostRect{5, 6, 7, 8}, 2, true);
         return std::string("-");
       },
       {R"([["query-results",{"requestNo":7,"matched":3,"matchedBounds":)"
        R"({"x":5,"y":6,"width":7,"height":8},"currentMatchNumber":2,"isLastReply":true}]])",
        "-",
        {}},
       {R"([["query-results",{"requestNo":7,"matched":3,"matchedBounds":)"
        R"({"x":5,"y":6,"width":7,"height":8},"currentMatchNumber":2,"isLastReply":true}]])",
        "-",
        {}}},
      {"a text-query result that is not final",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // The same arguments as before except for the last flag, and no event comes: scripts hear
         // a result once it is final.
         view->OnTextQueryResult(contents, 7, 3, HostRect{5, 6, 7, 8}, 2, false);
         return std::string("-");
       },
       {"[]", "-", {}},
       {"[]", "-", {}}},
      {"the off-screen window's information",
       "[]",
       [&](PageViewObject* view, HostedPageContents* contents) {
         // The hosted view has a window that would answer 42, and the answer is still 0. Asking
         // the window is reserved for off-screen views.
         return std::to_string(view->GetOffscreenWindowInfo(contents));
       },
       {"[]", "0", {}},
       {"[]", "0", {}}},
  };
  PageViewObject* plain = MakeView("plain", "{isBackgroundPage: true}");
  PageViewObject* hosted = MakeView("hosted");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(hosted, nullptr);
  // The expected event names depend on the mode, so a change in how options choose it should fail
  // here and not as dozens of wrong payloads.
  ASSERT_EQ(plain->mode(), kPageViewBackground);
  ASSERT_EQ(hosted->mode(), kPageViewWindow);
  LoggingWindow* window = LinkWindow(hosted);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Prevent(c.prevent);
    for (PageViewObject* view : {plain, hosted}) {
      SCOPED_TRACE(view == plain ? "plain" : "window-hosted");
      // The hosted view's window is cleared and checked for the plain view too. A plain view has
      // no window, so its expected log is empty, and a call that strayed to the other view's
      // window would show.
      const Outcome& expected = view == plain ? c.plain : c.hosted;
      window->log.clear();
      EXPECT_EQ(c.call(view, view->contents()), expected.answer);
      EXPECT_EQ(Heard(), expected.heard);
      EXPECT_EQ(window->log, expected.window);
    }
  }
}

// The disposition texts: 1 one text of 7 characters, 3 and 4 two different ones of 14, 5 and 6
// one of 10, 7 one of 12, everything else one of 5.
TEST(DispositionTextTest, EachDispositionHasItsText) {
  // Sizes alone cannot separate 3 from 4: "new-tab-active" and "new-tab-behind" both have 14
  // characters, hence the comparison of the two texts below. 5 and 6 share "new-window", with 10.
  EXPECT_EQ(DispositionText(1).size(), 7u);
  EXPECT_EQ(DispositionText(3).size(), 14u);
  EXPECT_EQ(DispositionText(4).size(), 14u);
  EXPECT_NE(DispositionText(3), DispositionText(4));
  EXPECT_EQ(DispositionText(5).size(), 10u);
  EXPECT_EQ(DispositionText(5), DispositionText(6));
  EXPECT_EQ(DispositionText(7).size(), 12u);
  // Covers both sides of the range 1 to 7, the gap at 2, a negative number and a very large one,
  // so the fallback must not depend on an index into a table.
  for (int32_t other : {0, 2, 8, -1, 1 << 30}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(DispositionText(other), "other");
  }
}

// A page may not fake these events through a channel of the same name.
TEST(PageViewRequestEventsTest, ChannelsMayNotTakeTheirNames) {
  // The names are listed by hand, so an event added to the view has to be added here as well to be
  // covered.
  for (const char* name :
       {PageViewObject::kLogReportEvent, PageViewObject::kWindowOpenEvent,
        PageViewObject::kOpenAskedEvent, PageViewObject::kLinkFollowedEvent,
        PageViewObject::kContentsCreatedEvent, PageViewObject::kContentsAttachedEvent,
        PageViewObject::kHintEvent, PageViewObject::kCloseEvent, PageViewObject::kSignalEEvent,
        PageViewObject::kTextNoticeEvent, PageViewObject::kKeyBeforeEvent,
        PageViewObject::kEnterFullScreenEvent, PageViewObject::kLeaveFullScreenEvent,
        PageViewObject::kWindowNoticeAEvent, PageViewObject::kWindowNoticeBEvent,
        PageViewObject::kRecordAskedEvent, PageViewObject::kRecordPartEvent,
        PageViewObject::kQueryResultEvent}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(PageViewObject::IsViewEventName(name));
  }
  // One suffix away from the window-open event, so the check must compare whole names and not
  // beginnings.
  EXPECT_FALSE(PageViewObject::IsViewEventName("window-opened"));
  // One side is made a std::string so that the texts are compared. Two character pointers would be
  // compared by address.
  EXPECT_NE(std::string(PageViewObject::kEnterFullScreenEvent),
            PageViewObject::kLeaveFullScreenEvent);
}

// An off-screen view differs from the two in the table above: it neither raises nor handles logged
// messages, and it is the mode that passes the window question on. The answer has to follow the
// window as it is linked and destroyed.
TEST_F(PageViewDelegateCallsTest, AnOffscreenViewKeepsItsMessagesAndAsksItsWindow) {
  PageViewObject* offscreen = MakeView("offscreen", "{offscreen: true}");
  ASSERT_NE(offscreen, nullptr);
  ASSERT_EQ(offscreen->mode(), kPageViewOffscreen);
  HostedPageContents* contents = offscreen->contents();
  // False with no event, where the other modes raise page-log-report and answer true for the same
  // call.
  EXPECT_FALSE(offscreen->OnPageMessageReport(contents, 1, u"hidden", 1, u"x.js", nullptr));
  EXPECT_EQ(Heard(), "[]");
  EXPECT_FALSE(offscreen->IsDefaultMode(contents));
  EXPECT_EQ(offscreen->GetOffscreenWindowInfo(contents), 0) << "no window yet";
  LinkWindow(offscreen);
  EXPECT_EQ(offscreen->GetOffscreenWindowInfo(contents), 42);
  // The window is still linked here. The argument is compared with the contents the view observes,
  // and a mismatch gives 0 before the window counts.
  EXPECT_EQ(offscreen->GetOffscreenWindowInfo(nullptr), 0) << "not the observed contents";
  // The page's requests reach the view through its delegate.
  EXPECT_EQ(runtime_base::RequestsOf(contents).GetOffscreenWindowInfo(contents), 42);
  // Destroys the window while the host still shows its page in it. The host must let go of it by
  // then, or the next call would follow a pointer to a freed window.
  windows_.clear();
  EXPECT_EQ(offscreen->GetOffscreenWindowInfo(contents), 0) << "the window went";
}

// The page's messages as its contents hands them over: the frames' suggestions reach the window
// of the contents' attachment (shown: handled but reported unhandled; hidden: handled), never
// without one; the pointer indicator becomes the view's event (reported unhandled).
TEST_F(PageViewDelegateCallsTest, FrameSuggestionsReachTheWindowAndIndicatorsTheView) {
  using runtime_base::HostMessage;
  // Messages go in through the host, as the contents would deliver them, and the answer says
  // whether they count as handled. The window's log is checked beside the answer because the two
  // differ: readable texts reach the window and still answer false.
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  HostedPageContents* contents = view->contents();
  const int32_t main = contents->routing_id();
  const auto deliver = [&](const HostMessage& message) {
    return view->host()->OnPageMessage(contents, message);
  };
  const FrameTextListsMessage texts(main, HostRect{4, 5, 60, 20},
                                    std::vector<std::u16string>{u"alpha", u"beta"},
                                    std::vector<std::u16string>{u"", u"Beta"});
  const FrameSignalMessage signal(main);
  // Carries one integer where the message should hold a rectangle and two lists, so reading it
  // fails and the window must hear nothing.
  HostMessage unreadable(main, FrameTextListsMessage::kType);
  unreadable.WriteInt32(1);

  // No window attached yet: nothing is handled.
  EXPECT_FALSE(deliver(texts));
  EXPECT_FALSE(deliver(signal));

  LoggingWindow* window = LinkWindow(view);
  // The window compares frames by address, so this must be set before the first message is
  // delivered. Otherwise the lines would say "other".
  window->expected_frame = contents->GetFrameHost(main);
  ASSERT_NE(window->expected_frame, nullptr);
  struct Case {
    const char* name;
    const HostMessage* message;
    bool answer;
    std::vector<std::string> window;
  };
  // The page has no frame with this routing id. The signal is readable, so the missing owner is
  // what keeps it from the window.
  const FrameSignalMessage stranger(main + 1000);
  const Case kCases[] = {
      {"texts", &texts, false, {"texts frame 4,20 alpha beta / /Beta"}},
      {"signal", &signal, true, {"signal frame"}},
      {"unreadable texts", &unreadable, false, {}},
      {"a frame the page does not own", &stranger, false, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    window->log.clear();
    EXPECT_EQ(deliver(*c.message), c.answer);
    EXPECT_EQ(window->log, c.window);
  }
  // Asking again after the messages must give the same object, since code on the receiving side
  // may compare frames by pointer, as this window does.
  EXPECT_EQ(contents->GetFrameHost(main), window->expected_frame) << "one object per frame";

  // Indicators: a plain kind, the page's own image, and one that does not read.
  PageIndicatorRecord plain;
  plain.kind = kIndicatorPointer;
  EXPECT_FALSE(deliver(PageIndicatorMessage(main, plain)));
  EXPECT_EQ(Heard(), R"([["page-indicator","pointer"]])");
  // An image of 2 by 1 has two pixels. After the pixels come the scale 1, the point's y and so on
  // in record order; scripts hear the image, the number 2, the size 2 by 1 and the point 1,-3.
  const PageIndicatorRecord own{kIndicatorOwnImage, 2, 1, {0xFF0000FFu, 0xFF00FF00u}, 1, -3, 2};
  EXPECT_FALSE(deliver(PageIndicatorMessage(main, own)));
  // The image turns into {} as JSON, so its size and content are asked of the object itself. This
  // has to come before Heard(), which empties the list.
  EXPECT_EQ(Text("JSON.stringify(heard[0][2].getSize())"), R"({"width":2,"height":1})");
  EXPECT_EQ(Text("heard[0][2].isEmpty()"), "false");
  EXPECT_EQ(Heard(),
            R"([["page-indicator","own-image",{},2,{"width":2,"height":1},{"x":1,"y":-3}]])");
  // The payload is one integer, the count of kinds, and no event may come of it.
  HostMessage unknown(main, PageIndicatorMessage::kType);
  unknown.WriteInt32(kIndicatorKindCount);
  EXPECT_FALSE(deliver(unknown));
  EXPECT_EQ(Heard(), "[]");
  // The view's own event: no page channel may take its name.
  EXPECT_TRUE(PageViewObject::IsViewEventName(PageViewObject::kIndicatorEvent));
}

TEST_F(PageViewDelegateCallsTest, RequestsOfPagesWithoutAViewGetTheNeutralAnswers) {
  // Asking for the requests of no contents gives an object that can be called, so a caller needs
  // no null check before it uses the answers.
  runtime_base::PageContentsRequests& neutral = runtime_base::RequestsOf(nullptr);
  bool out = false;
  EXPECT_TRUE(neutral.ShouldPassThrough(nullptr, false, &out));
  EXPECT_TRUE(out);
  EXPECT_EQ(neutral.PreHandleKeyboardEvent(nullptr, KeyOfKind(7)), runtime_base::kKeyNotConsumed);
  // Optional, to keep "not answered" apart from "refused": an empty optional does not equal false,
  // so the check below fails if the callback is dropped. Nothing is waited for, so the refusal has
  // to come within the call.
  std::optional<bool> answer;
  neutral.OnPermissionRequestA(
      nullptr, runtime_base::ParsedUrl("https://a.test/"),
      base::BindOnce([](std::optional<bool>* out, bool allowed) { *out = allowed; }, &answer));
  EXPECT_EQ(answer, false) << "the page hears a refusal rather than nothing";
}

TEST_F(PageViewDelegateCallsTest, AURLForThisPageThatNoListenerTakesLoadsInIt) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  runtime_base::OpenUrlRequest request{runtime_base::ParsedUrl("data:text/html,taken"), 1, {}};
  // The view's own contents come back to say where the URL went. Loading goes on afterwards, so
  // the address is waited for.
  EXPECT_EQ(view->OnOpenUrlRequest(view->contents(), request), view->contents());
  EXPECT_TRUE(WaitFor([&] { return Text("view.address()") == request.url.text(); }));
  // The listener is asked before the load starts, which is what gives it the chance to take the
  // link.
  EXPECT_EQ(Text("heard[0][0] + ' ' + heard[1][0]"), "link-followed load-started");

  // A listener that destroys the view leaves nothing to load the URL.
  Text(
      "heard = []; prevent = new Set();"
      "PageContent.prototype._emitNativeEvent = function(name) {"
      "  heard.push(name); if (name === 'link-followed') this.destroy(); }");
  // The listener destroys the view inside this call, so the view must notice that it is going and
  // answer null instead of contents that may be freed. `view` is not used after this.
  EXPECT_EQ(view->OnOpenUrlRequest(view->contents(), request), nullptr);
  RunPosted(2);
  // rfind with position 0 tests the beginning of the text. Events of the destruction may follow
  // link-followed, and the next line rules out a load among them.
  EXPECT_EQ(Text("heard.join()").rfind("link-followed", 0), 0u) << Text("heard.join()");
  EXPECT_EQ(Text("heard.indexOf('load-started')"), "-1");
}

TEST_F(PageViewDelegateCallsTest, FullScreenFollowsThePermissionAndEscapeLeavesIt) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  // The handler gets the addresses of `asked` and `status`, so changing `status` later changes its
  // answers without installing it again. Both are locals, which is why the handler is taken off
  // the session at the end of the test.
  std::vector<int32_t> asked;
  int32_t status = kPermissionDenied;
  session()->GetPermissionManager()->SetRequestHandler(base::BindRepeating(
      [](std::vector<int32_t>* asked, int32_t* status, runtime_base::HostedPage*, int32_t kind,
         PermissionResponse response) {
        asked->push_back(kind);
        response.Run(*status);
      },
      &asked, &status));

  view->RequestFullScreen(view->contents(), view->contents()->routing_id());
  RunPosted();
  // The question was put once, under kind 14, so the state below is the effect of the refusal and
  // not of a request that never got through.
  EXPECT_EQ(asked, std::vector<int32_t>{14});
  EXPECT_FALSE(view->host()->full_screen()) << "a refusal does nothing";
  EXPECT_EQ(Heard(), "[]");

  status = kPermissionGranted;
  view->RequestFullScreen(view->contents(), view->contents()->routing_id());
  EXPECT_TRUE(WaitFor([&] { return view->host()->full_screen(); }));
  EXPECT_EQ(Heard(), R"([["enter-page-full-screen"]])");

  // Escape leaves full screen before the record goes on to the window.
  LoggingWindow* window = LinkWindow(view);
  // The window was linked after the page entered full screen, so it was not switched itself. Its
  // log therefore holds the key alone, without a "windowed" line. The true answer comes from the
  // window.
  EXPECT_TRUE(view->HandleKeyboardEvent(view->contents(), KeyOfKind(7, 0x1B)));
  EXPECT_FALSE(view->host()->full_screen());
  EXPECT_EQ(window->log, std::vector<std::string>{"key 27"});
  // Other keys leave it as it is.
  view->host()->set_full_screen(true);
  EXPECT_TRUE(view->HandleKeyboardEvent(view->contents(), KeyOfKind(7, 65)));
  EXPECT_TRUE(view->host()->full_screen());
  // With key forwarding stopped nothing reaches the window; Escape still leaves full screen.
  view->host()->set_stops_keyboard_records(true);
  // False because the record stops before the window. The log keeps its two lines, "key 27" and
  // "key 65", and leaving full screen does not depend on forwarding.
  EXPECT_FALSE(view->HandleKeyboardEvent(view->contents(), KeyOfKind(7, 0x1B)));
  EXPECT_FALSE(view->host()->full_screen());
  EXPECT_EQ(window->log.size(), 2u);

  view->host()->set_full_screen(true);
  view->LeaveFullScreen(view->contents());
  EXPECT_FALSE(view->host()->full_screen());
  // The list was last read after the enter event, so it spans both Escapes above as well as this
  // call, and one leave event is expected in it.
  EXPECT_EQ(Heard(), R"([["leave-page-full-screen"]])");
  session()->GetPermissionManager()->SetRequestHandler({});
}

// The window showing the page follows its full-screen mode: it enters full screen with the page
// and leaves with it, unless it was full-screen on its own, and then it stays so. Escape leaves
// as the page's own request does. The window's observers hear each change of the page's mode.
TEST_F(PageViewDelegateCallsTest, TheWindowFollowsThePagesFullScreenMode) {
  // `window_full_screen` is the window's state before the page asks, and also the state it must
  // have after the page leaves. `by_escape` chooses the way out.
  struct Case {
    const char* name;
    bool window_full_screen;
    bool by_escape;
    std::vector<std::string> log;
  };
  // When windowed, the window is switched before its observers are told, in both directions. When
  // it was already in full screen, the observers hear the page's mode and the window gets no call.
  // With Escape the key comes last, after the page has left.
  const Case cases[] = {
      {"windowed", false, false, {"full screen", "told on", "windowed", "told off"}},
      {"windowed, escape",
       false,
       true,
       {"full screen", "told on", "windowed", "told off", "key 27"}},
      {"full screen already", true, false, {"told on", "told off"}},
      {"full screen already, escape", true, true, {"told on", "told off", "key 27"}},
  };
  session()->GetPermissionManager()->SetRequestHandler(
      base::BindRepeating([](runtime_base::HostedPage*, int32_t, PermissionResponse response) {
        response.Run(kPermissionGranted);
      }));
  // Gives each view its own script name, view0 to view3, so a later case does not replace the
  // global that refers to an earlier view.
  int made = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageViewObject* view = MakeView("view" + std::to_string(made++));
    ASSERT_NE(view, nullptr);
    LoggingWindow* window = LinkWindow(view);
    ContentFullScreenLog observer(&window->log);
    window->AddObserver(&observer);
    // Set directly, to leave the log empty: a SetFullScreen call would add a line that the
    // expected lists do not have.
    window->full_screen = c.window_full_screen;

    view->RequestFullScreen(view->contents(), view->contents()->routing_id());
    ASSERT_TRUE(WaitFor([&] { return view->host()->full_screen(); }));
    EXPECT_TRUE(window->full_screen);
    if (c.by_escape) {
      view->HandleKeyboardEvent(view->contents(), KeyOfKind(7, 0x1B));
    } else {
      view->LeaveFullScreen(view->contents());
    }
    EXPECT_FALSE(view->host()->full_screen());
    EXPECT_EQ(window->full_screen, c.window_full_screen);
    EXPECT_EQ(window->log, c.log);
    // The observer is a local of this round while the window lives on in windows_, so it must be
    // unregistered before the round ends.
    window->RemoveObserver(&observer);
    Heard();
  }
  session()->GetPermissionManager()->SetRequestHandler({});
}

// A page's click asks for full screen: the permission decides, the view raises its enter event
// and the page's document shows the element; Escape leaves on the host side and the document
// leaves with it; a refusal gives the page its error event. The page tells what it heard on its
// console.
TEST_F(PageViewDelegateCallsTest, APagesRequestReachesTheViewAndTheAnswerReachesThePage) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  int32_t status = kPermissionGranted;
  session()->GetPermissionManager()->SetRequestHandler(
      base::BindRepeating([](int32_t* status, runtime_base::HostedPage*, int32_t,
                             PermissionResponse response) { response.Run(*status); },
                          &status));
  // The markup is encoded because it holds characters with a meaning in a URL. With margins at 0
  // and a height of 40, the div lies under the click at 50,20. A click empties the page's list
  // before it asks, and each entry logs the whole list again, so the last console line is the full
  // history since that click.
  Text(
      "view.navigate('data:text/html,' + encodeURIComponent('<style>html, body, div { display: "
      "block; margin: 0 } div { height: 40px }</style><div id=d "
      "onclick=\"heard = []; this.requestFullscreen()\"></div><script>var heard = [];"
      "function tell(text) { heard.push(text); console.log(heard.join(\", \")) }"
      "document.title = \"ready\";"
      "document.addEventListener(\"fullscreenchange\", () => tell(\"shown \" + "
      "(document.fullscreenElement ? document.fullscreenElement.id : \"none\")));"
      "document.addEventListener(\"fullscreenerror\", e => tell(\"error \" + e.target.id));"
      "</script>'))");
  HostedPageContents* contents = view->contents();
  ASSERT_TRUE(WaitFor([&] { return contents->title() == u"ready"; }));
  Heard();
  // A press and a release at the same point make the click. They go through the contents' view as
  // input, so the page asks from a real click handler and not from a script call.
  auto click = [&] {
    for (int32_t kind : {runtime_base::kInputButtonDown, runtime_base::kInputButtonUp}) {
      contents->view()->RouteMouseEvent(
          runtime_base::MakeNativeMouseInput(kind, 50, 20, 50, 20, runtime_base::kMouseButtonLeft,
                                             1, runtime_base::kModifierLeftButton,
                                             runtime_base::CurrentInputTimeStamp()),
          runtime_base::InputLatencyRecord());
    }
  };

  // What the page told on its console since the last look, as the view's events heard.
  std::string told;
  // Each poll empties the event list, so the pieces are collected in `told`. The quotes around the
  // text demand a whole console message: "shown d" does not match inside "shown d, shown none".
  auto page_told = [&](const std::string& text) {
    return WaitFor([&] {
      told += Heard();
      return told.find("\"" + text + "\"") != std::string::npos;
    });
  };

  click();
  ASSERT_TRUE(page_told("shown d")) << told;
  EXPECT_TRUE(view->host()->full_screen());
  EXPECT_NE(told.find(R"(["enter-page-full-screen"])"), std::string::npos) << told;

  // Escape on the host side: the host leaves, and the page's document leaves with it.
  told.clear();
  view->HandleKeyboardEvent(contents, KeyOfKind(7, 0x1B));
  // Checked without waiting: the host's state changes within the call, while the page's document
  // follows later by message.
  EXPECT_FALSE(view->host()->full_screen());
  ASSERT_TRUE(page_told("shown d, shown none")) << told;

  // Refused: the page hears its error and leaves what its request pushed; the host stays as it
  // is.
  told.clear();
  // The second click starts the page's list afresh, so its three entries belong to the refused
  // request. Both "shown none" entries mean that the document had no full-screen element when the
  // change event came.
  status = kPermissionDenied;
  click();
  ASSERT_TRUE(page_told("shown none, error d, shown none")) << told;
  EXPECT_FALSE(view->host()->full_screen());
  // `told` was cleared before the click and holds everything up to the page's last line, so the
  // absence of the enter event covers the whole exchange.
  EXPECT_EQ(told.find("enter-page-full-screen"), std::string::npos) << told;
  session()->GetPermissionManager()->SetRequestHandler({});
}

TEST_F(PageViewDelegateCallsTest, ASubviewHandsItsKeysToItsEmbeddersWindow) {
  PageViewObject* outer = MakeView("outer");
  ASSERT_NE(outer, nullptr);
  // `outer` in the options is the script global that MakeView just made under that name, so the
  // outer view has to come first.
  PageViewObject* inner = MakeView("inner", "{subview: true, embedder: outer}");
  ASSERT_NE(inner, nullptr);
  ASSERT_EQ(inner->embedder(), outer);
  LoggingWindow* window = LinkWindow(outer);
  // The inner view has no window of its own. The true answer and the log line both come from the
  // window linked to the outer one.
  EXPECT_TRUE(inner->HandleKeyboardEvent(inner->contents(), KeyOfKind(7, 66)));
  EXPECT_EQ(window->log, std::vector<std::string>{"key 66"});
  // A subview without an embedder uses its own host, which no window shows.
  PageViewObject* lone = MakeView("lone", "{subview: true}");
  ASSERT_NE(lone, nullptr);
  EXPECT_FALSE(lone->HandleKeyboardEvent(lone->contents(), KeyOfKind(7, 66)));
  EXPECT_EQ(window->log.size(), 1u);
}

// Two questions take different ways back: one answers through a callback, the other by a mark in
// the page's host record. The handler refuses the first and grants the second, so an answer that
// went the wrong way would show. Scripts hear no view event for either.
TEST_F(PageViewDelegateCallsTest, PermissionQuestionsAreTheSessionsToDecide) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  std::vector<int32_t> asked;
  session()->GetPermissionManager()->SetRequestHandler(base::BindRepeating(
      [](std::vector<int32_t>* asked, runtime_base::HostedPage*, int32_t kind,
         PermissionResponse response) {
        asked->push_back(kind);
        response.Run(kind == kPermissionMediaAccess ? kPermissionDenied : kPermissionGranted);
      },
      &asked));
  // Empty until the answer comes, so the wait ends on a refusal just as on a grant.
  std::optional<bool> media;
  view->OnPermissionRequestA(
      view->contents(), runtime_base::ParsedUrl("https://a.test/"),
      base::BindOnce([](std::optional<bool>* out, bool allowed) { *out = allowed; }, &media));
  EXPECT_TRUE(WaitFor([&] { return media.has_value(); }));
  EXPECT_EQ(media, false);
  PageHostRecord* record = FindPageHostRecord(view->contents());
  ASSERT_NE(record, nullptr);
  // Read before the second question, to show that the refusal left the mark alone and that the
  // grant below is what sets it.
  EXPECT_FALSE(record->page_feature_allowed());
  view->OnPermissionRequestB(view->contents());
  EXPECT_TRUE(WaitFor([&] { return record->page_feature_allowed(); }));
  EXPECT_EQ(asked, (std::vector<int32_t>{kPermissionMediaAccess, kPermissionPageFeature}));
  EXPECT_EQ(Heard(), "[]");
  session()->GetPermissionManager()->SetRequestHandler({});
}

TEST_F(PageViewDelegateCallsTest, ARecordIsShownAndItsPartGoesBackToThePage) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  std::vector<std::string> applied;
  // Makes a new record for each call, because it is handed over whole and its callback can run
  // once. The record itself becomes ["colour",3] in script. The part is what decides between the
  // two events.
  auto request = [&](bool with_part) {
    runtime_base::PageRecordRequest record;
    record.record.AddString("colour");
    record.record.AddInteger(3);
    if (with_part) record.part = std::make_unique<base::Value>(std::string("red"));
    record.apply_part = base::BindOnce(
        [](std::vector<std::string>* applied, const base::Value& part) {
          std::string text;
          part.AsString(&text);
          applied->push_back(text);
        },
        &applied);
    return record;
  };
  EXPECT_TRUE(view->OnPageRecordRequest(view->contents(), request(false)));
  EXPECT_EQ(Heard(), R"([["record-asked",["colour",3]]])");
  // Without a part the page's callback must not run. With one it gets the part, "red", and scripts
  // hear record-part-applied in place of record-asked.
  EXPECT_TRUE(applied.empty());
  EXPECT_TRUE(view->OnPageRecordRequest(view->contents(), request(true)));
  EXPECT_EQ(Heard(), R"([["record-part-applied",["colour",3]]])");
  EXPECT_EQ(applied, std::vector<std::string>{"red"});
}

// The two loads are waited for one after the other, so that each has become a history entry before
// the step of -1. The command answers false even though the page does move, so the answer is no
// sign of failure.
TEST_F(PageViewDelegateCallsTest, AHistoryCommandMovesThePageAndAnswersFalse) {
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  Text("view.navigate('data:text/html,one')");
  ASSERT_TRUE(WaitFor([&] { return Text("view.address()") == "data:text/html,one"; }));
  Text("view.navigate('data:text/html,two')");
  ASSERT_TRUE(WaitFor([&] { return Text("view.address()") == "data:text/html,two"; }));
  EXPECT_FALSE(view->OnNavigatorCommandRequest(view->contents(), -1));
  EXPECT_TRUE(WaitFor([&] { return Text("view.address()") == "data:text/html,one"; }));
}

// New contents a page made get a window view of their own; added, they are watched, and a
// listener that takes them refuses them: their view says its page is closing and the contents go
// once the call has returned, while the opener goes on.
TEST_F(PageViewDelegateCallsTest, AddedContentsThatAListenerTakesGoThroughTheirNewView) {
  PageViewObject* opener = MakeView("opener");
  ASSERT_NE(opener, nullptr);
  auto created = std::make_unique<HostedPageContents>(session()->request_context_getter());
  // Ownership moves into the call below, so this bare pointer is kept to find the new contents'
  // view afterwards.
  HostedPageContents* added = created.get();
  opener->OnContentsCreated(opener->contents(), std::move(created), "frame", "https://a.test/n");
  const std::string made = Heard();
  // The new view's id is not known yet, so the text is checked in two parts around it: the
  // beginning up to "view " and the end from the frame name on.
  EXPECT_EQ(made.rfind(R"([["page-contents-created","view )", 0), 0u) << made;
  EXPECT_NE(made.find(R"(,"frame","https://a.test/n"]])"), std::string::npos) << made;
  Text("var made = heard; heard = []");
  PageViewObject* added_view = PageViewObject::GetOrCreatePageViewObject(isolate(), added).second;
  ASSERT_NE(added_view, nullptr);
  EXPECT_EQ(added_view->mode(), kPageViewWindow);
  EXPECT_NE(added_view->host(), nullptr) << "the new view owns the new contents";
  const std::string added_id = std::to_string(added_view->GetRegistryId());

  // Not taken: nothing happens to the new contents.
  opener->OnContentsAdded(opener->contents(), added, 4, HostRect{1, 2, 30, 40}, true);
  // Watched as soon as they are added, whether or not a listener takes them. The event's payload
  // is the view, the disposition's text (4 is "new-tab-behind"), the flag, and then x, y, width
  // and height as separate numbers.
  EXPECT_TRUE(PageViewObject::IsWatchedNewContents(added));
  EXPECT_EQ(Heard(), R"([["contents-attached","view )" + added_id +
                         R"(","new-tab-behind",true,1,2,30,40]])");
  // Runs posted tasks before looking again, since refused contents go after the call has returned.
  // Still being there at once would prove nothing.
  RunPosted(2);
  EXPECT_EQ(added_view->contents(), added);

  Prevent("['contents-attached']");
  // page-closing is heard within the call, right after the event that was taken, while destroyed
  // comes later. The contents therefore outlive the caller's use of them.
  opener->OnContentsAdded(opener->contents(), added, 5, HostRect{0, 0, 10, 10}, false);
  EXPECT_EQ(Heard(), R"([["contents-attached","view )" + added_id +
                         R"(","new-window",false,0,0,10,10],["page-closing"]])");
  // From here the contents may be gone. The pointer serves as a value to look up, and neither
  // `added` nor `added_view` may be followed any more.
  EXPECT_TRUE(WaitFor([&] { return !PageViewObject::IsWatchedNewContents(added); }));
  EXPECT_EQ(Text("heard.map((e) => e[0]).join()"), "destroyed");
  // The opener goes on.
  Text("heard = []; opener.navigate('data:text/html,still')");
  EXPECT_TRUE(WaitFor([&] { return Text("opener.address()") == "data:text/html,still"; }));
}

// The main process's client decides a child's request to open a page: flag 1 or flag 2 alone
// open it natively; flags 2 and 3 refuse it; a child without flags leaves it to the script side
// (refused natively), whose page view hears it after a posted task while the application object
// lives, and nothing is posted without one.
TEST_F(PageViewDelegateCallsTest, OpenRequestsTheScriptSideDecidesReachThePageView) {
  PageViewObject* view = MakeView("view", "{isBackgroundPage: true}");
  ASSERT_NE(view, nullptr);
  // The child's id can be read once the page has a process, and the decisions below are kept by
  // that id.
  ASSERT_TRUE(WaitFor([&] { return view->contents()->process() != nullptr; }));
  const int32_t child = view->contents()->process()->child_id();
  const int32_t frame = view->contents()->routing_id();
  ASSERT_TRUE(view->contents()->OwnsFrame(frame));
  MainProcessClient client;
  // Creating this object is not enough for requests to be passed on: the application path stays
  // empty until InstallApplicationModule has run further down, and the first request is made in
  // between.
  auto application = std::make_unique<ApplicationObject>();
  // Disposition 6 is heard as "new-window". `entries` is gone when this returns, before the posted
  // task runs, so nothing that is posted may keep the pointer.
  auto request = [&](int32_t frame_id, bool* forward) {
    base::ValueList entries;
    entries.AddString("e");
    return client.DecideOpenRequest(child, frame_id, runtime_base::ParsedUrl("https://a.test/w"),
                                    "named", 6, {"f"}, &entries, forward);
  };
  struct Case {
    const char* name;
    std::optional<ChildFlags> flags;
    bool answer;
    const char* heard;
  };
  // Before the application object: nothing is posted, and the request is refused.
  ASSERT_FALSE(CurrentApplicationPathText().has_value());
  bool forward = true;
  EXPECT_FALSE(request(frame, &forward));
  EXPECT_TRUE(forward);
  RunPosted(2);
  EXPECT_EQ(Heard(), "[]");

  v8::Local<v8::Object> exports = v8::Object::New(isolate());
  InstallApplicationModule(exports, v8::Undefined(isolate()), context());
  SetGlobal("exports", exports);
  ASSERT_TRUE(CurrentApplicationPathText().has_value());
  // Flag 1 outweighs the others: with all three set the request is opened natively, although 2 and
  // 3 without it refuse. A refusal by flags is silent, while the case without flags is refused
  // with the same answer and then heard by the page view.
  const Case kCases[] = {
      {"flag 1", ChildFlags{true, false, false}, true, "[]"},
      {"flag 2", ChildFlags{false, true, false}, true, "[]"},
      {"flags 1, 2 and 3", ChildFlags{true, true, true}, true, "[]"},
      {"flags 2 and 3", ChildFlags{false, true, true}, false, "[]"},
      {"no flags", std::nullopt, false,
       R"([["open-asked","https://a.test/w","named","new-window",["f"]]])"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.flags) {
      client.SetChildFlags(child, *c.flags);
    } else {
      client.OnChildHostDestroyed(child);  // forgets the child's flags
    }
    bool forward = true;
    // `forward` starts true in every round and must be cleared by the call, so a granted request
    // that left it untouched would fail below.
    EXPECT_EQ(request(frame, &forward), c.answer);
    EXPECT_EQ(forward, !c.answer) << "cleared exactly when the child opens it itself";
    EXPECT_EQ(Heard(), "[]") << "nothing before the posted task";
    RunPosted(2);
    EXPECT_EQ(Heard(), c.heard);
  }
  // A frame the child's page does not own finds no view.
  client.OnChildHostDestroyed(child);
  // The answer is the same refusal as for a frame the page owns. The difference is that no view is
  // found for it, so no event follows.
  EXPECT_FALSE(request(frame + 1000, &forward));
  RunPosted(2);
  EXPECT_EQ(Heard(), "[]");
}

// A page's scripts read and move the window that shows the page and run their dialogs, which the
// desktop's canned answers answer: every request crosses from the page process to the main
// process. A rectangle of a negative size and a dialog text longer than a dialog takes are
// refused there with a logged error, and the page goes on as after a dismissal.
TEST_F(PageViewDelegateCallsTest, APagesScriptsMoveTheirWindowAndRunTheirDialogs) {
  win::DialogResponder::Get().Reset();
  // An answer is picked by a text the dialog's question contains. `button` matters for message
  // boxes and `value` for text inputs, where no value without a cancel means that the text is left
  // as it was offered.
  const auto answer = [](win::DialogKind kind, std::u16string text, int button, bool cancelled,
                         std::optional<std::u16string> value) {
    win::DialogAnswer given;
    given.kind = kind;
    given.text_contains = std::move(text);
    given.button = button;
    given.cancelled = cancelled;
    given.value = std::move(value);
    win::DialogResponder::Get().AddAnswer(given);
  };
  answer(win::DialogKind::kMessageBox, u"Hello", win::kIdOk, false, std::nullopt);
  answer(win::DialogKind::kMessageBox, u"Sure?", win::kIdOk, false, std::nullopt);
  answer(win::DialogKind::kMessageBox, u"Really?", win::kIdCancel, false, std::nullopt);
  answer(win::DialogKind::kTextInput, u"Your name?", 0, false, u"Bo");
  answer(win::DialogKind::kTextInput, u"Your age?", 0, true, std::nullopt);
  answer(win::DialogKind::kTextInput, u"Your town?", 0, false, std::nullopt);

  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  LoggingWindow* window = LinkWindow(view);
  window->SetBounds({10, 20, 800, 600}, false);
  // Has to exist before the page loads, because both refusals are logged while the page's script
  // runs.
  base::test::LogCapture capture;
  // The title is set last, so a title that is not empty means that every call has come back. The
  // script collects what each call gave and hands it over as JSON in that title.
  Text(
      "view.navigate('data:text/html,' + encodeURIComponent('<script>"
      "const told = []; const rect = () => [screenX, screenY, outerWidth, outerHeight].join();"
      "told.push(rect()); moveTo(120, 80); resizeTo(640, 480); told.push(rect());"
      "moveBy(-20, 10); resizeBy(10, -30); told.push(rect());"
      "resizeTo(-5, -5); told.push(rect());"
      "told.push(alert(\"Hello\"), confirm(\"Sure?\"), confirm(\"Really?\"),"
      "  prompt(\"Your name?\", \"Ann\"), prompt(\"Your age?\", \"9\"),"
      "  prompt(\"Your town?\", \"Oslo\"), confirm(\"x\".repeat(70000)));"
      "document.title = JSON.stringify(told);</script>'))");
  HostedPageContents* contents = view->contents();
  ASSERT_TRUE(WaitFor([&] { return !contents->title().empty(); }));
  // From 120,80 and 640 by 480, moveBy(-20, 10) gives 100,90 and resizeBy(10, -30) gives 650 by
  // 450. The refused resizeTo leaves that rectangle alone. alert returns nothing, which JSON
  // writes as null. The cancelled prompt is null, the one without a value keeps "Oslo", and the
  // confirm that is too long is false.
  EXPECT_EQ(base::ConvertWideToUtf8(contents->title()),
            R"(["10,20,800,600","120,80,640,480","100,90,650,450","100,90,650,450",null,true,)"
            R"(false,"Bo",null,"Oslo",false])");
  EXPECT_EQ(window->GetBounds(), (WindowRect{100, 90, 650, 450}));
  EXPECT_TRUE(capture.Contains(base::kLogError, "a window rectangle of a negative size"));
  EXPECT_TRUE(capture.Contains(base::kLogError, "a script dialog text longer than"));

  // The dialogs were the window's, in the order the page ran them.
  const std::vector<win::DialogRecord> asked = win::DialogResponder::Get().Asked();
  // The page ran seven dialogs. The one with 70000 characters was refused before it could be
  // shown, so the desktop was asked six times.
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[0].question.text, u"Hello");
  EXPECT_EQ(asked[0].question.buttons, std::vector<std::u16string>{u"OK"});
  EXPECT_EQ(asked[3].question.kind, win::DialogKind::kTextInput);
  EXPECT_EQ(asked[3].question.value, u"Ann");
  EXPECT_TRUE(win::DialogResponder::Get().Unused().empty());
  win::DialogResponder::Get().Reset();
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST_F(PageViewDelegateCallsTest, ASearchIsAnsweredByThePageUnderItsOwnNumberOnly) {
  using runtime_base::HostMessage;
  PageViewObject* view = MakeView("view");
  ASSERT_NE(view, nullptr);
  HostedPageContents* contents = view->contents();
  Text("view.navigate('data:text/html,<title>ready</title>needle')");
  ASSERT_TRUE(WaitFor([&] { return contents->title() == u"ready"; }));
  Heard();
  // The page process answers the search it was sent, once, as its last answer.
  EXPECT_EQ(Text("view.searchText('needle', {exactCase: true})"), "1");
  std::string heard;
  ASSERT_TRUE(WaitFor([&] {
    // Heard() empties the list at each poll, so the pieces are added up. Otherwise an answer seen
    // in one round would be lost to the checks after the wait.
    heard += Heard();
    return heard.find("query-results") != std::string::npos;
  }));
  EXPECT_NE(heard.find(R"("requestNo":1,)"), std::string::npos) << heard;
  EXPECT_NE(heard.find(R"("isLastReply":true)"), std::string::npos) << heard;

  // Answers the page makes up are outside input: only a number the view handed out, with counts
  // that are not negative, reaches scripts.
  const int32_t main = contents->routing_id();
  const auto deliver = [&](const HostMessage& message) {
    return view->host()->OnPageMessage(contents, message);
  };
  HostMessage unreadable(main, TextQueryResultMessage::kType);
  unreadable.WriteInt32(1);
  struct Case {
    const char* name;
    TextQueryResultMessage message;
    bool heard;
  };
  // One search was made, so 1 is the sole number handed out. It is still accepted after its last
  // answer has been heard. Number 2 would be the next and is refused until a search takes it.
  const Case kCases[] = {
      {"a number handed out", TextQueryResultMessage(main, 1, 2, HostRect{1, 2, 3, 4}, 1, true),
       true},
      {"a number not yet handed out", TextQueryResultMessage(main, 2, 2, HostRect{}, 1, true),
       false},
      {"no number", TextQueryResultMessage(main, 0, 2, HostRect{}, 1, true), false},
      {"a negative count", TextQueryResultMessage(main, 1, -1, HostRect{}, 1, true), false},
      {"a negative ordinal", TextQueryResultMessage(main, 1, 1, HostRect{}, -5, true), false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // A refused answer counts as handled all the same: it is dropped here and goes no further.
    // Whether it was believed shows in the events alone.
    EXPECT_TRUE(deliver(c.message));
    EXPECT_EQ(Heard().find("query-results") != std::string::npos, c.heard);
  }
  EXPECT_TRUE(deliver(unreadable));
  EXPECT_EQ(Heard(), "[]");
}

}  // namespace
}  // namespace app
