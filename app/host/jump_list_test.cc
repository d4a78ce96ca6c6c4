#include "app/host/jump_list.h"

#include <fstream>
#include <string>
#include <vector>

#include "app/host/test/shell_test_environment.h"
#include "base/text/utf_conversion.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "base/values/value_list.h"
#include "gtest/gtest.h"
#include "win/shell/shell_link.h"

namespace app {
namespace {

constexpr char16_t kAppId[] = u"Kiln.Desktop.JumpListTest";

std::u16string Wide(const std::string& text) { return base::ConvertUtf8ToWide(text); }

JumpListItem Task(std::u16string title, std::u16string icon_path = u"") {
  JumpListItem item;
  item.type = JumpListItem::kTask;
  item.path = u"/opt/kiln/kiln";
  item.arguments = u"--new-note \"a b\"";
  item.title = std::move(title);
  item.description = u"Opens a note";
  item.icon_path = std::move(icon_path);
  item.icon_index = item.icon_path.empty() ? 0 : 3;
  return item;
}

JumpListItem Separator() {
  JumpListItem item;
  item.type = JumpListItem::kSeparator;
  return item;
}

JumpListItem File(const std::string& path) {
  JumpListItem item;
  item.type = JumpListItem::kFile;
  item.path = Wide(path);
  return item;
}

JumpListCategory Category(int32_t type, std::u16string name, std::vector<JumpListItem> items) {
  JumpListCategory category;
  category.type = type;
  category.name = std::move(name);
  category.items = std::move(items);
  return category;
}

std::string RecordText() {
  std::string text;
  base::JsonWriter::WriteDefault(*win::ReadJumpListRecord(kAppId), &text);
  return text;
}

// A destination list that answers each custom category with the next programmed result and
// counts what it was given.
class ScriptedDestinationList final : public win::ICustomDestinationList {
 public:
  explicit ScriptedDestinationList(std::vector<win::HRESULT> category_results)
      : category_results_(std::move(category_results)) {}

  win::HRESULT QueryInterface(const win::IID&, void** object) override {
    *object = nullptr;
    return win::kENoInterface;
  }
  win::ULONG AddRef() override { return ++references_; }
  win::ULONG Release() override { return --references_; }
  win::HRESULT SetAppID(const char16_t*) override { return win::kSOk; }
  win::HRESULT BeginList(win::UINT* slots, const win::IID&, void** removed) override {
    *slots = 10;
    *removed = nullptr;
    return win::kSOk;
  }
  win::HRESULT AppendCategory(const char16_t*, win::IObjectArray*) override {
    ++categories;
    const win::HRESULT result = category_results_.empty() ? win::kSOk : category_results_.front();
    if (!category_results_.empty()) category_results_.erase(category_results_.begin());
    return result;
  }
  win::HRESULT AppendKnownCategory(int) override { return known_result; }
  win::HRESULT AddUserTasks(win::IObjectArray*) override { return win::kSOk; }
  win::HRESULT CommitList() override { return win::kSOk; }
  win::HRESULT GetRemovedDestinations(const win::IID&, void**) override { return win::kENotImpl; }
  win::HRESULT DeleteList(const char16_t*) override { return win::kSOk; }
  win::HRESULT AbortList() override { return win::kSOk; }

  int categories = 0;
  win::HRESULT known_result = win::kSOk;
  win::ULONG references_ = 1;

 private:
  std::vector<win::HRESULT> category_results_;
};

// A shell link that counts the icon calls made on it and passes everything to a real one.
int g_icon_calls = 0;

class CountingShellLink final : public win::IShellLinkW {
 public:
  explicit CountingShellLink(win::IShellLinkW* inner) : inner_(inner) {}

