#include "app/api/page/document_frame_object.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/script_value_conversion.h"
#include "app/host/page_side/embed_container.h"
#include "app/messages/host_message_kinds.h"
#include "app/test/script_engine_fixture.h"
#include "base/callback/bind.h"
#include "base/memory/memory_pressure_registry.h"
#include "base/tasks/task_loop.h"
#include "runtime_base/page/engine_caches.h"
#include "runtime_base/page/zoom_service.h"
#include "runtime_base/ui/views/test/widget_test_support.h"
#include "runtime_base/url/scheme_registry.h"

namespace app {
namespace {

// The page view's side of the zoom questions: applies a requested level, or (with `override_to`
// set) a level of its own, as a listener of the page's zoom changes may.
class ZoomAnswerer final : public runtime_base::HostMessageSender {
 public:
  bool Send(std::unique_ptr<runtime_base::HostMessage> message) override {
    routing_ids.push_back(message->routing_id());
    if (!answering) return false;
    if (message->type() == SetZoomLevelRequest::kType) {
      SetZoomLevelRequest::Params fields;
      if (!SetZoomLevelRequest::Read(*message, &fields)) return false;
      level = override_to.value_or(std::get<0>(fields));
    }
    auto reply = runtime_base::MakeReply(*message);
    SetZoomLevelRequest::WriteReply(reply.get(), level);
    auto* sync = static_cast<runtime_base::SyncHostMessage*>(message.get());
    return sync->reply_reader()->ReadReply(*reply);
  }
  bool answering = true;
  double level = 0;
  std::optional<double> override_to;
  std::vector<int32_t> routing_ids;
};

class DocumentFrameModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    main_ = std::make_unique<runtime_base::FrameCallRecorder>(nullptr, &view_, 7);
    child_ = std::make_unique<runtime_base::FrameCallRecorder>(main_.get(), nullptr, 9);
    other_page_ = std::make_unique<runtime_base::FrameCallRecorder>(nullptr, nullptr, 11);
    child_->SetScriptContext(isolate(), context());
    SetGlobal("frame", CreateDocumentFrameObject(isolate(), child_.get()));
    SetGlobal("mainFrame", CreateDocumentFrameObject(isolate(), main_.get()));
  }
  void TearDown() override {
    Run("globalThis.frame = globalThis.mainFrame = null;");
    // The recorders hold the context: they go before the engine instance.
    child_.reset();
    main_.reset();
    other_page_.reset();
    ScriptEngineTest::TearDown();
  }
  std::string Text(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw " + LastErrorKind() + ": " + LastErrorMessage();
    return ScriptValueToUtf8StringOrEmpty(value);
  }
  DocumentFrameObject* Native(const char* name) {
    return UnwrapScriptObject<DocumentFrameObject>(isolate(), Run(name));
  }

  base::TaskLoop loop_{base::TaskLoop::kTypeDefault};
  ZoomAnswerer view_;
  std::unique_ptr<runtime_base::FrameCallRecorder> main_;
  std::unique_ptr<runtime_base::FrameCallRecorder> child_;
  std::unique_ptr<runtime_base::FrameCallRecorder> other_page_;
};

TEST_F(DocumentFrameModuleTest, ZoomQuestionsGoToThePagesViewAndAnswerItsLevel) {
  EXPECT_EQ(Text("String(frame.applyZoomLevel(2))"), "2");
  EXPECT_EQ(Text("String(frame.currentZoomLevel())"), "2");
  EXPECT_EQ(view_.routing_ids, (std::vector<int32_t>{7, 7})) << "under the main frame's route";
  // The factor of the level the view answered, also when it chose another level.
  view_.override_to = 1;
  EXPECT_EQ(Text("String(frame.applyZoomFactor(2))"),
            std::to_string(runtime_base::ZoomFactorFromLevel(1)).substr(0, 3));
  EXPECT_EQ(Text("String(frame.currentZoomFactor() === 1.2)"), "true");
  view_.answering = false;
  EXPECT_EQ(Text("String(frame.currentZoomLevel())"), "0");
  EXPECT_EQ(Text("frame.applyZoomLevel('big')").substr(0, 15), "threw TypeError");
}

// Layout zoom limits bound the levels the frame applies, move a level already past them at once,
// and limits that bound no range change nothing.
TEST_F(DocumentFrameModuleTest, LayoutZoomLimitsBoundTheAppliedLevels) {
  EXPECT_EQ(Text("String(frame.applyZoomLevel(5))"), "5");
  struct Case {
    const char* script;
    const char* answer;
    double level_after;
  };
  const Case cases[] = {
      {"frame.limitLayoutZoom(-1, 3); String(frame.currentZoomLevel())", "3", 3},
      {"String(frame.applyZoomLevel(4))", "3", 3},
      {"String(frame.applyZoomLevel(-2))", "-1", -1},
      {"String(frame.applyZoomLevel(1.5))", "1.5", 1.5},
      {"frame.limitLayoutZoom(2, 1); String(frame.applyZoomLevel(7))", "3", 3},
      {"frame.limitLayoutZoom(0, Infinity); String(frame.currentZoomLevel())", "3", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Text(c.script), c.answer);
    EXPECT_DOUBLE_EQ(view_.level, c.level_after);
  }
  EXPECT_DOUBLE_EQ(child_->zoom_minimum(), -1.0);
}

