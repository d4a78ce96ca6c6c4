// The page view's answers to its contents' notices, its holder's notices and its off-screen
// frames, over real page views in a real script environment: the event each gives (by name, of
// the length it must have), its payload in order, and what else it does.

#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/offscreen/offscreen_contents_view.h"
#include "app/api/offscreen/view_host.h"
#include "app/api/page/page_contents_holder.h"
#include "app/api/page/page_notice_payloads.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/host/test/test_windows.h"
#include "base/values/value_dictionary.h"
#include "runtime_base/loader/net_errors.h"
#include "runtime_base/page/contents_notices.h"

namespace app {
namespace {

using runtime_base::ContentsFrame;
using runtime_base::FrameNavigationRecord;
using runtime_base::ParsedUrl;

class PageViewNoticesTest : public PageProcessScriptTest {
 protected:
  PageViewNoticesTest() : PageProcessScriptTest("notices-test") {}

  void SetUp() override {
    PageProcessScriptTest::SetUp();
    v8::HandleScope scope(isolate());
    v8::Local<v8::Value> options = Run("({session: partition})");
    ASSERT_FALSE(options.IsEmpty()) << LastErrorMessage();
    auto [wrapper, view] = PageViewObject::CreatePageViewObject(
        isolate(), ScriptDictionary(isolate(), options.As<v8::Object>()));
    ASSERT_NE(view, nullptr);
    view_ = view;
    SetGlobal("view", wrapper);
    // Every event is heard with its payload.
    ASSERT_FALSE(Run("var heard = [];"
                     "view._emitNativeEvent = function(name, event, ...payload) {"
                     "  heard.push([name, ...payload]);"
                     "};")
                     .IsEmpty())
        << LastErrorMessage();
  }
  // An offscreen page view of the test's partition, as the script global `offscreen`; null when
  // it could not be made.
  PageViewObject* MakeOffscreenView() {
    v8::Local<v8::Value> options = Run("({session: partition, offscreen: true})");
    if (options.IsEmpty()) return nullptr;
    auto [wrapper, offscreen] = PageViewObject::CreatePageViewObject(
        isolate(), ScriptDictionary(isolate(), options.As<v8::Object>()));
    if (offscreen != nullptr) SetGlobal("offscreen", wrapper);
    return offscreen;
  }
  void TearDown() override {
    if (view_ != nullptr) Text("view.destroy()");
    PageProcessScriptTest::TearDown();
  }

  // What was heard since the last call, as JSON.
  std::string Heard() { return Text("JSON.stringify(heard.splice(0))"); }

