/*
 * Tests who may reach whom between windows, frames and locations, both by direct calls of the
 * check functions and by script run in the frames' contexts. Each test builds frames from a scheme
 * and a host, then compares the answer, the error reported or thrown, and the mark left on the
 * target. Two routes meet here: windows that share a security token pass V8 without a question,
 * the others go to its access check. Setting document.domain moves a window from the first route
 * to the second, which is why several tests repeat a read after it. The hooks sit on the isolate
 * for the length of one test.
 */
#include "engine/frame/cross_origin_access.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/html/location.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

class CrossOriginAccessTest : public FrameTest {
 protected:
  // The base runs first because the hooks are installed on the isolate it provides; TearDown goes
  // in the reverse order for the same reason.
  void SetUp() override {
    FrameTest::SetUp();
    InstallCrossOriginAccessHooks(isolate());
  }
  void TearDown() override {
    UninstallCrossOriginAccessHooks(isolate());
    FrameTest::TearDown();
  }

  // Runs empty sources in the world first, so that the frame has a window proxy and a context for
  // it by the time they are fetched. The same id used with two frames gives two contexts of one
  // world, which the wrapper test relies on with 31.
  v8::Local<v8::Context> IsolatedContextOf(InProcessFrame* frame, int32_t world_id) {
    frame->script().ExecuteScriptInIsolatedWorld(world_id, {}, nullptr);
    PlainRefPointer<ScriptWorld> world = EnsureIsolatedWorld(isolate(), world_id);
    return frame->script().window_proxies().ForWorld(*world)->script_context()->GetContext();
  }
};

TEST_F(CrossOriginAccessTest, AChildFrameIsCrossOriginToAParentOfAnotherOrigin) {
  InProcessFrame* top = NewFrame("https", "a.example");
  EXPECT_FALSE(top->IsCrossOriginToParent());
  struct Case {
    const char* scheme;
    const char* host;
    bool cross_origin;
  } cases[] = {{"https", "a.example", false}, {"https", "b.example", true},
               {"http", "a.example", true}};
  for (const Case& c : cases) {
    InProcessFrame* child = NewFrame(c.scheme, c.host, top);
    EXPECT_EQ(child->IsCrossOriginToParent(), c.cross_origin) << c.scheme << "://" << c.host;
  }
}

// A unique origin equals no other, so the case with an empty host is refused like a foreign one.
// Each case makes a new target, because the mark on its loader would otherwise carry over from the
// allowed case.
TEST_F(CrossOriginAccessTest, WindowsOfTheSameOriginOnly) {
  InProcessFrame* accessing = NewFrame("https", "a.example");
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
    InProcessFrame* target = NewFrame("https", c.host);
    // This call has to come before the look at initial_document_accessed, and the
    // AllowAccessToWindow call after it: the mark can then only stem from the frame check.
    EXPECT_EQ(AllowAccessToFrame(accessing->window(), target, kDoNotReportSecurityError),
              c.allowed);
    // Only an allowed access to the initial empty document marks it accessed.
    EXPECT_EQ(target->loader().initial_document_accessed, c.allowed);
    EXPECT_EQ(AllowAccessToWindow(accessing->window(), target->window()), c.allowed);
  }
  // A missing caller or target is a refusal, not a crash. The last call also asks for a report, so
  // the reporting path has to cope without a target frame.
  EXPECT_FALSE(CanAccessWindow(nullptr, &accessing->document()->origin(), accessing->window()));
  EXPECT_FALSE(CanAccessWindow(accessing->window(), &accessing->document()->origin(), nullptr));
  EXPECT_FALSE(AllowAccessToFrame(accessing->window(), nullptr, kReportSecurityError));
}