  win::HRESULT QueryInterface(const win::IID& iid, void** object) override {
    if (win::IsEqualGUID(iid, win::kIidIShellLinkW) || win::IsEqualGUID(iid, win::kIidIUnknown)) {
      *object = static_cast<win::IShellLinkW*>(this);
      AddRef();
      return win::kSOk;
    }
    return inner_->QueryInterface(iid, object);
  }
  win::ULONG AddRef() override { return ++references_; }
  win::ULONG Release() override {
    const win::ULONG left = --references_;
    if (left == 0) {
      inner_->Release();
      delete this;
    }
    return left;
  }
  win::HRESULT GetPath(char16_t* path, int size, void* data, win::DWORD flags) override {
    return inner_->GetPath(path, size, data, flags);
  }
  win::HRESULT GetIDList(void** list) override { return inner_->GetIDList(list); }
  win::HRESULT SetIDList(const void* list) override { return inner_->SetIDList(list); }
  win::HRESULT GetDescription(char16_t* text, int size) override {
    return inner_->GetDescription(text, size);
  }
  win::HRESULT SetDescription(const char16_t* text) override {
    return inner_->SetDescription(text);
  }
  win::HRESULT GetWorkingDirectory(char16_t* path, int size) override {
    return inner_->GetWorkingDirectory(path, size);
  }
  win::HRESULT SetWorkingDirectory(const char16_t* path) override {
    return inner_->SetWorkingDirectory(path);
  }
  win::HRESULT GetArguments(char16_t* text, int size) override {
    return inner_->GetArguments(text, size);
  }
  win::HRESULT SetArguments(const char16_t* text) override { return inner_->SetArguments(text); }
  win::HRESULT GetHotkey(uint16_t* hotkey) override { return inner_->GetHotkey(hotkey); }
  win::HRESULT SetHotkey(uint16_t hotkey) override { return inner_->SetHotkey(hotkey); }
  win::HRESULT GetShowCmd(int* show) override { return inner_->GetShowCmd(show); }
  win::HRESULT SetShowCmd(int show) override { return inner_->SetShowCmd(show); }
  win::HRESULT GetIconLocation(char16_t* path, int size, int* index) override {
    return inner_->GetIconLocation(path, size, index);
  }
  win::HRESULT SetIconLocation(const char16_t* path, int index) override {
    ++g_icon_calls;
    return inner_->SetIconLocation(path, index);
  }
  win::HRESULT SetRelativePath(const char16_t* path, win::DWORD reserved) override {
    return inner_->SetRelativePath(path, reserved);
  }
  win::HRESULT Resolve(win::HWND window, win::DWORD flags) override {
    return inner_->Resolve(window, flags);
  }
  win::HRESULT SetPath(const char16_t* path) override { return inner_->SetPath(path); }

 private:
  ~CountingShellLink() = default;

  win::ULONG references_ = 0;
  win::IShellLinkW* inner_;
};

win::HRESULT CreateCountingShellLink(const win::IID& iid, void** object) {
  win::IShellLinkW* inner = nullptr;
  const win::HRESULT made =
      win::CreateShellLinkObject(win::kIidIShellLinkW, reinterpret_cast<void**>(&inner));
  if (!win::Succeeded(made)) return made;
  auto* link = new CountingShellLink(inner);
  link->AddRef();
  const win::HRESULT result = link->QueryInterface(iid, object);
  link->Release();
  return result;
}

class JumpListTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(environment_.Create());
    existing_ = environment_.files_path() + "/note.txt";
    std::ofstream(existing_) << "note";
  }

  test::ShellTestEnvironment environment_;
  std::string existing_;
};

TEST(FoldJumpListResultTest, TheFirstSpecificErrorWins) {
  const struct {
    std::vector<JumpListResult> results;
    JumpListResult overall;
  } kCases[] = {
      {{kJumpListGenericError, kJumpListMissingFileTypeRegistrationError},
       kJumpListMissingFileTypeRegistrationError},
      {{kJumpListMissingFileTypeRegistrationError, kJumpListGenericError},
       kJumpListMissingFileTypeRegistrationError},
      {{kJumpListCustomSeparatorError, kJumpListCustomCategoryAccessDeniedError},
       kJumpListCustomSeparatorError},
      {{kJumpListSuccess, kJumpListGenericError, kJumpListSuccess}, kJumpListGenericError},
      {{kJumpListSuccess, kJumpListSuccess}, kJumpListSuccess},
  };
  for (const auto& c : kCases) {
    JumpListResult overall = kJumpListSuccess;
    for (JumpListResult result : c.results) overall = FoldJumpListResult(overall, result);
    EXPECT_EQ(overall, c.overall);
  }
}

