#include "app/api/binding/shell_records.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/api/binding/bound_method_dispatch.h"
#include "app/api/binding/script_value_conversion.h"
#include "app/test/script_engine_fixture.h"
#include "base/text/utf_conversion.h"

namespace app {
namespace {

class ShellRecordsTest : public ScriptEngineTest {
 protected:
  v8::Local<v8::Value> Value(const std::string& source) {
    v8::Local<v8::Value> value = Run("(" + source + ")");
    EXPECT_FALSE(value.IsEmpty()) << source << ": " << LastErrorMessage();
    return value;
  }

  std::string Json(v8::Local<v8::Value> value) {
    SetGlobal("written", value);
    return ScriptValueToUtf8StringOrEmpty(Run("JSON.stringify(written)"));
  }
};

std::string Utf8(const std::u16string& text) { return base::ConvertWideViewToUtf8(text); }

// An entry as text, for comparing: type|path|arguments|title|description|icon path|icon index.
std::string Describe(const DestinationEntry& entry) {
  return std::to_string(entry.type) + "|" + entry.path.ToUtf8Text() + "|" + Utf8(entry.arguments) +
         "|" + Utf8(entry.title) + "|" + Utf8(entry.description) + "|" +
         entry.icon_path.ToUtf8Text() + "|" + std::to_string(entry.icon_index);
}

TEST_F(ShellRecordsTest, DestinationEntriesNeedWhatTheirTypeNeeds) {
  struct Case {
    const char* source;
    const char* entry;  // null: refused
  };
  const Case kCases[] = {
      {"{type: 'task', program: 'p.exe', title: 'T'}", "0|p.exe||T|||0"},
      {"{type: 'task', program: 'p.exe', title: 'T', args: '-x', description: 'D',"
       " iconPath: 'i.ico', iconIndex: 2}",
       "0|p.exe|-x|T|D|i.ico|2"},
      {"{type: 'task', program: 'p.exe'}", nullptr},                         // no title
      {"{type: 'task', title: 'T'}", nullptr},                               // no program
      {"{type: 'task', program: 'p', title: 'T', iconPath: 'i'}", nullptr},  // icon, no index
      {"{type: 'task', program: 'p', title: 'T', iconIndex: 1.5, iconPath: 'i'}", nullptr},
      {"{type: 'separator', program: 7}", "1||||||0"},
      {"{type: 'file', path: 'f.txt'}", "2|f.txt|||||0"},
      {"{type: 'file', program: 'f.txt'}", nullptr},
      {"{type: 'Task', program: 'p', title: 'T'}", nullptr},  // type texts are exact
      {"{program: 'p', title: 'T'}", nullptr},
      {"'task'", nullptr},
      {"function() {}", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    DestinationEntry entry;
    const bool read = ReadDestinationEntry(isolate(), Value(c.source), &entry);
    ASSERT_EQ(read, c.entry != nullptr);
    if (read) {
      EXPECT_EQ(Describe(entry), c.entry);
    }
  }
  EXPECT_EQ(Describe(DestinationEntry()), "0||||||0");
}

TEST_F(ShellRecordsTest, WrittenEntriesReadBackTheSame) {
  DestinationEntry task;
  task.path = base::FilePath(u"C:\\app\\run.exe");
  task.arguments = u"--open \u00e9";
  task.title = u"Open";
  task.description = u"Opens";
  task.icon_path = base::FilePath(u"icon.ico");
  task.icon_index = 3;
  DestinationEntry file;
  file.type = kDestinationFile;
  file.path = base::FilePath(u"/tmp/f.txt");
  file.title = u"not written";
  DestinationEntry separator;
  separator.type = kDestinationSeparator;
  EXPECT_EQ(Json(WriteDestinationEntry(isolate(), task)),
            "{\"type\":\"task\",\"program\":\"C:\\\\app\\\\run.exe\",\"args\":\"--open \u00e9\","
            "\"title\":\"Open\",\"iconPath\":\"icon.ico\",\"iconIndex\":3,\"description\":"
            "\"Opens\"}");
  EXPECT_EQ(Json(WriteDestinationEntry(isolate(), file)),
            "{\"type\":\"file\",\"path\":\"/tmp/f.txt\"}");
  EXPECT_EQ(Json(WriteDestinationEntry(isolate(), separator)), "{\"type\":\"separator\"}");
  file.title.clear();
  for (const DestinationEntry& entry : {task, file, separator}) {
    DestinationEntry back;
    ASSERT_TRUE(ReadDestinationEntry(isolate(), WriteDestinationEntry(isolate(), entry), &back));
    EXPECT_EQ(Describe(back), Describe(entry));
  }
}

TEST_F(ShellRecordsTest, CategoriesAndListsAreAllOrNothing) {
  struct Case {
    const char* source;
    const char* categories;  // "type:name:item count" per category; null: refused
  };
  const Case kCases[] = {
      {"[]", ""},
      // No type and no name: a tasks category, which still needs its items.
      {"[{items: [{type: 'separator'}]}]", "3::1"},
      {"[{}]", nullptr},
      {"[{name: 'Docs', items: [{type: 'file', path: 'a'}, {type: 'file', path: 'b'}]}]",
       "0:Docs:2"},
      {"[{name: ''}]", nullptr},
      // Known categories take no items, even when given some.
      {"[{type: 'frequent', items: [{type: 'bogus'}]}, {type: 'recent'}]", "1::0 2::0"},
      {"[{type: 'tasks', items: []}, {type: 'custom', name: 'C', items: []}]", "3::0 0:C:0"},
      // An unknown type text falls back to the name rule.
      {"[{type: 'other', name: 'N', items: []}]", "0:N:0"},
      // One bad task item fails its category, and the category fails the list.
      {"[{name: 'ok', items: []}, {items: [{type: 'task', program: 'p', title: 'T',"
       " iconPath: 'i'}]}]",
       nullptr},
      {"[{items: 'not a list'}]", nullptr},
      {"{length: 0}", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.source);
    std::vector<DestinationCategory> categories(1);  // a previous content
    const bool read = ReadDestinationCategoryList(isolate(), Value(c.source), &categories);
    ASSERT_EQ(read, c.categories != nullptr);
    if (!read) {
      EXPECT_EQ(categories.size(), 1u) << "the list was touched";
      continue;
    }
    std::string text;
    for (const DestinationCategory& category : categories) {
      text += (text.empty() ? "" : " ") + std::to_string(category.type) + ":" +
              Utf8(category.name) + ":" + std::to_string(category.items.size());
    }
    EXPECT_EQ(text, c.categories);
  }
}

TEST_F(ShellRecordsTest, UserTasksAndStartupOptions) {
  std::vector<ShellTaskEntry> tasks;
  ASSERT_TRUE(ScriptArrayToShellTasks(
      isolate(),
      Value("[{program: 'a.exe', title: 'A', arguments: '-a', description: 'first'},"
            " {program: 'b.exe', title: 'B', iconPath: 'b.ico', iconIndex: 0, args: 'ignored'}]"),
      &tasks));
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].program.ToUtf8Text(), "a.exe");
  EXPECT_EQ(tasks[0].arguments, u"-a");
  EXPECT_EQ(tasks[0].description, u"first");
  EXPECT_EQ(tasks[1].icon_path.ToUtf8Text(), "b.ico");
  EXPECT_TRUE(tasks[1].arguments.empty());  // a task's own arguments key is not the entry's
  for (const char* source : {"[{program: 'a.exe'}]", "[{title: 'A'}]", "[7]", "{}"}) {
    SCOPED_TRACE(source);
    EXPECT_FALSE(ScriptArrayToShellTasks(isolate(), Value(source), &tasks));
    EXPECT_EQ(tasks.size(), 2u);
  }

