// Keyframes given from script, read against an element of a frame's document: the list and
// property-indexed forms, their offset checks and errors, and member name resolution.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/keyframe_input.h"
#include "engine/bindings/conversions/binding_error_state.h"
#include "engine/bindings/core/script_context_state.h"
#include "engine/css/properties/style_ids.h"
#include "engine/dom/nodes/document.h"
#include "engine/dom/nodes/element.h"
#include "engine/frame/test/frame_test_fixture.h"
#include "engine/heap/ref_string_utf8.h"
#include "engine/heap/test/test_strings.h"

namespace engine {
namespace {

// Evaluates keyframe literals in a real script context, converts them against the document's root
// element and checks the model or the error that comes out. Convert() is the path most tests take:
// it runs the source, calls ConvertKeyframesInput() and boils the error state down to a string.
// The tests then look at offsets, property keys or that string. Whether partial and additive
// keyframes are accepted depends on a switch outside the fixture, which tests turn on where needed
// and TearDown() turns off.
class KeyframeInputFrameTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame_ = NewFrame("https", "a.example");
    // The root element is the target of the conversions, so one is created if the new document has
    // none.
    RunInFrame(frame_,
               "document.documentElement || document.appendChild(document.createElement('html'))");
    ASSERT_NE(Target(), nullptr);
  }
  void TearDown() override {
    // The switch is set through a free function and would otherwise outlast the test that turned
    // it on, letting later tests accept keyframes they expect to be refused.
    SetAdditiveKeyframesEnabled(false);
    FrameTest::TearDown();
  }

  Element* Target() { return frame_->document()->documentElement(); }

  // Converts the keyframes `source` evaluates to; the error's kind and message when refused.
  KeyframeModel* Convert(const std::string& source, std::string* error = nullptr) {
    v8::HandleScope handles(isolate());
    v8::Local<v8::Context> context = MainContextOf(frame_);
    v8::Context::Scope in_context(context);
    // The parentheses make a source such as {opacity: 1} parse as an object literal; bare, the
    // braces would open a block statement.
    v8::Local<v8::String> text =
        v8::String::NewFromUtf8(isolate(), ("(" + source + ")").c_str()).ToLocalChecked();
    // ToLocalChecked() aborts the process if the source fails to compile or throws, so the sources
    // must be valid script. Refusals are meant to come from the conversion, not from evaluating
    // the literal.
    v8::Local<v8::Value> value =
        v8::Script::Compile(context, text).ToLocalChecked()->Run(context).ToLocalChecked();
    BindingErrorState errors(isolate(), kOperationContext, "Element", "animate");
    EXPECT_NE(ScriptContextState::FromContext(context), nullptr);
    KeyframeModel* model =
        ConvertKeyframesInput(Target(), value, ScriptContextState::FromContext(context), &errors);
    // An empty string means no error. NotSupportedError is reported by name alone, and any other
    // code becomes "TypeError " followed by the message, which lets tests search the wording.
    if (error != nullptr) {
      *error = !errors.HadError() ? ""
               : errors.code() == kNotSupportedErrorCode
                   ? "NotSupportedError"
                   : "TypeError " + RefStringToUtf8(errors.message());
    }
    // Has to follow the block above, which still reads the code and the message.
    errors.Clear();
    return model;
  }

  // Keeps the model's own order, so the result shows the sorting as well as the values.
  static std::vector<double> OffsetsOf(const KeyframeModel* model) {
    std::vector<double> offsets;
    for (const auto& keyframe : model->keyframes()) offsets.push_back(keyframe->offset());
    return offsets;
  }

  InProcessFrame* frame_ = nullptr;
};

// Offsets may repeat, as 0.5 does here, but may not go down. A refusal has to give a null model
// together with an error whose message contains the given fragment.
TEST_F(KeyframeInputFrameTest, ListFormChecksItsOffsets) {
  std::string error;
  KeyframeModel* model = Convert(
      "[{opacity: 0, offset: 0}, {opacity: 0.2, offset: 0.5}, {opacity: 0.4, offset: 0.5},"
      " {opacity: 1, offset: 1}]",
      &error);
  ASSERT_NE(model, nullptr) << error;
  EXPECT_EQ(OffsetsOf(model), (std::vector<double>{0, 0.5, 0.5, 1}));

  struct Refusal {
    const char* keyframes;
    const char* error;
  } refusals[] = {
      {"[{opacity: 0, offset: 0.5}, {opacity: 1, offset: 0.25}]", "in order"},
      {"[{opacity: 0, offset: -0.1}, {opacity: 1}]", "between 0 and 1"},
      {"[{opacity: 0}, {opacity: 1, offset: 1.5}]", "between 0 and 1"},
      // NaN is tested before the range.
      {"[{opacity: 0, offset: NaN}, {opacity: 1}]", "must be a number"},
      {"[{opacity: [0, 1]}, {opacity: 1}]", "not a list"},
      {"[{opacity: 0}, 5]", "must be an object"},
      {"[{opacity: 0, easing: 'ease, linear'}, {opacity: 1}]", "several"},
      {"[{opacity: 0, easing: ''}, {opacity: 1}]", "empty"},
  };
  for (const Refusal& refusal : refusals) {
    SCOPED_TRACE(refusal.keyframes);
    EXPECT_EQ(Convert(refusal.keyframes, &error), nullptr);
    // rfind() with position 0 matches at the very start only, so this is a prefix test.
    EXPECT_EQ(error.rfind("TypeError", 0), 0u) << error;
    EXPECT_NE(error.find(refusal.error), std::string::npos) << error;
  }
  // No keyframes: no model and no error.
  EXPECT_EQ(Convert("null", &error), nullptr);
  EXPECT_EQ(error, "");
}

