#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/bindings/conversions/script_error_texts.h"
#include "engine/bindings/core/interface_template.h"
#include "engine/bindings/core/script_string_cache.h"
#include "engine/dom/events/custom_event.h"
#include "engine/dom/events/event.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/names/dom_names.h"
#include "engine/dom/nodes/character_data.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/page/frame_html_hooks.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/gc_collection.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/html/performance.h"
#include "engine/html/window_object.h"

namespace engine {
namespace {

// Scripts of a frame whose document is <html><body><p></p></body></html>, with the event
// interfaces as globals and `body` and `p` defined.
class EventScriptTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    Document* document = frame_->document();
    BindingErrorState errors;
    Element* html = Make("html");
    Element* body = Make("body");
    document->AppendChild(html, &errors);
    html->AppendChild(body, &errors);
    body->AppendChild(Make("p"), &errors);
    ASSERT_FALSE(errors.HadError());
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    for (const WrapperTypeRecord* record : std::initializer_list<const WrapperTypeRecord*>{
             &Event::kWrapperTypeRecord, &CustomEvent::kWrapperTypeRecord,
             &EventTarget::kWrapperTypeRecord}) {
      context->Global()
          ->Set(context, EngineStringFromText(isolate(), record->interface_name),
                CreateInterfaceObject(isolate(), record))
          .Check();
    }
    ASSERT_EQ(
        Run("var body = document.documentElement.firstChild, p = body.firstChild; p.nodeName"),
        "p");
  }

  Element* Make(const char* tag) {
    return frame_->document()->CreateElement(QualifiedNameRef::Adopt(HtmlTagName(tag)).get());
  }
  std::string Run(const char* source) { return RunInFrame(frame_, source); }

  InProcessFrame* frame_ = nullptr;
};

TEST_F(EventScriptTest, ListenersSeeThePhaseAndCurrentTargetOfEachStep) {
  EXPECT_EQ(Run(R"(
    var log = [];
    for (const [node, name] of [[body, 'body'], [p, 'p']]) {
      node.addEventListener('x', e => log.push(
          name + ' capture ' + e.eventPhase + ' ' + (e.currentTarget === node)), true);
      node.addEventListener('x', function(e) {
        log.push(name + ' bubble ' + e.eventPhase + ' ' + (this === node) + ' ' +
                 (e.target === p));
      });
    }
    var e = new Event('x', {bubbles: true});
    p.dispatchEvent(e) + ' ' + log.join(', ') + ' | ' + e.eventPhase + ' ' + e.currentTarget)"),
            "true body capture 1 true, p capture 2 true, p bubble 2 true true, "
            "body bubble 3 true true | 0 null");
}

TEST_F(EventScriptTest, AnEventAtTheWindowNamesItThroughItsGlobalProxy) {
  EXPECT_EQ(Run("var seen; addEventListener('x', (e) => {"
                "  seen = [e.target === window, e.currentTarget === self].join(); });"
                "dispatchEvent(new Event('x')); seen"),
            "true,true");
}

TEST_F(EventScriptTest, RegistrationFollowsTheStandard) {
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      // The same function and capture is added once; the other capture once more.
      {"var n = 0; var f = () => n++; p.addEventListener('a', f); p.addEventListener('a', f);"
       "p.addEventListener('a', f, {capture: true}); p.dispatchEvent(new Event('a')); n",
       "2"},
      // removeEventListener matches on capture only.
      {"p.removeEventListener('a', f, {capture: true, once: true}); n = 0;"
       "p.dispatchEvent(new Event('a')); n",
       "1"},
      // An object listener runs its handleEvent with itself as receiver.
      {"var o = {handleEvent(e) { this.seen = e.type; }}; p.addEventListener('b', o);"
       "p.dispatchEvent(new Event('b')); o.seen",
       "b"},
      // A once listener runs once; a null listener is ignored.
      {"var k = 0; p.addEventListener('c', () => k++, {once: true}); p.addEventListener('c', null);"
       "p.dispatchEvent(new Event('c')); p.dispatchEvent(new Event('c')); k",
       "1"},
      // A throwing listener does not keep the next one from running.
      {"var after = false; p.addEventListener('d', () => { throw new Error('x'); });"
       "p.addEventListener('d', () => { after = true; }); p.dispatchEvent(new Event('d')); after",
       "true"},
      // stopImmediatePropagation stops the rest at once; a cancelable event canceled answers false.
      {"var r = []; p.addEventListener('e', ev => { r.push(1); ev.stopImmediatePropagation();"
       "ev.preventDefault(); }); p.addEventListener('e', () => r.push(2));"
       "body.addEventListener('e', () => r.push(3));"
       "p.dispatchEvent(new Event('e', {bubbles: true, cancelable: true})) + ' ' + r",
       "false 1"},
      // Non-object listeners are type errors.
      {"try { p.addEventListener('f', 1); } catch (e) { e instanceof TypeError }", "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(Run(c.script), c.result);
  }
}