TEST_F(JumpListTest, CommittedCategoriesAndTasksAreInTheRecord) {
  JumpList list(kAppId);
  int32_t slots = 0;
  std::vector<JumpListItem> removed;
  ASSERT_TRUE(list.Begin(&slots, &removed));
  EXPECT_EQ(slots, 10);
  EXPECT_TRUE(removed.empty());
  // The separator of a custom category is skipped; the other items go in.
  const std::vector<JumpListCategory> categories = {
      Category(JumpListCategory::kCustom, u"Notes",
               {Task(u"New note", u"/opt/kiln/note.ico"), Separator(), File(existing_)}),
      Category(JumpListCategory::kTasks, u"", {Task(u""), Separator(), Task(u"Quit")}),
      Category(JumpListCategory::kRecent, u"", {}),
  };
  EXPECT_EQ(list.AppendCategories(categories), kJumpListCustomSeparatorError);
  ASSERT_TRUE(list.Commit());

  const std::string link = R"("arguments":"--new-note \"a b\"","description":"Opens a note",)";
  EXPECT_EQ(RecordText(),
            std::string(R"({"appId":"Kiln.Desktop.JumpListTest","categories":[)") +
                R"({"items":[{)" + link +
                R"("iconIndex":3,"iconPath":"/opt/kiln/note.ico","path":"/opt/kiln/kiln",)"
                R"("separator":false,"title":"New note","type":"link"},)"
                R"({"path":")" +
                existing_ +
                R"(","type":"file"}],"name":"Notes"},)"
                R"({"known":2}],"removed":[],"tasks":[)"
                // A task without an icon has none; an empty title is set all the same.
                R"({)" +
                link +
                R"("iconIndex":0,"iconPath":"","path":"/opt/kiln/kiln","separator":false,)"
                R"("title":"","type":"link"},)"
                R"({"arguments":"","description":"","iconIndex":0,"iconPath":"","path":"",)"
                R"("separator":true,"type":"link"},{)" +
                link +
                R"("iconIndex":0,"iconPath":"","path":"/opt/kiln/kiln","separator":false,)"
                R"("title":"Quit","type":"link"}]})");
}

TEST_F(JumpListTest, OnlyTasksWithAnIconPathSetOne) {
  win::RegisterComClass(win::kClsidShellLink, &CreateCountingShellLink);
  g_icon_calls = 0;
  JumpList list(kAppId);
  ASSERT_TRUE(list.Begin(nullptr, nullptr));
  EXPECT_EQ(list.AppendCategory(Category(JumpListCategory::kTasks, u"",
                                         {Task(u"a"), Task(u"b", u"/opt/kiln/b.ico"), Task(u"")})),
            kJumpListSuccess);
  EXPECT_EQ(g_icon_calls, 1);
  win::RegisterComClass(win::kClsidShellLink, &win::CreateShellLinkObject);
}

TEST_F(JumpListTest, ACategoryWhoseItemsAllFailAddsNothing) {
  JumpList list(kAppId);
  ASSERT_TRUE(list.Begin(nullptr, nullptr));
  const std::string missing = environment_.files_path() + "/missing";
  EXPECT_EQ(list.AppendCategory(Category(JumpListCategory::kCustom, u"Gone",
                                         {File(missing + "1"), File(missing + "2")})),
            kJumpListGenericError);
  // One item of two failing marks the category, which still goes in.
  EXPECT_EQ(list.AppendCategory(
                Category(JumpListCategory::kCustom, u"Half", {File(missing), File(existing_)})),
            kJumpListGenericError);
  EXPECT_EQ(list.AppendCategory(Category(JumpListCategory::kCustom, u"Empty", {})),
            kJumpListSuccess);
  ASSERT_TRUE(list.Commit());
  EXPECT_EQ(RecordText().find("Gone"), std::string::npos);
  EXPECT_NE(RecordText().find("Half"), std::string::npos);
}