// Partial and additive keyframes are refused unless additive animation is on.
TEST_F(KeyframeInputFrameTest, PartialAndAdditiveKeyframesNeedTheSwitch) {
  std::string error;
  // Three ways to need an underlying value: a list with one keyframe, a keyframe with composite
  // 'add', and the property-indexed form with a single value.
  for (const char* keyframes :
       {"[{opacity: 1}]", "[{opacity: 0, composite: 'add'}, {opacity: 1}]", "{opacity: 1}"}) {
    SCOPED_TRACE(keyframes);
    EXPECT_EQ(Convert(keyframes, &error), nullptr);
    EXPECT_EQ(error, "NotSupportedError");
  }
  SetAdditiveKeyframesEnabled(true);
  EXPECT_NE(Convert("[{opacity: 1}]", &error), nullptr);
  EXPECT_EQ(error, "");
}

// Without an explicit offset, n values are spread evenly from 0 to 1, so three land on 0, 0.5 and
// 1, and a single value lands on 1. One explicit offset, such as 0.3, applies to every value of
// the list.
TEST_F(KeyframeInputFrameTest, PropertyIndexedFormSpacesValues) {
  SetAdditiveKeyframesEnabled(true);  // single values leave the start to the underlying value
  struct Case {
    const char* keyframes;
    std::vector<double> offsets;
  } cases[] = {
      {"{opacity: 1}", {1}},
      {"{opacity: '0.5'}", {1}},  // a plain string is a one-value list
      {"{opacity: [0, 0.5, 1]}", {0, 0.5, 1}},
      {"{opacity: [0, 0.5, 1], offset: 0.3}", {0.3, 0.3, 0.3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keyframes);
    KeyframeModel* model = Convert(c.keyframes);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(OffsetsOf(model), c.offsets);
  }
}

// Keyframes of equal offsets keep the order they were made in: properties in member order.
TEST_F(KeyframeInputFrameTest, EqualOffsetsKeepTheirOrder) {
  std::string source = "{";
  const char* const names[] = {"opacity",   "left",        "top",       "right",
                               "bottom",    "width",       "height",    "marginLeft",
                               "marginTop", "paddingLeft", "paddingTop"};
  for (const char* name : names) source += std::string(name) + ": ['1px', '2px'],";
  // Overwrites the trailing comma left by the loop with the closing brace.
  source.back() = '}';
  std::string error;
  KeyframeModel* model = Convert(source, &error);
  ASSERT_NE(model, nullptr) << error;
  // Eleven properties with two values each make 22 keyframes, eleven of them at offset 0. Sorting
  // by offset without being stable could mix up those eleven.
  ASSERT_EQ(model->keyframes().size(), 22u);
  std::vector<int32_t> at_start;
  for (const auto& keyframe : model->keyframes()) {
    if (keyframe->offset() != 0) continue;
    // A keyframe made from this form holds at most one property here, so the sequence collected
    // reflects the order of the keyframes and not the iteration order of the key set.
    AnimatedPropertyKeySet keys;
    keyframe->Properties(&keys);
    keys.ForEach([&](const auto& bucket) { at_start.push_back(bucket.key.property_id()); });
  }
  std::vector<int32_t> expected;
  for (const char* name : names) expected.push_back(PropertyIdFromKeyframeName(FromUtf8(name)));
  // opacity does not take '1px': that keyframe has no value and lists nothing.
  expected.erase(expected.begin());
  EXPECT_EQ(at_start, expected);
}

// An id of 0 means that the name resolves to no property. Matching is case-sensitive and wants the
// script spelling: backgroundColor resolves, background-color and Opacity do not. `float` is
// reached as cssFloat, and any name such as --my-size gives the one shared id for custom
// properties.
TEST_F(KeyframeInputFrameTest, MemberNamesResolveToProperties) {
  struct Case {
    const char* name;
    int32_t id;
  } cases[] = {
      {"--my-size", kPropertyVariable},
      {"-webkit-opacity", 0},
      {"Opacity", 0},
      {"background-color", 0},
      {"backgroundColor", kPropertyBackgroundColor},
      {"opacity", kPropertyOpacity},
      {"cssFloat", kPropertyFloat},
      {"noSuchProperty", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PropertyIdFromKeyframeName(FromUtf8(c.name)), c.id) << c.name;
  }
  std::string error;
  // Additive keyframes are off here, and the list still converts: --size is present in both
  // keyframes, and the unknown member is skipped without making the list partial.
  KeyframeModel* model =
      Convert("[{'--size': '1px', unknownName: 'x'}, {'--size': '2px'}]", &error);
  ASSERT_NE(model, nullptr) << error;
  AnimatedPropertyKeySet keys;
  model->Properties(&keys);
  EXPECT_EQ(keys.size(), 1u);
  // The shared id cannot tell custom properties apart, so the key has to carry the name as well.
  EXPECT_TRUE(keys.Contains(AnimatedPropertyKey::ForCustomProperty(InternedString("--size"))));
}

}  // namespace
}  // namespace engine
