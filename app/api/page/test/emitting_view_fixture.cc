#include "app/api/page/test/emitting_view_fixture.h"

#include <v8-object.h>
#include <v8-template.h>

#include "app/api/binding/script_value_conversion.h"

namespace app {

namespace {

class EmittingView final : public ScriptExposedObject {
 public:
  static const ScriptClassTag kScriptClass;
  EmittingView() : ScriptExposedObject(&kScriptClass) {}
};
const ScriptClassTag EmittingView::kScriptClass = {"EmittingView", nullptr};

constexpr char kScriptSide[] = R"(
  var emitted = [];
  var listeners = {};
  function on(name, listener) { (listeners[name] = listeners[name] || []).push(listener); }
  view._emitNativeEvent = function(name, event, ...payload) {
    emitted.push(name);
    for (const listener of listeners[name] || []) listener(event, ...payload);
  };
)";

}  // namespace

void EmittingViewTest::SetUp() {
  ScriptEngineTest::SetUp();
  v8::Local<v8::ObjectTemplate> tmpl = v8::ObjectTemplate::New(isolate());
  tmpl->SetInternalFieldCount(1);
  v8::Local<v8::Object> wrapper = tmpl->NewInstance(context()).ToLocalChecked();
  SetGlobal("view", wrapper);
  ASSERT_FALSE(Run(kScriptSide).IsEmpty()) << LastErrorMessage();
  view_ = new EmittingView;
  view_->AttachWrapper(isolate(), wrapper);
}

void EmittingViewTest::TearDown() {
  DeleteView();
  ScriptEngineTest::TearDown();
}

void EmittingViewTest::DeleteView() {
  delete view_;
  view_ = nullptr;
}

std::string EmittingViewTest::Emitted() { return RunToText("emitted.splice(0).join('|')"); }

std::string EmittingViewTest::RunToText(const std::string& source) {
  v8::Local<v8::Value> result = Run(source);
  return result.IsEmpty() ? "?" : ScriptValueToUtf8StringOrEmpty(result);
}

}  // namespace app