TEST_F(CrossOriginAccessTest, RefusalsAreReportedOrThrownAsAsked) {
  InProcessFrame* accessing = NewFrame("https", "a.example");
  InProcessFrame* target = NewFrame("https", "b.example");
  // The silent refusal goes first. The console is still empty after it, and the single entry after
  // the second call then belongs to the reporting one.
  EXPECT_FALSE(AllowAccessToFrame(accessing->window(), target, kDoNotReportSecurityError));
  EXPECT_TRUE(accessing->window()->console_errors().empty());
  EXPECT_FALSE(AllowAccessToFrame(accessing->window(), target, kReportSecurityError));
  ASSERT_EQ(accessing->window()->console_errors().size(), 1u);
  // The message names the origin that was refused, so a page author can tell which frame it was.
  EXPECT_NE(accessing->window()->console_errors()[0].find("https://b.example"), std::string::npos);

  // The third form of refusal leaves its error in the state passed in, where the code can be read
  // without running script.
  SilentBindingErrorState errors(isolate());
  EXPECT_FALSE(AllowAccessOrThrow(accessing->window(), &target->document()->origin(),
                                  target->window(), &errors));
  EXPECT_EQ(errors.code(), kSecurityErrorCode);
}

TEST_F(CrossOriginAccessTest, AWindowWhoseFrameShowsAnotherWindowEndsTheProcess) {
  // The threadsafe style runs the test binary anew for the dying child instead of going on from a
  // bare fork, which matters in a process with other threads.
  testing::FLAGS_gtest_death_test_style = "threadsafe";
  InProcessFrame* frame = NewFrame("https", "a.example");
  // The new window names the frame, but frame->window() still gives the first one. The check
  // treats this disagreement as fatal and does not answer true or false.
  auto* stray = MakeGarbageCollected<WindowObject>(frame, frame->document());
  EXPECT_DEATH(CanAccessWindow(frame->window(), &frame->document()->origin(), stray),
               "a window whose frame shows another window");
}

TEST_F(CrossOriginAccessTest, WrapperCreationAcrossWindows) {
  InProcessFrame* a = NewFrame("https", "a.example");
  InProcessFrame* same = NewFrame("https", "a.example");
  InProcessFrame* other = NewFrame("https", "b.example");
  const WrapperTypeRecord* record = &TestWrappable::kWrapperTypeRecord;
  v8::Local<v8::Context> from = MainContextOf(a);
  v8::Context::Scope scope(from);
  // Declared outside the block because the exception is used after the TryCatch that caught it has
  // ended.
  v8::Local<v8::Value> refusal;
  {
    v8::TryCatch caught(isolate());
    // The allowed creation is tried first: a TryCatch keeps what it has caught, so after a refusal
    // HasCaught() would say nothing about this call.
    EXPECT_TRUE(AllowWrapperCreationHook(isolate(), from, MainContextOf(same), record));
    EXPECT_FALSE(caught.HasCaught());
    EXPECT_FALSE(AllowWrapperCreationHook(isolate(), from, MainContextOf(other), record));
    ASSERT_TRUE(caught.HasCaught());
    refusal = caught.Exception();
  }
  SetGlobal("refusal", refusal);
  // The exception is inspected from script, so this also shows that it is a real DOM exception: 18
  // is the legacy code of SecurityError.
  EXPECT_EQ(RunString("refusal.name + ' ' + refusal.code"), "SecurityError 18");
  // Isolated worlds check their members themselves.
  v8::Local<v8::Context> isolated_from = IsolatedContextOf(a, 31);
  v8::Context::Scope isolated_scope(isolated_from);
  v8::TryCatch caught(isolate());
  // The pair a and other was refused above in the main world; only the contexts differ here, so
  // the answer turns on the world.
  EXPECT_TRUE(
      AllowWrapperCreationHook(isolate(), isolated_from, IsolatedContextOf(other, 31), record));
  EXPECT_FALSE(caught.HasCaught());
}

