/*
 * Checks where a script source location comes from: the owner hooks when no running script is
 * seen, a function's definition, the debugger's current stack, or an engine message. The fixture
 * installs hooks that read a plain struct passed off as an execution context, and removes the
 * hooks and the debugger link before the base fixture shuts down. Scripts are compiled under a
 * chosen URL with leading newlines and spaces, so the expected one-based line and column can be
 * counted from the source text.
 */
#include "engine/bindings/contexts/script_source_location.h"

#include <gtest/gtest.h>

#include <string>

#include "base/trace/traced_value.h"
#include "engine/bindings/core/test/binding_test_fixture.h"

namespace engine {
namespace {

// A stand-in execution context: only its address passes through the bindings.
struct FakeOwner {
  const char* url;
  bool is_document;
  int32_t parser_line;  // -1: none, or being written to
};

// Undoes AsOwner and gives back the original pointer. The object is not an ExecutionContext, so
// only the hooks may look inside it.
const FakeOwner* AsFake(const ExecutionContext* owner) {
  return reinterpret_cast<const FakeOwner*>(owner);
}
const ExecutionContext* AsOwner(const FakeOwner* fake) {
  return reinterpret_cast<const ExecutionContext*>(fake);
}

// Narrows each unit to one char, so only ASCII text such as these URLs comes through unchanged.
std::string Utf8(const RefString& string) {
  std::string out;
  for (uint32_t i = 0; i < string.Length(); ++i) out.push_back(static_cast<char>(string[i]));
  return out;
}

class ScriptSourceLocationTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The hooks are plain function pointers, so these lambdas cannot capture; test data has to
    // arrive through the owner argument.
    hooks_.url = [](const ExecutionContext* owner) {
      RefString url;
      MakeRefString(&url, AsFake(owner)->url);
      return url;
    };
    // Writes the line even when it returns false, which lets a test check that the line is then
    // ignored.
    hooks_.document_parser_line = [](const ExecutionContext* owner, int32_t* line) {
      *line = AsFake(owner)->parser_line;
      return AsFake(owner)->is_document;
    };
    // The hooks live in the fixture, so this pointer stays valid until TearDown removes it.
    SetSourceLocationOwnerHooks(&hooks_);
  }
  void TearDown() override {
    SetSourceLocationOwnerHooks(nullptr);
    EngineDebuggerLink::Install(isolate(), nullptr);
    BindingTest::TearDown();
  }

  // Runs `source` as the script at `url`.
  v8::Local<v8::Value> RunAt(const char* url, const char* source) {
    // The origin makes the URL the script's resource name, which locations report as their url.
    v8::ScriptOrigin origin(isolate(), v8::String::NewFromUtf8(isolate(), url).ToLocalChecked());
    v8::Local<v8::Script> script =
        v8::Script::Compile(context(), v8::String::NewFromUtf8(isolate(), source).ToLocalChecked(),
                            &origin)
            .ToLocalChecked();
    v8::Local<v8::Value> result;
    // A script that throws yields an empty handle, whereas one that does not compile aborts the
    // test in ToLocalChecked.
    return script->Run(context()).ToLocal(&result) ? result : v8::Local<v8::Value>();
  }

  SourceLocationOwnerHooks hooks_;
};

TEST_F(ScriptSourceLocationTest, WithoutScriptTheOwnerAnswers) {
  struct Case {
    FakeOwner owner;
    int32_t line;
  };
  // The expected line is the parser line plus one: 9 gives 10, and -1 gives 0. The last case also
  // offers 9, so its 0 shows that a false return discards the line.
  const Case kCases[] = {
      {{"https://a.test/doc", true, 9}, 10},    // parsing at zero-based line 9
      {{"https://a.test/doc", true, -1}, 0},    // written to, or not parsing at a line
      {{"https://a.test/worker", false, 9}, 0}  // not a document
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.owner.url);
    auto location = CaptureSourceLocation(AsOwner(&c.owner));
    EXPECT_EQ(Utf8(location->url()), c.owner.url);
    EXPECT_EQ(location->line_number(), c.line);
    EXPECT_EQ(location->column_number(), 0);
    EXPECT_EQ(location->script_id(), 0);
  }
  // The url hook would dereference a null owner, so this also shows that the hooks are not asked
  // about one.
  auto none = CaptureSourceLocation(nullptr);
  EXPECT_TRUE(none->url().IsNull());
  EXPECT_EQ(none->line_number(), 0);
}