TEST_F(JumpListTest, TheShellsRefusalsBecomeResults) {
  const struct {
    win::HRESULT refusal;
    JumpListResult result;
  } kCases[] = {
      {win::kDestinationFileTypeNotRegistered, kJumpListMissingFileTypeRegistrationError},
      {win::kEAccessDenied, kJumpListCustomCategoryAccessDeniedError},
      {win::kEFail, kJumpListGenericError},
  };
  for (const auto& c : kCases) {
    ScriptedDestinationList shell({c.refusal});
    JumpList list(kAppId, &shell);
    EXPECT_EQ(list.AppendCategory(Category(JumpListCategory::kCustom, u"Files", {File(existing_)})),
              c.result);
  }
  // Folding over categories: a failing known category (2) then a refused one (4) gives 4, and
  // a separator error (3) stays ahead of a later refusal (5).
  ScriptedDestinationList shell(
      {win::kDestinationFileTypeNotRegistered, win::kSOk, win::kEAccessDenied});
  shell.known_result = win::kEFail;
  JumpList list(kAppId, &shell);
  EXPECT_EQ(list.AppendCategories({Category(JumpListCategory::kFrequent, u"", {}),
                                   Category(JumpListCategory::kCustom, u"A", {File(existing_)})}),
            kJumpListMissingFileTypeRegistrationError);
  EXPECT_EQ(list.AppendCategories(
                {Category(JumpListCategory::kCustom, u"B", {Separator(), File(existing_)}),
                 Category(JumpListCategory::kCustom, u"C", {File(existing_)})}),
            kJumpListCustomSeparatorError);
  // Within one category a later refusal outweighs the separator.
  ScriptedDestinationList refusing({win::kEAccessDenied});
  JumpList refused(kAppId, &refusing);
  EXPECT_EQ(refused.AppendCategory(
                Category(JumpListCategory::kCustom, u"D", {Separator(), File(existing_)})),
            kJumpListCustomCategoryAccessDeniedError);
  EXPECT_EQ(shell.categories, 3);
}

TEST_F(JumpListTest, AnAbsentListFails) {
  JumpList list(kAppId, nullptr);
  EXPECT_FALSE(list.Begin(nullptr, nullptr));
  EXPECT_EQ(list.AppendCategory(Category(JumpListCategory::kCustom, u"A", {File(existing_)})),
            kJumpListGenericError);
  EXPECT_FALSE(list.Commit());
}

TEST_F(JumpListTest, RemovedItemsAreReadBack) {
  {
    JumpList list(kAppId);
    ASSERT_TRUE(list.Begin(nullptr, nullptr));
    ASSERT_EQ(list.AppendCategory(Category(
                  JumpListCategory::kCustom, u"Notes",
                  {Task(u"New note", u"/opt/kiln/note.ico"), File(existing_), Task(u"Kept")})),
              kJumpListSuccess);
    ASSERT_TRUE(list.Commit());
  }
  // The user takes the first two items off the list.
  ASSERT_TRUE(win::RemoveJumpListItem(kAppId, 0));
  ASSERT_TRUE(win::RemoveJumpListItem(kAppId, 0));
  EXPECT_FALSE(win::RemoveJumpListItem(kAppId, 1));

  JumpList list(kAppId);
  std::vector<JumpListItem> removed;
  ASSERT_TRUE(list.Begin(nullptr, &removed));
  JumpListItem task = Task(u"New note", u"/opt/kiln/note.ico");
  task.path.clear();  // the target of a removed task is not kept
  EXPECT_EQ(removed, (std::vector<JumpListItem>{task, File(existing_)}));
  // A new commit starts without them.
  ASSERT_TRUE(list.Commit());
  ASSERT_TRUE(list.Begin(nullptr, &removed));
  EXPECT_EQ(removed.size(), 2u);
}

TEST_F(JumpListTest, UserTasksReplaceTheTasks) {
  UserTask task;
  task.program = u"/opt/kiln/kiln";
  task.arguments = u"--quit";
  task.title = u"Quit";
  ASSERT_TRUE(SetJumpListTasks(kAppId, {task}));
  ASSERT_TRUE(SetJumpListTasks(kAppId, {task, task}));
  std::unique_ptr<base::Value> record = win::ReadJumpListRecord(kAppId);
  const base::ValueDictionary* dictionary = nullptr;
  const base::ValueList* tasks = nullptr;
  ASSERT_TRUE(record->AsDictionary(&dictionary));
  ASSERT_TRUE(dictionary->LookupListForKey("tasks", &tasks));
  EXPECT_EQ(tasks->size(), 2u);
}

}  // namespace
}  // namespace app