// The frames here have no engine frame: the members that act on the engine's frame (the name,
// style sheets, committed text, page-scale limits; engine_pages_test.cc) do nothing, and what
// only the recorder keeps is recorded.
TEST_F(DocumentFrameModuleTest, MembersReachTheirFrame) {
  ASSERT_EQ(Text("frame.assignFrameName('side');"
                 "frame.limitPinchZoom(0.5, 4); mainFrame.limitZoom(1, 2);"
                 "frame.limitLayoutZoom(-1, 3);"
                 "frame.commitText('typed'); frame.addStyleSheetText('p {}');"
                 "frame.attachEmbeddedPage(4); frame.attachEmbeddedPage(5);"
                 "frame.detachEmbeddedPage(4); frame.defineHostElement('x-view', {});"
                 "'done'"),
            "done");
  EXPECT_DOUBLE_EQ(child_->zoom_maximum(), 3.0);
  EXPECT_EQ(child_->guests(), std::vector<int32_t>{5});
  EXPECT_EQ(child_->host_elements(), std::vector<std::u16string>{u"x-view"});
  EXPECT_EQ(Text("frame.defineHostElement('x-other', 5)").substr(0, 15), "threw TypeError");
}

// The kinds of the process's scheme registry `scheme` is in, as a mask of bit (kind - 1); the
// names are the tests' own, so the registry that other tests fill is not cleared.
uint32_t KindsOf(const std::string& scheme) {
  using runtime_base::SchemeKind;
  uint32_t kinds = 0;
  for (SchemeKind kind :
       {SchemeKind::kSecure, SchemeKind::kCorsEnabled, SchemeKind::kBypassesContentPolicy,
        SchemeKind::kWorkersAllowed, SchemeKind::kFetchAllowed}) {
    if (runtime_base::SchemeRegistry::Get()->Has(kind, scheme)) {
      kinds |= 1u << (static_cast<int32_t>(kind) - 1);
    }
  }
  return kinds;
}

TEST_F(DocumentFrameModuleTest, SchemePrivilegesDefaultToAllFive) {
  using runtime_base::SchemeKind;
  constexpr uint32_t kAll = 0x3Eu;
  auto bit = [](SchemeKind kind) { return 1u << (static_cast<int32_t>(kind) - 1); };
  ASSERT_EQ(Text("frame.grantSchemePrivileges('dfm-all'); frame.grantSchemePrivileges("
                 "'dfm-nofetch', {allowFetch: false, treatAsSecure: 'no'});"
                 "frame.grantSchemePrivileges('dfm-three', {}, 1);"
                 "frame.markSchemeSecure('dfm-sec'); frame.exemptSchemeFromPolicy('DFM-CSP');"
                 "frame.grantSchemePrivileges('no scheme'); 'ok'"),
            "ok");
  const struct {
    const char* scheme;
    uint32_t kinds;
  } kCases[] = {
      {"dfm-all", kAll},
      {"dfm-nofetch", kAll & ~bit(SchemeKind::kFetchAllowed)},
      {"dfm-three", kAll},  // options only with two arguments
      {"dfm-sec", bit(SchemeKind::kSecure)},
      {"dfm-csp", bit(SchemeKind::kBypassesContentPolicy)},  // names are kept lower-case
      {"no scheme", 0},                                      // a name that is no scheme
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.scheme);
    EXPECT_EQ(KindsOf(c.scheme), c.kinds);
  }
  EXPECT_EQ(Text("frame.grantSchemePrivileges(5)").substr(0, 15), "threw TypeError");
}

TEST_F(DocumentFrameModuleTest, ScriptRunsCallBackWithTheFirstCompletionValue) {
  ASSERT_EQ(Text("globalThis.got = [];"
                 "frame.runScriptInPage('6 * 7', (value) => got.push(value));"
                 "frame.runScriptInPage('undefined', true, (value) => got.push(String(value)));"
                 "frame.runScriptInPage('throw 1', (value) => got.push('thrown'));"
                 "frame.runScriptInPage('got.push(\"ran\")'); 'asked'"),
            "asked");
  EXPECT_EQ(Text("got.join()"), "") << "runs come later";
  runtime_base::test::RunUntilIdle();
  EXPECT_EQ(Text("got.join()"), "42,undefined,ran");
  // A frame without a context reports no result: the callback never runs.
  ASSERT_EQ(Text("mainFrame.runScriptInPage('1', () => got.push('no context')); 'ok'"), "ok");
  runtime_base::test::RunUntilIdle();
  EXPECT_EQ(Text("got.join()"), "42,undefined,ran");
}

