// The small per-process and per-frame pieces of the page side: the preference list, the
// script-world filter and the region list it sends, embed containers, the storage check and the
// inspector message record.

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include <v8.h>

#include "app/host/page_side/embed_container.h"
#include "app/host/page_side/examiner_message_recorder.h"
#include "app/host/page_side/page_frame_observer.h"
#include "app/host/page_side/preference_list_receiver.h"
#include "app/host/page_side/storage_access_observer.h"
#include "app/host/test/page_side_fixture.h"
#include "app/host/test/test_windows.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "runtime_base/page/text_page.h"
#include "runtime_base/process/engine_instance_holder.h"

namespace app {
namespace {

std::unique_ptr<runtime_base::HostMessage> PreferenceList(int32_t value) {
  base::ValueList list;
  list.AddInteger(value);
  return std::make_unique<PreferenceListMessage>(runtime_base::kControlRoutingId, list);
}

TEST(PreferenceListReceiverTest, KeepsTheLatestWellFormedList) {
  PreferenceListReceiver receiver;
  EXPECT_EQ(receiver.list(), nullptr);
  EXPECT_TRUE(receiver.OnControlMessageReceived(*PreferenceList(1)));
  EXPECT_TRUE(receiver.OnControlMessageReceived(*PreferenceList(2)));
  ASSERT_NE(receiver.list(), nullptr);
  ASSERT_EQ(receiver.list()->size(), 1u);
  int32_t kept = 0;
  EXPECT_TRUE(receiver.list()->LookupIntegerAt(0, &kept));
  EXPECT_EQ(kept, 2);

  auto malformed = std::make_unique<runtime_base::HostMessage>(runtime_base::kControlRoutingId,
                                                               PreferenceListMessage::kType);
  malformed->WriteInt32(3);  // three values announced, none there
  EXPECT_TRUE(receiver.OnControlMessageReceived(*malformed));
  EXPECT_TRUE(malformed->dispatch_error());
  EXPECT_TRUE(receiver.list()->LookupIntegerAt(0, &kept));
  EXPECT_EQ(kept, 2);

  runtime_base::HostMessage other(runtime_base::kControlRoutingId, FrameSignalMessage::kType);
  EXPECT_FALSE(receiver.OnControlMessageReceived(other));
}

class FrameObserversTest : public PageSideTest {
 protected:
  void SetUp() override {
    PageSideTest::SetUp();
    view_ = runtime_base::TextView::CreateText(nullptr);
    main_ = view_->CreateTextMainFrame(nullptr);
    child_ = main_->AppendTextChild(nullptr);
    main_page_ = std::make_unique<runtime_base::PageFrame>(1, main_);
    child_page_ = std::make_unique<runtime_base::PageFrame>(2, child_);
  }
  void TearDown() override {
    RunUntilIdle();
    main_page_.reset();
    child_page_.reset();
    view_->Close();
    PageSideTest::TearDown();
  }

