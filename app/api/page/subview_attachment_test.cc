// Subview page views and their sizers over real pages in real page processes: a subview is made
// with a sizer and the sizer's preferred size, the embedded-pages module shows it in its
// embedder (the attach event, the embedder's zoom followed), its real size changes and new
// documents reach its script object, and it leaves its embedder when either view goes.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/page/embedded_contents_module.h"
#include "app/api/page/embedded_view_sizer.h"
#include "app/api/page/page_view_object.h"
#include "app/api/page/test/page_process_script_fixture.h"
#include "app/host/test/test_windows.h"
#include "runtime_base/page/contents_notices.h"

namespace app {
namespace {

class SubviewAttachmentTest : public PageProcessScriptTest {
 protected:
  SubviewAttachmentTest() : PageProcessScriptTest("subview-test") {}

  void SetUp() override {
    PageProcessScriptTest::SetUp();
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallEmbeddedContentsModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("guests", exports);
    SetGlobal("PageContent", PageViewObject::GetPageViewClassTemplate(isolate())
                                 ->GetFunction(context())
                                 .ToLocalChecked());
    // Every event is heard as [view id, name, ...payload].
    ASSERT_FALSE(Run(R"(
      var heard = [];
      PageContent.prototype._emitNativeEvent = function(name, event, ...payload) {
        heard.push([this.id, name, ...payload]);
      };
    )")
                     .IsEmpty())
        << LastErrorMessage();
  }
  void TearDown() override {
    DestroyViews();
    RunPosted(3);
    PageProcessScriptTest::TearDown();
  }

