/*
 * Runs the crash-report module from script and compares what script sees with the state of a
 * client owned by the fixture. Set-up installs the module as the global `crash` and a temporary
 * folder's path as `folder`. Results and exceptions both come back as text, so one comparison
 * covers either outcome.
 */
#include "app/api/process/crash_report_module.h"

#include <gtest/gtest.h>

#include <string>

#include "app/api/binding/script_dictionary.h"
#include "app/test/script_engine_fixture.h"
#include "base/files/temporary_directory.h"
#include "base/files/whole_file_io.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

// The module over a client of the test's own, put in place of the process-wide one.
class CrashReportModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    // Has to precede the installation, which binds the current client into several callbacks; set
    // later, those would act on another client.
    SetCrashReportClient(&client_);
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallCrashReportModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("crash", exports);
    ASSERT_TRUE(folder_.CreateUnique());
    SetGlobal("folder", MakeScriptWideString(isolate(), folder_.path().value()));
  }
  void TearDown() override {
    // The client is a member of this fixture, so the process-wide pointer must be cleared before
    // the fixture is destroyed.
    SetCrashReportClient(nullptr);
    ScriptEngineTest::TearDown();
  }
  // An empty handle means that the script threw; its message is returned behind "threw: ". A call
  // without a result reads as "undefined".
  std::string Text(const char* source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw: " + LastErrorMessage();
    v8::String::Utf8Value utf8(isolate(), value);
    return *utf8;
  }

  CrashReportClient client_;
  base::TemporaryDirectory folder_;
};

TEST_F(CrashReportModuleTest, ParameterEdits) {
  struct Case {
    const char* script;
    const char* parameters;  // JSON of the client's map afterwards
  } cases[] = {
      {"crash.addExtraParameter('k', 'v')", "{\"k\":\"v\"}"},
      {"crash.setExtraParameter('k', 'w')", "{\"k\":\"w\"}"},
      {"crash.setExtraParameter('k', 5)", "{}"},  // a non-text value removes
      {"crash.addExtraParameter('k', 'v'); crash.setExtraParameter('k')", "{}"},
      {"crash.addExtraParameter('k', 'v'); crash.removeExtraParameter('k')", "{}"},
      {"crash.addExtraParameter('b', '2'); crash.addExtraParameter('a', '1')",
       "{\"a\":\"1\",\"b\":\"2\"}"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.script);
    client_.ReplaceParameters({});
    // ReplaceParameters adds platform and process_type even to an empty map. They are removed here
    // so that each row starts from nothing and the expected JSON holds only its own keys.
    for (const auto& [key, value] : client_.GetParameters()) client_.RemoveParameter(key);
    EXPECT_EQ(Text(test.script), "undefined");
    EXPECT_EQ(Text("JSON.stringify(crash.getParameters())"), test.parameters);
  }
}

TEST_F(CrashReportModuleTest, ArgumentErrors) {
  // Each row has a missing argument or one of the wrong kind, such as 1 or 0 for a boolean. The
  // native function must not run at all, so the client stays untouched and can serve every row.
  const char* cases[] = {
      "crash.addExtraParameter('only a key')",
      "crash.removeExtraParameter()",
      "crash.setUploadToServer(1)",
      "crash.start('n', 'p', '', folder + '/d', 1, false, {})",
      "crash.start('n', 'p', '', folder + '/d', true, 0, {})",
      "crash.start('n', 'p', '', folder + '/d', true, false, 'not an object')",
      "crash.start('n', 'p', '', folder + '/d', true, false)",
      "crash.getUploadedReports(7)",
  };
  for (const char* script : cases) {
    SCOPED_TRACE(script);
    // rfind with position 0 tests for a prefix; the wording of the message is left open.
    EXPECT_EQ(Text(script).rfind("threw: ", 0), 0u);
    EXPECT_FALSE(client_.has_dump_client());
    EXPECT_TRUE(client_.GetParameters().empty());
  }
}

TEST_F(CrashReportModuleTest, StartReplacesParametersInKeyOrder) {
  EXPECT_EQ(Text("crash.start('crash-module-test', 'p', '', folder + '/d', true, false,"
                 "            {zeta: 'z', alpha: 'a', count: 3})"),
            "undefined");
  EXPECT_TRUE(client_.has_dump_client());
  // The numeric count is skipped, the client's own two keys are added, and the map's order puts
  // alpha before zeta whatever order the script used.
  EXPECT_EQ(Text("JSON.stringify(Object.keys(crash.getParameters()))"),
            "[\"alpha\",\"platform\",\"process_type\",\"zeta\"]");
  // A plain-http collector off the loopback is refused with a clear error.
  EXPECT_EQ(Text("crash.start('crash-module-test', 'p', 'http://collector.example/', folder,"
                 "            true, false, {})"),
            "threw: crash reporting not started: a collector that is not on this machine must "
            "use https: http://collector.example/");
}

TEST_F(CrashReportModuleTest, ReportListAndConsent) {
  EXPECT_EQ(Text("JSON.stringify(crash.getUploadedReports(folder))"), "[]");
  const std::string list = "42,abc\n 7 , x \n9\n2147483648,y\n12a,z\n";
  // Written after the first listing came back empty, so the next call must read the folder again.
  base::WriteWholeFile(folder_.path().AddComponent(kReportListFileName), list.data(),
                       static_cast<int>(list.size()));
  // Two of the five lines are well formed. Their seconds become milliseconds, 42 to 42000, and the
  // joined keys also fix the property order, date before id.
  EXPECT_EQ(Text("const r = crash.getUploadedReports(folder);"
                 "r.map(e => Object.keys(e).join('+') + ':' + e.date.getTime() + ':' + e.id)"
                 " .join(' ')"),
            "date+id:42000:abc date+id:7000:x");
  // Adding typeof shows that a real boolean comes back, and that consent is off until it is set.
  EXPECT_EQ(Text("typeof crash.getUploadToServer() + crash.getUploadToServer()"), "booleanfalse");
  EXPECT_EQ(Text("crash.setUploadToServer(true); crash.getUploadToServer()"), "true");
}

}  // namespace
}  // namespace app
