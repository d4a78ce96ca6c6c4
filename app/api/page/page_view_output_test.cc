#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <v8-function.h>
#include <v8-template.h>

#include "app/api/page/page_view_object.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

constexpr int32_t kMaxInt = std::numeric_limits<int32_t>::max();

TEST(PageCaptureGeometryTest, AreaAndImageSizeFollowTheRequestTheViewAndTheScale) {
  struct Case {
    const char* what;
    GeometryRect requested;
    double scale;
    GeometryRect area;
    GeometrySize size;
  };
  const Case kCases[] = {
      {"zero-sized: the view's size from the origin",
       {5, 7, 0, 0},
       1.0,
       {5, 7, 800, 600},
       {800, 600}},
      {"zero width only", {0, 0, 0, 40}, 1.0, {0, 0, 800, 600}, {800, 600}},
      {"a plain area", {10, 20, 30, 40}, 1.0, {10, 20, 30, 40}, {30, 40}},
      {"a display at twice the scale", {0, 0, 30, 40}, 2.0, {0, 0, 30, 40}, {60, 80}},
      {"a fractional scale rounds up", {0, 0, 3, 3}, 1.5, {0, 0, 3, 3}, {5, 5}},
      {"a scale below the threshold", {0, 0, 30, 40}, 0.5, {0, 0, 30, 40}, {30, 40}},
      {"x plus width past 32 bits",
       {10, 0, kMaxInt, 1},
       1.0,
       {10, 0, kMaxInt - 10, 1},
       {kMaxInt, 1}},
      {"y plus height past 32 bits",
       {0, 100, 1, kMaxInt - 50},
       1.0,
       {0, 100, 1, kMaxInt - 100},
       {1, kMaxInt - 50}},
      {"a negative x leaves the width",
       {-5, 0, kMaxInt, 1},
       1.0,
       {-5, 0, kMaxInt, 1},
       {kMaxInt, 1}},
      {"a scaled size stays within 32 bits",
       {0, 0, kMaxInt, 1},
       2.0,
       {0, 0, kMaxInt, 1},
       {kMaxInt, 2}},
      {"a negative size becomes 0", {0, 0, -4, -3}, 1.0, {0, 0, 0, 0}, {0, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const PageViewObject::CaptureGeometry geometry =
        PageViewObject::ComputeCaptureGeometry(c.requested, 800, 600, c.scale);
    EXPECT_EQ(geometry.area, c.area);
    EXPECT_EQ(geometry.size, c.size);
  }
}

class InspectionModeTextTest : public ScriptEngineTest {
 protected:
  // The mode text for the arguments of a call written in script as `call(...)`.
  std::string ModeFor(const std::string& arguments, bool fixed) {
    fixed_ = fixed;
    v8::Local<v8::FunctionTemplate> tmpl = v8::FunctionTemplate::New(
        isolate(),
        [](const v8::FunctionCallbackInfo<v8::Value>& info) {
          auto* self =
              static_cast<InspectionModeTextTest*>(info.Data().As<v8::External>()->Value());
          ArgumentCursor cursor(info);
          self->result_ =
              PageViewObject::InspectionModeText(info.GetIsolate(), self->fixed_, cursor);
        },
        v8::External::New(isolate(), this));
    v8::Local<v8::Function> function = tmpl->GetFunction(context()).ToLocalChecked();
    context()->Global()->Set(context(), MakeScriptString(isolate(), "call"), function).Check();
    result_ = "<not called>";
    Run("call(" + arguments + ")");
    return result_;
  }

  bool fixed_ = false;
  std::string result_;
};

TEST_F(InspectionModeTextTest, OneOptionsObjectNamesTheModeAndAnythingElseLeavesItEmpty) {
  struct Case {
    const char* arguments;
    const char* mode;
  };
  const Case kCases[] = {
      {"", ""},
      {"{dock: 'bottom'}", "bottom"},
      {"{dock: 'right', undock: true}", "right"},
      {"{undock: true}", "undock"},
      {"{undock: false}", ""},
      {"{undock: 1}", ""},
      {"{dock: 7}", ""},
      // Options with a second argument, or as a function, are not read.
      {"{dock: 'bottom'}, 1", ""},
      {"{undock: true}, {}", ""},
      {"Object.assign(() => {}, {dock: 'bottom'})", ""},
      {"'bottom'", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(ModeFor(c.arguments, /*fixed=*/false), c.mode);
  }
  // In mode 4 or without a hosting window the fixed text wins whatever the options say.
  for (const char* arguments : {"", "{dock: 'bottom'}", "{undock: false}"}) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(ModeFor(arguments, /*fixed=*/true), PageViewObject::kInspectionUndockedMode);
  }
}

}  // namespace
}  // namespace app