TEST_F(CrossOriginAccessTest, TheEnginesFailedAccessCheckThrowsASecurityError) {
  InProcessFrame* a = NewFrame("https", "a.example");
  InProcessFrame* other = NewFrame("https", "b.example");
  InProcessFrame* same = NewFrame("https", "a.example");
  // The globals are fetched before the scope of a's context is entered, then handed to script
  // there as any window reference would be.
  v8::Local<v8::Object> other_proxy = MainContextOf(other)->Global();
  v8::Local<v8::Object> same_proxy = MainContextOf(same)->Global();
  v8::Context::Scope scope(MainContextOf(a));
  SetGlobal("other", other_proxy);
  SetGlobal("same", same_proxy);
  // Nothing calls the hook directly here: the property read fails V8's access check, and the
  // thrown error comes from the hook installed in SetUp.
  EXPECT_EQ(RunString("try { other.document; 'allowed' } catch (e) { e.name }"), "SecurityError");
  EXPECT_EQ(RunString("same.document === undefined ? 'none' : 'allowed'"), "allowed");
  // A domain set by script moves the window off its origin's token: the access check decides.
  SilentBindingErrorState errors(isolate());
  // The domain set equals the host, so the text stays a.example, yet the window now counts as one
  // that set its domain. A window that did not set one no longer matches it, and the read allowed
  // above is refused below.
  same->document()->SetDomain("a.example", &errors);
  ASSERT_EQ(errors.code(), kNoError);
  EXPECT_EQ(RunString("try { same.document; 'allowed' } catch (e) { e.name }"), "SecurityError");
}

// A window whose frame went (a removed frame's, still held by script) is reached by its own
// document's origin: a window of that origin reads it as the closed window it is, another gets
// the security error a framed window would give.
TEST_F(CrossOriginAccessTest, ADetachedWindowIsReachedByItsOwnDocumentsOrigin) {
  InProcessFrame* accessing = NewFrame("https", "a.example");
  struct Case {
    const char* host;
    bool allowed;
    // Expected in the order of the script's array: closed is true, parent is null, length is 0,
    // and self is still the held proxy.
    const char* read;
  } cases[] = {{"a.example", true, "true null 0 true"}, {"b.example", false, "SecurityError"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host);
    // The target is made a child of a frame with its own host, so that it can be removed like an
    // iframe while the accessing frame stays untouched.
    InProcessFrame* parent = NewFrame("https", c.host);
    InProcessFrame* target = NewFrame("https", c.host, parent);
    WindowObject* window = target->window();
    // Taken while the frame is attached, as script would have obtained the reference it goes on
    // holding.
    v8::Local<v8::Object> proxy = MainContextOf(target)->Global();
    target->Detach(FrameDetachType::kRemoval);
    // With no frame left, the answer below can only come from the window's own document.
    ASSERT_EQ(window->frame(), nullptr);
    EXPECT_EQ(AllowAccessToWindow(accessing->window(), window), c.allowed);
    v8::Context::Scope scope(MainContextOf(accessing));
    SetGlobal("held", proxy);
    // String() is needed around parent: join() turns a bare null into an empty string, and the
    // text would read "true  0 true".
    EXPECT_EQ(
        RunString(
            "try { [held.closed, String(held.parent), held.length, held.self === held].join(' ') }"
            " catch (e) { e.name }"),
        c.read);
  }
}

TEST_F(CrossOriginAccessTest, FramesThatSetTheSameDomainReachEachOther) {
  InProcessFrame* a = NewFrame("https", "a.site.example");
  InProcessFrame* b = NewFrame("https", "b.site.example");
  InProcessFrame* c = NewFrame("https", "c.site.example");
  // The starting point: a shared parent domain alone gives no access as long as neither side has
  // set it.
  EXPECT_FALSE(AllowAccessToFrame(a->window(), b, kDoNotReportSecurityError));
  for (InProcessFrame* frame : {a, b}) {
    EXPECT_EQ(RunInFrame(frame, "document.domain = 'site.example'; document.domain"),
              "site.example");
  }
  // Reading the domain does not set it, so c still stands on its full host when it is compared
  // below.
  EXPECT_EQ(RunInFrame(c, "document.domain"), "c.site.example");
  EXPECT_TRUE(AllowAccessToFrame(a->window(), b, kDoNotReportSecurityError));
  EXPECT_TRUE(AllowAccessToFrame(b->window(), a, kDoNotReportSecurityError));
  // The frame that kept its own domain is refused both ways.
  EXPECT_FALSE(AllowAccessToFrame(a->window(), c, kDoNotReportSecurityError));
  // Access needs both sides to have set the same domain; a has and c has not, so the direction of
  // the call makes no difference.
  EXPECT_FALSE(AllowAccessToFrame(c->window(), a, kDoNotReportSecurityError));

  v8::Local<v8::Object> b_proxy = MainContextOf(b)->Global();
  v8::Local<v8::Object> c_proxy = MainContextOf(c)->Global();
  v8::Context::Scope scope(MainContextOf(a));
  SetGlobal("b", b_proxy);
  SetGlobal("c", c_proxy);
  EXPECT_EQ(RunString("b.document.domain"), "site.example");
  // Setting the domain changes who may reach the document but not its URL, so the href keeps the
  // host b.site.example.
  EXPECT_EQ(RunString("b.location.href"), "https://b.site.example/");
  EXPECT_EQ(RunString("try { c.document; 'allowed' } catch (e) { e.name }"), "SecurityError");
  EXPECT_EQ(RunString("try { c.location.href } catch (e) { e.name }"), "SecurityError");
}