  PageViewObject* view_ = nullptr;
};

TEST_F(PageViewNoticesTest, EachNoticeGivesItsEventWithItsPayloadInOrder) {
  const ContentsFrame main;
  const ContentsFrame child(&main, u"inner words");
  const ParsedUrl url("http://a.test/page");
  struct Case {
    const char* what;
    std::function<void(PageViewObject*)> notify;
    const char* heard;
  };
  const Case kCases[] = {
      {"status 2", [](PageViewObject* v) { v->OnStatusCode(2); }, R"([["stat-ok",true]])"},
      {"status 200", [](PageViewObject* v) { v->OnStatusCode(200); }, R"([["stat-ok",false]])"},
      {"service record", [](PageViewObject* v) { v->OnServiceRecord(u"first", u"\u00e9t\u00e9"); },
       "[[\"service-record\",\"first\",\"\u00e9t\u00e9\"]]"},
      {"signal A", [](PageViewObject* v) { v->OnPageSignalA(); }, R"([["page-signal-a-arrived"]])"},
      {"signal B", [](PageViewObject* v) { v->OnPageSignalB(); }, R"([["signal-b-hit"]])"},
      {"signal C", [](PageViewObject* v) { v->OnPageSignalC(); }, R"([["page-signal-c-hit"]])"},
      {"signal D", [](PageViewObject* v) { v->OnPageSignalD(); }, R"([["page-signal-d-on"]])"},
      // Colour 0 has no payload at all; other colours their red, green and blue bytes.
      {"colour 0", [](PageViewObject* v) { v->OnPageColorChanged(0); },
       R"([["page-color-was-changed"]])"},
      {"a colour", [](PageViewObject* v) { v->OnPageColorChanged(0x1A2B3C); },
       R"([["page-color-was-changed","#1a2b3c"]])"},
      {"a colour with its top byte set",
       [](PageViewObject* v) { v->OnPageColorChanged(0xFF0000FF); },
       R"([["page-color-was-changed","#0000ff"]])"},
      {"top-frame notice of the main frame",
       [&](PageViewObject* v) { v->OnTopFrameNotice(&main, url); }, R"([["top-frame"]])"},
      {"top-frame notice of a child frame",
       [&](PageViewObject* v) { v->OnTopFrameNotice(&child, url); }, "[]"},
      {"the main frame's document", [&](PageViewObject* v) { v->OnFrameDone(&main, url); },
       R"([["frame-document-loaded",true],["document-loaded"]])"},
      {"a child frame's document", [&](PageViewObject* v) { v->OnFrameDone(&child, url); },
       R"([["frame-document-loaded",false]])"},
      {"a child frame's failed load",
       [&](PageViewObject* v) { v->OnFrameLoadFailed(&child, url, -105, u"no such name"); },
       R"([["loading-error",-105,"no such name","http://a.test/page",false]])"},
      {"the main frame's failed load",
       [&](PageViewObject* v) { v->OnFrameLoadFailed(&main, url, -6, u""); },
       R"([["loading-error",-6,"","http://a.test/page",true]])"},
      {"a frame's text", [&](PageViewObject* v) { v->OnFrameText(&child, 4); },
       R"([["frame-text-changed","inner words"]])"},
      {"no frame's text", [](PageViewObject* v) { v->OnFrameText(nullptr, 4); },
       R"([["frame-text-changed",""]])"},
      {"the URL list",
       [](PageViewObject* v) {
         v->OnUrlList({{1, ParsedUrl("http://b.test/")},
                       {2, ParsedUrl("http://c.test/")},  // another kind
                       {1, std::nullopt},                 // no URL
                       {1, ParsedUrl("http://a.test/")},
                       {1, ParsedUrl("http://b.test/")}});  // twice
       },
       R"([["page-links-collected",["http://a.test/","http://b.test/"]]])"},
      {"an empty URL list", [](PageViewObject* v) { v->OnUrlList({}); },
       R"([["page-links-collected",[]]])"},
      {"holder notice", [](PageViewObject* v) { v->OnHolderNotice(); },
       R"([["holder-notice-raised"]])"},
      {"front-end notice", [](PageViewObject* v) { v->OnFrontEndNotice(); },
       R"([["examiner-notices"]])"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    c.notify(view_);
    EXPECT_EQ(Heard(), c.heard);
  }
}

TEST_F(PageViewNoticesTest, NavigationRecordsCarryTheirFieldsAndTheFlagsRowRunsItsOperationFirst) {
  FrameNavigationRecord record;
  record.first_flag = true;
  record.url = ParsedUrl("http://a.test/from");
  record.second_url = ParsedUrl("http://a.test/to");
  record.value = 7;
  record.text_a = "alpha";
  record.text_b = "beta";
  record.fields.StoreIntegerForKey("count", 3);
  view_->OnFrameRecordA(record);
  view_->OnFrameRecordB(record);
  EXPECT_EQ(Heard(),
            R"([["frame-navigation-started",true,"http://a.test/from","http://a.test/to",7,)"
            R"("alpha","beta",{"count":3},""],)"
            R"(["frame-navigation-changed",true,"http://a.test/from","http://a.test/to",7,)"
            R"("alpha","beta",{"count":3},""]])");

  // The operation runs before the event: it sees nothing heard yet.
  std::string heard_before;
  record.flag_d = true;
  record.object_operation = [&] {
    heard_before = Text("String(heard.length)");
    return ParsedUrl("http://a.test/object");
  };
  view_->OnFrameRecordFlags(record);
  EXPECT_EQ(heard_before, "0");
  EXPECT_EQ(Heard(), R"([["frame-record-flags-stated","http://a.test/object",true,false]])");
  // Without an operation the URL is empty.
  record.object_operation = nullptr;
  view_->OnFrameRecordFlags(record);
  EXPECT_EQ(Heard(), R"([["frame-record-flags-stated","",true,false]])");
}

TEST_F(PageViewNoticesTest, AFinishedNavigationRecordTakesOneBranch) {
  const std::string aborted = runtime_base::NetErrorText(runtime_base::kNetAborted);
  const std::string refused = runtime_base::NetErrorText(-102);
  struct Case {
    const char* what;
    bool p, q, c, f;
    int32_t code;
    std::string heard;
  };
  const Case kCases[] = {
      {"P, not Q, C and F", true, false, true, true, 0,
       R"([["same-page-navigation","http://a.test/x",true]])"},
      {"P, not Q, C without F", true, false, true, false, 0,
       R"([["same-page-navigation","http://a.test/x",false]])"},
      {"P, not Q, F without C", true, false, false, true, 0,
       R"([["url-reported","http://a.test/x"]])"},
      {"P, not Q, neither C nor F", true, false, false, false, -102, "[]"},
      // Every other record reports its end; a given-up one is no failure.
      {"code -3", false, false, false, true, runtime_base::kNetAborted,
       R"([["frame-navigation-finished",-3,")" + aborted + R"(","http://a.test/x",true]])"},
      {"another code", true, true, true, false, -102,
       R"([["frame-navigation-finished",-102,")" + refused + R"(","http://a.test/x",false],)" +
           R"(["loading-error",-102,")" + refused + R"(","http://a.test/x",false]])"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    FrameNavigationRecord record;
    record.url = ParsedUrl("http://a.test/x");
    record.flag_p = c.p;
    record.flag_q = c.q;
    record.flag_c = c.c;
    record.first_flag = c.f;
    record.error_code = c.code;
    view_->OnFrameRecordDone(record);
    EXPECT_EQ(Heard(), c.heard);
  }
}

TEST_F(PageViewNoticesTest, EventNamesHaveTheirLengthsAndAPageChannelCannotTakeThem) {
  struct Name {
    const char* name;
    size_t length;
  };
  const Name kNames[] = {
      {PageViewObject::kStatusEvent, 7},          {PageViewObject::kServiceRecordEvent, 14},
      {PageViewObject::kSignalAEvent, 21},        {PageViewObject::kSignalBEvent, 12},
      {PageViewObject::kSignalCEvent, 17},        {PageViewObject::kSignalDEvent, 16},
      {PageViewObject::kColorEvent, 22},          {PageViewObject::kTopFrameEvent, 9},
      {PageViewObject::kFrameDoneEvent, 21},      {PageViewObject::kMainDocumentEvent, 15},
      {PageViewObject::kLoadFailEvent, 13},       {PageViewObject::kNavigationAEvent, 24},
      {PageViewObject::kNavigationBEvent, 24},    {PageViewObject::kSamePageEvent, 20},
      {PageViewObject::kUrlReportedEvent, 12},    {PageViewObject::kNavigationDoneEvent, 25},
      {PageViewObject::kFrameTextEvent, 18},      {PageViewObject::kUrlListEvent, 20},
      {PageViewObject::kRecordFlagsEvent, 25},    {PageViewObject::kHolderNoticeEvent, 20},
      {PageViewObject::kFrontEndNoticeEvent, 16}, {PageViewObject::kFrontEndOpenedEvent, 15},
      {PageViewObject::kFrontEndClosedEvent, 15}, {PageViewObject::kOffscreenFrameEvent, 5},
      {PageViewObject::kFrontEndViewCommand, 29},
  };
  for (const Name& n : kNames) {
    SCOPED_TRACE(n.name);
    EXPECT_EQ(strlen(n.name), n.length);
    if (n.length != 29) {
      EXPECT_TRUE(PageViewObject::IsViewEventName(n.name));
    }
  }
  // The pairs that share a length are different texts.
  EXPECT_STRNE(PageViewObject::kNavigationAEvent, PageViewObject::kNavigationBEvent);
  EXPECT_STRNE(PageViewObject::kFrontEndOpenedEvent, PageViewObject::kFrontEndClosedEvent);
  EXPECT_FALSE(PageViewObject::IsViewEventName("page-signal"));
}

TEST_F(PageViewNoticesTest, AnOffscreenFrameIsItsAreaAndAnImageOfItsPixels) {
  gfx2d::Bitmap bitmap;
  ASSERT_TRUE(bitmap.Allocate(gfx2d::ImageInfo::MakeN32Premul(4, 3)));
  view_->OnOffscreenFrame({1, 2, 4, 3}, bitmap);
  EXPECT_EQ(Text("JSON.stringify([heard[0][0], heard[0][1], heard[0][2].getSize()])"),
            R"(["paint",{"x":1,"y":2,"width":4,"height":3},{"width":4,"height":3}])");
  view_->OnOffscreenFrame({0, 0, 0, 0}, gfx2d::Bitmap());
  EXPECT_EQ(Text("String(heard[1][2].isEmpty())"), "true");
}

TEST_F(PageViewNoticesTest, APaintingOffscreenViewGetsEachNewFrameOfItsPage) {
  v8::HandleScope scope(isolate());
  PageViewObject* offscreen = MakeOffscreenView();
  ASSERT_NE(offscreen, nullptr);
  Run("var painted = []; offscreen._emitNativeEvent = function(name, event, ...payload) {"
      "  if (name === 'paint') painted.push([payload[0], payload[1].getSize()]);"
      "};");
  runtime_base::SizedPageView* page_view = offscreen->contents()->view();
  page_view->Resize(40, 30);
  // Frames go out at the view's frame rate, in a later task each.
  auto painted_count = [&] { return Text("String(painted.length)"); };
  ASSERT_TRUE(WaitFor([&] { return painted_count() == "1"; }));
  EXPECT_EQ(Text("JSON.stringify(painted.splice(0))"),
            R"([[{"x":0,"y":0,"width":40,"height":30},{"width":40,"height":30}]])");
  // While it does not paint, frames go nowhere; nor do a window view's.
  Text("offscreen.haltPainting()");
  page_view->Resize(20, 10);
  view_->contents()->view()->Resize(20, 10);
  const runtime_base::WidgetHost* widget = offscreen->offscreen_view()->main_widget();
  const size_t signals = widget->sent_begin_frames().size();
  ASSERT_TRUE(WaitFor([&] { return widget->sent_begin_frames().size() > signals + 1; }));
  RunPosted(2);
  EXPECT_EQ(Text("JSON.stringify(painted.splice(0))"), "[]");
  EXPECT_EQ(Text("JSON.stringify(heard.filter(h => h[0] === 'paint'))"), "[]");
  // Painting again delivers the whole view once; the page's next frame follows.
  Text("offscreen.beginPainting()");
  page_view->Show(0xFF102030);
  ASSERT_TRUE(WaitFor([&] { return painted_count() == "2"; }));
  EXPECT_EQ(Text("JSON.stringify(painted.splice(0))"),
            R"([[{"x":0,"y":0,"width":20,"height":10},{"width":20,"height":10}],)"
            R"([{"x":0,"y":0,"width":20,"height":10},{"width":20,"height":10}]])");
  Text("offscreen.destroy()");
  RunPosted(2);
}

TEST_F(PageViewNoticesTest, AnOffscreenViewAtRestAsksForFramesAgainWhenItsPageWantsOne) {
  v8::HandleScope scope(isolate());
  PageViewObject* offscreen = MakeOffscreenView();
  ASSERT_NE(offscreen, nullptr);
  const runtime_base::WidgetHost* widget = offscreen->offscreen_view()->main_widget();
  ViewHost* view = offscreen->offscreen_view()->main_view();
  ASSERT_NE(view, nullptr);
  // With nothing new from either side, the signals stop.
  ASSERT_TRUE(WaitFor([&] { return !view->frame_pacer()->active(); }));
  const size_t signals = widget->sent_begin_frames().size();
  // The page process has something to draw (it draws only at a signal): the signals start again
  // and the page hears the next one.
  runtime_base::PageFrameMessageHandler* handler = offscreen->contents()->frame_message_handler();
  ASSERT_NE(handler, nullptr);
  handler->OnPageFrameWanted();
  EXPECT_TRUE(view->frame_pacer()->active());
  ASSERT_TRUE(WaitFor([&] { return widget->sent_begin_frames().size() > signals; }));
  Text("offscreen.destroy()");
  RunPosted(2);
}

TEST_F(PageViewNoticesTest, AnOpenedFrontEndGetsItsViewTheViewsIdAndThePagesWindow) {
  PageContentsHolder* holder = view_->host()->holder();
  ASSERT_NE(holder, nullptr);
  EXPECT_NE(holder->delegate(), nullptr);
  test::TestPageContents window_contents;
  test::TestPageHost window_host(&window_contents);
  test::RecordingWindow window(&window_host, ScriptDictionary());
  view_->host()->SetHostWindow(&window);

  // What the listener sees when it hears the opening: every other step came first.
  Run("view._emitNativeEvent = function(name) {"
      "  const front = view.debuggerPageContent;"
      "  heard.push([name, front === undefined ? null : front.id !== view.id]);"
      "}");
  holder->AttachFrontEnd(std::make_unique<runtime_base::HostedPageContents>(
      partition()->backend()->request_context_getter()));
  runtime_base::HostedPageContents* front_end = holder->GetFrontEndContents();
  ASSERT_NE(front_end, nullptr);
  EXPECT_EQ(Heard(), R"([["examiner-opened",true]])");
  EXPECT_EQ(Text("view.debuggerPageContent.getMode()"), PageViewModeToText(kPageViewRemote));
  ASSERT_EQ(holder->front_end_commands().size(), 1u);
  EXPECT_EQ(holder->front_end_commands()[0].name, PageViewObject::kFrontEndViewCommand);
  int32_t id = 0;
  EXPECT_TRUE(holder->front_end_commands()[0].argument.AsInteger(&id));
  EXPECT_EQ(id, view_->GetRegistryId());
  HostWindowAttachment* attachment = HostWindowAttachment::Find(front_end);
  ASSERT_NE(attachment, nullptr);
  EXPECT_EQ(attachment->window(), &window);

  // A second front end replaces the first: closed, then opened with a new view.
  const std::string first_id = Text("String(view.debuggerPageContent.id)");
  view_->host()->SetHostWindow(nullptr);
  holder->AttachFrontEnd(std::make_unique<runtime_base::HostedPageContents>(
      partition()->backend()->request_context_getter()));
  EXPECT_EQ(Heard(), R"([["examiner-closed",null],["examiner-opened",true]])");
  EXPECT_NE(Text("String(view.debuggerPageContent.id)"), first_id);
  EXPECT_EQ(holder->front_end_commands().size(), 2u);
  // No window shows the page now: the new front end is shown in none either.
  EXPECT_EQ(HostWindowAttachment::Find(holder->GetFrontEndContents()), nullptr);

  // Closing lets the view go first.
  holder->DetachFrontEnd();
  EXPECT_EQ(Heard(), R"([["examiner-closed",null]])");
  EXPECT_EQ(Text("String(view.debuggerPageContent)"), "undefined");
  EXPECT_EQ(holder->GetFrontEndContents(), nullptr);
  holder->DetachFrontEnd();
  EXPECT_EQ(Heard(), "[]");
  RunPosted(2);
}

}  // namespace
}  // namespace app