  StartupRegistration options;
  ASSERT_TRUE(ReadStartupOptions(
      isolate(), Value("{runAtSignIn: true, launchHidden: 1, path: 'k.exe', args: ['-a', 'b']}"),
      &options));
  EXPECT_TRUE(options.run_at_sign_in);
  EXPECT_FALSE(options.launch_hidden);  // not a boolean: the default stays
  EXPECT_EQ(options.path.ToUtf8Text(), "k.exe");
  EXPECT_EQ(options.arguments, (std::vector<std::u16string>{u"-a", u"b"}));
  StartupRegistration kept = options;
  ASSERT_TRUE(ReadStartupOptions(isolate(), Value("{args: ['x', 2]}"), &kept));
  EXPECT_EQ(kept.arguments, options.arguments);  // an argument list with a number is refused
  EXPECT_FALSE(ReadStartupOptions(isolate(), Value("'options'"), &kept));

  options.was_launched_hidden = true;
  EXPECT_EQ(Json(WriteStartupState(isolate(), options)),
            "{\"runAtSignIn\":true,\"launchHidden\":false,\"resumeWindow\":false,"
            "\"launchedAtSignIn\":false,\"wasLaunchedHidden\":true}");
}

TEST_F(ShellRecordsTest, TypeAndResultTexts) {
  struct Case {
    int32_t code;
    size_t length;
  };
  const Case kCodes[] = {{0, 2}, {1, 13}, {2, 5}, {3, 21}, {4, 25}, {5, 31}, {6, 0}, {-1, 0}};
  for (const Case& c : kCodes) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ResultCodeText(c.code).size(), c.length);
  }
  for (int32_t type : {kDestinationTask, kDestinationSeparator, kDestinationFile}) {
    int32_t back = -1;
    EXPECT_TRUE(ReadItemType(ItemTypeText(type), &back));
    EXPECT_EQ(back, type);
  }
  EXPECT_TRUE(ItemTypeText(3).empty());
  int32_t type = -1;
  for (const char* text : {"tasks", "frequent", "recent", "custom"}) {
    EXPECT_TRUE(ReadCategoryType(text, &type)) << text;
  }
  EXPECT_FALSE(ReadCategoryType("task", &type));
  EXPECT_FALSE(ReadItemType("tasks", &type));
}

