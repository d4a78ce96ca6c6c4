#include "app/api/application/shell_members.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/host/application_object.h"
#include "app/host/shell_integration.h"
#include "app/host/test/shell_test_environment.h"
#include "app/test/script_engine_fixture.h"
#include "base/text/utf_conversion.h"
#include "base/values/json_writer.h"
#include "base/windows/registry_key.h"
#include "win/com/com_object.h"
#include "win/registry/registry.h"
#include "win/kernel/command_line_to_argv.h"
#include "win/shell/destination_list.h"

namespace app {
namespace {

constexpr char16_t kAppId[] = u"Kiln.Desktop.ShellMembers";

ApplicationObject* g_application = nullptr;

std::u16string ReadRunCommand() {
  base::RegistryKey key;
  std::u16string text;
  if (key.Open(win::kHkeyCurrentUser, kRunAtLogonKey, win::kKeyQueryValue) == 0) {
    key.ReadText(kAppId, &text);
  }
  return text;
}

std::string RecordText() {
  std::unique_ptr<base::Value> record = win::ReadJumpListRecord(kAppId);
  if (!record) return "<none>";
  std::string text;
  base::JsonWriter::WriteDefault(*record, &text);
  return text;
}

win::HRESULT RefuseDestinationList(const win::IID&, void** object) {
  *object = nullptr;
  return win::kEFail;
}

// The members as the application class binds them, over an application of the test's own.
class ShellMembersTest : public ScriptEngineTest {
 protected:
  void SetUp() override {
    ScriptEngineTest::SetUp();
    ASSERT_TRUE(environment_.Create());
    SetProcessAppModelId(&application_, kAppId);
    g_application = &application_;
    auto bind = [&](const char* name, auto function) {
      SetGlobal(name, CreateBoundFunction(context(), base::BindRepeating(function)));
    };
    bind("query",
         [](ArgumentCursor* cursor) { return QueryStartupRegistration(g_application, cursor); });
    bind("write", [](const StartupRegistration& registration) {
      WriteStartupRegistration(g_application, registration);
    });
    bind("tasks",
         [](const std::vector<ShellTaskEntry>& tasks) { return ReplaceUserTasks(kAppId, tasks); });
    bind("settings", [](v8::Isolate* isolate) {
      JumpList list(kAppId);
      return JumpListSettings(isolate, &list);
    });
    bind("replace", [](ArgumentCursor* cursor) { return ReplaceJumpList(kAppId, cursor); });
  }
  void TearDown() override {
    win::RegisterComClass(win::kClsidDestinationList, &win::CreateDestinationListObject);
    g_application = nullptr;
    ScriptEngineTest::TearDown();
  }
  std::string Text(const std::string& source) {
    v8::Local<v8::Value> value = Run(source);
    if (value.IsEmpty()) return "threw: " + LastErrorMessage();
    v8::String::Utf8Value utf8(isolate(), value);
    return *utf8;
  }

