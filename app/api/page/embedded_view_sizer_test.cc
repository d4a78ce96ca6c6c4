/*
 * Checks how the sizer of an embedded view picks its size, reports events to script and ties the
 * view's zoom to its embedder's. The fakes give fixed answers, and the fixture gives the native
 * object a script wrapper whose event hook writes each event into a script array, which the tests
 * read back as one string. The embedder fake counts its sizers, so joining and leaving show up as
 * a number. The zoom tests call Attach, then DidAttach, and only then expect the inner record to
 * follow the outer one.
 */
#include "app/api/page/embedded_view_sizer.h"

#include <string>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

using runtime_base::ParsedUrl;
using runtime_base::ZoomService;

class ViewObject final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  ViewObject() : ScriptExposedObject(&kScriptClass) {}
};
const ScriptClassTag ViewObject::kScriptClass = {"ViewObject", nullptr};

// A page that is live from the start. The process id is the same for each instance, so two views
// on one service differ by view id and URL.
class SimpleView final : public ZoomedView {
 public:
  SimpleView(ZoomService* service, int32_t id, const char* url)
      : service_(service), id_(id), url_(url) {}
  bool IsPageLive() override { return true; }
  int32_t GetZoomProcessId() override { return 3; }
  int32_t GetZoomViewId() override { return id_; }
  ParsedUrl GetCommittedUrl() override { return url_; }
  ZoomService* GetZoomService() override { return service_; }

 private:
  ZoomService* service_;
  int32_t id_;
  ParsedUrl url_;
};

class Embedder final : public EmbedderView {
 public:
  explicit Embedder(PageZoomRecord* zoom) : zoom_(zoom) {}
  PageZoomRecord* GetZoomRecord() override { return zoom_; }
  ViewSize GetEmbeddedAreaSize() override { return {640, 360}; }
  // Counts calls without looking at the sizer, so a second join by the same sizer would show as 2.
  void AddEmbedded(EmbeddedViewSizer* sizer) override { ++attached; }
  void RemoveEmbedded(EmbeddedViewSizer* sizer) override { --attached; }
  int attached = 0;

 private:
  PageZoomRecord* zoom_;
};

class CountingCompanion final : public EmbeddedCompanion {
 public:
  // The counter belongs to the test and is written in the destructor, so it must outlive the
  // companion.
  explicit CountingCompanion(int* released) : released_(released) {}
  ~CountingCompanion() override { ++*released_; }

 private:
  int* released_;
};

class EmbeddedViewSizerTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    v8::Local<v8::ObjectTemplate> tmpl = v8::ObjectTemplate::New(isolate());
    // Gives the wrapper one internal field, the slot where V8 embedders keep a native pointer; an
    // object created by plain script has none.
    tmpl->SetInternalFieldCount(1);
    v8::Local<v8::Object> wrapper = tmpl->NewInstance(context()).ToLocalChecked();
    SetGlobal("view", wrapper);
    // The stub drops the event argument and joins the payload with commas, so a resize reads
    // "size-changed 0,0,200,150" and an event without payload is its bare name. It needs the
    // global "view" set just above.
    ASSERT_FALSE(Run(R"(
      var emitted = [];
      view._emitNativeEvent = function(name, event, ...payload) {
        emitted.push(name + (payload.length ? ' ' + payload.join() : ''));
      };)")
                     .IsEmpty());
    object_ = new ViewObject;
    object_->AttachWrapper(isolate(), wrapper);
  }
  void TearDown() override {
    // Sizers are locals of the test bodies and are gone by now, so the object can go; it must do
    // so while the engine that holds its wrapper still exists.
    delete object_;
    ScriptEngineTest::TearDown();
  }
  std::string Emitted() {
    // splice(0) empties the array as it reads it, so each call returns the events since the last
    // one. A failed script gives "?", which differs from the empty string for no events.
    v8::Local<v8::Value> result = Run("emitted.splice(0).join('|')");
    return result.IsEmpty() ? "?" : ScriptValueToUtf8StringOrEmpty(result);
  }

  // Each member below points to one declared before it, so the order matters for construction and
  // destruction. The two hosts differ, so a level seen to pass from outer to inner cannot come
  // from a shared host.
  ZoomService service_;
  SimpleView outer_view_{&service_, 1, "https://outer.test/"};
  SimpleView inner_view_{&service_, 2, "https://inner.test/"};
  PageZoomRecord outer_zoom_{&outer_view_};
  PageZoomRecord inner_zoom_{&inner_view_};
  Embedder embedder_{&outer_zoom_};
  ViewObject* object_ = nullptr;
};

TEST_F(EmbeddedViewSizerTest, ThePreferredSizeIsFixedUntilTheEmbedderGivesOne) {
  struct Case {
    bool attach;
    bool size_from_embedder;
    int32_t width;
    int32_t height;
  };
  // The second row shows that attaching alone leaves the size at 300 by 300 when the embedder is
  // not asked for one.
  for (const Case& c :
       {Case{false, false, 300, 300}, Case{true, false, 300, 300}, Case{true, true, 640, 360}}) {
    SCOPED_TRACE(testing::Message() << c.attach << c.size_from_embedder);
    EmbeddedViewSizer sizer(object_, &inner_zoom_);
    bool done = false;
    if (c.attach) sizer.Attach(&embedder_, c.size_from_embedder, [&] { done = true; });
    EXPECT_EQ(done, c.attach);
    EXPECT_EQ(sizer.PreferredSize().width, c.width);
    EXPECT_EQ(sizer.PreferredSize().height, c.height);
  }
}

