#include "runtime_base/ui/shell_records.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "base/files/temporary_directory.h"
#include "base/values/json_writer.h"
#include "base/values/value_dictionary.h"
#include "gtest/gtest.h"
#include "runtime_base/ui/desktop_dump.h"
#include "win/shell/shell_opener.h"
#include "win/shell/trash.h"

namespace runtime_base {
namespace {

std::string Json(const base::Value& value) {
  std::string text;
  base::JsonWriter::WriteDefault(value, &text);
  return text;
}

TEST(ShellRecordsTest, OpensAndTrashedItemsJoinTheDesktopRecord) {
  base::TemporaryDirectory scratch;
  ASSERT_TRUE(scratch.CreateUnique());
  const std::string root = scratch.path().ToUtf8Text();
  const char* previous = getenv("XDG_DATA_HOME");
  const std::string saved = previous != nullptr ? previous : "";
  setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);

  InstallShellRecords(/*record_opens=*/true);
  ASSERT_TRUE(win::IsShellOpenRecorderInstalled());
  win::ClearShellOpenRequests();
  win::ShellExecuteW(nullptr, u"open", u"https://example.org/", nullptr, nullptr,
                     win::kSwShowNormal);
  const std::string file = root + "/old.txt";
  std::ofstream(file) << "old";
  ASSERT_TRUE(win::MoveToTrash(file, nullptr));

  std::unique_ptr<base::Value> record = MakeDesktopRecord(DesktopDumpExtras());
  const base::ValueDictionary* dictionary = nullptr;
  ASSERT_TRUE(record->AsDictionary(&dictionary));
  const base::Value* opens = nullptr;
  const base::Value* trash = nullptr;
  ASSERT_TRUE(dictionary->LookupForKey("shellOpens", &opens));
  ASSERT_TRUE(dictionary->LookupForKey("trash", &trash));
  EXPECT_EQ(Json(*opens),
            R"([{"kind":"open","selected":"","target":"https://example.org/","verb":"open"}])");
  EXPECT_NE(Json(*trash).find(R"({"name":"old.txt","originalPath":")" + file +
                              R"(","trashDirectory":")" + root + R"(/data/Trash"})"),
            std::string::npos)
      << Json(*trash);

  win::ClearShellOpenRequests();
  if (previous != nullptr) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace runtime_base
