#include "engine/frame/cross_origin_access.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/dom/document.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/local_dom_window.h"

namespace engine {
namespace {

class CrossOriginAccessTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    InstallCrossOriginAccessHooks(isolate());
  }
  void TearDown() override {
    SetWrapperCreationHooks(nullptr);
    isolate()->SetFailedAccessCheckCallbackFunction(nullptr);
    FrameTest::TearDown();
  }

  v8::Local<v8::Context> IsolatedContextOf(LocalFrame* frame, int32_t world_id) {
    frame->script().ExecuteScriptInIsolatedWorld(world_id, {}, nullptr);
    PlainCountedPtr<ScriptWorld> world = EnsureIsolatedWorld(isolate(), world_id);
    return frame->script().window_proxies().ForWorld(*world)->script_context()->GetContext();
  }
};

TEST_F(CrossOriginAccessTest, WindowsOfTheSameOriginOnly) {
  LocalFrame* accessing = NewFrame("https", "a.example");
  struct Case {
    const char* label;
    const char* host;  // empty: a unique origin
    bool allowed;
  } cases[] = {
      {"same origin", "a.example", true},
      {"another host", "b.example", false},
      {"an opaque origin", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    LocalFrame* target = NewFrame("https", c.host);
    EXPECT_EQ(AllowAccessToFrame(accessing->window(), target, kDoNotReportSecurityError),
              c.allowed);
    // Only an allowed access to the initial empty document marks it accessed.
    EXPECT_EQ(target->loader().initial_document_accessed, c.allowed);
    EXPECT_EQ(AllowAccessToWindow(accessing->window(), target->window()), c.allowed);
  }
  EXPECT_FALSE(CanAccessWindow(nullptr, &accessing->document()->origin(), accessing->window()));
  EXPECT_FALSE(CanAccessWindow(accessing->window(), &accessing->document()->origin(), nullptr));
  EXPECT_FALSE(AllowAccessToFrame(accessing->window(), nullptr, kReportSecurityError));
}

TEST_F(CrossOriginAccessTest, RefusalsAreReportedOrThrownAsAsked) {
  LocalFrame* accessing = NewFrame("https", "a.example");
  LocalFrame* target = NewFrame("https", "b.example");
  EXPECT_FALSE(AllowAccessToFrame(accessing->window(), target, kDoNotReportSecurityError));
  EXPECT_TRUE(accessing->window()->console_errors().empty());
  EXPECT_FALSE(AllowAccessToFrame(accessing->window(), target, kReportSecurityError));
  ASSERT_EQ(accessing->window()->console_errors().size(), 1u);
  EXPECT_NE(accessing->window()->console_errors()[0].find("https://b.example"), std::string::npos);

  SilentBindingErrorState errors(isolate());
  EXPECT_FALSE(AllowAccessOrThrow(accessing->window(), &target->document()->origin(),
                                  target->window(), &errors));
  EXPECT_EQ(errors.code(), kSecurityErrorCode);
}

TEST_F(CrossOriginAccessTest, AWindowWhoseFrameShowsAnotherWindowEndsTheProcess) {
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  LocalFrame* frame = NewFrame("https", "a.example");
  auto* stray = MakeGarbageCollected<LocalDomWindow>(frame, frame->document());
  EXPECT_DEATH(CanAccessWindow(frame->window(), &frame->document()->origin(), stray),
               "a window whose frame shows another window");
}

TEST_F(CrossOriginAccessTest, WrapperCreationAcrossWindows) {
  LocalFrame* a = NewFrame("https", "a.example");
  LocalFrame* same = NewFrame("https", "a.example");
  LocalFrame* other = NewFrame("https", "b.example");
  const WrapperTypeRecord* record = &TestWrappable::kWrapperTypeRecord;
  v8::Local<v8::Context> from = MainContextOf(a);
  v8::Context::Scope scope(from);
  v8::Local<v8::Value> refusal;
  {
    v8::TryCatch caught(isolate());
    EXPECT_TRUE(AllowWrapperCreationHook(isolate(), from, MainContextOf(same), record));
    EXPECT_FALSE(caught.HasCaught());
    EXPECT_FALSE(AllowWrapperCreationHook(isolate(), from, MainContextOf(other), record));
    ASSERT_TRUE(caught.HasCaught());
    refusal = caught.Exception();
  }
  SetGlobal("refusal", refusal);
  EXPECT_EQ(RunString("refusal.name + ' ' + refusal.code"), "SecurityError 18");
  // Isolated worlds check their members themselves.
  v8::Local<v8::Context> isolated_from = IsolatedContextOf(a, 31);
  v8::Context::Scope isolated_scope(isolated_from);
  v8::TryCatch caught(isolate());
  EXPECT_TRUE(
      AllowWrapperCreationHook(isolate(), isolated_from, IsolatedContextOf(other, 31), record));
  EXPECT_FALSE(caught.HasCaught());
}

TEST_F(CrossOriginAccessTest, TheEnginesFailedAccessCheckThrowsASecurityError) {
  LocalFrame* a = NewFrame("https", "a.example");
  LocalFrame* other = NewFrame("https", "b.example");
  LocalFrame* same = NewFrame("https", "a.example");
  v8::Local<v8::Object> other_proxy = MainContextOf(other)->Global();
  v8::Local<v8::Object> same_proxy = MainContextOf(same)->Global();
  v8::Context::Scope scope(MainContextOf(a));
  SetGlobal("other", other_proxy);
  SetGlobal("same", same_proxy);
  EXPECT_EQ(RunString("try { other.document; 'allowed' } catch (e) { e.name }"), "SecurityError");
  EXPECT_EQ(RunString("same.document === undefined ? 'none' : 'allowed'"), "allowed");
  // A domain set by script moves the window off its origin's token: the access check decides.
  same->document()->set_domain_was_set(true);
  same->script().UpdateDocument();
  EXPECT_EQ(RunString("same.document === undefined ? 'none' : 'allowed'"), "allowed");
}

}  // namespace
}  // namespace engine