  runtime_base::TextView* view_ = nullptr;
  runtime_base::TextFrame* main_ = nullptr;
  runtime_base::TextFrame* child_ = nullptr;
  std::unique_ptr<runtime_base::PageFrame> main_page_;
  std::unique_ptr<runtime_base::PageFrame> child_page_;
};

TEST_F(FrameObserversTest, TheWorldFilterPicksOneWorldPerFrame) {
  struct Case {
    const char* name;
    bool isolated;
    bool main_frame;
    bool handles_999;
    bool handles_0;
  };
  const Case cases[] = {
      {"isolated, main frame", true, true, true, false},
      {"isolated, child frame", true, false, false, true},
      {"not isolated, main frame", false, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int32_t> handled;
    runtime_base::PageFrame* frame = c.main_frame ? main_page_.get() : child_page_.get();
    PageFrameObserver observer(
        frame, c.isolated,
        base::BindRepeating([](std::vector<int32_t>* out, int32_t w) { out->push_back(w); },
                            &handled));
    EXPECT_EQ(ShouldHandleWorld(observer, 999), c.handles_999);
    EXPECT_EQ(ShouldHandleWorld(observer, 0), c.handles_0);
    frame->NotifyScriptContextCreated(999);
    frame->NotifyScriptContextCreated(0);
    EXPECT_EQ(handled, std::vector<int32_t>{c.handles_999 ? 999 : 0});
  }
}

TEST(SaturateRegionTest, SizesStayAddableToTheirOrigin) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  struct Case {
    const char* name;
    runtime_base::HostRect in;
    runtime_base::HostRect out;
  };
  const Case cases[] = {
      {"an ordinary rectangle", {10, 20, 300, 40}, {10, 20, 300, 40}},
      {"a width past the limit from x 10", {10, 0, kMax, 5}, {10, 0, kMax - 10, 5}},
      {"x plus width exactly at the limit", {10, 0, kMax - 10, 5}, {10, 0, kMax - 10, 5}},
      {"a height past the limit from y 1", {0, 1, 5, kMax}, {0, 1, 5, kMax - 1}},
      {"from 0 the whole range stays", {0, 0, kMax, kMax}, {0, 0, kMax, kMax}},
      {"from a negative origin nothing is cut", {-100, -1, kMax, kMax}, {-100, -1, kMax, kMax}},
      {"a negative height is 0", {4, 4, 10, -3}, {4, 4, 10, 0}},
      {"a zero width stays 0", {4, 4, 0, 8}, {4, 4, 0, 8}},
      {"the smallest sizes are 0",
       {kMax, kMax, std::numeric_limits<int32_t>::min(), -1},
       {kMax, kMax, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool draggable : {false, true}) {
      const runtime_base::RegionRecord sent = SaturateRegion({draggable, c.in});
      EXPECT_EQ(sent.bounds, c.out);
      EXPECT_EQ(sent.draggable, draggable);
    }
  }
}

// A window without a system frame, which builds its drag region from the page's list; its options
// object needs an engine instance.
class FramelessWindow {
 public:
  FramelessWindow() {
    holder_ = MakeTestEngineInstance();
    v8::Isolate* isolate = holder_->isolate();
    v8::Isolate::Scope isolate_scope(isolate);
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = v8::Context::New(isolate);
    v8::Context::Scope context_scope(context);
    v8::Local<v8::Object> options = v8::Object::New(isolate);
    options->Set(context, v8::String::NewFromUtf8Literal(isolate, "decor"), v8::False(isolate))
        .Check();
    window_ = std::make_unique<test::RecordingWindow>(nullptr, ScriptDictionary(isolate, options));
  }
  ~FramelessWindow() {
    window_.reset();
    holder_.reset();
  }
  test::RecordingWindow* operator->() { return window_.get(); }

 private:
  std::unique_ptr<runtime_base::EngineInstanceHolder> holder_;
  std::unique_ptr<test::RecordingWindow> window_;
};

TEST_F(FrameObserversTest, TheDocumentsRegionsReachTheWindowsDragRegion) {
  FramelessWindow window;
  PageFrameObserver observer(main_page_.get(), false, nullptr);
  auto deliver = [&]() -> std::vector<runtime_base::RegionRecord> {
    std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
    EXPECT_EQ(sent.size(), 1u);
    if (sent.size() != 1) return {};
    EXPECT_EQ(sent[0]->type(), 0x2b0035u);
    EXPECT_EQ(sent[0]->routing_id(), 1);
    DraggableRegionsMessage::Params fields;
    EXPECT_TRUE(DraggableRegionsMessage::Read(*sent[0], &fields));
    EXPECT_TRUE(window->OnMessageReceived(*sent[0]));
    EXPECT_FALSE(sent[0]->dispatch_error());
    return std::get<0>(fields);
  };

  // A document without layout has no regions: an empty list, so nothing drags the window.
  main_page_->NotifyDocumentRegionsChanged();
  EXPECT_TRUE(deliver().empty());
  ASSERT_NE(window->drag_region(), nullptr);
  EXPECT_TRUE(window->drag_region()->IsEmpty());

  // A bar that drags, its close button cut out, and a region past the limit that arrives cut.
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  main_->SetDocumentRegions(
      {{true, {0, 0, 800, 30}}, {false, {760, 0, 40, 30}}, {true, {900, 100, kMax, -5}}});
  main_page_->NotifyDocumentRegionsChanged();
  EXPECT_EQ(
      deliver(),
      (std::vector<runtime_base::RegionRecord>{
          {true, {0, 0, 800, 30}}, {false, {760, 0, 40, 30}}, {true, {900, 100, kMax - 900, 0}}}));
  ASSERT_NE(window->drag_region(), nullptr);
  EXPECT_TRUE(window->drag_region()->Contains(10, 10));
  EXPECT_FALSE(window->drag_region()->Contains(770, 10));
  EXPECT_FALSE(window->drag_region()->Contains(1000, 100));

  // Asked directly, a child frame's observer sends its own document's list with its own id.
  PageFrameObserver child_observer(child_page_.get(), false, nullptr);
  child_->SetDocumentRegions({{true, {1, 2, 3, 4}}});
  child_observer.SendRegions(child_);
  std::vector<std::unique_ptr<runtime_base::HostMessage>> sent = TakeSent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0]->routing_id(), 2);
  DraggableRegionsMessage::Params fields;
  ASSERT_TRUE(DraggableRegionsMessage::Read(*sent[0], &fields));
  EXPECT_EQ(std::get<0>(fields), (std::vector<runtime_base::RegionRecord>{{true, {1, 2, 3, 4}}}));
}

TEST_F(FrameObserversTest, EmbedContainersKeepTheFirstClaimOfAnId) {
  EXPECT_EQ(MakeEmbedContainer("application/x-kiln-embedded-pag"), nullptr);
  EXPECT_EQ(MakeEmbedContainer("application/x-kiln-embedded-pagex"), nullptr);
  EXPECT_EQ(MakeEmbedContainer("text/html"), nullptr);
  std::unique_ptr<EmbedContainer> first = MakeEmbedContainer(kEmbeddedPageContentType);
  std::unique_ptr<EmbedContainer> second = MakeEmbedContainer(kEmbeddedPageContentType);
  ASSERT_NE(first, nullptr);
  {
    // One whose id was never set goes without touching the registry.
    EmbedContainerRegistry::Map()->emplace(0, first.get());
    std::unique_ptr<EmbedContainer> unset = MakeEmbedContainer(kEmbeddedPageContentType);
    unset.reset();
    EXPECT_EQ(EmbedContainerRegistry::Find(0), first.get());
    EmbedContainerRegistry::Map()->erase(0);
  }

  {
    // An id of 0 or below names no element: it is never registered, so nothing can outlive it.
    std::unique_ptr<EmbedContainer> negative = MakeEmbedContainer(kEmbeddedPageContentType);
    negative->SetElementId(-3);
    EXPECT_EQ(EmbedContainerRegistry::Find(-3), nullptr);
  }

  first->SetElementId(7);
  second->SetElementId(7);
  EXPECT_EQ(EmbedContainerRegistry::Find(7), first.get());

  // No callback: a resize posts nothing.
  first->OnElementResized(1, 2);
  EXPECT_FALSE(first->has_resize_callback());

  std::vector<std::pair<int32_t, int32_t>> sizes;
  auto record = [](std::vector<std::pair<int32_t, int32_t>>* out, int32_t w, int32_t h) {
    out->emplace_back(w, h);
  };
  SetEmbedResizeCallback(7, base::BindRepeating(record, &sizes));
  SetEmbedResizeCallback(8, base::BindRepeating(record, &sizes));  // absent: nothing
  first->OnElementResized(640, 480);
  EXPECT_TRUE(sizes.empty());  // posted
  RunUntilIdle();
  EXPECT_EQ(sizes, (std::vector<std::pair<int32_t, int32_t>>{{640, 480}}));

  // Destroying the second erases id 7 all the same.
  second.reset();
  EXPECT_EQ(EmbedContainerRegistry::Find(7), nullptr);
}

TEST_F(FrameObserversTest, StorageIsAllowedOnlyForStandardNonOpaqueOrigins) {
  StorageAccessObserver main_storage(main_page_.get());
  StorageAccessObserver child_storage(child_page_.get());
  EXPECT_EQ(main_->storage_client(), &main_storage);
  struct Case {
    const char* name;
    base::RefPtr<runtime_base::SecurityOrigin> top;
    base::RefPtr<runtime_base::SecurityOrigin> frame;
    bool allowed;
  };
  auto https = [] { return runtime_base::SecurityOrigin::Create("https", "app.test", 0); };
  const Case cases[] = {
      {"https under https", https(), https(), true},
      {"opaque under a normal top", https(), runtime_base::SecurityOrigin::CreateUnique(), false},
      {"normal under an opaque top", runtime_base::SecurityOrigin::CreateUnique(), https(), false},
      {"a scheme that is not standard", https(),
       runtime_base::SecurityOrigin::Create("kiln-app", "x", 0), false},
      {"file", https(), runtime_base::SecurityOrigin::Create("file", "", 0), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main_->SetSecurityOrigin(c.top);
    child_->SetSecurityOrigin(c.frame);
    EXPECT_EQ(child_->storage_client()->AllowStorageAccess(), c.allowed);
  }
}

}  // namespace
}  // namespace app

