/*
 * Checks how a script's options object becomes arguments and parameters of the crash report
 * client. Most tests put a recording client in the process-wide slot, call the start function once
 * and compare what arrived; the first uses the real client and a collector that is refused.
 */
#include "app/api/process/crash_reporting_start.h"

#include <string>

#include <gtest/gtest.h>

#include "app/api/process/crash_report_client.h"
#include "app/test/script_engine_fixture.h"

namespace app {
namespace {

// Replaces only the virtual Start, so nothing is really started. Parameter handling stays that of
// the base class, which is why platform and process_type turn up in the expected maps.
class RecordingClient : public CrashReportClient {
 public:
  bool Start(const std::string& program_name, const std::string& version_text,
             const std::string& publisher_id, const std::string& upload_url,
             const base::FilePath& dump_directory, bool skip_third_entry, bool treat_as_handled,
             std::string*) override {
    ++starts_;
    // Copied during the call, which shows that the parameters were already replaced when Start
    // ran.
    parameters_ = GetParameters();
    program_name_ = program_name;
    version_text_ = version_text;
    publisher_id_ = publisher_id;
    upload_url_ = upload_url;
    dump_directory_ = dump_directory;
    skip_third_entry_ = skip_third_entry;
    treat_as_handled_ = treat_as_handled;
    return true;
  }

  int starts_ = 0;
  ParameterMap parameters_;
  std::string program_name_, version_text_, publisher_id_, upload_url_;
  base::FilePath dump_directory_;
  // This default and the next are the opposite of what the tests expect, so a flag that was never
  // passed on would be noticed.
  bool skip_third_entry_ = false;
  bool treat_as_handled_ = true;
};

class CrashReportingStartTest : public ScriptEngineTest {
 protected:
  void TearDown() override {
    // The recording clients are locals of the test bodies and are gone by now, so the pointer must
    // be cleared before it is used again.
    SetCrashReportClient(nullptr);
    ScriptEngineTest::TearDown();
  }
  // The source must yield an object, since As does not convert. Callers wrap the literal in
  // parentheses, or its braces would be parsed as a block.
  ScriptDictionary Options(const char* source) {
    return ScriptDictionary(isolate(), Run(source).As<v8::Object>());
  }
};

TEST_F(CrashReportingStartTest, TheProcessClientIsMadeOnFirstUse) {
  // No client has been set here, so the getter has to supply one and return the same one on the
  // next call.
  CrashReportClient* client = GetCrashReportClient();
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(GetCrashReportClient(), client);
  // A refused collector starts nothing.
  StartCrashReportingFromOptions(
      Options("({programName: 'x', uploadUrl: 'http://collector.example/up'})"));
  EXPECT_FALSE(client->has_dump_client());
}

TEST_F(CrashReportingStartTest, OptionsReachTheClient) {
  RecordingClient client;
  SetCrashReportClient(&client);
  StartCrashReportingFromOptions(
      Options("({programName: 'demo', publisherId: 'acme', uploadUrl: 'https://reports.example/up',"
              "  crashDumpsFolder: '/tmp/d\\u00fcmps', notes: {build: '7', count: 3, program_name: "
              "'x'}})"));
  ASSERT_EQ(client.starts_, 1);
  EXPECT_EQ(client.program_name_, "demo");
  EXPECT_EQ(client.version_text_, kReportedVersionText);
  EXPECT_EQ(client.publisher_id_, "acme");
  EXPECT_EQ(client.upload_url_, "https://reports.example/up");
  EXPECT_EQ(client.dump_directory_.value(), u"/tmp/d\u00fcmps");
  // Neither flag can be set from the options; the start function passes both as constants.
  EXPECT_TRUE(client.skip_third_entry_);
  EXPECT_FALSE(client.treat_as_handled_);
  // String notes only; the two fixed keys overwrite what the script gave under them.
  EXPECT_EQ(client.parameters_, (CrashReportClient::ParameterMap{{"build", "7"},
                                                                 {"platform", "linux"},
                                                                 {"process_type", "main"},
                                                                 {"program_name", "demo"},
                                                                 {"publisher_id", "acme"}}));
}

TEST_F(CrashReportingStartTest, MissingAndMistypedOptionsAreEmpty) {
  RecordingClient client;
  SetCrashReportClient(&client);
  StartCrashReportingFromOptions(
      Options("({programName: 5, notes: 'no map', crashDumpsFolder: null})"));
  // Wrong types do not stop the start: it still happens once, with empty values.
  ASSERT_EQ(client.starts_, 1);
  EXPECT_EQ(client.program_name_, "");
  EXPECT_EQ(client.upload_url_, "");
  EXPECT_TRUE(client.dump_directory_.empty());
  // The two fixed keys are present even when their values are empty.
  EXPECT_EQ(client.parameters_, (CrashReportClient::ParameterMap{{"platform", "linux"},
                                                                 {"process_type", "main"},
                                                                 {"program_name", ""},
                                                                 {"publisher_id", ""}}));
}

}  // namespace
}  // namespace app