TEST_F(CrossOriginAccessTest, ScriptSetsOnlyItsHostOrASuffixOfIt) {
  // Some refusals look like near misses. "e.example" ends the host's text but does not start at a
  // dot; "example" does start at a dot but is a bare top-level name; "0.0.1" is the tail of an
  // address, and addresses have no parent domains. Upper case is folded before the comparison, so
  // "SITE.Example" is stored in lower case.
  struct Case {
    const char* host;  // empty: a unique origin
    const char* domain;
    const char* result;  // the domain afterwards, or the error's name
  } cases[] = {
      {"a.site.example", "site.example", "site.example"},
      {"a.site.example", "a.site.example", "a.site.example"},
      {"a.site.example", "SITE.Example", "site.example"},
      {"a.site.example", "example", "SecurityError"},
      {"a.site.example", "other.example", "SecurityError"},
      {"a.site.example", "e.example", "SecurityError"},
      {"a.site.example", "b.a.site.example", "SecurityError"},
      {"a.site.example", "", "SecurityError"},
      {"a.site.example", "site.example:443", "SecurityError"},
      {"a.site.example", "site.example/x", "SecurityError"},
      {"10.0.0.1", "0.0.1", "SecurityError"},
      {"10.0.0.1", "10.0.0.1", "10.0.0.1"},
      {"", "site.example", "SecurityError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.host << " <- '" << c.domain << "'");
    InProcessFrame* frame = NewFrame("https", c.host);
    // The domain goes into a single-quoted script string unescaped, so a new case must not contain
    // a quote or a backslash.
    std::string script = std::string("try { document.domain = '") + c.domain +
                         "'; document.domain } catch (e) { e.name }";
    std::string result = RunInFrame(frame, script);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(frame->document()->domain_was_set(), result != "SecurityError");
  }
  // Once relaxed, the domain may be relaxed further but not narrowed again.
  InProcessFrame* frame = NewFrame("https", "a.b.site.example");
  // Goes from a.b.site.example to b.site.example to site.example. These are two of the three
  // attempts counted below.
  EXPECT_EQ(RunInFrame(frame,
                       "document.domain = 'b.site.example'; document.domain = "
                       "'site.example'; document.domain"),
            "site.example");
  // b.site.example is a suffix of the host but not of the present domain site.example, and the
  // latter is what is compared. This refused attempt is the third one counted.
  EXPECT_EQ(RunInFrame(frame, "try { document.domain = 'b.site.example' } catch (e) { e.name }"),
            "SecurityError");
  // Every attempt of a framed document counts, refused or not.
  EXPECT_EQ(frame->document()->FeatureUseCount(kDocumentSetDomainFeature), 3);
  // A document without a frame keeps its origin as it is.
  auto* frameless =
      MakeNode<Document>("https://a.site.example/",
                         runtime_base::SecurityOrigin::Create("https", "a.site.example", 0));
  SilentBindingErrorState errors(isolate());
  // Without a frame the call returns quietly: no error, no domain set and nothing counted,
  // although the same value is accepted for a framed document of this host.
  frameless->SetDomain("site.example", &errors);
  EXPECT_EQ(errors.code(), kNoError);
  EXPECT_FALSE(frameless->domain_was_set());
  EXPECT_EQ(frameless->FeatureUseCount(kDocumentSetDomainFeature), 0);
}

TEST_F(CrossOriginAccessTest, ALocationAsksTheCheckOfItsWindow) {
  InProcessFrame* x = NewFrame("https", "a.example");
  InProcessFrame* y = NewFrame("https", "a.example");
  InProcessFrame* other = NewFrame("https", "b.example");
  Location* location = y->window()->GetLocationLikeMember();
  // The window hands out one location object, so the checks below and the script's y.location
  // concern the same one.
  EXPECT_EQ(y->window()->GetLocationLikeMember(), location);
  // The location has no origin of its own in this check: the answer is that of y, the window it
  // belongs to.
  EXPECT_TRUE(AllowAccessToWindowHolder(x->window(), location));
  EXPECT_FALSE(AllowAccessToWindowHolder(other->window(), location));
  EXPECT_FALSE(AllowAccessToWindowHolder(x->window(), nullptr));

  v8::Local<v8::Object> y_proxy = MainContextOf(y)->Global();
  {
    v8::Context::Scope scope(MainContextOf(x));
    SetGlobal("y", y_proxy);
    // Kept on x's global so that a later script can use the location again without going through
    // y.
    EXPECT_EQ(RunString("globalThis.held = y.location; held.href"), "https://a.example/");
  }
  // The window of the held location moves to a domain of its own: the holder is refused.
  EXPECT_EQ(RunInFrame(y, "document.domain = 'a.example'; location.href"), "https://a.example/");
  // Same two arguments as the allowed call above; only y's domain has changed in between, so an
  // earlier answer must not be reused.
  EXPECT_FALSE(AllowAccessToWindowHolder(x->window(), location));
  // Having obtained the object earlier gives no lasting right: reading href asks again at that
  // moment.
  EXPECT_EQ(RunInFrame(x, "try { held.href } catch (e) { e.name + ' ' + e.code }"),
            "SecurityError 18");

  // Making a location's wrapper in another origin's context is always allowed.
  v8::Local<v8::Context> from = MainContextOf(x);
  v8::Context::Scope scope(from);
  v8::Local<v8::Value> failure;
  {
    v8::TryCatch caught(isolate());
    // The contexts are of a.example and b.example, a pair the wrapper test sees refused for
    // another type. The record of Location is what makes the difference.
    EXPECT_TRUE(AllowWrapperCreationHook(isolate(), from, MainContextOf(other),
                                         &Location::kWrapperTypeRecord));
    EXPECT_FALSE(caught.HasCaught());
    // A failure while making one shows script a security error, not the failure itself.
    RethrowWrapperCreationErrorHook(isolate(), MainContextOf(other), &Location::kWrapperTypeRecord,
                                    EngineStringFromText(isolate(), "inner detail"));
    // The earlier HasCaught() was false, so what is caught here comes from the rethrow alone.
    ASSERT_TRUE(caught.HasCaught());
    failure = caught.Exception();
  }
  SetGlobal("failure", failure);
  EXPECT_EQ(RunString("failure.name"), "SecurityError");
}

// Same-origin windows share a security token, so the engine never asks its access check between
// them: the members that check the caller themselves must go through the same test, which notes
// that the target frame's initial empty document was reached.
TEST_F(CrossOriginAccessTest, MembersThatCheckTheCallerNoteAReachIntoAnInitialDocument) {
  struct Case {
    const char* label;
    // Four members, reads and writes alike, because each one has to make the check on its own.
    const char* script;
  } cases[] = {
      {"event read", "other.event"},
      {"event written", "other.event = 1"},
      {"opener written", "other.opener = null"},
      {"a named item looked up", "other.noSuchItem"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InProcessFrame* a = NewFrame("https", "a.example");
    InProcessFrame* other = NewFrame("https", "a.example");
    v8::Local<v8::Object> proxy = MainContextOf(other)->Global();
    // Cleared after the proxy has been fetched, so that a mark left by setting up the frame cannot
    // pass for the script's own.
    other->loader().initial_document_accessed = false;
    v8::Context::Scope scope(MainContextOf(a));
    SetGlobal("other", proxy);
    // The script's result is ignored, since an assignment or a failed lookup may end either way;
    // only the mark on the target's loader counts.
    RunString(std::string("try { ") + c.script + "; 'done' } catch (e) { e.name }");
    EXPECT_TRUE(other->loader().initial_document_accessed);
  }
}

}  // namespace
}  // namespace engine
