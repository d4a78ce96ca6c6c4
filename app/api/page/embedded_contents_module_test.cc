#include "app/api/page/embedded_contents_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/api/binding/script_value_conversion.h"
#include "app/api/binding/value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/values/json_string_serializer.h"

namespace app {
namespace {

// A view the zoom record can be made over; the options never ask it anything.
class StillView final : public ZoomedView {
 public:
  bool IsPageLive() override { return true; }
  int32_t GetZoomProcessId() override { return 1; }
  int32_t GetZoomViewId() override { return 1; }
  runtime_base::ParsedUrl GetCommittedUrl() override { return {}; }
  runtime_base::ZoomService* GetZoomService() override { return nullptr; }
};

class EmbeddedContentsModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallEmbeddedContentsModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("guests", exports);
    SetGlobal("PageContent", PageViewObject::GetPageViewClassTemplate(isolate())
                                 ->GetFunction(context())
                                 .ToLocalChecked());
  }

  base::ValueDictionary Options(const std::string& source) {
    base::ValueDictionary options;
    v8::Local<v8::Value> value = Run("(" + source + ")");
    EXPECT_TRUE(!value.IsEmpty() && ToValueDictionary(isolate(), value, &options)) << source;
    return options;
  }
};

TEST_F(EmbeddedContentsModuleTest, TheZoomOptionSetsANumberAndEveryOptionIsMerged) {
  struct Case {
    const char* options;
    double factor;
    const char* preferences;  // the first dictionary afterwards, as JSON
  };
  const Case kCases[] = {
      {"{zoomFactor: 2, plugins: true}", 2.0,
       R"({"keep":{"a":1,"b":2},"plugins":true,"zoomFactor":2})"},
      {"{zoomFactor: 1.5}", 1.5, R"({"keep":{"a":1},"zoomFactor":1.5})"},
      {"{zoomFactor: '2', keep: {b: 3}}", 1.0, R"({"keep":{"a":1,"b":3},"zoomFactor":"2"})"},
      {"{zoomFactor: null}", 1.0, R"({"keep":{"a":1},"zoomFactor":null})"},
      // Empty options change neither record.
      {"{}", 1.0, R"({"keep":{"a":1}})"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.options);
    StillView view;
    PageZoomRecord zoom(&view);
    PagePreferenceRecord preferences(Options("{keep: {a: 1}}"));
    if (std::string(c.options).find("plugins") != std::string::npos) {
      preferences.mutable_options()->StoreIntegerAtPath("keep.b", 2);
    }
    ApplyGuestOptions(Options(c.options), &zoom, &preferences);
    EXPECT_EQ(zoom.default_factor(), c.factor);
    std::string json;
    base::JsonStringSerializer(&json).Serialize(preferences.options());
    EXPECT_EQ(json, c.preferences);
  }
  // A guest without records is left alone.
  ApplyGuestOptions(Options("{zoomFactor: 3}"), nullptr, nullptr);
}

TEST_F(EmbeddedContentsModuleTest, ArgumentsThatAreNoLivePageViewsThrowAndRunNothing) {
  struct Case {
    const char* call;
    const char* message;
  };
  const Case kCases[] = {
      {"guests.addGuest(1, 2, {}, {}, {})", "Argument 2 is not of a kind this call takes: #<Object>"},
      {"guests.addGuest(1, 2, new PageContent(), new PageContent(), {})",
       "Argument 2 is not of a kind this call takes: #<PageContent>"},
      {"guests.addGuest(1.5, 2)", "Argument 0 is not of a kind this call takes: 1.5"},
      {"guests.addGuest('1', 2)", "Argument 0 is not of a kind this call takes: 1"},
      {"guests.addGuest(1, 2, null)", "Argument 2 is not of a kind this call takes: null"},
      {"guests.addGuest(1, 2)", "This call is missing an argument."},
      {"guests.removeGuest({}, 1)", "Argument 0 is not of a kind this call takes: #<Object>"},
      {"guests.removeGuest()", "This call is missing an argument."},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    EXPECT_TRUE(Run(c.call).IsEmpty());
    EXPECT_EQ(LastErrorKind(), "TypeError");
    EXPECT_EQ(LastErrorMessage(), c.message);
  }
  EXPECT_EQ(ChainedVirtualLookup(PageContentsArgument()), nullptr);
}

}  // namespace
}  // namespace app