// What the bound members below were given.
std::vector<std::string> g_seen;

void WriteRegistration(const StartupRegistration& settings) {
  g_seen.push_back("write " + std::to_string(settings.run_at_sign_in) + " " +
                   settings.path.ToUtf8Text());
}
bool ReplaceTasks(const std::vector<ShellTaskEntry>& tasks) {
  g_seen.push_back("tasks " + std::to_string(tasks.size()));
  return !tasks.empty();
}
StartupRegistration QueryRegistration(ArgumentCursor* cursor) {
  StartupRegistration settings;
  if (cursor->HasNext() && ReadStartupOptions(cursor->isolate(), cursor->PeekNext(), &settings)) {
    cursor->Advance();
  }
  settings.run_at_sign_in = !settings.path.empty();
  return settings;
}
DestinationResultCode Replace(v8::Local<v8::Value> categories) {
  return {categories->IsNull() ? kDestinationResultSuccess : kDestinationResultFailure};
}

TEST_F(ShellRecordsTest, MembersTakeAndAnswerTheRecords) {
  g_seen.clear();
  SetGlobal("write", CreateBoundFunction(context(), base::BindRepeating(&WriteRegistration)));
  SetGlobal("tasks", CreateBoundFunction(context(), base::BindRepeating(&ReplaceTasks)));
  SetGlobal("query", CreateBoundFunction(context(), base::BindRepeating(&QueryRegistration)));
  SetGlobal("replace", CreateBoundFunction(context(), base::BindRepeating(&Replace)));
  struct Case {
    const char* call;
    const char* result;  // JSON of the result, or the error message
  };
  const Case kCases[] = {
      {"write({runAtSignIn: true, path: 'k'})", nullptr},
      {"write(3)", "Argument 0 is not of a kind this call takes: 3"},
      {"tasks([{program: 'p', title: 'T'}])", "true"},
      {"tasks([])", "false"},
      {"tasks([{program: 'p'}])", "Argument 0 is not of a kind this call takes: [object Array]"},
      {"query()",
       "{\"runAtSignIn\":false,\"launchHidden\":false,\"resumeWindow\":false,"
       "\"launchedAtSignIn\":false,\"wasLaunchedHidden\":false}"},
      {"query({path: 'x'}).runAtSignIn", "true"},
      {"replace(null)", "\"ok\""},
      {"replace([])", "\"error\""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.call);
    v8::Local<v8::Value> result = Run(std::string("JSON.stringify(") + c.call + ")");
    if (result.IsEmpty()) {
      EXPECT_EQ(LastErrorMessage(), c.result ? c.result : "(no error expected)");
    } else if (c.result != nullptr) {
      EXPECT_EQ(ScriptValueToUtf8StringOrEmpty(result), c.result);
    }
  }
  EXPECT_EQ(g_seen, (std::vector<std::string>{"write 1 k", "tasks 1", "tasks 0"}));
}

}  // namespace
}  // namespace app