  // The sizer's events heard since the last call, as JSON, each with the id of its view.
  std::string SizerEvents() {
    return Text(
        "JSON.stringify(heard.splice(0).filter((e) => "
        "['did-attach', 'size-changed', 'page-change'].includes(e[1])))");
  }
  // Loads a small document into the view called `name` and waits for it: a page with a process
  // has a zoom level of its own.
  bool Load(const std::string& name) {
    Text(name + ".navigate('data:text/html," + name + "')");
    return WaitFor([&] {
      return Text("heard.some((e) => e[0] == " + name + ".id && e[1] == 'load-finished')") ==
             "true";
    });
  }
  static GeometrySize ViewSizeOf(PageViewObject* view) {
    return {view->contents()->view()->width(), view->contents()->view()->height()};
  }
};

TEST_F(SubviewAttachmentTest, ASubviewIsThreeHundredSquareUntilTheEmbeddedPagesModuleShowsIt) {
  PageViewObject* host = MakeView("host");
  PageViewObject* inner = MakeView("inner", "{subview: true, embedder: host}");
  ASSERT_NE(host, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(host->sizer(), nullptr) << "only subviews have a sizer";
  ASSERT_NE(inner->sizer(), nullptr);
  EXPECT_EQ(inner->sizer()->observed(), inner->contents());
  EXPECT_EQ(ViewSizeOf(inner), (GeometrySize{300, 300}));
  EXPECT_FALSE(inner->sizer()->attached());
  Text("heard = []");

  // Guests that cannot attach: a view without a sizer, and a subview shown in itself.
  Text("guests.addGuest(8, 1, inner, host, {}); guests.addGuest(9, 1, inner, inner, {})");
  EXPECT_EQ(SizerEvents(), "[]");
  EXPECT_FALSE(inner->sizer()->attached());

  Text("guests.addGuest(7, 1, host, inner, {})");
  EXPECT_EQ(SizerEvents(), "[[" + std::to_string(inner->id()) + ",\"did-attach\"]]");
  EXPECT_TRUE(inner->sizer()->attached());
  EXPECT_EQ(ViewSizeOf(inner), (GeometrySize{300, 300})) << "not sized from the embedder";
}

TEST_F(SubviewAttachmentTest, SizeEventsComeOnlyWhileEnabledAndCarryTheSizeStoredLast) {
  PageViewObject* inner = MakeView("inner", "{subview: true}");
  ASSERT_NE(inner, nullptr);
  const std::string id = std::to_string(inner->id());
  Text("heard = []");
  struct Step {
    const char* what;
    bool events;
    int width;  // the normal size given to setSize
    int height;
    const char* heard;
  };
  // One view's steps in order; "%" stands for the view's id.
  const Step kSteps[] = {
      {"disabled: resized, nothing heard", false, 320, 200, "[]"},
      {"the first after enabling carries the size stored before", true, 400, 300,
       "[[%,\"size-changed\",0,0,400,300]]"},
      {"the next carries the last one", true, 500, 250, "[[%,\"size-changed\",400,300,500,250]]"},
      {"the same size is no change", true, 500, 250, "[]"},
      {"disabled again: nothing stored", false, 100, 100, "[]"},
      {"enabled again: from the size stored while enabled", true, 120, 90,
       "[[%,\"size-changed\",500,250,120,90]]"},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    inner->sizer()->set_resize_events(step.events);
    Text("inner.setSize({normal: {width: " + std::to_string(step.width) +
         ", height: " + std::to_string(step.height) + "}})");
    std::string expected = step.heard;
    for (size_t at; (at = expected.find('%')) != std::string::npos;) expected.replace(at, 1, id);
    EXPECT_EQ(SizerEvents(), expected);
  }
  EXPECT_EQ(ViewSizeOf(inner), (GeometrySize{120, 90}));
}

TEST_F(SubviewAttachmentTest, ANewDocumentIsHeardAndASameDocumentNavigationIsNot) {
  PageViewObject* inner = MakeView("inner", "{subview: true}");
  ASSERT_NE(inner, nullptr);
  Text("heard = []; inner.navigate('data:text/html,one')");
  ASSERT_TRUE(
      WaitFor([&] { return Text("heard.some((e) => e[1] == 'load-finished')") == "true"; }));
  EXPECT_EQ(SizerEvents(),
            "[[" + std::to_string(inner->id()) + ",\"page-change\",\"data:text/html,one\",true]]");

  // The stand-in pages make no same-document navigation: reported as the engine reports one.
  runtime_base::FrameNavigationRecord record;
  record.url = runtime_base::ParsedUrl("data:text/html,one#part");
  record.flag_p = true;
  record.flag_c = true;
  inner->sizer()->OnFrameRecordDone(record);
  EXPECT_EQ(SizerEvents(), "[]");
}

TEST_F(SubviewAttachmentTest, TheZoomFollowsTheEmbedderAndNoOtherView) {
  PageViewObject* host = MakeView("host");
  PageViewObject* other = MakeView("other");
  PageViewObject* inner = MakeView("inner", "{subview: true, embedder: host}");
  ASSERT_NE(inner, nullptr);
  for (const char* name : {"host", "other", "inner"}) ASSERT_TRUE(Load(name)) << name;
  Text("guests.addGuest(7, 1, host, inner, {})");
  host->zoom_record()->SetViewLevel(2.0);
  EXPECT_EQ(inner->zoom_record()->CurrentLevel(), 2.0);
  EXPECT_EQ(inner->zoom_record()->default_factor(), runtime_base::ZoomFactorFromLevel(2.0));
  other->zoom_record()->SetViewLevel(3.0);
  EXPECT_EQ(inner->zoom_record()->CurrentLevel(), 2.0);
  EXPECT_EQ(other->zoom_record()->CurrentLevel(), 3.0);
}

// Either view may go first: the subview leaves its embedder, which no longer reaches it, and no
// sizer event follows.
TEST_F(SubviewAttachmentTest, ASubviewLeavesItsEmbedderWhenEitherGoes) {
  for (const bool embedder_first : {false, true}) {
    SCOPED_TRACE(embedder_first ? "the embedder goes first" : "the subview goes first");
    PageViewObject* host = MakeView("host");
    PageViewObject* inner = MakeView("inner", "{subview: true, embedder: host}");
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(Load("host"));
    ASSERT_TRUE(Load("inner"));
    Text("guests.addGuest(7, 1, host, inner, {})");
    ASSERT_TRUE(inner->sizer()->attached());
    inner->sizer()->set_resize_events(true);
    Text("heard = []");
    if (embedder_first) {
      Text("host.destroy()");
      RunPosted(3);
      EXPECT_FALSE(inner->sizer()->attached());
      EXPECT_EQ(inner->sizer()->embedder(), nullptr);
      // The sizer follows nothing now: a level of its own stays.
      inner->zoom_record()->SetViewLevel(1.0);
      EXPECT_EQ(inner->zoom_record()->CurrentLevel(), 1.0);
      Text("inner.destroy()");
    } else {
      Text("inner.destroy()");
      RunPosted(3);
      // The embedder's zoom reaches no sizer that has gone.
      host->zoom_record()->SetViewLevel(2.0);
      EXPECT_EQ(host->zoom_record()->CurrentLevel(), 2.0);
      Text("host.destroy()");
    }
    RunPosted(3);
    EXPECT_EQ(SizerEvents(), "[]");
  }
}

// A subview made with an embedder that a window shows is shown in that window too; a view of
// another mode made with the same embedder is not.
TEST_F(SubviewAttachmentTest, ASubviewJoinsItsEmbeddersWindowWhenMade) {
  PageViewObject* host = MakeView("host");
  ASSERT_NE(host, nullptr);
  test::RecordingWindow window(nullptr, ScriptDictionary());
  host->host()->SetHostWindow(&window);
  PageViewObject* inner = MakeView("inner", "{subview: true, embedder: host}");
  PageViewObject* plain = MakeView("plain", "{embedder: host}");
  PageViewObject* alone = MakeView("alone", "{subview: true}");
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->host()->host_window(), &window);
  EXPECT_EQ(plain->host()->host_window(), nullptr);
  EXPECT_EQ(alone->host()->host_window(), nullptr);
  for (const char* name : {"inner", "plain", "alone", "host"})
    Text(std::string(name) + ".destroy()");
  RunPosted(3);
}

TEST_F(SubviewAttachmentTest, AnAttachListenerMayDestroyTheView) {
  PageViewObject* host = MakeView("host");
  PageViewObject* inner = MakeView("inner", "{subview: true}");
  ASSERT_NE(inner, nullptr);
  ASSERT_TRUE(Load("host"));
  Text(R"(inner._emitNativeEvent = function(name) {
    heard.push([name]);
    if (name == 'did-attach') inner.destroy();
  })");
  Text("heard = []; guests.addGuest(7, 1, host, inner, {})");
  EXPECT_EQ(Text("JSON.stringify(heard.map((e) => e[0]))"),
            R"(["did-attach","page-process-closed","page-closing"])");
  // The embedder's zoom reaches no sizer that has gone.
  host->zoom_record()->SetViewLevel(2.0);
  EXPECT_EQ(host->zoom_record()->CurrentLevel(), 2.0);
}

}  // namespace
}  // namespace app
