#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <v8-function.h>
#include <v8-template.h>

#include "app/api/page/embedded_view_sizer.h"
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

TEST(SubviewSizingTest, SizeOptionsKeepWhatTheyDoNotGiveAndSizeTheView) {
  using Options = PageViewObject::SizeOptions;
  constexpr GeometrySize kView = {800, 600};
  struct Step {
    const char* what;
    Options options;
    GeometrySize size;
    bool auto_size;
    GeometrySize min_size;
    GeometrySize max_size;
  };
  // One view's steps in order: each starts from the sizing the last left.
  const Step kSteps[] = {
      {"nothing given: the view's size", {}, {800, 600}, false, {}, {}},
      {"a normal size", {.normal_size = GeometrySize{320, 200}}, {320, 200}, false, {}, {}},
      {"a half-given normal size is completed from the view",
       {.normal_size = GeometrySize{100, 0}},
       {100, 200},
       false,
       {},
       {}},
      {"auto-size between two sizes holds the current size within them",
       {.auto_size = true, .min_size = GeometrySize{50, 50}, .max_size = GeometrySize{150, 150}},
       {100, 150},
       true,
       {50, 50},
       {150, 150}},
      {"only the second size given keeps the first",
       {.max_size = GeometrySize{120, 120}},
       {100, 120},
       true,
       {50, 50},
       {120, 120}},
      {"a first size above the second is brought down to it",
       {.min_size = GeometrySize{130, 60}},
       {120, 120},
       true,
       {120, 60},
       {130, 120}},
      {"auto-size with a zero component falls back to fixed sizing at the current size",
       {.min_size = GeometrySize{0, 60}},
       {120, 120},
       false,
       {0, 60},
       {130, 120}},
      {"a false option turns auto-size off for good",
       {.auto_size = false, .min_size = GeometrySize{10, 10}},
       {120, 120},
       false,
       {10, 10},
       {130, 120}},
  };
  EmbeddedViewSizer sizer;
  GeometrySize view = kView;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    view = sizer.ApplySizeOptions(step.options, view);
    EXPECT_EQ(view, step.size);
    EXPECT_EQ(sizer.current_size(), step.size);
    EXPECT_EQ(sizer.auto_size(), step.auto_size);
    EXPECT_EQ(sizer.min_size(), step.min_size);
    EXPECT_EQ(sizer.max_size(), step.max_size);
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
