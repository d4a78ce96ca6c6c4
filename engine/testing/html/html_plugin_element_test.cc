#include "engine/frame/page/object_element.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/bindings/core/interface_template.h"
#include "engine/dom/nodes/document.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/dom/nodes/node_allocation.h"
#include "engine/html/elements/plugin_script_forwarding.h"
#include "engine/dom/names/dom_names.h"

namespace engine {
namespace {

class PlugInElementTest : public FrameTest {
 protected:
  // A frame with `plugin` as an element whose scriptable object is `plugin_object`, and `bare`
  // as one whose plug-in has none.
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope scope(context);
    RunInFrame(frame_, "globalThis.plugin_object = { volume: 3, play() { return 'playing'; } }");
    element_ = NewEmbed();
    v8::Local<v8::Value> object =
        context->Global()->Get(context, MemberName(isolate(), "plugin_object")).ToLocalChecked();
    element_->SetScriptableObject(isolate(), object.As<v8::Object>());
    v8::Local<v8::Object> global = context->Global();
    global->Set(context, MemberName(isolate(), "plugin"), WrapNative(element_, global, isolate()))
        .Check();
    global
        ->Set(context, MemberName(isolate(), "bare"),
              WrapNative(NewEmbed(), global, isolate()))
        .Check();
  }
  EmbedElement* NewEmbed() {
    return MakeNode<EmbedElement>(HtmlTagName("embed"), frame_->document(), false);
  }
  int32_t Count(uint16_t feature) { return frame_->document()->FeatureUseCount(feature); }

  InProcessFrame* frame_ = nullptr;
  EmbedElement* element_ = nullptr;
};

TEST_F(PlugInElementTest, NamesTheElementLacksComeFromThePlugInObject) {
  struct Case {
    const char* script;
    const char* result;
  } cases[] = {
      {"plugin.volume", "3"},
      {"plugin.play()", "playing"},
      {"plugin.missing", "undefined"},
      {"typeof plugin.toString", "function"},  // the element's own, through its prototypes
      {"bare.volume", "undefined"},            // no scriptable object: nothing forwarded
      // A write of the plug-in's property goes to the plug-in object.
      {"plugin.volume = 7; [plugin.volume, plugin_object.volume].join()", "7,7"},
      // A new name goes to the plug-in object too, unless only the element has it.
      {"plugin.speed = 2; plugin_object.speed", "2"},
      {"plugin.toString = 5; [typeof plugin_object.toString, plugin.toString].join()",
       "function,5"},
      {"bare.volume = 1; bare.volume", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_EQ(RunInFrame(frame_, c.script), c.result);
  }
}

TEST_F(PlugInElementTest, ReadsAndWritesAreCounted) {
  int32_t reads = Count(kPlugInPropertyReadFeature);
  int32_t writes = Count(kPlugInPropertyWriteFeature);
  RunInFrame(frame_, "plugin.volume; plugin.volume; plugin.volume = 1");
  EXPECT_EQ(Count(kPlugInPropertyReadFeature) - reads, 2);
  EXPECT_EQ(Count(kPlugInPropertyWriteFeature) - writes, 1);
  // Symbols are not forwarded.
  EXPECT_EQ(RunInFrame(frame_, "plugin_object[Symbol.iterator] = 1; plugin[Symbol.iterator]"),
            "undefined");
}

}  // namespace
}  // namespace engine