  test::ShellTestEnvironment environment_;
  ApplicationObject application_;
};

TEST_F(ShellMembersTest, StartupRegistrationIsQuotedAndRoundTrips) {
  const std::string options = "{path: '/opt/my apps/kiln', args: ['--a b', '', 'x\"y']}";
  EXPECT_EQ(Text("query(" + options + ").runAtSignIn"), "false");
  EXPECT_EQ(Text("write(Object.assign({runAtSignIn: true}, " + options + "))"), "undefined");
  // Every argument comes back whole from the command-line splitter, the empty one included.
  EXPECT_EQ(win::CommandLineToArgv(ReadRunCommand()),
            (std::vector<std::u16string>{u"/opt/my apps/kiln", u"--a b", u"", u"x\"y"}));
  EXPECT_EQ(Text("query(" + options + ").runAtSignIn"), "true");
  EXPECT_EQ(Text("query({path: '/opt/my apps/kiln', args: ['--a b']}).runAtSignIn"), "false");
  EXPECT_EQ(Text("query(7).runAtSignIn"), "false");  // options that do not convert: defaults
  EXPECT_EQ(Text("write(Object.assign({runAtSignIn: false}, " + options + "))"), "undefined");
  EXPECT_EQ(ReadRunCommand(), u"");
  EXPECT_EQ(Text("query(" + options + ").runAtSignIn"), "false");
}

TEST_F(ShellMembersTest, JumpListReplacements) {
  struct Case {
    const char* argument;
    const char* answer;
    const char* categories;  // JSON of the committed record's categories, or null: unchanged
    const char* tasks;
  } cases[] = {
      // An empty array commits an empty list.
      {"[]", "ok", "[]", "[]"},
      // No name and no type: the tasks category, which still needs its items.
      {"[{items: [{type: 'task', program: '/p', title: 'T'}]}]", "ok", "[]", "1 task"},
      {"[{}]", "threw: Argument must be null or an array of categories", nullptr, nullptr},
      // A frequent category ignores its items, even ones that would not convert.
      {"[{type: 'frequent', items: [{type: 'nonsense'}]}]", "ok", "[{\"known\":1}]", "[]"},
      // An icon path without an index fails the whole list.
      {"[{type: 'recent'}, {name: 'N', items: [{type: 'task', program: '/p', title: 'T',"
       " iconPath: '/i.png'}]}]",
       "threw: Argument must be null or an array of categories", nullptr, nullptr},
      {"5", "threw: Argument must be null or an array of categories", nullptr, nullptr},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.argument);
    const std::string before = RecordText();
    EXPECT_EQ(Text(std::string("replace(") + test.argument + ")"), test.answer);
    if (test.categories == nullptr) {
      EXPECT_EQ(RecordText(), before);
      continue;
    }
    const std::string record = RecordText();
    EXPECT_NE(record.find(std::string("\"categories\":") + test.categories), std::string::npos)
        << record;
    if (std::string(test.tasks) == "[]") {
      EXPECT_NE(record.find("\"tasks\":[]"), std::string::npos) << record;
    } else {
      EXPECT_NE(record.find("\"title\":\"T\""), std::string::npos) << record;
    }
  }
  EXPECT_EQ(Text("replace(null)"), "ok");
  EXPECT_EQ(Text("try { replace(5) } catch (e) { e.constructor.name }"), "Error");
}

TEST_F(ShellMembersTest, UserTasksAndSettings) {
  EXPECT_EQ(Text("tasks([{program: '/p', title: 'New', arguments: '--new'}])"), "true");
  EXPECT_NE(RecordText().find("\"arguments\":\"--new\""), std::string::npos);
  EXPECT_EQ(Text("JSON.stringify(settings())"), "{\"minItems\":10,\"removedItems\":[]}");
  // The shell's list object cannot be made: the fallbacks, and failures without a throw.
  win::RegisterComClass(win::kClsidDestinationList, &RefuseDestinationList);
  EXPECT_EQ(Text("JSON.stringify(settings())"), "{\"minItems\":10,\"removedItems\":[]}");
  EXPECT_EQ(Text("replace([])"), "error");
  EXPECT_EQ(Text("replace(null)"), "error");
  EXPECT_EQ(Text("tasks([{program: '/p', title: 'New'}])"), "false");
}

TEST(RelaunchCommandLineTest, WhatTheOptionsGive) {
  const std::vector<std::u16string> current = {u"/opt/kiln", u"app", u"--old"};
  struct Case {
    bool has_program;
    std::u16string program;
    bool has_arguments;
    std::vector<std::u16string> arguments;
    std::vector<std::u16string> line;
  } cases[] = {
      {false, u"", false, {}, current},
      {false, u"", true, {u"app", u"--new"}, {u"/usr/bin/kiln", u"app", u"--new"}},
      {true, u"", true, {u"x"}, {u"/usr/bin/kiln", u"x"}},
      {true, u"/other", false, {}, {u"/other"}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(RelaunchCommandLine(test.has_program, test.program, test.has_arguments,
                                  test.arguments, current, u"/usr/bin/kiln"),
              test.line);
  }
}

}  // namespace
}  // namespace app