TEST_F(ScriptSourceLocationTest, AFunctionReportsItsDefinitionOneBased) {
  auto f = RunAt("https://a.test/f.js", "\n\n\n\n  (x) => x").As<v8::Function>();
  auto location = ScriptSourceLocation::FromFunction(f);
  EXPECT_EQ(location->line_number(), 5);
  EXPECT_EQ(location->column_number(), 3);
  EXPECT_EQ(Utf8(location->url()), "https://a.test/f.js");
  EXPECT_EQ(location->script_id(), f->ScriptId());
  EXPECT_EQ(location->stack_trace(), nullptr);

  auto empty = ScriptSourceLocation::FromFunction({});
  EXPECT_TRUE(empty->url().IsNull());
  EXPECT_EQ(empty->line_number(), 0);
}

TEST_F(ScriptSourceLocationTest, TheDebuggersStackGivesTheRunningScriptsPlace) {
  EngineDebuggerLink link(isolate());
  std::unique_ptr<ScriptSourceLocation> seen;
  FakeOwner owner{"https://a.test/doc", true, 9};
  // The callback captures by reference, and each call from script replaces the location in `seen`.
  DefineFunction("where", [&](const v8::FunctionCallbackInfo<v8::Value>&) {
    seen = CaptureSourceLocation(AsOwner(&owner));
  });
  // Without a debugger the running script is not seen.
  RunAt("https://a.test/s.js", "\nwhere()");
  EXPECT_EQ(seen->line_number(), 10);

  EngineDebuggerLink::Install(isolate(), &link);
  RunAt("https://a.test/s.js", "\n  where()");
  EXPECT_EQ(Utf8(seen->url()), "https://a.test/s.js");
  EXPECT_EQ(seen->line_number(), 2);
  EXPECT_EQ(seen->column_number(), 3);
  ASSERT_NE(seen->stack_trace(), nullptr);
  // The single frame is the script's top-level code; the native callback adds none.
  EXPECT_EQ(seen->stack_trace()->frame_count(), 1u);

  auto clone = seen->Clone();
  EXPECT_EQ(clone->line_number(), 2);
  ASSERT_NE(clone->stack_trace(), nullptr);
  // Each location owns its trace, so a clone needs a separate one.
  EXPECT_NE(clone->stack_trace(), seen->stack_trace());

  base::TracedValue traced;
  // The key has to live as long as the process, which a string literal does.
  seen->WriteToTraceArgumentPayload(&traced, "stack");
  std::string json;
  traced.AppendAsJson(&json);
  EXPECT_NE(json.find("\"lineNumber\":2"), std::string::npos) << json;
  EXPECT_NE(json.find("https://a.test/s.js"), std::string::npos) << json;

  base::TracedValue nothing;
  ScriptSourceLocation::FromFunction({})->WriteToTraceArgumentPayload(&nothing, "stack");
  std::string empty_json;
  nothing.AppendAsJson(&empty_json);
  EXPECT_EQ(empty_json.find("stack"), std::string::npos) << empty_json;
}

TEST_F(ScriptSourceLocationTest, AMessageGivesItsLineColumnAndResource) {
  FakeOwner owner{"https://a.test/doc", true, -1};
  // Has to be in place before the script runs, so that the exception and its message are kept
  // here.
  v8::TryCatch caught(isolate());
  RunAt("https://a.test/m.js", "\n\n   throw new Error('x')");
  ASSERT_TRUE(caught.HasCaught());
  auto location = ScriptSourceLocation::FromMessage(isolate(), caught.Message(), AsOwner(&owner));
  EXPECT_EQ(Utf8(location->url()), "https://a.test/m.js");
  EXPECT_EQ(location->line_number(), 3);
  EXPECT_EQ(location->column_number(), 4);
  EXPECT_EQ(location->stack_trace(), nullptr);

  // A script without a resource name takes the owner's URL.
  caught.Reset();
  Run("throw 1");
  // The earlier exception was reset, so this can only be the second throw.
  ASSERT_TRUE(caught.HasCaught());
  auto unnamed = ScriptSourceLocation::FromMessage(isolate(), caught.Message(), AsOwner(&owner));
  EXPECT_EQ(Utf8(unnamed->url()), "https://a.test/doc");
}

}  // namespace
}  // namespace engine
