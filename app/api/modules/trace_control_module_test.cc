#include "app/api/modules/trace_control_module.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "app/test/script_engine_fixture.h"
#include "base/files/whole_file_io.h"
#include "base/path/file_path.h"
#include "base/trace/trace_recorder.h"
#include "base/values/json_reader.h"
#include "base/values/value.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "runtime_base/trace/trace_controller.h"

namespace app {
namespace {

// The process's controller with a buffer report of its own, for counts no real buffer reaches.
class FullBufferController final : public runtime_base::TraceController {
 public:
  bool GetBufferUsage(UsageCallback done) override {
    done.RunOnce(0.5f, uint64_t{1} << 63);
    return true;
  }
};

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnvironment() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class TraceControlModuleTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InstallTraceControlModule(exports, v8::Undefined(isolate()), context());
    SetGlobal("trace", exports);
    Run("globalThis.log = []");
  }
  void TearDown() override {
    // A recording a test left running would refuse the next test's start.
    base::GetTraceRecorder()->DisableModes();
    runtime_base::SetTraceControllerForTesting(nullptr);
    ScriptEngineTest::TearDown();
  }
  std::string Text(const char* source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw " + LastErrorKind();
    v8::String::Utf8Value utf8(isolate(), value);
    return *utf8;
  }
};

TEST_F(TraceControlModuleTest, BadArgumentsThrowAndStartNothing) {
  const char* cases[] = {
      "trace.beginTrace({categories: '*'}, () => {})",
      "trace.beginTrace({categories: 5, recordOptions: ''}, () => {})",
      "trace.beginTrace(() => {}, () => {})",
      "trace.beginTrace({categories: '*', recordOptions: ''})",
      "trace.getCategoryNames()",
      "trace.getBufferUsage(5)",
      "trace.endTrace(5, () => {})",
      "trace.endTrace(null)",
  };
  for (const char* script : cases) {
    SCOPED_TRACE(script);
    EXPECT_EQ(Text(script), "threw TypeError");
    EXPECT_EQ(Text("log.length"), "0");
  }
}

TEST_F(TraceControlModuleTest, AFullBufferCountArrivesPositive) {
  FullBufferController controller;
  runtime_base::SetTraceControllerForTesting(&controller);
  v8::Local<v8::Object> exports = v8::Object::New(isolate());
  InstallTraceControlModule(exports, v8::Undefined(isolate()), context());
  SetGlobal("full", exports);
  EXPECT_EQ(Text("full.getBufferUsage((f, n) => log.push(f, n > 0, n === 2 ** 63)) + ':' + log"),
            "true:0.5,true,true");
}

TEST_F(TraceControlModuleTest, ARecordingEndsInAFileThatReadsAsATrace) {
  EXPECT_EQ(Text("trace.beginTrace({categories: '*', recordOptions: 'record-until-full'},"
                 "                 () => log.push('started'))"),
            "true");
  EXPECT_EQ(Text("trace.getCategoryNames((names) => log.push(Array.isArray(names)))"), "true");
  EXPECT_EQ(Text("trace.endTrace(null, (path) => log.push(path)); log.length"), "3");
  const std::string path = Text("log[2]");
  ASSERT_FALSE(path.empty());
  std::string text;
  ASSERT_TRUE(base::ReadWholeFile(base::FilePath::FromUtf8Text(path), &text));
  std::unique_ptr<base::Value> trace = base::ReadJson(text);
  ASSERT_NE(trace, nullptr);
  const base::ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(trace->AsDictionary(&dictionary));
  const base::ValueList* events = nullptr;
  EXPECT_TRUE(dictionary->LookupListForKey("traceEvents", &events));
  EXPECT_EQ(Text("log.slice(0, 2).join()"), "started,true");
}

TEST_F(TraceControlModuleTest, WithoutATemporaryFileTheCallbackGetsTheEmptyPath) {
  ScopedEnvironment tmpdir("TMPDIR", "/nonexistent/kiln-trace");
  EXPECT_EQ(Text("trace.beginTrace({categories: '*', recordOptions: ''}, () => {})"), "true");
  EXPECT_EQ(Text("trace.endTrace(null, (path) => log.push(JSON.stringify(path))); log.join()"),
            "\"\"");
  EXPECT_EQ(Text("trace.beginTrace({categories: '*', recordOptions: ''}, () => {})"), "true");
}

}  // namespace
}  // namespace app