TEST_F(DocumentFrameModuleTest, SpellCheckersGoToEveryFrameOfThePageAndLeaveBeforeDeletion) {
  EXPECT_EQ(Text("frame.useSpellChecker('en-US', true, {})"),
            std::string("threw Error: ") + kNoCheckWordsMessage);
  EXPECT_EQ(main_->text_check_client(), nullptr) << "nothing changes";
  ASSERT_EQ(Text("frame.useSpellChecker('en-US', true, {checkWords: () => true}); 'ok'"), "ok");
  SpellCheckClient* first = Native("frame")->spell_check_client();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(main_->text_check_client(), first);
  EXPECT_EQ(child_->text_check_client(), first);
  EXPECT_EQ(child_->spell_check_client(), first);
  EXPECT_EQ(other_page_->text_check_client(), nullptr) << "another page keeps its own";

  // A frame that still holds the old client when it is replaced loses it first.
  other_page_->SetTextCheckClient(first);
  ASSERT_EQ(Text("frame.useSpellChecker('he', true, {checkWords: () => false}); 'ok'"), "ok");
  SpellCheckClient* second = Native("frame")->spell_check_client();
  EXPECT_EQ(second->rules().script(), kScriptHebrew);
  EXPECT_EQ(other_page_->text_check_client(), nullptr);
  EXPECT_EQ(main_->text_check_client(), second);

  // The object's end takes its client off every frame.
  delete Native("frame");
  EXPECT_EQ(main_->text_check_client(), nullptr);
  EXPECT_EQ(child_->spell_check_client(), nullptr);
}

TEST_F(DocumentFrameModuleTest, AGoneFrameRefusesEveryMember) {
  child_.reset();
  SetGlobal("orphan", CreateDocumentFrameObject(isolate(), nullptr));
  for (const char* call :
       {"frame.assignFrameName('x')", "frame.applyZoomLevel(1)", "frame.cacheUsage()",
        "frame.useSpellChecker('en', true, {checkWords() {}})", "frame.purgeCaches()",
        "frame.grantSchemePrivileges('dfm-gone')", "orphan.commitText('t')",
        "orphan.runScriptInPage('1')"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(Text(call), std::string("threw Error: ") + kNoFrameMessage);
  }
  EXPECT_EQ(KindsOf("dfm-gone"), 0u);
}

TEST_F(DocumentFrameModuleTest, PurgingNotifiesMemoryPressureUnlessSuppressed) {
  std::vector<int32_t> levels;
  base::MemoryPressureRegistry::Listener* listener =
      base::MemoryPressureRegistry::AddListener(base::BindRepeating(
          [](std::vector<int32_t>* levels, int32_t level) { levels->push_back(level); }, &levels));
  const int32_t evictions = runtime_base::EngineMemoryCache::evict_count();
  std::array<runtime_base::MemoryCacheTypeStatistics, 6> statistics{};
  statistics[4] = {2, 300, 100};
  runtime_base::EngineMemoryCache::SetStatisticsForTesting(statistics);
  EXPECT_EQ(Text("JSON.stringify(frame.cacheUsage().fonts)"),
            R"({"count":2,"bytes":300,"liveBytes":100})");
  Run("frame.purgeCaches()");
  base::MemoryPressureRegistry::SetNotificationsSuppressed(true);
  Run("frame.purgeCaches()");
  base::MemoryPressureRegistry::SetNotificationsSuppressed(false);
  base::MemoryPressureRegistry::RemoveListener(listener);
  EXPECT_EQ(levels, std::vector<int32_t>{2});
  EXPECT_EQ(runtime_base::EngineMemoryCache::evict_count(), evictions + 2);
  EXPECT_EQ(Text("String(frame.cacheUsage().fonts.count)"), "0");
}

TEST_F(DocumentFrameModuleTest, EmbeddedResizeCallbacksGetTheContainersNewSize) {
  EmbedContainer container;
  container.SetElementId(31);
  ASSERT_EQ(Text("globalThis.sizes = [];"
                 "frame.watchEmbeddedResize(31, (size) => sizes.push(JSON.stringify(size)));"
                 "frame.watchEmbeddedResize(32, () => sizes.push('nobody')); 'ok'"),
            "ok");
  container.OnElementResized(640, 480);
  runtime_base::test::RunUntilIdle();
  EXPECT_EQ(Text("sizes.join()"), R"({"width":640,"height":480})");
}

}  // namespace
}  // namespace app