namespace app {
namespace {

TEST_F(FrameObserversTest, TheInspectorRecordKeepsInputsStopsAndTheLatestPreferenceText) {
  InspectorMessageRecorder recorder(main_page_.get());
  using Event = InspectorMessageRecorder::InputEvent;
  const Event kSent[] = {{0, 0xB, 1.5, 10.0f, -1.0f, 0}, {7, 0x4, 2.0, 0, 0, 13}};
  for (const Event& e : kSent) {
    EXPECT_TRUE(recorder.OnMessageReceived(
        InspectorInputMessage(1, e.kind, e.modifiers, e.time_stamp, e.x, e.y, e.key_code)));
  }
  EXPECT_TRUE(recorder.OnMessageReceived(InspectorStopMessage(1)));
  EXPECT_TRUE(recorder.OnMessageReceived(InspectorStopMessage(1)));
  EXPECT_TRUE(recorder.OnMessageReceived(PreferenceTextMessage(1, "first")));
  EXPECT_TRUE(recorder.OnMessageReceived(PreferenceTextMessage(1, "second")));

  // Messages that do not read are flagged and change nothing; other kinds are not taken.
  runtime_base::HostMessage short_input(1, InspectorInputMessage::kType);
  short_input.WriteInt32(0);
  EXPECT_TRUE(recorder.OnMessageReceived(short_input));
  EXPECT_TRUE(short_input.dispatch_error());
  runtime_base::HostMessage short_text(1, PreferenceTextMessage::kType);
  short_text.WriteInt32(40);  // forty bytes announced, none there
  EXPECT_TRUE(recorder.OnMessageReceived(short_text));
  EXPECT_TRUE(short_text.dispatch_error());
  EXPECT_FALSE(recorder.OnMessageReceived(FrameSignalMessage(1)));

  ASSERT_EQ(recorder.input_events().size(), std::size(kSent));
  for (size_t i = 0; i < std::size(kSent); ++i) EXPECT_EQ(recorder.input_events()[i], kSent[i]);
  EXPECT_EQ(recorder.stop_signals(), 2);
  EXPECT_EQ(recorder.preference_text(), "second");
}

}  // namespace
}  // namespace app
