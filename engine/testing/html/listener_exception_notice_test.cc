// What a throwing listener or event handler leaves behind: the event's target is told of each
// call that threw, and when the engine stopped script altogether the frame keeps that its script
// was terminated.

#include <string>

#include <gtest/gtest.h>

#include "engine/bindings/core/wrappable_object.h"
#include "engine/dom/events/event_target.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/frame_script_controller.h"
#include "engine/frame/in_process_frame.h"
#include "engine/heap/gc_allocation.h"
#include "engine/heap/gc_root_handle.h"
#include "engine/testing/rendered_frame_fixture.h"

namespace engine {
namespace {

// A target that counts the notices it is given.
class NoticedTarget final : public EventTargetWithStore {
 public:
  // `context` outlives the target (the frame keeps its document).
  explicit NoticedTarget(ExecutionContext* context) : context_(context) {}
  ExecutionContext* GetExecutionContext() const override { return context_; }
  void ListenerThrewException() override { ++notices; }

  int notices = 0;

 private:
  ExecutionContext* context_;
};

class ListenerExceptionNoticeTest : public RenderedFrameTest {
 protected:
  // Shows an empty page whose script sees `target` (a NoticedTarget) and `stopScript()`, which
  // asks the engine to stop all script.
  void ShowPageWithTarget() {
    ShowPage("<!doctype html><body>");
    target_ = MakeGarbageCollected<NoticedTarget>(frame_->document());
    v8::Isolate* isolate = frame_->isolate();
    v8::HandleScope handles(isolate);
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope in_context(context);
    v8::Local<v8::Value> wrapper = WrapNative(target_.Get(), context->Global(), isolate);
    ASSERT_FALSE(wrapper.IsEmpty());
    ASSERT_TRUE(context->Global()
                    ->Set(context, v8::String::NewFromUtf8Literal(isolate, "target"), wrapper)
                    .FromMaybe(false));
    DefineInFrame(frame_, "stopScript", [isolate](const v8::FunctionCallbackInfo<v8::Value>&) {
      isolate->TerminateExecution();
    });
  }
  // Runs `script`; a termination it asked for ends with it.
  void RunAndResume(const std::string& script) {
    (void)Run(script);
    frame_->isolate()->CancelTerminateExecution();
  }

  GcRootHandle<NoticedTarget> target_;
};

TEST_F(ListenerExceptionNoticeTest, TheTargetIsToldOfEachListenerThatThrew) {
  struct Case {
    const char* listeners;
    int notices;
  } cases[] = {
      {"target.addEventListener('x', () => {});", 0},
      {"target.addEventListener('x', () => { throw new Error('a'); });", 1},
      {"target.addEventListener('x', () => { throw 1; });"
       "target.addEventListener('x', () => {});"
       "target.addEventListener('x', () => { null.f(); });",
       2},
      {"target.addEventListener('x', {handleEvent() { throw 2; }});", 1},
      // A listener caught what it threw: nothing reached the listener call.
      {"target.addEventListener('x', () => { try { throw 3; } catch (e) {} });", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.listeners);
    ShowPageWithTarget();
    EXPECT_EQ(Run(std::string(c.listeners) + "String(target.dispatchEvent(new Event('x')))"),
              "true");
    EXPECT_EQ(target_->notices, c.notices);
    EXPECT_FALSE(frame_->script().script_terminated());
  }
}

TEST_F(ListenerExceptionNoticeTest, ScriptStoppedInAListenerMarksTheFrame) {
  struct Case {
    const char* script;
    int notices;
  } cases[] = {
      // An ordinary listener of the target.
      {"target.addEventListener('x', () => { stopScript(); for (;;) {} });"
       "target.dispatchEvent(new Event('x'));",
       1},
      // An event handler of a node: its target takes no notice, the frame still keeps it.
      {"document.body.onclick = () => { stopScript(); for (;;) {} };"
       "document.body.dispatchEvent(new Event('click'));",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    ShowPageWithTarget();
    RunAndResume(c.script);
    EXPECT_EQ(target_->notices, c.notices);
    EXPECT_TRUE(frame_->script().script_terminated());
  }
}

}  // namespace
}  // namespace engine