TEST_F(EmbeddedViewSizerTest, SizeChangesCountOnlyWhileResizeEventsAreOn) {
  EmbeddedViewSizer sizer(object_, &inner_zoom_);
  sizer.OnSizeChanged({100, 100});
  EXPECT_EQ(sizer.last_size().width, 0);  // neither reported nor recorded
  sizer.set_resize_events(true);
  sizer.OnSizeChanged({200, 150});
  sizer.OnSizeChanged({210, 160});
  // Each event holds the old size and then the new one. Had the ignored 100 by 100 been recorded,
  // the first event would start with 100,100 instead of 0,0.
  EXPECT_EQ(Emitted(), "size-changed 0,0,200,150|size-changed 200,150,210,160");
}

TEST_F(EmbeddedViewSizerTest, OnlyNewMainDocumentsAreReported) {
  EmbeddedViewSizer sizer(object_, &inner_zoom_);
  FinishedNavigation navigation;
  navigation.url = ParsedUrl("https://inner.test/next");
  navigation.main_frame = true;
  navigation.committed = true;
  sizer.OnNavigationFinished(navigation);
  navigation.committed = false;
  sizer.OnNavigationFinished(navigation);
  // Both copies are uncommitted, like the navigation just reported, so only the flag changed in
  // each can be what keeps it out of the list.
  FinishedNavigation same_document = navigation;
  same_document.same_document = true;
  sizer.OnNavigationFinished(same_document);
  FinishedNavigation subframe = navigation;
  subframe.main_frame = false;
  sizer.OnNavigationFinished(subframe);
  EXPECT_EQ(Emitted(),
            "page-change https://inner.test/next,true|page-change https://inner.test/next,false");
}

TEST_F(EmbeddedViewSizerTest, TheViewFollowsTheEmbeddersScaleAndNoOneElses) {
  int released = 0;
  EmbeddedViewSizer sizer(object_, &inner_zoom_);
  sizer.set_companion(std::make_unique<CountingCompanion>(&released));
  sizer.Attach(&embedder_, true, nullptr);
  sizer.DidAttach();
  EXPECT_TRUE(sizer.attached());
  EXPECT_EQ(Emitted(), "did-attach");
  EXPECT_EQ(inner_zoom_.followed(), &outer_zoom_);

  outer_zoom_.SetLevel(2);  // the embedder's host level
  EXPECT_EQ(inner_zoom_.CurrentLevel(), 2);
  // A zoom level is a power of 1.2, so level 2 gives 1.2 * 1.2 = 1.44.
  EXPECT_NEAR(inner_zoom_.default_factor(), 1.44, 1e-12);
  outer_zoom_.SetViewLevel(-1);  // the embedder's own level becomes the view's own
  EXPECT_TRUE(inner_zoom_.HasViewLevel());
  EXPECT_EQ(inner_zoom_.CurrentLevel(), -1);

  // Another view's report changes nothing.
  ZoomService elsewhere;
  SimpleView stranger(&elsewhere, 7, "https://stranger.test/");
  sizer.OnScaleChanged(&stranger, 4, true);
  EXPECT_EQ(inner_zoom_.CurrentLevel(), -1);

  sizer.DidDetach();
  sizer.StopFollowing();
  EXPECT_FALSE(sizer.attached());
  EXPECT_EQ(released, 1);
  EXPECT_EQ(inner_zoom_.followed(), nullptr);
  // Once following has ended, the view keeps the last level it took, -1, and the embedder's 3 does
  // not reach it.
  outer_zoom_.SetViewLevel(3);
  EXPECT_EQ(inner_zoom_.CurrentLevel(), -1);
}

// The embedder lists its sizers: a sizer joins at Attach, moves to a new embedder, and leaves at
// Detach (following nobody's zoom, its embedder forgotten) or when it is deleted.
TEST_F(EmbeddedViewSizerTest, ASizerIsInItsEmbeddersListWhileAttached) {
  // Declared outside the block so that it outlives the sizer and its count can be read after the
  // sizer's destructor has run.
  Embedder second(&inner_zoom_);
  {
    EmbeddedViewSizer sizer;
    sizer.Bind(object_, &inner_zoom_);
    sizer.Attach(&embedder_, false, nullptr);
    sizer.Attach(&embedder_, false, nullptr);
    EXPECT_EQ(embedder_.attached, 1) << "attached once";
    sizer.DidAttach();
    EXPECT_EQ(inner_zoom_.followed(), &outer_zoom_);
    sizer.Detach();
    EXPECT_EQ(embedder_.attached, 0);
    EXPECT_FALSE(sizer.attached());
    EXPECT_EQ(sizer.embedder(), nullptr);
    EXPECT_EQ(inner_zoom_.followed(), nullptr);
    EXPECT_FALSE(outer_zoom_.HasObserver(&sizer));

    sizer.Attach(&embedder_, false, nullptr);
    sizer.DidAttach();
    // No Detach comes first, so the move itself has to take the sizer off the first embedder's
    // list.
    sizer.Attach(&second, false, nullptr);
    EXPECT_EQ(embedder_.attached, 0);
    EXPECT_EQ(second.attached, 1);
    EXPECT_FALSE(outer_zoom_.HasObserver(&sizer)) << "the first embedder's zoom is let go";
  }
  EXPECT_EQ(second.attached, 0);
  EXPECT_EQ(Emitted(), "did-attach|did-attach");
}

}  // namespace
}  // namespace app