TEST_F(EventScriptTest, DispatchingAnEventInFlightIsAnInvalidStateError) {
  EXPECT_EQ(Run(R"(
    var inner = '';
    p.addEventListener('x', e => {
      try { body.dispatchEvent(e); } catch (error) { inner = error.name; }
    });
    p.dispatchEvent(new Event('x')); inner)"),
            "InvalidStateError");
  EXPECT_EQ(Run("try { p.dispatchEvent({}); } catch (e) { e instanceof TypeError }"), "true");
  // Events made by script are not trusted; a custom event carries its detail to listeners.
  EXPECT_EQ(Run("var got; p.addEventListener('y', e => got = e.detail + ' ' + e.isTrusted);"
                "p.dispatchEvent(new CustomEvent('y', {detail: 7})); got"),
            "7 false");
}

TEST_F(EventScriptTest, PlainTargetsAndTheComposedPath) {
  EXPECT_EQ(Run(R"(
    var t = new EventTarget(), seen = [];
    t.addEventListener('x', e => seen.push(e.eventPhase, e.target === t, e.composedPath().length));
    t.dispatchEvent(new Event('x')); seen.join(' '))"),
            "2 true 0");
  EXPECT_EQ(Run(R"(
    var path;
    p.addEventListener('z', e => path = e.composedPath().map(n => n.nodeName).join(' '));
    p.dispatchEvent(new Event('z')); path)"),
            "p body html #document");
}

TEST_F(EventScriptTest, ARegisteredListenerOutlivesItsOnlyScriptReference) {
  // The frame is kept natively; the listener function only by its registration.
  GcRootHandle<InProcessFrame> keep(frame_);
  Run("var hits = 0; p.addEventListener('g', () => hits++);");
  isolate()->RequestGarbageCollectionForTesting(
      v8::Isolate::kFullGarbageCollection,
      v8::EmbedderHeapTracer::EmbedderStackState::kNoHeapPointers);
  EXPECT_EQ(Run("p.dispatchEvent(new Event('g')); hits"), "1");
}

// A passive listener cannot cancel: each preventDefault it calls leaves the event uncancelled and
// adds one console error to the window; a listener that is not passive cancels silently.
TEST_F(EventScriptTest, CancellingInsideAPassiveListenerIsRefusedOnTheConsole) {
  // A page's hooks end event paths at the window.
  InstallFrameHtmlHooks();
  WindowObject* window = frame_->window();
  size_t before = window->console_errors().size();
  EXPECT_EQ(Run(R"(
    p.addEventListener('w', e => { e.preventDefault(); e.preventDefault(); }, {passive: true});
    var passive = new Event('w', {cancelable: true, bubbles: true});
    p.dispatchEvent(passive);
    var plain = new Event('v', {cancelable: true});
    p.addEventListener('v', e => e.preventDefault());
    p.dispatchEvent(plain);
    passive.defaultPrevented + ' ' + plain.defaultPrevented)"),
            "false true");
  std::vector<std::string> errors = window->console_errors();
  UninstallFrameHtmlHooks();
  ASSERT_EQ(errors.size(), before + 2);
  EXPECT_NE(errors.back().find(kPassiveListenerCancelMessage), std::string::npos) << errors.back();
}

// Scripts read time stamps from their window's time origin, coarsened; stamps from before it,
// and a zero stamp, read as 0; the saturated clock's largest stamp as infinity.
TEST_F(EventScriptTest, TimeStampsCountFromTheWindowsTimeOrigin) {
  InstallFrameHtmlHooks();
  const int64_t origin =
      static_cast<int64_t>(frame_->window()->performance()->time_origin() * 1e6 + 0.5);
  struct Case {
    int64_t stamp;
    double expected_ms;
  } cases[] = {
      {origin + 1500, 1.5},
      // 1.2345678 ms: coarsened to the 5 microsecond step below it.
      {origin + 1234, 1.23},
      {origin + 1236, 1.235},
      {origin - 1, 0},
      {0, 0},
      {INT64_MAX, std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) {
    auto* event =
        MakeGarbageCollected<Event>(InternedString("x").string(), false, false, false, c.stamp);
    double read = event->TimeStampForScript(frame_->document());
    if (std::isinf(c.expected_ms)) {
      EXPECT_TRUE(std::isinf(read)) << c.stamp;
    } else {
      EXPECT_NEAR(read, c.expected_ms, 1e-6) << c.stamp - origin;
    }
  }
  // Made now, an event's stamp lies between the origin and performance.now().
  EXPECT_EQ(Run("var before = performance.now(), t = new Event('x').timeStamp;"
                "(t >= 0 && t >= before - 0.01 && t <= performance.now()) + ''"),
            "true");
  UninstallFrameHtmlHooks();
}

}  // namespace
}  // namespace engine
